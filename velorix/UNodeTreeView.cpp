/*
 * Each node keeps its own box states and enabled flags in two vectors sized to its box count.
 * Every change goes through Changed, which raises the node's OnCheckBoxChange and then, when the
 * node sits in a tree, NodeCheckBoxChanged, which raises the tree's handler and repaints the row
 * or lays the tree out again. The tree catches left presses and double clicks inside a box area,
 * found by CheckBoxIndexAt, and passes them to CheckBoxClick instead of selecting the node. The
 * delegate moves the text and the editor right of the box area and paints the boxes. Text editing
 * is bracketed by FEditing: edit asks OnEditing and raises OnEditBegin, the delegate's
 * setModelData goes through Edited and OnEdited, and closeEditor or reset raises OnEditEnd.
 */
#include "UNodeTreeView.h"

#include "UFormat.h"
#include "UQtUtils.h"

#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace vlx {

// ---- TCustomTreeNode ----

TCustomTreeNode::TCustomTreeNode(int ACheckBoxCount) : QTreeWidgetItem(QTreeWidgetItem::UserType) {
  // No Qt check state: the boxes are the node's own.
  setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  // Inside the constructor this runs TCustomTreeNode's own SetCheckBoxCount, not a subclass
  // override, and the node has no tree yet, so only the node's handler could see the change.
  SetCheckBoxCount(ACheckBoxCount);
}

TCustomTreeNode::~TCustomTreeNode() = default;

TNodeTreeView* TCustomTreeNode::TreeView() const { return qobject_cast<TNodeTreeView*>(treeWidget()); }

void TCustomTreeNode::CheckIndex(int AIndex) const {
  if (AIndex < 0 || AIndex >= FCheckBoxCount) throw ECustomNodeTreeView(Format(SCheckboxIndexOutOfBounds, AIndex));
}

void TCustomTreeNode::SetCheckBoxState(int AIndex, TChkBoxState AState) {
  CheckIndex(AIndex);
  // An unchanged value returns before Changed, so no handler runs and nothing is repainted.
  if (FCheckBoxState[size_t(AIndex)] == AState) return;
  FCheckBoxState[size_t(AIndex)] = AState;
  Changed(AIndex);
}

TChkBoxState TCustomTreeNode::GetCheckBoxState(int AIndex) const {
  CheckIndex(AIndex);
  return FCheckBoxState[size_t(AIndex)];
}

void TCustomTreeNode::SetCheckBoxEnabled(int AIndex, bool AEnabled) {
  CheckIndex(AIndex);
  if (FCheckBoxEnabled[size_t(AIndex)] == AEnabled) return;
  FCheckBoxEnabled[size_t(AIndex)] = AEnabled;
  Changed(AIndex);
}

bool TCustomTreeNode::GetCheckBoxEnabled(int AIndex) const {
  CheckIndex(AIndex);
  return FCheckBoxEnabled[size_t(AIndex)];
}

void TCustomTreeNode::SetCheckBoxCount(int ACount) {
  // A negative count is treated as 0.
  ACount = std::max(ACount, 0);
  if (ACount == FCheckBoxCount) return;
  FCheckBoxCount = ACount;
  // Resizing keeps the existing entries and drops or appends at the end: going from 2 to 3 keeps
  // boxes 0 and 1 and adds box 2 unchecked and enabled.
  FCheckBoxState.resize(size_t(ACount), cbsUnchecked);
  FCheckBoxEnabled.resize(size_t(ACount), true);
  // -1 because the row's width changes, which needs a new layout and not just a repaint.
  Changed(-1);
}

void TCustomTreeNode::CheckBoxClick(int AIndex) {
  // Both unchecked and grayed become checked.
  SetCheckBoxState(AIndex, GetCheckBoxState(AIndex) == cbsChecked ? cbsUnchecked : cbsChecked);
}

void TCustomTreeNode::Changed(int AIndex) {
  if (OnCheckBoxChange) OnCheckBoxChange(this, AIndex);
  // TreeView is null while the node is not in a TNodeTreeView, so only the node's handler runs
  // then.
  if (TNodeTreeView* Tree = TreeView()) Tree->NodeCheckBoxChanged(this, AIndex);
}

