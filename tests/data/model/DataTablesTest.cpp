/*
 * Tests parameter tables: string and float value objects, declarations (name, identificator,
 * dimension, type, default), the declaration list, and value lists whose items follow the
 * declarations of the list they are connected to, plus their binary filing. The recorder helpers
 * turn each observer event into a short string such as "change 1", so a test can compare the whole
 * event sequence. The ParamTablesTest fixture connects two value lists to one declaration list
 * before any declaration exists, and ExpectFollows checks every invariant such a connected list
 * keeps. Values are matched to declarations by position; their identities follow the declarations'
 * identities.
 */
#include "ExpectError.h"
#include "PersistedCompare.h"
#include "Recorders.h"
#include "TestClasses.h"
#include "UBINFiler.h"
#include "UDataTables.h"
#include "UNumberFormat.h"
#include "UStreams.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vlx;
using namespace vlx::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Sets the process-wide decimal separator for one test.
class TSeparatorGuard {
public:
  // The current separator is saved before it is changed. The destructor restores it on any exit
  // from the test's scope, including an ASSERT that returns early.
  explicit TSeparatorGuard(char ASeparator) : FSaved(CurrentNumberFormat().DecimalSeparator()) {
    CurrentNumberFormat().SetDecimalSeparator(ASeparator);
  }
  ~TSeparatorGuard() { CurrentNumberFormat().SetDecimalSeparator(FSaved); }

private:
  char FSaved;
};

// The lambda holds a reference to AEvents and the raw name pointer, so the vector and the name
// must outlive the link. String literals and a recorder's own member both meet this.
std::function<void(TDataLinkList*, int)> ItemEvent(std::vector<std::string>& AEvents, const char* AName) {
  return [&AEvents, AName](TDataLinkList*, int I) { AEvents.push_back(std::string(AName) + " " + std::to_string(I)); };
}

// Whole-object events carry no index, so only the name is recorded.
std::function<void(TDataLink*)> Event(std::vector<std::string>& AEvents, const char* AName) {
  return [&AEvents, AName](TDataLink*) { AEvents.push_back(AName); };
}

// Every event of a declaration observer, in order.
struct TDeclRecorder : TDataLinkParamDecl {
  // Declared before the constructor body runs, so the vector already exists when the handlers
  // capture it.
  std::vector<std::string> Events;
  explicit TDeclRecorder(TDataParamDecl* ADecl) {
    OnNameChange = Event(Events, "name");
    OnIdentificatorChange = Event(Events, "ident");
    OnDimensionChange = Event(Events, "dim");
    OnValueTypeChange = Event(Events, "type");
    OnDefaultValueChange = Event(Events, "default");
    OnBeginUpdate = Event(Events, "begin");
    OnEndUpdate = Event(Events, "end");
    // Connection comes last, after every handler is in place.
    SetDataSource(ADecl);
  }
};

// List-level handlers shared by both list recorders. Item events get the item index, while
// "begin"/"end" mark the list's own bracket.
void RecordListEvents(TDataLinkList& ALink, std::vector<std::string>& AEvents) {
  ALink.OnItemAdd = ItemEvent(AEvents, "add");
  ALink.OnItemDelete = ItemEvent(AEvents, "delete");
  ALink.OnItemChange = ItemEvent(AEvents, "change");
  ALink.OnItemBeginUpdate = ItemEvent(AEvents, "ibegin");
  ALink.OnItemEndUpdate = ItemEvent(AEvents, "iend");
  ALink.OnBeginUpdate = Event(AEvents, "begin");
  ALink.OnEndUpdate = Event(AEvents, "end");
}

// Adds the declaration list's per-item property events, each recorded with the item index.
struct TDeclListRecorder : TDataLinkParamDeclList {
  std::vector<std::string> Events;
  explicit TDeclListRecorder(TDataParamDeclList* AList) {
    RecordListEvents(*this, Events);
    OnItemNameChange = ItemEvent(Events, "name");
    OnItemIdentificatorChange = ItemEvent(Events, "ident");
    OnItemDimensionChange = ItemEvent(Events, "dim");
    OnItemValueTypeChange = ItemEvent(Events, "type");
    OnItemDefaultValueChange = ItemEvent(Events, "default");
    SetDataSource(AList);
  }
};

// Same as the declaration list recorder, except that a value list reports a value change ("value")
// where a declaration list reports a default change.
struct TValueListRecorder : TDataLinkParamValueList {
  std::vector<std::string> Events;
  explicit TValueListRecorder(TDataParamValueList* AList) {
    RecordListEvents(*this, Events);
    OnItemNameChange = ItemEvent(Events, "name");
    OnItemIdentificatorChange = ItemEvent(Events, "ident");
    OnItemDimensionChange = ItemEvent(Events, "dim");
    OnItemValueTypeChange = ItemEvent(Events, "type");
    OnItemValueChange = ItemEvent(Events, "value");
    SetDataSource(AList);
  }
};

// A free declaration as a dialog would build it before adding it.
std::unique_ptr<TDataParamDecl> NewDecl(TValueType AType, const std::string& ADefault, uint32_t AUniqueID = 0) {
  auto Decl = std::make_unique<TDataParamDecl>();
  Decl->SetUniqueID(AUniqueID);
  // The type is set before the default text, so the text is parsed by the typed default object.
  // "25" becomes the float 25, and a non-number text would throw for vtFloat.
  Decl->SetValueType(AType);
  Decl->DefaultValue()->SetAsString(ADefault);
  return Decl;
}

// A value as a reader leaves it: content only, no declaration.
TDataParamValue* StoredValue(const std::string& AText) {
  // Created with new and handed to the caller. The list it is later added to takes it as its item.
  auto* Value = new TDataParamValue();
  Value->Value()->SetAsString(AText);
  return Value;
}

std::vector<uint8_t> Write(TDataObject& AObj) {
  TMemoryStream S;
  TBINWriter W(&S);
  // The whole object is written as one root record and the stream's bytes are returned.
  W.WriteRoot(&AObj);
  return S.Bytes();
}

void Read(const std::vector<uint8_t>& ABytes, TDataObject& AObj) {
  TMemoryStream S(ABytes);
  TBINReader R(&S);
  // Reads one root record into an existing object, so observers attached to AObj see the load.
  R.ReadRoot(&AObj, false);
}

std::vector<std::string> Texts(const TDataParamValueList& AList) {
  std::vector<std::string> Out;
  // Each value's text form: a float value gives its formatted number.
  for (int I = 0; I < AList.Count(); ++I) Out.push_back(AList.Items(I)->Value()->AsString());
  return Out;
}

}  // namespace

