// The style-sheet chain of an export filter: sheets in order, each one's output the next one's
// input, the last one's output as it is; extensions, includes beside the sheet, the sandbox, and
// failures that leave the output stream as it was.
#include "ExpectError.h"
#include "FileFixture.h"
#include "UDataExportFilter.h"
#include "UFormat.h"
#include "UXslTransform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vlx::test {
namespace {

// Creates the parent folders first, so sheets can be placed in subfolders such as sheets/parts.
void WriteText(const std::string& AFileName, const std::string& AText) {
  std::filesystem::create_directories(std::filesystem::path(AFileName).parent_path());
  std::ofstream(AFileName, std::ios::binary) << AText;
}

// ANamespaces is inserted inside the opening tag, so it must start with a space. AImports goes
// before xsl:output, because XSLT 1.0 requires xsl:import elements to come first among the
// stylesheet's children.
std::string Sheet(const std::string& AOutput, const std::string& ABody, const std::string& ANamespaces = "",
                  const std::string& AImports = "") {
  return "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"" + ANamespaces +
         ">\n" + AImports + "<xsl:output " + AOutput + "/>\n" + ABody + "</xsl:stylesheet>\n";
}

// The zone names are out of order in the document, so the sorting sheet's effect is visible.
const char* const Input = "<velorix><zone n=\"b\"/><zone n=\"a\"/><zone n=\"c\"/></velorix>";

// Zone names as <names>, sorted.
const std::string SortNames = Sheet("method=\"xml\" encoding=\"UTF-8\"",
                                    "<xsl:template match=\"/\"><names><xsl:for-each select=\"//zone\">"
                                    "<xsl:sort select=\"@n\"/><name><xsl:value-of select=\"@n\"/></name>"
                                    "</xsl:for-each></names></xsl:template>\n");
// The <name> texts joined by commas, as plain text.
const std::string JoinNames = Sheet("method=\"text\"",
                                    "<xsl:template match=\"/\"><xsl:for-each select=\"//name\">"
                                    "<xsl:value-of select=\".\"/><xsl:if test=\"position() != last()\">,</xsl:if>"
                                    "</xsl:for-each></xsl:template>\n");

// Reads the whole buffer from the start up to Size, whatever the stream's current position.
std::string StreamText(TMemoryStream& AStream) {
  return std::string(reinterpret_cast<const char*>(AStream.Memory()), static_cast<size_t>(AStream.Size()));
}

// Run writes "head" into the stream first. After success, the chain's output must follow "head".
// After a failure, the stream must still hold exactly "head".
class ExportTransform : public ::testing::Test {
protected:
  // Runs the filter's chain over Input after "head" already in the stream.
  std::string Run(const std::vector<std::string>& ASheets) {
    TDataExportFilter Filter;
    // Relative sheet names are resolved in the temporary folder set here.
    Filter.SetXSLDirectory(Dir.Path());
    for (const std::string& S : ASheets) Filter.XSLTrans()->Files()->Add(S);
    TMemoryStream Out;
    Out.WriteBuffer("head", 4);
    TXmlDocument Doc = CreateDOMDocument(Input);
    ::testing::internal::CaptureStderr();
    try {
      Filter.TransformToStream(&Out, Doc);
    } catch (...) {
      // On failure, the captured stderr, the document's state and the stream text are saved, and
      // the exception is rethrown. Fetching stderr here also ends the capture, so the next Run can
      // start a new one.
      Printed = ::testing::internal::GetCapturedStderr();
      // The document is handed over to the transform. An empty handle afterwards means it was
      // released.
      Released = !Doc;
      Left = StreamText(Out);
      throw;
    }
    Printed = ::testing::internal::GetCapturedStderr();
    Released = !Doc;
    return StreamText(Out);
  }