// ---- TNodeTreeView ----

TNodeTreeView::TNodeTreeView(QWidget* AParent) : QTreeWidget(AParent) {
  setColumnCount(1);
  setHeaderHidden(true);
  setItemDelegate(new TNodeTreeDelegate(this));
}

TNodeTreeView::~TNodeTreeView() = default;

void TNodeTreeView::SetCheckBoxCount(int AValue) {
  FCheckBoxCount = std::max(AValue, 0);
  // Items that are not TCustomTreeNode keep their boxes; each changed node raises its own -1
  // change on the way.
  for (QTreeWidgetItemIterator It(this); *It; ++It)
    if (auto* Node = dynamic_cast<TCustomTreeNode*>(*It)) Node->SetCheckBoxCount(FCheckBoxCount);
  doItemsLayout();
}

namespace {

// The count and text are set before insertion, so the tree's handler does not hear of them; a null
// AText leaves the node's own text. Release hands ownership to the Qt tree that the caller inserts
// into.
TCustomTreeNode* Prepared(std::unique_ptr<TCustomTreeNode>& ANode, int ACount, const QString& AText) {
  ANode->SetCheckBoxCount(ACount);
  if (!AText.isNull()) ANode->SetText(AText);
  return ANode.release();
}

}  // namespace

TCustomTreeNode* TNodeTreeView::AddCustom(TCustomTreeNode* ASibling, std::unique_ptr<TCustomTreeNode> ANode,
                                          const QString& AText) {
  // A top-level sibling has no parent, so the new node also goes to the top level.
  return AddCustomChild(ASibling ? static_cast<TCustomTreeNode*>(ASibling->parent()) : nullptr, std::move(ANode), AText);
}

TCustomTreeNode* TNodeTreeView::AddCustomFirst(TCustomTreeNode* ASibling, std::unique_ptr<TCustomTreeNode> ANode,
                                               const QString& AText) {
  return AddCustomChildFirst(ASibling ? static_cast<TCustomTreeNode*>(ASibling->parent()) : nullptr, std::move(ANode),
                             AText);
}

TCustomTreeNode* TNodeTreeView::AddCustomChild(TCustomTreeNode* AParent, std::unique_ptr<TCustomTreeNode> ANode,
                                               const QString& AText) {
  TCustomTreeNode* Node = Prepared(ANode, FCheckBoxCount, AText);
  if (AParent) AParent->addChild(Node);
  else addTopLevelItem(Node);
  return Node;
}

TCustomTreeNode* TNodeTreeView::AddCustomChildFirst(TCustomTreeNode* AParent, std::unique_ptr<TCustomTreeNode> ANode,
                                                    const QString& AText) {
  TCustomTreeNode* Node = Prepared(ANode, FCheckBoxCount, AText);
  if (AParent) AParent->insertChild(0, Node);
  else insertTopLevelItem(0, Node);
  return Node;
}

QRect TNodeTreeView::CheckBoxAreaRect(TCustomTreeNode* ANode) const {
  // Empty for null and for a node that belongs to another tree.
  if (!ANode || ANode->treeWidget() != this) return {};
  const QRect Row = visualItemRect(ANode);
  // visualItemRect is invalid for a row that is not laid out, such as one under a collapsed
  // parent.
  if (!Row.isValid()) return {};
  return QRect(Row.left(), Row.top(), CheckBoxAreaWidth(ANode->CheckBoxCount()), Row.height());
}

int TNodeTreeView::CheckBoxIndexAt(const QPoint& APos, TCustomTreeNode** ANode) const {
  auto* Node = dynamic_cast<TCustomTreeNode*>(itemAt(APos));
  if (ANode) *ANode = Node;
  if (!Node || Node->CheckBoxCount() == 0) return -1;
  const QRect Area = CheckBoxAreaRect(Node);
  const int X = APos.x() - Area.left();
  if (X < 0 || X >= Area.width()) return -1;
  // Gaps between boxes belong to the box on their left, and the area's extra pixel is clamped to
  // the last box: with 2 boxes the area is 37 wide, X 36 gives 36 / 18 = 2, clamped to 1.
  return std::min(X / CheckBoxStep, Node->CheckBoxCount() - 1);
}

