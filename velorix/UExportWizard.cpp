/*
 * Drives the export wizard: TExporter walks step 1 (filter choice), step 2 (output file), step 3
 * (one selection page per frame name the filter lists, indexed by FFrameIndex), step 4 (summary)
 * and step 254 (the export). Each page is built in StepShow and read back in StepDone before it is
 * released. FindExportFilters fills the filter page's list from the filter folders, and the chosen
 * filter is extracted from that list so it outlives the page. The selection pages build a tree
 * from the document's published object properties. Each TExportTreeNode stays linked to its object
 * through a TDataLink, and the visibility flags set on the document before the tree is built
 * decide which objects get nodes.
 */
#include "UExportWizard.h"

#include "UDataCurves.h"
#include "UDataExps.h"
#include "UDataStore.h"
#include "UDataTables.h"
#include "UDataZones.h"
#include "UExportFilterDirs.h"
#include "UFormat.h"
#include "UImporter.h"
#include "UPrompter.h"
#include "UQtUtils.h"
#include "UVlxExportReadWrite.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <set>

namespace vlx {

namespace fs = std::filesystem;

namespace {

// Compares the name's tail with a dot plus SExportFilterExtension, lower-casing only the name's
// characters: for an extension "x", "A.X" and "a.x" match, while ".x" alone does not, since the
// name must be longer than the suffix.
bool HasFilterExtension(const std::string& AName) {
  const std::string Suffix = std::string(".") + SExportFilterExtension;
  if (AName.size() <= Suffix.size()) return false;
  for (size_t K = 0; K < Suffix.size(); ++K) {
    const char C = AName[AName.size() - Suffix.size() + K];
    if (std::tolower(static_cast<unsigned char>(C)) != Suffix[K]) return false;
  }
  return true;
}

// An empty folder stays empty rather than becoming "/", so "" still means the working directory;
// "a/b" becomes "a/b/" and "a/b/" is left as it is.
std::string WithDelimiter(std::string ADir) {
  if (!ADir.empty() && ADir.back() != '/') ADir += '/';
  return ADir;
}

// Both the filter page and the process page build their read-only text boxes here; the object name
// lets a box be found by name.
QPlainTextEdit* NewMemo(QWidget* AParent, const char* AName) {
  auto* Memo = new QPlainTextEdit(AParent);
  Memo->setObjectName(QString::fromLatin1(AName));
  Memo->setReadOnly(true);
  return Memo;
}

}  // namespace

// Filters already in AList keep their names; new files are appended and the whole list is then
// re-sorted, so the caller's filters are merged into the name order too.
void FindExportFilters(const std::vector<std::string>& ADirs, TDataExportFilterList& AList) {
  std::vector<std::unique_ptr<TDataExportFilter>> Found;
  std::set<std::string> Names;
  // Names already in the list count as taken, so a file never adds a second filter under one of
  // them.
  for (int K = 0; K < AList.Count(); ++K) Names.insert(AList.Items(K)->Name());
  for (const std::string& Dir : ADirs) {
    std::error_code Ec;
    // An empty folder string reads the working directory; a folder that cannot be opened is
    // skipped without error.
    fs::directory_iterator It(Dir.empty() ? fs::path(".") : fs::path(Dir), Ec);
    if (Ec) continue;
    // The folder's order is arbitrary: within one folder, a name met twice keeps the file first
    // by file name.
    std::vector<fs::path> Files;
    // An error while advancing ends this folder's scan, but the files already collected are still
    // loaded below.
    for (; It != fs::directory_iterator(); It.increment(Ec)) {
      if (Ec) break;
      std::error_code TypeEc;
      // is_directory answers false when its check fails, so such an entry is kept and left for
      // LoadFilter to reject.
      if (!HasFilterExtension(It->path().filename().string()) || It->is_directory(TypeEc)) continue;
      Files.push_back(It->path());
    }
    std::sort(Files.begin(), Files.end());
    for (const fs::path& File : Files) {
      auto Filter = std::make_unique<TDataExportFilter>();
      try {
        // A file that fails to load is passed over, and a later file may still supply the same
        // name.
        Filter->LoadFilter(File.string());
      } catch (const std::exception&) {
        continue;
      }
      // insert answers false for a name already taken; the filter is then dropped and freed with
      // its unique_ptr.
      if (!Names.insert(Filter->Name()).second) continue;
      Found.push_back(std::move(Filter));
    }
  }
  for (auto& F : Found) AList.AddOwned(std::move(F));
  // Extracting from the front empties the list while the unique_ptrs own the items, so nothing is
  // freed while they are sorted.
  std::vector<std::unique_ptr<TDataObject>> Items;
  while (AList.Count() > 0) Items.emplace_back(AList.Extract(0));
  // Case is ignored first and only breaks ties, so "Abc" sorts before "abc" (code unit 65 before
  // 97) and both before "b"; stable_sort keeps fully equal names in their earlier order. Every
  // item is taken to be a TDataExportFilter.
  std::stable_sort(Items.begin(), Items.end(), [](const auto& A, const auto& B) {
    const QString NameA = ToQ(static_cast<TDataExportFilter&>(*A).Name());
    const QString NameB = ToQ(static_cast<TDataExportFilter&>(*B).Name());
    const int Cmp = NameA.compare(NameB, Qt::CaseInsensitive);
    return Cmp != 0 ? Cmp < 0 : NameA < NameB;
  });
  for (auto& Item : Items) AList.AddOwned(std::move(Item));
}

// -- TFrameFilterSelection ------------------------------------------------------------------------

TFrameFilterSelection::TFrameFilterSelection(QWidget* AParent)
    : QWidget(AParent), FFilters(std::make_unique<TDataExportFilterList>()) {
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(new QLabel(QStringLiteral("Filter:"), this));
  ListBoxFilters = new QListWidget(this);
  ListBoxFilters->setObjectName(QStringLiteral("ListBoxFilters"));
  ListBoxFilters->setSelectionMode(QAbstractItemView::SingleSelection);
  // Stretch factors 2 and 1 give the list two thirds of the spare height and the description one
  // third.
  Layout->addWidget(ListBoxFilters, 2);
  Layout->addWidget(new QLabel(QStringLiteral("Description:"), this));
  MemoDescription = NewMemo(this, "MemoDescription");
  Layout->addWidget(MemoDescription, 1);
  setMinimumSize(420, 300);
  // Every change of selection, including one that leaves nothing selected, goes through
  // SelectionChanged.
  connect(ListBoxFilters, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
}

TFrameFilterSelection::~TFrameFilterSelection() = default;

// Rows follow Filters() one to one, which FilterIndex and SelectionChanged rely on; FLastIndex is
// reset so no row of a previous list is restored.
void TFrameFilterSelection::FillList() {
  ListBoxFilters->clear();
  FLastIndex = -1;
  for (int K = 0; K < FFilters->Count(); ++K) ListBoxFilters->addItem(ToQ(FFilters->Items(K)->Name()));
  MemoDescription->clear();
}

// Single selection leaves at most one selected item; its row is the index into Filters().
int TFrameFilterSelection::FilterIndex() const {
  const QList<QListWidgetItem*> Selected = ListBoxFilters->selectedItems();
  return Selected.isEmpty() ? -1 : ListBoxFilters->row(Selected.front());
}

void TFrameFilterSelection::SetFilterIndex(int AValue) {
  // Out-of-range values, -1 included, leave the current selection unchanged.
  if (AValue < 0 || AValue >= ListBoxFilters->count()) return;
  ListBoxFilters->setCurrentRow(AValue, QItemSelectionModel::ClearAndSelect);
}

void TFrameFilterSelection::SelectionChanged() {
  const int Index = FilterIndex();
  if (Index < 0) {
    // The list always keeps a choice: the Next button takes it.
    if (FLastIndex >= 0 && FLastIndex < ListBoxFilters->count()) SetFilterIndex(FLastIndex);
    return;
  }
  // Remembered so a later click that clears the selection puts this row back. The description
  // check covers rows left behind after StepDone extracted the chosen filter from Filters(), when
  // the row count exceeds Count().
  FLastIndex = Index;
  MemoDescription->setPlainText(
      Index < FFilters->Count() ? ToQ(FFilters->Items(Index)->Description()) : QString());
}

// -- tree nodes -----------------------------------------------------------------------------------

TExportTreeNode::TExportTreeNode() : TCustomTreeNode(1) {
  // The link's export-change callback redraws the box from the object's state.
  FDataLink.OnExportedChange = [this](TDataLink*) { ExportedChange(); };
}

TExportTreeNode::~TExportTreeNode() {
  // The callback is cleared before unlinking, so detaching the source cannot call ExportedChange
  // on a node being destroyed.
  FDataLink.OnExportedChange = nullptr;
  FDataLink.SetDataSource(nullptr);
}

// Partial or no export becomes all, and self or all becomes none: clicking a grayed box marks the
// whole object. Without a linked object only CheckIndex runs.
void TExportTreeNode::CheckBoxClick(int AIndex) {
  CheckIndex(AIndex);
  TDataObject* Data = GetDataSource();
  if (!Data) return;
  const TExportedType E = Data->Exported();
  Data->SetExported(E == etNone || E == etPartial ? etAll : etNone);
}

void TExportTreeNode::ExportedChange() {
  TDataObject* Data = GetDataSource();
  if (!Data) return;
  switch (Data->Exported()) {
    // Self and all both show a checked box; only partial shows grayed.
    case etNone: SetCheckBoxState(0, cbsUnchecked); break;
    case etSelf:
    case etAll: SetCheckBoxState(0, cbsChecked); break;
    case etPartial: SetCheckBoxState(0, cbsGrayed); break;
  }
}

TDataObject* TExportTreeNode::GetDataSource() const { return FDataLink.DataSource(); }

void TExportTreeNode::SetDataSource(TDataObject* AValue) {
  // Links before refreshing, so the box shows the new object's state at once, even if no change
  // callback follows.
  FDataLink.SetDataSource(AValue);
  ExportedChange();
}

void TExportZoneTreeNode::SetDataSource(TDataObject* AValue) {
  // The node's text becomes the zone's name, replacing the label AddObjectNode passed; an object
  // of another type keeps that label. The four overrides below do the same for their own types.
  if (auto* Zone = dynamic_cast<TDataZone*>(AValue)) SetText(ToQ(Zone->Name()));
  TExportTreeNode::SetDataSource(AValue);
}

void TExportExpSrcTreeNode::SetDataSource(TDataObject* AValue) {
  if (auto* Exp = dynamic_cast<TDataExp*>(AValue)) SetText(ToQ(Exp->Name()));
  TExportTreeNode::SetDataSource(AValue);
}

void TExportExpZoneTreeNode::SetDataSource(TDataObject* AValue) {
  if (auto* ExpZone = dynamic_cast<TDataExpZone*>(AValue)) SetText(ToQ(ExpZone->Name()));
  TExportTreeNode::SetDataSource(AValue);
}

void TExportCurveSourceTreeNode::SetDataSource(TDataObject* AValue) {
  if (auto* Curve = dynamic_cast<TDataCurveSource*>(AValue)) SetText(ToQ(Curve->Name()));
  TExportTreeNode::SetDataSource(AValue);
}

void TExportCurveZoneTreeNode::SetDataSource(TDataObject* AValue) {
  if (auto* Curve = dynamic_cast<TDataCurveZone*>(AValue)) SetText(ToQ(Curve->Name()));
  TExportTreeNode::SetDataSource(AValue);
}

namespace ExportCurves {

namespace {
// Accepts null, since any of the linked curves or lists may be absent.
void SetVisible(TDataObject* AObject, TExportedVisibleType AValue) {
  if (AObject) AObject->SetExportedVisible(AValue);
}

// Marks the curve zone etvSelf and its pre, base and difference curves etvAll, so each gets a node
// when the tree walk reaches it.
void ShowCurveZone(TDataCurveZone* ACurve) {
  if (!ACurve) return;
  ACurve->SetExportedVisible(etvSelf);
  SetVisible(ACurve->CurvePre(), etvAll);
  SetVisible(ACurve->CurveZoneBase(), etvAll);
  SetVisible(ACurve->CurveZoneDiff(), etvAll);
}
}  // namespace

void TExportExpSrcTreeNode::SetDataSource(TDataObject* AValue) {
  // Runs before AddObjectNode walks the experiment's properties, so these flags decide which
  // children get nodes. The parameter values (etvNone) and the curve list (etvNotSelf) get none,
  // leaving each source curve's node directly under the experiment along with its pre and source
  // curves. This calls TExportTreeNode's version, not the base experiment node's, so it sets the
  // text itself.
  if (auto* Exp = dynamic_cast<TDataExp*>(AValue)) {
    SetText(ToQ(Exp->Name()));
    SetVisible(Exp->ParamValueList(), etvNone);
    if (TDataCurveSourceList* Curves = Exp->CurvesSource()) {
      Curves->SetExportedVisible(etvNotSelf);
      for (int K = 0; K < Curves->Count(); ++K) {
        TDataCurveSource* Curve = Curves->Items(K);
        Curve->SetExportedVisible(etvSelf);
        SetVisible(Curve->CurvePre(), etvAll);
        SetVisible(Curve->CurveSource(), etvAll);
      }
    }
  }
  TExportTreeNode::SetDataSource(AValue);
}

void TExportZoneTreeNode::SetDataSource(TDataObject* AValue) {
  // The zone gets a node and its list of experiment zones none, so each experiment zone hangs
  // directly under the zone.
  if (auto* Zone = dynamic_cast<TDataZone*>(AValue)) {
    SetText(ToQ(Zone->Name()));
    Zone->SetExportedVisible(etvSelf);
    SetVisible(Zone->ExpZoneList(), etvNotSelf);
  }
  TExportTreeNode::SetDataSource(AValue);
}

void TExportExpZoneTreeNode::SetDataSource(TDataObject* AValue) {
  // The curve-zone list gets no node; each curve zone and the list's average curve are shown
  // through ShowCurveZone, which ignores a missing average.
  if (auto* ExpZone = dynamic_cast<TDataExpZone*>(AValue)) {
    SetText(ToQ(ExpZone->Name()));
    if (TDataCurveZoneList* Curves = ExpZone->CurvesZone()) {
      Curves->SetExportedVisible(etvNotSelf);
      for (int K = 0; K < Curves->Count(); ++K) ShowCurveZone(Curves->Items(K));
      ShowCurveZone(Curves->CurveAverage());
    }
  }
  TExportTreeNode::SetDataSource(AValue);
}

}  // namespace ExportCurves

// -- TFrameExportDataSelection ------------------------------------------------------------------

TFrameExportDataSelection::TFrameExportDataSelection(TDataStore* ADocument, QWidget* AParent)
    : QWidget(AParent), FDocument(ADocument) {
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  ExportTreeView = new TNodeTreeView(this);
  ExportTreeView->setObjectName(QStringLiteral("ExportTreeView"));
  ExportTreeView->setHeaderHidden(true);
  ExportTreeView->SetCheckBoxCount(1);
  ExportTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ExportTreeView->OnEditing = [](TCustomTreeNode*) { return false; };
  ExportTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ExportTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& P) { ContextMenu(P); });
  Layout->addWidget(ExportTreeView);
  setMinimumSize(420, 340);
  // Runs before any derived constructor, so TFrameExportCurvesSelection narrows these flags
  // afterwards; without a document nothing is marked.
  if (FDocument) FDocument->SetExportedVisible(etvAll);
}

