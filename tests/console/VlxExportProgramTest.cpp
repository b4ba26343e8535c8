// The built vlxexport run as a user runs it: command lines, what it prints, its exit code, and what
// it leaves in the folder.
#include "FileFixture.h"
#include "ProcessRunner.h"
#include "UDataStore.h"
#include "UDataZones.h"
#include "UFormat.h"
#include "UVelorixConsole.h"
#include "UVersion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vlx::test {
namespace {

namespace fs = std::filesystem;

// Writes exactly the bytes of AText, with no newline translation.
void WriteText(const std::string& AFileName, const std::string& AText) {
  std::ofstream(AFileName, std::ios::binary) << AText;
}

// Returns the whole file byte for byte, so that outputs can be compared exactly.
std::string ReadText(const std::string& AFileName) {
  const std::vector<uint8_t> Bytes = FileBytes(AFileName);
  return std::string(Bytes.begin(), Bytes.end());
}

// The output is "author=" followed by ";zone=<name>" for each zone. XSLT drops whitespace-only
// text between instructions, so the result has no line breaks and equals ZoneNames built in SetUp.
constexpr char NamesSheet[] = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="text" encoding="UTF-8"/>
<xsl:template match="/">author=<xsl:value-of select="/velorix/dataauthor"/>
<xsl:for-each select="/velorix/zones/listitem">;zone=<xsl:value-of select="name"/></xsl:for-each>
</xsl:template>
</xsl:stylesheet>
)";

// The extension also serves as the filter's name and in its descriptions; FilterInfo rebuilds the
// same texts to match the printed summary. ASheet is a file name relative to the filter.
std::string Filter(const std::string& ASheet, const std::string& AOutExt) {
  return "<?xml version=\"1.0\"?>\n<velorix-export><name>" + AOutExt + "</name><description>Test filter " + AOutExt +
         "</description><output-extention>" + AOutExt + "</output-extention><out-ext-description>" + AOutExt +
         " file</out-ext-description><transform><xsl-transform>" + ASheet +
         "</xsl-transform></transform></velorix-export>\n";
}

// A folder with documents and filters: doc1.vlx and doc2.vlx (binary), doc2.vlxx (the same
// document as XML), broken.vlx (not a document); names.vxf (zone names as text, ".txt"), nosheet.vxf
// (names a style sheet that is not there), notafilter.vxf.
class VlxExportProgram : public ::testing::Test {
protected:
  void SetUp() override {
    auto Doc = MakeRichDocument();
    // One document is written three times: doc1.vlx and doc2.vlx as identical binaries, then
    // doc2.vlxx after switching to XML.
    Doc->FileInfo()->SetFormatType(TFileFormatType::fftBIN);
    Doc->WriteToFile(Dir.File("doc1.vlx"));
    Doc->WriteToFile(Dir.File("doc2.vlx"));
    Doc->FileInfo()->SetFormatType(TFileFormatType::fftXML);
    Doc->WriteToFile(Dir.File("doc2.vlxx"));
    // The text NamesSheet should produce, built from the document itself rather than written out
    // by hand.
    ZoneNames = "author=" + Doc->DataAuthor();
    for (int Z = 0; Z < Doc->Zones()->Count(); ++Z) ZoneNames += ";zone=" + Doc->Zones()->Items(Z)->Name();
    // The original bytes are kept, to show later that exporting never writes the documents.
    Doc1Bytes = FileBytes(Dir.File("doc1.vlx"));
    Doc2Bytes = FileBytes(Dir.File("doc2.vlx"));
    WriteText(Dir.File("broken.vlx"), "this is not a document");
    WriteText(Dir.File("names.xsl"), NamesSheet);
    WriteText(Dir.File("names.vxf"), Filter("names.xsl", "txt"));
    WriteText(Dir.File("nosheet.vxf"), Filter("absent.xsl", "txt"));
    // Not XML at all, so loading it as a filter must fail.
    WriteText(Dir.File("notafilter.vxf"), "name=x\n");
  }

