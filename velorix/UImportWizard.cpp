/*
 * Builds the import wizard's window side: each wizard page object gets a widget made by
 * CreatePageWidget, according to its dynamic type. The widgets show the page's state and write the
 * user's choices back to the page, which keeps them between showings. The data selection widget
 * draws one hidden graph per offered curve, and on each preview change it shows the curves the
 * page lists. CreatePorter sets up an importer with three handlers and a file-name callback that
 * goes through the prompter's file dialog.
 */
#include "UImportWizard.h"

#include "UARHImportHandler.h"
#include "UCSVImportHandler.h"
#include "UFrameCSVParams.h"
#include "UPrompter.h"
#include "UQtUtils.h"
#include "UVAImportHandler.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <iterator>

namespace vlx {

namespace {

// Any state other than checked or grayed is shown unchecked.
Qt::CheckState ToQt(TCheckState AState) {
  switch (AState) {
    case csChecked: return Qt::Checked;
    case csGrayed: return Qt::PartiallyChecked;
    default: return Qt::Unchecked;
  }
}

// The curve list gets at most this width to show long names; the chart keeps the rest.
constexpr int DataListMaxWidth = 280;

}  // namespace

// -- TFrameHandlerSelectionWidget -----------------------------------------------------------------

TFrameHandlerSelectionWidget::TFrameHandlerSelectionWidget(TFrameHandlerSelection& APage, QWidget* AParent)
    : QWidget(AParent), FPage(APage) {
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  ListBoxHandlers = new QListWidget(this);
  ListBoxHandlers->setObjectName(QStringLiteral("ListBoxHandlers"));
  ListBoxHandlers->setSelectionMode(QAbstractItemView::SingleSelection);
  for (const std::string& Item : FPage.Items()) ListBoxHandlers->addItem(ToQ(Item));
  // The page's choice is shown only when it is a valid row.
  if (FPage.ItemIndex() >= 0 && FPage.ItemIndex() < ListBoxHandlers->count())
    ListBoxHandlers->setCurrentRow(FPage.ItemIndex());
  Layout->addWidget(ListBoxHandlers);
  setMinimumSize(420, 220);
  // The row is -1 when the list has no current item, and that leaves the page's last choice in
  // place.
  connect(ListBoxHandlers, &QListWidget::currentRowChanged, this, [this](int ARow) {
    // The list keeps a choice: Next takes it.
    if (ARow >= 0) FPage.SetItemIndex(ARow);
  });
}

// -- TFrameDataSelectionWidget --------------------------------------------------------------------

TFrameDataSelectionWidget::TFrameDataSelectionWidget(TFrameDataSelection& APage, IImportHandler& AHandler,
                                                     QWidget* AParent)
    : QWidget(AParent), FPage(APage), FHandler(AHandler) {
  auto* Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);

