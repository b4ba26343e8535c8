// The export wizard offscreen: filter look-up, the walk through the pages, the selection trees and
// their check boxes, and the file it writes (or leaves alone).
#include "UExportWizard.h"

#include "DocFixture.h"
#include "FileFixture.h"
#include "ScreenshotSupport.h"
#include "ScriptedPrompter.h"
#include "UDataCurves.h"
#include "UDataExps.h"
#include "UDataStore.h"
#include "UDataZones.h"
#include "UFormat.h"
#include "UQtUtils.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace vlx {
namespace {

using test::Shoot;
using test::TPrompterScope;
using test::TTempDir;

// The file is opened in binary mode so the text lands byte for byte, with no newline translation.
void WriteText(const std::string& AFileName, const std::string& AText) {
  std::ofstream Out(AFileName, std::ios::binary);
  Out << AText;
}

// Reads the whole file as raw bytes, so the tests can compare exact contents.
std::string ReadText(const std::string& AFileName) {
  std::ifstream In(AFileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// A definition file with its frames and style sheets.
void WriteVxf(const std::string& AFileName, const std::string& AName, const std::vector<std::string>& AFrames,
              const std::vector<std::string>& ASheets, const std::string& AExt = "xml") {
  // The name and extension reappear elsewhere: "About <name>" as the shown description and "Some
  // file (*.<ext>)" in the save dialog filter.
  std::string Body = "<?xml version=\"1.0\"?>\n<velorix-export><name>" + AName + "</name><description>About " +
                     AName + "</description><output-extention>" + AExt +
                     "</output-extention><out-ext-description>Some file (*." + AExt + ")</out-ext-description>";
  // A filter with no frames gets no dialogs element at all.
  if (!AFrames.empty()) {
    Body += "<dialogs>";
    for (const std::string& F : AFrames) Body += "<frame>" + F + "</frame>";
    Body += "</dialogs>";
  }
  Body += "<transform>";
  for (const std::string& S : ASheets) Body += "<xsl-transform>" + S + "</xsl-transform>";
  Body += "</transform></velorix-export>";
  WriteText(AFileName, Body);
}

// The export XML as it is.
const char* CopySheet =
    "<?xml version=\"1.0\"?>\n<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"xml\" indent=\"yes\"/><xsl:template match=\"/\"><xsl:copy-of select=\"node()\"/>"
    "</xsl:template></xsl:stylesheet>";

// One experiment "Exp A" of the curves "Curve A" and "Curve B", one zone "Zone A".
std::unique_ptr<TDataStore> SmallDocument() {
  // One experiment with two curves of 10 points each, plus one zone.
  auto Doc = test::MakeDocument({2}, 10, {{2, 7}});
  Doc->ExpSource()->Items(0)->SetName("Exp A");
  Doc->ExpSource()->Items(0)->CurvesSource()->Items(0)->SetName("Curve A");
  Doc->ExpSource()->Items(0)->CurvesSource()->Items(1)->SetName("Curve B");
  Doc->Zones()->Items(0)->SetName("Zone A");
  // Starting saved lets tests check that ticking export boxes does not mark the document changed.
  Doc->SetDataSaved(true);
  return Doc;
}

// Every node of the tree, depth first, as "  " per level + text.
void Dump(QTreeWidgetItem* AItem, int ALevel, std::vector<std::string>& AOut) {
  // Each level is indented by two spaces, so the expected lists read as an outline.
  AOut.push_back(std::string(size_t(ALevel) * 2, ' ') + AItem->text(0).toStdString());
  for (int K = 0; K < AItem->childCount(); ++K) Dump(AItem->child(K), ALevel + 1, AOut);
}

TExportTreeNode* FindNode(QTreeWidgetItem* AItem, const QString& AText) {
  // The cast assumes every item in these trees is a TExportTreeNode.
  if (AItem->text(0) == AText) return static_cast<TExportTreeNode*>(AItem);
  for (int K = 0; K < AItem->childCount(); ++K)
    if (TExportTreeNode* N = FindNode(AItem->child(K), AText)) return N;
  return nullptr;
}

void ForEachNode(QTreeWidgetItem* AItem, const std::function<void(TExportTreeNode&)>& AWork) {
  AWork(*static_cast<TExportTreeNode*>(AItem));
  for (int K = 0; K < AItem->childCount(); ++K) ForEachNode(AItem->child(K), AWork);
}

TEST(ExportWizardTest, FiltersAreMergedByNameAndSorted) {
  TTempDir A, B;
  // Directory A holds a valid filter, one with an upper-case extension, a broken file, a directory
  // with a .vxf name and a .txt file; only the two valid .vxf files count.
  WriteVxf(A.File("b.vxf"), "Beta", {}, {"x.xsl"});
  WriteVxf(A.File("a.VXF"), "alpha", {}, {"x.xsl"});
  WriteText(A.File("broken.vxf"), "<velorix-export><name>Broken</name></velorix-export>");
  std::filesystem::create_directory(A.File("folder.vxf"));
  WriteVxf(A.File("other.txt"), "Other", {}, {"x.xsl"});
  WriteVxf(B.File("beta2.vxf"), "Beta", {}, {"y.xsl"});
  // The mixed-case extension is still found.
  WriteVxf(B.File("g.Vxf"), "Gamma", {}, {"x.xsl"});
  TDataExportFilterList List;
  FindExportFilters({A.Path(), B.Path()}, List);
  std::vector<std::string> Names;
  for (int K = 0; K < List.Count(); ++K) Names.push_back(List.Items(K)->Name());
  // Names are sorted without regard to case, so "alpha" comes before "Beta"; they are compared
  // before the count so a failure shows them.
  EXPECT_EQ(Names, (std::vector<std::string>{"alpha", "Beta", "Gamma"}));
  ASSERT_EQ(List.Count(), 3);
  EXPECT_EQ(std::filesystem::path(List.Items(1)->FileName()), std::filesystem::path(A.File("b.vxf")));
}

TEST(ExportWizardTest, WithoutFiltersTheWizardShowsTheMessageAndNoWindow) {
  TPrompterScope Prompter;
  TTempDir Empty;
  auto Doc = SmallDocument();
  TFormExportWizard Wizard;
  Wizard.SetDocument(Doc.get());
  Wizard.SetFilterDirs({Empty.Path()});
  // No OnExecDialog: a window run fails the test.
  EXPECT_FALSE(Wizard.Execute());
  const std::vector<QString> Expected{ToQ(Format(SExporterFiltersNotFound, Empty.Path() + "/*.vxf"))};
  EXPECT_EQ(Prompter->Texts(), Expected);
}

TEST(ExportWizardTest, PagesFollowTheFilterFramesForwardAndBack) {
  TPrompterScope Prompter;
  TTempDir Dir;
  // The unknown frame name gives no page: the titles list only the data and curve pages between
  // the filter list and the summary.
  WriteVxf(Dir.File("walk.vxf"), "Walk",
           {"TFrameExportDataSelection", "TFrameNobodyKnows", "TFrameExportCurvesSelection"}, {"copy.xsl"}, "csv");
  WriteVxf(Dir.File("another.vxf"), "Another", {}, {"copy.xsl"});
  auto Doc = SmallDocument();
  TFormExportWizard Wizard;
  Wizard.SetDocument(Doc.get());
  Wizard.SetFilterDirs({Dir.Path()});
  // The default output name swaps only the last extension for the filter's, so "/data/run.1.vlx"
  // becomes "/data/run.1.csv".
  Wizard.SetDataFileName(QStringLiteral("/data/run.1.vlx"));
  // This scripts the answer to the save dialog.
  Prompter->FileAnswers.push_back({QString::fromStdString(Dir.File("out.csv")), 1});
  std::vector<QString> Titles;
  Prompter->OnExecDialog = [&](QDialog&) {
    auto Record = [&](const char* AShot) {
      Titles.push_back(Wizard.windowTitle());
      Shoot(Wizard, QString::fromLatin1(AShot));
    };
    auto* Page = dynamic_cast<TFrameFilterSelection*>(Wizard.Porter()->FrameDialog());
    EXPECT_TRUE(Page != nullptr);
    if (!Page) return int(mrCancel);
    // Listed by name; the first is chosen at the start.
    EXPECT_EQ(Page->ListBoxFilters->count(), 2);
    // "Another" sorts before "Walk", so Walk sits at index 1.
    EXPECT_EQ(Page->ListBoxFilters->item(0)->text(), QStringLiteral("Another"));
    EXPECT_EQ(Page->FilterIndex(), 0);
    EXPECT_FALSE(Wizard.ButtonPrev()->isEnabled());
    Page->SetFilterIndex(1);
    EXPECT_EQ(Page->MemoDescription->toPlainText(), QStringLiteral("About Walk"));
    // The list keeps its choice.
    Page->ListBoxFilters->clearSelection();
    EXPECT_EQ(Page->FilterIndex(), 1);
    Record("ExportWizard-1-filters");
    Wizard.ButtonNext()->click();
    Record("ExportWizard-2-data");
    Wizard.ButtonNext()->click();
    Record("ExportWizard-3-curves");
    Wizard.ButtonNext()->click();
    Record("ExportWizard-4-summary");
    // On the summary page, Next turns into the Export button.
    EXPECT_EQ(Wizard.ButtonNext()->text(), QStringLiteral("&Export"));
    // Three steps back walk through the curve page, the data page and the filter list, in that
    // order.
    for (int K = 0; K < 3; ++K) {
      Wizard.ButtonPrev()->click();
      Titles.push_back(Wizard.windowTitle());
    }
    // Back on the list, the choice made before is kept.
    auto* Again = dynamic_cast<TFrameFilterSelection*>(Wizard.Porter()->FrameDialog());
    EXPECT_TRUE(Again && Again->ListBoxFilters->currentItem() &&
                Again->ListBoxFilters->currentItem()->text() == QStringLiteral("Walk"));
    Wizard.ButtonCancel()->click();
    return int(mrCancel);
  };
  // Cancelling ends the run without completing it.
  EXPECT_FALSE(Wizard.Execute());
  EXPECT_EQ(Titles, (std::vector<QString>{"Export filter selection", "Select data to export", "Select curves to export",
                                          "Summary", "Select curves to export", "Select data to export",
                                          "Export filter selection"}));
  // The output file was asked for exactly once along the way, even though the run went back and
  // then cancelled.
  ASSERT_EQ(Prompter->FileRequests.size(), 1u);
  const TFileDialogRequest& R = Prompter->FileRequests.front();
  EXPECT_EQ(R.Caption, QStringLiteral("Select file to export to"));
  EXPECT_EQ(R.Filter, QStringLiteral("Some file (*.csv)|*.csv"));
  EXPECT_EQ(R.FileName, QStringLiteral("/data/run.1.csv"));
  EXPECT_TRUE(R.Save);
  EXPECT_TRUE(Prompter->Messages.empty());
  // With no export done, no file appears and no message is shown.
  EXPECT_FALSE(std::filesystem::exists(Dir.File("out.csv")));
}

TEST(ExportWizardTest, DataPageTreeAndItsBoxes) {
  auto Doc = SmallDocument();
  // With nothing marked for export, every box in the tree starts unchecked.
  Doc->SetExported(etNone);
  TFrameExportDataSelection Page(Doc.get());
  Page.CreateTree("out.xml");
  ASSERT_EQ(Page.ExportTreeView->topLevelItemCount(), 1);
  QTreeWidgetItem* Root = Page.ExportTreeView->topLevelItem(0);
  std::vector<std::string> Lines;
  Dump(Root, 0, Lines);
  EXPECT_EQ(Root->text(0), QStringLiteral("out.xml"));
  EXPECT_TRUE(Root->isExpanded());
  // The document's object properties in property order, under their export names.
  std::vector<std::string> Top;
  for (int K = 0; K < Root->childCount(); ++K) Top.push_back(Root->child(K)->text(0).toStdString());
  // The top level lists the document's object properties in property order, under their export
  // names.
  EXPECT_EQ(Top, (std::vector<std::string>{"FileInfo", "Whole curves", "Zones", "PeakParamsVisibility"}));
  // Items named after their objects.
  std::vector<std::string> Exp;
  Dump(FindNode(Root, QStringLiteral("Whole curves")), 0, Exp);
  EXPECT_EQ(Exp, (std::vector<std::string>{
                     "Whole curves", "  ParamDeclList", "  Exp A", "    CurvesSource", "      Curve A", "        CurvePre",
                     "          X", "          Y", "        CurveSource", "          X", "          Y",
                     "        AlgorithmsPreList", "      Curve B", "        CurvePre", "          X", "          Y",
                     "        CurveSource", "          X", "          Y", "        AlgorithmsPreList",
                     "    ParamValueList"}));
  TExportTreeNode* ZoneA = FindNode(Root, QStringLiteral("Zone A"));
  ASSERT_NE(ZoneA, nullptr);
  // Each node keeps the data object it stands for.
  EXPECT_EQ(ZoneA->GetDataSource(), Doc->Zones()->Items(0));
  int Nodes = 0;
  ForEachNode(Root, [&](TExportTreeNode& N) {
    ++Nodes;
    EXPECT_EQ(N.GetCheckBoxState(0), cbsUnchecked) << N.Text().toStdString();
  });
  // Checking the node count shows that the loops above and below really visited a tree.
  EXPECT_GT(Nodes, 10);

  // A click on the root's box, as the user makes it.
  Page.resize(400, 500);
  Page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Page));
  const QRect Area = Page.ExportTreeView->CheckBoxAreaRect(static_cast<TCustomTreeNode*>(Root));
  ASSERT_FALSE(Area.isEmpty());
  // The click lands 4 pixels inside the box's left edge, on its vertical centre, as a real user
  // click would.
  QTest::mouseClick(Page.ExportTreeView->viewport(), Qt::LeftButton, {}, QPoint(Area.left() + 4, Area.center().y()));
  // Ticking the root marks the whole document for export but keeps it saved.
  EXPECT_EQ(Doc->Exported(), etAll);
  EXPECT_TRUE(Doc->DataSaved());
  ForEachNode(Root, [](TExportTreeNode& N) {
    EXPECT_EQ(N.GetCheckBoxState(0), cbsChecked) << N.Text().toStdString();
  });

  TExportTreeNode* CurveB = FindNode(Root, QStringLiteral("Curve B"));
  ASSERT_NE(CurveB, nullptr);
  // Unticking one curve leaves its sibling ticked, turns its ancestors grey and makes the export
  // partial.
  CurveB->CheckBoxClick(0);
  EXPECT_EQ(CurveB->GetCheckBoxState(0), cbsUnchecked);
  EXPECT_EQ(FindNode(Root, QStringLiteral("Curve A"))->GetCheckBoxState(0), cbsChecked);
  EXPECT_EQ(FindNode(Root, QStringLiteral("Exp A"))->GetCheckBoxState(0), cbsGrayed);
  EXPECT_EQ(static_cast<TCustomTreeNode*>(Root)->GetCheckBoxState(0), cbsGrayed);
  EXPECT_EQ(Doc->Exported(), etPartial);
  EXPECT_TRUE(Doc->DataSaved());

  // The pop-up menu folds and unfolds the whole tree.
  TPrompterScope Prompter;
  // The scripted menu choices are used in order, one per menu shown.
  Prompter->MenuChoices = {QStringLiteral("Expand All"), QStringLiteral("Collapse All")};
  emit Page.ExportTreeView->customContextMenuRequested(QPoint(5, 5));
  EXPECT_TRUE(CurveB->isExpanded());
  emit Page.ExportTreeView->customContextMenuRequested(QPoint(5, 5));
  EXPECT_FALSE(CurveB->isExpanded());
  EXPECT_FALSE(Root->isExpanded());
  EXPECT_EQ(Prompter->MenusShown, 2);
}

TEST(ExportWizardTest, CurvesPageOffersTheCurvesOnly) {
  auto Doc = SmallDocument();
  TFrameExportCurvesSelection Page(Doc.get());
  Page.CreateTree("out.csv");
  ASSERT_EQ(Page.ExportTreeView->topLevelItemCount(), 1);
  std::vector<std::string> Lines;
  Dump(Page.ExportTreeView->topLevelItem(0), 0, Lines);
  // Only the first 20 lines are compared, and min keeps the slice valid if the dump is shorter.
  const std::vector<std::string> Head(Lines.begin(), Lines.begin() + std::min<size_t>(Lines.size(), 20));
  EXPECT_EQ(Head, (std::vector<std::string>{"out.csv", "  Whole curves", "    Exp A", "      Curve A", "        CurvePre",
                                            "          X", "          Y", "        CurveSource", "          X",
                                            "          Y", "      Curve B", "        CurvePre", "          X",
                                            "          Y", "        CurveSource", "          X", "          Y",
                                            "  Zones", "    Zone A", "      Exp A"}));
  // Lists that only hold the curves show no node of their own, and nothing but curves is offered.
  for (const std::string& L : Lines)
    for (const char* Hidden : {"FileInfo", "ParamDeclList", "ParamValueList", "CurvesSource", "AlgorithmsPreList",
                               "ExpZoneList", "CurvesZone", "DefaultMarker", "Marker", "ConjPoints", "CurveZoneSrc",
                               "PeakParamsVisibility"})
      EXPECT_NE(L.substr(L.find_first_not_of(' ')), Hidden);
  // These names come with exact indents, so each node must sit at its expected depth in the zone
  // part of the tree.
  for (const std::string Name : {"        CurveAverage", "          CurveZoneBase", "          CurveZoneDiff"})
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), Name), Lines.end()) << Name;
}