TFrameExportDataSelection::~TFrameExportDataSelection() {
  // The nodes' links go before the tree widget's own teardown.
  ExportTreeView->clear();
}

void TFrameExportDataSelection::ContextMenu(const QPoint& APos) {
  Guarded([&] {
    // The menu lives on the stack, so it and its actions are freed once ExecMenu returns.
    QMenu Menu(this);
    QAction* Collapse = Menu.addAction(QString::fromUtf8(SExporterCollapseAll));
    QAction* Expand = Menu.addAction(QString::fromUtf8(SExporterExpandAll));
    connect(Collapse, &QAction::triggered, ExportTreeView, &QTreeView::collapseAll);
    connect(Expand, &QAction::triggered, ExportTreeView, &QTreeView::expandAll);
    // The point arrives in viewport coordinates, so the viewport maps it to the screen.
    Prompter().ExecMenu(Menu, ExportTreeView->viewport()->mapToGlobal(APos));
  });
}

std::unique_ptr<TExportTreeNode> TFrameExportDataSelection::CreateNode(TDataObject* AData) {
  // Only these exact class-info names get their own node types; any other object, the document
  // included, gets a plain node whose text stays the property label.
  const std::string& Name = AData->GetClassInfo().Name;
  if (Name == "TDataZone") return std::make_unique<TExportZoneTreeNode>();
  if (Name == "TDataExp") return std::make_unique<TExportExpSrcTreeNode>();
  if (Name == "TDataExpZone") return std::make_unique<TExportExpZoneTreeNode>();
  if (Name == "TDataCurveSource") return std::make_unique<TExportCurveSourceTreeNode>();
  if (Name == "TDataCurveZone") return std::make_unique<TExportCurveZoneTreeNode>();
  return std::make_unique<TExportTreeNode>();
}

