// STA archives: the layout written here byte by byte, read through the handler and into the model;
// malformed archives refused with the reader's messages.
#include "ArchiveWriter.h"
#include "FileFixture.h"
#include "UARHFile.h"
#include "UARHImportHandler.h"
#include "UStreams.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace vlx {
namespace {

using test::ARHArchive;
using test::TARHSpec;

// Copies each char into a uint8_t. Chars above 0x7F keep their bit pattern, so archives assembled
// byte by byte in a std::string reach the reader unchanged.
std::vector<uint8_t> AsBytes(const std::string& S) { return {S.begin(), S.end()}; }

// Writes the bytes to AName inside the temporary directory and returns the full path, which is
// what CanHandle and LoadFromFile take.
std::string WriteFile(const test::TTempDir& ADir, const std::string& AName, const std::string& ABytes) {
  const std::string F = ADir.File(AName);
  test::SetFileBytes(F, AsBytes(ABytes));
  return F;
}

// Parses an archive held in memory by constructing the store from a memory stream; a malformed
// archive makes the constructor throw EARHFile.
TARHDataStore ReadBytes(const std::string& ABytes) {
  TMemoryStream S(AsBytes(ABytes));
  return TARHDataStore(S);
}

// Returns the message of the EARHFile raised while parsing, or the literal "no error" when parsing
// succeeds. Any other exception type escapes and fails the test.
std::string ReadError(const std::string& ABytes) {
  try {
    ReadBytes(ABytes);
  } catch (const EARHFile& E) {
    return E.Message();
  }
  return "no error";
}

TEST(ARHImport, HandlerOffersEveryStoredCurveByCellAndKind) {
  TARHSpec A;
  // Slots share cell and kind (1, 0), so they become curve 0 and curve 1 of one experiment, in
  // slot order.
  A.Slots = {test::ARHSlot(1, 0, 1, {10, -20, 30}, 2, -500),  // cell 1, background
             test::ARHSlot(1, 0, 3, {}),                    // an empty slot is still a curve
             test::ARHSlot(1, 1, 8, {7}, 5, 1000),
             test::ARHSlot(2, 0, 1, {1, 2}),
             test::ARHSlot(3, 3, 8, {INT_MIN, INT_MAX}, 255)};
  test::TTempDir Dir;
  const std::string File = WriteFile(Dir, "a.arh", ARHArchive(A));
  auto H = CreateARHImportHandler();
  EXPECT_EQ(H->GetDescription(), "STA archive");
  EXPECT_EQ(H->GetFileMask(), "*.arh");
  // The handler has no parameter page, unlike the CSV handler.
  EXPECT_EQ(H->GetFrame(), nullptr);
  // ASSERT, because loading an archive the handler refuses would make every check below
  // meaningless.
  ASSERT_TRUE(H->CanHandle(File));
  H->LoadFromFile(File);

  struct TExpected {
    const char* Name;
    const char* ExpName;
    int32_t ExpIndex;
    std::vector<double> X, Y;
  };
  // X is (Start + i * Step) / 1000; for example, start -500 and step 2 give -0.5, -0.498, -0.496.
  // Without step and start, X is 0, 0.001 and so on. In these cases ExpIndex is (cell - 1) * 4 +
  // kind; for example, cell 3 with kind 3 gives 11.
  const std::vector<TExpected> Expected = {
      {"Cell 1, background, curve 0", "Cell 1, background", 0, {-0.5, -0.498, -0.496}, {10, -20, 30}},
      {"Cell 1, background, curve 1", "Cell 1, background", 0, {}, {}},
      {"Cell 1, sample, curve 0", "Cell 1, sample", 1, {1.0}, {7}},
      {"Cell 2, background, curve 0", "Cell 2, background", 4, {0.0, 0.001}, {1, 2}},
      {"Cell 3, second addition, curve 0", "Cell 3, second addition", 11, {0.0, 0.255}, {-2147483648.0, 2147483647.0}},
  };
  ASSERT_EQ(H->GetCount(), static_cast<int>(Expected.size()));
  for (size_t I = 0; I < Expected.size(); ++I) {
    SCOPED_TRACE(Expected[I].Name);
    IDataCurveImport* C = H->GetCurves(static_cast<int>(I));
    EXPECT_EQ(C->GetName(), Expected[I].Name);
    EXPECT_EQ(C->GetExpName(), Expected[I].ExpName);
    EXPECT_EQ(C->GetExpIndex(), Expected[I].ExpIndex);
    const TDataCurvePointsXY* P = C->GetCurveSource();
    // ASSERT on the count, so the inner loop never indexes past the expected vectors.
    ASSERT_EQ(P->Count(), static_cast<int32_t>(Expected[I].Y.size()));
    for (int32_t K = 0; K < P->Count(); ++K) {
      EXPECT_DOUBLE_EQ(P->X()->Item(K), Expected[I].X[static_cast<size_t>(K)]);
      // Y is compared exactly: the stored integers, INT_MIN and INT_MAX included, come back as
      // doubles without scaling.
      EXPECT_EQ(P->Y()->Item(K), Expected[I].Y[static_cast<size_t>(K)]);
    }
  }
  // Loading again replaces the offered curves.
  const std::string Single = WriteFile(Dir, "b.arh", ARHArchive(test::ARHWithSlots({test::ARHSlot(2, 0, 1, {5})})));
  H->LoadFromFile(Single);
  // One curve, not six: the earlier list was dropped rather than appended to.
  ASSERT_EQ(H->GetCount(), 1);
  EXPECT_EQ(H->GetCurves(0)->GetName(), "Cell 2, background, curve 0");
  EXPECT_EQ(H->GetCurves(0)->GetExpIndex(), 4);
}

TEST(ARHImport, ModelKeepsSettingsAndTheXGrid) {
  TARHSpec A;
  A.NameRaz = "\xCC\xE5\xE4\xFC";  // "Медь" in Windows-1251
  A.RegistrNumber = "N-17";
  A.MassaNav = 0.25;
  // The start is one below INT_MAX, so point 2 (start + 2 * 3) lies past the 32-bit range.
  A.Slots = {test::ARHSlot(1, 2, 2, {1, 2, 3}, 3, INT_MAX - 1)};
  const TARHDataStore Store = ReadBytes(ARHArchive(A));
  // 2 is the version the reader accepts; versions 1 and 3 are refused in other tests.
  EXPECT_EQ(Store.Version(), 2);
  // The name comes back as UTF-8, converted from the archive's single-byte encoding.
  EXPECT_EQ(Store.CombiTras().NameRaz(), "\xD0\x9C\xD0\xB5\xD0\xB4\xD1\x8C");
  EXPECT_EQ(Store.CombiTras().RegistrNumber(0), "N-17");
  EXPECT_EQ(Store.CombiTras().MassaNav(0), 0.25);
  EXPECT_EQ(Store.Razmetka()[0], 'r');
  // Three cells, although only cell 1 holds a slot.
  ASSERT_EQ(Store.CellsCount(), 3);
  const IVAExperiment& E = Store.GetCell(1).GetExperiment(2);
  ASSERT_EQ(E.GetCount(), 1);
  const IVACurve& C = E.GetCurve(0);
  // Start + i * Step passes the Integer range: computed in 64 bits, not wrapped.
  EXPECT_DOUBLE_EQ(C.GetX(2), (double(INT_MAX) - 1 + 6) / 1000);
  EXPECT_EQ(C.GetY(2), 3);
  // -1 and 3 are the indices just outside a three-point curve. Both GetX and GetY throw, and the X
  // message carries the index.
  for (const int32_t Bad : {-1, 3}) {
    try {
      C.GetX(Bad);
      ADD_FAILURE() << "no error for " << Bad;
    } catch (const EARHFile& Ex) {
      EXPECT_EQ(Ex.Message(), "Point index out of bounds (" + std::to_string(Bad) + ")");
    }
    EXPECT_THROW(C.GetY(Bad), EARHFile);
  }
}

TEST(ARHImport, MalformedArchivesAreRefused) {
  const TARHSpec Good = test::ARHWithSlots({test::ARHSlot(1, 0, 1, {1, 2, 3}), test::ARHSlot(3, 3, 8, {4})});
  // Builds an archive from a copy of Good with one change applied, so each case differs from the
  // valid archive in one place only.
  auto With = [&](auto AChange) {
    TARHSpec A = Good;
    AChange(A);
    return ARHArchive(A);
  };
  const std::string Valid = ARHArchive(Good);
  struct TCase {
    const char* What;
    std::string Bytes;
    const char* Message;
  };
  std::vector<TCase> Cases = {
      {"version 1", With([](TARHSpec& A) { A.Version = 1; }), SARHWrongVersion},
      {"one byte after the last slot", Valid + 'x', SARHWrongFormat},
      {"2001 samples", With([](TARHSpec& A) { A.Slots[0].LenGr = 2001; }), SARHWrongFormat},
      {"65535 samples", With([](TARHSpec& A) { A.Slots[1].LenGr = 65535; }), SARHWrongFormat},
      {"empty file", "", SARHWrongFormat},
  };
  // Each of the nine length fields is raised by one in its own archive, and every such archive is
  // refused.
  for (int L = 0; L < 9; ++L)
    Cases.push_back({"length field", With([L](TARHSpec& A) { A.Lengths[L] += 1; }), SARHWrongFormat});
  // Skipped blocks whose length is 2^31, 2^32 - 1 or just past the end.
  const size_t BlockAt = 1 + 4 + 876 + 4 + 5400;
  for (const uint32_t N : {0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu, 4u}) {
    std::string B = Valid;
    const std::string Len = test::LE(N, 4);
    // Replaces exactly four bytes in place, so the file size stays that of the valid archive and
    // only the length is wrong.
    B.replace(BlockAt, 4, Len);
    Cases.push_back({"block length", B, SARHWrongFormat});
  }
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    EXPECT_EQ(ReadError(C.Bytes), C.Message);
  }
  // Cut at every length: each prefix is refused.
  for (size_t N = 0; N < Valid.size(); ++N) {
    const std::string Message = ReadError(Valid.substr(0, N));
    if (Message != SARHWrongFormat) FAIL() << "prefix of " << N << " bytes: " << Message;
  }
  // The untouched archive parses, so each refusal above comes from its change alone.
  EXPECT_EQ(ReadError(Valid), "no error");
}

