/*
 * Tests the curve structure tree window against a document of two experiments with two curves each
 * and two zones, shown in a subclass of the form that counts its rebuilds. Describe and Dump turn
 * the tree into indented text lines. DocumentBoxes reads the same boxes from the objects the nodes
 * are bound to, and ExpectTreeShowsTheDocument checks which object each node is bound to. Each
 * test gets a fresh undo manager and document from SetUp. It then checks the resulting tree, the
 * active zone and object, the undo comments and the prompter's recorded messages. TearDown
 * destroys the form before it clears the document and the undo manager.
 */
#include "UCurveTreeForm.h"

#include "DocFixture.h"
#include "ScriptedPrompter.h"
#include "UExpPropForm.h"
#include "UExperimentsPropertiesForm.h"
#include "UQtUtils.h"
#include "UUndoManager.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Readable failures.
static void PrintTo(const QString& AText, std::ostream* AOut) { *AOut << '"' << AText.toStdString() << '"'; }

namespace vlx::test {
namespace {

// "Zone Zone 1 [CGU-]": the node's kind, its text and its boxes (U, G, C; a "-" after a disabled
// Selected box).
std::string Describe(QTreeWidgetItem* AItem) {
  // Stays "?" for any node whose class is not one of the seven kinds tested below.
  std::string Kind = "?";
  if (dynamic_cast<TTreeNodeRoot*>(AItem)) Kind = "Root";
  else if (dynamic_cast<TTreeNodeExp*>(AItem)) Kind = "Exp";
  else if (dynamic_cast<TTreeNodeCurveSource*>(AItem)) Kind = "Curve";
  else if (dynamic_cast<TTreeNodeZones*>(AItem)) Kind = "Zones";
  else if (dynamic_cast<TTreeNodeZone*>(AItem)) Kind = "Zone";
  else if (dynamic_cast<TTreeNodeExpZone*>(AItem)) Kind = "ExpZone";
  else if (dynamic_cast<TTreeNodeCurveZone*>(AItem)) Kind = "CurveZone";
  std::string Boxes;
  if (auto* N = dynamic_cast<TCustomTreeNode*>(AItem)) {
    // The state indexes the string "UGC": state 0 gives U, 1 gives G and 2 gives C, so the state
    // must lie in 0..2.
    for (int I = 0; I < N->CheckBoxCount(); ++I) Boxes += "UGC"[N->GetCheckBoxState(I)];
    // The "-" is added only for nodes with at least three boxes whose third box (index 2) is
    // disabled.
    if (N->CheckBoxCount() > 2 && !N->GetCheckBoxEnabled(2)) Boxes += "-";
  }
  // For example, a zone node with boxes checked, grayed and unchecked, the last disabled, gives
  // "Zone Zone 1 [CGU-]".
  return Kind + " " + FromQ(AItem->text(0)) + " [" + Boxes + "]";
}

// Every node, depth first, indented by two blanks per level.
std::vector<std::string> Dump(QTreeWidget& ATree) {
  std::vector<std::string> Lines;
  // A std::function is used so the lambda can call itself through the reference it captures.
  std::function<void(QTreeWidgetItem*, int)> Walk = [&](QTreeWidgetItem* AItem, int ADepth) {
    // The indent is two blanks per level, so a node at depth 3 gets six blanks.
    Lines.push_back(std::string(size_t(ADepth) * 2, ' ') + Describe(AItem));
    for (int I = 0; I < AItem->childCount(); ++I) Walk(AItem->child(I), ADepth + 1);
  };
  // Top-level nodes start at depth 0, and collapsed nodes are walked as well.
  for (int I = 0; I < ATree.topLevelItemCount(); ++I) Walk(ATree.topLevelItem(I), 0);
  return Lines;
}

// Counts the rebuilds.
class TCountingTreeForm : public TCurveTreeForm {
public:
  // Every call is counted, including the one Open makes; Open then resets the count.
  void GlobalUpdate() override {
    ++Rebuilds;
    TCurveTreeForm::GlobalUpdate();
  }
  int Rebuilds = 0;
};

class CurveTreeFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test starts with its own undo manager, so undo counts and comments come only from this
    // test and its setup.
    SetUndoManager(std::make_unique<TUndoManager>());
    // false keeps the curve and curve-zone nodes in the tree.
    Open(false);
  }

  void TearDown() override {
    // The form goes first, while the document and the undo manager it works against still exist.
    Form.reset();
    SetDataStore(nullptr);
    SetUndoManager(nullptr);
  }

  // Two experiments of two curves and two zones, shown by a new window.
  void Open(bool AAverageOnly) {
    // The old form is destroyed before its document is replaced by the new one.
    Form.reset();
    // Two experiments with two curves each, and two zones built from the two bound pairs.
    auto Doc = MakeDocument({2, 2}, 10, {{1, 4}, {5, 8}});
    // AverageOnly is set before the store is installed, so the first build already sees it.
    Doc->SetAverageOnly(AAverageOnly);
    SetDataStore(std::move(Doc));
    Form = std::make_unique<TCountingTreeForm>();
    Form->resize(400, 700);
    Form->show();
    // The tree is built now instead of waiting for an idle run, and Rebuilds is cleared so tests
    // count only their own rebuilds.
    Form->GlobalUpdate();
    Form->Rebuilds = 0;
  }