// ---- value objects ----

TEST(DataValueTest, StringValueConvertsThroughTheNumberFormat) {
  TDataStringValue V;
  TRecordingLink Link(&V);
  // The second identical text sends no message, so the link records exactly one. The first number,
  // 10035, is the string value's class ID.
  V.SetAsString("2.5");
  V.SetAsString("2.5");
  EXPECT_THAT(Link.Raw, ElementsAre("10035:1:-1"));
  EXPECT_EQ(V.ValueType(), vtString);
  EXPECT_EQ(V.AsFloat(), 2.5);
  V.SetAsFloat(1.0 / 3.0);
  // A float stored as text keeps 15 significant digits.
  EXPECT_EQ(V.Value(), "0.333333333333333");

  V.SetAsString("2.5x");
  // The conversion fails only when read. The stored text is kept unchanged.
  ExpectError<EConvertError>([&] { V.AsFloat(); }, "'2.5x' is not a valid floating point value");
  EXPECT_EQ(V.Value(), "2.5x");
}

TEST(DataValueTest, FloatValueRefusesATextThatIsNoNumber) {
  TDataFloatValue V;
  TRecordingLink Link(&V);
  // A new float value starts at zero.
  EXPECT_EQ(V.Value(), 0);
  V.SetAsString("2.5");
  // Setting the same number that the text produced is not a change, so only one message is
  // recorded.
  V.SetAsFloat(2.5);
  EXPECT_THAT(Link.Raw, ElementsAre("10036:1:-1"));
  EXPECT_EQ(V.ValueType(), vtFloat);
  EXPECT_EQ(V.AsString(), "2.5");
  // An invalid text throws before anything is stored. The value stays 2.5, and the message count
  // stays at one.
  ExpectError<EConvertError>([&] { V.SetAsString("2.5x"); }, "'2.5x' is not a valid floating point value");
  EXPECT_EQ(V.Value(), 2.5);
  EXPECT_EQ(Link.Raw.size(), 1u);
}

TEST(DataValueTest, AssignGoesThroughTheTextForm) {
  // Each case assigns a value of one type to a value of another. The target is prefilled with "7"
  // or "old", so an overwrite always shows. A text that is no number becomes 0 in a float target
  // instead of throwing.
  struct Case {
    TValueType From;
    const char* Text;
    TValueType To;
    const char* Expected;
  } Cases[] = {
      {vtString, "2.5", vtFloat, "2.5"},
      {vtString, "abc", vtFloat, "0"},
      {vtString, "", vtFloat, "0"},
      {vtString, "2.5x", vtFloat, "0"},
      {vtFloat, "-1E-7", vtString, "-1E-7"},
      {vtString, "abc", vtString, "abc"},
      {vtFloat, "0.1", vtFloat, "0.1"},
  };
  for (const auto& C : Cases) {
    auto Source = TDataValue::CreateOfType(C.From, nullptr);
    Source->SetAsString(C.Text);
    auto Target = TDataValue::CreateOfType(C.To, nullptr);
    Target->SetAsString(C.To == vtFloat ? "7" : "old");
    Target->Assign(*Source);
    EXPECT_EQ(Target->AsString(), C.Expected) << C.Text;
  }
}

TEST(DataValueTest, CommaSeparatorAppliesToEveryConversion) {
  TSeparatorGuard Comma(',');
  TDataFloatValue F;
  // With a comma separator, "2,5" parses to 2.5 and is formatted back with a comma.
  F.SetAsString("2,5");
  EXPECT_EQ(F.Value(), 2.5);
  EXPECT_EQ(F.AsString(), "2,5");
  TDataStringValue S;
  S.SetAsString("2.5");
  F.Assign(S);  // a point is no separator now
  // Assign converts through text: "2.5" is no number under a comma separator, so the float becomes
  // 0, as in the Assign cases above.
  EXPECT_EQ(F.Value(), 0);
}

// ---- declarations ----

TEST(DataParamDeclTest, IdentificatorValidation) {
  // The cases show the rule: an ASCII letter first, then ASCII letters or digits only, 1 to 30
  // characters long.
  struct Case {
    std::string Ident;
    bool Correct;
  } Cases[] = {
      {"a", true},
      {std::string(30, 'b'), true},
      {"x1", true},
      {"Temp", true},
      {"Z9y8", true},
      {"", false},
      {"1a", false},
      {"a_b", false},
      {"a b", false},
      {"a-b", false},
      {"\xC3\xA9t\xC3\xA9", false},  // a letter outside ASCII
      {"a\xC3\xA9", false},
      {std::string(31, 'c'), false},
  };
  for (const auto& C : Cases) {
    TDataParamDecl Decl;
    // A valid previous identificator, so a refused one can be seen to leave it in place.
    Decl.SetIdentificator("Prev");
    if (C.Correct) {
      Decl.SetIdentificator(C.Ident);
      EXPECT_EQ(Decl.Identificator(), C.Ident);
    } else {
      ExpectError<EDataTables>([&] { Decl.SetIdentificator(C.Ident); }, SDataTablesIdentIncorrect);
      EXPECT_EQ(Decl.Identificator(), "Prev") << '"' << C.Ident << '"';
    }
  }
}

TEST(DataParamDeclTest, IdentificatorIsUniqueWithoutRegardToCase) {
  TDataParamDeclList List;
  TDataParamDecl* First = List.AddNew();
  TDataParamDecl* Second = List.AddNew();
  First->SetIdentificator("Temp");
  TRecordingLink Link(First);

  // Uniqueness ignores case, so "TEMP" clashes with "Temp". The refused item keeps its generated
  // "ID2".
  ExpectError<EDataTables>([&] { Second->SetIdentificator("TEMP"); }, SDataTablesIdentIncorrect);
  EXPECT_EQ(Second->Identificator(), "ID2");

  // A declaration may change the case of its own identificator. Repeating the same text sends
  // nothing, so only one property-2 message is recorded.
  First->SetIdentificator("TEMP");  // a change of case of its own identificator
  First->SetIdentificator("TEMP");
  EXPECT_EQ(First->Identificator(), "TEMP");
  EXPECT_THAT(Link.Raw, ElementsAre("10037:2:-1"));
}

