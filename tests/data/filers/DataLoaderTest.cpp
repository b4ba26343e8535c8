// Document files: every variant written and read back as the same tree, format detection, the
// loader's errors, the file information alone, and saves that fail leaving the old file as it was.
#include "DocFixture.h"
#include "ExpectError.h"
#include "FileFixture.h"
#include "UDataLoader.h"
#include "UGZFiler.h"
#include "UGzip.h"
#include "UStreams.h"
#include "UVlxReadWrite.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vlx::test {
namespace {

struct TVariant {
  TFileFormatType Type;
  const char* Name;
};

const TVariant Variants[] = {{TFileFormatType::fftBIN, "doc.vlx"},
                             {TFileFormatType::fftXML, "doc.vlxx"},
                             {TFileFormatType::fftBINGZ, "doc.vlxz"},
                             {TFileFormatType::fftXMLGZ, "doc.vlxxz"}};

// The errors recorded on the curve zones and averages, one line each.
std::string ProcessingErrors(TDataStore& S) {
  std::string Errors;
  for (int Z = 0; Z < S.Zones()->Count(); ++Z)
    for (int E = 0; E < S.Zones()->Items(Z)->ExpZoneList()->Count(); ++E) {
      TDataCurveZoneList& L = *S.Zones()->Items(Z)->ExpZoneList()->Items(E)->CurvesZone();
      for (int C = -1; C < L.Count(); ++C) {
        const TDataCurveZone& CZ = C < 0 ? *L.CurveAverage() : *L.Items(C);
        if (CZ.ErrorState() != etNoError || !CZ.PeakFrameParams()) Errors += CZ.ErrorMessage() + "\n";
      }
    }
  return Errors;
}

TEST(DataLoaderTest, RichDocumentIsFullyProcessed) {
  auto S = MakeRichDocument();
  EXPECT_EQ(ProcessingErrors(*S), "");
}

// A clock on a whole second: XML keeps date-times to the second.
class TWholeSecondClock {
public:
  TWholeSecondClock() { SetDataClock([] { return 46000.5; }); }
  ~TWholeSecondClock() { SetDataClock({}); }
};

TEST(DataLoaderTest, EveryVariantRoundTripsAProcessedDocument) {
  TWholeSecondClock Clock;
  TTempDir Dir;
  for (const TVariant& V : Variants) {
    SCOPED_TRACE(V.Name);
    auto S = MakeRichDocument();
    S->FileInfo()->SetFormatType(V.Type);
    S->SetDataSaved(false);
    S->WriteToFile(Dir.File(V.Name));
    EXPECT_TRUE(S->DataSaved());
    EXPECT_FALSE(S->FileInfo()->FirstSave());
    auto R = TDataStore::ReadFromFile(Dir.File(V.Name), false);
    EXPECT_EQ(R->FileInfo()->FormatType(), V.Type) << "the next save writes the same variant";
    EXPECT_EQ(R->FileInfo()->FormatVersion(), DataFormatVersion);
    EXPECT_TRUE(R->DataSaved());
    // The file information was stamped by the save, on the document and in the file alike. XML keeps
    // 15 significant digits (14 in arrays): its first reading is the tree the XML variants hold from
    // then on, which the next round keeps exactly.
    const bool Text = V.Type == TFileFormatType::fftXML || V.Type == TFileFormatType::fftXMLGZ;
    if (!Text) {
      EXPECT_EQ(StoreBytes(*R), StoreBytes(*S));
    }
    // Saved again from what was read: the same file (the stamp aside, which moves on).
    R->WriteToFile(Dir.File(std::string("again-") + V.Name));
    auto R2 = TDataStore::ReadFromFile(Dir.File(std::string("again-") + V.Name), false);
    EXPECT_EQ(R2->FileInfo()->FormatType(), V.Type);
    EXPECT_EQ(StoreBytes(*R2), StoreBytes(*R));
    EXPECT_EQ(ProcessingErrors(*R2), "");
    EXPECT_EQ(R2->Zones()->Items(1)->ExpZoneList()->Items(2)->CurvesZone()->Items(3)->PeakFrameParams()->CopyToRecord().X_f,
              R->Zones()->Items(1)->ExpZoneList()->Items(2)->CurvesZone()->Items(3)->PeakFrameParams()->CopyToRecord().X_f);
  }
  EXPECT_EQ(Dir.Names().size(), 2 * std::size(Variants)) << "no temporary file left behind";
}

TEST(DataLoaderTest, FilterStringsOfTheDocumentFiles) {
  const TDataStore S;
  EXPECT_EQ(S.ReadersFilter(),
            "All supported formats (*.vlx;*.vlx;*.vlxx;*.vlxz;*.vlxxz)|*.vlx;*.vlx;*.vlxx;*.vlxz;*.vlxxz|"
            "VELORIX binary data file (*.vlx)|*.vlx|VELORIX binary data file (*.vlx)|*.vlx|"
            "VELORIX XML data file (*.vlxx)|*.vlxx|VELORIX binary gzip data file (*.vlxz)|*.vlxz|"
            "VELORIX XML gzip data file (*.vlxxz)|*.vlxxz|Any file (*.*)|*.*");
  EXPECT_EQ(S.WritersFilter(),
            "VELORIX binary data file (*.vlx)|*.vlx|VELORIX XML data file (*.vlxx)|*.vlxx|"
            "VELORIX binary gzip data file (*.vlxz)|*.vlxz|VELORIX XML gzip data file (*.vlxxz)|*.vlxxz");
  for (int I = 0; I < 4; ++I) EXPECT_EQ(S.WritersFilterTypeToIndex(S.WritersFilterIndexToType(I)), I);
  EXPECT_EQ(S.WritersFilterIndexToType(3), TFileFormatType::fftXMLGZ);
  // Any other data object offers the generic variants.
  const TDataFileInfo Other;
  EXPECT_EQ(Other.WritersFilter(),
            "Binary data file (*.dat)|*.dat|XML data file (*.xml)|*.xml|GZip Binary data file (*.bingz)|*.bingz|"
            "GZip XML data file (*.xmlgz)|*.xmlgz");
}

// Each variant is recognised by its content whatever its name says; the compressed binary variant keeps
// the older signature inside its gzip member.
TEST(DataLoaderTest, DetectionByContent) {
  TTempDir Dir;
  auto S = MakeRichDocument();
  for (const TVariant& V : Variants) {
    SCOPED_TRACE(V.Name);
    S->FileInfo()->SetFormatType(V.Type);
    const std::string Name = Dir.File(std::string("misnamed-") + V.Name + ".dat");
    S->WriteToFile(Name);
    EXPECT_EQ(ReadFileInfo(Name, false)->FormatType(), V.Type);
    TFileStream F(Name, TFileStream::fmOpenRead);
    const TDataReaderClass* Reader = S->GetReaderCanHandle(F);
    ASSERT_NE(Reader, nullptr);
    EXPECT_EQ(Reader->FilerInfo().FormatType, V.Type);
  }
  // Inside the gzip member of the binary variant: the older signature.
  S->FileInfo()->SetFormatType(TFileFormatType::fftBINGZ);
  TMemoryStream Packed;
  S->WriteToStream(Packed);
  TMemoryStream Plain;
  Packed.SetPosition(0);
  GzipDecompress(Packed, Plain);
  const std::vector<uint8_t> Inner = Plain.Bytes();
  EXPECT_EQ(std::string(Inner.begin() + 1, Inner.begin() + 19), "VELORIX Data File#");
  // A gzip member around a foreign signature, and around a generic binary stream: no document.
  std::vector<uint8_t> Foreign(Inner);
  std::copy_n("OTHERPROG Data v1#", 18, Foreign.begin() + 1);
  TMemoryStream ForeignPlain(Foreign), ForeignPacked;
  GzipWriteMember(ForeignPlain, ForeignPacked);
  SetFileBytes(Dir.File("foreign.vlxz"), ForeignPacked.Bytes());
  ExpectError<EDataLoader>([&] { TDataStore::ReadFromFile(Dir.File("foreign.vlxz"), false); },
                           "Reading error: unknown format for file foreign.vlxz");
}

std::string Text(const std::vector<uint8_t>& ABytes) { return {ABytes.begin(), ABytes.end()}; }
std::vector<uint8_t> Bytes(const std::string& AText) { return {AText.begin(), AText.end()}; }

// Damaged and hostile files: each a clear error naming the file, nothing loaded, nothing fetched or
// expanded. Detection answers false on any error of its own, so what no reader accepts is an unknown
// format; what a reader accepts and then cannot read fails with that reader's error.
TEST(DataLoaderTest, DamagedAndHostileFilesAreClearErrors) {
  TTempDir Dir;
  auto S = MakeRichDocument();
  S->FileInfo()->SetFormatType(TFileFormatType::fftBINGZ);
  S->WriteToFile(Dir.File("good.vlxz"));
  const std::vector<uint8_t> Gz = FileBytes(Dir.File("good.vlxz"));
  std::vector<uint8_t> Truncated(Gz.begin(), Gz.begin() + static_cast<ptrdiff_t>(Gz.size() / 2));
  std::vector<uint8_t> BadTrailer(Gz);
  BadTrailer[BadTrailer.size() - 6] ^= 0x40;  // the CRC-32 of the content
  std::vector<uint8_t> BadLength(Gz);
  BadLength[BadLength.size() - 1] ^= 0x01;
  // An entity that would pull a local file in, and a DTD that would define it.
  SetFileBytes(Dir.File("secret.txt"), Bytes("LEAKED"));
  SetFileBytes(Dir.File("evil.dtd"), Bytes("<!ENTITY e SYSTEM \"" + Dir.File("secret.txt") + "\">"));
  const std::string Author = "<dataauthor type=\"string\" typeid=\"20\">&e;</dataauthor>";
  const std::string Root = "<velorix type=\"TDataStore\" typeid=\"10001\">";
  const std::string ExternalEntity = "<!DOCTYPE velorix [<!ENTITY e SYSTEM \"" + Dir.File("secret.txt") + "\">]>" +
                                     Root + Author + "</velorix>";
  const std::string ExternalDtd = "<!DOCTYPE velorix SYSTEM \"" + Dir.File("evil.dtd") + "\">" + Root + Author + "</velorix>";
  const std::string NetworkDtd = "<!DOCTYPE velorix SYSTEM \"http://127.0.0.1:9/x.dtd\">" + Root + "</velorix>";

  struct TCase {
    const char* Name;
    std::vector<uint8_t> Content;
    std::string Message;  // empty: the reader's own EDataReadWrite; "loads": an empty document loads
  };
  const std::string Unknown = "Reading error: unknown format for file ";
  const TCase Cases[] = {
      {"truncated.vlxz", Truncated, Unknown + "truncated.vlxz"},
      {"trailer.vlxz", BadTrailer, Unknown + "trailer.vlxz"},
      {"length.vlxz", BadLength, Unknown + "length.vlxz"},
      {"entity.vlxx", Bytes(ExternalEntity), Unknown + "entity.vlxx"},
      {"dtd.vlxx", Bytes(ExternalDtd), Unknown + "dtd.vlxx"},
      // The DTD is neither fetched nor used: the document itself loads.
      {"network.vlxx", Bytes(NetworkDtd), "loads"},
      {"other-root.vlxx", Bytes("<other type=\"TDataStore\" typeid=\"5\"/>"), Unknown + "other-root.vlxx"},
      // Another root name with the document's class identifier is accepted by detection, as older
      // files may have been written that way, but the document's own root is not there to read.
      {"other-root-id.vlxx", Bytes("<datastore type=\"TDataStore\" typeid=\"10001\"/>"), ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetFileBytes(Dir.File(C.Name), C.Content);
    try {
      auto R = TDataStore::ReadFromFile(Dir.File(C.Name), false);
      EXPECT_EQ(C.Message, "loads");
      EXPECT_EQ(R->DataAuthor(), "");
      EXPECT_EQ(R->ExpSource()->Count(), 0);
    } catch (const EDataLoader& E) {
      EXPECT_EQ(E.Message(), C.Message);
    } catch (const EDataReadWrite& E) {
      EXPECT_EQ(C.Message, "") << E.Message();
    }
  }
  // The gzip layer's own error where the gzip reader is used on damaged data directly.
  TMemoryStream M(BadTrailer);
  TVlxBINGZReader Reader(&M);
  TDataStore Untouched;
  ExpectError<EGzipError>([&] { Reader.ReadRoot(&Untouched, false); }, "gzip: CRC failed, data are damaged");
  EXPECT_EQ(Untouched.ExpSource()->Count(), 0);
}

// A file written by a later version: its file information says so, and the caller can warn.
TEST(DataLoaderTest, FileInfoOfALaterFormatVersion) {
  TTempDir Dir;
  auto S = MakeRichDocument();
  S->FileInfo()->SetFormatType(TFileFormatType::fftXML);
  S->WriteToFile(Dir.File("later.vlxx"));
  std::string Xml = Text(FileBytes(Dir.File("later.vlxx")));
  const std::string Current = "<formatversion type=\"cardinal\" typeid=\"31\">11</formatversion>";
  const size_t At = Xml.find(Current);
  ASSERT_NE(At, std::string::npos);
  Xml.replace(At, Current.size(), "<formatversion type=\"cardinal\" typeid=\"31\">12</formatversion>");
  SetFileBytes(Dir.File("later.vlxx"), Bytes(Xml));
  auto Info = ReadFileInfo(Dir.File("later.vlxx"), false);
  EXPECT_EQ(Info->FormatVersion(), 12u);
  EXPECT_EQ(Info->FormatType(), TFileFormatType::fftXML);
  EXPECT_EQ(Info->ProgramVersion(), S->FileInfo()->ProgramVersion());
}

TEST(DataLoaderTest, BinaryDocumentStartsWithItsSignature) {
  TTempDir Dir;
  auto S = MakeRichDocument();
  S->FileInfo()->SetFormatType(TFileFormatType::fftBIN);
  S->WriteToFile(Dir.File("a.vlx"));
  const std::vector<uint8_t> Bytes = FileBytes(Dir.File("a.vlx"));
  ASSERT_GT(Bytes.size(), 19u);
  EXPECT_EQ(Bytes[0], 18);
  EXPECT_EQ(std::string(Bytes.begin() + 1, Bytes.begin() + 19), "VELORIX Data v11+#");
  auto Info = ReadFileInfo(Dir.File("a.vlx"), false);
  EXPECT_EQ(Info->FormatVersion(), 11u);
  EXPECT_EQ(Info->FormatType(), TFileFormatType::fftBIN);
  EXPECT_EQ(Info->CreationDate(), S->FileInfo()->CreationDate());
  EXPECT_EQ(Info->LastModificationDate(), S->FileInfo()->LastModificationDate());
  EXPECT_EQ(Info->ProgramVersion(), S->FileInfo()->ProgramVersion());
}

TEST(DataLoaderTest, UnknownContentIsReportedWithTheBareFileName) {
  TTempDir Dir;
  const std::vector<uint8_t> Foreign = {'P', 'K', 3, 4, 0, 0, 0, 0, 'n', 'o', 't', ' ', 'a', ' ', 'd', 'o', 'c'};
  SetFileBytes(Dir.File("foreign.vlx"), Foreign);
  SetFileBytes(Dir.File("empty.vlx"), {});
  for (const char* Name : {"foreign.vlx", "empty.vlx"}) {
    SCOPED_TRACE(Name);
    ExpectError<EDataLoader>([&] { TDataStore::ReadFromFile(Dir.File(Name), false); },
                             std::string("Reading error: unknown format for file ") + Name);
    ExpectError<EDataLoader>([&] { ReadFileInfo(Dir.File(Name), false); },
                             std::string("Reading error: unknown format for file ") + Name);
  }
  TMemoryStream M(Foreign);
  ExpectError<EDataLoaderUnknownStreamFormat>([&] { TDataStore::ReadFromStream(M, false); },
                                              "Reading error: unknown stream format");
  // A file that cannot be opened: the stream's own error.
  EXPECT_THROW(TDataStore::ReadFromFile(Dir.File("missing.vlx"), false), EStreamError);
}

TEST(DataLoaderTest, ChangedByteIsAChecksumErrorUnlessIgnored) {
  TTempDir Dir;
  auto S = MakeRichDocument();
  S->FileInfo()->SetFormatType(TFileFormatType::fftBIN);
  S->WriteToFile(Dir.File("a.vlx"));
  std::vector<uint8_t> Bytes = FileBytes(Dir.File("a.vlx"));
  // A byte of a curve point's mantissa: still a well-formed document, only the checksum tells.
  const size_t At = Bytes.size() - 3;
  Bytes[At] ^= 0x01;
  SetFileBytes(Dir.File("a.vlx"), Bytes);
  ExpectError<EDataLoaderCRC>([&] { TDataStore::ReadFromFile(Dir.File("a.vlx"), false); },
                              "Error: wrong CRC32, file corrupted");
  ExpectError<EDataLoaderCRC>([&] { ReadFileInfo(Dir.File("a.vlx"), false); }, "Error: wrong CRC32, file corrupted");
  auto R = TDataStore::ReadFromFile(Dir.File("a.vlx"), true);
  EXPECT_EQ(R->ExpSource()->Count(), 3);
  EXPECT_EQ(ReadFileInfo(Dir.File("a.vlx"), true)->LastModificationDate(), S->FileInfo()->LastModificationDate());
}

TEST(DataLoaderTest, UnknownFormatTypeWritesNothing) {
  TTempDir Dir;
  const std::string Name = Dir.File("kept.vlx");
  SetFileBytes(Name, {1, 2, 3});
  auto S = MakeRichDocument();
  S->FileInfo()->SetFormatType(TFileFormatType::fftUNKNOWN);
  S->SetDataSaved(false);
  ExpectError<EDataLoader>([&] { S->WriteToFile(Name); }, "Writing error: unknown format for file kept.vlx");
  EXPECT_EQ(FileBytes(Name), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(S->DataSaved());
  TMemoryStream M;
  ExpectError<EDataLoaderUnknownStreamFormat>([&] { S->WriteToStream(M); }, "Writing error: unknown stream format");
  EXPECT_EQ(M.Size(), 0);
  EXPECT_EQ(Dir.Names(), (std::vector<std::string>{"kept.vlx"}));
}

// A writer that gives up halfway through the file.
class TFailingWriter : public TVlxBINWriter {
public:
  using TVlxBINWriter::TVlxBINWriter;
  int32_t WriteRoot(TDataObject* ARoot) override {
    const uint8_t Half[] = {18, 'V', 'E', 'L'};
    Stream().WriteBuffer(Half, sizeof Half);
    (void)ARoot;
    throw EStreamError(SStreamWriteError);
  }
};

const TDataWriterClass& FailingWriterClass() {
  static const TDataWriterClass Class{&TVlxBINWriter::ClassFilerInfo,
                                      [](TStream* AStream) -> std::unique_ptr<TDataWriter> {
                                        return std::make_unique<TFailingWriter>(AStream);
                                      }};
  return Class;
}

class TFailingStore : public TDataStore {
public:
  std::vector<const TDataWriterClass*> Writers() const override { return {&FailingWriterClass()}; }
};

TEST(DataLoaderTest, FailedSaveLeavesThePreviousFileAndTheDocumentAsTheyWere) {
  TTempDir Dir;
  const std::string Name = Dir.File("doc.vlx");
  auto Old = MakeRichDocument();
  Old->FileInfo()->SetFormatType(TFileFormatType::fftBIN);
  Old->WriteToFile(Name);
  const std::vector<uint8_t> Before = FileBytes(Name);

  TFailingStore S;
  S.FileInfo()->SetFormatType(TFileFormatType::fftBIN);
  S.SetDataSaved(false);
  const double Modified = S.FileInfo()->LastModificationDate();
  EXPECT_THROW(S.WriteToFile(Name), EStreamError);
  EXPECT_EQ(FileBytes(Name), Before);
  EXPECT_EQ(Dir.Names(), (std::vector<std::string>{"doc.vlx"})) << "no temporary file left behind";
  EXPECT_FALSE(S.DataSaved());
  EXPECT_TRUE(S.FileInfo()->FirstSave());
  EXPECT_EQ(S.FileInfo()->LastModificationDate(), Modified);
}

// Exits with 3 when the save failed with a stream error and left the document unsaved.
[[noreturn]] void SaveWithFileSizeLimit(const std::string& AName, rlim_t ALimit) {
  auto S = MakeRichDocument();
  S->FileInfo()->SetFormatType(TFileFormatType::fftBIN);
  S->SetDataSaved(false);
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit Limit{ALimit, ALimit};
  setrlimit(RLIMIT_FSIZE, &Limit);
  try {
    S->WriteToFile(AName);
  } catch (const EStreamError&) {
    std::_Exit(S->DataSaved() ? 4 : 3);
  }
  std::_Exit(0);
}

TEST(DataLoaderTest, FullDiskLeavesThePreviousFile) {
  TTempDir Dir;
  const std::string Name = Dir.File("doc.vlx");
  SetFileBytes(Name, std::vector<uint8_t>(100, 7));
  // In a child process: the file size limit stands for a disk that fills up during the save.
  EXPECT_EXIT(SaveWithFileSizeLimit(Name, 4096), testing::ExitedWithCode(3), "");
  EXPECT_EQ(FileBytes(Name), std::vector<uint8_t>(100, 7));
  EXPECT_EQ(Dir.Names(), (std::vector<std::string>{"doc.vlx"}));
}

// Exits with 0 when the save succeeded and marked the document saved, with 3 when it failed with a
// stream error and left the document unsaved. Root may write any file: the save runs as an
// unprivileged user.
[[noreturn]] void SaveAsUser(const std::string& AName) {
  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(5);
  auto S = MakeRichDocument();
  S->FileInfo()->SetFormatType(TFileFormatType::fftBIN);
  S->SetDataSaved(false);
  try {
    S->WriteToFile(AName);
  } catch (const EStreamError&) {
    std::_Exit(S->DataSaved() ? 4 : 3);
  }
  std::_Exit(S->DataSaved() ? 0 : 4);
}

TEST(DataLoaderTest, WriteProtectedFileIsNotReplaced) {
  TTempDir Dir;
  ASSERT_EQ(::chmod(Dir.Path().c_str(), 0777), 0);
  const std::string Name = Dir.File("kept.vlx");
  SetFileBytes(Name, {1, 2, 3});
  ASSERT_EQ(::chmod(Name.c_str(), 0444), 0);
  // The folder takes new files from that user; the protected file is refused as writing it would be.
  EXPECT_EXIT(SaveAsUser(Dir.File("new.vlx")), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(SaveAsUser(Name), testing::ExitedWithCode(3), "");
  EXPECT_EQ(FileBytes(Name), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(Dir.Names(), (std::vector<std::string>{"kept.vlx", "new.vlx"}));
}

TEST(DataLoaderTest, SavesUnderTheLongestFileName) {
  TTempDir Dir;
  const std::string Name = Dir.File(std::string(NAME_MAX - 4, 'd') + ".vlx");
  auto S = MakeRichDocument();
  S->FileInfo()->SetFormatType(TFileFormatType::fftBIN);
  S->WriteToFile(Name);
  EXPECT_EQ(TDataStore::ReadFromFile(Name, false)->ExpSource()->Count(), 3);
  EXPECT_EQ(Dir.Names().size(), 1u);
}

TEST(DataLoaderTest, SaveKeepsLinksAndPermissions) {
  TTempDir Dir;
  const std::string Real = Dir.File("real.vlx");
  const std::string Link = Dir.File("link.vlx");
  SetFileBytes(Real, {0});
  ASSERT_EQ(::chmod(Real.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real.vlx", Link.c_str()), 0);
  auto S = MakeRichDocument();
  S->FileInfo()->SetFormatType(TFileFormatType::fftBIN);
  S->WriteToFile(Link);
  EXPECT_TRUE(std::filesystem::is_symlink(Link));
  struct stat Info {};
  ASSERT_EQ(::stat(Real.c_str(), &Info), 0);
  EXPECT_EQ(Info.st_mode & 0777, 0640u);
  EXPECT_EQ(TDataStore::ReadFromFile(Real, false)->ExpSource()->Count(), 3);
  // A link to a file not there yet: the file is created where the link points.
  const std::string Dangling = Dir.File("dangling.vlx");
  ASSERT_EQ(::symlink("later.vlx", Dangling.c_str()), 0);
  S->WriteToFile(Dangling);
  EXPECT_TRUE(std::filesystem::is_symlink(Dangling));
  EXPECT_EQ(TDataStore::ReadFromFile(Dir.File("later.vlx"), false)->ExpSource()->Count(), 3);
}

}  // namespace
}  // namespace vlx::test