void TFrameExportDataSelection::CreateTree(const std::string& ARootNodeName) {
  // Clearing first drops the nodes of an earlier build; with no document the tree stays empty.
  ExportTreeView->clear();
  if (!FDocument) return;
  AddObjectNode(FDocument, nullptr, ARootNodeName);
  // topLevelItem(0) is null when the document's flags gave it no node of its own.
  if (QTreeWidgetItem* First = ExportTreeView->topLevelItem(0)) First->setExpanded(true);
}

TCustomTreeNode* TFrameExportDataSelection::AddObjectNode(TDataObject* AObject, TCustomTreeNode* AParentNode,
                                                          const std::string& ALabel) {
  TCustomTreeNode* Parent = AParentNode;
  // Only objects marked etvSelf or etvAll get a node; for any other flag the object's children are
  // still walked and attach to AParentNode.
  const TExportedVisibleType Visible = AObject->ExportedVisible();
  if (Visible == etvSelf || Visible == etvAll) {
    auto* Node = static_cast<TExportTreeNode*>(
        ExportTreeView->AddCustomChild(AParentNode, CreateNode(AObject), ToQ(ALabel)));
    // SetDataSource runs before the children are walked, so the curve-page nodes can set their
    // children's flags in time.
    Node->SetDataSource(AObject);
    Parent = Node;
  }
  for (const TPropInfo* P : AObject->GetClassInfo().AllProps) {
    // Only published, non-indexed object properties with a nonzero ID are followed; a null value
    // is skipped.
    if (!P->Published || P->Indexed || P->PropertyID == 0 || P->Kind != TPropKind::pkObject) continue;
    TDataObject* Child = std::get<TDataObject*>(P->Getter(*AObject));
    if (!Child) continue;
    // The export name is used as the label when set, else the property name.
    const std::string Label = P->ExportName.empty() ? P->Name : P->ExportName;
    // Lists go through AddListNodes so their items are added as well as their properties.
    if (auto* List = dynamic_cast<TDataObjectList*>(Child)) AddListNodes(List, Parent, Label);
    else AddObjectNode(Child, Parent, Label);
  }
  return Parent;
}