TEST(DataParamDeclTest, PropertyMessagesAndTheirEvents) {
  TDataParamDecl Decl;
  TDeclRecorder Rec(&Decl);
  TRecordingLink Raw(&Decl);
  Decl.SetName("Temperature");
  // An unchanged name sends no message.
  Decl.SetName("Temperature");
  Decl.SetDimension("K");
  Decl.DefaultValue()->SetAsString("2.5");
  Decl.SetValueType(vtFloat);  // the new default takes the old content first
  Decl.SetValueType(vtFloat);
  // The type change reports the converted default before the type itself. The raw codes follow the
  // same order, with -101 for the type.
  EXPECT_THAT(Rec.Events, ElementsAre("name", "dim", "default", "default", "type"));
  EXPECT_THAT(Raw.Raw, ElementsAre("10037:1:-1", "10037:3:-1", "10037:4:-1", "10037:4:-1", "10037:-101:-1"));
  // The replacement default is the float value class (10036) and is owned by the declaration.
  EXPECT_EQ(Decl.DefaultValue()->GetClassID(), 10036);
  EXPECT_EQ(Decl.DefaultValue()->Owner(), &Decl);
}

TEST(DataParamDeclTest, ChangingTheTypeConvertsTheDefault) {
  struct Case {
    const char* Text;
    double Number;
    const char* Back;
  } Cases[] = {
      {"2.5", 2.5, "2.5"},
      {"abc", 0, "0"},
      {"", 0, "0"},
      {"-1.5E-7", -1.5e-7, "-1.5E-7"},
  };
  for (const auto& C : Cases) {
    TDataParamDecl Decl;
    EXPECT_EQ(Decl.ValueType(), vtString);
    Decl.DefaultValue()->SetAsString(C.Text);
    Decl.SetValueType(vtFloat);
    EXPECT_EQ(Decl.ValueType(), vtFloat);
    EXPECT_EQ(Decl.DefaultValue()->AsFloat(), C.Number) << C.Text;
    Decl.SetValueType(vtString);
    EXPECT_EQ(Decl.DefaultValue()->AsString(), C.Back) << C.Text;
  }
}

TEST(DataParamDeclTest, FiledInPropertyOrderWithTheDefaultLast) {
  TDataParamDeclList List;
  TDataParamDecl* Decl = List.AddNew();
  Decl->SetName("Temperature");
  Decl->SetDimension("K");
  Decl->SetValueType(vtFloat);
  Decl->DefaultValue()->SetAsFloat(25);
  TMemoryStream S;
  TRecordingWriter W(&S);
  W.WriteRoot(Decl);
  // The identity (property 5) is filed first, then properties 1 to 3, with the default as a nested
  // object last. The generated identificator "ID1" is filed as well.
  EXPECT_THAT(W.Calls, ElementsAre("Cardinal 10037.5=1", "UTF8String 10037.1=Temperature", "UTF8String 10037.2=ID1",
                                   "UTF8String 10037.3=K", "Object 10037.4=TDataFloatValue{",
                                   "Double 10036.1=25.000000", "}"));
}

TEST(DataParamDeclTest, ReadingValidatesAndKeepsOnlyAValueObjectAsDefault) {
  // The three blocks share one empty stream. Every value comes from the scripted reader's Values
  // and Created maps, keyed by "class.property".
  TMemoryStream S;
  {
    TDataParamDecl Decl;
    TDeclRecorder Rec(&Decl);
    TScriptedReader R(&S);
    R.Values["10037.1"] = std::string("Mass");
    R.Values["10037.2"] = std::string("m");
    // A property-4 object that is not a value object is not adopted. The default stays a string
    // value (10035).
    R.Created["10037.4"] = new TTestChild();  // not a value object: discarded
    Decl.ReadData(R);
    EXPECT_EQ(Decl.Identificator(), "m");
    EXPECT_EQ(Decl.DefaultValue()->GetClassID(), 10035);
    // No dimension was supplied, so no "dim" event appears inside the bracket.
    EXPECT_THAT(Rec.Events, ElementsAre("begin", "name", "ident", "end"));
  }
  {
    TDataParamDecl Decl;
    TDeclRecorder Rec(&Decl);
    TScriptedReader R(&S);
    R.Values["10037.2"] = std::string("1a");
    ExpectError<EDataTables>([&] { Decl.ReadData(R); }, SDataTablesIdentIncorrect);
    // A read that fails on validation still closes its bracket with "end".
    EXPECT_THAT(Rec.Events, ElementsAre("begin", "end"));
  }
  {
    TDataParamDecl Decl;
    TScriptedReader R(&S);
    auto* Stored = new TDataFloatValue();
    Stored->SetAsFloat(4);
    R.Created["10037.4"] = Stored;
    Decl.ReadData(R);
    // A stored value object becomes the default itself (same pointer), and the declaration's type
    // follows its class.
    EXPECT_EQ(Decl.DefaultValue(), Stored);
    EXPECT_EQ(Decl.ValueType(), vtFloat);
    // The recorder attaches after the read. A change of the adopted object must still reach it as
    // "default".
    TDeclRecorder Rec(&Decl);
    Stored->SetAsFloat(5);  // adopted with the declaration's child handler
    EXPECT_THAT(Rec.Events, ElementsAre("default"));
  }
}

// ---- declaration list ----

TEST(DataParamDeclListTest, NewDeclarationsAreNamedAfterTheirIdentity) {
  TDataParamDeclList List;
  TDataParamDecl* First = List.AddNew();
  // The first new declaration takes identity 1, and its identificator is formed as "ID" plus the
  // identity.
  EXPECT_EQ(First->UniqueID(), 1u);
  EXPECT_EQ(First->Identificator(), "ID1");

  // A declaration that brings its identity keeps it, but not its identificator.
  TDataParamDeclList Other;
  auto Decl = NewDecl(vtString, "", 7);
  Decl->SetIdentificator("Old");
  // Add returns the index, 0, and the list then owns the object, hence the release below. The
  // brought identity 7 is kept, while "Old" is replaced by "ID7".
  EXPECT_EQ(Other.Add(Decl.get()), 0);
  TDataParamDecl* Seventh = Decl.release();
  EXPECT_EQ(Seventh->Identificator(), "ID7");

  First->SetIdentificator("id2");
  // Identity 2 would give "ID2", which "id2" already holds when case is ignored, so the name
  // counts up to "ID3".
  TDataParamDecl* Next = List.AddNew();  // identity 2, but "ID2" is taken in lower case
  EXPECT_EQ(Next->UniqueID(), 2u);
  EXPECT_EQ(Next->Identificator(), "ID3");
  // InsertNew takes the next identity, 3. "ID3" is taken, so it gets "ID4", and it lands at index
  // 0.
  TDataParamDecl* Inserted = List.InsertNew(0);  // identity 3, "ID3" taken
  EXPECT_EQ(Inserted->Identificator(), "ID4");
  EXPECT_EQ(List.Items(0), Inserted);
}