TCustomTreeNode* TNodeTreeView::Selected() const { return dynamic_cast<TCustomTreeNode*>(currentItem()); }

void TNodeTreeView::NodeCheckBoxChanged(TCustomTreeNode* ANode, int AIndex) {
  if (OnCheckBoxChange) OnCheckBoxChange(ANode, AIndex);
  // A new count changes the row width, so the whole tree is laid out again; a single box only
  // needs its row repainted.
  if (AIndex < 0) doItemsLayout();
  else viewport()->update(visualItemRect(ANode));
}

bool TNodeTreeView::CheckBoxMouse(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton) return false;
  TCustomTreeNode* Node = nullptr;
  const int Index = CheckBoxIndexAt(AEvent->position().toPoint(), &Node);
  if (Index < 0) return false;
  // Accepting and returning true keeps the base class from selecting or expanding the node.
  AEvent->accept();
  Guarded([&] { Node->CheckBoxClick(Index); });
  return true;
}

void TNodeTreeView::mousePressEvent(QMouseEvent* AEvent) {
  // Remembered so the matching release is swallowed as well.
  FBoxPressed = CheckBoxMouse(AEvent);
  if (!FBoxPressed) QTreeWidget::mousePressEvent(AEvent);
}

void TNodeTreeView::mouseReleaseEvent(QMouseEvent* AEvent) {
  // The release of a press that went to a box is not a click on the node.
  if (FBoxPressed && AEvent->button() == Qt::LeftButton) {
    FBoxPressed = false;
    AEvent->accept();
    return;
  }
  QTreeWidget::mouseReleaseEvent(AEvent);
}

void TNodeTreeView::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  // The second press of a quick double click on a box is a second click on it.
  FBoxPressed = CheckBoxMouse(AEvent);
  if (!FBoxPressed) QTreeWidget::mouseDoubleClickEvent(AEvent);
}

bool TNodeTreeView::edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent) {
  // A nested call during an open edit goes straight to the base, without asking OnEditing again.
  if (FEditing) return QTreeWidget::edit(AIndex, ATrigger, AEvent);
  auto* Node = dynamic_cast<TCustomTreeNode*>(itemFromIndex(AIndex));
  // Foreign items and nodes without ItemIsEditable take the plain path, with no handlers.
  if (!Node || !(Node->flags() & Qt::ItemIsEditable)) return QTreeWidget::edit(AIndex, ATrigger, AEvent);
  // Asked only for the triggers that would open an edit box.
  if ((ATrigger == AllEditTriggers || (editTriggers() & ATrigger)) && OnEditing && !OnEditing(Node)) return false;
  const bool Result = QTreeWidget::edit(AIndex, ATrigger, AEvent);
  // The base can return true without opening an editor; only an actual EditingState counts, so
  // OnEditBegin and OnEditEnd always come in pairs.
  if (Result && state() == EditingState) {
    FEditing = true;
    if (OnEditBegin) OnEditBegin(Node);
  }
  return Result;
}

void TNodeTreeView::closeEditor(QWidget* AEditor, QAbstractItemDelegate::EndEditHint AHint) {
  QTreeWidget::closeEditor(AEditor, AHint);
  // FEditing makes OnEditEnd run once, and only after an edit that OnEditBegin announced.
  if (!FEditing) return;
  FEditing = false;
  if (OnEditEnd) OnEditEnd();
}

void TNodeTreeView::reset() {
  QTreeWidget::reset();
  if (!FEditing) return;
  FEditing = false;
  if (OnEditEnd) OnEditEnd();
}