  // Dereferences the current store, so it is only valid while one is set.
  TDataStore& Doc() const { return *CurrentDataStore(); }
  TNodeTreeView& Tree() const { return *Form->CurveTreeView; }
  // The node at a path of child indexes from a top node.
  template <class T>
  T* NodeAt(std::initializer_list<int> APath) const {
    QTreeWidgetItem* Item = nullptr;
    // The first index picks a top-level node and each further index a child. {1, 0, 0, 1} is the
    // Zones node, then Zone 1, then Experiment 1, then child 1, which is Curve 1 because Average
    // comes first. An empty path leaves Item null, and the cast gives null.
    for (int I : APath) Item = Item ? Item->child(I) : Tree().topLevelItem(I);
    auto* Node = dynamic_cast<T*>(Item);
    // EXPECT rather than ASSERT: a wrong path or kind records a failure and returns null to the
    // caller.
    EXPECT_NE(Node, nullptr);
    return Node;
  }
  std::string LastComment() const {
    TUndoManager& M = *UndoManager();
    // Gives the comment of the newest undo entry, or an empty string when there is none.
    return M.Count() ? M.GetComment(M.Count() - 1) : std::string();
  }
  // Setting the current item drives the form's selection handling; the tests check that it sets
  // the active zone and object.
  void Select(QTreeWidgetItem* AItem) const { Tree().setCurrentItem(AItem); }

  // Records the messages and dialog runs of the test and supplies the scripted answers the tests
  // put in it.
  TPrompterScope Prompter;
  std::unique_ptr<TCountingTreeForm> Form;
};

// The boxes the document reports for the node's object, in Describe's form.
std::string DocumentBoxes(QTreeWidgetItem* AItem) {
  // Objects with three-state boxes report Visible, Processed and Selected; "-" is added when
  // Processed is unchecked, matching the disabled Selected box of Describe.
  auto Tri = [](auto* AObject) {
    std::string Boxes;
    for (TCheckState S : {AObject->Visible(), AObject->Processed(), AObject->Selected()}) Boxes += "UGC"[S];
    return Boxes + (AObject->Processed() == csUnchecked ? "-" : "");
  };
  if (auto* N = dynamic_cast<TTreeNodeRoot*>(AItem)) return Tri(N->ExpList());
  if (auto* N = dynamic_cast<TTreeNodeExp*>(AItem)) return Tri(N->Exp());
  if (auto* N = dynamic_cast<TTreeNodeCurveSource*>(AItem)) return Tri(N->Curve());
  if (auto* N = dynamic_cast<TTreeNodeZones*>(AItem)) return Tri(N->ZoneList());
  if (auto* N = dynamic_cast<TTreeNodeZone*>(AItem)) return Tri(N->Zone());
  if (auto* N = dynamic_cast<TTreeNodeExpZone*>(AItem)) return Tri(N->ExpZone());
  // Curve zones report plain bools, so their boxes are only ever C or U, never G.
  if (auto* N = dynamic_cast<TTreeNodeCurveZone*>(AItem)) {
    TDataCurveZone* CZ = N->CurveZone();
    std::string Boxes;
    for (bool B : {CZ->Visible(), CZ->Processed(), CZ->Selected()}) Boxes += B ? 'C' : 'U';
    return Boxes + (CZ->Processed() ? "" : "-");
  }
  // An unknown node kind gives "?", which matches no box string from Describe.
  return "?";
}

// Every node's boxes as its object reports them.
void ExpectBoxesFollowTheDocument(QTreeWidget& ATree) {
  // The iterator visits every item, collapsed ones included.
  for (QTreeWidgetItemIterator It(&ATree); *It; ++It) {
    const std::string Line = Describe(*It);
    // Takes the text between the last '[' and the final ']'. For "Zone Zone 1 [CGU-]" of size 18,
    // '[' is at 12, so substr(13, 4) gives "CGU-".
    EXPECT_EQ(Line.substr(Line.rfind('[') + 1, Line.size() - Line.rfind('[') - 2), DocumentBoxes(*It)) << Line;
  }
}

// Undo comments are the window caption, ": ", then the action text.
std::string Comment(const std::string& AText) { return std::string(SCurveTreeFormCaption) + ": " + AText; }

TEST_F(CurveTreeFormTest, ShowsTheDocumentWithAndWithoutAverageOnly) {
  // Each experiment zone lists an Average node before its curves; curve zones are shown under
  // zones, whole curves under the root.
  const std::vector<std::string> Full{
      "Root Whole curves [CCU]",
      "  Exp Experiment 1 [CCU]",
      "    Curve Curve 1 [CCU]",
      "    Curve Curve 2 [CCU]",
      "  Exp Experiment 2 [CCU]",
      "    Curve Curve 1 [CCU]",
      "    Curve Curve 2 [CCU]",
      "Zones Zones [CCU]",
      "  Zone Zone 1 [CCU]",
      "    ExpZone Experiment 1 [CCU]",
      "      CurveZone Average [CCU]",
      "      CurveZone Curve 1 [CCU]",
      "      CurveZone Curve 2 [CCU]",
      "    ExpZone Experiment 2 [CCU]",
      "      CurveZone Average [CCU]",
      "      CurveZone Curve 1 [CCU]",
      "      CurveZone Curve 2 [CCU]",
      "  Zone Zone 2 [CCU]",
      "    ExpZone Experiment 1 [CCU]",
      "      CurveZone Average [CCU]",
      "      CurveZone Curve 1 [CCU]",
      "      CurveZone Curve 2 [CCU]",
      "    ExpZone Experiment 2 [CCU]",
      "      CurveZone Average [CCU]",
      "      CurveZone Curve 1 [CCU]",
      "      CurveZone Curve 2 [CCU]",
  };
  // Dump also walks collapsed nodes, so the collapsed Zones branch still appears in full.
  EXPECT_EQ(Dump(Tree()), Full);
  EXPECT_TRUE(Tree().topLevelItem(0)->isExpanded());
  // After a build the root branch is expanded and the Zones branch is not.
  EXPECT_FALSE(Tree().topLevelItem(1)->isExpanded());
  // Nothing is shown without a processed box: Selected is disabled.
  Doc().ExpSource()->Items(1)->SetProcessed(csUnchecked);
  EXPECT_EQ(Dump(Tree())[4], "  Exp Experiment 2 [CUU-]");
  ExpectBoxesFollowTheDocument(Tree());

  // Reopening with AverageOnly drops every curve and curve-zone node.
  Open(true);
  const std::vector<std::string> AverageOnly{
      "Root Whole curves [CCU]",
      "  Exp Experiment 1 [CCU]",
      "  Exp Experiment 2 [CCU]",
      "Zones Zones [CCU]",
      "  Zone Zone 1 [CCU]",
      "    ExpZone Experiment 1 [CCU]",
      "    ExpZone Experiment 2 [CCU]",
      "  Zone Zone 2 [CCU]",
      "    ExpZone Experiment 1 [CCU]",
      "    ExpZone Experiment 2 [CCU]",
  };
  EXPECT_EQ(Dump(Tree()), AverageOnly);
}

