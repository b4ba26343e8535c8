#include "UDataTables.h"

#include "UDataUtils.h"
#include "UClassDictionary.h"
#include "UDataFiler.h"
#include "UFormat.h"
#include "UNumberFormat.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vlx {

template <>
const TEnumInfo& EnumInfoOf<TValueType>() {
  static const TEnumInfo Info("TValueType", {"vtString", "vtFloat"});
  return Info;
}

bool IsCorrectIdentificator(std::string_view AIdent) {
  if (AIdent.empty() || AIdent.size() > static_cast<size_t>(MaxIdentificatorLength)) return false;
  auto IsDigit = [](char C) { return C >= '0' && C <= '9'; };
  auto IsLetter = [](char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); };
  if (IsDigit(AIdent[0])) return false;
  return std::all_of(AIdent.begin(), AIdent.end(), [&](char C) { return IsDigit(C) || IsLetter(C); });
}

bool SameIdent(std::string_view A, std::string_view B) {
  auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; };
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(), [&](char X, char Y) { return Lower(X) == Lower(Y); });
}

namespace {

// Sets a flag for the scope, restoring it also on failure.
// A silent update that also works inside another one: the object keeps a single saved level, so a
// nested begin would leave it suppressed for good.
class TSilentScope {
public:
  explicit TSilentScope(TDataObject& AObj) : FObj(AObj), FActive(!AObj.DataUpdating()) {
    if (FActive) FObj.BeginSilentUpdate();
  }
  ~TSilentScope() {
    if (FActive) FObj.EndSilentUpdate();
  }
  TSilentScope(const TSilentScope&) = delete;
  TSilentScope& operator=(const TSilentScope&) = delete;

private:
  TDataObject& FObj;
  bool FActive;
};

// Runs AAction between a -1 and a -2 message of AStaticID; the -2 goes out also on failure.
template <typename F>
void Bracketed(TDataObject& AObj, uint16_t AStaticID, F&& AAction) {
  AObj.SendDataChangeNotifyMessageID(AStaticID, pcBeginUpdate);
  try {
    AAction();
  } catch (...) {
    AObj.SendDataChangeNotifyMessageID(AStaticID, pcEndUpdate);
    throw;
  }
  AObj.SendDataChangeNotifyMessageID(AStaticID, pcEndUpdate);
}

// The object stored for a public object property, when it is a value object; anything else is
// destroyed and null returned.
std::unique_ptr<TDataValue> ReadValueObject(TDataReader& AReader, const TIDInfo& AInfo) {
  std::unique_ptr<TDataObject> Created;
  if (!AReader.ReadAndCreateObject(AInfo, Created) || !Created) return nullptr;
  if (auto* Value = dynamic_cast<TDataValue*>(Created.get())) {
    Created.release();
    return std::unique_ptr<TDataValue>(Value);
  }
  return nullptr;
}

}  // namespace

// ---- value objects ----

const TClassInfo& TDataValue::ClassInfo() {
  using T = TDataValue;
  static const TClassInfo Info(TClassBuilder<T>("TDataValue", &TDataObject::ClassInfo())
                                   .Abstract()
                                   .Public<&T::ValueType>("ValueType")
                                   .Public<&T::AsString, &T::SetAsString>("AsString")
                                   .Public<&T::AsFloat, &T::SetAsFloat>("AsFloat")
                                   .Take());
  return Info;
}

std::unique_ptr<TDataValue> TDataValue::CreateOfType(TValueType AType, TDataObject* AOwner) {
  if (AType == vtFloat) return std::make_unique<TDataFloatValue>(AOwner);
  return std::make_unique<TDataStringValue>(AOwner);
}

const TClassInfo& TDataStringValue::ClassInfo() {
  using T = TDataStringValue;
  static const TClassInfo Info(TClassBuilder<T>("TDataStringValue", &TDataValue::ClassInfo())
                                   .ClassID(10035)
                                   .Published<&T::Value, &T::SetValue>("Value", 1)
                                   .XmlName("value")
                                   .Take());
  return Info;
}

TDataStringValue::TDataStringValue(TDataObject* AOwner)
    : TDataValue(AOwner), FStaticID(StaticIDOf("TDataStringValue")) {}

void TDataStringValue::SetAsString(std::string AValue) {
  if (AValue == FValue) return;
  FValue = std::move(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcValueValue);
}

