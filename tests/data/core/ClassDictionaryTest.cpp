#include "TestClasses.h"
#include "UClassDictionary.h"
#include "UClassIDs.h"
#include "UFormat.h"
#include "URttiUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vlx;
using namespace vlx::test;
using ::testing::ElementsAre;

namespace {

std::string ErrorOf(const std::function<void()>& AAction) {
  try {
    AAction();
  } catch (const EClassDictionary& E) {
    return E.what();
  }
  return "(no EClassDictionary)";
}

// A stand-in with the name and identifier of a document class.
class TFakeZone : public TDataObject {
public:
  using TDataObject::TDataObject;
  static const TClassInfo& ClassInfo() {
    static const TClassInfo Info(TClassBuilder<TFakeZone>("TDataZone", &TDataObject::ClassInfo()).ClassID(10004).Take());
    return Info;
  }
};
// Another class under the test classes' first identifier.
class TTestChildTwin : public TDataObject {
public:
  using TDataObject::TDataObject;
  static const TClassInfo& ClassInfo() {
    static const TClassInfo Info(
        TClassBuilder<TTestChildTwin>("TTestChildTwin", &TDataObject::ClassInfo()).ClassID(20001).Take());
    return Info;
  }
};

// Classes that disagree with the identifier table: a document class under another class's number,
// and a new class under a number the table gives a document class.
class TMisnumberedMarker : public TDataObject {
public:
  using TDataObject::TDataObject;
  static const TClassInfo& ClassInfo() {
    static const TClassInfo Info(
        TClassBuilder<TMisnumberedMarker>("TDataMarker", &TDataObject::ClassInfo()).ClassID(10004).Take());
    return Info;
  }
};
class TSquatter : public TDataObject {
public:
  using TDataObject::TDataObject;
  static const TClassInfo& ClassInfo() {
    static const TClassInfo Info(
        TClassBuilder<TSquatter>("TDataNewThing", &TDataObject::ClassInfo()).ClassID(10005).Take());
    return Info;
  }
};

}  // namespace

TEST(ClassDictionaryTest, LookupsAndTheReservedEntry) {
  TClassDictionary D;
  D.RegisterClasses({&TFakeZone::ClassInfo()});
  EXPECT_EQ(D.GetClassNameByID(10000), "");
  EXPECT_EQ(D.GetClassReferenceByID(10000), nullptr);
  EXPECT_EQ(D.GetClassReferenceByID(12345), nullptr);
  EXPECT_EQ(D.GetClassNameByID(12345), "");
  EXPECT_EQ(D.GetIDByClassName("TDataZone"), 10004);
  EXPECT_EQ(&D.GetClassReferenceByName("TDataZone"), &TFakeZone::ClassInfo());
  EXPECT_EQ(D.GetClassNameByID(10004), "TDataZone");
  EXPECT_EQ(ErrorOf([&] { D.GetIDByClassName("tdatazone"); }),
            "ID for class 'tdatazone' not found in class dictionary");
  EXPECT_EQ(ErrorOf([&] { D.GetClassReferenceByName("TDataExp"); }),
            "ID for class 'TDataExp' not found in class dictionary");
}

TEST(ClassDictionaryTest, RegistrationFailures) {
  TClassDictionary D;
  EXPECT_EQ(ErrorOf([&] { D.RegisterClasses({&TTestChild::ClassInfo(), nullptr, &TTestItem::ClassInfo()}); }),
            "Nil pointer not allowed for registration in TClassDictionary");
  EXPECT_EQ(D.GetClassReferenceByID(20001), &TTestChild::ClassInfo());  // earlier entries stay
  EXPECT_EQ(D.GetClassReferenceByID(20002), nullptr);

  EXPECT_EQ(ErrorOf([&] { D.RegisterClass(&TTestChildTwin::ClassInfo()); }),
            "Classes TTestChildTwin and TTestChild has duplicate ID (20001)");
  EXPECT_EQ(ErrorOf([&] { D.RegisterClass(&TTestItemNoID::ClassInfo()); }),
            "Class TTestItemNoID has no identifier and cannot be registered in TClassDictionary");
}