TEST(DataParamDeclListTest, LookupByIdentificator) {
  TDataParamDeclList List;
  List.AddNew()->SetIdentificator("Temp");
  TDataParamDecl* Mass = List.AddNew();
  Mass->SetIdentificator("Mass");
  // Lookups ignore case and return -1 when nothing matches.
  EXPECT_EQ(List.GetIndexByIdent("TEMP"), 0);
  EXPECT_EQ(List.GetIndexByIdent("mass"), 1);
  EXPECT_EQ(List.GetIndexByIdent("Volume"), -1);
  EXPECT_FALSE(List.IsUniqueIdent("temp"));
  EXPECT_TRUE(List.IsUniqueIdent("Volume"));
  EXPECT_EQ(List.Params("TEMP"), List.Items(0));
  // The error message repeats the identificator as the caller wrote it.
  ExpectError<EDataTables>([&] { List.Params("voLume"); }, "Identificator not found: voLume");

  auto Replacement = NewDecl(vtFloat, "1");
  // The list takes ownership of the replacement at the found index. The replacement does not carry
  // "Mass" (it keeps its own identificator), so the next lookup of "Mass" fails.
  List.SetParams("MASS", Replacement.get());
  EXPECT_EQ(List.Items(1), Replacement.release());
  ExpectError<EDataTables>([&] { List.SetParams("Mass", nullptr); }, "Identificator not found: Mass");
}

TEST(DataParamDeclListTest, ForwardsItemCodesWithOffset200) {
  TDataParamDeclList List;
  List.AddNew();
  TDataParamDecl* Decl = List.AddNew();
  TDeclListRecorder Rec(&List);
  Decl->SetName("Temperature");
  Decl->SetIdentificator("T");
  Decl->SetDimension("K");
  Decl->SetValueType(vtFloat);
  Decl->DefaultValue()->SetAsFloat(3);
  // Each property change of item 1 is reported as its specific event followed by a generic "change
  // 1".
  EXPECT_THAT(Rec.Events, ElementsAre("name 1", "change 1", "ident 1", "change 1", "dim 1", "change 1", "type 1",
                                      "change 1", "default 1", "change 1"));

  // The item bracket arrives twice, then the item change.
  Rec.Events.clear();
  TMemoryStream S;
  TScriptedReader R(&S);
  // An empty scripted read still brackets the item. The bracket events come twice, and each end of
  // the bracket is followed by a "change 1".
  Decl->ReadData(R);
  EXPECT_THAT(Rec.Events, ElementsAre("ibegin 1", "ibegin 1", "change 1", "iend 1", "iend 1", "change 1"));
}

TEST(DataParamDeclListTest, MergingMaySwapIdentificators) {
  TDataParamDeclList Doc;
  Doc.AddNew()->SetIdentificator("Temp");
  Doc.AddNew()->SetIdentificator("Mass");
  TDataParamDecl* First = Doc.Items(0);
  TDataParamDeclList Copy;
  // Copy starts as a copy of Doc with the same two declarations.
  Copy.MergeListFrom(Doc);
  // "X" is a temporary identificator: swapping "Temp" and "Mass" directly inside Copy would clash
  // with the item still holding the other name.
  Copy.Items(0)->SetIdentificator("X");
  Copy.Items(1)->SetIdentificator("Temp");
  Copy.Items(0)->SetIdentificator("Mass");
  Copy.Items(1)->SetValueType(vtFloat);
  Copy.Items(1)->SetName("Temperature");
  Copy.Items(1)->SetDimension("K");
  Copy.Items(1)->DefaultValue()->SetAsFloat(298.15);
  TDataParamDecl* Volume = Copy.AddNew();  // the merge creates it in Doc
  Volume->SetName("Volume");
  Volume->SetIdentificator("V");
  Volume->SetDimension("ml");
  Volume->DefaultValue()->SetAsString("5");

  // Item by item, the swapped identificators would clash with Doc's current ones. The merge
  // succeeds because the list counts as empty while merging.
  Doc.MergeListFrom(Copy);  // the list counts as empty while merging
  // Merged items keep their objects, the new Volume is created in Doc, and each default ends up
  // owned by Doc's own item.
  EXPECT_EQ(Doc.Items(0), First);
  EXPECT_EQ(Doc.Items(0)->Identificator(), "Mass");
  EXPECT_EQ(Doc.Items(1)->Identificator(), "Temp");
  EXPECT_EQ(Doc.Items(1)->ValueType(), vtFloat);
  ASSERT_EQ(Doc.Count(), 3);
  for (int I = 0; I < 3; ++I) {
    EXPECT_THAT(PersistedDifferences(*Doc.Items(I), *Copy.Items(I), true), IsEmpty()) << I;
    EXPECT_EQ(Doc.Items(I)->DefaultValue()->Owner(), Doc.Items(I)) << I;
  }
}

TEST(DataParamDeclListTest, MergingCopiesEveryPersistedProperty) {
  // Merging is how the property dialogs apply their edits: whatever is filed must come across.
  for (TValueType Type : {vtFloat, vtString}) {
    TDataParamDecl Source;
    Source.SetUniqueID(9);
    Source.SetName("Temperature");
    Source.SetIdentificator("Temp");
    Source.SetDimension("K");
    Source.SetValueType(Type);
    Source.DefaultValue()->SetAsString("298.15");
    TDataParamDecl Target;
    // The source differs from a new declaration in everything filed, so that a dropped property shows.
    ASSERT_EQ(PersistedDifferences(Target, Source), PersistedNames(Source)) << Type;
    Target.CopyPropsFrom(Source);
    EXPECT_THAT(PersistedDifferences(Target, Source), IsEmpty()) << Type;
    // CopyPropsFrom copies every filed property except the identity, and gives the target its own
    // default object.
    EXPECT_EQ(Target.UniqueID(), 0u);  // not the identity
    EXPECT_EQ(Target.DefaultValue()->Owner(), &Target);
  }

  TDataParamDecl Decl;
  Decl.SetValueType(vtFloat);
  TDataParamValue Source;
  Source.SetDataSource(&Decl);
  Source.Value()->SetAsFloat(2.5);
  TDataParamValue Target;
  ASSERT_EQ(PersistedDifferences(Target, Source), PersistedNames(Source));
  Target.CopyPropsFrom(Source);
  EXPECT_THAT(PersistedDifferences(Target, Source), IsEmpty());
  // For a value, the connection to the declaration is not copied.
  EXPECT_EQ(Target.DataSource(), nullptr);  // not the declaration
  EXPECT_EQ(Target.Value()->Owner(), &Target);
}