double TDataStringValue::GetAsFloat() const { return CurrentNumberFormat().StrToFloat(FValue); }

void TDataStringValue::SetAsFloat(double AValue) { SetAsString(CurrentNumberFormat().FloatToStr(AValue)); }

void TDataStringValue::Assign(const TDataValue& AValue) {
  try {
    SetAsString(AValue.AsString());
  } catch (const EConvertError&) {
    SetAsString(std::string());
  }
}

const TClassInfo& TDataFloatValue::ClassInfo() {
  using T = TDataFloatValue;
  static const TClassInfo Info(TClassBuilder<T>("TDataFloatValue", &TDataValue::ClassInfo())
                                   .ClassID(10036)
                                   .Published<&T::Value, &T::SetValue>("Value", 1)
                                   .XmlName("value")
                                   .Take());
  return Info;
}

TDataFloatValue::TDataFloatValue(TDataObject* AOwner)
    : TDataValue(AOwner), FStaticID(StaticIDOf("TDataFloatValue")) {}

std::string TDataFloatValue::GetAsString() const { return CurrentNumberFormat().FloatToStr(FValue); }

void TDataFloatValue::SetAsString(std::string AValue) { SetAsFloat(CurrentNumberFormat().StrToFloat(AValue)); }

void TDataFloatValue::SetAsFloat(double AValue) {
  // A NaN never equals itself; storing it again is no change either.
  if (AValue == FValue || (std::isnan(AValue) && std::isnan(FValue))) return;
  FValue = AValue;
  SendDataChangeNotifyMessageID(FStaticID, pcValueValue);
}

void TDataFloatValue::Assign(const TDataValue& AValue) {
  // A float value's text is this system's own, so NAN and INF copy over; a string's was typed.
  const TNumberSource Source = AValue.ValueType() == vtFloat ? nsStored : nsTyped;
  try {
    SetAsFloat(CurrentNumberFormat().StrToFloat(AValue.AsString(), Source));
  } catch (const EConvertError&) {
    SetAsFloat(0);
  }
}

// ---- TDataParamDecl ----

const TClassInfo& TDataParamDecl::ClassInfo() {
  using T = TDataParamDecl;
  static const TClassInfo Info(TClassBuilder<T>("TDataParamDecl", &TDataObject::ClassInfo())
                                   .ClassID(10037)
                                   .Published<&TDataObject::UniqueID, &TDataObject::SetUniqueID>("UniqueID", 5)
                                   .Published<&T::Name, &T::SetName>("Name", 1)
                                   .Published<&T::Identificator, &T::SetIdentificator>("Identificator", 2)
                                   .Published<&T::Dimension, &T::SetDimension>("Dimension", 3)
                                   .Published<&T::ValueType, &T::SetValueType>("ValueType")
                                   .Public<&T::DefaultValue>("DefaultValue", 4)
                                   .Take());
  return Info;
}

TDataParamDecl::TDataParamDecl(TDataObject* AOwner)
    : TDataObject(AOwner),
      FStaticID(StaticIDOf("TDataParamDecl")),
      // An empty identificator would be written and then refused when the document is read back.
      FIdentificator(Format(SDataTablesGeneratedIdent, UniqueID())) {
  AdoptDefault(std::make_unique<TDataStringValue>());
}

TDataParamDecl::~TDataParamDecl() = default;

void TDataParamDecl::AdoptDefault(std::unique_ptr<TDataValue> AValue) {
  AValue->SetOwner(this);
  AValue->SetOnDataChange([this](const TDataMessage& AMessage) { ChildDataChange(AMessage); });
  FDefaultValue = std::move(AValue);
}

void TDataParamDecl::ChildDataChange(const TDataMessage& AMessage) {
  TDataMessage M;
  M.StaticID = FStaticID;
  M.pcID = AMessage.Sender == FDefaultValue.get() ? pcParamDeclDefaultValue : pcUnknownChildMessage;
  M.ChildMessage = &AMessage;
  M.Sender = this;
  M.ListIndex = -1;
  SendDataChangeNotifyMessage(M);
}

void TDataParamDecl::SetName(std::string AValue) {
  if (AValue == FName) return;
  FName = std::move(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcParamDeclName);
}

