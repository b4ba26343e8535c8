// The persistence walk of data objects: what a writer is asked to write, in which order, and how a
// reader's answers reach the properties.
#include "Recorders.h"
#include "TestClasses.h"
#include "UDataFiler.h"
#include "UStreams.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vlx;
using namespace vlx::test;
using ::testing::ElementsAre;

TEST(DataWalkTest, WriterSeesPublishedPropertiesInOrderThenExtras) {
  TTestObject Obj;
  Obj.SetByteValue(7);
  Obj.SetIntValue(-3);
  Obj.SetCardValue(4000000000u);
  Obj.SetBoolValue(true);
  Obj.SetColour(tcBlue);
  Obj.SetDoubleValue(1.5);
  Obj.SetExtValue(2.5L);
  Obj.SetAnsiValue({"ansi"});
  Obj.SetText("utf8");
  Obj.SetInt64Value(-5);
  Obj.SetUInt64Value(6);
  Obj.SetWordValue(99);  // 16-bit: never filed
  Obj.Lines()->Add("l1");
  Obj.Child()->SetValue(42);
  Obj.List()->AddItem("i1");
  Obj.Values = {1, 2, 3};

  TMemoryStream S;
  TRecordingWriter W(&S);
  int32_t Size = W.WriteRoot(&Obj);
  EXPECT_THAT(W.Calls,
              ElementsAre("Byte 20003.1=7", "Integer 20003.2=-3", "Cardinal 20003.3=4000000000", "Boolean 20003.4=1",
                          "Enumeration 20003.5=Blue", "Double 20003.6=1.500000", "Extended 20003.7=2.500000",
                          "String 20003.8=ansi", "UTF8String 20003.9=utf8", "Int64 20003.10=-5", "UInt64 20003.11=6",
                          "StringList 20003.13=1", "Object 20003.14=TTestChild{", "Integer 20001.1=42", "}",
                          "Object 20003.16=TTestList{", "Object 10033.1=TTestItem{", "UTF8String 20002.1=i1",
                          "Cardinal 20002.2=1", "}", "}", "DoubleArray 20003.17=3", "ExtendedArray 20003.18=0"));
  // Sizes: 11 scalars + "ansi" + "utf8" + 1 line + child 1 + item (2 + 1) + 3 values.
  EXPECT_EQ(Size, 11 + 4 + 4 + 1 + 1 + 3 + 3 - 2);
  EXPECT_EQ(Obj.DataSize(), Size);
  // Without either flag the cached size is answered and nothing is asked of the writer.
  W.Calls.clear();
  EXPECT_EQ(Obj.WriteData(W, false, false), Size);
  EXPECT_TRUE(W.Calls.empty());
}

TEST(DataWalkTest, ReaderAnswersReachTheSetters) {
  TTestObject Obj;
  Obj.SetIntValue(11);
  TMemoryStream S;
  TScriptedReader R(&S);
  R.Values["20003.1"] = uint8_t(200);
  R.Values["20003.2"] = int64_t(5);  // stored with another type: left at its value
  R.Values["20003.5"] = TEnumOrdinal{7};  // above the highest ordinal: the lowest
  R.Values["20003.6"] = 3.25;
  R.Values["20003.9"] = std::string("read");
  R.Values["20003.13"] = std::string("a\r\nb\r\n");
  R.Values["20003.14"] = int32_t(0);  // the child record exists: read into the existing child
  R.Values["20001.1"] = int32_t(77);
  R.Created["20003.15"] = new TTestChild();  // the optional child is created
  auto* I1 = new TTestItem();
  I1->SetUniqueID(3);
  auto* I2 = new TTestItem();
  I2->SetUniqueID(9);
  R.Values["20003.16"] = int32_t(0);  // the list record exists: read into the existing list
  R.ListItems["10033.1"] = {I1, I2};
  R.Arrays["20003.17"] = {4, 5};

  TTestChild* OldChild = Obj.Child();
  R.ReadRoot(&Obj, false);
  EXPECT_EQ(Obj.ByteValue(), 200);
  EXPECT_EQ(Obj.IntValue(), 11);
  EXPECT_EQ(Obj.Colour(), tcRed);
  EXPECT_EQ(Obj.DoubleValue(), 3.25);
  EXPECT_TRUE(Obj.SawLoading);
  EXPECT_FALSE(Obj.Loading());
  EXPECT_EQ(Obj.Text(), "read");
  EXPECT_THAT(Obj.Lines()->Lines(), ElementsAre("a", "b"));
  EXPECT_EQ(Obj.Child(), OldChild);
  EXPECT_EQ(Obj.Child()->Value(), 77);
  ASSERT_NE(Obj.OptChild(), nullptr);
  EXPECT_EQ(Obj.OptChild()->Owner(), &Obj);
  EXPECT_EQ(Obj.List()->Count(), 2);
  EXPECT_EQ(Obj.List()->Item(1)->Owner(), Obj.List());
  EXPECT_EQ(Obj.List()->PeekItemUniqueID(), 10u);  // largest stored identity + 1
  EXPECT_THAT(Obj.Values, ElementsAre(4, 5));
}