TEST_F(CurveTreeFormTest, WithoutDocumentTheTreeIsEmptyAndDeleteDoesNothing) {
  // A node is selected first, so Delete would have a target if the tree kept it.
  Select(NodeAt<TTreeNodeExp>({0, 0}));
  SetDataStore(nullptr);
  // Rebuilding without a store empties the tree; DeleteExecute then prompts nothing.
  Form->GlobalUpdate();
  EXPECT_EQ(Tree().topLevelItemCount(), 0);
  Form->DeleteExecute();
  EXPECT_TRUE(Prompter->Messages.empty());
}

TEST_F(CurveTreeFormTest, ClickOnACurveZoneProcessedBoxGraysItsAggregates) {
  // Expand all, so the curve-zone row is shown and has an area to click.
  Form->AExpandAll->trigger();
  TTreeNodeCurveZone* Node = NodeAt<TTreeNodeCurveZone>({1, 0, 0, 1});
  ASSERT_EQ(Node->Text(), QStringLiteral("Curve 1"));
  Tree().scrollToItem(Node);
  const QRect Area = Tree().CheckBoxAreaRect(Node);
  // The point is 4 pixels into the second box (Processed), one CheckBoxStep right of the box
  // area's left edge, at the row's vertical centre.
  QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, QPoint(Area.left() + CheckBoxStep + 4, Area.center().y()));

  // Items(0) of the curve-zone list is Curve 1, since Average is held apart as CurveAverage.
  EXPECT_FALSE(Doc().Zones()->Items(0)->ExpZoneList()->Items(0)->CurvesZone()->Items(0)->Processed());
  const std::vector<std::string> Lines = Dump(Tree());
  const std::vector<std::string> Zones(Lines.begin() + 7, Lines.begin() + 18);
  // The unchecked curve zone makes its experiment zone, Zone 1 and Zones partly processed (G).
  // Average and Experiment 2 stay checked, and Zone 2 is untouched.
  const std::vector<std::string> Expected{
      "Zones Zones [CGU]",
      "  Zone Zone 1 [CGU]",
      "    ExpZone Experiment 1 [CGU]",
      "      CurveZone Average [CCU]",
      "      CurveZone Curve 1 [CUU-]",
      "      CurveZone Curve 2 [CCU]",
      "    ExpZone Experiment 2 [CCU]",
      "      CurveZone Average [CCU]",
      "      CurveZone Curve 1 [CCU]",
      "      CurveZone Curve 2 [CCU]",
      "  Zone Zone 2 [CCU]",
  };
  EXPECT_EQ(Zones, Expected);
  ExpectBoxesFollowTheDocument(Tree());
  // The comment names the clicked node by the texts of its path, joined by dots.
  EXPECT_EQ(LastComment(), Comment("Zones.Zone 1.Experiment 1.Curve 1 Processed disabled"));
  // The clicked node became the selected one, and its zone the active zone.
  EXPECT_EQ(Tree().currentItem(), Node);
  EXPECT_EQ(Doc().Zones()->ActiveZoneIndex(), 0);
}

TEST_F(CurveTreeFormTest, ProcessedClickOnAPartlyProcessedExperimentProcessesAllOfIt) {
  // Unprocesses Curve 2 of Experiment 1 in Zone 2, which makes Experiment 1's whole-curve node
  // partly processed.
  Doc().Zones()->Items(1)->ExpZoneList()->Items(0)->CurvesZone()->Items(1)->SetProcessed(false);
  TTreeNodeExp* Node = NodeAt<TTreeNodeExp>({0, 0});
  ASSERT_EQ(Node->GetCheckBoxState(1), cbsGrayed);
  const int States = UndoManager()->Count();

  // A click on a grayed Processed box checks all of that experiment's curve zones in both zones,
  // with a single undo entry.
  Node->CheckBoxClick(1);
  for (int Z = 0; Z < 2; ++Z) {
    TDataCurveZoneList& CZL = *Doc().Zones()->Items(Z)->ExpZoneList()->Items(0)->CurvesZone();
    for (int C = 0; C < CZL.Count(); ++C) EXPECT_TRUE(CZL.Items(C)->Processed()) << Z << " " << C;
  }
  EXPECT_EQ(Node->GetCheckBoxState(1), cbsChecked);
  EXPECT_EQ(UndoManager()->Count(), States + 1);
  EXPECT_EQ(LastComment(), Comment("Whole curves.Experiment 1 Processed enabled"));

  // A click on the now checked box unchecks the experiment.
  Node->CheckBoxClick(1);
  EXPECT_EQ(Doc().ExpSource()->Items(0)->Processed(), csUnchecked);
  EXPECT_EQ(LastComment(), Comment("Whole curves.Experiment 1 Processed disabled"));
  ExpectBoxesFollowTheDocument(Tree());
  // Other boxes are not remembered.
  NodeAt<TTreeNodeExp>({0, 0})->CheckBoxClick(0);
  EXPECT_EQ(Doc().ExpSource()->Items(0)->Visible(), csUnchecked);
  // States + 2 counts the two Processed clicks; the Visible click added no entry.
  EXPECT_EQ(UndoManager()->Count(), States + 2);
}