void TDataParamDecl::SetIdentificator(std::string AValue) {
  // A change of case only is no clash with itself; a list being merged counts as empty.
  auto* List = dynamic_cast<TDataParamDeclList*>(Owner());
  bool Unique = !List || List->IsUniqueIdent(AValue) || SameIdent(AValue, FIdentificator);
  if (!IsCorrectIdentificator(AValue) || !Unique) throw EDataTables(SDataTablesIdentIncorrect);
  FIdentGenerated = false;
  if (AValue == FIdentificator) return;
  FIdentificator = std::move(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcParamDeclIdentificator);
}

void TDataParamDecl::SetGeneratedIdentificator(std::string AValue) {
  SetIdentificator(std::move(AValue));
  FIdentGenerated = true;
}

void TDataParamDecl::SetDimension(std::string AValue) {
  if (AValue == FDimension) return;
  FDimension = std::move(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcParamDeclDimension);
}

void TDataParamDecl::SetValueType(TValueType AValue) {
  if (AValue == ValueType()) return;
  // The new object is the default before it takes the old content, so that change is reported as
  // a change of the default.
  std::unique_ptr<TDataValue> Old = std::move(FDefaultValue);
  AdoptDefault(TDataValue::CreateOfType(AValue, this));
  FDefaultValue->Assign(*Old);
  Old.reset();
  SendDataChangeNotifyMessageID(FStaticID, pcParamDeclValueType);
}

int32_t TDataParamDecl::WriteExtraData(TDataWriter& AWriter, bool ADoWrite, bool ACountSize) {
  // The class of the stored default value records the type.
  return AWriter.WriteObject(GetIDInfoByName("DefaultValue"), FDefaultValue.get(), ADoWrite, ACountSize);
}

void TDataParamDecl::ReadExtraData(TDataReader& AReader) {
  if (auto Value = ReadValueObject(AReader, GetIDInfoByName("DefaultValue"))) AdoptDefault(std::move(Value));
}

void TDataParamDecl::ReadData(TDataReader& AReader) {
  Bracketed(*this, FStaticID, [&] {
    TDataObject::ReadData(AReader);
    // Nothing stored replaced the generated identificator: make it from the identity just read.
    // In a list the identity cannot change and the list made the identificator unique; one read
    // for a list gets its final identificator once the list has given it an identity.
    if (FIdentGenerated && !dynamic_cast<TDataParamDeclList*>(Owner()))
      SetGeneratedIdentificator(Format(SDataTablesGeneratedIdent, UniqueID()));
  });
}

void TDataParamDecl::CopyPropsFrom(TDataObject& ASource) {
  auto* Src = dynamic_cast<TDataParamDecl*>(&ASource);
  if (!Src) return;
  SetName(Src->Name());
  SetIdentificator(Src->Identificator());
  SetDimension(Src->Dimension());
  SetValueType(Src->ValueType());
  FDefaultValue->Assign(*Src->DefaultValue());
}

// ---- TDataParamDeclList ----

const TClassInfo& TDataParamDeclList::ClassInfo() {
  static const TClassInfo Info(
      TClassBuilder<TDataParamDeclList>("TDataParamDeclList", &TDataObjectList::ClassInfo()).ClassID(10038).Take());
  return Info;
}

TDataParamDeclList::TDataParamDeclList(TDataObject* AOwner)
    : TDataObjectList(AOwner), FOwnStaticID(StaticIDOf("TDataParamDeclList")) {}

bool TDataParamDeclList::IdentHeldByOther(std::string_view AIdent, const TDataObject* AExcept) const {
  for (int I = 0; I < Count(); ++I) {
    auto* Decl = dynamic_cast<TDataParamDecl*>(GetItem(I));
    if (Decl && Decl != AExcept && SameIdent(Decl->Identificator(), AIdent)) return true;
  }
  return false;
}

int TDataParamDeclList::GetIndexByIdent(std::string_view AIdent) const {
  for (int I = 0; I < Count(); ++I) {
    auto* Decl = dynamic_cast<TDataParamDecl*>(GetItem(I));
    if (Decl && SameIdent(Decl->Identificator(), AIdent)) return I;
  }
  return -1;
}

bool TDataParamDeclList::IsUniqueIdent(std::string_view AIdent) const { return GetIndexByIdent(AIdent) < 0; }

TDataParamDecl* TDataParamDeclList::Params(std::string_view AIdent) const {
  int Index = GetIndexByIdent(AIdent);
  if (Index < 0) throw EDataTables(Format(SDataTablesIdentNotFound, AIdent));
  return Items(Index);
}

