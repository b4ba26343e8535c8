/*
 * These tests cover tree nodes that carry a row of check boxes, and the view that hands mouse
 * clicks to them. They check index validation, the change events raised on a node and on its tree,
 * and the default click cycle. The mouse tests use TClickRecorder nodes in a shown tree to check
 * how pixels in a node's box area map to box indices, and that such clicks do not select the row.
 * A failing click handler has its error shown through the prompter.
 */
#include "UNodeTreeView.h"

#include "ScriptedPrompter.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vlx::test {
namespace {

// A node that records the clicks it receives instead of changing a box.
class TClickRecorder : public TCustomTreeNode {
public:
  using TCustomTreeNode::TCustomTreeNode;
  // The index is only recorded and no box changes, so a test can see exactly which box a click
  // reached.
  void CheckBoxClick(int AIndex) override { Clicks.push_back(AIndex); }
  std::vector<int> Clicks;
};

// On a node with three boxes, indexes 3, 7 and −1 are refused by every accessor and by the click.
// Each one throws ECustomNodeTreeView with a message that includes the bad index, and a call that
// returns normally is counted as a failure.
TEST(NodeTreeViewTest, BoxIndexOutsideTheCountFailsWithItsNumber) {
  TCustomTreeNode Node(3);
  const std::vector<std::pair<const char*, std::function<void()>>> Operations{
      {"SetCheckBoxState", [&] { Node.SetCheckBoxState(3, cbsChecked); }},
      {"GetCheckBoxState", [&] { (void)Node.GetCheckBoxState(-1); }},
      {"SetCheckBoxEnabled", [&] { Node.SetCheckBoxEnabled(3, false); }},
      {"GetCheckBoxEnabled", [&] { (void)Node.GetCheckBoxEnabled(7); }},
      {"CheckBoxClick", [&] { Node.CheckBoxClick(-1); }},
  };
  const std::vector<std::string> Expected{"Checkbox index out of bounds (3)", "Checkbox index out of bounds (-1)",
                                          "Checkbox index out of bounds (3)", "Checkbox index out of bounds (7)",
                                          "Checkbox index out of bounds (-1)"};
  for (size_t I = 0; I < Operations.size(); ++I) {
    SCOPED_TRACE(Operations[I].first);
    try {
      Operations[I].second();
      ADD_FAILURE() << "no error";
    } catch (const ECustomNodeTreeView& E) {
      EXPECT_EQ(E.what(), Expected[I]);
    }
  }
}

// A node added to the tree takes the tree's count of 2, unchecked and enabled. Each real change
// raises the node's handler and then the tree's, once, with its box index. Repeating the same
// value raises nothing. Changing the count reports index −1, and the new box starts unchecked and
// enabled.
TEST(NodeTreeViewTest, ChangesRaiseTheNodeAndTreeEventsOnce) {
  TNodeTreeView Tree;
  Tree.SetCheckBoxCount(2);
  std::vector<std::pair<TCustomTreeNode*, int>> NodeEvents, TreeEvents;
  Tree.OnCheckBoxChange = [&](TCustomTreeNode* N, int I) { TreeEvents.emplace_back(N, I); };
  TCustomTreeNode* Node = Tree.AddCustomChild(nullptr, std::make_unique<TCustomTreeNode>(), QStringLiteral("a"));
  Node->OnCheckBoxChange = [&](TCustomTreeNode* N, int I) { NodeEvents.emplace_back(N, I); };
  ASSERT_EQ(Node->CheckBoxCount(), 2);
  EXPECT_EQ(Node->GetCheckBoxState(1), cbsUnchecked);
  EXPECT_TRUE(Node->GetCheckBoxEnabled(1));

  Node->SetCheckBoxState(1, cbsGrayed);
  Node->SetCheckBoxState(1, cbsGrayed);  // unchanged: nothing
  Node->SetCheckBoxEnabled(0, false);
  Node->SetCheckBoxEnabled(0, false);
  Node->SetCheckBoxCount(3);
  const std::vector<std::pair<TCustomTreeNode*, int>> Expected{{Node, 1}, {Node, 0}, {Node, -1}};
  EXPECT_EQ(NodeEvents, Expected);
  EXPECT_EQ(TreeEvents, Expected);
  EXPECT_EQ(Node->GetCheckBoxState(2), cbsUnchecked);
  EXPECT_TRUE(Node->GetCheckBoxEnabled(2));
}

// The default click turns unchecked and grayed boxes into checked, and a checked box into
// unchecked.
TEST(NodeTreeViewTest, DefaultClickChecksAnythingButACheckedBox) {
  const std::vector<std::pair<TChkBoxState, TChkBoxState>> Cases{
      {cbsUnchecked, cbsChecked}, {cbsGrayed, cbsChecked}, {cbsChecked, cbsUnchecked}};
  for (auto [Before, After] : Cases) {
    TCustomTreeNode Node(1);
    Node.SetCheckBoxState(0, Before);
    Node.CheckBoxClick(0);
    EXPECT_EQ(Node.GetCheckBoxState(0), After) << "from " << Before;
  }
}

class NodeTreeViewMouseTest : public ::testing::Test {
protected:
  void SetUp() override {
    // There are three boxes per node, and a fixed indentation keeps the box area's position stable
    // for the pixel offsets below.
    Tree.SetCheckBoxCount(3);
    Tree.setIndentation(19);
    Tree.resize(300, 200);
    First = Tree.AddCustomChild(nullptr, std::make_unique<TClickRecorder>(), QStringLiteral("first"));
    Node = static_cast<TClickRecorder*>(Tree.AddCustomChild(nullptr, std::make_unique<TClickRecorder>(), QStringLiteral("node")));
    Tree.show();
    // The tree is shown and exposed, so row geometry is real before any rectangle is measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Tree));
    // Making First current lets a test see whether a click selected Node instead.
    Tree.setCurrentItem(First);
    Area = Tree.CheckBoxAreaRect(Node);
    // Three boxes of 18 pixels make 54 pixels, and the area has one more pixel, which belongs to
    // the last box.
    ASSERT_EQ(Area.width(), 55);
  }