TEST_F(CurveTreeFormTest, SelectionSetsTheActiveZoneAndObject) {
  TDataZoneList& Zones = *Doc().Zones();
  // Each case has a path from a top node, the expected active zone index and the expected active
  // object.
  struct TCase {
    std::vector<int> Path;
    int ActiveZone;
    TDataObject* Active;
  };
  // Nodes outside any zone (root, experiments, curves) and the Zones node give zone -1. The Zones
  // node makes the zone list active, and the order moves between zones so each step changes the
  // index.
  const std::vector<TCase> Cases{
      {{1, 1}, 1, Zones.Items(1)},
      {{1}, -1, &Zones},
      {{1, 0, 1}, 0, Zones.Items(0)->ExpZoneList()->Items(1)},
      {{0, 1}, -1, Doc().ExpSource()->Items(1)},
      {{1, 1, 0, 2}, 1, Zones.Items(1)->ExpZoneList()->Items(0)->CurvesZone()->Items(1)},
      {{0}, -1, Doc().ExpSource()},
      {{0, 0, 1}, -1, Doc().ExpSource()->Items(0)->CurvesSource()->Items(1)},
  };
  for (const TCase& C : Cases) {
    QTreeWidgetItem* Item = Tree().topLevelItem(C.Path[0]);
    for (size_t I = 1; I < C.Path.size(); ++I) Item = Item->child(C.Path[I]);
    SCOPED_TRACE(Describe(Item));
    Select(Item);
    EXPECT_EQ(Zones.ActiveZoneIndex(), C.ActiveZone);
    EXPECT_EQ(Doc().ActiveObject(), C.Active);
  }
}

TEST_F(CurveTreeFormTest, HiddenZonesExperimentZoneLeavesTheActiveZone) {
  TDataZoneList& Zones = *Doc().Zones();
  // Hides Zone 2 and rebuilds before any selection.
  Zones.Items(1)->SetVisible(csUnchecked);
  Form->GlobalUpdate();
  Select(NodeAt<TTreeNodeZone>({1, 0}));
  ASSERT_EQ(Zones.ActiveZoneIndex(), 0);
  TTreeNodeExpZone* Hidden = NodeAt<TTreeNodeExpZone>({1, 1, 1});
  // Selecting a node inside the hidden zone keeps zone 0 active, though its experiment zone
  // becomes the active object.
  Select(Hidden);
  EXPECT_EQ(Zones.ActiveZoneIndex(), 0);
  EXPECT_EQ(Doc().ActiveObject(), Hidden->ExpZone());
  // A zone made visible elsewhere becomes the active zone.
  Zones.Items(1)->SetVisible(csChecked);
  // Making the zone visible makes it the active zone without any selection.
  EXPECT_EQ(Zones.ActiveZoneIndex(), 1);
  // The active zone set elsewhere selects its node; none selects the root.
  Zones.SetActiveZoneIndex(0);
  EXPECT_EQ(Tree().currentItem(), NodeAt<TTreeNodeZone>({1, 0}));
  Zones.SetActiveZoneIndex(-1);
  EXPECT_EQ(Tree().currentItem(), NodeAt<TTreeNodeRoot>({0}));
}

TEST_F(CurveTreeFormTest, RebuildSelectsTheNodeOfTheActiveZone) {
  // The active zone is set before the rebuild; the rebuild selects that zone's node and makes the
  // zone the active object.
  Doc().Zones()->SetActiveZoneIndex(1);
  Form->GlobalUpdate();
  EXPECT_EQ(Tree().currentItem(), NodeAt<TTreeNodeZone>({1, 1}));
  EXPECT_EQ(Doc().ActiveObject(), Doc().Zones()->Items(1));
}

// The edit box a rename opened, or null.
QLineEdit* EditBox(QTreeWidget& ATree) {
  // Deferred deletes are flushed first, so an editor closed with deleteLater is gone; the
  // visibility test then skips any hidden one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QLineEdit* E : ATree.viewport()->findChildren<QLineEdit*>())
    if (E->isVisible()) return E;
  return nullptr;
}

TEST_F(CurveTreeFormTest, RenameThroughTheTree) {
  struct TCase {
    std::vector<int> Path;
    const char* NewName;
    std::string Comment;
  };
  const std::vector<TCase> Cases{
      {{0, 0}, "Blank", Comment("Experiment 'Experiment 1' renamed to 'Blank'")},
      {{1, 1}, "Right", Comment("Zone 'Zone 2' renamed to 'Right'")},
  };
  for (const TCase& C : Cases) {
    // Only two-index paths are taken; any other gives null and the assert fails.
    auto* Node = dynamic_cast<TSourceTreeNode*>(C.Path.size() == 2 ? Tree().topLevelItem(C.Path[0])->child(C.Path[1]) : nullptr);
    ASSERT_NE(Node, nullptr);
    SCOPED_TRACE(Describe(Node));
    Form->AExpandAll->trigger();
    Select(Node);
    ASSERT_TRUE(Form->ARename->isEnabled());
    Form->ARename->trigger();
    QLineEdit* Edit = EditBox(Tree());
    ASSERT_NE(Edit, nullptr);
    // While the edit box is open the Delete action has no shortcut; it is back to the Delete key
    // once the edit ends.
    EXPECT_TRUE(Form->ADelete->shortcut().isEmpty());
    Edit->setText(QString::fromUtf8(C.NewName));
    QTest::keyClick(Edit, Qt::Key_Return);
  // Lets the Return key close the editor before the queued commit runs below.
  QCoreApplication::processEvents();
    // The delegate commits from a queued call.
    QCoreApplication::processEvents();
    EXPECT_EQ(Node->Text(), QString::fromUtf8(C.NewName));
    EXPECT_EQ(LastComment(), C.Comment);
    EXPECT_EQ(Form->ADelete->shortcut(), QKeySequence(Qt::Key_Delete));
  }
  EXPECT_EQ(Doc().ExpSource()->Items(0)->Name(), "Blank");
  EXPECT_EQ(Doc().Zones()->Items(1)->Name(), "Right");
  // The experiment zones carry the experiment's name.
  EXPECT_EQ(NodeAt<TTreeNodeExpZone>({1, 0, 0})->Text(), QStringLiteral("Blank"));
}