// ---- values following their declarations ----

class ParamTablesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Both lists are connected while the declaration list is still empty, so every later
    // declaration must reach them.
    Exp1.SetDataSource(&Decls);
    Exp2.SetDataSource(&Decls);
  }

  // Every invariant of a connected value list.
  void ExpectFollows(const TDataParamValueList& AValues) {
    ASSERT_EQ(AValues.DataSource(), &Decls);
    // Checks each invariant of a connected list: the same count as the declarations, the same
    // declaration at each position, the same identity and value type, ownership by the list, and
    // the same next identity.
    ASSERT_EQ(AValues.Count(), Decls.Count());
    for (int I = 0; I < Decls.Count(); ++I) {
      TDataParamValue* V = AValues.Items(I);
      EXPECT_EQ(V->DataSource(), Decls.Items(I)) << I;
      EXPECT_EQ(V->UniqueID(), Decls.Items(I)->UniqueID()) << I;
      EXPECT_EQ(V->Value()->ValueType(), Decls.Items(I)->ValueType()) << I;
      EXPECT_EQ(V->Owner(), &AValues) << I;
    }
    EXPECT_EQ(AValues.PeekItemUniqueID(), Decls.PeekItemUniqueID());
  }

  TDataParamDeclList Decls;
  TDataParamValueList Exp1;
  TDataParamValueList Exp2;
};

TEST_F(ParamTablesTest, AddInsertDeleteExchangeReachEveryExperiment) {
  Decls.Add(NewDecl(vtFloat, "25").release());
  // Insert at 0 puts the string declaration first in every connected list.
  Decls.Insert(0, NewDecl(vtString, "water").release());
  EXPECT_THAT(Texts(Exp1), ElementsAre("water", "25"));
  EXPECT_THAT(Texts(Exp2), ElementsAre("water", "25"));
  ExpectFollows(Exp1);
  ExpectFollows(Exp2);

  Exp1.Items(1)->Value()->SetAsFloat(30);
  TDataParamValue* Water = Exp1.Items(0);
  TDataParamValue* Thirty = Exp1.Items(1);
  // Exchange moves the value objects themselves, not just their contents.
  Decls.Exchange(0, 1);
  EXPECT_EQ(Exp1.Items(0), Thirty);
  EXPECT_EQ(Exp1.Items(1), Water);
  EXPECT_THAT(Texts(Exp2), ElementsAre("25", "water"));

  Decls.Delete(0);
  EXPECT_THAT(Texts(Exp1), ElementsAre("water"));
  EXPECT_EQ(Exp1.Items(0), Water);
  ExpectFollows(Exp1);

  Decls.AddNew();
  Decls.AddNew();
  // Two Adds and two AddNews took four identities. Deleting the last one leaves the next identity
  // at 5 in both the declarations and the values.
  Decls.Delete(2);  // the highest identity goes: the counters still agree
  ExpectFollows(Exp1);
  EXPECT_EQ(Exp1.PeekItemUniqueID(), 5u);

  // Clearing the declarations empties every connected value list.
  Decls.Clear();
  EXPECT_EQ(Exp1.Count(), 0);
  EXPECT_EQ(Exp2.Count(), 0);
}

TEST_F(ParamTablesTest, TypeChangeConvertsEveryValueButANewDefaultChangesNone) {
  TDataParamDecl* Decl = Decls.AddNew();
  Exp1.Items(0)->Value()->SetAsString("2.5");
  Exp2.Items(0)->Value()->SetAsString("abc");
  Decl->SetValueType(vtFloat);
  EXPECT_EQ(Exp1.Items(0)->Value()->AsFloat(), 2.5);
  // Each experiment's own value is converted by the type change: "abc" becomes 0.
  EXPECT_EQ(Exp2.Items(0)->Value()->AsFloat(), 0);
  ExpectFollows(Exp1);

  // A new default changes no existing value; it is used only for values made later.
  Decl->DefaultValue()->SetAsFloat(99);
  EXPECT_EQ(Exp1.Items(0)->Value()->AsFloat(), 2.5);

  Decl->SetValueType(vtString);
  EXPECT_THAT(Texts(Exp1), ElementsAre("2.5"));
  EXPECT_EQ(Exp1.Items(0)->Value()->ValueType(), vtString);
}

TEST_F(ParamTablesTest, ValueListObserversSeeOneBracketPerSynchronisation) {
  TValueListRecorder Rec(&Exp1);
  TDataParamDecl* Decl = Decls.AddNew();
  // No per-item add: the bracket tells; then the generated identificator reaches the value.
  EXPECT_THAT(Rec.Events, ElementsAre("begin", "ibegin -1", "ibegin -1", "change -1", "iend -1", "iend -1",
                                      "change -1", "end", "ident 0", "change 0"));
  Rec.Events.clear();
  Decl->SetName("Temperature");
  Decl->SetDimension("K");
  Exp1.Items(0)->Value()->SetAsString("2.5");
  Decl->SetValueType(vtFloat);
  // The type change adds an extra "change 0" before "type 0", for the new value object's content.
  EXPECT_THAT(Rec.Events, ElementsAre("name 0", "change 0", "dim 0", "change 0", "value 0", "change 0",
                                      "change 0",  // the new object's content, from a sender not yet its own
                                      "type 0", "change 0"));
}

TEST_F(ParamTablesTest, ValueReadsItsDeclaration) {
  TDataParamDecl* Decl = Decls.AddNew();
  Decl->SetName("Temperature");
  Decl->SetDimension("K");
  Decl->SetValueType(vtFloat);
  // A value reads its name, identificator, dimension and type through its declaration, and lookup
  // by identificator ignores case.
  TDataParamValue* V = Exp1.Params("id1");
  EXPECT_EQ(V->Name(), "Temperature");
  EXPECT_EQ(V->Identificator(), "ID1");
  EXPECT_EQ(V->Dimension(), "K");
  EXPECT_EQ(V->ValueType(), vtFloat);
  ExpectError<EDataTables>([&] { Exp1.Params("Mass"); }, "Identificator not found: Mass");

  // A declaration destroyed under its values leaves them unconnected until the list follows.
  Decls.Delete(0);
  // Deleting the declaration removes its value from the connected list.
  EXPECT_EQ(Exp1.Count(), 0);
}