TEST(ARHImport, HandlerRefusesOtherFilesWithoutRaising) {
  test::TTempDir Dir;
  // An empty file, text, an archive of another format, and a valid archive cut at 6000 bytes.
  const std::vector<std::pair<std::string, std::string>> Files = {
      {"empty.arh", ""},
      {"text.csv", "x;y\n1;2\n"},
      {"valab.dat", test::ValabArchive(0, "")},
      {"short.arh", ARHArchive({}).substr(0, 6000)},
  };
  auto H = CreateARHImportHandler();
  // CanHandle answers false and throws nothing, even for a cut archive of the right kind.
  for (const auto& [Name, Bytes] : Files) EXPECT_FALSE(H->CanHandle(WriteFile(Dir, Name, Bytes))) << Name;
  // A path that does not exist and a directory are refused the same way.
  EXPECT_FALSE(H->CanHandle(Dir.File("missing.arh")));
  EXPECT_FALSE(H->CanHandle(Dir.Path()));
  // An archive written from a default spec, with no slots, is still accepted.
  EXPECT_TRUE(H->CanHandle(WriteFile(Dir, "empty-slots.arh", ARHArchive({}))));
  // Loading a refused file passes the reader's error on and leaves no curve offered.
  H->LoadFromFile(WriteFile(Dir, "one.arh", ARHArchive(test::ARHWithSlots({test::ARHSlot(1, 0, 1, {1})}))));
  // A curve is loaded first, so the check after the failed load shows that the list was cleared.
  ASSERT_EQ(H->GetCount(), 1);
  try {
    TARHSpec Bad;
    Bad.Version = 3;
    H->LoadFromFile(WriteFile(Dir, "bad.arh", ARHArchive(Bad)));
    ADD_FAILURE() << "no error";
  } catch (const EARHFile& E) {
    EXPECT_EQ(E.Message(), SARHWrongVersion);
  }
  // The failed load left no curve from the earlier file.
  EXPECT_EQ(H->GetCount(), 0);
  // A file that cannot be opened raises the stream's error, not EARHFile, whereas CanHandle just
  // answers false.
  EXPECT_THROW(H->LoadFromFile(Dir.File("missing.arh")), EStreamError);
}

}  // namespace
}  // namespace vlx
