/*
 * Tests the XML helpers built on libxml2: declaration stripping, parse error reports, loading from
 * memory, streams and files, and XPath selection relative to a node. They also cover saving with
 * or without a style sheet, the limits put on style sheets and on DTDs and entities, and which
 * text XML may hold. TTempDir gives a test its own folder, made by mkdtemp and removed by its
 * destructor. Saved runs a document, with an optional style sheet, through SaveDOMDocumentToStream
 * into a memory stream and returns those bytes as a string. Documents are held in TXmlDocument
 * values, and get() passes the raw pointer to the helpers.
 */
#include "ExpectError.h"
#include "UFormat.h"
#include "UStreams.h"
#include "UXmlUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace vlx;

namespace {

namespace fs = std::filesystem;

// A private folder under the temporary folder, removed with the fixture.
class TTempDir {
public:
  TTempDir() {
    std::string Pattern = (fs::temp_directory_path() / "vlx-xml-XXXXXX").string();
    // mkdtemp replaces the XXXXXX suffix in place, so the buffer must be writable; throwing stops
    // the test before any path is used.
    if (!mkdtemp(Pattern.data())) throw std::runtime_error("mkdtemp");
    FPath = Pattern;
  }
  ~TTempDir() {
    std::error_code Ec;
    // The error_code overload keeps remove_all from throwing out of a destructor.
    fs::remove_all(FPath, Ec);
  }
  fs::path operator/(const char* AName) const { return FPath / AName; }

private:
  fs::path FPath;
};

std::string Saved(xmlDoc* ADoc, xmlDoc* AStyleSheet = nullptr) {
  TMemoryStream S;
  SaveDOMDocumentToStream(ADoc, S, AStyleSheet);
  return {reinterpret_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size())};
}

TEST(XmlUtilsTest, StripXmlDeclaration) {
  struct TCase {
    const char* Text;
    const char* Stripped;
  } Cases[] = {
      {"<a/>", "<a/>"},
      {" \r\n\t<a/> \n", "<a/>"},
      {"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<a/>", "\n<a/>"},
      {"  <?xml version=\"1.0\"?><a/>", "<a/>"},
      {"<?xml-stylesheet href=\"s.xsl\"?><a/>", "<a/>"},  // starts with "<?xml" as well
      {"<a><?xml x?></a>", "<a><?xml x?></a>"},
      {"<?xml version=\"1.0\"", "<?xml version=\"1.0\""},
      {"", ""},
  };
  // Surrounding white space is trimmed and a leading "<?xml" instruction is dropped, while what
  // follows it, such as a newline, is kept. An unterminated instruction, or one that is not at the
  // start, is left as it is.
  for (const TCase& C : Cases) EXPECT_EQ(StripXmlDeclaration(C.Text), C.Stripped) << C.Text;
  // A declaration that contradicts the text in memory is dropped before parsing.
  TXmlDocument Doc = CreateDOMDocument("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\xD0\xB5</a>");
  // The bytes are already UTF-8 in memory, so honouring the UTF-16 claim would misread them; with
  // the declaration dropped they come back unchanged.
  EXPECT_EQ(NodeText(DocumentElement(Doc.get())), "\xD0\xB5");
}

TEST(XmlUtilsTest, ParseErrorsAreReportedFieldByField) {
  // Tag mismatch on line 2: libxml2 error 76, reported where the parser stopped (after "</a>",
  // column 10, byte 13).
  const std::string Text = "<a>\n  <b></a>\n";
  // The report fields are, in order: error code, given file name, message, the source line, then
  // line, column and byte offset.
  ExpectError<EXmlUtilsError>([&] { LoadDOMDocument(Text.data(), Text.size(), "mem.xml"); },
                              Format(SXmlParseReport, 76, "mem.xml", "Opening and ending tag mismatch: b line 2 and a",
                                     "  <b></a>", 2, 10, 13));
  // With no file name given, the name field stays empty.
  ExpectError<EXmlUtilsError>([] { CreateDOMDocument("no markup"); },
                              Format(SXmlParseReport, 4, "", "Start tag expected, '<' not found", "no markup", 1, 1, 0));
  TTempDir Dir;
  const std::string Missing = (Dir / "missing.xml").string();
  // A missing file gets its own not-found message instead of a parse report.
  ExpectError<EXmlUtilsError>([&] { LoadDOMDocument(Missing); }, Format(SXmlFileNotFound, Missing));
}

