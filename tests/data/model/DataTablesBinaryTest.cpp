// Parameter tables read from binary records built by hand: what an older or damaged document may
// hold. Whatever loads must save and read back the same.
#include "BinaryFixture.h"
#include "PersistedCompare.h"
#include "UDataTables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

using namespace vlx;
using namespace vlx::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr uint16_t ListItems = 10033;  // every list files its items as property 1 of this level
constexpr uint16_t StringValueID = 10035;
constexpr uint16_t FloatValueID = 10036;
constexpr uint16_t DeclID = 10037;
constexpr uint16_t ParamValueID = 10039;
constexpr uint16_t Utf8Text = 23;

TBin StringValue(const std::string& AText) { return TBin().Sized(StringValueID, 1, Utf8Text, AText); }
TBin FloatValue(double AValue) { return TBin().Fixed(FloatValueID, 1, D(AValue)); }

// A declaration's records in the writer's order; an empty optional is a record left out.
TBin DeclRecords(std::optional<uint32_t> AUniqueID, std::optional<std::string> AIdent, const std::string& AName,
                 const std::string& ADimension, uint16_t ADefaultClass, const TBin& ADefault) {
  TBin B;
  if (AUniqueID) B.Fixed(DeclID, 5, TBin::LE(*AUniqueID, 4));
  B.Sized(DeclID, 1, Utf8Text, AName);
  if (AIdent) B.Sized(DeclID, 2, Utf8Text, *AIdent);
  B.Sized(DeclID, 3, Utf8Text, ADimension);
  return B.Object(DeclID, 4, ADefaultClass, ADefault);
}

TBin ListOf(uint16_t AItemClass, const std::vector<TBin>& AItems) {
  TBin B;
  for (const TBin& Item : AItems) B.Object(ListItems, 1, AItemClass, Item);
  return B;
}

std::vector<std::string> Texts(const TDataParamValueList& AList) {
  std::vector<std::string> Out;
  for (int I = 0; I < AList.Count(); ++I) Out.push_back(AList.Items(I)->Value()->AsString());
  return Out;
}

// Written again and read into a new list of its class, every item comes back with every persisted
// property, the identity included.
template <typename TList>
void ExpectReopens(TList& AList, TDataParamDeclList* ADecls = nullptr) {
  TList Copy;
  ReadBinary(WriteBinary(AList), Copy);
  if constexpr (std::is_same_v<TList, TDataParamValueList>) Copy.SetDataSource(ADecls);
  ASSERT_EQ(Copy.Count(), AList.Count());
  for (int I = 0; I < AList.Count(); ++I)
    EXPECT_THAT(PersistedDifferences(*Copy.GetItem(I), *AList.GetItem(I), true), IsEmpty()) << I;
}

}  // namespace

TEST(DataTablesBinaryTest, DeclarationStoredWithoutIdentityGetsAFreeOne) {
  TBin Temp = DeclRecords(1, "Temp", "Temperature", "K", FloatValueID, FloatValue(298.15));
  TDataParamDeclList Decls;
  ReadBinary(ListOf(DeclID, {Temp, DeclRecords({}, "Mass", "Mass", "g", StringValueID, StringValue("12"))}).Root(),
             Decls);
  ASSERT_EQ(Decls.Count(), 2);
  EXPECT_EQ(Decls.Items(0)->UniqueID(), 1u);
  EXPECT_EQ(Decls.Items(1)->UniqueID(), 2u);
  EXPECT_EQ(Decls.Items(1)->Identificator(), "Mass");

  // Saved, it is the stored list with the identity filled in; and it reads back.
  EXPECT_EQ(WriteBinary(Decls),
            ListOf(DeclID, {Temp, DeclRecords(2, "Mass", "Mass", "g", StringValueID, StringValue("12"))}).Root());
  ExpectReopens(Decls);

  TDataParamValueList Values;
  Values.SetDataSource(&Decls);
  EXPECT_THAT(Texts(Values), ElementsAre("298.15", "12"));
  EXPECT_EQ(Values.Params("mass")->UniqueID(), 2u);
  EXPECT_EQ(Decls.AddNew()->UniqueID(), 3u);
  EXPECT_EQ(Values.Count(), 3);
}