// Runs the wizard through the first filter with a data page on which AOnData edits the tree, to the
// export; answers whether it completed.
bool RunExport(TPrompterScope& APrompter, TDataStore& ADoc, const std::string& AFilterDir,
               const std::string& AOutFile, const std::function<void(TFrameExportDataSelection&)>& AOnData) {
  TFormExportWizard Wizard;
  Wizard.SetDocument(&ADoc);
  Wizard.SetFilterDirs({AFilterDir});
  // This answers the save dialog with the output path.
  APrompter->FileAnswers.push_back({QString::fromStdString(AOutFile), 1});
  APrompter->OnExecDialog = [&](QDialog&) {
    // The first Next leaves the filter list with the first filter chosen and must land on a data
    // page.
    Wizard.ClickNext();
    auto* Data = dynamic_cast<TFrameExportDataSelection*>(Wizard.Porter()->FrameDialog());
    EXPECT_NE(Data, nullptr);
    if (!Data) return int(mrCancel);
    AOnData(*Data);
    Wizard.ClickNext();
    EXPECT_EQ(Wizard.windowTitle(), QStringLiteral("Summary"));
    // Next on the summary runs the export, and Completed reports whether it got through.
    Wizard.ClickNext();
    return Wizard.Completed() ? int(mrOk) : int(mrCancel);
  };
  return Wizard.Execute();
}