void TDataParamDeclList::SetParams(std::string_view AIdent, TDataParamDecl* AValue) {
  int Index = GetIndexByIdent(AIdent);
  if (Index < 0) throw EDataTables(Format(SDataTablesIdentNotFound, AIdent));
  VLX_ASSERT(AValue, "data\\UDataTables");
  ReplaceItem(Index, AValue);
}

void TDataParamDeclList::SetItems(int AIndex, TDataParamDecl* AValue) {
  VLX_ASSERT(AValue, "data\\UDataTables");
  ReplaceItem(AIndex, AValue);
}

void TDataParamDeclList::ReplaceItem(int AIndex, TDataParamDecl* AValue) {
  if (GetItem(AIndex) == AValue) return;
  // Checked as a write of the identificator would be; the item it replaces does not count.
  const std::string& Ident = AValue->Identificator();
  if (!IsCorrectIdentificator(Ident) || IdentHeldByOther(Ident, GetItem(AIndex)))
    throw EDataTables(SDataTablesIdentIncorrect);
  // The value lists follow at the end of the bracket, as after a delete and an add.
  Bracketed(*this, ListStaticID(), [&] { SetItem(AIndex, AValue); });
}

void TDataParamDeclList::GenerateIdentificator(TDataParamDecl* AParamDecl, const TDataParamDecl* AExcept) {
  // Counted in 64 bits: an identity near the top of its range must not wrap to "ID0".
  for (uint64_t N = AParamDecl->UniqueID();; ++N) {
    std::string Ident = Format(SDataTablesGeneratedIdent, N);
    if (!IdentHeldByOther(Ident, AExcept)) {
      AParamDecl->SetGeneratedIdentificator(std::move(Ident));
      return;
    }
  }
}

void TDataParamDeclList::GenerateMissingIdentificators() {
  for (int I = 0; I < Count(); ++I)
    if (auto* Decl = dynamic_cast<TDataParamDecl*>(GetItem(I)); Decl && Decl->FIdentGenerated)
      GenerateIdentificator(Decl, Decl);
}

void TDataParamDeclList::ReadExtraData(TDataReader& AReader) {
  try {
    TDataObjectList::ReadExtraData(AReader);
  } catch (...) {
    try {
      GenerateMissingIdentificators();
    } catch (...) {
      // The load's own error is the one to report.
    }
    throw;
  }
  GenerateMissingIdentificators();
}

int TDataParamDeclList::Add(TDataParamDecl* AParamDecl) {
  VLX_ASSERT(AParamDecl, "data\\UDataTables");
  int Index = TDataObjectList::Add(AParamDecl);
  GenerateIdentificator(AParamDecl, nullptr);
  return Index;
}

void TDataParamDeclList::Insert(int AIndex, TDataParamDecl* AParamDecl) {
  VLX_ASSERT(AParamDecl, "data\\UDataTables");
  TDataObjectList::Insert(AIndex, AParamDecl);
  GenerateIdentificator(AParamDecl, nullptr);
}

TDataParamDecl* TDataParamDeclList::AddNew() {
  auto Decl = std::make_unique<TDataParamDecl>();
  TDataParamDecl* Added = Decl.get();
  TDataObjectList::AddOwned(std::move(Decl));
  GenerateIdentificator(Added, nullptr);
  return Added;
}

TDataParamDecl* TDataParamDeclList::InsertNew(int AIndex) {
  auto Decl = std::make_unique<TDataParamDecl>();
  TDataParamDecl* Inserted = Decl.get();
  TDataObjectList::InsertOwned(AIndex, std::move(Decl));
  GenerateIdentificator(Inserted, nullptr);
  return Inserted;
}

void TDataParamDeclList::ItemDataChange(const TDataMessage& AMessage) {
  switch (AMessage.pcID) {
    case pcParamDeclName:
    case pcParamDeclIdentificator:
    case pcParamDeclDimension:
    case pcParamDeclDefaultValue:
    case pcParamDeclValueType:
    case pcBeginUpdate:
    case pcEndUpdate: {
      TDataMessage M;
      M.StaticID = FOwnStaticID;
      M.pcID = AMessage.pcID + ParamListItemOffset;
      M.ChildMessage = &AMessage;
      M.Sender = this;
      M.ListIndex = IndexOf(AMessage.Sender);
      SendDataChangeNotifyMessage(M);
      break;
    }
    default: break;
  }
  TDataObjectList::ItemDataChange(AMessage);
}