void TFrameExportDataSelection::AddListNodes(TDataObjectList* AList, TCustomTreeNode* AParentNode,
                                             const std::string& ALabel) {
  // Items attach to the list's node, or to AParentNode when the list has none. They are labelled
  // "Item[0]", "Item[1]" and so on, and come after the list's own property nodes.
  TCustomTreeNode* Parent = AddObjectNode(AList, AParentNode, ALabel);
  for (int K = 0; K < AList->Count(); ++K) AddObjectNode(AList->GetItem(K), Parent, Format("Item[%d]", K));
}

// -- TFrameExportCurvesSelection ----------------------------------------------------------------

TFrameExportCurvesSelection::TFrameExportCurvesSelection(TDataStore* ADocument, QWidget* AParent)
    : TFrameExportDataSelection(ADocument, AParent) {
  // Runs after the base constructor marked the whole document etvAll: the store itself is set to
  // etvSelf, zones and experiments stay etvAll and the parameter declarations get etvNone.
  if (!FDocument) return;
  FDocument->SetExportedVisible(etvSelf);
  if (FDocument->Zones()) FDocument->Zones()->SetExportedVisible(etvAll);
  if (TDataExpList* Exps = FDocument->ExpSource()) {
    Exps->SetExportedVisible(etvAll);
    if (Exps->ParamDeclList()) Exps->ParamDeclList()->SetExportedVisible(etvNone);
  }
}

