// A tree whose nodes carry a row of check boxes of their own (three-state, each with an enabled
// flag), drawn left of the node's text. A click into the box area goes to the node's CheckBoxClick
// and no further; what a click means is the node class's business.
#pragma once

#include "UErrors.h"

#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

namespace vlx {

class ECustomNodeTreeView : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SCheckboxIndexOutOfBounds = "Checkbox index out of bounds (%d)";

enum TChkBoxState { cbsUnchecked, cbsGrayed, cbsChecked };

// Box i is drawn CheckBoxSize square at CheckBoxStep * i from the box area's left edge.
inline constexpr int CheckBoxStep = 18;
inline constexpr int CheckBoxSize = 16;
// The width of the box area of a node with ACount boxes (0 without boxes).
inline constexpr int CheckBoxAreaWidth(int ACount) { return ACount > 0 ? CheckBoxStep * ACount + 1 : 0; }

class TCustomTreeNode;
class TNodeTreeView;

// A box of ANode changed (AIndex -1: the number of boxes changed).
using TCheckBoxChangeEvent = std::function<void(TCustomTreeNode* ANode, int AIndex)>;
using TTreeViewCheckBoxChangeEvent = std::function<void(TCustomTreeNode* ANode, int AIndex)>;

class TCustomTreeNode : public QTreeWidgetItem {
public:
  explicit TCustomTreeNode(int ACheckBoxCount = 0);
  ~TCustomTreeNode() override;

  int CheckBoxCount() const { return FCheckBoxCount; }
  // Raise ECustomNodeTreeView "Checkbox index out of bounds (%d)" for an index outside 0..count-1.
  // Setting a state or flag to its current value does nothing; a change raises the node's and the
  // tree's OnCheckBoxChange and repaints the node.
  virtual void SetCheckBoxState(int AIndex, TChkBoxState AState);
  virtual TChkBoxState GetCheckBoxState(int AIndex) const;
  virtual void SetCheckBoxEnabled(int AIndex, bool AEnabled);
  virtual bool GetCheckBoxEnabled(int AIndex) const;
  // New boxes start enabled and unchecked.
  virtual void SetCheckBoxCount(int ACount);
  // A click on box AIndex (also on a box drawn disabled): checked becomes unchecked, anything else
  // checked.
  virtual void CheckBoxClick(int AIndex);

  TCheckBoxChangeEvent OnCheckBoxChange;

  TNodeTreeView* TreeView() const;
  QString Text() const { return text(0); }
  void SetText(const QString& AText) { setText(0, AText); }

protected:
  void CheckIndex(int AIndex) const;

private:
  void Changed(int AIndex);

  int FCheckBoxCount = 0;
  std::vector<TChkBoxState> FCheckBoxState;
  std::vector<bool> FCheckBoxEnabled;
};

class TNodeTreeView : public QTreeWidget {
  Q_OBJECT

public:
  explicit TNodeTreeView(QWidget* AParent = nullptr);
  ~TNodeTreeView() override;

  // The number of boxes of every node inserted through the operations below; setting it gives the
  // nodes already there that many boxes too.
  int CheckBoxCount() const { return FCheckBoxCount; }
  void SetCheckBoxCount(int AValue);

  // Insertion of a node of the caller's class: after the last sibling of ASibling (top level for
  // null), before its first sibling, as the last or the first child of AParent (top level for null).
  // The tree owns the node; the answer is the node.
  TCustomTreeNode* AddCustom(TCustomTreeNode* ASibling, std::unique_ptr<TCustomTreeNode> ANode, const QString& AText = {});
  TCustomTreeNode* AddCustomFirst(TCustomTreeNode* ASibling, std::unique_ptr<TCustomTreeNode> ANode,
                                  const QString& AText = {});
  TCustomTreeNode* AddCustomChild(TCustomTreeNode* AParent, std::unique_ptr<TCustomTreeNode> ANode,
                                  const QString& AText = {});
  TCustomTreeNode* AddCustomChildFirst(TCustomTreeNode* AParent, std::unique_ptr<TCustomTreeNode> ANode,
                                       const QString& AText = {});

  // The node and box under a point of the viewport: the box index, or -1 when APos is not inside a
  // node's box area.
  int CheckBoxIndexAt(const QPoint& APos, TCustomTreeNode** ANode = nullptr) const;
  // The node's box area in viewport coordinates (empty when the node is not laid out).
  QRect CheckBoxAreaRect(TCustomTreeNode* ANode) const;

  TCustomTreeNode* Selected() const;

  // After any box of any node changed.
  TTreeViewCheckBoxChangeEvent OnCheckBoxChange;
  // Editing a node's text: OnEditing may refuse it; OnEditBegin once the edit box is open;
  // OnEdited with the accepted text, which the handler may change (the node then shows it);
  // OnEditEnd when the edit box closes, accepted or cancelled.
  std::function<bool(TCustomTreeNode*)> OnEditing;
  std::function<void(TCustomTreeNode*)> OnEditBegin;
  std::function<void(TCustomTreeNode*, QString&)> OnEdited;
  std::function<void()> OnEditEnd;

protected:
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
  bool edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent) override;
  void closeEditor(QWidget* AEditor, QAbstractItemDelegate::EndEditHint AHint) override;
  // Emptying the tree drops an open edit box without closing it: the edit ends all the same.
  void reset() override;

private:
  friend class TCustomTreeNode;
  friend class TNodeTreeDelegate;

  void NodeCheckBoxChanged(TCustomTreeNode* ANode, int AIndex);
  // Passes a press or double click inside a box area to the node; true when it was one.
  bool CheckBoxMouse(QMouseEvent* AEvent);
  void Edited(const QModelIndex& AIndex, const QString& AText);

  int FCheckBoxCount = 0;
  bool FBoxPressed = false;
  bool FEditing = false;
};

// Paints a node's boxes with the style's check-box drawing and the node's text to their right.
class TNodeTreeDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  explicit TNodeTreeDelegate(TNodeTreeView* ATree);

  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
  QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
  void updateEditorGeometry(QWidget* AEditor, const QStyleOptionViewItem& AOption,
                            const QModelIndex& AIndex) const override;
  // The edited text goes to the tree's OnEdited, never straight into the node.
  void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;

private:
  int AreaWidth(const QModelIndex& AIndex) const;

  TNodeTreeView* FTree;
};

}  // namespace vlx