TEST(ExportWizardTest, ExportWritesOnlyTheCheckedCurves) {
  TPrompterScope Prompter;
  TTempDir Dir;
  WriteVxf(Dir.File("copy.vxf"), "Copy", {"TFrameExportDataSelection"}, {"copy.xsl"});
  WriteText(Dir.File("copy.xsl"), CopySheet);
  auto Doc = SmallDocument();
  const std::string Out = Dir.File("out.xml");
  EXPECT_TRUE(RunExport(Prompter, *Doc, Dir.Path(), Out, [](TFrameExportDataSelection& APage) {
    auto* Root = APage.ExportTreeView->topLevelItem(0);
    // Ticking the root first means every node is checked before Curve B is removed.
    static_cast<TExportTreeNode*>(Root)->CheckBoxClick(0);
    // The curve and its part in the zone.
    int Unchecked = 0;
    ForEachNode(Root, [&](TExportTreeNode& N) {
      if (N.Text() != QStringLiteral("Curve B")) return;
      N.CheckBoxClick(0);
      ++Unchecked;
    });
    // Curve B appears twice: once under its experiment and once under the zone.
    EXPECT_EQ(Unchecked, 2);
  }));
  EXPECT_TRUE(Prompter->Messages.empty());
  const std::string Text = ReadText(Out);
  EXPECT_NE(Text.find("Curve A"), std::string::npos) << Text;
  // Only the unticked curve is missing from the written file.
  EXPECT_EQ(Text.find("Curve B"), std::string::npos) << Text;
}