std::unique_ptr<TExportTreeNode> TFrameExportCurvesSelection::CreateNode(TDataObject* AData) {
  // Swaps in the curve-page nodes for three classes; every other name, the curve classes included,
  // falls back to the data page's choice.
  const std::string& Name = AData->GetClassInfo().Name;
  if (Name == "TDataExp") return std::make_unique<ExportCurves::TExportExpSrcTreeNode>();
  if (Name == "TDataZone") return std::make_unique<ExportCurves::TExportZoneTreeNode>();
  if (Name == "TDataExpZone") return std::make_unique<ExportCurves::TExportExpZoneTreeNode>();
  return TFrameExportDataSelection::CreateNode(AData);
}

// -- TFrameExportProcess ------------------------------------------------------------------------

TFrameExportProcess::TFrameExportProcess(QWidget* AParent) : QWidget(AParent) {
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  MemoProcessInfo = NewMemo(this, "MemoProcessInfo");
  Layout->addWidget(MemoProcessInfo);
  setMinimumSize(420, 200);
}

QString TFrameExportProcess::ProcessInfo() const { return MemoProcessInfo->toPlainText(); }
void TFrameExportProcess::SetProcessInfo(const QString& AValue) { MemoProcessInfo->setPlainText(AValue); }

// -- TExporter ------------------------------------------------------------------------------------