TEST(DataWalkTest, ListReadIsOneBracketAndReplacesTheItems) {
  TTestList List;
  List.AddItem("old");
  TRecordingLink Link(&List);
  TMemoryStream S;
  TScriptedReader R(&S);
  R.ListItems["10033.1"] = {new TTestItem()};
  List.ReadData(R);
  EXPECT_EQ(List.Count(), 1);
  EXPECT_EQ(Link.Raw.front(), "10033:-1:-1");
  EXPECT_EQ(Link.Raw.back(), "10033:-2:-1");
  // An item stored without identity gets the next one of the counter, which is then recounted.
  EXPECT_EQ(List.Item(0)->UniqueID(), 2u);
  EXPECT_EQ(List.PeekItemUniqueID(), 3u);

  // An identity at the top of the range would make the counter wrap onto identities in use.
  auto* Top = new TTestItem();
  Top->SetUniqueID(4294967295u);
  R.ListItems["10033.1"] = {Top};
  Link.Raw.clear();
  EXPECT_THROW(List.ReadData(R), EDataCommon);
  EXPECT_EQ(Link.Raw.back(), "10033:-2:-1");

  // A load that fails halfway keeps what it read, and the counter stays above those identities.
  auto* Seven = new TTestItem();
  Seven->SetUniqueID(7);
  auto* Clash = new TTestItem();
  Clash->SetUniqueID(7);
  R.ListItems["10033.1"] = {Seven, Clash};
  EXPECT_THROW(List.ReadData(R), EDataCommon);
  ASSERT_EQ(List.Count(), 1);
  EXPECT_GT(List.AddItem("fresh")->UniqueID(), 7u);
}

namespace {

// Two fake formats to exercise the filter helpers and reader probing.
const TFilerInfo& FakeBinInfo() {
  static const TFilerInfo I{"FAKEBIN", "Fake binary", ".fb", TFileFormatType::fftBIN};
  return I;
}
const TFilerInfo& FakeXmlInfo() {
  static const TFilerInfo I{"FAKEXML", "Fake XML", ".fx", TFileFormatType::fftXML};
  return I;
}
int ProbedAt[2] = {-1, -1};
bool BinCanHandle(TStream& S) {
  ProbedAt[0] = static_cast<int>(S.Position());
  S.SetPosition(3);  // a probe moves the stream; the next one must still start at 0
  return false;
}
bool XmlCanHandle(TStream& S) {
  ProbedAt[1] = static_cast<int>(S.Position());
  char C = 0;
  return S.Read(&C, 1) == 1 && C == '<';
}
const TDataReaderClass FakeBinReader{&FakeBinInfo, nullptr, &BinCanHandle};
const TDataReaderClass FakeXmlReader{&FakeXmlInfo, nullptr, &XmlCanHandle};
const TDataWriterClass FakeBinWriter{&FakeBinInfo, nullptr};
const TDataWriterClass FakeXmlWriter{&FakeXmlInfo, nullptr};

class TFakeRoot : public TTestChild {
public:
  std::vector<const TDataReaderClass*> Readers() const override { return {&FakeBinReader, &FakeXmlReader}; }
  std::vector<const TDataWriterClass*> Writers() const override { return {&FakeBinWriter, &FakeXmlWriter}; }
};

}  // namespace

TEST(DataWalkTest, FilerClassHelpers) {
  TFakeRoot Root;
  EXPECT_EQ(Root.ReadersFilter(),
            "All supported formats (*.fb;*.fx)|*.fb;*.fx|Fake binary (*.fb)|*.fb|Fake XML (*.fx)|*.fx|Any file (*.*)|*.*");
  EXPECT_EQ(Root.WritersFilter(), "Fake binary (*.fb)|*.fb|Fake XML (*.fx)|*.fx");
  EXPECT_EQ(Root.WritersFilterIndexToType(1), TFileFormatType::fftXML);
  EXPECT_EQ(Root.WritersFilterIndexToType(2), TFileFormatType::fftUNKNOWN);
  EXPECT_EQ(Root.WritersFilterIndexToType(-1), TFileFormatType::fftUNKNOWN);
  EXPECT_EQ(Root.WritersFilterTypeToIndex(TFileFormatType::fftXML), 1);
  EXPECT_EQ(Root.WritersFilterTypeToIndex(TFileFormatType::fftBINGZ), -1);
  EXPECT_EQ(Root.GetWriterByType(TFileFormatType::fftBIN), &FakeBinWriter);
  EXPECT_EQ(Root.GetWriterByType(TFileFormatType::fftXMLGZ), nullptr);

  TMemoryStream S(std::vector<uint8_t>{'<', 'x', '/', '>'});
  S.SetPosition(2);
  EXPECT_EQ(Root.GetReaderCanHandle(S), &FakeXmlReader);
  EXPECT_EQ(ProbedAt[0], 0);
  EXPECT_EQ(ProbedAt[1], 0);
  TMemoryStream Other(std::vector<uint8_t>{'x'});
  EXPECT_EQ(Root.GetReaderCanHandle(Other), nullptr);
}

TEST(DataWalkTest, FilerNeedsAStream) {
  try {
    TRecordingWriter W(nullptr);
    FAIL();
  } catch (const EDataReadWrite& E) {
    EXPECT_STREQ(E.what(), "Error: stream is null");
  }
}
