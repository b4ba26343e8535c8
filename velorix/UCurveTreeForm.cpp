/*
 * Shows the document as a tree of check-box nodes, with one branch for the experiments and their
 * source curves and one for the zones, their experiment zones and curve zones. Each node watches
 * one document object through its own link. It reads its three boxes (visible, processed,
 * selected) from that object, writes a click back to it, and refreshes or renames itself when the
 * link reports a change. Structural changes only mark the form for update, and GlobalUpdate then
 * clears and rebuilds the whole tree from the current store inside a TDetachScope. Making a node
 * current sets the store's active zone and active object. Rename, delete and properties act on the
 * current node.
 */
#include "UCurveTreeForm.h"

#include "UExpPropForm.h"
#include "UExperimentsPropertiesForm.h"
#include "UFormat.h"
#include "UPrompter.h"
#include "UQtUtils.h"
#include "UUndoManager.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include <array>

namespace vlx {

namespace {

// The first %s is the node class and the second the class of the object it was given. BindingOf
// throws this when the object's class does not match.
inline constexpr const char* SBoundToWrongClass = "A tree node of class %s cannot show an object of class %s";

// A plain numeric cast, so it holds only while both enums give each state the same value.
TChkBoxState BoxStateOf(TCheckState AState) { return static_cast<TChkBoxState>(AState); }

// A click cycles unchecked, then grayed, then checked, then unchecked again. Checked, and any
// other value, falls to the default and becomes unchecked.
TCheckState NextCheckState(TCheckState AState) {
  switch (AState) {
    case csUnchecked: return csGrayed;
    case csGrayed: return csChecked;
    default: return csUnchecked;
  }
}

// The object a node is asked to show, of the class the node's link observes.
template <class T>
T* BindingOf(TDataObject* AValue, const char* ANodeClass) {
  // A null object passes through as null, which detaches the node's link.
  if (!AValue) return nullptr;
  // A non-null object of another class throws, so a link is never bound to an object it cannot
  // observe.
  auto* Typed = dynamic_cast<T*>(AValue);
  if (!Typed) throw EVelorixError(Format(SBoundToWrongClass, ANodeClass, AValue->GetClassInfo().Name));
  return Typed;
}

// The tool tip before the "|", the status bar text after it (both the whole hint without one).
void SetActionHint(QAction* AAction, const char* AHint) {
  // For example, "Rename|Rename the node" gives the tool tip "Rename" and the status text "Rename
  // the node".
  const QString Hint = QString::fromUtf8(AHint);
  const qsizetype Bar = Hint.indexOf(QLatin1Char('|'));
  AAction->setToolTip(Bar < 0 ? Hint : Hint.left(Bar));
  AAction->setStatusTip(Bar < 0 ? Hint : Hint.mid(Bar + 1));
}

// The header over the tree: a label per box, each with a thin line down to its box column. Label i
// sits on row i, right of the last column, so no line crosses another.
class THintPanel : public QWidget {
public:
  // One label per box, named so that a style sheet or a lookup can find each one.
  explicit THintPanel(QWidget* AParent) : QWidget(AParent) {
    setObjectName(QStringLiteral("PanelHint"));
    const std::array<const char*, CurveTreeCheckBoxCount> Texts{SHintVisible, SHintProcessed, SHintSelected};
    const std::array<const char*, CurveTreeCheckBoxCount> Names{"LabelVisible", "LabelProcessed", "LabelSelected"};
    for (int I = 0; I < CurveTreeCheckBoxCount; ++I) {
      FLabels[size_t(I)] = new QLabel(QString::fromUtf8(Texts[size_t(I)]), this);
      FLabels[size_t(I)]->setObjectName(QString::fromLatin1(Names[size_t(I)]));
    }
    // With a 13 px font, RowHeight is 14, so three boxes give 3 * 14 + 6 = 48 px. The extra 6 px
    // covers the 2 px top offset used in resizeEvent and a small margin below.
    setFixedHeight(RowHeight() * CurveTreeCheckBoxCount + 6);
  }

  // The x of box column AIndex. paintEvent drops its vertical lines at these positions.
  static int ColumnX(int AIndex) { return HintColumnLeft + CheckBoxStep * AIndex; }

protected:
  void resizeEvent(QResizeEvent*) override {
    // All labels start one step right of the last box column. The horizontal leg of each line
    // therefore ends before any label begins.
    const int Left = ColumnX(CurveTreeCheckBoxCount - 1) + CheckBoxStep;
    for (int I = 0; I < CurveTreeCheckBoxCount; ++I) {
      QLabel* L = FLabels[size_t(I)];
      L->setGeometry(Left, 2 + RowHeight() * I, L->sizeHint().width(), RowHeight());
    }
  }