TEST(DataParamValueTest, WithoutDeclarationNothingIsReadThroughIt) {
  TDataParamValue V;
  TDataParamValueList L;
  std::vector<std::function<void()>> Reads = {
      [&] { V.Name(); }, [&] { V.Identificator(); }, [&] { V.Dimension(); }, [&] { V.ValueType(); }};
  // Each read that needs a declaration throws while the value is unconnected, and so does a lookup
  // on an unconnected list.
  for (auto& Read : Reads) ExpectError<EDataTables>(Read, SDataTablesValueNotConnected);
  ExpectError<EDataTables>([&] { L.Params("A"); }, SDataTablesTableNotConnected);
}

TEST(DataParamValueTest, TypeSynchronisationReportsTheNewObject) {
  TDataParamDecl Decl;
  Decl.SetValueType(vtFloat);
  TDataParamValue V;
  V.Value()->SetAsString("2.5");
  TRecordingLink Raw(&V);
  V.SetDataSource(&Decl);
  // The second connection to the same declaration sends nothing, so the raw log holds one bracket
  // only.
  V.SetDataSource(&Decl);
  // Connecting replaces the string value object with a float one, converting "2.5" to 2.5.
  EXPECT_EQ(V.Value()->GetClassID(), 10036);
  EXPECT_EQ(V.Value()->AsFloat(), 2.5);
  // The new object's content comes from a sender that is not yet the value's own object.
  EXPECT_THAT(Raw.Raw, ElementsAre("10039:-1:-1", "10039:-2147483648:-1", "10039:-101:-1", "10039:-2:-1"));
}

TEST_F(ParamTablesTest, StructuralOperationsOfAValueListAreForbidden) {
  Decls.AddNew();
  TDataParamValue Free;
  std::vector<std::function<void()>> Calls = {
      [&] { Exp1.Add(&Free); },    [&] { Exp1.Insert(0, &Free); }, [&] { Exp1.AddNew(); },
      [&] { Exp1.InsertNew(0); }, [&] { Exp1.Delete(0); },        [&] { Exp1.Clear(); },
  };
  TValueListRecorder Rec(&Exp1);
  // Add, insert, new, delete and clear each throw. Afterwards the count is still 1, Free is still
  // unowned, and no event was sent.
  for (auto& Call : Calls) ExpectError<EDataTables>(Call, SDataTablesStructureForbidden);
  EXPECT_EQ(Exp1.Count(), 1);
  EXPECT_EQ(Free.Owner(), nullptr);
  EXPECT_THAT(Rec.Events, IsEmpty());
}

TEST_F(ParamTablesTest, StoredValuesAreMatchedByPosition) {
  // Identities 5 and 9, not positions, as after deletions.
  for (int I = 0; I < 9; ++I) Decls.AddNew();
  // Nine identities 1 to 9; removing these positions leaves positions 4 and 8, that is identities
  // 5 and 9.
  for (int I : {7, 6, 5, 3, 2, 1, 0}) Decls.Delete(I);
  Decls.Items(1)->SetValueType(vtFloat);
  Decls.Items(1)->DefaultValue()->SetAsFloat(7);
  struct Case {
    std::vector<const char*> Stored;
    std::vector<std::string> Expected;
  } Cases[] = {
      {{"a", "2.5", "c"}, {"a", "2.5"}},  // the third is discarded
      {{"a"}, {"a", "7"}},                // the second is made from the default
      {{}, {"", "7"}},
  };
  for (const auto& C : Cases) {
    TDataParamValueList Loaded;
    // The base class's Add is used because the value list's own Add refuses (see the structural
    // test).
    auto& Base = static_cast<TDataObjectList&>(Loaded);
    std::vector<TDataObject*> Values;
    for (const char* Text : C.Stored) {
      Values.push_back(StoredValue(Text));
      Base.Add(Values.back());
    }
    Loaded.SetDataSource(&Decls);
    EXPECT_EQ(Texts(Loaded), C.Expected);
    ExpectFollows(Loaded);
    // Stored objects that found a declaration are kept as the same objects.
    for (size_t I = 0; I < Values.size() && I < 2; ++I) EXPECT_EQ(Loaded.Items(static_cast<int>(I)), Values[I]);
  }
}

TEST_F(ParamTablesTest, ReadingAConnectedListInPlaceMatchesByPositionAgain) {
  Decls.AddNew();
  Decls.AddNew();
  TMemoryStream S;
  TScriptedReader R(&S);
  // Three stored items against two declarations: reading in place drops "c" and reconnects by
  // position.
  R.ListItems["10033.1"] = {StoredValue("a"), StoredValue("b"), StoredValue("c")};
  Exp1.ReadData(R);
  EXPECT_THAT(Texts(Exp1), ElementsAre("a", "b"));
  ExpectFollows(Exp1);
}

TEST_F(ParamTablesTest, WorkingCopyMergedBackKeepsTheValues) {
  Decls.AddNew();
  Decls.Add(NewDecl(vtFloat, "1").release());
  Exp1.Items(0)->Value()->SetAsString("before");
  TDataParamValue* Kept = Exp1.Items(1);

  TDataParamValueList Copy;
  // After the merge, Copy holds copies of the values and is connected to the same declarations.
  Copy.MergeListFrom(Exp1);  // and connects the copy to the document's declarations
  ExpectFollows(Copy);
  EXPECT_THAT(Texts(Copy), ElementsAre("before", "1"));
  for (int I = 0; I < 2; ++I) EXPECT_THAT(PersistedDifferences(*Copy.Items(I), *Exp1.Items(I)), IsEmpty()) << I;

  // The copy was connected inside the merge's silent update and still speaks afterwards.
  TValueListRecorder CopyRec(&Copy);
  Copy.Items(0)->Value()->SetAsString("after");
  Copy.Items(1)->Value()->SetAsFloat(2);
  // A copy connected during the merge's silent update still reports each value change afterwards.
  EXPECT_THAT(CopyRec.Events, ElementsAre("value 0", "change 0", "value 1", "change 1"));

  TValueListRecorder Rec(&Exp1);
  Exp1.MergeListFrom(Copy);
  EXPECT_THAT(Texts(Exp1), ElementsAre("after", "2"));
  // Merging back changes contents in place: the value objects stay, and observers see only one
  // bracket.
  EXPECT_EQ(Exp1.Items(1), Kept);
  ExpectFollows(Exp1);
  for (int I = 0; I < 2; ++I) EXPECT_THAT(PersistedDifferences(*Exp1.Items(I), *Copy.Items(I)), IsEmpty()) << I;
  EXPECT_THAT(Rec.Events, ElementsAre("begin", "end"));
  Exp1.Items(0)->Value()->SetAsString("later");
  EXPECT_THAT(Rec.Events, ElementsAre("begin", "end", "value 0", "change 0"));
}