TExporter::TExporter() {
  // Step 2, which StepShow answers with SkipStep instead of a page, is left out of FPrevSteps;
  // step 254 runs the export.
  for (int S : {1, 2, 3, 4, 254}) FNextSteps.set(static_cast<size_t>(S));
  for (int S : {1, 3, 4, 254}) FPrevSteps.set(static_cast<size_t>(S));
}

TExporter::~TExporter() {
  // The page may hold links into the document; it goes first.
  ReleaseFrame();
}

void TExporter::SetFilterDirs(const std::vector<std::string>& AValue) {
  // Each folder gets a trailing "/" so ShowFilterSelection can append "*.ext" to it; an empty
  // entry stays empty.
  FFilterDirs.clear();
  for (const std::string& Dir : AValue) FFilterDirs.push_back(WithDelimiter(Dir));
}

void TExporter::SetFilter(std::unique_ptr<TDataExportFilter> AValue) {
  // Passing the filter already held does nothing; any other value destroys the old filter and
  // restarts at its first frame.
  if (AValue.get() == FFilter.get()) return;
  FFilter = std::move(AValue);
  FFrameIndex = 0;
}

int TExporter::FrameCount() const {
  // Zero when there is no filter, or it has no dialogs or frame list; ShowSelectionFrame then
  // skips step 3.
  if (!FFilter || !FFilter->Dialogs() || !FFilter->Dialogs()->Frames()) return 0;
  return FFilter->Dialogs()->Frames()->Count();
}

void TExporter::Next() {
  // On step 3, moves to the filter's next frame without leaving the step: with three frames Next
  // goes 0, 1, 2, and only at 2 passes on to TPorter::Next. StepDone runs before the index
  // changes, so the current page is read and released first.
  if (Step() == 3 && FFilter && FFrameIndex + 1 < FrameCount()) {
    FStepDirection = sdForward;
    StepDone();
    ++FFrameIndex;
    StepShow();
    return;
  }
  TPorter::Next();
}

void TExporter::Prev() {
  // Mirrors Next: at index 0, or at an index at or past FrameCount, Prev leaves step 3 through
  // TPorter::Prev.
  if (Step() == 3 && FFilter && FFrameIndex > 0 && FFrameIndex < FrameCount()) {
    FStepDirection = sdBackward;
    StepDone();
    --FFrameIndex;
    StepShow();
    return;
  }
  TPorter::Prev();
}