// ---- TDataLinkParamDecl, TDataLinkParamDeclList ----

TDataLinkParamDecl::TDataLinkParamDecl() : FStaticID(TClassDictionary::Instance().GetIDByClassName("TDataParamDecl")) {}

void TDataLinkParamDecl::DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) {
  if (!Ignores() && AStaticID == FStaticID) {
    const TDataChangeEvent* Event = nullptr;
    switch (ApcID) {
      case pcParamDeclName: Event = &OnNameChange; break;
      case pcParamDeclIdentificator: Event = &OnIdentificatorChange; break;
      case pcParamDeclDimension: Event = &OnDimensionChange; break;
      case pcParamDeclDefaultValue: Event = &OnDefaultValueChange; break;
      case pcParamDeclValueType: Event = &OnValueTypeChange; break;
      default: break;
    }
    if (Event && *Event) (*Event)(this);
  }
  TDataLink::DataChange(AStaticID, ApcID, AListIndex);
}

TDataLinkParamDeclList::TDataLinkParamDeclList()
    : FStaticID(TClassDictionary::Instance().GetIDByClassName("TDataParamDeclList")) {}

void TDataLinkParamDeclList::DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) {
  if (!Ignores() && AStaticID == FStaticID) {
    const TItemChangeEvent* Event = nullptr;
    switch (ApcID - ParamListItemOffset) {
      case pcParamDeclName: Event = &OnItemNameChange; break;
      case pcParamDeclIdentificator: Event = &OnItemIdentificatorChange; break;
      case pcParamDeclDimension: Event = &OnItemDimensionChange; break;
      case pcParamDeclDefaultValue: Event = &OnItemDefaultValueChange; break;
      case pcParamDeclValueType: Event = &OnItemValueTypeChange; break;
      case pcBeginUpdate: Event = &OnItemBeginUpdate; break;
      case pcEndUpdate: Event = &OnItemEndUpdate; break;
      default: break;
    }
    if (Event && *Event) (*Event)(this, AListIndex);
  }
  TDataLinkList::DataChange(AStaticID, ApcID, AListIndex);
}

// ---- TDataParamValue ----

const TClassInfo& TDataParamValue::ClassInfo() {
  using T = TDataParamValue;
  static const TClassInfo Info(TClassBuilder<T>("TDataParamValue", &TDataObject::ClassInfo())
                                   .ClassID(10039)
                                   .Public<&T::Name>("Name")
                                   .Public<&T::Identificator>("Identificator")
                                   .Public<&T::Dimension>("Dimension")
                                   .Public<&T::ValueType>("ValueType")
                                   .Public<&T::DataSource>("DataSource")
                                   .Public<&T::Value>("Value", 1)
                                   .Take());
  return Info;
}

TDataParamValue::TDataParamValue(TDataObject* AOwner)
    : TDataObject(AOwner),
      FStaticID(StaticIDOf("TDataParamValue")),
      FDataLinkParamDecl(std::make_unique<TDataLinkParamDecl>()) {
  AdoptValue(std::make_unique<TDataStringValue>());
  // A value keeps its content when the default changes: OnDefaultValueChange stays unused.
  FDataLinkParamDecl->OnNameChange = [this](TDataLink*) {
    SendDataChangeNotifyMessageID(FStaticID, pcParamValueName);
  };
  FDataLinkParamDecl->OnIdentificatorChange = [this](TDataLink*) {
    SendDataChangeNotifyMessageID(FStaticID, pcParamValueIdentificator);
  };
  FDataLinkParamDecl->OnDimensionChange = [this](TDataLink*) {
    SendDataChangeNotifyMessageID(FStaticID, pcParamValueDimension);
  };
  FDataLinkParamDecl->OnValueTypeChange = [this](TDataLink*) { SynchronizeType(); };
}

TDataParamValue::~TDataParamValue() {
  // Detach from the declaration before the value object goes.
  FDataLinkParamDecl.reset();
  FValue.reset();
}