TEST_F(ParamTablesTest, MergingDeclarationsUpdatesTheValues) {
  Decls.AddNew();
  Decls.AddNew();
  TDataParamValue* Second = Exp1.Items(1);
  TDataParamDeclList Edited;
  // Edited is a copy of the declarations: the first is deleted, the remaining one becomes float,
  // and one is added.
  Edited.MergeListFrom(Decls);
  Edited.Delete(0);
  Edited.Items(0)->SetValueType(vtFloat);
  Edited.AddNew();

  Decls.MergeListFrom(Edited);
  ExpectFollows(Exp1);
  ExpectFollows(Exp2);
  // After the merge, the old second value is now at position 0, and the count stays 2.
  EXPECT_EQ(Exp1.Items(0), Second);
  EXPECT_EQ(Exp1.Count(), 2);
}

TEST_F(ParamTablesTest, ReplacingADeclarationIsValidatedAndFollowed) {
  Decls.AddNew()->SetIdentificator("Temp");
  TDataParamDecl* Mass = Decls.AddNew();
  Mass->SetIdentificator("Mass");
  const uint32_t MassID = Mass->UniqueID();
  TDataParamValue* MassValue = Exp1.Items(1);
  MassValue->Value()->SetAsString("12");

  // Another declaration's identificator, in any case, is refused: the list stays, the caller
  // keeps the replacement.
  TDataParamDecl* Clash = NewDecl(vtString, "x").release();
  Clash->SetIdentificator("TEMP");
  TDeclListRecorder Rec(&Decls);
  // Both SetParams and SetItems refuse an identificator held by another item when case is ignored.
  // The list and events stay untouched, and the caller still owns Clash, hence the delete when it
  // is not in the list.
  ExpectError<EDataTables>([&] { Decls.SetParams("Mass", Clash); }, SDataTablesIdentIncorrect);
  ExpectError<EDataTables>([&] { Decls.SetItems(1, Clash); }, SDataTablesIdentIncorrect);
  EXPECT_EQ(Decls.Items(1), Mass);
  EXPECT_THAT(Rec.Events, IsEmpty());
  if (Decls.IndexOf(Clash) < 0) delete Clash;

  // The edited copy of a declaration (same identity, its own identificator in another case): the
  // values stay and take its type at once.
  auto Edited = NewDecl(vtFloat, "0", MassID);
  Edited->SetIdentificator("MASS");
  // Same identity, with its own identificator in another case: the value object stays and is
  // converted at once, so "12" becomes the float 12.
  Decls.SetParams("mass", Edited.get());
  TDataParamDecl* Replacement = Edited.release();
  EXPECT_EQ(Decls.Items(1), Replacement);
  EXPECT_THAT(Rec.Events, ElementsAre("begin", "change 1", "end"));
  ExpectFollows(Exp1);
  ExpectFollows(Exp2);
  EXPECT_EQ(Exp1.Items(1), MassValue);
  EXPECT_EQ(MassValue->Value()->AsFloat(), 12);

  // A new declaration in place of another: as a delete and an add, its default in every experiment.
  auto Fresh = NewDecl(vtString, "water");
  Fresh->SetIdentificator("Sample");
  // A declaration with no identity of its own is handled as a delete and an add, so every
  // experiment gets its default "water".
  Decls.SetItems(0, Fresh.get());
  Fresh.release();
  ExpectFollows(Exp1);
  ExpectFollows(Exp2);
  EXPECT_THAT(Texts(Exp1), ElementsAre("water", "12"));
  EXPECT_EQ(Exp2.Params("sample")->Value()->AsString(), "water");
}

TEST(DataParamValueListTest, AFailedConnectionLeavesTheValuesAndNoLinkBehind) {
  TDataParamDeclList Decls;
  TDataParamDecl* A = Decls.AddNew();
  TDataParamDecl* B = Decls.AddNew();
  // Two declarations sharing an identity: the second cannot have a value of its own.
  B->SetOwner(nullptr);
  B->SetUniqueID(A->UniqueID());
  B->SetOwner(&Decls);
  {
    TDataParamValueList Values;
    auto& Base = static_cast<TDataObjectList&>(Values);
    TDataParamValue* First = StoredValue("a");
    TDataParamValue* Second = StoredValue("b");
    Base.Add(First);
    Base.Add(Second);
    TValueListRecorder Rec(&Values);
    // Connecting fails on the duplicate identity. The stored values stay in order and unconnected,
    // and only the list bracket was sent.
    ExpectError<EDataCommon>([&] { Values.SetDataSource(&Decls); }, SDataUniqueIDCollision);
    ASSERT_EQ(Values.Count(), 2);
    EXPECT_EQ(Values.Items(0), First);
    EXPECT_EQ(Values.Items(1), Second);
    EXPECT_THAT(Texts(Values), ElementsAre("a", "b"));
    EXPECT_EQ(First->DataSource(), nullptr);
    EXPECT_EQ(Second->DataSource(), nullptr);
    EXPECT_THAT(Rec.Events, ElementsAre("begin", "end"));
    // No value made for the failed attempt still observes a declaration.
    EXPECT_EQ(A->DataLinkCount(), 0);
    EXPECT_EQ(B->DataLinkCount(), 0);
  }
  // The values went with their list: nothing is told of a later change.
  A->SetName("Temperature");
  B->SetName("Mass");
  EXPECT_EQ(B->Name(), "Mass");
}

TEST_F(ParamTablesTest, DestroyingTheDeclarationListDisconnects) {
  auto Own = std::make_unique<TDataParamDeclList>();
  TDataParamValueList Values;
  Values.SetDataSource(Own.get());
  Own->AddNew();
  Own.reset();
  // Destroying the declaration list disconnects both the value list and each of its values.
  EXPECT_EQ(Values.DataSource(), nullptr);
  EXPECT_EQ(Values.Items(0)->DataSource(), nullptr);
  ExpectError<EDataTables>([&] { Values.Params("ID1"); }, SDataTablesTableNotConnected);
}

// ---- binary filer ----

TEST(DataTablesFilingTest, ValueObjectsRoundTrip) {
  TDataStringValue S;
  S.SetAsString("water \xC3\xA9");
  TDataFloatValue F;
  F.SetAsFloat(-1.25e-7);
  TDataStringValue SCopy;
  TDataFloatValue FCopy;
  TRecordingLink SLink(&SCopy);
  TRecordingLink FLink(&FCopy);
  Read(Write(S), SCopy);
  Read(Write(F), FCopy);
  EXPECT_EQ(SCopy.Value(), "water \xC3\xA9");
  EXPECT_EQ(FCopy.Value(), -1.25e-7);
  // Reading into a fresh object sends exactly one content message.
  EXPECT_THAT(SLink.Raw, ElementsAre("10035:1:-1"));
  EXPECT_THAT(FLink.Raw, ElementsAre("10036:1:-1"));
}