  auto* Left = new QVBoxLayout;
  CheckBoxData = new QCheckBox(QString::fromUtf8(SImporterAllData), this);
  CheckBoxData->setObjectName(QStringLiteral("CheckBoxData"));
  // The tristate box shows the page's AllData state, partly checked when only some curves are.
  CheckBoxData->setTristate(true);
  Left->addWidget(CheckBoxData);
  CheckListBoxData = new QListWidget(this);
  CheckListBoxData->setObjectName(QStringLiteral("CheckListBoxData"));
  // Selection and checks are separate: selected rows are the page's active curves, checked rows
  // are the curves to import.
  CheckListBoxData->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (int I = 0; I < FPage.Count(); ++I) {
    auto* Item = new QListWidgetItem(ToQ(FPage.Names(I)), CheckListBoxData);
    Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  }
  // Wide enough for the curves' names, as far as the page allows.
  const int ScrollBar = CheckListBoxData->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, CheckListBoxData);
  // The list is made as wide as its widest name plus frames, scroll bar and 4 pixels, capped at
  // DataListMaxWidth: a name 300 pixels wide still gets 280.
  CheckListBoxData->setMinimumWidth(
      std::min(CheckListBoxData->sizeHintForColumn(0) + 2 * CheckListBoxData->frameWidth() + ScrollBar + 4, DataListMaxWidth));
  Left->addWidget(CheckListBoxData, 1);
  Layout->addLayout(Left, 2);

  auto* Right = new QVBoxLayout;
  ChartPreview = new QCustomPlot(this);
  ChartPreview->setObjectName(QStringLiteral("ChartPreview"));
  ChartPreview->legend->setVisible(false);
  ChartPreview->setAutoAddPlottableToLegend(false);
  ChartPreview->setMinimumSize(360, 260);
  Right->addWidget(ChartPreview, 1);
  auto* Modes = new QHBoxLayout;
  FModeGroup = new QButtonGroup(this);
  RadioButtonSelected = new QRadioButton(QString::fromUtf8(SImportPreviewSelected), this);
  RadioButtonSelected->setObjectName(QStringLiteral("RadioButtonSelected"));
  RadioButtonActive = new QRadioButton(QString::fromUtf8(SImportPreviewActive), this);
  RadioButtonActive->setObjectName(QStringLiteral("RadioButtonActive"));
  RadioButtonAll = new QRadioButton(QString::fromUtf8(SImportPreviewAll), this);
  RadioButtonAll->setObjectName(QStringLiteral("RadioButtonAll"));
  // The button ids are preview-mode values, so the id reported by idToggled casts straight back to
  // TPreviewMode.
  FModeGroup->addButton(RadioButtonSelected, TFrameDataSelection::pmSelected);
  FModeGroup->addButton(RadioButtonActive, TFrameDataSelection::pmActive);
  FModeGroup->addButton(RadioButtonAll, TFrameDataSelection::pmAll);
  FModeGroup->button(FPage.PreviewMode())->setChecked(true);
  Modes->addWidget(RadioButtonSelected);
  Modes->addWidget(RadioButtonActive);
  Modes->addWidget(RadioButtonAll);
  Modes->addStretch(1);
  Right->addLayout(Modes);
  Layout->addLayout(Right, 3);

  // Run before itemChanged is connected, so the initial checks do not reach the page.
  ShowChecks();
  connect(CheckListBoxData, &QListWidget::itemChanged, this, [this](QListWidgetItem* AItem) {
    // setCheckState in ShowChecks also raises itemChanged; FUpdating stops those changes from
    // being sent back to the page.
    if (FUpdating) return;
    Guarded([&] { FPage.SetChecked(CheckListBoxData->row(AItem), AItem->checkState() == Qt::Checked); });
    // Read back from the page, which also updates the all-data box.
    ShowChecks();
  });
  // clicked fires only on user clicks; the box's own new state is then replaced by what the page
  // reports.
  connect(CheckBoxData, &QCheckBox::clicked, this, [this] {
    Guarded([this] { FPage.ClickAllData(); });
    ShowChecks();
  });
  connect(CheckListBoxData, &QListWidget::itemSelectionChanged, this, [this] {
    std::vector<int> Rows;
    for (const QModelIndex& Index : CheckListBoxData->selectionModel()->selectedRows()) Rows.push_back(Index.row());
    // selectedRows does not guarantee any order, so the rows are sorted ascending before they go
    // to the page.
    std::sort(Rows.begin(), Rows.end());
    Guarded([&] { FPage.SetActive(std::move(Rows)); });
  });
  // idToggled fires for the button turned off as well; only the one turned on sets the mode.
  connect(FModeGroup, &QButtonGroup::idToggled, this, [this](int AId, bool AChecked) {
    if (AChecked) Guarded([&] { FPage.SetPreviewMode(static_cast<TFrameDataSelection::TPreviewMode>(AId)); });
  });
  FPage.OnPreviewChange = [this] { Redraw(); };
  CreateGraphs();
  Redraw();
}

void TFrameDataSelectionWidget::ShowChecks() {
  FUpdating = true;
  // Bounded by both counts, in case the page and the list differ in length.
  for (int I = 0; I < FPage.Count() && I < CheckListBoxData->count(); ++I)
    CheckListBoxData->item(I)->setCheckState(FPage.Checked(I) ? Qt::Checked : Qt::Unchecked);
  CheckBoxData->setCheckState(ToQt(FPage.AllData()));
  FUpdating = false;
}

