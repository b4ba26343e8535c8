// The gzip variant of the binary document files and the reader of older binary documents: a processed
// document through one gzip member and back, damaged members refused by the gzip layer's own errors
// (and never taken for a document by detection), and an older document with 80-bit values built byte
// by byte that loads and saves in the current format.
#include "BinaryFixture.h"
#include "DocFixture.h"
#include "ExpectError.h"
#include "TestClasses.h"
#include "UDataAlgorithmsPost.h"
#include "UDataPeakParams.h"
#include "UFormat.h"
#include "UGZFiler.h"
#include "UStreams.h"
#include "ZlibGunzip.h"
#include "UVlxReadWrite.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace vlx;
using namespace vlx::test;

namespace {

using TBytes = std::vector<uint8_t>;

// Documents stamp their file information with the clock: fixed, two writes give the same bytes.
struct TFixedClock {
  // Installs a clock that always returns the same day value while the object lives, and replaces
  // it with an empty function on destruction so later tests do not see the fixed value.
  TFixedClock() { SetDataClock([] { return 45000.25; }); }
  ~TFixedClock() { SetDataClock({}); }
};

// A Gaussian peak of height AHeight at 80, deviation 8, on the line 0.002 x, at x = 0 .. 199.
std::vector<double> Peak(double AHeight) {
  std::vector<double> Y(200);
  for (size_t I = 0; I < Y.size(); ++I) Y[I] = AHeight * std::exp(-0.5 * std::pow((I - 80.0) / 8, 2)) + 0.002 * I;
  return Y;
}

// Two experiments of three Gaussian peaks on a sloping line, one zone with a linear base line through
// the marker bounds and every peak group.
std::unique_ptr<TDataStore> ProcessedDocument() {
  auto S = std::make_unique<TDataStore>();
  S->SetAverageOnly(false);
  S->SetDataAuthor("Lab 3");
  for (int E = 0; E < 2; ++E) {
    S->ExpSource()->AddNew();
    for (int K = 0; K < 3; ++K) {
      auto Curve = std::make_unique<TDataCurveSource>();
      // Heights are 1 + 0.2 K + E: 1, 1.2 and 1.4 in the first experiment and 2, 2.2 and 2.4 in
      // the second, so no two curves are alike.
      FillCurve(*Curve->CurveSource(), Peak(1 + 0.2 * K + E));
      S->ExpSource()->Items(E)->CurvesSource()->Add(std::move(Curve));
    }
  }
  // The zone is added only after both experiments and their curves exist, since the loop below
  // reaches ExpZoneList()->Items(E) for both experiments and CurvesZone()->Items(K) for all three
  // curves.
  TDataZone* Z = S->Zones()->AddNew();
  Z->SetBounds(40, 120);
  for (int E = 0; E < 2; ++E) {
    TDataExpZone& EZ = *Z->ExpZoneList()->Items(E);
    auto Linear = std::make_unique<TAlgPostLinearBaseLine>();
    Linear->SetPointsAuto(false);
    EZ.SetAlgBaseLine(std::move(Linear));
    EZ.SetAlgPeakParams(std::make_unique<TAlgPostPeakParams>());
    for (int K = 0; K < 3; ++K) EZ.CurvesZone()->Items(K)->Marker()->SetBounds(40, 120);
    EZ.CurvesZone()->CurveAverage()->Marker()->SetBounds(40, 120);
  }
  // Processing runs once, after every base line, peak-parameter algorithm and marker is set; the
  // round-trip test checks its results before writing.
  Z->ProcessDataPost();
  return S;
}

// Writes ARoot with a fresh writer of type W into an empty memory stream and returns all its
// bytes; W is any writer class built from a stream pointer.
template <typename W>
TBytes WriteWith(TDataObject& ARoot) {
  TMemoryStream S;
  W Writer(&S);
  Writer.WriteRoot(&ARoot);
  return S.Bytes();
}

// Compresses through the gzip layer directly rather than a filer class, so a member can be made
// around any content, including content no gzip writer would produce.
TBytes Gzip(const TBytes& APlain) {
  TMemoryStream S;
  GzipCompress(APlain.data(), APlain.size(), S);
  return S.Bytes();
}

// Builds the signature as it opens a binary stream: one length byte, then the text. For "VELORIX
// Data File#" that is the byte 18 followed by its 18 characters.
TBytes SignatureField(const std::string& ASignature) {
  const std::string Field = static_cast<char>(ASignature.size()) + ASignature;
  return {Field.begin(), Field.end()};
}

// The size check comes first, so a stream shorter than the prefix, such as an empty one, gives
// false instead of being read past its end.
bool StartsWith(const TBytes& ABytes, const TBytes& APrefix) {
  return ABytes.size() >= APrefix.size() && std::equal(APrefix.begin(), APrefix.end(), ABytes.begin());
}

// A binary writer under the older signature: what the gzip variant holds inside its member.
class TOldSignatureWriter : public TBINWriter {
public:
  using TBINWriter::TBINWriter;
  // Only the filer information changes: plain binary writing runs under the gzip variant's root
  // signature, giving the bytes expected inside a gzip member.
  const TFilerInfo& FilerInfo() const override { return TVlxBINGZWriter::ClassFilerInfo(); }
};

TEST(GZFilerTest, FilerClassesDescribeTheirFormats) {
  struct TCase {
    const TFilerInfo& Info;
    const char* Signature;
    const char* Description;
    const char* Ext;
    TFileFormatType Type;
  };
  const TCase Cases[] = {
      {TBINGZWriter::ClassFilerInfo(), "DATASTORE BINFile#", "GZip Binary data file", ".bingz", TFileFormatType::fftBINGZ},
      {TBINGZReader::Class().FilerInfo(), "DATASTORE BINFile#", "GZip Binary data file", ".bingz",
       TFileFormatType::fftBINGZ},
      {TVlxBINGZWriter::Class().FilerInfo(), "VELORIX Data File#", "VELORIX binary gzip data file", ".vlxz",
       TFileFormatType::fftBINGZ},
      {TVlxBINGZReader::Class().FilerInfo(), "VELORIX Data File#", "VELORIX binary gzip data file", ".vlxz",
       TFileFormatType::fftBINGZ},
      {TVlxBINExtended80Reader::Class().FilerInfo(), "VELORIX Data File#", "VELORIX binary data file", ".vlx",
       TFileFormatType::fftBIN},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Description);
    EXPECT_EQ(C.Info.RootSignature, C.Signature);
    EXPECT_EQ(C.Info.Description, C.Description);
    EXPECT_EQ(C.Info.FileExt, C.Ext);
    EXPECT_EQ(C.Info.FormatType, C.Type);
  }
}