TEST(ClassDictionaryTest, RegistrationFollowsTheIdentifierTable) {
  TClassDictionary D;
  D.RegisterClass(&TFakeZone::ClassInfo());  // the table's own pair
  EXPECT_EQ(ErrorOf([&] { D.RegisterClass(&TMisnumberedMarker::ClassInfo()); }),
            "Class TDataMarker with ID 10004 disagrees with the class identifier table (TDataMarker has ID 10002)");
  EXPECT_EQ(ErrorOf([&] { D.RegisterClass(&TSquatter::ClassInfo()); }),
            "Class TDataNewThing with ID 10005 disagrees with the class identifier table (TDataZoneList has ID 10005)");
  EXPECT_EQ(Format(SClassDictTableMismatch, "TDataMarker", 10004, "TDataMarker", 10002),
            "Class TDataMarker with ID 10004 disagrees with the class identifier table (TDataMarker has ID 10002)");
  EXPECT_EQ(D.GetClassReferenceByID(10005), nullptr);
  EXPECT_EQ(ErrorOf([&] { D.GetIDByClassName("TDataMarker"); }),
            "ID for class 'TDataMarker' not found in class dictionary");
  D.RegisterClass(&TTestChild::ClassInfo());  // outside the table: free
  EXPECT_EQ(D.GetIDByClassName("TTestChild"), 20001);
}

TEST(ClassDictionaryTest, ConstructionNeedsARegisteredClass) {
  // The process registry has the test classes; a fresh one would not know TDataObjectList.
  EXPECT_EQ(TClassDictionary::Instance().GetIDByClassName("TDataObjectList"), 10033);
  EXPECT_EQ(TTestItemNoID::ClassInfo().ClassID, NoClassID);  // not inherited from TTestItem
  TTestItemNoID Obj;
  EXPECT_EQ(Obj.GetClassID(), NoClassID);
  EXPECT_EQ(TTestList().GetClassID(), 20004);
  std::unique_ptr<TDataObject> Created(TTestItem::ClassInfo().Create(nullptr));
  EXPECT_EQ(Created->GetClassInfo().Name, "TTestItem");
}

TEST(RttiUtilsTest, EnumXmlNamesAttribute) {
  EnumXmlNamesAttribute A("A  B");
  EXPECT_EQ(A.Count(), 3);
  EXPECT_EQ(A.XmlNames(0), "A");
  EXPECT_EQ(A.XmlNames(1), "");
  EXPECT_EQ(A.XmlNames(2), "B");
  EXPECT_EQ(A.XmlNames(3), "");
  EXPECT_EQ(A.XmlNames(-1), "");
  A.SetXmlNames(1, "Mid");
  A.SetXmlNames(7, "ignored");
  EXPECT_EQ(A.XmlNames(1), "Mid");
  EXPECT_EQ(A.Count(), 3);
}

TEST(RttiUtilsTest, EnumNames) {
  // Words replace identifiers position by position; surplus words are ignored, missing ones keep
  // the identifier; an empty word is a name of its own.
  EXPECT_THAT(GetEnumNames(EnumInfoOf<TTestColour>()), ElementsAre("tcRed", "tcGreen", "tcBlue"));
  EXPECT_THAT(GetEnumXmlNames(EnumInfoOf<TTestColour>()), ElementsAre("Red", "", "Blue"));
  TEnumInfo Short("TShort", {"aOne", "aTwo", "aThree"}, "One");
  EXPECT_THAT(GetEnumXmlNames(Short), ElementsAre("One", "aTwo", "aThree"));
  TEnumInfo Long("TLong", {"bOne"}, "One Two Three");
  EXPECT_THAT(GetEnumXmlNames(Long), ElementsAre("One"));
  TEnumInfo Plain("TPlain", {"pA", "pB"});
  EXPECT_THAT(GetEnumXmlNames(Plain), ElementsAre("pA", "pB"));
}