TEST(XmlUtilsTest, LoadsFromStreamsAndFiles) {
  TMemoryStream S;
  S.WriteBuffer("skip<r><v>1</v></r>", 19);
  S.SetPosition(4);
  // Loading starts at the stream's current position, so the four leading bytes are skipped, and it
  // reads to the end, leaving the position at 19.
  TXmlDocument FromStream = LoadDOMDocument(S);
  EXPECT_EQ(NodeName(DocumentElement(FromStream.get())), "r");
  EXPECT_EQ(S.Position(), 19);

  TTempDir Dir;
  const std::string Name = (Dir / "doc.xml").string();
  std::ofstream(Name) << "<?xml version=\"1.0\" encoding=\"windows-1251\"?><r>\xC0</r>";
  TXmlDocument FromFile = LoadDOMDocument(Name);
  EXPECT_EQ(NodeText(DocumentElement(FromFile.get())), "\xD0\x90");  // the declared code page is honoured
}

TEST(XmlUtilsTest, XPathSelectionRelativeToANode) {
  TXmlDocument Doc = CreateDOMDocument("<r><v n=\"1\">a</v><w><v>x</v></w><v n=\"2\">b<![CDATA[<c>]]></v></r>");
  xmlNode* Root = DocumentElement(Doc.get());
  struct TCase {
    const char* Path;
    std::string Texts;  // the selected nodes' texts, "|" after each
  } Cases[] = {
      {"v", "a|b<c>|"}, {"w/v", "x|"}, {"//v", "a|x|b<c>|"}, {"v[@n='2']", "b<c>|"}, {"missing", ""}, {"v/@n", "1|2|"},
  };
  for (const TCase& C : Cases) {
    std::vector<xmlNode*> List;
    // True only when something is selected. Selected attributes give their values as text, and
    // CDATA content joins the element's text.
    EXPECT_EQ(GetNodeList(Root, C.Path, List), !C.Texts.empty()) << C.Path;
    std::string Texts;
    for (xmlNode* N : List) Texts += NodeText(N) + "|";
    EXPECT_EQ(Texts, C.Texts) << C.Path;
    // Presetting a non-null value proves that GetNode writes nullptr when nothing matches.
    xmlNode* First = reinterpret_cast<xmlNode*>(1);
    EXPECT_EQ(GetNode(Root, C.Path, First), !C.Texts.empty()) << C.Path;
    EXPECT_EQ(First, List.empty() ? nullptr : List[0]) << C.Path;
  }
  xmlNode* Node = Root;
  // A null context node gives false and clears the output, for the node and the list alike.
  EXPECT_FALSE(GetNode(nullptr, "v", Node));
  EXPECT_EQ(Node, nullptr);
  std::vector<xmlNode*> List{Root};
  EXPECT_FALSE(GetNodeList(nullptr, "v", List));
  EXPECT_TRUE(List.empty());
  // An expression that fails to compile throws an error naming it instead of returning false.
  ExpectError<EXmlUtilsError>([&] { GetNode(Root, "v[", Node); }, Format(SXmlBadXPath, "v["));
}

// A style sheet's output encoding is the encoding of the bytes, not only of the declaration.
TEST(XmlUtilsTest, SavingWithAStyleSheetWritesItsOutputEncoding) {
  TXmlDocument Doc = CreateDOMDocument("<r>caf\u00e9</r>");
  auto Sheet = [](const std::string& AEncoding) {
    return CreateDOMDocument(
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:output method=\"text\" encoding=\"" + AEncoding + "\"/>"
        "<xsl:template match=\"/\"><xsl:value-of select=\"r\"/></xsl:template></xsl:stylesheet>");
  };
  TXmlDocument Latin1 = Sheet("ISO-8859-1");
  // The same character comes out as one byte under ISO-8859-1 and as two under UTF-8.
  EXPECT_EQ(Saved(Doc.get(), Latin1.get()), "caf\xE9");
  TXmlDocument Utf8 = Sheet("UTF-8");
  EXPECT_EQ(Saved(Doc.get(), Utf8.get()), "caf\xC3\xA9");
  TXmlDocument Unknown = Sheet("NO-SUCH-CHARSET");
  TMemoryStream S;
  // An unknown output encoding throws, and the stream is left empty.
  EXPECT_THROW(SaveDOMDocumentToStream(Doc.get(), S, Unknown.get()), EXmlUtilsError);
  EXPECT_EQ(S.Size(), 0);
}