void TFrameDataSelectionWidget::CreateGraphs() {
  // One graph per offered curve, made once: a click then only shows and hides graphs, which stays
  // quick with thousands of curves (removing graphs one by one does not).
  for (int Index = 0; Index < FHandler.GetCount(); ++Index) {
    const TDataCurvePointsXY* Points = FHandler.GetCurves(Index)->GetCurveSource();
    const int Count = Points ? Points->Count() : 0;
    QVector<double> X(Count), Y(Count);
    for (int I = 0; I < Count; ++I) {
      X[I] = Points->X()->Points()[static_cast<size_t>(I)];
      Y[I] = Points->Y()->Points()[static_cast<size_t>(I)];
    }
    QCPGraph* Graph = ChartPreview->addGraph();
    Graph->setName(ToQ(FHandler.GetCurves(Index)->GetName()));
    // Drawn ordered by X, as the import will store the curve.
    Graph->setData(X, Y, Points && Points->X()->IsSorted());
    Graph->setVisible(false);
  }
}

void TFrameDataSelectionWidget::Redraw() {
  static const QColor Colours[] = {Qt::blue,    Qt::red,        Qt::darkGreen, Qt::magenta,
                                   Qt::darkCyan, Qt::darkYellow, Qt::black,     Qt::darkRed};
  // Every graph is hidden first; only the curves the page lists for preview are shown again.
  for (int I = 0; I < ChartPreview->graphCount(); ++I) ChartPreview->graph(I)->setVisible(false);
  int Shown = 0;
  for (int Index : FPage.PreviewCurves()) {
    if (Index < 0 || Index >= ChartPreview->graphCount()) continue;
    QCPGraph* Graph = ChartPreview->graph(Index);
    // Colours go round the eight-entry palette by shown order: the ninth shown curve gets blue
    // again, since 8 % 8 is 0.
    Graph->setPen(QPen(Colours[Shown++ % std::size(Colours)]));
    Graph->setVisible(true);
  }
  // Axes are fitted to the visible graphs only, and left alone when nothing is shown.
  if (Shown) ChartPreview->rescaleAxes(true);
  ChartPreview->replot();
}

// -- TFormImportWizard ----------------------------------------------------------------------------

TFormImportWizard::TFormImportWizard(QWidget* AParent) : TFormWizard(AParent) {
  setObjectName(QStringLiteral("FormImportWizard"));
  // Every page takes its widget from CreatePageWidget, and AOwned is set to true for each.
  SetPageFactory([this](TFrameWizard& AFrame, bool& AOwned) -> QWidget* {
    AOwned = true;
    return CreatePageWidget(AFrame);
  });
}

std::unique_ptr<TPorter> TFormImportWizard::CreatePorter() {
  auto Importer = std::make_unique<TImporter>();
  Importer->AddHandler(std::make_unique<TARHImportHandler>());
  Importer->AddHandler(std::make_unique<TVAImportHandler>());
  Importer->AddHandler(std::make_unique<TCSVImportHandler>());
  // The importer asks for a file through GetFileName, which shows the prompter's dialog over this
  // wizard.
  Importer->OnGetFileName = [this](const std::string& AFilters, int& AFilterIndex) {
    return GetFileName(AFilters, AFilterIndex);
  };
  return Importer;
}

std::string TFormImportWizard::GetFileName(const std::string& AFilters, int& AFilterIndex) {
  TFileDialogRequest Request;
  Request.Caption = QString::fromUtf8(SImporterFileDialogTitle);
  Request.Filter = ToQ(AFilters);
  Request.FilterIndex = AFilterIndex;
  const TFileDialogResult Result = Prompter().FileDialog(this, Request);
  // A cancelled dialog gives an empty name and leaves the caller's filter index unchanged.
  if (!Result.FileName.isEmpty()) AFilterIndex = Result.FilterIndex;
  return FromQ(Result.FileName);
}

QWidget* TFormImportWizard::CreatePageWidget(TFrameWizard& AFrame) {
  if (auto* Page = dynamic_cast<TFrameHandlerSelection*>(&AFrame)) return new TFrameHandlerSelectionWidget(*Page);
  if (auto* Page = dynamic_cast<TFrameCSVParams*>(&AFrame)) return new TFrameCSVParamsWidget(*Page);
  if (auto* Page = dynamic_cast<TFrameDataSelection*>(&AFrame)) {
    // The data selection page needs the importer's current handler; with none there is no widget,
    // as for any page kind not listed here.
    IImportHandler* Handler = Importer() ? Importer()->ImportHandler() : nullptr;
    return Handler ? new TFrameDataSelectionWidget(*Page, *Handler) : nullptr;
  }
  if (auto* Summary = dynamic_cast<TFrameSummary*>(&AFrame)) return CreateSummaryMemo(*Summary);
  return nullptr;
}

}  // namespace vlx