void TDataParamValue::AdoptValue(std::unique_ptr<TDataValue> AValue) {
  AValue->SetOwner(this);
  AValue->SetOnDataChange([this](const TDataMessage& AMessage) { ChildDataChange(AMessage); });
  FValue = std::move(AValue);
}

void TDataParamValue::ChildDataChange(const TDataMessage& AMessage) {
  TDataMessage M;
  M.StaticID = FStaticID;
  M.pcID = AMessage.Sender == FValue.get() ? pcParamValueValue : pcUnknownChildMessage;
  M.ChildMessage = &AMessage;
  M.Sender = this;
  M.ListIndex = -1;
  SendDataChangeNotifyMessage(M);
}

namespace {
TDataParamDecl& ConnectedDecl(const TDataParamValue& AValue) {
  if (!AValue.DataSource()) throw EDataTables(SDataTablesValueNotConnected);
  return *AValue.DataSource();
}
}  // namespace

std::string TDataParamValue::Name() const { return ConnectedDecl(*this).Name(); }
std::string TDataParamValue::Identificator() const { return ConnectedDecl(*this).Identificator(); }
std::string TDataParamValue::Dimension() const { return ConnectedDecl(*this).Dimension(); }
TValueType TDataParamValue::ValueType() const { return ConnectedDecl(*this).ValueType(); }

void TDataParamValue::SetDataSource(TDataParamDecl* AValue) {
  if (AValue == DataSource()) return;
  Bracketed(*this, FStaticID, [&] {
    FDataLinkParamDecl->SetDataSource(AValue);
    if (AValue) SynchronizeType();
  });
}

void TDataParamValue::SynchronizeType() {
  TDataParamDecl* Decl = DataSource();
  if (!Decl || FValue->GetValueType() == Decl->ValueType()) return;
  // Unlike a declaration's default, the new object takes the old content before it replaces it.
  auto New = TDataValue::CreateOfType(Decl->ValueType(), this);
  New->SetOnDataChange([this](const TDataMessage& AMessage) { ChildDataChange(AMessage); });
  New->Assign(*FValue);
  FValue = std::move(New);
  SendDataChangeNotifyMessageID(FStaticID, pcParamValueValueType);
}

int32_t TDataParamValue::WriteExtraData(TDataWriter& AWriter, bool ADoWrite, bool ACountSize) {
  return AWriter.WriteObject(GetIDInfoByName("Value"), FValue.get(), ADoWrite, ACountSize);
}

void TDataParamValue::ReadExtraData(TDataReader& AReader) {
  // A stored value of another type than its declaration's is converted when the list is connected.
  if (auto Value = ReadValueObject(AReader, GetIDInfoByName("Value"))) AdoptValue(std::move(Value));
}

void TDataParamValue::ReadData(TDataReader& AReader) {
  Bracketed(*this, FStaticID, [&] { TDataObject::ReadData(AReader); });
}

void TDataParamValue::CopyPropsFrom(TDataObject& ASource) {
  auto* Src = dynamic_cast<TDataParamValue*>(&ASource);
  if (!Src) return;
  if (TDataParamDecl* Decl = Src->DataSource(); Decl && FValue->GetValueType() != Decl->ValueType())
    AdoptValue(TDataValue::CreateOfType(Decl->ValueType(), this));
  FValue->Assign(*Src->Value());
}

// ---- TDataParamValueList ----

const TClassInfo& TDataParamValueList::ClassInfo() {
  using T = TDataParamValueList;
  static const TClassInfo Info(TClassBuilder<T>("TDataParamValueList", &TDataObjectList::ClassInfo())
                                   .ClassID(10040)
                                   .Public<&T::DataSource>("DataSource")
                                   .Take());
  return Info;
}

TDataParamValueList::TDataParamValueList(TDataObject* AOwner)
    : TDataObjectList(AOwner),
      FOwnStaticID(StaticIDOf("TDataParamValueList")),
      FDataLinkParamDeclList(std::make_unique<TDataLinkParamDeclList>()) {
  FDataLinkParamDeclList->OnItemAdd = [this](TDataLinkList*, int) { SynchronizeValues(); };
  FDataLinkParamDeclList->OnItemDelete = [this](TDataLinkList*, int) { SynchronizeValues(); };
  FDataLinkParamDeclList->OnEndUpdate = [this](TDataLink*) { SynchronizeValues(); };
}

TDataParamValueList::~TDataParamValueList() {
  // The observer first, so that nothing synchronises while the values go.
  FDataLinkParamDeclList.reset();
}

