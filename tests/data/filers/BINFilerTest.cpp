#include "BinaryFixture.h"
#include "Recorders.h"
#include "TestClasses.h"
#include "UBINFiler.h"
#include "UCrc32.h"
#include "UFormat.h"
#include "UStreams.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

using namespace vlx;
using namespace vlx::test;
using ::testing::ElementsAre;

namespace {

// A root whose only persisted value is a double array filed as (10006, 1), like a point array.
class TPointsRoot : public TDataObject {
public:
  using TDataObject::TDataObject;
  static const TClassInfo& ClassInfo() {
    static const TClassInfo Info(TClassBuilder<TPointsRoot>("TPointsRoot", &TDataObject::ClassInfo())
                                     .Described("Points", TPropKind::pkDoubleArray, 1)
                                     .FiledAs(10006)
                                     .Take());
    return Info;
  }
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  std::vector<double> Points;

protected:
  int32_t WriteExtraData(TDataWriter& W, bool ADoWrite, bool) override {
    return W.WriteDoubleArray(GetIDInfoByName("Points"), Points, ADoWrite);
  }
  void ReadExtraData(TDataReader& R) override {
    TIDInfo Info = GetIDInfoByName("Points");
    int32_t Count = 0;
    if (!R.ReadDoubleArray(Info, {}, Count)) return;
    Points.assign(static_cast<size_t>(Count), 0.0);
    R.ReadDoubleArray(Info, Points, Count);
  }
};

}  // namespace

namespace {

// A stream that does not hold its bytes in memory for others: everything goes through Read.
class TReadThroughStream : public TStream {
public:
  explicit TReadThroughStream(std::vector<uint8_t> ABytes = {}) : FInner(std::move(ABytes)) {}
  int64_t Read(void* ABuffer, int64_t ACount) override { return FInner.Read(ABuffer, ACount); }
  int64_t Write(const void* ABuffer, int64_t ACount) override { return FInner.Write(ABuffer, ACount); }
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override { return FInner.Seek(AOffset, AOrigin); }
  int64_t Size() override { return FInner.Size(); }
  void SetSize(int64_t ASize) override { FInner.SetSize(ASize); }

private:
  TMemoryStream FInner;
};

}  // namespace

TEST(Crc32Test, CheckValue) {
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);  // the standard check value of CRC-32/ISO-HDLC
  EXPECT_EQ(Crc32(""), 0u);
  // Folding in pieces, checksumming a memory stream in place and reading another stream in
  // 16384-byte blocks give the same value.
  std::string Big(40000, 'x');
  for (size_t I = 0; I < Big.size(); ++I) Big[I] = static_cast<char>(I * 7);
  uint32_t Pieces = Crc32Done(Crc32Next(Crc32Next(Crc32Start, Big.data(), 100), Big.data() + 100, Big.size() - 100));
  EXPECT_EQ(Pieces, Crc32(Big));
  const std::vector<uint8_t> Bytes(Big.begin(), Big.end());
  TMemoryStream Memory(Bytes);
  TReadThroughStream Other(Bytes);
  ASSERT_EQ(Memory.DirectBytes(), Memory.Memory());
  ASSERT_EQ(Other.DirectBytes(), nullptr);
  for (TStream* S : {static_cast<TStream*>(&Memory), static_cast<TStream*>(&Other)}) {
    const bool InPlace = S == &Memory;
    S->SetPosition(0);
    EXPECT_EQ(Crc32Stream(*S, 0), Crc32(Big)) << InPlace;
    EXPECT_EQ(S->Position(), 40000) << InPlace;
    S->SetPosition(10);
    EXPECT_EQ(Crc32Stream(*S, 5), Crc32(Big.substr(10, 5))) << InPlace;
    EXPECT_EQ(S->Position(), 15) << InPlace;
    S->SetPosition(39990);
    EXPECT_EQ(Crc32Stream(*S, 0), Crc32(Big.substr(39990))) << InPlace;
    S->SetPosition(39990);
    EXPECT_THROW(Crc32Stream(*S, 11), EStreamError) << InPlace;  // past the end
  }
  // Documents written to and read from either kind of stream are the same.
  TPointsRoot Root;
  Root.Points = std::vector<double>(5000, 0.5);
  TReadThroughStream Through;
  TBINWriter(&Through).WriteRoot(&Root);
  Through.SetPosition(0);
  std::vector<uint8_t> Written(static_cast<size_t>(Through.Size()));
  Through.ReadBuffer(Written.data(), Through.Size());
  EXPECT_EQ(Written, WriteBinary(Root));
  Written.back() ^= 1;
  TReadThroughStream Corrupt(Written);
  TPointsRoot Copy;
  EXPECT_THROW(TBINReader(&Corrupt).ReadRoot(&Copy, false), EDataReadWriteCRC);
}