void TNodeTreeView::Edited(const QModelIndex& AIndex, const QString& AText) {
  auto* Node = dynamic_cast<TCustomTreeNode*>(itemFromIndex(AIndex));
  if (!Node) return;
  // A copy, because OnEdited receives it by reference and may change it.
  QString Text = AText;
  Guarded([&] {
    if (OnEdited) OnEdited(Node, Text);
  });
  // The node shows whatever text the handler left.
  Node->SetText(Text);
}

// ---- TNodeTreeDelegate ----

TNodeTreeDelegate::TNodeTreeDelegate(TNodeTreeView* ATree) : QStyledItemDelegate(ATree), FTree(ATree) {}

int TNodeTreeDelegate::AreaWidth(const QModelIndex& AIndex) const {
  auto* Node = dynamic_cast<TCustomTreeNode*>(FTree->itemFromIndex(AIndex));
  // Items that are not TCustomTreeNode get no box area.
  return Node ? CheckBoxAreaWidth(Node->CheckBoxCount()) : 0;
}

void TNodeTreeDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
  auto* Node = dynamic_cast<TCustomTreeNode*>(FTree->itemFromIndex(AIndex));
  const int Count = Node ? Node->CheckBoxCount() : 0;
  QStyleOptionViewItem Text = AOption;
  // Only the text's rect is moved; the boxes are placed from the unmoved AOption.rect below.
  Text.rect.setLeft(Text.rect.left() + CheckBoxAreaWidth(Count));
  // The selection stays visible without the focus, on gray.
  if ((Text.state & QStyle::State_Selected) && !FTree->hasFocus()) {
    // Dropping State_Active makes the style use the Inactive palette colors set below.
    Text.state &= ~QStyle::State_Active;
    Text.palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0xC0, 0xC0, 0xC0));
    Text.palette.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(Qt::black));
  }
  QStyledItemDelegate::paint(APainter, Text, AIndex);
  QStyle* Style = FTree->style();
  for (int I = 0; I < Count; ++I) {
    QStyleOptionButton Box;
    Box.rect = QRect(AOption.rect.left() + CheckBoxStep * I, AOption.rect.top() + (AOption.rect.height() - CheckBoxSize) / 2,
                     CheckBoxSize, CheckBoxSize);
    Box.palette = AOption.palette;
    // A disabled box is drawn without State_Enabled, although a click still reaches CheckBoxClick.
    Box.state = Node->GetCheckBoxEnabled(I) ? QStyle::State_Enabled : QStyle::State_None;
    switch (Node->GetCheckBoxState(I)) {
      case cbsUnchecked: Box.state |= QStyle::State_Off; break;
      case cbsGrayed: Box.state |= QStyle::State_NoChange; break;
      case cbsChecked: Box.state |= QStyle::State_On; break;
    }
    Style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &Box, APainter, FTree);
  }
}

QSize TNodeTreeDelegate::sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
  QSize Size = QStyledItemDelegate::sizeHint(AOption, AIndex);
  const int Area = AreaWidth(AIndex);
  if (Area > 0) {
    Size.rwidth() += Area;
    // At least CheckBoxStep high so the 16-pixel boxes fit the row.
    Size.setHeight(std::max(Size.height(), CheckBoxStep));
  }
  return Size;
}

void TNodeTreeDelegate::updateEditorGeometry(QWidget* AEditor, const QStyleOptionViewItem& AOption,
                                             const QModelIndex& AIndex) const {
  QStyleOptionViewItem Text = AOption;
  // The edit box starts right of the boxes, over the text only.
  Text.rect.setLeft(Text.rect.left() + AreaWidth(AIndex));
  QStyledItemDelegate::updateEditorGeometry(AEditor, Text, AIndex);
}

void TNodeTreeDelegate::setModelData(QWidget* AEditor, QAbstractItemModel*, const QModelIndex& AIndex) const {
  // The editor's user property, such as a line edit's text; without one the text is a null string.
  // The model is never written here.
  const QMetaProperty User = AEditor->metaObject()->userProperty();
  const QString Text = User.isValid() ? User.read(AEditor).toString() : QString();
  FTree->Edited(AIndex, Text);
}

}  // namespace vlx