int TDataParamValueList::Add(TDataObject*) { throw EDataTables(SDataTablesStructureForbidden); }
void TDataParamValueList::Insert(int, TDataObject*) { throw EDataTables(SDataTablesStructureForbidden); }
TDataParamValue* TDataParamValueList::AddNew() { throw EDataTables(SDataTablesStructureForbidden); }
TDataParamValue* TDataParamValueList::InsertNew(int) { throw EDataTables(SDataTablesStructureForbidden); }
void TDataParamValueList::Delete(int) { throw EDataTables(SDataTablesStructureForbidden); }
void TDataParamValueList::Clear() { throw EDataTables(SDataTablesStructureForbidden); }

TDataParamValue* TDataParamValueList::Params(std::string_view AIdent) const {
  TDataParamDeclList* Decls = DataSource();
  if (!Decls) throw EDataTables(SDataTablesTableNotConnected);
  int Index = Decls->GetIndexByIdent(AIdent);
  if (Index < 0) throw EDataTables(Format(SDataTablesIdentNotFound, AIdent));
  return Items(Index);
}

void TDataParamValueList::SendDataChangeNotifyMessage(const TDataMessage& AMessage) {
  if (FQuietStructure) return;
  TDataObjectList::SendDataChangeNotifyMessage(AMessage);
}


void TDataParamValueList::SynchronizeValues() {
  TDataParamDeclList* Decls = DataSource();
  // Nothing is read through an absent declaration list, nor through a list being merged. While the
  // declarations load, each one read would otherwise discard the values of those still to come:
  // the end of the load synchronises once.
  if (!Decls || Merging() || Decls->Merging() || Decls->Loading()) return;
  Bracketed(*this, FOwnStaticID, [&] {
    const int OldCount = TDataObjectList::Count();
    // First value of each identity: after connecting by position two values may share one.
    std::unordered_map<uint32_t, int> OldByID;
    for (int I = 0; I < OldCount; ++I)
      if (dynamic_cast<TDataParamValue*>(GetItem(I))) OldByID.emplace(GetItem(I)->UniqueID(), I);
    std::vector<bool> Taken(static_cast<size_t>(OldCount), false);
    // The new order, each value with its declaration. Values made here stay ours until the list
    // holds every one of them: a failure destroys them, and with them their links to declarations.
    std::vector<std::pair<TDataParamValue*, TDataParamDecl*>> NewItems;
    std::vector<std::unique_ptr<TDataParamValue>> Created;
    for (int D = 0; D < Decls->Count(); ++D) {
      TDataParamDecl* Decl = Decls->Items(D);
      auto It = OldByID.find(Decl->UniqueID());
      if (It != OldByID.end() && !Taken[static_cast<size_t>(It->second)]) {
        Taken[static_cast<size_t>(It->second)] = true;
        NewItems.emplace_back(static_cast<TDataParamValue*>(GetItem(It->second)), Decl);
        continue;
      }
      auto Value = std::make_unique<TDataParamValue>();
      Value->SetUniqueID(Decl->UniqueID());
      Value->SetOwner(this);
      Value->SetOnDataChange([this](const TDataMessage& AMessage) { ItemDataChange(AMessage); });
      Value->SetDataSource(Decl);
      Value->Value()->Assign(*Decl->DefaultValue());
      NewItems.emplace_back(Value.get(), Decl);
      Created.push_back(std::move(Value));
    }
    {
      // The new order replaces the old one without per-item messages: the bracket tells observers.
      TFlagScope Quiet(FQuietStructure, true);
      // The new values join at the end, where an identity collision can take them out again and
      // leave the old values as they were.
      size_t Added = 0;
      try {
        for (; Added < Created.size(); ++Added) TDataObjectList::Add(Created[Added].get());
      } catch (...) {
        while (Added > 0) TDataObjectList::Extract(OldCount + static_cast<int>(--Added));
        throw;
      }
      for (auto& Value : Created) Value.release();
      // Exchanges, which cannot fail, bring the new order to the front.
      std::unordered_map<const TDataObject*, int> Position;
      for (int I = 0; I < TDataObjectList::Count(); ++I) Position[GetItem(I)] = I;
      for (int K = 0; K < static_cast<int>(NewItems.size()); ++K) {
        TDataParamValue* Wanted = NewItems[static_cast<size_t>(K)].first;
        int From = Position[Wanted];
        if (From == K) continue;
        Position[GetItem(K)] = From;
        Position[Wanted] = K;
        TDataObjectList::Exchange(K, From);
      }
      // Whatever OwnsObjects says, the values left behind go: their declarations are gone.
      while (TDataObjectList::Count() > static_cast<int>(NewItems.size()))
        delete TDataObjectList::Extract(TDataObjectList::Count() - 1);
    }
    RaiseItemUniqueID(Decls->PeekItemUniqueID());
    for (auto& [Value, Decl] : NewItems) Value->SetDataSource(Decl);
  });
}