  void paintEvent(QPaintEvent*) override {
    QPainter P(this);
    P.setPen(palette().color(QPalette::WindowText));
    for (int I = 0; I < CurveTreeCheckBoxCount; ++I) {
      const QLabel* L = FLabels[size_t(I)];
      const int Y = L->geometry().center().y();
      const int X = ColumnX(I);
      P.drawLine(X, Y, L->geometry().left() - 3, Y);
      P.drawLine(X, Y, X, height() - 1);
    }
  }

private:
  // One pixel more than the font's line height, so rows do not touch.
  int RowHeight() const { return fontMetrics().height() + 1; }

  std::array<QLabel*, CurveTreeCheckBoxCount> FLabels{};
};

}  // namespace

// ---- TSourceTreeNode ----

TSourceTreeNode::TSourceTreeNode(TCurveTreeForm& AForm) : TCustomTreeNode(CurveTreeCheckBoxCount), FForm(AForm) {
  // The box states begin unchecked: Selected starts disabled like every unprocessed node's.
  TCustomTreeNode::SetCheckBoxEnabled(2, false);
}

// Box 1 (processed) governs box 2 (selected): box 2 is enabled unless box 1 is unchecked, so
// grayed counts as enabled. The count check keeps nodes with fewer boxes out of this rule.
void TSourceTreeNode::SetCheckBoxState(int AIndex, TChkBoxState AState) {
  TCustomTreeNode::SetCheckBoxState(AIndex, AState);
  if (AIndex == 1 && CheckBoxCount() > 2) SetCheckBoxEnabled(2, AState != cbsUnchecked);
}

void TSourceTreeNode::CheckBoxClick(int AIndex) {
  CheckIndex(AIndex);
  TCurveTreeForm& F = FForm;
  {
    // The object change runs with the form's change handler detached. The scope closes before the
    // node is made current, so only that last step is passed on as a selection.
    TCurveTreeForm::TDetachScope Detached(F);
    // Between a document change and the rebuild a node may have lost its object.
    if (!DataSource()) return;
    const TChkBoxState Asked = ToggleObjectState(AIndex);
    // Only the processed box is recorded for undo, as the node's path plus an enabled or disabled
    // text, for example "R.E1.C3 " followed by SProcessedEnabled.
    if (AIndex == 1)
      F.RememberUndo(FromQ(Path()) + " " + (Asked != cbsUnchecked ? SProcessedEnabled : SProcessedDisabled));
  }
  // Done only while the node still sits in this form's view; a node taken out of its tree has no
  // tree widget.
  if (treeWidget() == F.CurveTreeView) F.CurveTreeView->setCurrentItem(this);
}

// Walks from this node up to the top-level node and joins the texts top first, e.g. root "R",
// experiment "E1", curve "C3" give "R.E1.C3".
QString TSourceTreeNode::Path() const {
  QStringList Parts;
  for (const QTreeWidgetItem* Item = this; Item; Item = Item->parent()) Parts.prepend(Item->text(0));
  return Parts.join(QLatin1Char('.'));
}

// ---- TTriStateTreeNode ----

void TTriStateTreeNode::RefreshCheckBoxes() {
  // Without an object the boxes keep their last states.
  if (!DataSource()) return;
  // Each box goes through SetCheckBoxState, so the selected box's enabled state follows the
  // processed one here too.
  for (int I = 0; I < CurveTreeCheckBoxCount; ++I) SetCheckBoxState(I, BoxStateOf(ObjectState(I)));
}

// Only the object is written here. The box itself is redrawn when the object's link reports the
// change and calls RefreshCheckBoxes.
TChkBoxState TTriStateTreeNode::ToggleObjectState(int AIndex) {
  const TCheckState Asked = NextCheckState(ObjectState(AIndex));
  SetObjectState(AIndex, Asked);
  return BoxStateOf(Asked);
}

// The three flags of the tri-state objects, by box index.
template <class T>
TCheckState TriState(T& AObject, int AIndex) {
  // Box 0 is visible, box 1 is processed, and any other index is selected.
  return AIndex == 0 ? AObject.Visible() : AIndex == 1 ? AObject.Processed() : AObject.Selected();
}

template <class T>
void SetTriState(T& AObject, int AIndex, TCheckState AValue) {
  // Uses the same index mapping as TriState, so a box reads and writes the same flag.
  if (AIndex == 0) AObject.SetVisible(AValue);
  else if (AIndex == 1) AObject.SetProcessed(AValue);
  else AObject.SetSelected(AValue);
}

// Every link of a node refreshes its boxes on a state change and ends the binding with its object.
template <class TLink>
void WireStates(TLink& ALink, TSourceTreeNode& ANode) {
  // The handlers hold the node by reference, so the link must not call them once the node is gone.
  ALink.OnVisibleChange = [&ANode](auto*) { ANode.RefreshCheckBoxes(); };
  ALink.OnProcessedChange = [&ANode](auto*) { ANode.RefreshCheckBoxes(); };
  ALink.OnSelectedChange = [&ANode](auto*) { ANode.RefreshCheckBoxes(); };
}

// ---- TTreeNodeRoot ----

TTreeNodeRoot::TTreeNodeRoot(TCurveTreeForm& AForm) : TTriStateTreeNode(AForm) { WireStates(FLink, *this); }

void TTreeNodeRoot::SetDataSource(TDataObject* AValue) {
  // The boxes are read at once; for a null object RefreshCheckBoxes returns early.
  FLink.SetDataSource(BindingOf<TDataExpList>(AValue, "TTreeNodeRoot"));
  RefreshCheckBoxes();
}

// Dereferences the list without a check. Callers only reach here with a bound object:
// RefreshCheckBoxes and CheckBoxClick test DataSource first.
TCheckState TTreeNodeRoot::ObjectState(int AIndex) const { return TriState(*ExpList(), AIndex); }
void TTreeNodeRoot::SetObjectState(int AIndex, TCheckState AValue) const { SetTriState(*ExpList(), AIndex, AValue); }

// ---- TTreeNodeExp ----

TTreeNodeExp::TTreeNodeExp(TCurveTreeForm& AForm) : TTriStateTreeNode(AForm) {
  // Makes the node editable; CurveTreeViewEditing also limits editing to experiment and zone
  // nodes.
  setFlags(flags() | Qt::ItemIsEditable);
  WireStates(FLink, *this);
  // The node text follows the experiment's name.
  FLink.OnNameChange = [this](TDataLink*) { SetText(ToQ(Exp()->Name())); };
  // The curve list goes with its experiment.
  FLink.OnDataSourceChange = [this](TDataLink* ALink) {
    // When the experiment link loses its object, the curve-list link is dropped too, so it never
    // watches a list whose experiment is gone.
    if (!ALink->DataSource()) FCurvesLink.SetDataSource(nullptr);
  };
  // Curves added or deleted only mark the form, and the tree is rebuilt as a whole rather than
  // edited in place.
  FCurvesLink.OnItemAdd = [this](TDataLinkList*, int) { Form().SetNeedUpdate(true); };
  FCurvesLink.OnItemDelete = [this](TDataLinkList*, int) { Form().SetNeedUpdate(true); };
}

void TTreeNodeExp::SetDataSource(TDataObject* AValue) {
  TDataExp* E = BindingOf<TDataExp>(AValue, "TTreeNodeExp");
  // Both links are bound together; a null experiment detaches both, and the node text stays as it
  // was.
  FLink.SetDataSource(E);
  FCurvesLink.SetDataSource(E ? E->CurvesSource() : nullptr);
  if (E) SetText(ToQ(E->Name()));
  RefreshCheckBoxes();
}

TCheckState TTreeNodeExp::ObjectState(int AIndex) const { return TriState(*Exp(), AIndex); }
void TTreeNodeExp::SetObjectState(int AIndex, TCheckState AValue) const { SetTriState(*Exp(), AIndex, AValue); }

// ---- TTreeNodeCurveSource ----

TTreeNodeCurveSource::TTreeNodeCurveSource(TCurveTreeForm& AForm) : TTriStateTreeNode(AForm) {
  WireStates(FLink, *this);
  // The curve node's text follows the curve's name.
  FLink.OnNameChange = [this](TDataLink*) { SetText(ToQ(Curve()->Name())); };
}

void TTreeNodeCurveSource::SetDataSource(TDataObject* AValue) {
  TDataCurveSource* C = BindingOf<TDataCurveSource>(AValue, "TTreeNodeCurveSource");
  FLink.SetDataSource(C);
  if (C) SetText(ToQ(C->Name()));
  RefreshCheckBoxes();
}

TCheckState TTreeNodeCurveSource::ObjectState(int AIndex) const { return TriState(*Curve(), AIndex); }
void TTreeNodeCurveSource::SetObjectState(int AIndex, TCheckState AValue) const {
  SetTriState(*Curve(), AIndex, AValue);
}

// ---- TTreeNodeZones ----

TTreeNodeZones::TTreeNodeZones(TCurveTreeForm& AForm) : TTriStateTreeNode(AForm) { WireStates(FLink, *this); }

void TTreeNodeZones::SetDataSource(TDataObject* AValue) {
  FLink.SetDataSource(BindingOf<TDataZoneList>(AValue, "TTreeNodeZones"));
  RefreshCheckBoxes();
}

TCheckState TTreeNodeZones::ObjectState(int AIndex) const { return TriState(*ZoneList(), AIndex); }
void TTreeNodeZones::SetObjectState(int AIndex, TCheckState AValue) const {
  SetTriState(*ZoneList(), AIndex, AValue);
}

// ---- TTreeNodeZone ----

TTreeNodeZone::TTreeNodeZone(TCurveTreeForm& AForm) : TTriStateTreeNode(AForm) {
  setFlags(flags() | Qt::ItemIsEditable);
  WireStates(FLink, *this);
  // Replaces the visible handler WireStates installed. It still refreshes the boxes and also lets
  // the form re-run its zone selection for this node, whether or not the node is current.
  FLink.OnVisibleChange = [this](TDataLink*) {
    RefreshCheckBoxes();
    Form().ZoneVisibleChanged(this);
  };
  FLink.OnNameChange = [this](TDataLink*) { SetText(ToQ(Zone()->Name())); };
}

void TTreeNodeZone::SetDataSource(TDataObject* AValue) {
  TDataZone* Z = BindingOf<TDataZone>(AValue, "TTreeNodeZone");
  // A null zone leaves the node's text unchanged.
  FLink.SetDataSource(Z);
  if (Z) SetText(ToQ(Z->Name()));
  RefreshCheckBoxes();
}

TCheckState TTreeNodeZone::ObjectState(int AIndex) const { return TriState(*Zone(), AIndex); }
void TTreeNodeZone::SetObjectState(int AIndex, TCheckState AValue) const { SetTriState(*Zone(), AIndex, AValue); }

// ---- TTreeNodeExpZone ----

TTreeNodeExpZone::TTreeNodeExpZone(TCurveTreeForm& AForm) : TTriStateTreeNode(AForm) {
  WireStates(FLink, *this);
  // The experiment zone node's text follows its name.
  FLink.OnNameChange = [this](TDataLink*) { SetText(ToQ(ExpZone()->Name())); };
}

void TTreeNodeExpZone::SetDataSource(TDataObject* AValue) {
  TDataExpZone* EZ = BindingOf<TDataExpZone>(AValue, "TTreeNodeExpZone");
  FLink.SetDataSource(EZ);
  if (EZ) SetText(ToQ(EZ->Name()));
  RefreshCheckBoxes();
}

TCheckState TTreeNodeExpZone::ObjectState(int AIndex) const { return TriState(*ExpZone(), AIndex); }
void TTreeNodeExpZone::SetObjectState(int AIndex, TCheckState AValue) const {
  SetTriState(*ExpZone(), AIndex, AValue);
}

// ---- TTreeNodeCurveZone ----

TTreeNodeCurveZone::TTreeNodeCurveZone(TCurveTreeForm& AForm) : TSourceTreeNode(AForm) {
  WireStates(FLink, *this);
  FLink.OnNameChange = [this](TDataLink*) { SetText(ToQ(CurveZone()->Name())); };
}

void TTreeNodeCurveZone::SetDataSource(TDataObject* AValue) {
  TDataCurveZone* CZ = BindingOf<TDataCurveZone>(AValue, "TTreeNodeCurveZone");
  FLink.SetDataSource(CZ);
  if (CZ) SetText(ToQ(CZ->Name()));
  RefreshCheckBoxes();
}

// Curve zones keep two-state flags, so these boxes show only checked or unchecked and are never
// grayed.
void TTreeNodeCurveZone::RefreshCheckBoxes() {
  TDataCurveZone* CZ = CurveZone();
  if (!CZ) return;
  SetCheckBoxState(0, BoxStateOf(CheckStateOf(CZ->Visible())));
  SetCheckBoxState(1, BoxStateOf(CheckStateOf(CZ->Processed())));
  SetCheckBoxState(2, BoxStateOf(CheckStateOf(CZ->Selected())));
}

// A click flips the flag instead of cycling three states. Value keeps the written value so the
// returned box state matches it.
TChkBoxState TTreeNodeCurveZone::ToggleObjectState(int AIndex) {
  TDataCurveZone& CZ = *CurveZone();
  bool Value = false;
  if (AIndex == 0) CZ.SetVisible(Value = !CZ.Visible());
  else if (AIndex == 1) CZ.SetProcessed(Value = !CZ.Processed());
  else CZ.SetSelected(Value = !CZ.Selected());
  return BoxStateOf(CheckStateOf(Value));
}

// ---- TCurveTreeForm ----

TCurveTreeForm::TCurveTreeForm(QWidget* AParent) : TVelorixChildForm(QString::fromLatin1(SCurveTreeFormName), AParent) {
  setWindowTitle(QString::fromUtf8(SCurveTreeFormCaption));

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  PanelHint = new THintPanel(this);
  Layout->addWidget(PanelHint);
  // The view gets the same box count as the nodes and the hint panel.
  CurveTreeView = new TNodeTreeView(this);
  CurveTreeView->setObjectName(QStringLiteral("CurveTreeView"));
  CurveTreeView->setIndentation(19);
  CurveTreeView->SetCheckBoxCount(CurveTreeCheckBoxCount);
  CurveTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
  // Only the platform's edit key, or RenameExecute, opens the editor; a click does not.
  CurveTreeView->setEditTriggers(QAbstractItemView::EditKeyPressed);
  CurveTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  Layout->addWidget(CurveTreeView);

  CreateActions();

  connect(CurveTreeView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* ACurrent, QTreeWidgetItem*) { CurrentItemChanged(ACurrent); });
  connect(CurveTreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* AItem, int) {
    // A double click opens properties only for the node kinds for which AProperties is shown.
    auto* N = dynamic_cast<TSourceTreeNode*>(AItem);
    if (dynamic_cast<TTreeNodeRoot*>(N) || dynamic_cast<TTreeNodeExp*>(N) || dynamic_cast<TTreeNodeCurveSource*>(N))
      PropertiesExecute();
  });
  connect(CurveTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) { ShowPopupMenu(APos); });
  // OnEditing decides whether a node may be edited, and begin and end toggle the Delete shortcut.
  CurveTreeView->OnEditing = [this](TCustomTreeNode* ANode) { return CurveTreeViewEditing(ANode); };
  CurveTreeView->OnEditBegin = [this](TCustomTreeNode*) { SetEditingShortcuts(true); };
  CurveTreeView->OnEdited = [this](TCustomTreeNode* ANode, QString& AText) { CurveTreeViewEdited(ANode, AText); };
  CurveTreeView->OnEditEnd = [this] { SetEditingShortcuts(false); };

  // Structural changes only mark the window: the tree is rebuilt once at the next idle run.
  auto Mark = [this](auto&&...) { SetNeedUpdate(true); };
  // Mark takes any arguments, so one lambda fits every event signature.
  FDataLinkStore.OnEndUpdate = Mark;
  // The experiment zones lose or gain their curve zone nodes.
  FDataLinkStore.OnAverageOnlyChange = Mark;
  // Experiments added to or deleted from the document mark the form.
  FDataLinkExpSource.OnItemAdd = Mark;
  FDataLinkExpSource.OnItemDelete = Mark;
  FDataLinkZones.OnEndUpdate = Mark;
  FDataLinkZones.OnItemAdd = Mark;
  FDataLinkZones.OnItemDelete = Mark;
  // An active-zone change made elsewhere moves the current node. CurveTreeViewChange locks this
  // link when the form sets the index itself.
  FDataLinkZones.OnActiveZoneIndexChange = [this](TDataLinkList*) { SelectActiveZoneNode(); };

  // Also gives AShowHint its real text and icon.
  SetShowHint(true);
  UpdateActions();
}