TEST(BINFilerTest, GoldenBytesOfOneDoubleArray) {
  TPointsRoot Root;
  Root.Points = {1.0, 2.0};
  const std::vector<uint8_t> Expected = {
      0x12, 0x44, 0x41, 0x54, 0x41, 0x53, 0x54, 0x4f, 0x52, 0x45, 0x20, 0x42, 0x49, 0x4e, 0x46, 0x69, 0x6c, 0x65,
      0x23, 0x52, 0x8e, 0xe2, 0x3d, 0x1a, 0x00, 0x00, 0x00, 0x16, 0x27, 0x01, 0x00, 0x18, 0x00, 0x10, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf0, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40};
  TMemoryStream S;
  TBINWriter W(&S);
  EXPECT_EQ(W.WriteRoot(&Root), 53);
  EXPECT_EQ(S.Position(), 23);
  EXPECT_EQ(S.Bytes(), Expected);
  // The same bytes built from readable parts.
  EXPECT_EQ(TBin().Sized(10006, 1, 24, D(1.0) + D(2.0)).Root(), Expected);

  TPointsRoot Copy;
  ReadBinary(Expected, Copy);
  EXPECT_THAT(Copy.Points, ElementsAre(1.0, 2.0));
}

TEST(BINFilerTest, EveryTypeCodeRoundTrips) {
  TTestObject Obj;
  Obj.SetByteValue(255);
  Obj.SetIntValue(std::numeric_limits<int32_t>::min());
  Obj.SetCardValue(0xFFFFFFFFu);
  Obj.SetBoolValue(true);
  Obj.SetColour(tcGreen);
  Obj.SetDoubleValue(-0.1);
  Obj.SetExtValue(1.0L / 3.0L);
  Obj.SetAnsiValue({"\xC0\xE1"});
  Obj.SetText("");  // empty: a record of size 0, read back as empty rather than missing
  Obj.SetInt64Value(std::numeric_limits<int64_t>::min());
  Obj.SetUInt64Value(std::numeric_limits<uint64_t>::max());
  Obj.Lines()->Add("first");
  Obj.Lines()->Add("");
  Obj.Lines()->Add("\xD0\xB5 third");
  Obj.Child()->SetValue(-7);
  Obj.SetOptChild(std::make_unique<TTestChild>());
  Obj.OptChild()->SetValue(8);
  Obj.List()->AddItem("one");
  Obj.List()->AddItem("two", 40);
  Obj.Values = {};  // empty array: size 0
  Obj.ExtValues = {1.5L, -2.25L, std::numeric_limits<long double>::denorm_min()};

  TTestObject Copy;
  Copy.SetText("default");
  Copy.Values = {9, 9};
  ReadBinary(WriteBinary(Obj), Copy);
  EXPECT_EQ(Copy.ByteValue(), 255);
  EXPECT_EQ(Copy.IntValue(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(Copy.CardValue(), 0xFFFFFFFFu);
  EXPECT_TRUE(Copy.BoolValue());
  EXPECT_EQ(Copy.Colour(), tcGreen);
  EXPECT_EQ(Copy.DoubleValue(), -0.1);
  EXPECT_EQ(Copy.ExtValue(), 1.0L / 3.0L);
  EXPECT_EQ(Copy.AnsiValue().Bytes, "\xC0\xE1");
  EXPECT_EQ(Copy.Text(), "");
  EXPECT_EQ(Copy.Int64Value(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(Copy.UInt64Value(), std::numeric_limits<uint64_t>::max());
  EXPECT_THAT(Copy.Lines()->Lines(), ElementsAre("first", "", "\xD0\xB5 third"));
  EXPECT_EQ(Copy.Child()->Value(), -7);
  ASSERT_NE(Copy.OptChild(), nullptr);
  EXPECT_EQ(Copy.OptChild()->Value(), 8);
  ASSERT_EQ(Copy.List()->Count(), 2);
  EXPECT_EQ(Copy.List()->Item(0)->Name(), "one");
  EXPECT_EQ(Copy.List()->Item(1)->UniqueID(), 40u);
  EXPECT_EQ(Copy.List()->PeekItemUniqueID(), 41u);
  EXPECT_TRUE(Copy.Values.empty());
  EXPECT_THAT(Copy.ExtValues, ElementsAre(1.5L, -2.25L, std::numeric_limits<long double>::denorm_min()));
  // Writing the copy gives the same bytes.
  EXPECT_EQ(WriteBinary(Copy), WriteBinary(Obj));
}

TEST(BINFilerTest, LinksSeeTheLoadBracket) {
  TTestList List;
  List.AddItem("a");
  auto Bytes = WriteBinary(List);
  TTestList Copy;
  TRecordingLink Link(&Copy);
  ReadBinary(Bytes, Copy);
  EXPECT_THAT(Link.Raw, ElementsAre("10033:-1:-1", "10033:-101:0", "10033:-2:-1"));
}

TEST(BINFilerTest, ChecksumHandling) {
  TPointsRoot Root;
  Root.Points = {1.0, 2.0, 3.0};
  auto Good = WriteBinary(Root);
  auto Flipped = Good;
  Flipped.back() ^= 0x01;

  TPointsRoot A;
  A.Points = {42};
  try {
    ReadBinary(Flipped, A);
    FAIL() << "no CRC error";
  } catch (const EDataReadWriteCRC& E) {
    EXPECT_STREQ(E.what(), "Error: wrong CRC32, file corrupted");
  }
  EXPECT_THAT(A.Points, ElementsAre(42));  // untouched: the check comes before reading

  ReadBinary(Flipped, A, true);
  ASSERT_EQ(A.Points.size(), 3u);
  EXPECT_NE(A.Points[2], 3.0);

  // A CRC field of 0 means "not checked".
  std::memset(Flipped.data() + BinSignatureField, 0, 4);
  TPointsRoot B;
  ReadBinary(Flipped, B);
  EXPECT_EQ(B.Points.size(), 3u);
}

TEST(BINFilerTest, WritingAtAnOffset) {
  TPointsRoot Root;
  Root.Points = {5};
  TMemoryStream S;
  S.WriteBuffer("PREFIX", 6);
  TBINWriter W(&S);
  EXPECT_EQ(W.WriteRoot(&Root), 27 + 18);
  auto All = S.Bytes();
  std::vector<uint8_t> Tail(All.begin() + 6, All.end());
  EXPECT_EQ(Tail, TBin().Sized(10006, 1, 24, D(5)).Root());
  S.SetPosition(6);
  TPointsRoot Copy;
  TBINReader R(&S);
  R.ReadRoot(&Copy, false);
  EXPECT_THAT(Copy.Points, ElementsAre(5));
}

TEST(BINFilerTest, LenientReading) {
  // Unknown records, a known property stored with another type, an enumeration out of range, an
  // unregistered class in a list and an item of the wrong class: all skipped, the rest loads.
  TBin Item1, Item2, Foreign;
  Item1.Sized(20002, 1, 23, "first");
  Item2.Sized(20002, 1, 23, "second");
  Foreign.Fixed(20001, 1, TBin::LE(5, 4));
  TBin List;
  List.Object(10033, 1, 20002, Item1).Object(10033, 1, 29999, Foreign).Object(10033, 1, 20001, Foreign)
      .Object(10033, 1, 20002, Item2);
  TBin Body;
  Body.Fixed(20003, 2, TBin::LE(7, 8))      // IntValue stored as 8 bytes: not read
      .Fixed(31000, 4, TBin::LE(1, 4))      // a record of some newer version
      .Fixed(20003, 5, "\x09")              // Colour 9: out of range
      .Sized(20003, 9, 20, "\xCF\xF0\xE8") // Text as 8-bit Cyrillic
      .Object(20003, 16, 20004, List);

  TTestObject Obj;
  Obj.SetIntValue(3);
  Obj.SetColour(tcBlue);
  ReadBinary(Body.Root(), Obj);
  EXPECT_EQ(Obj.IntValue(), 3);
  EXPECT_EQ(Obj.Colour(), tcRed);
  EXPECT_EQ(Obj.Text(), "\xD0\x9F\xD1\x80\xD0\xB8");  // "При"
  ASSERT_EQ(Obj.List()->Count(), 2);
  EXPECT_EQ(Obj.List()->Item(0)->Name(), "first");
  EXPECT_EQ(Obj.List()->Item(1)->Name(), "second");
  EXPECT_EQ(Obj.Child()->Value(), 0);  // missing: keeps the constructor's value
}

TEST(BINFilerTest, HostileStreams) {
  const std::string Sig = "DATASTORE BINFile#";
  TBin Child;
  Child.Fixed(20001, 1, TBin::LE(1, 4));
  TBin Valid;
  Valid.Sized(20003, 9, 23, "text").Object(20003, 14, 20001, Child);

  std::vector<uint8_t> Huge = TBin().Root(false, 0x7FFFFFF0);
  Huge.resize(100, 0);
  std::vector<uint8_t> Truncated = Valid.Root();
  Truncated.resize(20);
  std::vector<uint8_t> ShortHeader = Valid.Root();
  ShortHeader.resize(24);
  // Objects nested deeper than any document: each level a child holding the next.
  TBin Deep;
  for (int I = 0; I < 300; ++I) {
    TBin Outer;
    Outer.Object(20001, 2, 20001, Deep);
    Deep = Outer;
  }

  struct Case {
    const char* What;
    std::vector<uint8_t> Bytes;
    const char* Message;  // part of the EDataReadWrite message
  } Cases[] = {
      {"negative size", TBin().Sized(20003, 9, 23, "", -5).Root(), "negative record size -5"},
      {"size past the parent",
       TBin().Object(20003, 14, 20001, TBin().Sized(20001, 7, 23, "abc", 40)).Root(), "runs past the end of its object"},
      {"record past the root", TBin().Sized(20003, 9, 23, "abcd", 400).Root(), "runs past the end of its object"},
      {"data size beyond the stream", Huge, "does not fit in the stream"},
      {"truncated header", Truncated, "header is truncated"},
      {"short header", ShortHeader, "header is truncated"},
      {"wrong signature", Valid.Root(true, {}, "DATASTORE XMLFile#"), "is not a"},
      {"half a record header", TBin().Root(true, {}), nullptr},
      {"deep nesting", TBin().Object(20003, 14, 20001, Deep).Root(), "nested deeper than 256"},
  };
  // A sized record's header cut off by the end of the root's records (StatID 20003, property 9, type 23).
  Cases[7].Bytes = TBin{std::string("\x23\x4e\x09\x00\x17\x00", 6)}.Root();
  Cases[7].Message = "record header runs past";

  for (const auto& C : Cases) {
    TTestObject Obj;
    try {
      ReadBinary(C.Bytes, Obj);
      ADD_FAILURE() << C.What << ": no error";
    } catch (const EDataReadWrite& E) {
      EXPECT_THAT(E.what(), ::testing::HasSubstr(C.Message)) << C.What;
    }
  }
  // The valid one reads.
  TTestObject Obj;
  ReadBinary(Valid.Root(), Obj);
  EXPECT_EQ(Obj.Text(), "text");
  EXPECT_EQ(Obj.Child()->Value(), 1);
}

TEST(BINFilerTest, ReaderProbing) {
  TTestObject Obj;
  auto Bytes = WriteBinary(Obj);
  TMemoryStream S(Bytes);
  EXPECT_EQ(Obj.GetReaderCanHandle(S), &TBINReader::Class());
  EXPECT_EQ(Obj.GetWriterByType(TFileFormatType::fftBIN), &TBINWriter::Class());
  for (size_t Len : {0, 5, 18, 22}) {  // 22: the signature is there, the CRC is not
    TMemoryStream Short(std::vector<uint8_t>(Bytes.begin(), Bytes.begin() + static_cast<ptrdiff_t>(Len)));
    EXPECT_FALSE(TBINReader::Class().CanHandle(Short)) << Len;
  }
  TMemoryStream Other(TBin().Root(true, {}, "DATASTORE BINFileX"));
  EXPECT_EQ(Obj.GetReaderCanHandle(Other), nullptr);
}

TEST(BINFilerTest, DeepCopyThroughMemory) {
  // The binary pair doubles as a deep copy of one object into another of its class.
  TTestList List;
  List.AddItem("x", 5);
  TMemoryStream S;
  TBINWriter(&S).WriteRoot(&List);
  S.SetPosition(0);
  TTestList Copy;
  TBINReader(&S).ReadRoot(&Copy, false);
  ASSERT_EQ(Copy.Count(), 1);
  EXPECT_EQ(Copy.Item(0)->UniqueID(), 5u);
  EXPECT_NE(Copy.Item(0), List.Item(0));
}

namespace {

// A document format derived from the binary pair: only the description changes.
class TOtherBINWriter : public TBINWriter {
public:
  using TBINWriter::TBINWriter;
  static const TFilerInfo& ClassFilerInfo() {
    static const TFilerInfo Info{"OTHERDOC BINFile##", "Other document", ".odc", TFileFormatType::fftBIN};
    return Info;
  }
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }
};
class TOtherBINReader : public TBINReader {
public:
  using TBINReader::TBINReader;
  static const TFilerInfo& ClassFilerInfo() { return TOtherBINWriter::ClassFilerInfo(); }
  const TFilerInfo& FilerInfo() const override { return ClassFilerInfo(); }
};

// Counts one value and writes two: a class whose size pass disagrees with its write pass.
class TFickleRoot : public TPointsRoot {
protected:
  int32_t WriteExtraData(TDataWriter& W, bool ADoWrite, bool) override {
    std::vector<double> V(ADoWrite ? 2 : 1, 0.0);
    return W.WriteDoubleArray(GetIDInfoByName("Points"), V, ADoWrite);
  }
};

}  // namespace

TEST(BINFilerTest, DerivedFormatsCarryTheirOwnSignature) {
  TPointsRoot Root;
  Root.Points = {1};
  TMemoryStream S;
  MakeBinWriterClass<TOtherBINWriter>().Create(&S)->WriteRoot(&Root);
  auto Bytes = S.Bytes();
  EXPECT_EQ(std::string(Bytes.begin() + 1, Bytes.begin() + 19), "OTHERDOC BINFile##");

  const TDataReaderClass& Other = MakeBinReaderClass<TOtherBINReader>();
  TMemoryStream Mine(Bytes), Base(WriteBinary(Root));
  EXPECT_TRUE(Other.CanHandle(Mine));
  EXPECT_FALSE(Other.CanHandle(Base));
  Base.SetPosition(0);
  EXPECT_FALSE(TBINReader::Class().CanHandle(Mine));
  TPointsRoot Copy;
  Mine.SetPosition(0);
  Other.Create(&Mine)->ReadRoot(&Copy, false);
  EXPECT_THAT(Copy.Points, ElementsAre(1));
  Mine.SetPosition(0);
  EXPECT_THROW(TBINReader(&Mine).ReadRoot(&Copy, false), EDataReadWrite);
}

TEST(BINFilerTest, WritePassMustMatchTheCount) {
  // The failure comes after the header and some records were written: none of it stays.
  TFickleRoot Root;
  TMemoryStream S;
  S.WriteBuffer("PREFIX", 6);
  try {
    TBINWriter(&S).WriteRoot(&Root);
    FAIL() << "no error";
  } catch (const EDataReadWrite& E) {
    EXPECT_STREQ(E.what(), "Internal error: 26 bytes written where 18 were counted");
  }
  EXPECT_EQ(S.Bytes(), (std::vector<uint8_t>{'P', 'R', 'E', 'F', 'I', 'X'}));
  EXPECT_EQ(S.Position(), 6);
}

namespace {

// A document whose objects nest ADepth levels below the root: the root's child, then inner children.
std::unique_ptr<TTestObject> NestedDocument(int ADepth) {
  auto Root = std::make_unique<TTestObject>();
  TTestChild* Level = Root->Child();
  for (int I = 2; I <= ADepth; ++I) {
    Level->SetInner(std::make_unique<TTestChild>());
    Level = Level->Inner();
  }
  Level->SetValue(ADepth);
  return Root;
}

int DepthOf(const TTestObject& ARoot, int32_t& ALastValue) {
  int Depth = 0;
  for (const TTestChild* C = ARoot.Child(); C; C = C->Inner()) {
    ++Depth;
    ALastValue = C->Value();
  }
  return Depth;
}

}  // namespace

TEST(BINFilerTest, WriterRefusesWhatTheReaderWouldRefuse) {
  // The deepest nesting the reader takes is written and read back.
  auto Deepest = NestedDocument(BinMaxNesting);
  TTestObject Copy;
  ReadBinary(WriteBinary(*Deepest), Copy);
  int32_t Last = 0;
  EXPECT_EQ(DepthOf(Copy, Last), BinMaxNesting);
  EXPECT_EQ(Last, BinMaxNesting);

  // One level more is refused when writing, and the stream is left as it was before the write.
  auto TooDeep = NestedDocument(BinMaxNesting + 1);
  TMemoryStream S;
  S.WriteBuffer("PREFIX", 6);
  try {
    TBINWriter(&S).WriteRoot(TooDeep.get());
    FAIL() << "no error";
  } catch (const EDataReadWrite& E) {
    EXPECT_EQ(E.what(), Format(SBinWriteTooDeep, "TTestChild", BinMaxNesting));
    EXPECT_STREQ(E.what(), "Object of class TTestChild cannot be stored: objects nested deeper than 256 levels");
  }
  EXPECT_EQ(S.Size(), 6);
  EXPECT_EQ(S.Position(), 6);
  // The writer is usable again: its depth was unwound.
  TBINWriter W(&S);
  EXPECT_THROW(W.WriteRoot(TooDeep.get()), EDataReadWrite);
  EXPECT_GT(W.WriteRoot(Deepest.get()), 0);
}

TEST(BINFilerTest, StoredItemsWithAndWithoutIdentityGetDistinctOnes) {
  // A stored list whose first item has identity 1 and whose second has none: loading gives the
  // second a new identity, adding gives another, and the document saves and reopens.
  TBin First, Second;
  First.Sized(20002, 1, 23, "first").Fixed(20002, 2, TBin::LE(1, 4));
  Second.Sized(20002, 1, 23, "second");
  TBin Items;
  Items.Object(10033, 1, 20002, First).Object(10033, 1, 20002, Second);

  TTestList List;
  ReadBinary(Items.Root(), List);
  ASSERT_EQ(List.Count(), 2);
  auto* Added = static_cast<TTestItem*>(List.AddNew(TTestItem::ClassInfo()));
  Added->SetName("added");
  std::vector<uint32_t> IDs;
  for (int I = 0; I < List.Count(); ++I) IDs.push_back(List.Item(I)->UniqueID());
  EXPECT_THAT(IDs, ElementsAre(1u, 2u, 3u));

  TTestList Reopened;
  ReadBinary(WriteBinary(List), Reopened);
  ASSERT_EQ(Reopened.Count(), 3);
  for (int I = 0; I < 3; ++I) {
    EXPECT_EQ(Reopened.Item(I)->UniqueID(), IDs[static_cast<size_t>(I)]);
    EXPECT_EQ(Reopened.Item(I)->Name(), List.Item(I)->Name());
  }
  EXPECT_EQ(Reopened.PeekItemUniqueID(), 4u);
}

TEST(BINFilerTest, ObserverFailureDuringLoadLeavesLiveItems) {
  TTestList List;
  List.AddItem("a");
  List.AddItem("b");
  auto Bytes = WriteBinary(List);
  TTestList Copy;
  TRecordingLink Link(&Copy);
  Link.OnItemAdd = [](TDataLinkList*, int) { throw std::runtime_error("view failed"); };
  EXPECT_THROW(ReadBinary(Bytes, Copy), std::runtime_error);
  ASSERT_EQ(Copy.Count(), 1);
  EXPECT_EQ(Copy.Item(0)->Name(), "a");
  EXPECT_EQ(Copy.Item(0)->Owner(), &Copy);
}