void TDataParamValueList::ConnectByPosition() {
  TDataParamDeclList* Decls = DataSource();
  if (!Decls) return;
  int N = std::min(TDataObjectList::Count(), Decls->Count());
  for (int I = 0; I < N; ++I) {
    // An item's identity is not to be changed through the usual setter; here it is the whole point.
    TDataObject* Value = GetItem(I);
    Value->SetOwner(nullptr);
    Value->SetUniqueID(Decls->GetItem(I)->UniqueID());
    Value->SetOwner(this);
  }
  SynchronizeValues();
}

void TDataParamValueList::SetDataSource(TDataParamDeclList* AValue) {
  if (AValue == DataSource()) return;
  Bracketed(*this, FOwnStaticID, [&] {
    TSilentScope Silent(*this);
    FDataLinkParamDeclList->SetDataSource(AValue);
    ConnectByPosition();
  });
}

void TDataParamValueList::ReadData(TDataReader& AReader) {
  // Read in place while connected: match the stored values to the declarations again, also those
  // read before a failure, so that the list still holds one value per declaration.
  try {
    TDataObjectList::ReadData(AReader);
  } catch (...) {
    try {
      if (DataSource()) ConnectByPosition();
    } catch (...) {
      // The load's own error is the one to report.
    }
    throw;
  }
  if (DataSource()) ConnectByPosition();
}

void TDataParamValueList::ItemDataChange(const TDataMessage& AMessage) {
  switch (AMessage.pcID) {
    case pcParamValueValue:
    case pcParamValueValueType:
    case pcParamValueName:
    case pcParamValueIdentificator:
    case pcParamValueDimension:
    case pcBeginUpdate:
    case pcEndUpdate: {
      TDataMessage M;
      M.StaticID = FOwnStaticID;
      M.pcID = AMessage.pcID + ParamListItemOffset;
      M.ChildMessage = &AMessage;
      M.Sender = this;
      M.ListIndex = IndexOf(AMessage.Sender);
      SendDataChangeNotifyMessage(M);
      break;
    }
    default: break;
  }
  TDataObjectList::ItemDataChange(AMessage);
}

void TDataParamValueList::MergeListFrom(TDataObjectList& ASourceList) {
  Bracketed(*this, FOwnStaticID, [&] {
    TSilentScope Silent(*this);
    TDataObjectList::MergeListFrom(ASourceList);
    if (auto* Source = dynamic_cast<TDataParamValueList*>(&ASourceList)) SetDataSource(Source->DataSource());
  });
}

// ---- TDataLinkParamValueList ----

TDataLinkParamValueList::TDataLinkParamValueList()
    : FStaticID(TClassDictionary::Instance().GetIDByClassName("TDataParamValueList")) {}

void TDataLinkParamValueList::DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) {
  if (!Ignores() && AStaticID == FStaticID) {
    const TItemChangeEvent* Event = nullptr;
    switch (ApcID - ParamListItemOffset) {
      case pcParamValueValue: Event = &OnItemValueChange; break;
      case pcParamValueValueType: Event = &OnItemValueTypeChange; break;
      case pcParamValueName: Event = &OnItemNameChange; break;
      case pcParamValueIdentificator: Event = &OnItemIdentificatorChange; break;
      case pcParamValueDimension: Event = &OnItemDimensionChange; break;
      case pcBeginUpdate: Event = &OnItemBeginUpdate; break;
      case pcEndUpdate: Event = &OnItemEndUpdate; break;
      default: break;
    }
    if (Event && *Event) (*Event)(this, AListIndex);
  }
  TDataLinkList::DataChange(AStaticID, ApcID, AListIndex);
}

}  // namespace vlx