TCurveTreeForm::~TCurveTreeForm() {
  // The nodes go while the form is whole: nothing hears of the selection ending.
  ++FDetachCount;
  CurveTreeView->clear();
}

// Each action belongs to the form, and its shortcut works only while focus is within the form.
void TCurveTreeForm::CreateActions() {
  auto Make = [this](const char* AName, const char* ACaption, const char* AHint, const QKeySequence& AShortcut) {
    auto* A = new QAction(QString::fromUtf8(ACaption), this);
    A->setObjectName(QString::fromLatin1(AName));
    SetActionHint(A, AHint);
    A->setShortcut(AShortcut);
    A->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(A);
    return A;
  };
  ARename = Make("ARename", SRenameCaption, SRenameHint, QKeySequence(Qt::CTRL | Qt::Key_R));
  ADelete = Make("ADelete", SDeleteCaption, SDeleteHint, QKeySequence(Qt::Key_Delete));
  AProperties = Make("AProperties", SPropertiesCaption, SPropertiesHint, {});
  ACollapseAll = Make("ACollapseAll", SCollapseAllCaption, SCollapseAllHint, {});
  AExpandAll = Make("AExpandAll", SExpandAllCaption, SExpandAllHint, {});
  // The caption and hint given here are replaced by SetShowHint from the constructor.
  AShowHint = Make("AShowHint", SHideHint, SHideHint, {});

  connect(ARename, &QAction::triggered, this, [this] { RenameExecute(); });
  connect(ADelete, &QAction::triggered, this, [this] { DeleteExecute(); });
  connect(AProperties, &QAction::triggered, this, [this] { PropertiesExecute(); });
  connect(ACollapseAll, &QAction::triggered, this, [this] { CurveTreeView->collapseAll(); });
  connect(AExpandAll, &QAction::triggered, this, [this] { CurveTreeView->expandAll(); });
  connect(AShowHint, &QAction::triggered, this, [this] { SetShowHint(!FShowHint); });

  EditMenu()->addSeparator();
  EditMenu()->addAction(ARename);
  EditMenu()->addAction(ADelete);
  EditMenu()->addAction(AProperties);
  ViewMenu()->addAction(AShowHint);
  ViewMenu()->addAction(ACollapseAll);
  ViewMenu()->addAction(AExpandAll);
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  PopupMenu->addAction(ARename);
  PopupMenu->addAction(ADelete);
  PopupMenu->addAction(AProperties);
}