TEST(DataTablesBinaryTest, DeclarationStoredWithoutIdentificatorGetsAGeneratedOne) {
  // "ID" and the identity, counting up past an identificator another declaration holds.
  auto Stored = [](std::optional<std::string> AIdent) {
    return ListOf(DeclID, {DeclRecords(1, "ID2", "Temperature", "K", FloatValueID, FloatValue(298.15)),
                           DeclRecords(2, AIdent, "Mass", "g", StringValueID, StringValue("12")),
                           DeclRecords(5, AIdent ? std::optional<std::string>("ID5") : std::nullopt, "Volume", "ml",
                                       StringValueID, StringValue(""))});
  };
  TDataParamDeclList Decls;
  ReadBinary(Stored({}).Root(), Decls);
  ASSERT_EQ(Decls.Count(), 3);
  EXPECT_EQ(Decls.Items(0)->Identificator(), "ID2");
  EXPECT_EQ(Decls.Items(1)->Identificator(), "ID3");
  EXPECT_EQ(Decls.Items(2)->Identificator(), "ID5");
  EXPECT_EQ(WriteBinary(Decls), Stored("ID3").Root());
  ExpectReopens(Decls);

  // Read on its own, a declaration takes its identity's number.
  TDataParamDecl One;
  ReadBinary(DeclRecords(7, {}, "Mass", "g", StringValueID, StringValue("12")).Root(), One);
  EXPECT_EQ(One.Identificator(), "ID7");

  // A new declaration is filed with a correct identificator too.
  TDataParamDecl Fresh;
  EXPECT_EQ(Fresh.Identificator(), "ID0");
  TDataParamDecl Reread;
  ReadBinary(WriteBinary(Fresh), Reread);
  EXPECT_THAT(PersistedDifferences(Reread, Fresh, true), IsEmpty());
}

TEST(DataTablesBinaryTest, ValueListLoadFailingHalfwayStillFollowsItsDeclarations) {
  TDataParamDeclList Decls;
  Decls.AddNew();
  TDataParamDecl* Number = Decls.AddNew();
  Number->SetValueType(vtFloat);
  Number->DefaultValue()->SetAsFloat(7);

  TBin Whole;
  Whole.Object(ParamValueID, 1, StringValueID, StringValue("a"));
  // The number's record claims more bytes than its value object holds.
  TBin Broken;
  Broken.Object(ParamValueID, 1, FloatValueID, TBin().Sized(FloatValueID, 1, Utf8Text, "abc", 40));
  struct Case {
    std::vector<TBin> Stored;
    std::vector<std::string> Expected;
  } Cases[] = {
      {{Whole, Broken}, {"a", "7"}},  // the value read before the failure stays
      {{Broken}, {"", "7"}},
  };
  for (const auto& C : Cases) {
    TDataParamValueList Values;
    Values.SetDataSource(&Decls);
    Values.Items(0)->Value()->SetAsString("old");
    EXPECT_THROW(ReadBinary(ListOf(ParamValueID, C.Stored).Root(), Values), EDataReadWrite);
    EXPECT_EQ(Texts(Values), C.Expected);
    ASSERT_EQ(Values.Count(), 2);
    for (int I = 0; I < 2; ++I) {
      EXPECT_EQ(Values.Items(I)->DataSource(), Decls.Items(I)) << I;
      EXPECT_EQ(Values.Items(I)->UniqueID(), Decls.Items(I)->UniqueID()) << I;
    }
    EXPECT_EQ(Values.Params("ID2")->Value()->AsFloat(), 7);

    // Saved, it holds both values; read back and connected, the same.
    EXPECT_EQ(WriteBinary(Values),
              ListOf(ParamValueID, {TBin().Object(ParamValueID, 1, StringValueID, StringValue(C.Expected[0])),
                                    TBin().Object(ParamValueID, 1, FloatValueID, FloatValue(7))})
                  .Root());
    ExpectReopens(Values, &Decls);
  }
}