TEST(GZFilerTest, ProcessedDocumentThroughOneGzipMemberAndBack) {
  TFixedClock Clock;
  auto S = ProcessedDocument();
  // The last curve of the second experiment has the highest peak, 2.4; asserting no error and
  // present moments first keeps a processing failure from passing for a filer failure.
  const TDataCurveZone& First = *S->Zones()->Items(0)->ExpZoneList()->Items(1)->CurvesZone()->Items(2);
  ASSERT_EQ(First.ErrorState(), etNoError) << First.ErrorMessage();
  ASSERT_NE(First.StatMoments(), nullptr);

  // Written after other bytes, over a longer stale content: the member starts there and ends the stream.
  TMemoryStream File;
  // The stale content extends past the write position 5; the size check below shows the stream
  // ends where the member does instead of keeping the stale tail.
  const TBytes Stale(100000, 'x');
  File.WriteBuffer(Stale.data(), static_cast<int64_t>(Stale.size()));
  File.SetPosition(5);
  TVlxBINGZWriter W(&File);
  const int32_t Written = S->WriteDocument(W);
  EXPECT_EQ(&W.Stream(), &File);
  EXPECT_EQ(File.Size(), 5 + Written);
  const TBytes All = File.Bytes();
  const TBytes Member(All.begin() + 5, All.end());

  // A standard member whose content is the whole binary stream under the older signature.
  EXPECT_EQ(Member[0], 0x1F);
  EXPECT_EQ(Member[1], 0x8B);
  EXPECT_EQ(Member[2], 8);
  // Decompressed by a separate gunzip, the content must equal the older-signature writer's output
  // byte for byte; the fixed clock lets both writes agree.
  const TBytes Plain = ZlibGunzip(Member);
  EXPECT_TRUE(StartsWith(Plain, SignatureField("VELORIX Data File#")));
  EXPECT_EQ(Plain, WriteWith<TOldSignatureWriter>(*S));

  File.SetPosition(5);
  EXPECT_TRUE(TVlxBINGZReader::Class().CanHandle(File));
  File.SetPosition(5);
  auto L = std::make_unique<TDataStore>();
  TVlxBINGZReader R(&File);
  R.ReadRoot(L.get(), false);
  EXPECT_EQ(&R.Stream(), &File);
  EXPECT_EQ(L->DataAuthor(), "Lab 3");
  EXPECT_EQ(WriteWith<TVlxBINWriter>(*L), WriteWith<TVlxBINWriter>(*S));
}