TEST(XmlUtilsTest, SavingIndentsWithADeclaration) {
  TXmlDocument Doc = CreateDOMDocument("<r a=\"1\"><e/><t k=\"v\">x &amp; y&#13;</t><n><m>2</m></n><!--c--></r>");
  // The plain save adds a UTF-8 declaration and indents two spaces per level. An element holding
  // only text stays on one line, and the character reference is kept.
  EXPECT_EQ(Saved(Doc.get()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<r a=\"1\">\n"
            "  <e/>\n"
            "  <t k=\"v\">x &amp; y&#13;</t>\n"
            "  <n>\n"
            "    <m>2</m>\n"
            "  </n>\n"
            "  <!--c-->\n"
            "</r>\n");
  // The built-in identity sheet applied as a style sheet gives the same text as the plain save, for
  // mixed content, kept white space, entities, comments and processing instructions too.
  TXmlDocument Identity = CreateDOMDocument(XmlIdentityStyleSheet);
  for (const char* Text : {"<r a=\"1\"><e/><t k=\"v\">x &amp; y&#13;</t><n><m>2</m></n><!--c--></r>",
                           "<r>\n  <p>mixed <b>bold</b> text</p>\n\t<q x=\"&lt;&quot;\">&#xe9;\u00e9</q><?pi data?></r>",
                           "<r><a><b><c/></b></a> <d>  </d></r>"}) {
    TXmlDocument Sample = CreateDOMDocument(Text);
    EXPECT_EQ(Saved(Sample.get()), Saved(Sample.get(), Identity.get())) << Text;
  }
  // Another style sheet replaces the identity.
  TXmlDocument Sheet = CreateDOMDocument(
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
      "<xsl:output method=\"text\"/><xsl:template match=\"/\"><xsl:value-of select=\"count(//*)\"/></xsl:template>"
      "</xsl:stylesheet>");
  EXPECT_EQ(Saved(Doc.get(), Sheet.get()), "5");
  // The caller's style-sheet document stays usable.
  EXPECT_EQ(Saved(Doc.get(), Sheet.get()), "5");

  TTempDir Dir;
  const std::string Name = (Dir / "out.xml").string();
  // Saving to a file applies the style sheet the same way as saving to a stream.
  SaveDOMDocumentToFile(Doc.get(), Name, Sheet.get());
  std::ifstream In(Name);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "5");
}

TEST(XmlUtilsTest, StyleSheetsMayNotWriteFiles) {
  TTempDir Dir;
  const std::string Target = (Dir / "written.txt").string();
  TXmlDocument Doc = CreateDOMDocument("<r/>");
  TXmlDocument Sheet = CreateDOMDocument(
      "<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
      "<xsl:template match=\"/\"><xsl:document href=\"" + Target + "\" method=\"text\">owned</xsl:document>"
      "<done/></xsl:template></xsl:stylesheet>");
  TMemoryStream S;
  // xsl:document would write a file of its own; instead the save throws and the target is never
  // created.
  EXPECT_THROW(SaveDOMDocumentToStream(Doc.get(), S, Sheet.get()), EXmlUtilsError);
  EXPECT_FALSE(fs::exists(Target));
  TXmlDocument Broken = CreateDOMDocument("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                          "<xsl:template match=\"[\"/></xsl:stylesheet>");
  // A style sheet whose match pattern does not compile also makes the save throw.
  EXPECT_THROW(SaveDOMDocumentToStream(Doc.get(), S, Broken.get()), EXmlUtilsError);
}

TEST(XmlUtilsTest, EntitiesAndDtdsFetchAndExpandNothing) {
  TTempDir Dir;
  const std::string Secret = (Dir / "secret.txt").string();
  std::ofstream(Secret) << "TOP-SECRET-CONTENT";
  const std::string Text = "<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/none.dtd\" [\n"
                           "  <!ENTITY e SYSTEM \"file://" + Secret + "\">\n"
                           "  <!ENTITY i \"internal\">\n"
                           "]>\n<r a=\"x\">before&e;&i;after</r>";
  // The DTD names a remote address and an external entity that reads a local file. Neither is
  // fetched, and even the internal entity i is not expanded, so only the literal text around them
  // remains.
  TXmlDocument Doc = LoadDOMDocument(Text.data(), Text.size());
  EXPECT_EQ(NodeText(DocumentElement(Doc.get())), "beforeafter");
  // The saved text does not hold the file's content either.
  EXPECT_EQ(Saved(Doc.get()).find("TOP-SECRET"), std::string::npos);
}

TEST(XmlUtilsTest, WhatXmlTextMayHold) {
  struct TCase {
    std::string Text;
    bool Valid;
  } Cases[] = {
      {"", true},
      {"plain \t\r\n text", true},
      {"\xD0\xB5 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD", true},
      {std::string("a\0b", 3), false},
      {"a\x01", false},
      {"\x1F", false},
      {"\x7F\xC2\x80", true},             // DEL and C1 controls are XML 1.0 characters
      {"\xFF", false},                     // not UTF-8
      {"\xC3", false},                     // truncated sequence
      {"\xC0\x80", false},                 // overlong
      {"\xED\xA0\x80", false},             // a surrogate
      {"\xEF\xBF\xBE", false},             // U+FFFE
      {"\xEF\xBF\xBF", false},             // U+FFFF
      {"\xF4\x90\x80\x80", false},         // above U+10FFFF
  };
  // Empty text, tab, CR and LF pass; NUL and other C0 controls fail, as do malformed, truncated or
  // overlong UTF-8, surrogates, the two listed noncharacters and anything above U+10FFFF.
  for (const TCase& C : Cases) EXPECT_EQ(IsXmlText(C.Text), C.Valid) << testing::PrintToString(C.Text);
}

}  // namespace
