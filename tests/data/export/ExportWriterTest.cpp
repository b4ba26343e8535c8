// The export writer: the document's XML less every object switched off (with everything below it),
// the root's own values always, and the filter's style sheets applied when a filter is set. Export
// changes nothing in the document.
#include "FileFixture.h"
#include "UDataExportFilter.h"
#include "UDataExps.h"
#include "UDataZones.h"
#include "UVlxExportReadWrite.h"
#include "UVlxReadWrite.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vlx::test {
namespace {

// Copies the stream's whole memory from offset 0, whatever the current position, so bytes written
// before the writer started are included.
std::string StreamText(TMemoryStream& AStream) {
  return std::string(reinterpret_cast<const char*>(AStream.Memory()), static_cast<size_t>(AStream.Size()));
}

// The document's export, after "head" already in the stream; checks the returned size.
std::string Export(TDataStore& AStore, TDataObject* AFilter = nullptr) {
  // The "head" prefix makes the writer start at offset 4, so the checks below show that it leaves
  // earlier bytes alone and that its returned size counts only its own bytes. For example, a
  // 120-byte export gives a 124-character Text and Size 120.
  TMemoryStream Out;
  Out.WriteBuffer("head", 4);
  TVlxExportWriter Writer(&Out);
  Writer.SetExportFilter(AFilter);
  const int32_t Size = Writer.WriteRoot(&AStore);
  const std::string Text = StreamText(Out);
  EXPECT_EQ(Text.substr(0, 4), "head");
  EXPECT_EQ(Size, static_cast<int32_t>(Text.size()) - 4);
  return Text.substr(4);
}

// Gives the text of each node the XPath matches, in document order; the result is empty when
// nothing matches.
std::vector<std::string> Texts(xmlDoc* ADoc, const std::string& AXPath) {
  std::vector<xmlNode*> Nodes;
  GetNodeList(DocumentElement(ADoc), AXPath, Nodes);
  std::vector<std::string> Out;
  for (xmlNode* N : Nodes) Out.push_back(NodeText(N));
  return Out;
}

TEST(ExportWriter, EverythingExportedIsTheDocumentXml) {
  auto Store = MakeRichDocument();
  TMemoryStream Plain;
  // The reference output: the plain XML writer on the same store, with no export switches
  // involved.
  TVlxXMLWriter(&Plain).WriteRoot(Store.get());
  EXPECT_EQ(Export(*Store), StreamText(Plain));
  // Anything but an export filter counts as none.
  TDataDialogs NotAFilter;
  EXPECT_EQ(Export(*Store, &NotAFilter), StreamText(Plain));
}

TEST(ExportWriter, SwitchedOffObjectsAreLeftOutWithEverythingBelow) {
  auto Store = MakeRichDocument();
  TDataZoneList& Zones = *Store->Zones();
  TDataExpList& Exps = *Store->ExpSource();
  // These counts and the distinct names make the index choices below meaningful, so the one
  // remaining zone can be told apart by its name.
  ASSERT_EQ(Zones.Count(), 2);
  ASSERT_EQ(Exps.Count(), 3);
  ASSERT_NE(Zones.Items(0)->Name(), Zones.Items(1)->Name());
  // Taken before switching anything off; it is compared again only after every switch is restored.
  const std::vector<uint8_t> Before = StoreBytes(*Store);
  Zones.Items(0)->SetExported(etNone);
  Exps.Items(1)->SetExported(etNone);
  Store->FileInfo()->SetExported(etNone);
  // Taken after switching off, so any later difference can only come from the export itself.
  const std::vector<uint8_t> Switched = StoreBytes(*Store);
  const bool Saved = Store->DataSaved();

  TXmlDocument Doc = CreateDOMDocument(Export(*Store));
  EXPECT_EQ(Texts(Doc.get(), "/velorix/zones/listitem/name"), std::vector<std::string>{Zones.Items(1)->Name()});
  EXPECT_EQ(Texts(Doc.get(), "/velorix/expsource/listitem/name"),
            (std::vector<std::string>{Exps.Items(0)->Name(), Exps.Items(2)->Name()}));
  // The file info is switched off on its own and leaves no element at all, not even an empty one.
  EXPECT_EQ(Texts(Doc.get(), "/velorix/fileinfo").size(), 0u);
  // Below the remaining zone, its own objects are all there.
  EXPECT_EQ(Texts(Doc.get(), "/velorix/zones/listitem/expzonelist/listitem").size(),
            static_cast<size_t>(Zones.Items(1)->ExpZoneList()->Count()));
  // The root's own values are written even while some of its children are switched off.
  EXPECT_EQ(Texts(Doc.get(), "/velorix/dataauthor"), std::vector<std::string>{"Analyst, lab 2"});
  // The export changes nothing: not the tree, not the saved state, not the selection.
  EXPECT_EQ(StoreBytes(*Store), Switched);
  EXPECT_EQ(Store->DataSaved(), Saved);
  EXPECT_EQ(Zones.Items(0)->Exported(), etNone);
  // Restoring etAll must bring back the original bytes exactly, so the Exported setting was the
  // only change made to the tree.
  Zones.Items(0)->SetExported(etAll);
  Exps.Items(1)->SetExported(etAll);
  Store->FileInfo()->SetExported(etAll);
  EXPECT_EQ(StoreBytes(*Store), Before);
}

TEST(ExportWriter, AllSwitchedOffLeavesTheRootsValues) {
  auto Store = MakeRichDocument();
  // Switches off every child of the store at once; the root's own type attributes and values must
  // survive.
  Store->SetChildrenExported(etNone);
  TXmlDocument Doc = CreateDOMDocument(Export(*Store));
  xmlNode* Root = DocumentElement(Doc.get());
  ASSERT_NE(Root, nullptr);
  std::string Type, ID;
  EXPECT_TRUE(GetAttribute(Root, "type", Type) && Type == "TDataStore");
  EXPECT_TRUE(GetAttribute(Root, "typeid", ID) && ID == "10001");
  std::vector<std::string> Names;
  // Only element nodes are collected, which skips whitespace text between them; the expected list
  // also fixes their order.
  for (xmlNode* C = Root->children; C; C = C->next)
    if (C->type == XML_ELEMENT_NODE) Names.push_back(NodeName(C));
  EXPECT_EQ(Names, (std::vector<std::string>{"dataauthor", "datacomments", "datetime"}));
  EXPECT_EQ(Texts(Doc.get(), "/velorix/datacomments"), std::vector<std::string>{"Buffer pH 4.6\r\nDeaerated 10 min\r\n"});
}

TEST(ExportWriter, FilterChainTurnsTheExportIntoText) {
  TTempDir Dir;
  // The first sheet reduces the export to a small z document with one n per zone and one a for the
  // author. The second turns that into text: the author, then "|name" for each zone. With one zone
  // left, this gives "Analyst, lab 2|" followed by the zone's name.
  std::ofstream(Dir.File("zones.xsl"))
      << "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
         "<xsl:output method=\"xml\"/><xsl:template match=\"/\"><z><xsl:for-each select=\"velorix/zones/listitem\">"
         "<n><xsl:value-of select=\"name\"/></n></xsl:for-each><a><xsl:value-of select=\"velorix/dataauthor\"/></a>"
         "</z></xsl:template></xsl:stylesheet>";
  std::ofstream(Dir.File("text.xsl"))
      << "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
         "<xsl:output method=\"text\"/><xsl:template match=\"/\"><xsl:value-of select=\"z/a\"/>"
         "<xsl:for-each select=\"z/n\">|<xsl:value-of select=\".\"/></xsl:for-each></xsl:template></xsl:stylesheet>";
  TDataExportFilter Filter;
  Filter.SetXSLDirectory(Dir.Path());
  // The files run in the order they were added, so the output of zones.xsl is the input of
  // text.xsl.
  Filter.XSLTrans()->Files()->Add("zones.xsl");
  Filter.XSLTrans()->Files()->Add("text.xsl");

  auto Store = MakeRichDocument();
  const std::string Zone1 = Store->Zones()->Items(1)->Name();
  // With zone 0 switched off, only Zone1 reaches the text, which shows the sheets see the pruned
  // XML.
  Store->Zones()->Items(0)->SetExported(etNone);
  const std::vector<uint8_t> Before = StoreBytes(*Store);
  EXPECT_EQ(Export(*Store, &Filter), "Analyst, lab 2|" + Zone1);
  EXPECT_EQ(StoreBytes(*Store), Before);

  // A failing chain leaves the stream as it was.
  Filter.XSLTrans()->Files()->Add("missing.xsl");
  // The Export helper is not used here because it expects success; the stream is built by hand so
  // the "head" prefix can be checked after the throw.
  TMemoryStream Out;
  Out.WriteBuffer("head", 4);
  TVlxExportWriter Writer(&Out);
  Writer.SetExportFilter(&Filter);
  EXPECT_THROW(Writer.WriteRoot(Store.get()), EXmlUtilsError);
  EXPECT_EQ(StreamText(Out), "head");
}

TEST(ExportWriter, FileIsReplacedOnlyByACompleteExport) {
  TTempDir Dir;
  const std::string Target = Dir.File("out.txt");
  SetFileBytes(Target, {'o', 'l', 'd'});
  std::ofstream(Dir.File("author.xsl"))
      << "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
         "<xsl:output method=\"text\"/><xsl:template match=\"/\"><xsl:value-of select=\"velorix/dataauthor\"/>"
         "</xsl:template></xsl:stylesheet>";
  TDataExportFilter Filter;
  Filter.SetXSLDirectory(Dir.Path());
  Filter.XSLTrans()->Files()->Add("author.xsl");
  // The first sheet succeeds and the second is missing, so the failure comes partway through the
  // chain.
  Filter.XSLTrans()->Files()->Add("missing.xsl");
  auto Store = MakeRichDocument();
  EXPECT_THROW(ExportToFile(Store.get(), &Filter, Target), EXmlUtilsError);
  EXPECT_EQ(FileBytes(Target), (std::vector<uint8_t>{'o', 'l', 'd'}));
  // The listing shows that the failed export left no other file behind in the folder.
  EXPECT_EQ(Dir.Names(), (std::vector<std::string>{"author.xsl", "out.txt"}));

  Filter.XSLTrans()->Files()->Clear();
  Filter.XSLTrans()->Files()->Add("author.xsl");
  // 14 is the byte length of "Analyst, lab 2", the author text the sheet outputs.
  EXPECT_EQ(ExportToFile(Store.get(), &Filter, Target), 14);
  const std::string Author = "Analyst, lab 2";
  EXPECT_EQ(FileBytes(Target), std::vector<uint8_t>(Author.begin(), Author.end()));
  EXPECT_EQ(Dir.Names(), (std::vector<std::string>{"author.xsl", "out.txt"}));
}

}  // namespace
}  // namespace vlx::test