  // Runs in the fixture folder, so relative names in AArgs refer to its files.
  TProcessResult Run(std::vector<std::string> AArgs, const std::string& ASignalWhen = {}, int ASignal = SIGINT) {
    // The user's own filter folder is a private one, so that nothing installed on the machine counts.
    return RunProcess(TProcessRun{VLX_EXPORT_EXE, std::move(AArgs), Dir.Path(),
                                  {"XDG_DATA_HOME=" + Dir.File("xdg"), "HOME=" + Dir.Path()}, ASignalWhen, ASignal});
  }

  // The output after the banner, whose first line names the program, its version and word size.
  static std::string Body(const TProcessResult& AResult) {
    // Expects a 64-bit build; a mismatch is reported, but the body is still returned.
    const std::string First = "Velorix console export utility v." + ProductVersion() + " 64-bit\n";
    EXPECT_EQ(AResult.Out.substr(0, First.size()), First);
    size_t Pos = 0;
    // Skips the banner's three lines; Pos ends one past the third line feed, or at npos when the
    // output is shorter, which gives an empty body.
    for (int Line = 0; Line < 3 && Pos != std::string::npos; ++Line) {
      Pos = AResult.Out.find('\n', Pos);
      if (Pos != std::string::npos) ++Pos;
    }
    return Pos == std::string::npos ? std::string() : AResult.Out.substr(Pos);
  }

  static std::string FilterInfo(const std::string& AFile, const std::string& AOutExt) {
    // The summary the program prints for a filter built by Filter with the same extension.
    return Format(SVlxExportFilterInfo, AFile, "Test filter " + AOutExt, AOutExt, AOutExt + " file") + "\n";
  }

  TTempDir Dir;
  std::string ZoneNames;
  std::vector<uint8_t> Doc1Bytes, Doc2Bytes;
};

TEST_F(VlxExportProgram, InformationalRunsPrintTheirTextAndExitWithOne) {
  // Every case must exit with 1, print only the expected text after the banner and leave standard
  // error empty.
  const std::string Usage = std::string(SVlxExportUsage) + "\n";
  const struct {
    std::vector<std::string> Args;
    std::string Expected;
  } Cases[] = {
      {{}, Usage},
      {{"--help"}, Usage},
      {{"--help", "doc1.vlx"}, Usage},
      {{"--ver"}, VlxExportVersionText() + "\n"},
      {{"--version"}, VlxExportVersionText() + "\n"},
      {{"--force"}, Usage},  // no file named
      {{"--man"}, Usage},    // accepted, no manual to show, and no file
      {{"--bogus", "doc1.vlx"}, "Unknown option --bogus\n"},
      {{"--vxf"}, "Option --vxf requires an argument\n"},
      {{"--force=yes", "doc1.vlx"}, "Argument not required for option --force\n"},
      {{"--vxf=notafilter", "doc1.vlx"}, "Unknown file format: notafilter.vxf\n"},
      {{"--vxf=absent.vxf", "doc1.vlx"}, "Unknown file format: absent.vxf\n"},
  };
  for (const auto& C : Cases) {
    // Each case is labelled by its first argument.
    SCOPED_TRACE(C.Args.empty() ? std::string("(none)") : C.Args.front());
    const TProcessResult R = Run(C.Args);
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_EQ(Body(R), C.Expected);
    EXPECT_EQ(R.Err, "");
  }
  // Even the cases that name doc1.vlx must not export it.
  EXPECT_FALSE(fs::exists(Dir.File("doc1.xml")));
}

TEST_F(VlxExportProgram, EveryFileExported) {
  // The program expands "doc?.vlx" itself, since no shell is involved: it matches doc1.vlx and
  // doc2.vlx but not doc2.vlxx.
  const TProcessResult R = Run({"--vxf", "names", "doc?.vlx"});
  EXPECT_EQ(R.ExitCode, 0);
  const std::string Body1 = Body(R);
  EXPECT_EQ(Body1.substr(0, FilterInfo("names.vxf", "txt").size()), FilterInfo("names.vxf", "txt"));
  // The time varies, so only the text before it is checked; ends_with then checks the closing
  // summary.
  EXPECT_NE(Body1.find("Processing doc1.vlx\nExported to doc1.txt, time: "), std::string::npos);
  EXPECT_NE(Body1.find("Processing doc2.vlx\nExported to doc2.txt, time: "), std::string::npos);
  // The body is printed if the check fails.
  EXPECT_TRUE(Body1.ends_with(" sec\n\nOK: No errors found\n")) << Body1;
  EXPECT_EQ(ReadText(Dir.File("doc1.txt")), ZoneNames);
  EXPECT_EQ(ReadText(Dir.File("doc2.txt")), ZoneNames);
  // The documents are read, never written.
  EXPECT_EQ(FileBytes(Dir.File("doc1.vlx")), Doc1Bytes);
  EXPECT_EQ(FileBytes(Dir.File("doc2.vlx")), Doc2Bytes);
}