  TNodeTreeView Tree;
  TCustomTreeNode* First = nullptr;
  TClickRecorder* Node = nullptr;
  QRect Area;
};

TEST_F(NodeTreeViewMouseTest, ClickInTheBoxAreaGoesToTheBoxUnderItAndNoFurther) {
  // Offsets from the area's left edge: 18 pixels per box, the last pixel of the area to the last box.
  const std::vector<std::pair<int, int>> Cases{{0, 0}, {17, 0}, {18, 1}, {35, 1}, {36, 2}, {54, 2}};
  std::vector<int> Expected;
  for (auto [Offset, Index] : Cases) {
    SCOPED_TRACE(Offset);
    QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, QPoint(Area.left() + Offset, Area.center().y()));
    Expected.push_back(Index);
    EXPECT_EQ(Node->Clicks, Expected);
    // The click did not select the node.
    EXPECT_EQ(Tree.currentItem(), First);
  }
}

TEST_F(NodeTreeViewMouseTest, ClickRightOfTheBoxesSelectsTheNode) {
  // Clicking two pixels right of the area selects the row and reaches no box. A point one pixel
  // left of the area maps to index −1.
  QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, QPoint(Area.right() + 2, Area.center().y()));
  EXPECT_TRUE(Node->Clicks.empty());
  EXPECT_EQ(Tree.currentItem(), Node);
  EXPECT_EQ(Tree.CheckBoxIndexAt(QPoint(Area.left() - 1, Area.center().y())), -1);
}

// A disabled box still passes the click to its node, so the node's own handler decides what
// happens.
TEST_F(NodeTreeViewMouseTest, DisabledBoxStillReachesTheNode) {
  Node->SetCheckBoxEnabled(1, false);
  QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, QPoint(Area.left() + 20, Area.center().y()));
  EXPECT_EQ(Node->Clicks, std::vector<int>{1});
}

// TFailing checks index + 5, so a click on box 0 asks for box 5 of three. The view catches the
// error and shows it as one error message, rather than letting it escape the event handler.
TEST_F(NodeTreeViewMouseTest, ErrorOfAClickIsShownNotThrownIntoTheEventLoop) {
  TPrompterScope Prompter;
  struct TFailing : TCustomTreeNode {
    using TCustomTreeNode::TCustomTreeNode;
    void CheckBoxClick(int AIndex) override { CheckIndex(AIndex + 5); }
  };
  auto* Failing = Tree.AddCustomChild(nullptr, std::make_unique<TFailing>(), QStringLiteral("failing"));
  const QRect FailingArea = Tree.CheckBoxAreaRect(Failing);
  QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, QPoint(FailingArea.left() + 1, FailingArea.center().y()));
  ASSERT_EQ(Prompter->Messages.size(), 1u);
  EXPECT_EQ(Prompter->Messages[0].Text, QStringLiteral("Checkbox index out of bounds (5)"));
  EXPECT_EQ(Prompter->Messages[0].Type, TMsgDlgType::mtError);
}

}  // namespace
}  // namespace vlx::test