void TExporter::StepDone() {
  // Only the filter page's choice is read back; every other page is simply released below.
  if (Step() == 1 && FFilterPage) {
    const int Index = FFilterPage->FilterIndex();
    if (Index >= 0) {
      // Extract takes the filter out of the page's list, so it survives the page's destruction; a
      // different file goes through SetFilter, which restarts at frame 0.
      std::unique_ptr<TDataExportFilter> Chosen(
          static_cast<TDataExportFilter*>(FFilterPage->Filters()->Extract(Index)));
      // Coming back with the same filter keeps the place in its pages.
      if (FFilter && Chosen->FileName() == FFilter->FileName()) FFilter = std::move(Chosen);
      else SetFilter(std::move(Chosen));
    }
    // The wizard is hidden before the file step; StepShow shows it again once OnGetFileName
    // returns.
    if (NextShowStep() == 2) MakeVisible(false);
  }
  // Cleared before ReleaseFrame, because the page it points to is owned by the frame being
  // released.
  FFilterPage = nullptr;
  ReleaseFrame();
}

void TExporter::StepShow() {
  switch (Step()) {
    case 1:
      try {
        ShowFilterSelection();
      } catch (...) {
        // A failure, such as finding no filters, ends the wizard unsuccessfully, and the error
        // still reaches the caller.
        Finish(false);
        throw;
      }
      break;
    case 2: {
      // Without a chosen filter there is nothing to name, so the wizard ends unsuccessfully.
      if (!FFilter) {
        Finish(false);
        return;
      }
      if (!OnGetFileName) {
        // Without a callback the file gets the default name, relative to the working directory,
        // e.g. "VelorixExport.txt" for extension "txt".
        FOutFileName = std::string(SExporterDefaultFileName) + "." + FFilter->OutExt();
        SkipStep();
        return;
      }
      std::string Name = OnGetFileName(FFilter->OutExt(), FFilter->OutExtInfo());
      // Shown again whether or not a name came back; an empty name means the dialog was cancelled.
      MakeVisible(true);
      if (Name.empty()) {
        Finish(false);
        return;
      }
      FOutFileName = std::move(Name);
      // The file step has no page of its own, so SkipStep moves on.
      SkipStep();
      break;
    }
    case 3: ShowSelectionFrame(); break;
    case 4: {
      MakeVisible(true);
      // Lists the filter's name and description and the output file; without a filter the summary
      // is empty.
      const std::string Text =
          FFilter ? Format(SExporterSummary, FFilter->Name(), FFilter->Description(), FOutFileName) : std::string();
      SetFrame(std::make_unique<TFrameSummary>(Text));
      SetPrevButton(true, false, SExporterPrevCaption);
      SetNextButton(true, true, SExporterExportCaption);
      break;
    }
    case 254: Export(); break;
    default: break;
  }
}

void TExporter::ShowFilterSelection() {
  MakeVisible(true);
  // Clears every export mark of the document each time the filter page is shown, so the selection
  // pages start with nothing marked.
  if (FDocument) FDocument->SetExported(etNone);
  auto Page = std::make_unique<TFrameFilterSelection>();
  FindExportFilters(FFilterDirs, *Page->Filters());
  if (Page->Filters()->Count() == 0) {
    std::string Patterns;
    for (const std::string& Dir : FFilterDirs) {
      if (!Patterns.empty()) Patterns += "; ";
      Patterns += Dir + "*." + SExportFilterExtension;
    }
    // With no folders at all, only the bare pattern is reported.
    if (FFilterDirs.empty()) Patterns = std::string("*.") + SExportFilterExtension;
    throw EExporter(Format(SExporterFiltersNotFound, Patterns));
  }
  Page->FillList();
  const int Chosen = Page->Filters()->IndexOfFilter(FFilter.get());
  // Selects the current filter's row when IndexOfFilter finds it, else the first row, so Next
  // always has a choice.
  Page->SetFilterIndex(Chosen >= 0 ? Chosen : 0);
  // Kept raw for StepDone, because after SetFrame the frame owns the page.
  FFilterPage = Page.get();
  SetFrame(std::move(Page));
  // The first page offers no way back.
  SetPrevButton(false, false, SExporterPrevCaption);
  SetNextButton(true, true, SExporterNextCaption);
}