TEST(ExportWizardTest, AFilterWithoutFramesGoesStraightToTheSummary) {
  // Without a document the wizard exports nothing and ends cancelled.
  for (bool WithDocument : {true, false}) {
    SCOPED_TRACE(WithDocument);
    TPrompterScope Prompter;
    TTempDir Dir;
    // With no frames, Next goes straight from the filter list to the summary.
    WriteVxf(Dir.File("plain.vxf"), "Plain", {}, {"copy.xsl"});
    WriteText(Dir.File("copy.xsl"), CopySheet);
    auto Doc = SmallDocument();
    const std::string Out = Dir.File("out.xml");
    TFormExportWizard Wizard;
    Wizard.SetDocument(WithDocument ? Doc.get() : nullptr);
    Wizard.SetFilterDirs({Dir.Path()});
    Prompter->FileAnswers.push_back({QString::fromStdString(Out), 1});
    Prompter->OnExecDialog = [&](QDialog&) {
      Wizard.ClickNext();
      EXPECT_EQ(Wizard.windowTitle(), QStringLiteral("Summary"));
      auto* Memo = Wizard.findChild<QPlainTextEdit*>(QStringLiteral("MemoSummary"));
      // The summary lists the filter name, its description and the output path, each under a
      // heading with a four-space indent.
      EXPECT_TRUE(Memo && Memo->toPlainText() == QStringLiteral("Filter name:\n    Plain\n\nFilter description:\n"
                                                                "    About Plain\n\nOutput file name:\n    ") +
                                                     QString::fromStdString(Out));
      Wizard.ClickNext();
      return Wizard.Completed() ? int(mrOk) : int(mrCancel);
    };
    // Execute succeeds, and the file is written, only when a document is set.
    EXPECT_EQ(Wizard.Execute(), WithDocument);
    EXPECT_TRUE(Prompter->Messages.empty());
    EXPECT_EQ(std::filesystem::exists(Out), WithDocument);
    if (WithDocument) {
      // The first page unchecked everything: only the root's own values are left.
      const std::string Text = ReadText(Out);
      EXPECT_NE(Text.find("<velorix"), std::string::npos) << Text;
      EXPECT_EQ(Text.find("Curve A"), std::string::npos) << Text;
      // The export leaves the document's export mark at none.
      EXPECT_EQ(Doc->Exported(), etNone);
    }
  }
}

TEST(ExportWizardTest, AMissingSheetLeavesTheOldFileAlone) {
  TPrompterScope Prompter;
  TTempDir Dir;
  // The sheet named here is never written, so the transform cannot run.
  WriteVxf(Dir.File("broken.vxf"), "Broken", {"TFrameExportDataSelection"}, {"missing.xsl"});
  auto Doc = SmallDocument();
  TTempDir OutDir;
  const std::string Out = OutDir.File("out.xml");
  // The old content must survive the failed export.
  WriteText(Out, "old content");
  EXPECT_FALSE(RunExport(Prompter, *Doc, Dir.Path(), Out, [](TFrameExportDataSelection& APage) {
    static_cast<TExportTreeNode*>(APage.ExportTreeView->topLevelItem(0))->CheckBoxClick(0);
  }));
  // The failure is reported with exactly one message.
  EXPECT_EQ(Prompter->Messages.size(), 1u);
  EXPECT_EQ(ReadText(Out), "old content");
  // No extra or leftover files appear next to the output.
  EXPECT_EQ(OutDir.Names(), std::vector<std::string>{"out.xml"});
}

}  // namespace
}  // namespace vlx