TEST_F(CurveTreeFormTest, RefusedOrCancelledRenameKeepsTheName) {
  TTreeNodeExp* Node = NodeAt<TTreeNodeExp>({0, 0});
  Select(Node);
  const int States = UndoManager()->Count();
  Form->ARename->trigger();
  QLineEdit* Edit = EditBox(Tree());
  ASSERT_NE(Edit, nullptr);
  // "experiment 2" differs from the other experiment's name only in case, and the rename is
  // refused as not unique.
  Edit->setText(QStringLiteral("experiment 2"));
  QTest::keyClick(Edit, Qt::Key_Return);
  QCoreApplication::processEvents();
  ASSERT_EQ(Prompter->Messages.size(), 1u);
  EXPECT_EQ(Prompter->Messages[0].Text, QString::fromUtf8(SDataExpNameNotUnique));
  EXPECT_EQ(Prompter->Messages[0].Type, TMsgDlgType::mtError);
  EXPECT_EQ(Doc().ExpSource()->Items(0)->Name(), "Experiment 1");
  EXPECT_EQ(Node->Text(), QStringLiteral("Experiment 1"));
  // A refused rename adds no undo entry.
  EXPECT_EQ(UndoManager()->Count(), States);

  Form->ARename->trigger();
  Edit = EditBox(Tree());
  ASSERT_NE(Edit, nullptr);
  Edit->setText(QStringLiteral("Other"));
  // Escape closes the edit box without committing.
  QTest::keyClick(Edit, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(EditBox(Tree()), nullptr);
  EXPECT_EQ(Doc().ExpSource()->Items(0)->Name(), "Experiment 1");
  EXPECT_EQ(Node->Text(), QStringLiteral("Experiment 1"));
  EXPECT_EQ(Form->ADelete->shortcut(), QKeySequence(Qt::Key_Delete));
  EXPECT_EQ(UndoManager()->Count(), States);

  // The tree rebuilt under an open edit box (an undo, a new document): the edit ends with it.
  Form->ARename->trigger();
  ASSERT_NE(EditBox(Tree()), nullptr);
  EXPECT_TRUE(Form->ADelete->shortcut().isEmpty());
  // Rebuilding under an open edit box ends the edit; once events are processed the shortcut is
  // back.
  Form->GlobalUpdate();
  QCoreApplication::processEvents();
  EXPECT_EQ(Form->ADelete->shortcut(), QKeySequence(Qt::Key_Delete));
}

TEST_F(CurveTreeFormTest, CurveNodesCannotBeRenamed) {
  // Covers both kinds of curve node: a whole curve and a curve zone.
  for (QTreeWidgetItem* Item : {static_cast<QTreeWidgetItem*>(NodeAt<TTreeNodeCurveSource>({0, 0, 0})),
                                static_cast<QTreeWidgetItem*>(NodeAt<TTreeNodeCurveZone>({1, 0, 0, 1}))}) {
    SCOPED_TRACE(Describe(Item));
    Select(Item);
    EXPECT_FALSE(Form->ARename->isEnabled());
    // The item is not editable either, so the tree's own edit triggers cannot open an editor on
    // it.
    EXPECT_FALSE(Item->flags() & Qt::ItemIsEditable);
    // A direct call, bypassing the disabled action, must still open nothing.
    Form->RenameExecute();
    EXPECT_EQ(EditBox(Tree()), nullptr);
  }
}

TEST_F(CurveTreeFormTest, ActionsFollowTheSelectedNode) {
  struct TCase {
    std::vector<int> Path;
    bool Rename, Delete, Properties;
  };
  // Root: properties only. Experiment: all three. Curve: delete and properties. Zones: none. Zone:
  // rename and delete. Experiment zone and curve zone: none.
  const std::vector<TCase> Cases{
      {{0}, false, false, true},        {{0, 0}, true, true, true},         {{0, 0, 0}, false, true, true},
      {{1}, false, false, false},       {{1, 0}, true, true, false},        {{1, 0, 0}, false, false, false},
      {{1, 0, 0, 0}, false, false, false},
  };
  for (const TCase& C : Cases) {
    QTreeWidgetItem* Item = Tree().topLevelItem(C.Path[0]);
    for (size_t I = 1; I < C.Path.size(); ++I) Item = Item->child(C.Path[I]);
    SCOPED_TRACE(Describe(Item));
    Select(Item);
    EXPECT_EQ(Form->ARename->isEnabled(), C.Rename);
    EXPECT_EQ(Form->ADelete->isEnabled(), C.Delete);
    // Properties is judged by visibility, not by enabled state.
    EXPECT_EQ(Form->AProperties->isVisible(), C.Properties);
  }
  EXPECT_EQ(Form->PopupMenu->actions(), (QList<QAction*>{Form->ARename, Form->ADelete, Form->AProperties}));
}

TEST_F(CurveTreeFormTest, DeleteAnExperimentAfterYes) {
  Select(NodeAt<TTreeNodeExp>({0, 0}));
  const int States = UndoManager()->Count();
  // The first delete is answered No, the second Yes.
  Prompter->Answers = {mrNo, mrYes};
  Form->ADelete->trigger();
  EXPECT_EQ(Doc().ExpSource()->Count(), 2);
  // After No the experiment stays and no undo entry is added.
  EXPECT_EQ(UndoManager()->Count(), States);

  Form->ADelete->trigger();
  ASSERT_EQ(Prompter->Messages.size(), 2u);
  EXPECT_EQ(Prompter->Messages[1].Text, QStringLiteral("Are you sure want to delete Experiment 1?"));
  EXPECT_EQ(Prompter->Messages[1].Type, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(Prompter->Messages[1].Buttons, mbYes | mbNo);
  ASSERT_EQ(Doc().ExpSource()->Count(), 1);
  EXPECT_EQ(Doc().ExpSource()->Items(0)->Name(), "Experiment 2");
  EXPECT_EQ(Doc().ActiveObject(), nullptr);
  EXPECT_EQ(LastComment(), Comment("Experiment 'Experiment 1' deleted"));
  // Deleting marks the window for update instead of rebuilding at once; IdleHandler runs the
  // rebuild.
  EXPECT_TRUE(Form->NeedUpdate());
  Form->IdleHandler();
  EXPECT_EQ(Dump(Tree())[1], "  Exp Experiment 2 [CCU]");
  EXPECT_EQ(Tree().topLevelItem(0)->childCount(), 1);
}

TEST_F(CurveTreeFormTest, DeleteTheActiveZoneClearsTheActiveObject) {
  Select(NodeAt<TTreeNodeZone>({1, 0}));
  ASSERT_EQ(Doc().Zones()->ActiveZoneIndex(), 0);
  // An active object that outlives the zone.
  Doc().SetActiveObject(Doc().ExpSource());
  Prompter->Answers = {mrYes};
  Form->DeleteExecute();
  ASSERT_EQ(Doc().Zones()->Count(), 1);
  EXPECT_EQ(Doc().Zones()->Items(0)->Name(), "Zone 2");
  EXPECT_EQ(Doc().ActiveObject(), nullptr);
  EXPECT_EQ(LastComment(), Comment("Zone 'Zone 1' deleted"));
}

TEST_F(CurveTreeFormTest, DeletingTheLastCurveDeletesItsExperiment) {
  // One Yes for each of the two curve deletes.
  Prompter->Answers = {mrYes, mrYes};
  Select(NodeAt<TTreeNodeCurveSource>({0, 0, 0}));
  Form->DeleteExecute();
  EXPECT_EQ(LastComment(), Comment("Curve 'Curve 1' deleted"));
  ASSERT_EQ(Doc().ExpSource()->Items(0)->CurvesSource()->Count(), 1);
  // Rebuilding makes node {0, 0, 0} the remaining Curve 2.
  Form->IdleHandler();
  Select(NodeAt<TTreeNodeCurveSource>({0, 0, 0}));
  // The zone list is made active, and deleting the experiment with its last curve still clears it.
  Doc().SetActiveObject(Doc().Zones());
  Form->DeleteExecute();
  EXPECT_EQ(LastComment(), Comment("Curve 'Curve 2' deleted"));
  // Deleting the last curve also removed Experiment 1, with no prompt of its own; Texts holds only
  // the two curve prompts.
  ASSERT_EQ(Doc().ExpSource()->Count(), 1);
  EXPECT_EQ(Doc().ExpSource()->Items(0)->Name(), "Experiment 2");
  EXPECT_EQ(Doc().ActiveObject(), nullptr);
  EXPECT_EQ(Prompter->Texts(), (std::vector<QString>{QStringLiteral("Are you sure want to delete Curve 1?"),
                                                      QStringLiteral("Are you sure want to delete Curve 2?")}));
}

// The tree holds a node per object of the document, in the document's order, bound to it.
void ExpectTreeShowsTheDocument(QTreeWidget& ATree, TDataStore& ADoc) {
  // Under AverageOnly neither experiments nor experiment zones have child nodes.
  const bool Curves = !ADoc.AverageOnly();
  ASSERT_EQ(ATree.topLevelItemCount(), 2);
  // The object a node is bound to, read through TSourceTreeNode.
  auto Bound = [](QTreeWidgetItem* AItem) { return dynamic_cast<TSourceTreeNode*>(AItem)->DataSource(); };
  QTreeWidgetItem* Root = ATree.topLevelItem(0);
  TDataExpList& Exps = *ADoc.ExpSource();
  EXPECT_EQ(Bound(Root), &Exps);
  ASSERT_EQ(Root->childCount(), Exps.Count());
  for (int E = 0; E < Exps.Count(); ++E) {
    EXPECT_EQ(Bound(Root->child(E)), Exps.Items(E));
    TDataCurveSourceList& CL = *Exps.Items(E)->CurvesSource();
    ASSERT_EQ(Root->child(E)->childCount(), Curves ? CL.Count() : 0);
    for (int C = 0; C < Root->child(E)->childCount(); ++C) EXPECT_EQ(Bound(Root->child(E)->child(C)), CL.Items(C));
  }
  QTreeWidgetItem* ZonesNode = ATree.topLevelItem(1);
  TDataZoneList& Zones = *ADoc.Zones();
  EXPECT_EQ(Bound(ZonesNode), &Zones);
  ASSERT_EQ(ZonesNode->childCount(), Zones.Count());
  for (int Z = 0; Z < Zones.Count(); ++Z) {
    QTreeWidgetItem* ZoneNode = ZonesNode->child(Z);
    EXPECT_EQ(Bound(ZoneNode), Zones.Items(Z));
    TDataExpZoneList& EZL = *Zones.Items(Z)->ExpZoneList();
    ASSERT_EQ(ZoneNode->childCount(), EZL.Count());
    for (int E = 0; E < EZL.Count(); ++E) {
      QTreeWidgetItem* EZNode = ZoneNode->child(E);
      EXPECT_EQ(Bound(EZNode), EZL.Items(E));
      TDataCurveZoneList& CZL = *EZL.Items(E)->CurvesZone();
      // One more child than curves: Average comes first, then the curves in order.
      ASSERT_EQ(EZNode->childCount(), Curves ? CZL.Count() + 1 : 0);
      if (!Curves) continue;
      EXPECT_EQ(Bound(EZNode->child(0)), CZL.CurveAverage());
      for (int C = 0; C < CZL.Count(); ++C) EXPECT_EQ(Bound(EZNode->child(C + 1)), CZL.Items(C));
    }
  }
}

TEST_F(CurveTreeFormTest, ABatchOfStructuralChangesRebuildsOnceAtTheIdleRun) {
  // Each updateRequested runs IdleHandler later from the event loop, after the emitting call has
  // returned.
  QObject::connect(Form.get(), &TVelorixChildForm::updateRequested, Form.get(), [this] { Form->IdleHandler(); },
                   Qt::QueuedConnection);
  // The ten additions between BeginUpdate and EndUpdate form one batch.
  Doc().BeginUpdate();
  for (int I = 0; I < 5; ++I) {
    Doc().Zones()->AddNew()->SetBounds(2, 3);
    Doc().ExpSource()->AddNew();
  }
  Doc().EndUpdate();
  // No rebuild has happened before the event loop runs.
  EXPECT_EQ(Form->Rebuilds, 0);
  QCoreApplication::processEvents();
  // The whole batch gives one rebuild.
  EXPECT_EQ(Form->Rebuilds, 1);
  // Two zones plus five added gives 7.
  EXPECT_EQ(Tree().topLevelItem(1)->childCount(), 7);
  ExpectTreeShowsTheDocument(Tree(), Doc());
  // A change of a name or a box is followed in place.
  Doc().ExpSource()->Items(6)->SetName("Late");
  Doc().Zones()->Items(6)->SetProcessed(csUnchecked);
  QCoreApplication::processEvents();
  // A name and a box change are applied to the existing nodes; Rebuilds stays 1.
  EXPECT_EQ(Form->Rebuilds, 1);
  EXPECT_EQ(Tree().topLevelItem(0)->child(6)->text(0), QStringLiteral("Late"));
  ExpectBoxesFollowTheDocument(Tree());
}

TEST_F(CurveTreeFormTest, StructuralChangesMarkTheWindowOtherChangesDoNot) {
  struct TCase {
    const char* Name;
    std::function<void()> Change;
    bool Structural;
  };
  // The cases run in order on one document, each changing the result of the previous one. After
  // "zone added" there are three zones, and "zone deleted" leaves the first zone at index 0 as the
  // old Zone 2, the one renamed later.
  const std::vector<TCase> Cases{
      {"curve added", [this] { AddCurve(Doc(), 1, 10, 3); }, true},
      {"curve deleted", [this] { Doc().ExpSource()->Items(0)->CurvesSource()->Delete(0); }, true},
      {"experiment added", [this] { Doc().ExpSource()->AddNew(); }, true},
      {"zone added", [this] { Doc().Zones()->AddNew()->SetBounds(2, 3); }, true},
      {"zone deleted", [this] { Doc().Zones()->Delete(0); }, true},
      {"experiment deleted", [this] { Doc().ExpSource()->Delete(1); }, true},
      {"average only", [this] { Doc().SetAverageOnly(true); }, true},
      {"not average only", [this] { Doc().SetAverageOnly(false); }, true},
      {"name", [this] { Doc().Zones()->Items(0)->SetName("Renamed"); }, false},
      {"box", [this] { Doc().ExpSource()->Items(0)->SetVisible(csUnchecked); }, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The flag is cleared so each case sees only its own change.
    Form->SetNeedUpdate(false);
    C.Change();
    EXPECT_EQ(Form->NeedUpdate(), C.Structural);
    // Any pending rebuild is applied before the tree is compared with the document.
    Form->IdleHandler();
    ExpectTreeShowsTheDocument(Tree(), Doc());
    ExpectBoxesFollowTheDocument(Tree());
  }
  EXPECT_EQ(NodeAt<TTreeNodeZone>({1, 0})->Text(), QStringLiteral("Renamed"));
}

TEST_F(CurveTreeFormTest, MenusActionsAndHeader) {
  EXPECT_EQ(Form->objectName(), QStringLiteral("CurveTreeForm"));
  EXPECT_EQ(Form->Caption(), QStringLiteral("Curves structure tree"));
  const QList<QAction*> Edit = Form->EditMenu()->actions();
  // Undo, redo, a separator and the three node actions.
  ASSERT_EQ(Edit.size(), 6);
  EXPECT_EQ(Edit[0], Form->UndoMenuItem());
  EXPECT_EQ(Edit[1], Form->RedoMenuItem());
  EXPECT_TRUE(Edit[2]->isSeparator());
  EXPECT_EQ(Edit.mid(3), (QList<QAction*>{Form->ARename, Form->ADelete, Form->AProperties}));
  EXPECT_EQ(Form->ViewMenu()->actions(), (QList<QAction*>{Form->AShowHint, Form->ACollapseAll, Form->AExpandAll}));

  struct TCase {
    QAction* Action;
    const char* Name;
    const char* Text;
    const char* ToolTip;
    const char* StatusTip;
    QKeySequence Shortcut;
  };
  const std::vector<TCase> Cases{
      {Form->ARename, "ARename", "Rename", "Raname node", "Rename selected node", QKeySequence(Qt::CTRL | Qt::Key_R)},
      {Form->ADelete, "ADelete", "Delete", "Delete node", "Delete selected node", QKeySequence(Qt::Key_Delete)},
      {Form->AProperties, "AProperties", "Properties", "Show item properties", "Show item properties", {}},
      {Form->ACollapseAll, "ACollapseAll", "Collapse All", "Collapse all nodes", "Collapse all nodes", {}},
      {Form->AExpandAll, "AExpandAll", "Expand All", "Expand all nodes", "Expand all nodes", {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(C.Action->objectName(), QString::fromLatin1(C.Name));
    EXPECT_EQ(C.Action->text(), QString::fromUtf8(C.Text));
    EXPECT_EQ(C.Action->toolTip(), QString::fromUtf8(C.ToolTip));
    EXPECT_EQ(C.Action->statusTip(), QString::fromUtf8(C.StatusTip));
    EXPECT_EQ(C.Action->shortcut(), C.Shortcut);
  }

  // The header starts shown; the toggle names what it will do.
  EXPECT_FALSE(Form->PanelHint->isHidden());
  EXPECT_EQ(Form->PanelHint->findChild<QLabel*>(QStringLiteral("LabelProcessed"))->text(), QStringLiteral("Processed"));
  // Each trigger toggles the header. The first hides it, and the toggle then reads "Show Hint";
  // the second shows it again.
  for (bool Shown : {false, true}) {
    Form->AShowHint->trigger();
    EXPECT_EQ(Form->PanelHint->isHidden(), !Shown);
    const QString Text = Shown ? QStringLiteral("Hide Hint") : QStringLiteral("Show Hint");
    EXPECT_EQ(Form->AShowHint->text(), Text);
    EXPECT_EQ(Form->AShowHint->toolTip(), Text);
  }

  Form->AExpandAll->trigger();
  EXPECT_TRUE(NodeAt<TTreeNodeExpZone>({1, 1, 0})->isExpanded());
  Form->ACollapseAll->trigger();
  EXPECT_FALSE(Tree().topLevelItem(0)->isExpanded());
  EXPECT_FALSE(NodeAt<TTreeNodeZone>({1, 1})->isExpanded());
}

TEST_F(CurveTreeFormTest, PropertiesOfTheRootAnExperimentAndACurve) {
  // What each run dialog was bound to.
  std::vector<const TDataObject*> Shown;
  // Each dialog run is recorded by its bound object and cancelled.
  Prompter->OnExecDialog = [&](QDialog& ADialog) {
    if (auto* D = qobject_cast<TExpPropForm*>(&ADialog)) Shown.push_back(D->Exp());
    else if (auto* L = qobject_cast<TExperimentsPropertiesForm*>(&ADialog)) Shown.push_back(L->ExpList());
    else ADD_FAILURE() << "unexpected dialog";
    return int(mrCancel);
  };
  Form->AExpandAll->trigger();
  Select(NodeAt<TTreeNodeRoot>({0}));
  Form->AProperties->trigger();
  Select(NodeAt<TTreeNodeExp>({0, 1}));
  Form->AProperties->trigger();
  // A curve's command shows its experiment; a double click does the same as the command.
  TTreeNodeCurveSource* Curve = NodeAt<TTreeNodeCurveSource>({0, 0, 1});
  Select(Curve);
  Tree().scrollToItem(Curve);
  const QRect Row = Tree().visualItemRect(Curve);
  // A point 70 pixels into the curve's row, at its vertical centre.
  const QPoint At(Row.left() + 70, Row.center().y());
  // Press and release come before the double click, as the tree receives them from a real double
  // click.
  QTest::mousePress(Tree().viewport(), Qt::LeftButton, {}, At);
  QTest::mouseRelease(Tree().viewport(), Qt::LeftButton, {}, At);
  // The double click alone adds the third entry: the curve's experiment, Items(0).
  QTest::mouseDClick(Tree().viewport(), Qt::LeftButton, {}, At);
  // Nodes without properties show nothing.
  Select(NodeAt<TTreeNodeZone>({1, 0}));
  // A zone node runs no dialog, so Shown gets no fourth entry.
  Form->PropertiesExecute();
  const std::vector<const TDataObject*> Expected{Doc().ExpSource(), Doc().ExpSource()->Items(1),
                                                 Doc().ExpSource()->Items(0)};
  EXPECT_EQ(Shown, Expected);
}

TEST_F(CurveTreeFormTest, DocumentReplacedAfterDetach) {
  Form->AExpandAll->trigger();
  Select(NodeAt<TTreeNodeCurveZone>({1, 0, 0, 1}));
  // Detaching empties the tree even with a curve zone selected.
  Form->DetachDocument();
  EXPECT_EQ(Tree().topLevelItemCount(), 0);
  auto Next = MakeDocument({1}, 10, {{1, 4}});
  // One experiment of one curve and one zone, with curve nodes shown.
  Next->SetAverageOnly(false);
  SetDataStore(std::move(Next));
  Form->GlobalUpdate();
  const std::vector<std::string> Expected{
      "Root Whole curves [CCU]",      "  Exp Experiment 1 [CCU]",          "    Curve Curve 1 [CCU]",
      "Zones Zones [CCU]",            "  Zone Zone 1 [CCU]",               "    ExpZone Experiment 1 [CCU]",
      "      CurveZone Average [CCU]", "      CurveZone Curve 1 [CCU]",
  };
  EXPECT_EQ(Dump(Tree()), Expected);
}

TEST_F(CurveTreeFormTest, NodesLetGoOfAFreedDocument) {
  TTreeNodeExp* Stale = NodeAt<TTreeNodeExp>({0, 0});
  TTreeNodeCurveZone* StaleZone = NodeAt<TTreeNodeCurveZone>({1, 0, 0, 1});
  Select(Stale);
  // Freed without DetachDocument: every link hears its object go.
  SetDataStore(MakeDocument({1}, 10, {}));
  EXPECT_EQ(Stale->DataSource(), nullptr);
  EXPECT_EQ(StaleZone->DataSource(), nullptr);
  const int States = UndoManager()->Count();
  Stale->CheckBoxClick(1);
  StaleZone->CheckBoxClick(0);
  Form->DeleteExecute();
  Form->RenameExecute();
  // Clicks, delete and rename on nodes whose links are gone add no undo entries and ask nothing.
  EXPECT_EQ(UndoManager()->Count(), States);
  EXPECT_TRUE(Prompter->Messages.empty());
  Form->GlobalUpdate();
  // Without SetAverageOnly(false) the new document shows no curve node. Its empty zone list
  // reports all boxes unchecked, Processed included, hence "UUU-".
  EXPECT_EQ(Dump(Tree()), (std::vector<std::string>{"Root Whole curves [CCC]", "  Exp Experiment 1 [CCC]", "Zones Zones [UUU-]"}));
}

}  // namespace
}  // namespace vlx::test