void TExporter::ShowSelectionFrame() {
  MakeVisible(true);
  const int Count = FrameCount();
  if (Count == 0) {
    SkipStep();
    return;
  }
  // Keeps an index left from a longer frame list in range: index 5 with three frames becomes 2.
  FFrameIndex = std::clamp(FFrameIndex, 0, Count - 1);
  const std::string Name = (*FFilter->Dialogs()->Frames())[FFrameIndex];
  std::unique_ptr<TFrameExportDataSelection> Page;
  // The frame name picks the page class; an unknown name skips the step, as an empty frame list
  // does.
  if (Name == TFrameExportDataSelection::FrameName()) Page = std::make_unique<TFrameExportDataSelection>(FDocument);
  else if (Name == TFrameExportCurvesSelection::FrameName())
    Page = std::make_unique<TFrameExportCurvesSelection>(FDocument);
  if (!Page) {
    SkipStep();
    return;
  }
  // The root is labelled with the output file's bare name, e.g. "out.csv" for "/tmp/out.csv".
  Page->CreateTree(fs::path(FOutFileName).filename().string());
  SetFrame(std::move(Page));
  SetPrevButton(true, false, SExporterPrevCaption);
  SetNextButton(true, true, SExporterNextCaption);
}

void TExporter::Export() {
  // Without a document or filter nothing is written, and the wizard ends unsuccessfully.
  if (FDocument && FFilter) {
    auto Page = std::make_unique<TFrameExportProcess>();
    Page->SetProcessInfo(QString::fromUtf8(SExporterPleaseWait));
    TFrameExportProcess* Shown = Page.get();
    SetFrame(std::move(Page));
    // Both buttons are disabled while ExportToFile runs.
    SetPrevButton(false, false, SExporterPrevCaption);
    SetNextButton(false, false, SExporterExportCaption);
    // Repainting now draws the waiting text before the blocking export starts.
    if (Shown->isVisible()) Shown->repaint();
    // Style sheets named without a folder sit beside their definition file.
    FFilter->SetXSLDirectory(WithDelimiter(fs::path(FFilter->FileName()).parent_path().string()));
    // Finish(true) is reached only when ExportToFile returns normally.
    ExportToFile(FDocument, FFilter.get(), FOutFileName);
    Finish(true);
    return;
  }
  // Nothing was exported.
  Finish(false);
}

// -- TFormExportWizard ----------------------------------------------------------------------------

TFormExportWizard::TFormExportWizard(QWidget* AParent) : TFormWizard(AParent) {}

std::unique_ptr<TPorter> TFormExportWizard::CreatePorter() {
  // Explicit settings win even when empty or null: the set flags decide, not the values.
  auto Exporter = std::make_unique<TExporter>();
  Exporter->SetFilterDirs(FFilterDirsSet ? FFilterDirs : ExportFilterDirectories());
  Exporter->SetDocument(FDocumentSet ? FDocument : CurrentDataStore());
  Exporter->OnGetFileName = [this](const std::string& AExt, const std::string& AInfo) {
    return GetFileName(AExt, AInfo);
  };
  return Exporter;
}

std::string TFormExportWizard::GetFileName(const std::string& AOutExt, const std::string& AOutExtInfo) {
  // The filter reads "info|*.ext". With data file "/d/run.v1.dat" and extension "csv", the dialog
  // opens in "/d" proposing "/d/run.v1.csv", since completeBaseName drops only the last suffix.
  TFileDialogRequest Request;
  Request.Caption = QString::fromUtf8(SExporterSaveCaption);
  Request.Filter = ToQ(AOutExtInfo) + QStringLiteral("|*.") + ToQ(AOutExt);
  Request.Save = true;
  if (!FDataFileName.isEmpty()) {
    const QFileInfo Info(FDataFileName);
    Request.InitialDir = Info.path();
    Request.FileName = Info.path() + QLatin1Char('/') + Info.completeBaseName() + QLatin1Char('.') + ToQ(AOutExt);
  }
  const TFileDialogResult Result = Prompter().FileDialog(this, Request);
  // The wizard is brought back to the front after the dialog closes.
  if (isVisible()) raise();
  // A cancelled dialog yields an empty name, which StepShow treats as a cancelled export.
  return FromQ(Result.FileName);
}

}  // namespace vlx