TEST(RttiUtilsTest, IDInfoOfProperties) {
  TTestObject Obj;
  TIDInfo Info;
  ASSERT_TRUE(Obj.IsGetIDInfoByName("text", Info));  // case-insensitive
  EXPECT_EQ(Info.Name, "Text");
  EXPECT_EQ(Info.TagName, "text-value");
  EXPECT_EQ(Info.ExportName, "Text value");
  EXPECT_EQ(Info.StatID, 20003);
  EXPECT_EQ(Info.PropertyID, 9);
  EXPECT_TRUE(Info.Enums.empty());

  Info = Obj.GetIDInfoByName("IntValue");  // no annotations: lower-case tag, name as export name
  EXPECT_EQ(Info.TagName, "intvalue");
  EXPECT_EQ(Info.ExportName, "IntValue");

  Info = Obj.GetIDInfoByName("Colour");
  EXPECT_THAT(std::vector<std::string>(Info.Enums.begin(), Info.Enums.end()), ElementsAre("Red", "", "Blue"));

  // Public properties filed by hand are found by name too; properties without an identifier are not.
  EXPECT_EQ(Obj.GetIDInfoByName("Values").PropertyID, 17);
  EXPECT_FALSE(Obj.IsGetIDInfoByName("NotFiled", Info));
  try {
    Obj.GetIDInfoByName("NotFiled");
    FAIL();
  } catch (const EDataCommon& E) {
    EXPECT_STREQ(E.what(), "Record for property NotFiled not found");
  }

  // Items of a list: the indexed property, declared by TDataObjectList.
  TTestList List;
  Info = List.GetIDInfoByName("Items");
  EXPECT_EQ(Info.StatID, 10033);
  EXPECT_EQ(Info.PropertyID, 1);
  EXPECT_EQ(Info.TagName, "listitem");

  // A property declared by an unregistered class is filed under 10000, unless it says otherwise.
  TTestItemNoID NoID;
  EXPECT_EQ(NoID.GetIDInfoByName("Name").StatID, 20002);  // declared by the registered base
}

namespace {

class TUnregisteredHolder : public TDataObject {
public:
  using TDataObject::TDataObject;
  static const TClassInfo& ClassInfo() {
    static const TClassInfo Info(TClassBuilder<TUnregisteredHolder>("TUnregisteredHolder", &TDataObject::ClassInfo())
                                     .Published<&TUnregisteredHolder::A, &TUnregisteredHolder::SetA>("A", 1)
                                     .Published<&TUnregisteredHolder::B, &TUnregisteredHolder::SetB>("B", 6)
                                     .FiledAs(10001)
                                     .Take());
    return Info;
  }
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  int32_t A() const { return 0; }
  void SetA(int32_t) {}
  int32_t B() const { return 0; }
  void SetB(int32_t) {}
};

}  // namespace

TEST(RttiUtilsTest, StatIDOfUnregisteredDeclaringClass) {
  TUnregisteredHolder H;
  EXPECT_EQ(H.GetIDInfoByName("A").StatID, NoClassID);
  EXPECT_EQ(H.GetIDInfoByName("B").StatID, 10001);
  EXPECT_EQ(H.GetIDInfoByName("B").PropertyID, 6);
}

TEST(RttiUtilsTest, PropertyOrderAndChildren) {
  const TClassInfo& C = TTestObject::ClassInfo();
  ASSERT_GE(C.AllProps.size(), 3u);
  EXPECT_EQ(C.AllProps[0]->Name, "ByteValue");
  EXPECT_EQ(C.AllProps[0]->Kind, TPropKind::pkByte);
  EXPECT_EQ(C.AllProps[4]->Kind, TPropKind::pkEnumeration);
  EXPECT_EQ(C.AllProps[12]->Kind, TPropKind::pkStringList);
  EXPECT_EQ(C.AllProps[13]->ObjectClass(), &TTestChild::ClassInfo());
  // Items comes from the base class, before the list's own properties.
  EXPECT_EQ(TTestList::ClassInfo().AllProps.front()->Name, "Items");

  TTestObject Obj;
  auto Children = Obj.GetChildrenObjects();  // the null OptChild is left out
  ASSERT_EQ(Children.size(), 2u);
  EXPECT_EQ(Children[0], Obj.Child());
  EXPECT_EQ(Children[1], Obj.List());
}

TEST(ClassDictionaryTest, RegisteredDocumentClassesFollowTheIdentifierTable) {
  // Every class of the data layer registered so far carries the number the format gives its name.
  int Checked = 0;
  for (const TClassInfo* C : TClassDictionary::Instance().Classes()) {
    if (C->ClassID >= 20000) continue;  // the tests' own classes
    EXPECT_EQ(C->ClassID, ClassIDOf(C->Name)) << C->Name;
    ++Checked;
  }
  EXPECT_GE(Checked, 1);
  EXPECT_EQ(ClassIDOf("TDataZone"), 10004);
  EXPECT_EQ(ClassIDOf("TDataObject"), 10000);
}
