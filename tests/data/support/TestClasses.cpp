/*
 * Builds the metadata and behaviour of the test document classes. Each ClassInfo is a
 * function-local static, built once by chaining the builder with the getters and setters published
 * under their property numbers. TTestObject adopts its child, its optional child and its list so
 * that their change messages are sent on upward, wrapped with static ID 20003 and code 50. Its two
 * arrays are filed by hand after the published properties. RegisterTestClasses adds the classes to
 * the dictionary after the standard data classes.
 */
#include "TestClasses.h"

#include "UClassDictionary.h"
#include "UDataFiler.h"

#include <stdexcept>

namespace vlx {

template <>
const TEnumInfo& EnumInfoOf<test::TTestColour>() {
  // Names follow the enumerator order, so ordinal 2 stands for tcBlue.
  static const TEnumInfo Info("TTestColour", {"tcRed", "tcGreen", "tcBlue"}, "Red  Blue");
  return Info;
}

namespace test {

// Together with static ID 20003, this is the pcID of every message a TTestObject sends on from its
// list or its children.
constexpr uint16_t TestObjectCode = 50;  // a sub-object changed

// ---- TTestChild ----

const TClassInfo& TTestChild::ClassInfo() {
  // ClassID 20001 is also the static ID that SetValue sends, so a change to Value arrives as
  // "20001:1:...".
  static const TClassInfo Info(TClassBuilder<TTestChild>("TTestChild", &TDataObject::ClassInfo())
                                   .ClassID(20001)
                                   .Published<&TTestChild::Value, &TTestChild::SetValue>("Value", 1)
                                   .Published<&TTestChild::Inner, &TTestChild::SetInner>("Inner", 2)
                                   .Take());
  return Info;
}

// Setting the same value sends nothing, so links only hear real changes.
void TTestChild::SetValue(int32_t AValue) {
  if (AValue == FValue) return;
  FValue = AValue;
  SendDataChangeNotifyMessageID(20001, 1);
}

// Assumes the source is a TTestChild. Only Value is copied, through SetValue, so a copy that
// changes it also notifies. Inner is left as it is.
void TTestChild::CopyPropsFrom(TDataObject& ASource) { SetValue(static_cast<TTestChild&>(ASource).Value()); }

// ---- TTestItem ----

const TClassInfo& TTestItem::ClassInfo() {
  // The base class's UniqueID is published as property 2 of this class, so the item's identity is
  // filed with its name.
  static const TClassInfo Info(TClassBuilder<TTestItem>("TTestItem", &TDataObject::ClassInfo())
                                   .ClassID(20002)
                                   .Published<&TTestItem::Name, &TTestItem::SetName>("Name", 1)
                                   .Published<&TDataObject::UniqueID, &TDataObject::SetUniqueID>("UniqueID", 2)
                                   .Take());
  return Info;
}

void TTestItem::SetName(std::string AName) {
  if (AName == FName) return;
  FName = std::move(AName);
  SendDataChangeNotifyMessageID(20002, 1);
}

// The throw comes before SetName, so a failing copy leaves the target's name unchanged. An empty
// FailCopyFrom turns the failure off.
void TTestItem::CopyPropsFrom(TDataObject& ASource) {
  auto& Src = static_cast<TTestItem&>(ASource);
  if (!FailCopyFrom.empty() && Src.Name() == FailCopyFrom) throw std::runtime_error("copy failed");
  SetName(Src.Name());
}

// No ClassID is given, so the class carries none of its own beyond what TTestItem's metadata
// supplies.
const TClassInfo& TTestItemNoID::ClassInfo() {
  static const TClassInfo Info(TClassBuilder<TTestItemNoID>("TTestItemNoID", &TTestItem::ClassInfo()).Take());
  return Info;
}

// ---- TTestList ----

const TClassInfo& TTestList::ClassInfo() {
  // Adds no properties of its own to the list base.
  static const TClassInfo Info(
      TClassBuilder<TTestList>("TTestList", &TDataObjectList::ClassInfo()).ClassID(20004).Take());
  return Info;
}

// The pointer is taken before the move, and it stays valid for as long as the list owns the item.
// With no identifier given, the item gets UniqueID 0.
TTestItem* TTestList::AddItem(const std::string& AName, uint32_t AUniqueID) {
  auto Item = std::make_unique<TTestItem>();
  Item->SetName(AName);
  Item->SetUniqueID(AUniqueID);
  TTestItem* Added = Item.get();
  AddOwned(std::move(Item));
  return Added;
}

// ---- TTestObject ----

const TClassInfo& TTestObject::ClassInfo() {
  using T = TTestObject;
  // Properties 1 to 16 cover each filed kind. NotFiled is published without a number. Text also
  // gets its own XML and export names. The two arrays are only described, with numbers 17 and 18,
  // so that GetIDInfoByName can find them for WriteExtraData and ReadExtraData.
  static const TClassInfo Info(TClassBuilder<T>("TTestObject", &TDataObject::ClassInfo())
                                   .ClassID(20003)
                                   .Published<&T::ByteValue, &T::SetByteValue>("ByteValue", 1)
                                   .Published<&T::IntValue, &T::SetIntValue>("IntValue", 2)
                                   .Published<&T::CardValue, &T::SetCardValue>("CardValue", 3)
                                   .Published<&T::BoolValue, &T::SetBoolValue>("BoolValue", 4)
                                   .Published<&T::Colour, &T::SetColour>("Colour", 5)
                                   .Published<&T::DoubleValue, &T::SetDoubleValue>("DoubleValue", 6)
                                   .Published<&T::ExtValue, &T::SetExtValue>("ExtValue", 7)
                                   .Published<&T::AnsiValue, &T::SetAnsiValue>("AnsiValue", 8)
                                   .Published<&T::Text, &T::SetText>("Text", 9)
                                   .XmlName("text-value")
                                   .ExportName("Text value")
                                   .Published<&T::Int64Value, &T::SetInt64Value>("Int64Value", 10)
                                   .Published<&T::UInt64Value, &T::SetUInt64Value>("UInt64Value", 11)
                                   .Published<&T::WordValue, &T::SetWordValue>("WordValue", 12)
                                   .Published<&T::Lines>("Lines", 13)
                                   .Published<&T::Child, &T::SetChild>("Child", 14)
                                   .Published<&T::OptChild, &T::SetOptChild>("OptChild", 15)
                                   .Published<&T::List>("List", 16)
                                   .Published<&T::NotFiled, &T::SetNotFiled>("NotFiled")
                                   .Described("Values", TPropKind::pkDoubleArray, 17)
                                   .Described("ExtValues", TPropKind::pkExtendedArray, 18)
                                   .Take());
  return Info;
}

// The list is owned by this object, and the child is set through SetChild so that it is adopted
// like any later replacement.
TTestObject::TTestObject(TDataObject* AOwner)
    : TDataObject(AOwner), FLines(std::make_unique<TStringList>()), FList(std::make_unique<TTestList>(this)) {
  SetChild(std::make_unique<TTestChild>());
  // Each list message is sent on as 20003:50 with ListIndex -1, carrying the original message as
  // its nested one.
  FList->SetOnDataChange([this](const TDataMessage& M) {
    TDataMessage Up{20003, TestObjectCode, &M, this, -1};
    SendDataChangeNotifyMessage(Up);
  });
}

TTestObject::~TTestObject() = default;

void TTestObject::SetDoubleValue(double A) {
  // Records whether loading was under way, so tests can tell a read from a plain set.
  SawLoading = Loading();
  FDouble = A;
}

// A null child is allowed, e.g. when OptChild is cleared. Otherwise the child is made owned by
// AOwner, and its messages are sent on as 20003:50.
static void AdoptChild(TTestObject* AOwner, TTestChild* AChild) {
  if (!AChild) return;
  AChild->SetOwner(AOwner);
  AChild->SetOnDataChange([AOwner](const TDataMessage& M) {
    TDataMessage Up{20003, TestObjectCode, &M, AOwner, -1};
    AOwner->SendDataChangeNotifyMessage(Up);
  });
}

// Assigning destroys any previous child before the new one is adopted.
void TTestObject::SetChild(std::unique_ptr<TTestChild> A) {
  FChild = std::move(A);
  AdoptChild(this, FChild.get());
}

void TTestObject::SetOptChild(std::unique_ptr<TTestChild> A) {
  FOptChild = std::move(A);
  AdoptChild(this, FOptChild.get());
}

// Values is filed before ExtValues, and the sizes the writer returns are summed.
int32_t TTestObject::WriteExtraData(TDataWriter& W, bool ADoWrite, bool) {
  return W.WriteDoubleArray(GetIDInfoByName("Values"), Values, ADoWrite) +
         W.WriteExtendedArray(GetIDInfoByName("ExtValues"), ExtValues, ADoWrite);
}

// Each array is read in two calls: the first, with an empty span, learns the count, and the second
// fills the resized vector. If the reader has no entry, the vector keeps its contents.
void TTestObject::ReadExtraData(TDataReader& R) {
  int32_t Count = 0;
  TIDInfo Info = GetIDInfoByName("Values");
  if (R.ReadDoubleArray(Info, {}, Count)) {
    Values.assign(static_cast<size_t>(Count), 0.0);
    R.ReadDoubleArray(Info, Values, Count);
  }
  Info = GetIDInfoByName("ExtValues");
  if (R.ReadExtendedArray(Info, {}, Count)) {
    ExtValues.assign(static_cast<size_t>(Count), 0.0L);
    R.ReadExtendedArray(Info, ExtValues, Count);
  }
}

// The standard data classes are registered first. TTestItemNoID is left out of the dictionary.
void RegisterTestClasses() {
  RegisterDataClasses();
  TClassDictionary::Instance().RegisterClasses(
      {&TTestChild::ClassInfo(), &TTestItem::ClassInfo(), &TTestObject::ClassInfo(), &TTestList::ClassInfo()});
}

}  // namespace test
}  // namespace vlx