  // Left is written only on the failure path. After a successful Run it keeps the value from the
  // last failure.
  TTempDir Dir;
  std::string Printed;
  bool Released = false;
  std::string Left;
};

TEST_F(ExportTransform, ChainFeedsEachOutputToTheNextSheet) {
  WriteText(Dir.File("sort.xsl"), SortNames);
  WriteText(Dir.File("join.xsl"), JoinNames);
  // Sorting turns b,a,c into <names> with a,b,c. The join sheet reads that output and appends
  // "a,b,c" after "head".
  EXPECT_EQ(Run({"sort.xsl", "join.xsl"}), "heada,b,c");
  EXPECT_TRUE(Released);
  EXPECT_EQ(Printed, "");
}

TEST_F(ExportTransform, LastOutputIsWrittenByTheSheetsOwnSettings) {
  WriteText(Dir.File("sort.xsl"), SortNames);
  WriteText(Dir.File("text.xsl"), Sheet("method=\"text\"", "<xsl:template match=\"/\">n=<xsl:value-of "
                                                           "select=\"count(//zone)\"/></xsl:template>\n"));
  WriteText(Dir.File("latin.xsl"),
            Sheet("method=\"xml\" encoding=\"ISO-8859-1\" indent=\"no\"",
                  "<xsl:template match=\"/\"><r>\xC3\xA9</r></xsl:template>\n"));
  // The expected bytes follow each final sheet's own output settings. The text method writes no
  // declaration. The UTF-8 XML output has a declaration and newlines. The Latin-1 sheet's é,
  // stored as two UTF-8 bytes in the sheet, comes out as the single byte 0xE9.
  EXPECT_EQ(Run({"text.xsl"}), "headn=3");
  EXPECT_EQ(Run({"sort.xsl"}),
            "head<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<names><name>a</name><name>b</name><name>c</name></names>\n");
  EXPECT_EQ(Run({"latin.xsl"}), "head<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r>\xE9</r>");
  // An absolute name is taken as it is, not inside the filter's folder.
  TTempDir Other;
  WriteText(Other.File("abs.xsl"), JoinNames);
  // The second sheet is given as an absolute path in another folder, yet it still receives the
  // first sheet's output.
  EXPECT_EQ(Run({"sort.xsl", Other.File("abs.xsl")}), "heada,b,c");
}

TEST_F(ExportTransform, MsxslNodeSetRunsUnchanged) {
  WriteText(Dir.File("nodeset.xsl"),
            Sheet("method=\"text\"",
                  "<xsl:template match=\"/\"><xsl:variable name=\"v\"><x>1</x><x>2</x><x>4</x></xsl:variable>"
                  "<xsl:value-of select=\"sum(msxsl:node-set($v)/x)\"/>;<xsl:value-of "
                  "select=\"count(exsl:node-set($v)/x)\"/></xsl:template>\n",
                  " xmlns:msxsl=\"urn:schemas-microsoft-com:xslt\" xmlns:exsl=\"http://exslt.org/common\""));
  // msxsl:node-set is evaluated like exsl:node-set on the same variable: the sum is 1 + 2 + 4 = 7
  // and the count is 3.
  EXPECT_EQ(Run({"nodeset.xsl"}), "head7;3");
}

TEST_F(ExportTransform, IncludesAndDocumentsResolveBesideTheSheet) {
  WriteText(Dir.File("sheets/main.xsl"),
            Sheet("method=\"text\"",
                  "<xsl:include href=\"parts/label.xsl\"/>"
                  "<xsl:template match=\"/\"><xsl:call-template name=\"label\"/>:"
                  "<xsl:value-of select=\"document('parts/units.xml')/units/@y\"/>/<xsl:call-template name=\"units\"/></xsl:template>\n",
                  "", "<xsl:import href=\"parts/base.xsl\"/>\n"));
  WriteText(Dir.File("sheets/parts/label.xsl"),
            Sheet("method=\"text\"", "<xsl:template name=\"label\">zones <xsl:value-of "
                                     "select=\"count(//zone)\"/></xsl:template>\n"));
  // The imported template has lower precedence; it shows only where main.xsl has none.
  WriteText(Dir.File("sheets/parts/base.xsl"),
            Sheet("method=\"text\"", "<xsl:template match=\"/\">base</xsl:template><xsl:template "
                                     "name=\"units\">uA</xsl:template>\n"));
  WriteText(Dir.File("sheets/parts/units.xml"), "<units y=\"mV\"/>");
  // Every href and document() call is relative to sheets/, the main sheet's own folder. The result
  // is the included label "zones 3", the unit "mV" from the XML file, and "uA" from the imported
  // named template. The imported root template loses to the main sheet's.
  EXPECT_EQ(Run({"sheets/main.xsl"}), "headzones 3:mV/uA");
}

// Every failure leaves the stream as it was, releases the document and prints nothing.
TEST_F(ExportTransform, FailuresWriteNothing) {
  WriteText(Dir.File("sort.xsl"), SortNames);
  // The first sheet's text output contains "a < b", which is not XML, so the next sheet's input
  // fails to parse. The error names the first sheet's file.
  WriteText(Dir.File("text.xsl"), Sheet("method=\"text\"", "<xsl:template match=\"/\">a &lt; b</xsl:template>\n"));
  WriteText(Dir.File("broken.xsl"), "<xsl:stylesheet");
  WriteText(Dir.File("uncompilable.xsl"), Sheet("method=\"text\"", "<xsl:template><xsl:no-such/></xsl:template>\n"));
  WriteText(Dir.File("stop.xsl"), Sheet("method=\"text\"", "<xsl:template match=\"/\">x<xsl:message "
                                                           "terminate=\"yes\">stopped here</xsl:message></xsl:template>\n"));
  // A sheet that includes another sheet over the network must be refused while it is being
  // compiled.
  WriteText(Dir.File("netinclude.xsl"), Sheet("method=\"text\"", "<xsl:include href=\"http://127.0.0.1:9/x.xsl\"/>\n"));
  struct TCase {
    const char* Label;
    std::vector<std::string> Sheets;
    // MessageStart is compared with the whole message when Exact is set, and as a prefix
    // otherwise. An empty Contains always matches.
    std::string MessageStart;  // exact when Exact
    bool Exact;
    std::string Contains;
  } Cases[] = {
      {"missing sheet", {"sort.xsl", "gone.xsl"}, Format(SXmlFileNotFound, Dir.File("gone.xsl")), true, ""},
      {"text between sheets", {"text.xsl", "sort.xsl"}, "errorCode: ", false, "url: " + Dir.File("text.xsl")},
      {"sheet not XML", {"broken.xsl"}, "errorCode: ", false, "url: " + Dir.File("broken.xsl")},
      {"sheet does not compile", {"uncompilable.xsl"}, Format(SXmlBadStyleSheet, ""), false, "no-such"},
      {"sheet stops", {"stop.xsl"}, Format(SXmlTransformFailed, ""), false, "stopped here"},
      {"include over the network", {"netinclude.xsl"}, Format(SXmlBadStyleSheet, ""), false, "http://127.0.0.1:9/x.xsl"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Label);
    try {
      Run(C.Sheets);
      ADD_FAILURE() << "no exception";
    } catch (const EXmlUtilsError& E) {
      const std::string Message = E.what();
      if (C.Exact) EXPECT_EQ(Message, C.MessageStart);
      else EXPECT_TRUE(Message.starts_with(C.MessageStart)) << Message;
      EXPECT_NE(Message.find(C.Contains), std::string::npos) << Message;
    }
    // After every failing case, the stream still holds only "head", the document has been
    // released, and nothing has been printed.
    EXPECT_EQ(Left, "head");
    EXPECT_TRUE(Released);
    EXPECT_EQ(Printed, "");
  }
}

// The libraries' message channels are borrowed for one transformation only: afterwards the XML
// helpers collect their own messages again (a channel left pointing at the finished
// transformation's text would write into freed memory).
TEST_F(ExportTransform, MessageChannelsAreGivenBack) {
  WriteText(Dir.File("uncompilable.xsl"), Sheet("method=\"text\"", "<xsl:template><xsl:no-such/></xsl:template>\n"));
  // This first failure leaves its own message, mentioning no-such, from the compile step.
  EXPECT_THROW(Run({"uncompilable.xsl"}), EXmlUtilsError);
  TXmlDocument Bad = CreateDOMDocument(Sheet("method=\"text\"", "<xsl:template><xsl:other-missing/></xsl:template>\n"));
  TXmlDocument Doc = CreateDOMDocument(Input);
  TMemoryStream Out;
  ::testing::internal::CaptureStderr();
  try {
    // The later transform must report only its own missing element and nothing left over from the
    // earlier failure. Empty stderr shows that messages are collected rather than printed.
    SaveDOMDocumentToStream(Doc.get(), Out, Bad.get());
    ADD_FAILURE() << "no exception";
  } catch (const EXmlUtilsError& E) {
    const std::string Message = E.what();
    EXPECT_NE(Message.find("other-missing"), std::string::npos) << Message;
    EXPECT_EQ(Message.find("no-such"), std::string::npos) << Message;
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(ExportTransform, SandboxRefusesWritesAndNetwork) {
  const std::string Target = Dir.File("written.txt");
  const std::string Nested = Dir.File("newdir/written.txt");
  // Builds a sheet whose exsl:document element tries to write "leak" to the given href.
  auto Writer = [](const std::string& AHref) {
    return Sheet("method=\"text\"",
                 "<xsl:template match=\"/\">x<exsl:document href=\"" + AHref +
                     "\" method=\"text\">leak</exsl:document></xsl:template>\n",
                 " xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\"");
  };
  WriteText(Dir.File("write.xsl"), Writer(Target));
  WriteText(Dir.File("mkdir.xsl"), Writer(Nested));
  // A document() call that tries to read over the network during the transform.
  WriteText(Dir.File("net.xsl"), Sheet("method=\"text\"", "<xsl:template match=\"/\">x<xsl:value-of select=\"count("
                                                          "document('http://127.0.0.1:9/a.xml'))\"/></xsl:template>\n"));
  WriteText(Dir.File("netwrite.xsl"), Writer("ftp://127.0.0.1:9/out.txt"));
  struct TCase {
    const char* Sheet;
    std::string Expected;
  } Cases[] = {
      {"write.xsl", Format(SXslWriteFileDenied, Target)},
      // libxslt asks for the file first: the folder is never reached.
      {"mkdir.xsl", Format(SXslWriteFileDenied, Nested)},
      {"net.xsl", Format(SXslReadNetworkDenied, "http://127.0.0.1:9/a.xml")},
      {"netwrite.xsl", Format(SXslWriteNetworkDenied, "ftp://127.0.0.1:9/out.txt")},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Sheet);
    try {
      Run({C.Sheet});
      ADD_FAILURE() << "no exception";
    } catch (const EXmlUtilsError& E) {
      const std::string Message = E.what();
      // Each refusal surfaces as a transform failure. The denied path or URL appears in the
      // message.
      EXPECT_TRUE(Message.starts_with(Format(SXmlTransformFailed, ""))) << Message;
      EXPECT_NE(Message.find(C.Expected), std::string::npos) << Message;
    }
    EXPECT_EQ(Left, "head");
    EXPECT_EQ(Printed, "");
  }
  // The sandbox left no trace: neither the target file nor the new folder was created.
  EXPECT_FALSE(std::filesystem::exists(Target));
  EXPECT_FALSE(std::filesystem::exists(Dir.File("newdir")));
}

TEST_F(ExportTransform, NothingWithoutStreamOrDocument) {
  TDataExportFilter Filter;
  Filter.XSLTrans()->Files()->Add("missing.xsl");
  TXmlDocument Doc = CreateDOMDocument(Input);
  // With a null stream, the call returns without raising, even though the sheet is missing, and
  // the document is not released.
  Filter.TransformToStream(nullptr, Doc);
  EXPECT_TRUE(Doc);
  TXmlDocument None;
  TMemoryStream Out;
  // With an empty document, nothing is written to the stream and no error is raised.
  Filter.TransformToStream(&Out, None);
  EXPECT_EQ(Out.Size(), 0);
}

}  // namespace
}  // namespace vlx::test