TEST(DataTablesFilingTest, DeclarationsRoundTripWithTheirTypes) {
  TDataParamDeclList Decls;
  for (int I = 0; I < 7; ++I) Decls.AddNew();
  // Seven identities 1 to 7; deleting these positions leaves positions 2, 4 and 6, that is
  // identities 3, 5 and 7.
  for (int I : {5, 3, 1, 0}) Decls.Delete(I);  // identities 3, 5, 7 remain
  Decls.Items(0)->SetName("Temperature");
  Decls.Items(0)->SetIdentificator("Temp");
  Decls.Items(0)->SetDimension("K");
  Decls.Items(0)->SetValueType(vtFloat);
  Decls.Items(0)->DefaultValue()->SetAsFloat(298.15);
  Decls.Items(1)->SetName("Sample");
  Decls.Items(1)->DefaultValue()->SetAsString("water");
  // This removes identity 7. The copy below recounts from the loaded identities 3 and 5, so its
  // next identity is 6.
  Decls.Delete(2);  // the counter stays above the largest identity

  TDataParamDeclList Copy;
  TDeclListRecorder Rec(&Copy);
  Read(Write(Decls), Copy);
  ASSERT_EQ(Copy.Count(), 2);
  for (int I = 0; I < 2; ++I) {
    TDataParamDecl* A = Decls.Items(I);
    TDataParamDecl* B = Copy.Items(I);
    EXPECT_EQ(B->UniqueID(), A->UniqueID());
    EXPECT_EQ(B->Name(), A->Name());
    EXPECT_EQ(B->Identificator(), A->Identificator());
    EXPECT_EQ(B->Dimension(), A->Dimension());
    EXPECT_EQ(B->ValueType(), A->ValueType());
    EXPECT_EQ(B->DefaultValue()->AsString(), A->DefaultValue()->AsString());
    EXPECT_EQ(B->DefaultValue()->Owner(), B);
  }
  EXPECT_EQ(Copy.Items(0)->DefaultValue()->AsFloat(), 298.15);
  EXPECT_EQ(Copy.PeekItemUniqueID(), 6u);  // recounted from the loaded identities
  // A loaded list reports one "add" per item inside a single bracket.
  EXPECT_THAT(Rec.Events, ElementsAre("begin", "add 0", "add 1", "end"));

  // A declaration read as a root tells its own observers.
  TDataParamDecl One;
  TDeclRecorder OneRec(&One);
  Read(Write(*Decls.Items(0)), One);
  // A declaration read as a root brackets its own load. No "default" event appears for the stored
  // default.
  EXPECT_THAT(OneRec.Events, ElementsAre("begin", "name", "ident", "dim", "end"));
  EXPECT_EQ(One.DefaultValue()->AsFloat(), 298.15);
}

TEST_F(ParamTablesTest, StoredValuesAgainstFewerOrMoreDeclarations) {
  TDataParamDeclList Three;
  TDataParamValueList Stored;
  Stored.SetDataSource(&Three);
  for (int I = 0; I < 3; ++I) Three.AddNew();
  Stored.Items(0)->Value()->SetAsString("a");
  Stored.Items(1)->Value()->SetAsString("2.5");
  Stored.Items(2)->Value()->SetAsString("c");
  // Three values are saved while connected to three declarations.
  std::vector<uint8_t> ThreeValues = Write(Stored);

  Decls.AddNew();
  Decls.AddNew()->SetValueType(vtFloat);
  Decls.Items(1)->DefaultValue()->SetAsFloat(7);

  TDataParamValueList Loaded;
  TValueListRecorder Rec(&Loaded);
  // Read unconnected, all three stored values stay.
  Read(ThreeValues, Loaded);
  EXPECT_THAT(Texts(Loaded), ElementsAre("a", "2.5", "c"));
  EXPECT_THAT(Rec.Events, ElementsAre("begin", "add 0", "add 1", "add 2", "end"));
  Loaded.SetDataSource(&Decls);  // as the experiment list does after reading
  // Connecting to two declarations drops the third value and converts "2.5" to a float.
  EXPECT_THAT(Texts(Loaded), ElementsAre("a", "2.5"));
  EXPECT_EQ(Loaded.Items(1)->Value()->AsFloat(), 2.5);
  ExpectFollows(Loaded);

  // A value read as a root brackets its load.
  TDataParamValue Single;
  TRecordingLink Raw(&Single);
  Read(Write(*Stored.Items(1)), Single);
  EXPECT_EQ(Single.Value()->AsString(), "2.5");
  // A single value read as a root only brackets its load.
  EXPECT_THAT(Raw.Raw, ElementsAre("10039:-1:-1", "10039:-2:-1"));

  Three.Delete(2);
  // Stored follows Three, so it keeps only "a". Read back and connected to Decls, the second value
  // then comes from the default 7.
  Three.Delete(1);
  TDataParamValueList One;
  Read(Write(Stored), One);
  One.SetDataSource(&Decls);
  EXPECT_THAT(Texts(One), ElementsAre("a", "7"));
  ExpectFollows(One);
}

TEST_F(ParamTablesTest, DeclarationsReadInPlaceAreFollowedByTheValues) {
  Decls.AddNew()->SetIdentificator("Temp");
  Decls.AddNew()->SetIdentificator("Mass");
  Exp1.Params("Mass")->Value()->SetAsString("12");
  std::vector<uint8_t> Saved = Write(Decls);
  TDataParamValue* MassValue = Exp1.Items(1);
  // The declarations are changed before the in-place read, which restores the saved Temp and Mass.
  Decls.Delete(0);
  Decls.AddNew();

  TValueListRecorder Rec(&Exp1);
  Read(Saved, Decls);
  ExpectFollows(Exp1);
  // Mass comes back with the same identity, so its value object and "12" stay. Temp's value is
  // rebuilt from the default "".
  EXPECT_EQ(Exp1.Params("mass"), MassValue);  // same identity: the value stays
  EXPECT_THAT(Texts(Exp1), ElementsAre("", "12"));
  EXPECT_EQ(Rec.Events.front(), "begin");
  EXPECT_EQ(Rec.Events.back(), "end");
}