void TCurveTreeForm::SetShowHint(bool AValue) {
  FShowHint = AValue;
  PanelHint->setVisible(AValue);
  // The action names what a click does next: hide while the panel is shown, show while it is
  // hidden.
  const QString Text = QString::fromUtf8(AValue ? SHideHint : SShowHint);
  AShowHint->setText(Text);
  AShowHint->setToolTip(Text);
  AShowHint->setStatusTip(Text);
  AShowHint->setIcon(style()->standardIcon(AValue ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
}

void TCurveTreeForm::ClearTree() {
  TDetachScope Detached(*this);
  CurveTreeView->clear();
}

void TCurveTreeForm::DetachDocument() {
  // The nodes are cleared while the links still hold the document, then all three links are
  // dropped.
  ClearTree();
  FDataLinkStore.SetDataSource(nullptr);
  FDataLinkExpSource.SetDataSource(nullptr);
  FDataLinkZones.SetDataSource(nullptr);
  UpdateActions();
}

void TCurveTreeForm::GlobalUpdate() {
  {
    TDetachScope Detached(*this);
    // Painting stays off until the tree is rebuilt.
    CurveTreeView->setUpdatesEnabled(false);
    try {
      CurveTreeView->clear();
      TDataStore* Store = CurrentDataStore();
      FDataLinkStore.SetDataSource(Store);
      // With no store, all three links detach and the tree stays empty.
      FDataLinkExpSource.SetDataSource(Store ? Store->ExpSource() : nullptr);
      FDataLinkZones.SetDataSource(Store ? Store->Zones() : nullptr);
      if (Store) BuildTree(*Store);
    } catch (...) {
      CurveTreeView->clear();
      CurveTreeView->setUpdatesEnabled(true);
      UpdateActions();
      throw;
    }
    CurveTreeView->setUpdatesEnabled(true);
  }
  // Runs after the detach scope, so choosing the active zone's node is passed on as a selection.
  SelectActiveZoneNode();
  UpdateActions();
}

void TCurveTreeForm::BuildTree(TDataStore& AStore) {
  // With AverageOnly, experiments get no curve nodes and experiment zones get no curve zone nodes.
  const bool AverageOnly = AStore.AverageOnly();
  TNodeTreeView& T = *CurveTreeView;

  TDataExpList& Exps = *AStore.ExpSource();
  TCustomTreeNode* Root = T.AddCustomChild(nullptr, std::make_unique<TTreeNodeRoot>(*this), QString::fromUtf8(SRootNodeText));
  // The casts hold because each node was made just above with that type.
  static_cast<TSourceTreeNode*>(Root)->SetDataSource(&Exps);
  for (int E = 0; E < Exps.Count(); ++E) {
    TDataExp* Exp = Exps.Items(E);
    auto* ExpNode = static_cast<TSourceTreeNode*>(T.AddCustomChild(Root, std::make_unique<TTreeNodeExp>(*this)));
    ExpNode->SetDataSource(Exp);
    if (AverageOnly) continue;
    TDataCurveSourceList& Curves = *Exp->CurvesSource();
    for (int C = 0; C < Curves.Count(); ++C)
      static_cast<TSourceTreeNode*>(T.AddCustomChild(ExpNode, std::make_unique<TTreeNodeCurveSource>(*this)))
          ->SetDataSource(Curves.Items(C));
  }
  // Only the experiments branch starts expanded.
  Root->setExpanded(true);

  TDataZoneList& Zones = *AStore.Zones();
  TCustomTreeNode* ZonesNode =
      T.AddCustomChild(nullptr, std::make_unique<TTreeNodeZones>(*this), QString::fromUtf8(SZonesNodeText));
  static_cast<TSourceTreeNode*>(ZonesNode)->SetDataSource(&Zones);
  for (int Z = 0; Z < Zones.Count(); ++Z) {
    TDataZone* Zone = Zones.Items(Z);
    auto* ZoneNode = static_cast<TSourceTreeNode*>(T.AddCustomChild(ZonesNode, std::make_unique<TTreeNodeZone>(*this)));
    ZoneNode->SetDataSource(Zone);
    TDataExpZoneList& ExpZones = *Zone->ExpZoneList();
    for (int E = 0; E < ExpZones.Count(); ++E) {
      TDataExpZone* ExpZone = ExpZones.Items(E);
      auto* ExpZoneNode =
          static_cast<TSourceTreeNode*>(T.AddCustomChild(ZoneNode, std::make_unique<TTreeNodeExpZone>(*this)));
      ExpZoneNode->SetDataSource(ExpZone);
      if (AverageOnly) continue;
      TDataCurveZoneList& CurveZones = *ExpZone->CurvesZone();
      // The average's node comes first, then one node per curve zone, in list order.
      static_cast<TSourceTreeNode*>(T.AddCustomChild(ExpZoneNode, std::make_unique<TTreeNodeCurveZone>(*this)))
          ->SetDataSource(CurveZones.CurveAverage());
      for (int C = 0; C < CurveZones.Count(); ++C)
        static_cast<TSourceTreeNode*>(T.AddCustomChild(ExpZoneNode, std::make_unique<TTreeNodeCurveZone>(*this)))
            ->SetDataSource(CurveZones.Items(C));
    }
  }
}

void TCurveTreeForm::SelectActiveZoneNode() {
  TSourceTreeNode* Node = nullptr;
  TDataZoneList* Zones = FDataLinkZones.DataSourceZoneList();
  // An active zone selects its zone node; otherwise the experiments root is selected. When
  // FindNode finds nothing, the current node stays.
  if (Zones && Zones->ActiveZoneIndex() >= 0) Node = FindNode<TTreeNodeZone>(Zones->ActiveZone());
  else if (TDataStore* Store = FDataLinkStore.DataSourceStore()) Node = FindNode<TTreeNodeRoot>(Store->ExpSource());
  if (Node) CurveTreeView->setCurrentItem(Node);
}

// Null when nothing is current or the current item is not a TSourceTreeNode.
TSourceTreeNode* TCurveTreeForm::SelectedNode() const { return dynamic_cast<TSourceTreeNode*>(CurveTreeView->currentItem()); }

void TCurveTreeForm::CurrentItemChanged(QTreeWidgetItem* ACurrent) {
  // Ignored while the form is detached, e.g. during a clear or a rebuild.
  if (!ChangeHandlerAttached()) return;
  Guarded([&] { CurveTreeViewChange(dynamic_cast<TSourceTreeNode*>(ACurrent)); });
}

void TCurveTreeForm::ZoneVisibleChanged(TTreeNodeZone* ANode) {
  if (ChangeHandlerAttached()) CurveTreeViewChange(ANode);
}

// Returns early without a zone list, so neither the active zone nor the active object changes.
void TCurveTreeForm::CurveTreeViewChange(TSourceTreeNode* ANode) {
  TDataZoneList* Zones = FDataLinkZones.DataSourceZoneList();
  if (!Zones) return;
  TDataZone* Zone = nullptr;
  // The zone is the node's own zone, or the owner zone of an experiment zone or curve zone. Other
  // nodes give no zone, which sets the active zone index to -1.
  if (auto* N = dynamic_cast<TTreeNodeZone*>(ANode)) Zone = N->Zone();
  else if (auto* EZN = dynamic_cast<TTreeNodeExpZone*>(ANode)) Zone = EZN->ExpZone() ? EZN->ExpZone()->OwnerZone() : nullptr;
  else if (auto* CZN = dynamic_cast<TTreeNodeCurveZone*>(ANode)) Zone = CZN->CurveZone() ? CZN->CurveZone()->OwnerZone() : nullptr;
  // A zone whose visible flag is unchecked does not become active, but the active object below is
  // still set. Grayed counts as shown.
  if (!Zone || Zone->Visible() != csUnchecked) {
    // The window does not hear its own change of the active zone.
    FDataLinkZones.Lock();
    // The unlock runs on scope exit even if SetActiveZoneIndex throws.
    struct TUnlock {
      TDataLinkZoneList& Link;
      ~TUnlock() { Link.Unlock(); }
    } Unlock{FDataLinkZones};
    Zones->SetActiveZoneIndex(Zone ? Zones->IndexOf(Zone) : -1);
  }
  if (TDataStore* Store = FDataLinkStore.DataSourceStore()) {
    // The zones node activates the zone list itself, another node its object, and no node
    // activates null.
    if (dynamic_cast<TTreeNodeZones*>(ANode)) Store->SetActiveObject(Zones);
    else Store->SetActiveObject(ANode ? ANode->DataSource() : nullptr);
  }
  UpdateActions();
}

void TCurveTreeForm::UpdateActions() {
  TSourceTreeNode* N = SelectedNode();
  const bool Root = dynamic_cast<TTreeNodeRoot*>(N) != nullptr;
  const bool Exp = dynamic_cast<TTreeNodeExp*>(N) != nullptr;
  const bool Zone = dynamic_cast<TTreeNodeZone*>(N) != nullptr;
  const bool Curve = dynamic_cast<TTreeNodeCurveSource*>(N) != nullptr;
  // Rename is enabled for the same node kinds CurveTreeViewEditing allows. Delete also covers
  // source curves, and Properties is hidden rather than disabled for other kinds. With no node,
  // all three are off.
  ARename->setEnabled(Exp || Zone);
  ADelete->setEnabled(Exp || Zone || Curve);
  AProperties->setVisible(Root || Exp || Curve);
}

void TCurveTreeForm::ShowPopupMenu(const QPoint& APos) {
  // Refreshed first, so the menu matches the current node.
  UpdateActions();
  PopupMenu->popup(CurveTreeView->viewport()->mapToGlobal(APos));
}

void TCurveTreeForm::RememberUndo(const std::string& AText) {
  // Without an undo manager nothing is recorded; otherwise the text is prefixed with the form's
  // caption.
  if (TUndoManager* Manager = UndoManager()) Manager->Remember(FromQ(Caption()) + ": " + AText);
}

// ---- rename ----

bool TCurveTreeForm::CurveTreeViewEditing(TCustomTreeNode* ANode) const {
  return dynamic_cast<TTreeNodeExp*>(ANode) || dynamic_cast<TTreeNodeZone*>(ANode);
}

void TCurveTreeForm::SetEditingShortcuts(bool AEditing) {
  // The edit box needs the Del key for itself.
  ADelete->setShortcut(AEditing ? QKeySequence() : QKeySequence(Qt::Key_Delete));
}

void TCurveTreeForm::RenameExecute() {
  TSourceTreeNode* N = SelectedNode();
  // Edits only experiment and zone nodes, the same rule the view asks through OnEditing.
  if (N && CurveTreeViewEditing(N)) CurveTreeView->editItem(N, 0);
}

void TCurveTreeForm::CurveTreeViewEdited(TCustomTreeNode* ANode, QString& AText) {
  const std::string NewName = FromQ(AText);
  if (auto* ExpNode = dynamic_cast<TTreeNodeExp*>(ANode)) {
    TDataExp* Exp = ExpNode->Exp();
    if (!Exp) return;
    const std::string Old = Exp->Name();
    // An unchanged name records no undo step.
    if (NewName == Old) return;
    try {
      Exp->SetName(NewName);
    } catch (const std::exception& E) {
      ShowErrorMessage(E);
      // If SetName throws, the error is shown and the old name goes back into the edited text, so
      // the node keeps it. No undo step is recorded.
      AText = ToQ(Old);
      return;
    }
    // Recorded only after the rename succeeded.
    RememberUndo(Format(SExperimentRenamed, Old, NewName));
  } else if (auto* ZoneNode = dynamic_cast<TTreeNodeZone*>(ANode)) {
    TDataZone* Zone = ZoneNode->Zone();
    if (!Zone) return;
    const std::string Old = Zone->Name();
    if (NewName == Old) return;
    try {
      Zone->SetName(NewName);
    } catch (const std::exception& E) {
      ShowErrorMessage(E);
      AText = ToQ(Old);
      return;
    }
    RememberUndo(Format(SZoneRenamed, Old, NewName));
  }
}

// ---- delete ----

void TCurveTreeForm::DeleteExecute() {
  Guarded([this] {
    TDataStore* Store = FDataLinkStore.DataSourceStore();
    TSourceTreeNode* N = SelectedNode();
    // Requires a store and a current node that still has its object; only experiment, zone and
    // source-curve nodes go on.
    if (!Store || !N || !N->DataSource()) return;
    auto* ExpNode = dynamic_cast<TTreeNodeExp*>(N);
    auto* ZoneNode = dynamic_cast<TTreeNodeZone*>(N);
    auto* CurveNode = dynamic_cast<TTreeNodeCurveSource*>(N);
    if (!ExpNode && !ZoneNode && !CurveNode) return;
    if (Prompter().MessageDlg(ToQ(Format(SDeleteQuestion, FromQ(N->Text()))), TMsgDlgType::mtConfirmation,
                              mbYes | mbNo) != mrYes)
      return;
    // The tree itself is rebuilt at the next idle run.
    if (ExpNode) {
      TDataExp* Exp = ExpNode->Exp();
      // The name is copied before the delete, because the undo text is built after the object is
      // gone.
      const std::string Name = Exp->Name();
      TDataExpList& Exps = *Store->ExpSource();
      Exps.Delete(Exps.IndexOf(Exp));
      Store->SetActiveObject(nullptr);
      RememberUndo(Format(SExperimentDeleted, Name));
    } else if (ZoneNode) {
      TDataZone* Zone = ZoneNode->Zone();
      const std::string Name = Zone->Name();
      TDataZoneList& Zones = *Store->Zones();
      const bool Active = Zones.ActiveZone() == Zone;
      Zones.Delete(Zones.IndexOf(Zone));
      // The active object is cleared only if the deleted zone was the active one.
      if (Active) Store->SetActiveObject(nullptr);
      RememberUndo(Format(SZoneDeleted, Name));
    } else {
      TDataCurveSource* Curve = CurveNode->Curve();
      const std::string Name = Curve->Name();
      TDataExp* Exp = Curve->OwnerExp();
      TDataCurveSourceList& Curves = *Exp->CurvesSource();
      Curves.Delete(Curves.IndexOf(Curve));
      // An experiment without curves goes too.
      if (Curves.Count() == 0) {
        TDataExpList& Exps = *Store->ExpSource();
        Exps.Delete(Exps.IndexOf(Exp));
      }
      // The active object is cleared even when only a curve was deleted.
      Store->SetActiveObject(nullptr);
      RememberUndo(Format(SCurveDeleted, Name));
    }
  });
}

// ---- properties ----

void TCurveTreeForm::PropertiesExecute() {
  Guarded([this] {
    TSourceTreeNode* N = SelectedNode();
    if (auto* Root = dynamic_cast<TTreeNodeRoot*>(N)) {
      if (Root->ExpList()) ShowExperimentsProperties(this, Root->ExpList());
    } else if (auto* ExpNode = dynamic_cast<TTreeNodeExp*>(N)) {
      if (ExpNode->Exp()) ShowExpProperties(this, *ExpNode->Exp());
    } else if (auto* CurveNode = dynamic_cast<TTreeNodeCurveSource*>(N)) {
      // A source curve shows the properties of the experiment that owns it.
      if (CurveNode->Curve() && CurveNode->Curve()->OwnerExp()) ShowExpProperties(this, *CurveNode->Curve()->OwnerExp());
    }
  });
}

}  // namespace vlx