TEST_F(VlxExportProgram, OutExtWithAndWithoutEquals) {
  // Both spellings of the option must give the same result.
  for (const std::vector<std::string>& Args :
       {std::vector<std::string>{"--vxf=names.vxf", "--outext=csv", "doc1.vlx"},
        std::vector<std::string>{"--vxf=names.vxf", "--outext", "csv", "doc1.vlx"}}) {
    const TProcessResult R = Run(Args);
    EXPECT_EQ(R.ExitCode, 0) << R.Out;
    EXPECT_NE(Body(R).find("Exported to doc1.csv"), std::string::npos);
    EXPECT_EQ(ReadText(Dir.File("doc1.csv")), ZoneNames);
    // Removed so that the next run does not meet an existing destination.
    fs::remove(Dir.File("doc1.csv"));
  }
  // Without "=" the next word is the extension, even when it looks like a file.
  const TProcessResult R = Run({"--vxf=names.vxf", "--outext", "doc1.vlx", "doc2.vlx"});
  EXPECT_EQ(R.ExitCode, 0) << R.Out;
  EXPECT_EQ(ReadText(Dir.File("doc2.doc1.vlx")), ZoneNames);
  EXPECT_FALSE(fs::exists(Dir.File("doc1.txt")));
}

TEST_F(VlxExportProgram, DefaultFilterAndBareNamesComeFromTheProgramsFolder) {
  // The shipped default filter lies next to the executable, in xsl/export.
  const std::string Shipped = fs::path(VLX_EXPORT_EXE).parent_path() / "xsl/export/xml.vxf";
  ASSERT_TRUE(fs::exists(Shipped));
  // The program prints the filter path relative to its current folder, so the expected text is
  // computed from the canonical fixture folder.
  const std::string Relative = fs::path(Shipped).lexically_relative(fs::canonical(Dir.Path())).generic_string();
  for (const std::vector<std::string>& Args :
       {std::vector<std::string>{"doc1.vlx"}, std::vector<std::string>{"--vxf", "xml", "doc1.vlx"}}) {
    const TProcessResult R = Run(Args);
    EXPECT_EQ(R.ExitCode, 0) << R.Out;
    EXPECT_TRUE(Body(R).starts_with("Filter file name: " + Relative + "\n")) << Body(R);
    const std::string Xml = ReadText(Dir.File("doc1.xml"));
    // The shipped filter produces XML with a UTF-8 declaration and the document's author element.
    EXPECT_TRUE(Xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << Xml.substr(0, 80);
    EXPECT_NE(Xml.find("<dataauthor"), std::string::npos);
    // Removed so that the next pass can export doc1.xml again.
    fs::remove(Dir.File("doc1.xml"));
  }
  // A filter of the same name in the current folder wins over the program's when named, never as default.
  WriteText(Dir.File("xml.vxf"), Filter("names.xsl", "xml"));
  // With no filter named, the shipped one is still used.
  EXPECT_TRUE(Body(Run({"doc1.vlx"})).starts_with("Filter file name: " + Relative + "\n"));
  // Removed so that the named run below can write doc1.xml again.
  fs::remove(Dir.File("doc1.xml"));
  EXPECT_TRUE(Body(Run({"--vxf=xml", "doc1.vlx"})).starts_with("Filter file name: xml.vxf\n"));
  // The named local filter wrote the zone names into doc1.xml.
  EXPECT_EQ(ReadText(Dir.File("doc1.xml")), ZoneNames);
}

TEST_F(VlxExportProgram, FailuresPerFileAndTheLastOneSetsTheExitCode) {
  // An existing destination, which the "destination exists" case must refuse to overwrite and
  // leave as it is.
  WriteText(Dir.File("doc1.txt"), "older export");
  const struct {
    const char* Label;
    std::vector<std::string> Args;
    std::string Expected;  // the lines after the filter information
    int ExitCode;
  } Cases[] = {
      {"missing input", {"--vxf=names", "nothere.vlx"}, "[Warning] File nothere.vlx not found. SKIPPED\n\nSome errors found\n", 2},
      {"pattern matching nothing", {"--vxf=names", "*.none"}, "[Warning] File *.none not found. SKIPPED\n\nSome errors found\n", 2},
      {"destination exists",
       {"--vxf=names", "doc1.vlx"},
       "Processing doc1.vlx\n[Fatal error] Destination file doc1.txt already exists\n\nSome errors found\n",
       1},
      {"unreadable document",
       {"--vxf=names", "broken.vlx"},
       "Processing broken.vlx\n[Fatal error] Reading error: unknown format for file broken.vlx\n\nSome errors found\n",
       1},
      {"missing after failed", {"--vxf=names", "broken.vlx", "nothere.vlx"}, "", 2},
      {"failed after missing", {"--vxf=names", "nothere.vlx", "broken.vlx"}, "", 1},
      {"export is the document",
       {"--vxf=names", "--outext=vlx", "--force", "doc2.vlx"},
       "Processing doc2.vlx\n[Fatal error] Destination file doc2.vlx is the document itself\n\nSome errors found\n",
       1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Label);
    const TProcessResult R = Run(C.Args);
    EXPECT_EQ(R.ExitCode, C.ExitCode);
    const std::string Info = FilterInfo("names.vxf", "txt");
    const std::string B = Body(R);
    // ASSERT stops the case here, because the rest of the body cannot be checked without the
    // summary.
    ASSERT_TRUE(B.starts_with(Info)) << B;
    if (!C.Expected.empty()) {
      EXPECT_EQ(B.substr(Info.size()), C.Expected);
    }
    EXPECT_EQ(R.Err, "");
  }
  // After every case, the old export, the absence of broken.txt and the unchanged doc2.vlx show
  // that no failure left output behind.
  EXPECT_EQ(ReadText(Dir.File("doc1.txt")), "older export");
  EXPECT_FALSE(fs::exists(Dir.File("broken.txt")));
  EXPECT_EQ(FileBytes(Dir.File("doc2.vlx")), Doc2Bytes);
}

TEST_F(VlxExportProgram, ForceOverwritesAndTwoInputsOfOneDestination) {
  WriteText(Dir.File("doc1.txt"), "older export");
  // With --force, an existing destination is overwritten after a warning.
  TProcessResult R = Run({"--vxf=names", "--force", "doc1.vlx"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_NE(Body(R).find("Processing doc1.vlx\n[Warning] Destination file doc1.txt already exists, overwrite\nExported to doc1.txt"),
            std::string::npos);
  EXPECT_EQ(ReadText(Dir.File("doc1.txt")), ZoneNames);

  // doc2.vlx and doc2.vlxx both export to doc2.txt: the second is refused without "force".
  R = Run({"--vxf=names", "doc2.vlx", "doc2.vlxx"});
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_NE(Body(R).find("Processing doc2.vlxx\n[Fatal error] Destination file doc2.txt already exists\n"),
            std::string::npos);
  EXPECT_EQ(ReadText(Dir.File("doc2.txt")), ZoneNames);
}

TEST_F(VlxExportProgram, FailedStyleSheetLeavesNoDestination) {
  WriteText(Dir.File("doc2.txt"), "older export");
  // nosheet.vxf names absent.xsl, so each file fails while being transformed.
  const TProcessResult R = Run({"--vxf=nosheet", "--force", "doc1.vlx", "doc2.vlx"});
  EXPECT_EQ(R.ExitCode, 1);
  const std::string B = Body(R);
  EXPECT_NE(B.find("Processing doc1.vlx\n[Fatal error] "), std::string::npos) << B;
  EXPECT_NE(B.find("absent.xsl"), std::string::npos) << B;
  EXPECT_FALSE(fs::exists(Dir.File("doc1.txt")));
  // --force did not cause the existing doc2.txt to be replaced when its export failed.
  EXPECT_EQ(ReadText(Dir.File("doc2.txt")), "older export");
  // No file with ".tmp" in its name may remain in the folder after the failed exports.
  for (const std::string& Name : Dir.Names()) EXPECT_EQ(Name.find(".tmp"), std::string::npos) << Name;
}

TEST_F(VlxExportProgram, InterruptStopsAfterTheCurrentFile) {
  fs::create_directory(Dir.File("many"));
  // Enough copies that the run is still going when the signal arrives; names d00 to d39 keep their
  // order.
  const int Count = 40;
  for (int K = 0; K < Count; ++K)
    fs::copy_file(Dir.File("doc1.vlx"), Dir.File(Format("many/d%s.vlx", K < 10 ? "0" + std::to_string(K) : std::to_string(K))));
  // The second signal runs over the first run's exports, which --force allows.
  for (int Signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(Signal);
    // The signal is sent once the first "Exported to" appears. The program must catch it, finish
    // the current file, print "Terminated by user" without the summary, and exit with 1 rather
    // than die by the signal.
    const TProcessResult R = Run({"--vxf=names", "--force", "many/*.vlx"}, "Exported to", Signal);
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_EQ(R.TermSignal, 0);
    const std::string B = Body(R);
    EXPECT_TRUE(B.ends_with(" sec\n[Fatal error] Terminated by user\n")) << B;
    EXPECT_EQ(B.find("errors found"), std::string::npos);
    int Exported = 0;
    // Only documents and complete exports may remain; each .txt must hold the full text.
    for (const auto& Entry : fs::directory_iterator(Dir.File("many"))) {
      const std::string Ext = Entry.path().extension().string();
      EXPECT_TRUE(Ext == ".vlx" || Ext == ".txt") << Entry.path();
      if (Ext == ".txt") {
        ++Exported;
        EXPECT_EQ(ReadText(Entry.path().string()), ZoneNames);
      }
    }
    // At least the file whose output triggered the signal was exported, and fewer than all.
    EXPECT_GE(Exported, 1);
    EXPECT_LT(Exported, Count);
  }
}

// A document saved while its base lines were switched off holds no peak parameters; "recalc"
// exports what the document computes today.
TEST_F(VlxExportProgram, RecalcExportsCurrentResults) {
  // Prints each pc_xmax and pc_ymax value, followed by ";".
  WriteText(Dir.File("peaks.xsl"), R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="text"/>
<xsl:template match="/"><xsl:for-each select="//peakcontourparams/pc_xmax | //peakcontourparams/pc_ymax"><xsl:value-of select="."/>;</xsl:for-each></xsl:template>
</xsl:stylesheet>
)");
  WriteText(Dir.File("peaks.vxf"), Filter("peaks.xsl", "peaks"));
  auto Doc = MakeRichDocument();
  // With automatic base-line recalculation off, the saved document holds no current peak
  // parameters.
  Doc->SetAutoRecalc(psBaseLine, false);
  Doc->RecalculateDocument();
  Doc->FileInfo()->SetFormatType(TFileFormatType::fftBIN);
  Doc->WriteToFile(Dir.File("stale.vlx"));

  // Without --recalc, the stale document's export differs from that of doc1.vlx.
  ASSERT_EQ(Run({"--vxf=peaks", "doc1.vlx", "stale.vlx"}).ExitCode, 0);
  const std::string Current = ReadText(Dir.File("doc1.peaks"));
  // More than 100 characters shows that the peak values really were exported.
  EXPECT_GT(Current.size(), 100u) << Current;
  EXPECT_NE(ReadText(Dir.File("stale.peaks")), Current);
  // --force is needed because stale.peaks already exists from the run above.
  const TProcessResult R = Run({"--vxf=peaks", "--force", "--recalc", "stale.vlx"});
  EXPECT_EQ(R.ExitCode, 0) << R.Out;
  EXPECT_EQ(ReadText(Dir.File("stale.peaks")), Current);
}

}  // namespace
}  // namespace vlx::test