// The encoding refuses the tree: the destination keeps what it held and the writer its stream.
TEST(GZFilerTest, AFailedWriteLeavesTheDestinationAsItWas) {
  // An item without a class identifier makes the binary encoding fail; the stream must still hold
  // only the six bytes written before, although the writer starts at position 6.
  TTestObject Root;
  Root.List()->AddOwned(std::make_unique<TTestItemNoID>());
  TMemoryStream File;
  File.WriteBuffer("PREFIX", 6);
  TBINGZWriter W(&File);
  ExpectError<EDataReadWrite>([&] { W.WriteRoot(&Root); }, Format(SBinNoClassID, "TTestItemNoID"));
  EXPECT_EQ(&W.Stream(), &File);
  EXPECT_EQ(File.Bytes(), TBytes({'P', 'R', 'E', 'F', 'I', 'X'}));
}

// Detection: each reader accepts only its own variant and signature.
TEST(GZFilerTest, EachReaderRecognisesOnlyItsOwnVariant) {
  TFixedClock Clock;
  auto S = MakeDocument({2}, 20, {{3, 12}});
  const TBytes Current = WriteWith<TVlxBINWriter>(*S);
  const TBytes Old = WriteWith<TOldSignatureWriter>(*S);
  const TBytes Generic = WriteWith<TBINWriter>(*S);
  struct TCase {
    const char* Name;
    TBytes Stream;
    bool VlxGz, GenericGz, Extended80, Vlx;
  };
  // The gzip readers check the signature inside the member: a member holding the current signature
  // or plain text is refused by all four, and neither gzip reader takes a plain stream. The
  // generic stream and the empty one are taken by none.
  const TCase Cases[] = {
      {"document gzip variant", WriteWith<TVlxBINGZWriter>(*S), true, false, false, false},
      {"generic gzip variant", WriteWith<TBINGZWriter>(*S), false, true, false, false},
      {"current signature inside gzip", Gzip(Current), false, false, false, false},
      {"text inside gzip", Gzip({'v', 'l', 'x'}), false, false, false, false},
      {"plain older document", Old, false, false, true, false},
      {"plain current document", Current, false, false, false, true},
      {"plain generic stream", Generic, false, false, false, false},
      {"nothing", {}, false, false, false, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Ask = [&](const TDataReaderClass& AClass) {
      TMemoryStream M(C.Stream);
      return AClass.CanHandle(M);
    };
    EXPECT_EQ(Ask(TVlxBINGZReader::Class()), C.VlxGz);
    EXPECT_EQ(Ask(TBINGZReader::Class()), C.GenericGz);
    EXPECT_EQ(Ask(TVlxBINExtended80Reader::Class()), C.Extended80);
    EXPECT_EQ(Ask(TVlxBINReader::Class()), C.Vlx);
  }
}

// One damage case: Apply changes a copy of the intact member, Message is the exact text expected,
// and Bound is the decompression limit given to the reader, lowered only for the size case.
struct TDamage {
  const char* Name;
  std::function<void(TBytes&)> Apply;
  std::string Message;
  int64_t Bound = GzipMaxDecompressed;
};

TEST(GZFilerTest, DamagedMembersFailWithTheGzipLayersErrorAndAreNotDetected) {
  TFixedClock Clock;
  auto S = ProcessedDocument();
  const TBytes Good = WriteWith<TVlxBINGZWriter>(*S);
  // The decompressed size of the intact member; a bound of PlainSize - 1 is one byte short, so
  // even the undamaged member must fail as too large.
  const int64_t PlainSize = static_cast<int64_t>(ZlibGunzip(Good).size());
  // Offsets follow the gzip layout: a member ends with a 4-byte CRC then a 4-byte length, both
  // little-endian, so size - 6 falls in the CRC and size - 1 is the length's top byte. B[10] is
  // the first byte after the 10-byte fixed header; setting its bits 1 and 2 makes the block type
  // 3, which deflate reserves, hence "invalid block type". Halving, emptying or keeping only the
  // magic bytes all end the input early.
  const TDamage Cases[] = {
      {"truncated member", [](TBytes& B) { B.resize(B.size() / 2); }, SGzipUnexpectedEnd},
      {"damaged trailer CRC", [](TBytes& B) { B[B.size() - 6] ^= 0x40; }, SGzipCrcFailed},
      {"damaged length", [](TBytes& B) { B[B.size() - 1] ^= 0x01; }, SGzipLengthFailed},
      {"damaged deflate data", [](TBytes& B) { B[10] |= 0x06; }, Format(SGzipDataError, "invalid block type")},
      {"above the size bound", [](TBytes&) {}, Format(SGzipTooLarge, PlainSize - 1), PlainSize - 1},
      {"empty input", [](TBytes& B) { B.clear(); }, SGzipUnexpectedEnd},
      {"magic bytes only", [](TBytes& B) { B.resize(2); }, SGzipUnexpectedEnd},
  };
  for (const TDamage& C : Cases) {
    SCOPED_TRACE(C.Name);
    TBytes Bytes = Good;
    C.Apply(Bytes);
    TMemoryStream File(Bytes);
    auto L = std::make_unique<TDataStore>();
    TVlxBINGZReader R(&File);
    R.SetMaxDecompressed(C.Bound);
    // The reader must raise the gzip layer's own error class with the exact message, and the store
    // is left without experiments.
    ExpectError<EGzipError>([&] { R.ReadRoot(L.get(), false); }, C.Message);
    EXPECT_EQ(&R.Stream(), &File);
    EXPECT_EQ(L->ExpSource()->Count(), 0);

    File.SetPosition(0);
    // Detection through GzipCanHandle with the same bound must refuse every row. The class probe
    // takes no bound, so it is asked only at the default one, where the size row's intact member
    // would be accepted.
    EXPECT_FALSE(GzipCanHandle(File, &TBINReader::HasSignature, SVlxBinOldSignature, C.Bound));
    if (C.Bound == GzipMaxDecompressed) {
      File.SetPosition(0);
      EXPECT_FALSE(TVlxBINGZReader::Class().CanHandle(File));
    }
  }
}

// An intact member around a document with a changed byte: the document's own checksum error.
TEST(GZFilerTest, IntactMemberAroundADamagedDocumentIsTheDocumentsChecksumError) {
  TFixedClock Clock;
  auto S = ProcessedDocument();
  // The byte is changed before compressing, so the gzip CRC and length cover the changed content
  // and only the document's own checksum can catch it.
  TBytes Plain = WriteWith<TOldSignatureWriter>(*S);
  Plain[Plain.size() - 3] ^= 0x01;
  const TBytes Member = Gzip(Plain);
  for (bool IgnoreCRC : {false, true}) {
    SCOPED_TRACE(IgnoreCRC);
    TMemoryStream File(Member);
    auto L = std::make_unique<TDataStore>();
    TVlxBINGZReader R(&File);
    if (IgnoreCRC) {
      R.ReadRoot(L.get(), true);
      EXPECT_EQ(L->ExpSource()->Count(), 2);
    } else {
      ExpectError<EDataReadWriteCRC>([&] { R.ReadRoot(L.get(), false); }, SFilerWrongCRC);
    }
    EXPECT_EQ(&R.Stream(), &File);
  }
}

// ---- older documents: every floating-point value as 80 bits ----

// The test's own 80-bit layout: 64-bit significand with its integer bit, then sign and 15-bit
// exponent (bias 16383), little-endian.
std::string Ext80(bool ANegative, uint16_t AExponent, uint64_t ASignificand) {
  // Worked example: 1.0 is exponent 16383 with significand 0x8000000000000000, the integer bit
  // alone; -2.5 is the sign bit, exponent 16384 and significand 0xA000000000000000, that is 1.25
  // times 2.
  return TBin::LE(ASignificand, 8) + TBin::LE((ANegative ? 0x8000u : 0u) | AExponent, 2);
}

struct TExtValue {
  const char* Name;
  std::string Bytes;
  double Expected;
};

// Each value with the double it must round to (ties to even), worked out by hand.
const std::vector<TExtValue>& ExtValues() {
  // Rounding to a double keeps 53 of the 64 bits and drops the low 11. For 0.1 they are 0x4CD,
  // above the half 0x400, so it rounds up. 0x400 alone is an exact tie with an even kept bit, so 1
  // + 2^-53 stays 1; 0xC00 is a tie with an odd kept bit and goes up to 1 + 2^-51. 2^-1070 lies
  // between 2^-1074 and 2^-1022, an exact subnormal; 3 * 2^-1076 is 0.75 of the smallest
  // subnormal, nearer it than zero.
  static const std::vector<TExtValue> Values = {
      {"0.1 rounds up in the last place", Ext80(false, 16379, 0xCCCCCCCCCCCCCCCDull), 0.1},
      {"1 + 2^-53, a tie, to even below", Ext80(false, 16383, 0x8000000000000400ull), 1.0},
      {"1 + 3 * 2^-53, a tie, to even above", Ext80(false, 16383, 0x8000000000000C00ull), 0x1.0000000000002p0},
      {"2^-1070, subnormal as a double", Ext80(false, 16383 - 1070, 0x8000000000000000ull), 0x1p-1070},
      {"3 * 2^-1076, rounds to the smallest subnormal", Ext80(false, 16383 - 1075, 0xC000000000000000ull),
       std::numeric_limits<double>::denorm_min()},
      {"zero", Ext80(false, 0, 0), 0.0},
      {"-2.5", Ext80(true, 16384, 0xA000000000000000ull), -2.5},
  };
  return Values;
}

constexpr uint16_t ListItems = 10033;
constexpr uint16_t PointsID = 10006;
// The older reader takes points only from the extended-array type, and the current writer saves
// them under the double-array type, as the tests below check.
constexpr uint16_t TypeExtendedArray = 22;
constexpr uint16_t TypeDoubleArray = 24;

TBin ExtArray(const std::vector<std::string>& AValues) {
  std::string Payload;
  for (const std::string& V : AValues) Payload += V;
  return TBin().Sized(PointsID, 1, TypeExtendedArray, Payload);
}

std::vector<uint8_t> OldRoot(const TBin& ARecords) { return ARecords.Root(true, {}, SVlxBinOldSignature); }

TEST(GZFilerTest, Extended80ReaderReadsPointArraysOnlyFromExtendedArrays) {
  const std::string One = Ext80(false, 16383, 0x8000000000000000ull);
  const std::string Half = Ext80(false, 16382, 0x8000000000000000ull);
  struct TCase {
    const char* Name;
    TBin Records;
    std::vector<double> Expected;
  };
  // The five stray bytes are fewer than one 10-byte value, so only the two whole values are read;
  // a double array, even of valid doubles, leaves the points empty.
  const TCase Cases[] = {
      {"extended array", ExtArray({One, Half, One}), {1.0, 0.5, 1.0}},
      {"empty extended array", ExtArray({}), {}},
      {"stray bytes after the last value", TBin().Sized(PointsID, 1, TypeExtendedArray, One + Half + "abcde"), {1.0, 0.5}},
      {"double array is not read", TBin().Sized(PointsID, 1, TypeDoubleArray, D(1.0) + D(2.0)), {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMemoryStream File(OldRoot(C.Records));
    TDataCurvePoints P;
    TVlxBINExtended80Reader R(&File);
    R.ReadRoot(&P, false);
    EXPECT_EQ(std::vector<double>(P.Points().begin(), P.Points().end()), C.Expected);
  }
}

// An older document: one experiment with one curve whose points are extended arrays, and a zone whose
// left bound is an extended value and right bound a double.
TBytes OlderDocument() {
  std::vector<std::string> X, Y;
  for (size_t I = 0; I < ExtValues().size(); ++I) {
    // Each value is significand times 2^(exponent - 16383 - 63): with exponent 16386 and
    // significand (I + 1) * 2^60 that is (I + 1) * 2^60 * 2^-60, so 1 for I = 0 and 7 for I = 6.
    X.push_back(Ext80(false, static_cast<uint16_t>(16383 + 3), uint64_t(I + 1) << 60));  // 1, 2, ... 7
    Y.push_back(ExtValues()[I].Bytes);
  }
  TBin Points;
  Points.Object(10013, 1, PointsID, ExtArray(X)).Object(10013, 2, PointsID, ExtArray(Y));
  TBin Curve;
  Curve.Sized(10009, 2, 23, "older curve").Object(10009, 1, 10013, Points);
  TBin Exp;
  Exp.Fixed(10011, 3, TBin::LE(1, 4)).Sized(10011, 2, 23, "sample").Object(10011, 1, 10010,
                                                                             TBin().Object(ListItems, 1, 10009, Curve));
  TBin Zone;
  // The left bound is the 80-bit 0.1 pattern, which must read as the double 0.1, and the right
  // bound a plain double, 6.5, so both kinds occur in one object.
  Zone.Fixed(10004, 15, TBin::LE(1, 4)).Fixed(10004, 2, ExtValues()[0].Bytes).Fixed(10004, 3, D(6.5));
  TBin Store;
  Store.Sized(10001, 1, 23, "older author")
      .Object(10001, 4, 10012, TBin().Object(ListItems, 1, 10011, Exp))
      .Object(10001, 5, 10005, TBin().Object(ListItems, 1, 10004, Zone));
  return OldRoot(Store);
}

void ExpectOlderDocumentValues(TDataStore& AStore) {
  ASSERT_EQ(AStore.ExpSource()->Count(), 1);
  ASSERT_EQ(AStore.ExpSource()->Items(0)->CurvesSource()->Count(), 1);
  TDataCurvePointsXY& P = *AStore.ExpSource()->Items(0)->CurvesSource()->Items(0)->CurveSource();
  const std::vector<double> Y = YOf(P);
  ASSERT_EQ(Y.size(), ExtValues().size());
  for (size_t I = 0; I < Y.size(); ++I) {
    SCOPED_TRACE(ExtValues()[I].Name);
    EXPECT_EQ(Y[I], ExtValues()[I].Expected);
    EXPECT_EQ(std::signbit(Y[I]), std::signbit(ExtValues()[I].Expected));
    EXPECT_EQ(XOf(P)[I], static_cast<double>(I + 1));
  }
  ASSERT_EQ(AStore.Zones()->Count(), 1);
  EXPECT_EQ(AStore.Zones()->Items(0)->BoundLeft(), 0.1);
  EXPECT_EQ(AStore.Zones()->Items(0)->BoundRight(), 6.5);
  EXPECT_EQ(AStore.DataAuthor(), "older author");
}

TEST(GZFilerTest, OlderDocumentLoadsAndSavesInTheCurrentFormat) {
  TFixedClock Clock;
  const TBytes Older = OlderDocument();
  TMemoryStream File(Older);
  ASSERT_TRUE(TVlxBINExtended80Reader::Class().CanHandle(File));
  File.SetPosition(0);
  ASSERT_FALSE(TVlxBINReader::Class().CanHandle(File));
  File.SetPosition(0);
  auto L = std::make_unique<TDataStore>();
  TVlxBINExtended80Reader R(&File);
  R.ReadRoot(L.get(), false);
  {
    SCOPED_TRACE("loaded");
    ExpectOlderDocumentValues(*L);
  }

  const TBytes Saved = WriteWith<TVlxBINWriter>(*L);
  EXPECT_TRUE(StartsWith(Saved, SignatureField("VELORIX Data v11+#")));
  // The Y values as a double array record.
  TLEBytes YRecord;
  // The expected Y record: point-array header with the double-array type and 8 bytes per value, 56
  // for the seven, then the doubles they must round to.
  YRecord.Header(PointsID, 1, TypeDoubleArray, static_cast<int32_t>(8 * ExtValues().size()));
  for (const TExtValue& V : ExtValues()) YRecord.F64(V.Expected);
  EXPECT_NE(std::search(Saved.begin(), Saved.end(), YRecord.Bytes.begin(), YRecord.Bytes.end()), Saved.end());
  // Only the first six header bytes are searched, so no extended point array of any size may
  // remain in the saved stream.
  TLEBytes AnyExtendedArray;
  AnyExtendedArray.U16(PointsID).U16(1).U16(TypeExtendedArray);
  EXPECT_EQ(std::search(Saved.begin(), Saved.end(), AnyExtendedArray.Bytes.begin(), AnyExtendedArray.Bytes.end()),
            Saved.end());

  TMemoryStream Again(Saved);
  auto M = std::make_unique<TDataStore>();
  TVlxBINReader Current(&Again);
  Current.ReadRoot(M.get(), false);
  SCOPED_TRACE("saved and read back");
  ExpectOlderDocumentValues(*M);
}

}  // namespace
