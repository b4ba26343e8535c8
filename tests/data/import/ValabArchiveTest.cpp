// VALab archives: plain archives of every archive type and their packed containers, written here byte
// by byte, read through the handler and into the model; malformed ones refused with the readers'
// messages.
#include "ArchiveWriter.h"
#include "FileFixture.h"
#include "UFormat.h"
#include "UStreams.h"
#include "UVA2000File.h"
#include "UVAContainer.h"
#include "UVAImportHandler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vlx {
namespace {

using test::Rec;
using test::TPoints;

std::vector<uint8_t> AsBytes(const std::string& S) { return {S.begin(), S.end()}; }

// The file is written into ADir and its path returned. Writing the same name again overwrites it,
// which the tests rely on to reuse "a.dat" and "c.dat".
std::string WriteFile(const test::TTempDir& ADir, const std::string& AName, const std::string& ABytes) {
  const std::string F = ADir.File(AName);
  test::SetFileBytes(F, AsBytes(ABytes));
  return F;
}

// ReadValabProStream is used both for plain type-0 archives and for containers of any type.
std::unique_ptr<TValab2000Data> ReadPro(const std::string& ABytes) {
  TMemoryStream S(AsBytes(ABytes));
  return ReadValabProStream(S);
}

// ReadValab2000Stream is used only on plain archives; the malformed-archive cases go through it.
std::unique_ptr<TValab2000Data> ReadPlain(const std::string& ABytes) {
  TMemoryStream S(AsBytes(ABytes));
  return ReadValab2000Stream(S);
}

// The message of the error reading ABytes raises ("no error" when it reads).
std::string ReadError(const std::string& ABytes, bool APlain = false) {
  try {
    APlain ? ReadPlain(ABytes) : ReadPro(ABytes);
  } catch (const EVelorixError& E) {
    return E.Message();
  }
  return "no error";
}

// A curve of the given kind with points, and the records every archive type spreads around them.
std::string Curve(int AType, char AKind, const TPoints& APoints) {
  std::string R;
  // Type-1 curves get a flag record under tag 2 and a single-precision shift of 0.5 under tag 3,
  // which the model test reads back as Grayed and Shift. Tag 99 is a record the reader has to
  // skip.
  if (AType == 1) {
    R = Rec(2, "\x01") + Rec(3, test::LESingle(0.5f)) + test::ValabPeaksRec(1, true, "Cd", 1.5) + Rec(99, "skip me");
  } else {
    // Other types get five one-byte records that alternate set and clear, then a peak table and an
    // opaque 16-byte record.
    R = Rec(1, "\x01") + Rec(2, std::string(1, '\0')) + Rec(3, "\x01") + Rec(4, std::string(1, '\0')) + Rec(5, "\x01") +
        test::ValabPeaksRec(AType, AType != 3, "Cd", 1.5) + Rec(8, std::string(16, 'p')) + Rec(99, "skip me");
  }
  // A curve with no points gets no points record at all. The empty kind '3' curve in
  // TwoCellArchive is not offered.
  if (!APoints.empty()) R += test::ValabPointsRec(AType, APoints);
  return test::ValabCurve(AKind, R);
}

// The expectations compare these floats, widened to double, for exact equality. So even 1e-3f must
// come back as the very same float.
const TPoints Background = {{-0.5f, 1.25f}, {0.0f, 2.5f}, {0.5f, -3.0f}};
const TPoints SampleA = {{0.25f, 1e-3f}, {0.75f, 7.0f}};
const TPoints SampleB = {{1.0f, 100.5f}, {2.0f, -0.125f}};
const TPoints Standard = {{3.0f, 4.0f}};
const TPoints Addition = {{-1.0f, 0.0f}, {1.0f, 1.0f}};

// Two cells: background, two sample curves, an addition curve without points and a standard curve
// in the first; an addition curve in the second.
std::string TwoCellArchive(int AType) {
  // Besides the two cells, the archive carries a comments record, unknown top-level and cell
  // records, and eight trailing zero bytes. The reader must step over all of these.
  return test::ValabArchive(
      AType, Rec(2, "\xCA\xEE\xEC\xEC\xE5\xED\xF2") + Rec(77, "unknown top-level record") +
                 test::ValabCell('1', Curve(AType, '0', Background) + Curve(AType, '2', SampleA) +
                                          Curve(AType, '2', SampleB) + Curve(AType, '3', {}) +
                                          Rec(42, "unknown cell record") + Curve(AType, '1', Standard)) +
                 test::ValabCell('2', Curve(AType, '3', Addition)) + std::string(8, '\0'));
}

struct TOffered {
  const char* Name;
  const char* ExpName;
  int32_t ExpIndex;
  const TPoints* Points;
};

// The expected indexes fit four slots per cell, in the order background, sample, addition,
// standard. For example, cell 1's addition gives 1*4 + 2 = 6. The addition curve without points in
// cell 0 is not offered.
const std::vector<TOffered> TwoCellOffered = {
    {"Cell 0, background, curve 0", "Cell 0, background", 0, &Background},
    {"Cell 0, sample, curve 0", "Cell 0, sample", 1, &SampleA},
    {"Cell 0, sample, curve 1", "Cell 0, sample", 1, &SampleB},
    {"Cell 0, standart, curve 0", "Cell 0, standart", 3, &Standard},
    {"Cell 1, addition, curve 0", "Cell 1, addition", 6, &Addition},
};

// Counts, names, experiment names and indexes are compared first; then every point is compared
// exactly against the float table it came from.
void ExpectOffered(const IImportHandler& AHandler, const std::vector<TOffered>& AExpected) {
  ASSERT_EQ(AHandler.GetCount(), static_cast<int>(AExpected.size()));
  for (size_t I = 0; I < AExpected.size(); ++I) {
    SCOPED_TRACE(AExpected[I].Name);
    IDataCurveImport* C = AHandler.GetCurves(static_cast<int>(I));
    EXPECT_EQ(C->GetName(), AExpected[I].Name);
    EXPECT_EQ(C->GetExpName(), AExpected[I].ExpName);
    EXPECT_EQ(C->GetExpIndex(), AExpected[I].ExpIndex);
    const TDataCurvePointsXY* P = C->GetCurveSource();
    ASSERT_EQ(P->Count(), static_cast<int32_t>(AExpected[I].Points->size()));
    for (int32_t K = 0; K < P->Count(); ++K) {
      EXPECT_EQ(P->X()->Item(K), static_cast<double>((*AExpected[I].Points)[static_cast<size_t>(K)].first));
      EXPECT_EQ(P->Y()->Item(K), static_cast<double>((*AExpected[I].Points)[static_cast<size_t>(K)].second));
    }
  }
}

TEST(ValabImport, EveryArchiveTypePlainOrPackedIsOfferedByCellAndKind) {
  test::TTempDir Dir;
  auto H = CreateVAImportHandler();
  EXPECT_EQ(H->GetDescription(), "ValabPro archive");
  EXPECT_EQ(H->GetFileMask(), "*.dat");
  // The VALab handler has no page of its own, so the wizard goes from loading straight to data
  // selection.
  EXPECT_EQ(H->GetFrame(), nullptr);
  for (int Type = 0; Type < ValabArchiveTypeCount; ++Type) {
    const std::string Plain = TwoCellArchive(Type);
    // Only type 0 is recognised unpacked; every type is read from a container, beside other entries.
    const std::string Packed = test::Container({{"", "readme.txt", "not the archive"},
                                                {"sub", "data1.dat", "a decoy in a folder"},
                                                {"", "data1.dat", Plain}});
    // The container also holds a data1.dat inside "sub". Only the entry at the root may be read.
    for (const auto& [Kind, Bytes] : {std::pair{"plain", Plain}, std::pair{"packed", Packed}}) {
      SCOPED_TRACE(std::string(Kind) + " type " + std::to_string(Type));
      const std::string File = WriteFile(Dir, "a.dat", Bytes);
      if (Type != 0 && Bytes == Plain) {
        EXPECT_FALSE(H->CanHandle(File));
        continue;
      }
      ASSERT_TRUE(H->CanHandle(File));
      H->LoadFromFile(File);
      ExpectOffered(*H, TwoCellOffered);
      // The archive type read from the header matches the type the archive was written with, for
      // both plain and packed forms.
      EXPECT_EQ(ReadPro(Bytes)->ArchiveType(), Type);
    }
  }
}

TEST(ValabImport, ModelKeepsCellsMarkersPeaksAndMethod) {
  // The method record holds the name and "m.txt" in fields written by test::ShortStr, then Rep =
  // 3. It is padded with zeros to 112 bytes, and Ti = 60 is placed at that offset.
  std::string Method = test::ShortStr("\xCC\xE5\xF2\xEE\xE4", 50) + test::ShortStr("m.txt", 52) + test::LE(3, 4);
  Method.resize(112, '\0');
  Method += test::LE(60, 4);
  // The marker holds the crops under tag 1, the name under tag 2, the value 0x101 under tag 3
  // (read as Centered), and tag 9, which is skipped.
  const std::string Marker = Rec(1, test::LESingle(-0.25f) + test::LESingle(0.5f)) + Rec(2, "Zn\xE0") +
                             Rec(3, test::LE(0x101, 4)) + Rec(9, "skip");
  // Tag 3 gives Valc, Vmnt and Mas, followed by a length-prefixed "abc". Tag 4's twelve doubles 0
  // to 11 fill Vadd with 0 to 5 and Cadd with 6 to 11, so Vadd[5] is 5 and Cadd[0] is 6. Tag 5's
  // seven doubles give Vstd = 100 and Cstd 101 to 106.
  const std::string CellRecords =
      Rec(3, test::LEDouble(10) + test::LEDouble(20) + test::LEDouble(0.5) + "\x03" "abc") +
      Rec(4, [] {
        std::string S;
        for (int I = 0; I < 12; ++I) S += test::LEDouble(I);
        return S;
      }()) +
      Rec(5, [] {
        std::string S;
        for (int I = 0; I < 7; ++I) S += test::LEDouble(100 + I);
        return S;
      }()) +
      Rec(6, std::string(16, 'd')) + Rec(2, "\x02" + Marker) + Rec(2, "\x06" + Marker) +
      test::ValabCurve('0', test::ValabPeaksRec(0, false, "Pb", 2.5)) +
      test::ValabCurve('4', test::ValabPointsRec(0, {{1, 1}})) + test::ValabCurve('1', "", 'x') +
      Curve(0, '2', SampleA);
  // The archive is: a method record, cell '4' (dropped whole), cell '3' (read as cell 0), a second
  // method record of 700 bytes, and trailing bytes the reader tolerates.
  const std::string Archive = test::ValabArchive(
      0, Rec(3, Method) + test::ValabCell('4', Curve(0, '0', Background)) + test::ValabCell('3', CellRecords) +
             Rec(3, std::string(700, 'x')) + "tail");
  const auto Data = ReadPro(Archive);
  EXPECT_EQ(Data->MethodRec.MethodName(), "");  // a second, oversized method record clears it
  EXPECT_EQ(Data->MethodRec.Rep(), 0);
  ASSERT_EQ(Data->GetCount(), 1);  // cell '4' is skipped
  const TValab2000Cell& C = Data->GetCell(0);
  EXPECT_EQ(C.Valc, 10);
  EXPECT_EQ(C.Vmnt, 20);
  EXPECT_EQ(C.Mas, 0.5);
  EXPECT_EQ(C.Vadd[5], 5);
  EXPECT_EQ(C.Cadd[0], 6);
  EXPECT_EQ(C.Vstd, 100);
  EXPECT_EQ(C.Cstd[5], 106);
  ASSERT_EQ(C.MarkerCount(), 1);  // the marker of type 6 is skipped
  EXPECT_EQ(C.GetMarker(0).LeftCrop, -0.25f);
  EXPECT_EQ(C.GetMarker(0).RightCrop, 0.5f);
  EXPECT_EQ(C.GetMarker(0).Name, "Zn\xD0\xB0");
  EXPECT_TRUE(C.GetMarker(0).Centered);
  // Kind '4' and the digit 'x' are skipped; the background curve has a short peak table, no points.
  EXPECT_EQ(C.GetExperiment(1).GetCount(), 0);
  ASSERT_EQ(C.GetExperiment(0).GetCount(), 1);
  const auto& Bg = static_cast<const TValab2000Curve&>(C.GetExperiment(0).GetCurve(0));
  EXPECT_EQ(Bg.GetCount(), 0);
  EXPECT_EQ(Bg.GetPeaks()[0].Name, "Pb");
  EXPECT_EQ(Bg.GetPeaks()[0].E, 2.5);
  EXPECT_EQ(Bg.GetPeaks()[5].I, 5);
  const auto& S = static_cast<const TValab2000Curve&>(C.GetExperiment(2).GetCurve(0));
  EXPECT_TRUE(S.BackSweep && S.ShowFone && S.Visible && !S.Grayed && !S.ShowDiff);
  EXPECT_EQ(S.GetPeaks()[0].Name, "Cd");
  EXPECT_EQ(S.GetPeaks()[0].E, 1.5);
  EXPECT_EQ(S.GetCount(), 2);

  // An archive with only the first method record and a comments record shows the method fields as
  // written: manual file "m.txt", Rep 3, and Ti 60 read from offset 112.
  const auto First = ReadPro(test::ValabArchive(0, Rec(3, Method) + Rec(2, "\xCA\xEE")));
  EXPECT_EQ(First->MethodRec.MethodName(), "\xD0\x9C\xD0\xB5\xD1\x82\xD0\xBE\xD0\xB4");
  EXPECT_EQ(First->MethodRec.ManualFile(), "m.txt");
  EXPECT_EQ(First->MethodRec.Rep(), 3);
  EXPECT_EQ(First->MethodRec.Ti(), 60);
  EXPECT_EQ(First->Comments, "\xD0\x9A\xD0\xBE");
  // Type 1 curves: points under tag 1, Grayed, Shift and the raw peak table.
  const auto T1 = ReadPro(test::Container({{"", "data1.dat", TwoCellArchive(1)}}));
  const auto& T1Curve = static_cast<const TValab2000Curve&>(T1->GetCell(0).GetExperiment(0).GetCurve(0));
  EXPECT_TRUE(T1Curve.Grayed);
  EXPECT_EQ(T1Curve.Shift, 0.5);
  EXPECT_EQ(T1Curve.GetPeaks()[0].Name, "Cd");
  EXPECT_EQ(T1Curve.GetCount(), 3);
}

TEST(ValabImport, MalformedPlainArchivesAreRefused) {
  const std::string Cell = test::ValabCell('1', Curve(0, '0', Background));
  // Used as a declared record size, this passes any byte count the archive could hold.
  const uint32_t Huge = 0x80000000u;
  struct TCase {
    const char* What;
    std::string Bytes;
    std::string Message;
  };
  // The third argument of Rec overrides the declared size. "cell size past the end" declares 10
  // bytes but holds 9, and the last case declares a 200-byte curve inside a cell that is smaller
  // than that.
  const std::vector<TCase> Cases = {
      {"foreign header", std::string(22, 'x') + Cell, SWrongDatFormat},
      {"short header", test::ValabHeader(0).substr(0, 21), SStreamReadError},
      {"peak table of 300 bytes", test::ValabArchive(0, test::ValabCell('1', test::ValabCurve('0', Rec(6, std::string(300, '\0'))))),
       SWrongDatFormat},
      {"top-level size 2^31", test::ValabArchive(0, Rec(2, "abc", Huge)), SWrongDatFormat},
      {"cell size past the end", test::ValabArchive(0, Rec(1, std::string(9, '1'), 10)), SWrongDatFormat},
      {"cell record size 2^31", test::ValabArchive(0, test::ValabCell('1', Rec(2, "\x01", Huge))), SWrongDatFormat},
      {"curve record size 2^31",
       test::ValabArchive(0, test::ValabCell('1', test::ValabCurve('0', Rec(7, std::string(8, '\0'), Huge)))), SWrongDatFormat},
      {"marker name past the marker",
       test::ValabArchive(0, test::ValabCell('1', Rec(2, "\x01" + Rec(2, "ab", 40)) + std::string(40, '\0'))), SWrongDatFormat},
      {"curve past its cell", test::ValabArchive(0, Rec(1, "12345678" "1" + Rec(1, std::string(11, '0'), 200)) + std::string(200, '\0')),
       SWrongDatFormat},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    try {
      ReadPlain(C.Bytes);
      ADD_FAILURE() << "no error";
    } catch (const EValab2000DataError& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
  }
  // Cut at every length: the cut record is refused; a header alone, or with 8 bytes or fewer after
  // it, is an archive without cells.
  const std::string Valid = test::ValabArchive(0, Cell);
  ASSERT_EQ(ReadPlain(Valid)->GetCount(), 1);
  // Every prefix must either read as an empty archive (header plus at most 8 bytes) or be refused
  // with one of the two messages. Any other message, including "no error", fails.
  for (size_t N = 0; N < Valid.size(); ++N) {
    const std::string Prefix = Valid.substr(0, N);
    if (N >= ValabHeaderSize && N <= ValabHeaderSize + 8) {
      EXPECT_EQ(ReadPlain(Prefix)->GetCount(), 0) << N;
      continue;
    }
    const std::string Message = ReadError(Prefix, true);
    const bool Expected = Message == SWrongDatFormat || Message == SStreamReadError;
    if (!Expected) FAIL() << "prefix of " << N << " bytes: " << Message;
  }
}

// A private temporary folder and working folder for the duration of a test; both must stay empty.
class TSandbox {
public:
  // The old working folder and TMPDIR are saved first. TMPDIR then points at FTmp and the working
  // folder at FCwd, so any file the reader creates lands where Untouched can see it. Input files
  // go to FFiles, which is not watched.
  TSandbox() : FOldCwd(std::filesystem::current_path()) {
    const char* Old = std::getenv("TMPDIR");
    FOldTmp = Old ? std::optional<std::string>(Old) : std::nullopt;
    ::setenv("TMPDIR", FTmp.Path().c_str(), 1);
    std::filesystem::current_path(FCwd.Path());
  }
  // The working folder is restored in the destructor body, before the TTempDir members are
  // destroyed, so the process is not left inside a removed folder. TMPDIR is removed when it was
  // unset at the start.
  ~TSandbox() {
    std::filesystem::current_path(FOldCwd);
    if (FOldTmp)
      ::setenv("TMPDIR", FOldTmp->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  bool Untouched() const { return FTmp.Names().empty() && FCwd.Names().empty(); }
  const test::TTempDir& Files() const { return FFiles; }

private:
  test::TTempDir FTmp, FCwd, FFiles;
  std::filesystem::path FOldCwd;
  std::optional<std::string> FOldTmp;
};

TEST(ValabImport, HostileContainersAreRefusedAndNothingIsCreated) {
  const std::string Plain = TwoCellArchive(0);
  const std::string Packed = test::ZlibCompress(Plain);
  // 1 GiB of zeros in 1 MB, beyond the bound.
  const uint32_t ZerosSize = 1u << 30;
  const std::string PackedZeros = test::ZlibZeros(ZerosSize >> 20);
  std::string BadCheck = Packed;
  // Flipping the last byte damages the zlib check value that ends the stream.
  BadCheck.back() ^= 0x55;
  using E = test::TContainerEntry;
  // The entry is named data1.dat with Plain as its content, but its stored bytes are AData. The
  // declared unpacked and packed sizes can be overridden.
  auto Data1 = [&](std::optional<uint32_t> AUnpacked, std::string AData, std::optional<uint32_t> APacked = {}) {
    return E{"", "data1.dat", Plain, AUnpacked, APacked, std::move(AData)};
  };
  const std::string Missing = Format(SFileOpenError, "data1.dat", SContainerNoSuchFile);
  auto Named = [](const char* AName) { return Format(SContainerBadEntryName, AName); };
  auto Sized = [](const char* AName) { return Format(SContainerEntrySizeMismatch, AName); };
  struct TCase {
    const char* What;
    std::string Bytes;
    std::string Message;
  };
  // The name cases are refused even though a valid data1.dat follows them. The size cases cover
  // inflating to more than, less than, or exactly a declared size, where a declared size above
  // ContainerMaxEntrySize is refused before inflating. Declared packed sizes past the end give
  // read errors.
  const std::vector<TCase> Cases = {
      {"parent step", test::Container({{"", "../x", "evil"}, {"", "data1.dat", Plain}}), Named("../x")},
      {"root", test::Container({{"", "/etc/x", "evil"}, {"", "data1.dat", Plain}}), Named("/etc/x")},
      {"drive", test::Container({{"", "C:\\x", "evil"}, {"", "data1.dat", Plain}}), Named("C:\\x")},
      {"parent folder", test::Container({{"sub\\..\\..", "data1.dat", Plain}}), Named("sub\\..\\..\\data1.dat")},
      {"rooted folder", test::Container({{"\\", "data1.dat", Plain}}), Named("\\data1.dat")},
      {"control character", test::Container({{"", "a\nb", "x"}, {"", "data1.dat", Plain}}), Named("a\nb")},
      {"no name", test::Container({{"", "", "x"}, {"", "data1.dat", Plain}}), Named("")},
      {"inflates past its declared size", test::Container({Data1(100, Packed)}), Sized("data1.dat")},
      {"inflates short of its declared size", test::Container({Data1(uint32_t(Plain.size() + 1), Packed)}), Sized("data1.dat")},
      {"padded after the stream", test::Container({Data1({}, Packed + "pad")}), Sized("data1.dat")},
      {"stream cut short", test::Container({Data1({}, Packed.substr(0, Packed.size() / 2))}), Sized("data1.dat")},
      {"damaged check value", test::Container({Data1({}, BadCheck)}),
       Format(SContainerEntryDamaged, "data1.dat", "incorrect data check")},
      {"bomb declaring 4 GB", test::Container({Data1(0xFFFFFFFFu, Packed)}),
       Format(SContainerEntryTooLarge, "data1.dat", ContainerMaxEntrySize)},
      {"bomb declaring its true huge size", test::Container({E{"", "data1.dat", "", ZerosSize, {}, PackedZeros}}),
       Format(SContainerEntryTooLarge, "data1.dat", ContainerMaxEntrySize)},
      {"zeros within the bound, truly declared", test::Container({E{"", "data1.dat", "", 2u << 20, {}, test::ZlibZeros(2)}}),
       SWrongDatFormat},
      {"bomb declaring a small size", test::Container({E{"", "data1.dat", "", 100, {}, PackedZeros}}), Sized("data1.dat")},
      {"bomb declaring more than its bytes can hold", test::Container({Data1(50u << 20, "0123456789")}), Sized("data1.dat")},
      {"packed size past the end", test::Container({Data1({}, Packed, uint32_t(Packed.size() + 1))}), SStreamReadError},
      {"packed size 2^31", test::Container({Data1({}, Packed, 0x80000000u)}), SStreamReadError},
      {"no data1.dat", test::Container({{"", "data2.dat", Plain}}), Missing},
      {"data1.dat only in a folder", test::Container({{"sub", "data1.dat", Plain}}), Missing},
      {"foreign plain archive", test::Container({{"", "data1.dat", std::string(30, 'z')}}), SWrongDatFormat},
  };
  TSandbox Box;
  auto H = CreateVAImportHandler();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    EXPECT_EQ(ReadError(C.Bytes), C.Message);
    // Each hostile container must also be refused by CanHandle without raising.
    EXPECT_FALSE(H->CanHandle(WriteFile(Box.Files(), "c.dat", C.Bytes)));
  }
  // Cut at every length: every prefix of a container is refused.
  const std::string Valid = test::Container({{"", "a.txt", "text"}, {"", "data1.dat", Plain}});
  ASSERT_EQ(ReadError(Valid), "no error");
  for (size_t N = 0; N < Valid.size(); ++N) {
    const std::string Message = ReadError(Valid.substr(0, N));
    // The reader must give one of three answers for any prefix. A cut inside the headers gives a
    // read error, a cut before the data1.dat entry gives "missing", and a cut inside its data
    // gives a size mismatch.
    const bool Expected = Message == SStreamReadError || Message == Missing || Message == Sized("data1.dat");
    if (!Expected) FAIL() << "prefix of " << N << " bytes: " << Message;
  }
  // Neither the temporary folder nor the working folder gained a file across all the cases.
  EXPECT_TRUE(Box.Untouched());
}

TEST(ValabImport, HandlerRefusesOtherFilesWithoutRaising) {
  test::TTempDir Dir;
  const std::vector<std::pair<std::string, std::string>> Files = {
      {"empty.dat", ""},
      {"text.csv", "x;y\n1;2\n3;4\n"},
      {"sta.arh", test::ARHArchive({})},
      {"header-only.dat", test::ValabHeader(0).substr(0, 10)},
      {"binary.dat", std::string("\x01\x00\x00\x00\xFF\xFF\xFF\xFF", 8) + std::string(100, '\xFF')},
  };
  auto H = CreateVAImportHandler();
  // CanHandle answers false without raising for empty, text, STA, truncated and foreign binary
  // files. It does the same below for a missing file and for a folder.
  for (const auto& [Name, Bytes] : Files) EXPECT_FALSE(H->CanHandle(WriteFile(Dir, Name, Bytes))) << Name;
  EXPECT_FALSE(H->CanHandle(Dir.File("missing.dat")));
  EXPECT_FALSE(H->CanHandle(Dir.Path()));
  // A header without records is an archive without curves.
  const std::string Empty = WriteFile(Dir, "no-cells.dat", test::ValabArchive(0, "12345678"));
  ASSERT_TRUE(H->CanHandle(Empty));
  H->LoadFromFile(Empty);
  EXPECT_EQ(H->GetCount(), 0);
  // Loading a refused file passes the reader's error on and leaves no curve offered.
  H->LoadFromFile(WriteFile(Dir, "good.dat", TwoCellArchive(0)));
  ASSERT_EQ(H->GetCount(), 5);
  try {
    // The cell holds a tag-1 record that declares 5 bytes but has none, so it is refused with
    // SWrongDatFormat.
    H->LoadFromFile(WriteFile(Dir, "bad.dat", test::ValabArchive(0, test::ValabCell('1', Rec(1, "", 5)))));
    ADD_FAILURE() << "no error";
  } catch (const EValab2000DataError& E) {
    EXPECT_EQ(E.Message(), SWrongDatFormat);
  }
  // The failed load also dropped the five curves offered by the previous successful load.
  EXPECT_EQ(H->GetCount(), 0);
  // A file that cannot be opened raises the stream error rather than the archive reader's error.
  EXPECT_THROW(H->LoadFromFile(Dir.File("missing.dat")), EStreamError);
}

}  // namespace
}  // namespace vlx
