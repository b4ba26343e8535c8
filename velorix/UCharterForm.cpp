/*
 * The document's chart window: it draws the whole experiment curves or, when a zone is active,
 * that zone's curve zones, with one tab per zone after the whole-curve tab. Document
 * notifications, wired in WireDocumentEvents, drive the tabs, the zones tool, the action checks
 * and the series bindings. Most user actions write into the document and let its notification
 * update the view. Zone edits go into FWorkZonesList and the zones tool and lock the window until
 * AcceptChanges merges them or UndoChanges reloads them. The scale sliders map the shown axis
 * range to a multiplier of the data extent recorded after each replot.
 */
#include "UCharterForm.h"

#include "UCharterPlot.h"
#include "UDataExps.h"
#include "UExperimentsPropertiesForm.h"
#include "UFlowLayout.h"
#include "UFormat.h"
#include "UMarkerPropertyForm.h"
#include "UMarkerTool.h"
#include "UNumberFormat.h"
#include "UPrompter.h"
#include "UQtUtils.h"
#include "UUndoManager.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vlx {

namespace {

// The property that files an action under its category.
inline constexpr const char* SCategoryProperty = "category";

// A number as the scale controls show it: fixed point with ADigits decimals, the user's separator.
QString FixedText(double AValue, int ADigits) { return WithUserDecimalSeparator(QString::number(AValue, 'f', ADigits)); }

// The check is set with signals blocked, so mirroring the document's state emits no toggled signal
// back to the handlers.
void SetChecked(QAction* AAction, bool AValue) {
  const bool Blocked = AAction->blockSignals(true);
  AAction->setChecked(AValue);
  AAction->blockSignals(Blocked);
}

// Any state other than csUnchecked counts as checked.
bool IsChecked(TCheckState AState) { return AState != csUnchecked; }

// Zoom In shows the data 120 % larger, Zoom Out at 80 %.
constexpr double ZoomInFactor = 1.2;
constexpr double ZoomOutFactor = 0.8;

}  // namespace

namespace {

// The working copy holds nothing the document has not: the same zones in the same order with the
// same names, bounds, caption heights and colours.
bool SameZones(const TDataZoneList& ADocument, const TDataZoneList& ACopy) {
  // AcceptChanges uses this to decide whether to merge and whether to remember an undo state. A
  // different count already means the lists differ.
  if (ADocument.Count() != ACopy.Count()) return false;
  for (int I = 0; I < ADocument.Count(); ++I) {
    const TDataZone& D = *ADocument.Items(I);
    const TDataZone& C = *ACopy.Items(I);
    if (D.UniqueID() != C.UniqueID() || D.Name() != C.Name() || D.BoundLeft() != C.BoundLeft() ||
        D.BoundRight() != C.BoundRight() || D.VerticalPosition() != C.VerticalPosition() ||
        D.ZoneColor() != C.ZoneColor())
      return false;
  }
  return true;
}

}  // namespace

// Builds the zones tool's entries from the document's zones and fills APalette with the colours in
// use. Zones without a colour get a new palette colour, in list order, and the document is not
// changed. Every entry is marked OldZone, so the fix-existing-zones switch can protect it from
// removal.
std::vector<TZoneType> ZonesForTool(const TDataZoneList& AZones, TZonePalette& APalette) {
  // Colours the zones have are taken first, so that a zone without one gets a colour nobody uses.
  APalette.Clear();
  for (int I = 0; I < AZones.Count(); ++I)
    if (!TZonePalette::IsNoColor(AZones.Items(I)->ZoneColor())) APalette.MarkUsed(AZones.Items(I)->ZoneColor());
  std::vector<TZoneType> Result;
  Result.reserve(size_t(AZones.Count()));
  for (int I = 0; I < AZones.Count(); ++I) {
    const TDataZone& Z = *AZones.Items(I);
    TZoneType T;
    T.LeftBound = Z.BoundLeft();
    T.RightBound = Z.BoundRight();
    T.VertPos = ShownVertPos(Z.VerticalPosition());
    T.Caption = ToQ(Z.Name());
    const int32_t Color = TZonePalette::IsNoColor(Z.ZoneColor()) ? APalette.NewZoneColor() : Z.ZoneColor();
    T.Color = ZoneColorToQColor(Color);
    T.OldZone = true;
    Result.push_back(std::move(T));
  }
  return Result;
}

// Sets up the tools, actions, layout, series bindings and document notifications, then reads the
// current document.
TCharterForm::TCharterForm(QWidget* AParent)
    : TVelorixChildForm(QString::fromLatin1(SCharterFormName), AParent),
      FWorkZonesList(std::make_unique<TDataZoneList>()) {
  setWindowTitle(QString::fromLatin1(SCharterFormCaption));
  SetMinTrackSize(305, 350);

  Chart = new TCharterPlot(this);
  Chart->setObjectName(QStringLiteral("Chart"));
  ZonesTool = new TZonesTool(Chart);
  ZonesTool->SetActive(false);
  // Dragging a band updates the working copy. Clicking a band removes or copies it, depending on
  // which click mode is checked.
  ZonesTool->OnChange = [this](TZonesTool*, int AIndex) { Guarded([&] { ZoneDragged(AIndex); }); };
  ZonesTool->OnClick = [this](TZonesTool*, int AIndex) { Guarded([&] { ZoneClicked(AIndex); }); };
  ZoneMarker = new TMarker(Chart);
  ZoneMarker->SetDataLink(nullptr);

  CreateActions();
  CreateLayout();

  // Double-clicking the marker opens the same dialog as the menu entry, so this needs
  // CreateActions to have made the action first.
  ZoneMarker->OnDblClick = [this](TMarkerTool*) { MarkerPropertyAction->trigger(); };

  DataExpListSeries.SetChart(Chart);
  ExpZoneListSeries.SetChart(Chart);
  connect(Chart, &TCharterPlot::seriesClicked, this,
          [this](TFastLineSeriesDL* ASeries, Qt::MouseButton AButton, QPoint APos) {
            Guarded([&] { ChartClickSeries(ASeries, AButton, APos); });
          });
  // After each replot, the extents, tool bars and scale controls are refreshed in ChartAfterDraw.
  connect(Chart, &QCustomPlot::afterReplot, this, [this] { ChartAfterDraw(); });
  connect(Chart, &TCharterPlot::mouseCoordinates, this, [this](double AX, double AY) {
    CoordinatesLabel->setText(QString::fromLatin1(SCoordinatesFormat)
                                  .arg(WithUserDecimalSeparator(QString::number(AX, 'g', 6)),
                                       WithUserDecimalSeparator(QString::number(AY, 'g', 6))));
  });
  // Wheel zoom and drag-pan move the axes without a replot of ours: the sliders follow.
  connect(Chart->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] { UpdateScaleControls(); });
  connect(Chart->yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this] { UpdateScaleControls(); });

  WireDocumentEvents();
  GlobalUpdate();
}

TCharterForm::~TCharterForm() {
  // The bindings leave the chart before it goes.
  DetachDocument();
  DataExpListSeries.SetChart(nullptr);
  ExpZoneListSeries.SetChart(nullptr);
}

void TCharterForm::CreateActions() {
  // Each action belongs to the window and records its category in the "category" property.
  auto Make = [this](const char* AName, const char* ACategory, const char* ACaption, const char* AHint,
                     bool ACheckable) {
    auto* A = new QAction(QString::fromLatin1(ACaption), this);
    A->setObjectName(QString::fromLatin1(AName));
    A->setProperty(SCategoryProperty, QString::fromLatin1(ACategory));
    A->setToolTip(QString::fromLatin1(AHint));
    A->setStatusTip(QString::fromLatin1(AHint));
    A->setCheckable(ACheckable);
    addAction(A);
    return A;
  };
  QStyle* S = style();
  ShowOriginCurveAction = Make("ShowOriginCurveAction", "ShownCurves", "Original curve", "Show original curve", true);
  // Original curves are shown at the start. In a view, the check then follows the zone's or the
  // experiment list's own setting.
  ShowOriginCurveAction->setChecked(true);
  ShowSmoothCurveAction = Make("ShowSmoothCurveAction", "ShownCurves", "Smoothed curve", "Show smoothed curve", true);
  ShowBaseLineAction = Make("ShowBaseLineAction", "ShownCurves", "Base line", "Show base line", true);
  ShowPureSignalAction = Make("ShowPureSignalAction", "ShownCurves", "Pure signal", "Show pure signal", true);
  MarkerModeAction = Make("MarkerModeAction", "EditModes", "Marker", "Show marker", true);
  ConjPointsViewAction = Make("ConjPointsViewAction", "View", "Conjunction points", "Show conjunction points", true);
  CurvesShiftAction = Make("CurvesShiftAction", "View", "Curves shift", "Curves shift", true);
  ZoomInAction = Make("ZoomInAction", "View", "Zoom In", "Zoom In", false);
  ZoomOutAction = Make("ZoomOutAction", "View", "Zoom Out", "ZoomOut", false);
  FullViewAction = Make("FullViewAction", "View", "Full view", "Full view", false);
  FixViewAction = Make("FixViewAction", "View", "Fix charter view", "Fix charter view", true);
  AddZoneAction = Make("AddZoneAction", "ZoneControl", "Add zone", "Add zone", false);
  RemZoneAction = Make("RemZoneAction", "ZoneControl", "Remove zone", "Remove zone", true);
  CopyZoneAction = Make("CopyZoneAction", "ZoneControl", "Copy zone", "Copy zone", true);
  FixZonesAction = Make("FixZonesAction", "ZoneControl", "Fix exsisting zones", "Fix exsisting zones", true);
  // Existing zones start protected from removal.
  FixZonesAction->setChecked(true);
  AcceptChangesAction = Make("AcceptChangesAction", "Changes", "", "Accept changes", false);
  AcceptChangesAction->setIcon(S->standardIcon(QStyle::SP_DialogApplyButton));
  UndoAction = Make("UndoAction", "Changes", "", "Undo changes", false);
  UndoAction->setIcon(S->standardIcon(QStyle::SP_DialogResetButton));
  ProcessedAction = Make("ProcessedAction", "PopupMenu", "Processed", "", true);
  SelectedAction = Make("SelectedAction", "PopupMenu", "Selected", "", true);
  FoneLineAction = Make("FoneLineAction", "PopupMenu", "Background signal", "", true);
  MarkerPropertyAction = Make("MarkerPropertyAction", "Edit", "Marker properties", "", false);
  ExperimentPropAction = Make("ExperimentPropAction", "Edit", "Experiment properties", "", false);
  ChartOptionsAction = Make("ChartOptionsAction", "Edit", "Chart options...", "", false);
  // The chart's options have no function: the entry stays disabled.
  ChartOptionsAction->setEnabled(false);
  SaveViewAction = Make("SaveViewAction", "Edit", "Save view as...", "Save the chart as a PNG, SVG or PDF file", false);
  CopyViewAction = Make("CopyViewAction", "Edit", "Copy view", "Copy the chart to the clipboard", false);
  ZoomInAction->setIcon(S->standardIcon(QStyle::SP_ArrowUp));
  ZoomOutAction->setIcon(S->standardIcon(QStyle::SP_ArrowDown));
  FullViewAction->setIcon(S->standardIcon(QStyle::SP_TitleBarMaxButton));
  // Accept and Undo stay disabled until BeginZoneEditing runs.
  AcceptChangesAction->setEnabled(false);
  UndoAction->setEnabled(false);

  // Checkable actions: Qt has toggled the check when triggered arrives; the handlers read it.
  auto On = [this](QAction* AAction, void (TCharterForm::*AHandler)()) {
    connect(AAction, &QAction::triggered, this, [this, AHandler] { Guarded([&] { (this->*AHandler)(); }); });
  };
  On(ShowOriginCurveAction, &TCharterForm::ShowOriginCurveExecute);
  On(ShowSmoothCurveAction, &TCharterForm::ShowSmoothCurveExecute);
  On(ShowBaseLineAction, &TCharterForm::ShowBaseLineExecute);
  On(ShowPureSignalAction, &TCharterForm::ShowPureSignalExecute);
  On(MarkerModeAction, &TCharterForm::MarkerModeExecute);
  On(ConjPointsViewAction, &TCharterForm::ConjPointsViewExecute);
  On(CurvesShiftAction, &TCharterForm::CurvesShiftExecute);
  On(FullViewAction, &TCharterForm::FullView);
  On(FixViewAction, &TCharterForm::FixViewExecute);
  On(AddZoneAction, &TCharterForm::AddZone);
  On(AcceptChangesAction, &TCharterForm::AcceptChanges);
  On(UndoAction, &TCharterForm::UndoChanges);
  On(MarkerPropertyAction, &TCharterForm::MarkerPropertyExecute);
  On(ExperimentPropAction, &TCharterForm::ExperimentPropExecute);
  On(SaveViewAction, &TCharterForm::SaveViewExecute);
  connect(ZoomInAction, &QAction::triggered, this, [this] { ZoomBy(ZoomInFactor); });
  connect(ZoomOutAction, &QAction::triggered, this, [this] { ZoomBy(ZoomOutFactor); });
  connect(CopyViewAction, &QAction::triggered, this, [this] { Chart->CopyViewToClipboard(); });
  // Remove and Copy are modes: the work is done on the next zone click, in ZoneClicked.
  connect(RemZoneAction, &QAction::triggered, this, [this] { ZoneClickModeExecute(RemZoneAction); });
  connect(CopyZoneAction, &QAction::triggered, this, [this] { ZoneClickModeExecute(CopyZoneAction); });
  // RemoveZone also refuses to remove document zones while this is checked.
  connect(FixZonesAction, &QAction::triggered, this, [this] { ZonesTool->SetFixOldZones(FixZonesAction->isChecked()); });

  EditMenu()->addSeparator();
  EditMenu()->addAction(ChartOptionsAction);
  EditMenu()->addAction(MarkerPropertyAction);
  EditMenu()->addAction(ExperimentPropAction);
  EditMenu()->addSeparator();
  EditMenu()->addAction(SaveViewAction);
  EditMenu()->addAction(CopyViewAction);
  for (QAction* A : {ShowOriginCurveAction, ShowSmoothCurveAction, ShowBaseLineAction, ShowPureSignalAction,
                     MarkerModeAction, ConjPointsViewAction})
    ViewMenu()->addAction(A);
  ViewMenu()->addSeparator();
  for (QAction* A : {ZoomInAction, ZoomOutAction, FullViewAction, FixViewAction, CurvesShiftAction})
    ViewMenu()->addAction(A);

  // The popup's three entries have no handlers; ClickSourceCurve and ClickCurveZone read their
  // checks after the menu closes.
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  PopupMenu->addAction(ProcessedAction);
  PopupMenu->addAction(SelectedAction);
  PopupMenu->addAction(FoneLineAction);
}

void TCharterForm::CreateLayout() {
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);

  // The bars wrap to a second row in a narrow window rather than hide their buttons.
  auto* BarsHolder = new QWidget(this);
  auto* Bars = new TFlowLayout(BarsHolder);
  auto MakeBar = [this, Bars](const char* AName, std::initializer_list<QAction*> AActions) {
    auto* Bar = new QToolBar(this);
    Bar->setObjectName(QString::fromLatin1(AName));
    Bar->setIconSize(QSize(16, 16));
    Bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* A : AActions) Bar->addAction(A);
    Bars->addWidget(Bar);
    return Bar;
  };
  CurvesToolBar = MakeBar("CurvesToolBar", {ShowOriginCurveAction, ShowSmoothCurveAction, ShowBaseLineAction,
                                            ShowPureSignalAction, MarkerModeAction, ConjPointsViewAction});
  ViewToolBar = MakeBar("ViewToolBar", {ZoomInAction, ZoomOutAction, FullViewAction, FixViewAction, CurvesShiftAction});
  ZonesToolBar = MakeBar("ZonesToolBar", {AddZoneAction, RemZoneAction, CopyZoneAction, FixZonesAction,
                                          AcceptChangesAction, UndoAction});
  // Accept and Undo changes have no caption: their icons stand for them.
  ZonesToolBar->setToolButtonStyle(Qt::ToolButtonFollowStyle);
  // Only Accept and Undo show icons; the other four zone buttons keep a text-only style.
  for (QAction* A : {AddZoneAction, RemZoneAction, CopyZoneAction, FixZonesAction})
    if (auto* Button = qobject_cast<QToolButton*>(ZonesToolBar->widgetForAction(A)))
      Button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  Layout->addWidget(BarsHolder);

  ZoneTabs = new QTabBar(this);
  ZoneTabs->setObjectName(QStringLiteral("ZoneTabs"));
  ZoneTabs->setExpanding(false);
  ZoneTabs->setUsesScrollButtons(true);
  ZoneTabs->addTab(QString::fromLatin1(SWholeCurveTab));
  connect(ZoneTabs, &QTabBar::currentChanged, this, [this](int AIndex) { Guarded([&] { ZoneTabChanged(AIndex); }); });
  Layout->addWidget(ZoneTabs);

  auto MakeLabel = [this](const char* AName, int ATag) {
    auto* L = new QLabel(this);
    L->setObjectName(QString::fromLatin1(AName));
    // The tag selects which multiplier AssignScaleMultiplier sets: 1 min X, 2 max X, 3 min Y, 4
    // max Y.
    L->setProperty("Tag", ATag);
    L->setToolTip(QString::fromLatin1(SAssignScaleCaption));
    QFont F = L->font();
    F.setPointSizeF(F.pointSizeF() * 0.8);
    L->setFont(F);
    // Double-clicks on the labels reach eventFilter, which opens the multiplier prompt.
    L->installEventFilter(this);
    return L;
  };
  MinXLabel = MakeLabel("MinXLabel", 1);
  MaxXLabel = MakeLabel("MaxXLabel", 2);
  MinYLabel = MakeLabel("MinYLabel", 3);
  MaxYLabel = MakeLabel("MaxYLabel", 4);
  auto MakeSlider = [this](const char* AName, Qt::Orientation AOrientation) {
    auto* Slider = new QSlider(AOrientation, this);
    Slider->setObjectName(QString::fromLatin1(AName));
    // The range 1..100 is a percentage between the axis's minimum and maximum multipliers.
    Slider->setRange(1, 100);
    Slider->setValue(100);
    Slider->setToolTip(QString::number(100));
    // While UpdateScaleControls is placing the slider (FScaleUpdating is set), a value change only
    // refreshes the tooltip and does not move the axis.
    connect(Slider, &QSlider::valueChanged, this, [this, Slider, AOrientation](int AValue) {
      if (!FScaleUpdating) SliderMoved(AOrientation, AValue);
      else Slider->setToolTip(QString::number(AValue));
    });
    return Slider;
  };
  XZoomSlider = MakeSlider("XZoomSlider", Qt::Horizontal);
  YZoomSlider = MakeSlider("YZoomSlider", Qt::Vertical);

  auto* Grid = new QGridLayout;
  Grid->setContentsMargins(0, 0, 2, 2);
  Grid->setSpacing(1);
  Grid->addWidget(Chart, 0, 0);
  auto* YColumn = new QVBoxLayout;
  YColumn->addWidget(MaxYLabel, 0, Qt::AlignHCenter);
  YColumn->addWidget(YZoomSlider, 1, Qt::AlignHCenter);
  YColumn->addWidget(MinYLabel, 0, Qt::AlignHCenter);
  Grid->addLayout(YColumn, 0, 1);
  auto* XRow = new QHBoxLayout;
  XRow->addWidget(MinXLabel);
  XRow->addWidget(XZoomSlider, 1);
  XRow->addWidget(MaxXLabel);
  Grid->addLayout(XRow, 1, 0);
  Layout->addLayout(Grid, 1);

  CoordinatesLabel = new QLabel(this);
  CoordinatesLabel->setObjectName(QStringLiteral("CoordinatesLabel"));
  CoordinatesLabel->setContentsMargins(4, 1, 4, 1);
  Layout->addWidget(CoordinatesLabel);
}

void TCharterForm::WireDocumentEvents() {
  // Zone notifications: the tab bar mirrors the zone list with one extra leading tab, which is why
  // every index here has + 1.
  DataLinkZoneList.OnActiveZoneIndexChange = [this](TDataLinkList*) { UpdateView(); };
  DataLinkZoneList.OnEndUpdate = [this](TDataLink*) { RebuildZoneTabs(); };
  // The new zone gets its tab at once. ReloadZones then rebuilds the tool and the working copy and
  // ends any editing in progress.
  DataLinkZoneList.OnItemAdd = [this](TDataLinkList*, int AIndex) {
    TDataZone* Z = Zones() ? Zones()->Items(AIndex) : nullptr;
    if (!Z) return;
    FTabsUpdating = true;
    ZoneTabs->insertTab(AIndex + 1, ToQ(Z->Name()));
    ZoneTabs->setTabVisible(AIndex + 1, IsChecked(Z->Visible()));
    FTabsUpdating = false;
    ReloadZones();
  };
  // The tools are reloaded before the tab is removed, and then the tab of the zone that is now
  // active is selected.
  DataLinkZoneList.OnItemDelete = [this](TDataLinkList*, int AIndex) {
    ReloadZones();
    FTabsUpdating = true;
    if (AIndex + 1 < ZoneTabs->count()) ZoneTabs->removeTab(AIndex + 1);
    FTabsUpdating = false;
    SetTabIndex(Zones() ? Zones()->ActiveZoneIndex() + 1 : 0);
  };
  DataLinkZoneList.OnItemNameChange = [this](TDataLinkList*, int AIndex) {
    TDataZone* Z = Zones() ? Zones()->Items(AIndex) : nullptr;
    if (!Z) return;
    const QString Name = ToQ(Z->Name());
    if (AIndex + 1 < ZoneTabs->count()) ZoneTabs->setTabText(AIndex + 1, Name);
    if (AIndex < ZonesTool->Count()) {
      TZoneType T = ZonesTool->Zones(AIndex);
      T.Caption = Name;
      ZonesTool->SetZones(AIndex, T);
    }
    // The working copy takes the new name too, so accepting edits later does not bring back the
    // old name.
    if (AIndex < FWorkZonesList->Count()) FWorkZonesList->Items(AIndex)->SetName(Z->Name());
  };
  DataLinkZoneList.OnItemVisibleChange = [this](TDataLinkList*, int AIndex) {
    TDataZone* Z = Zones() ? Zones()->Items(AIndex) : nullptr;
    if (!Z || AIndex + 1 >= ZoneTabs->count()) return;
    // Hiding the current tab makes the bar choose another one by itself; that choice is not the
    // user's and writes nothing into the document (which ends a hidden zone's being active itself).
    FTabsUpdating = true;
    ZoneTabs->setTabVisible(AIndex + 1, IsChecked(Z->Visible()));
    FTabsUpdating = false;
    SetTabIndex(Zones()->ActiveZoneIndex() + 1);
  };
  // Bounds, caption height and colour: the band and the working copy follow the document.
  auto Geometry = [this](TDataLinkList*, int AIndex) {
    TDataZone* Z = Zones() ? Zones()->Items(AIndex) : nullptr;
    if (!Z) return;
    if (AIndex < ZonesTool->Count()) {
      TZoneType T = ZonesTool->Zones(AIndex);
      T.LeftBound = Z->BoundLeft();
      T.RightBound = Z->BoundRight();
      T.VertPos = ShownVertPos(Z->VerticalPosition());
      // A zone without a colour keeps the colour the tool got from the palette. A new colour
      // releases the old one in FUsedColors and claims its own.
      if (!TZonePalette::IsNoColor(Z->ZoneColor())) {
        FUsedColors.Free(QColorToZoneColor(T.Color));
        FUsedColors.MarkUsed(Z->ZoneColor());
        T.Color = ZoneColorToQColor(Z->ZoneColor());
      }
      ZonesTool->SetZones(AIndex, T);
    }
    if (AIndex < FWorkZonesList->Count()) {
      TDataZone* W = FWorkZonesList->Items(AIndex);
      W->SetBounds(Z->BoundLeft(), Z->BoundRight());
      W->SetVerticalPosition(Z->VerticalPosition());
      W->SetZoneColor(Z->ZoneColor());
    }
  };
  DataLinkZoneList.OnItemBoundLeftChange = Geometry;
  DataLinkZoneList.OnItemBoundRightChange = Geometry;
  DataLinkZoneList.OnItemVerticalPositionChange = Geometry;
  DataLinkZoneList.OnItemZoneColorChange = Geometry;
  // The line switches of the active zone: the action's check and the zone view follow.
  DataLinkZoneList.OnItemOriginLinesVisibleChange = [this](TDataLinkList*, int AIndex) {
    // Only the active zone's switches matter; ActiveZoneAt returns null for every other zone.
    if (TDataZone* Z = ActiveZoneAt(AIndex)) {
      SetChecked(ShowOriginCurveAction, Z->OriginLinesVisible());
      ExpZoneListSeries.SetOriginLinesVisible(Z->OriginLinesVisible());
    }
  };
  DataLinkZoneList.OnItemSmoothedLinesVisibleChange = [this](TDataLinkList*, int AIndex) {
    if (TDataZone* Z = ActiveZoneAt(AIndex)) {
      SetChecked(ShowSmoothCurveAction, Z->SmoothedLinesVisible());
      ExpZoneListSeries.SetSmoothedLinesVisible(Z->SmoothedLinesVisible());
    }
  };
  DataLinkZoneList.OnItemBaseLinesVisibleChange = [this](TDataLinkList*, int AIndex) {
    if (TDataZone* Z = ActiveZoneAt(AIndex)) {
      SetChecked(ShowBaseLineAction, Z->BaseLinesVisible());
      ExpZoneListSeries.SetBaseLinesVisible(Z->BaseLinesVisible());
    }
  };
  DataLinkZoneList.OnItemDiffLinesVisibleChange = [this](TDataLinkList*, int AIndex) {
    if (TDataZone* Z = ActiveZoneAt(AIndex)) {
      SetChecked(ShowPureSignalAction, Z->DiffLinesVisible());
      ExpZoneListSeries.SetDiffLinesVisible(Z->DiffLinesVisible());
      // Conjunction points cannot be switched while the pure signal is shown.
      ConjPointsViewAction->setEnabled(!Z->DiffLinesVisible());
    }
  };
  DataLinkZoneList.OnItemConjPointsVisibleChange = [this](TDataLinkList*, int AIndex) {
    if (TDataZone* Z = ActiveZoneAt(AIndex)) {
      SetChecked(ConjPointsViewAction, Z->ConjPointsVisible());
      ExpZoneListSeries.SetConjPointsVisible(Z->ConjPointsVisible());
    }
  };
  DataLinkZoneList.OnItemMarkerVisibleChange = [this](TDataLinkList*, int AIndex) {
    if (TDataZone* Z = ActiveZoneAt(AIndex)) ApplyZoneMarker(Z);
  };
  // A zone's current marker can be replaced (another curve's marker): the tool follows the zone.
  DataLinkZoneList.OnItemMarkerChange = [this](TDataLinkList*, int AIndex) {
    if (TDataZone* Z = ActiveZoneAt(AIndex)) ApplyZoneMarker(Z);
  };
  DataLinkZoneList.OnItemMultiMarkerFlagChange = [this](TDataLinkList*, int AIndex) {
    if (TDataZone* Z = ActiveZoneAt(AIndex)) ApplyZoneMarker(Z);
  };
  DataLinkZoneList.OnItemCurvesShiftEnabledChange = [this](TDataLinkList*, int AIndex) {
    if (TDataZone* Z = ActiveZoneAt(AIndex)) {
      UpdateShiftAction(Z->CurvesShiftEnabled());
      ApplyCurvesShift(Z->CurvesShiftEnabled(), Z->CurvesShift());
    }
  };
  DataLinkZoneList.OnItemCurvesShiftChange = [this](TDataLinkList*, int AIndex) {
    if (TDataZone* Z = ActiveZoneAt(AIndex)) ApplyCurvesShift(Z->CurvesShiftEnabled(), Z->CurvesShift());
  };
  // The experiment list's shift applies to the whole-curve view.
  DataExpListSeries.SetOnCurvesShiftEnabledChange([this](TDataLinkList*) {
    // This is ignored while a zone is active, because the zone's own shift applies there. The
    // list's shift is passed as 360 minus its value: 30 becomes 330.
    if (ActiveZone()) return;
    UpdateShiftAction(DataExpListSeries.CurvesShiftEnabled());
    ApplyCurvesShift(DataExpListSeries.CurvesShiftEnabled(), 360 - DataExpListSeries.CurvesShift());
  });
  DataExpListSeries.SetOnCurvesShiftChange([this](TDataLinkList*) {
    if (ActiveZone()) return;
    ApplyCurvesShift(DataExpListSeries.CurvesShiftEnabled(), 360 - DataExpListSeries.CurvesShift());
  });
  // The store's average-only switch applies to the zone view's series.
  DataLinkStore.OnAverageOnlyChange = [this](TDataLink*) {
    if (TDataStore* Store = DataLinkStore.DataSourceStore()) ExpZoneListSeries.SetAverageOnly(Store->AverageOnly());
  };
}

TDataZone* TCharterForm::ActiveZone() const {
  TDataZoneList* List = Zones();
  return List ? List->ActiveZone() : nullptr;
}

TDataZone* TCharterForm::ActiveZoneAt(int AIndex) const {
  TDataZoneList* List = Zones();
  // Returns null unless AIndex is in range and is the active zone, so notifications about other
  // zones are ignored.
  if (!List || AIndex < 0 || AIndex >= List->Count() || List->ActiveZoneIndex() != AIndex) return nullptr;
  return List->Items(AIndex);
}

// ---- document ----

void TCharterForm::GlobalUpdate() {
  TDataStore* Store = CurrentDataStore();
  // Without a store, the window lets go of everything.
  if (!Store) {
    DetachDocument();
    return;
  }
  // The average-only switch follows the store even when pending zone edits hold the rest of the
  // update back.
  ExpZoneListSeries.SetAverageOnly(Store->AverageOnly());
  // Zone edits in progress on this very document stay (the options applied to it call here too).
  if (FLocked && DataLinkStore.DataSourceStore() == Store) return;
  DataLinkStore.SetDataSource(Store);
  DataLinkZoneList.SetDataSource(Store->Zones());
  RebuildZoneTabs();
  SetNeedUpdate(false);
}

void TCharterForm::DetachDocument() {
  if (FLocked) {
    // Nobody is asked any more: the document the edits were made for is going.
    FLocked = false;
    emit exclusiveModeChanged(this, false);
  }
  ZoneMarker->SetDataLink(nullptr);
  ExpZoneListSeries.SetDataSource(nullptr);
  DataExpListSeries.SetDataSource(nullptr);
  DataLinkZoneList.SetDataSource(nullptr);
  DataLinkStore.SetDataSource(nullptr);
  ZonesTool->Clear();
  FUsedColors.Clear();
  // The working copy starts fresh and empty, and the loop below leaves tab 0 as the only tab.
  FWorkZonesList = std::make_unique<TDataZoneList>();
  FTabsUpdating = true;
  while (ZoneTabs->count() > 1) ZoneTabs->removeTab(ZoneTabs->count() - 1);
  ZoneTabs->setCurrentIndex(0);
  ZoneTabs->setEnabled(true);
  FTabsUpdating = false;
  AcceptChangesAction->setEnabled(false);
  UndoAction->setEnabled(false);
  // The Remove and Copy modes end together with the document.
  ResetClickModes();
}

void TCharterForm::RebuildZoneTabs() {
  // Tabs are removed under FTabsUpdating, so ZoneTabChanged does not write an active zone into the
  // document.
  FTabsUpdating = true;
  while (ZoneTabs->count() > 1) ZoneTabs->removeTab(ZoneTabs->count() - 1);
  FTabsUpdating = false;
  // ReloadZones drops unaccepted zone edits before the tabs are rebuilt.
  ReloadZones();
  if (TDataZoneList* List = Zones()) {
    FTabsUpdating = true;
    for (int I = 0; I < List->Count(); ++I) {
      TDataZone* Z = List->Items(I);
      const int Tab = ZoneTabs->addTab(ToQ(Z->Name()));
      ZoneTabs->setTabVisible(Tab, IsChecked(Z->Visible()));
    }
    FTabsUpdating = false;
  }
  UpdateView();
}

void TCharterForm::SetTabIndex(int AIndex) {
  FTabsUpdating = true;
  // An index outside the bar falls back to the whole-curve tab.
  ZoneTabs->setCurrentIndex(AIndex >= 0 && AIndex < ZoneTabs->count() ? AIndex : 0);
  FTabsUpdating = false;
}

void TCharterForm::ZoneTabChanged(int AIndex) {
  if (FTabsUpdating) return;
  TDataZoneList* List = Zones();
  if (!List) return;
  // The document's active zone is the view; its notification switches the view.
  List->SetActiveZoneIndex(AIndex - 1);
  // If the document ended up with a different active zone, the tab switches to that one instead.
  if (List->ActiveZoneIndex() != AIndex - 1) SetTabIndex(List->ActiveZoneIndex() + 1);
}

// Switches between two views. The whole-curve view, used when no zone is active, shows the
// experiment list and allows band editing. The zone view shows the zone's curve zones, its line
// switches and its marker. Each branch detaches the other view's binding first, and both end with
// a relayout request and a full view.
void TCharterForm::UpdateView() {
  TDataStore* Store = DataLinkStore.DataSourceStore();
  TDataZoneList* List = Zones();
  TDataZone* Z = ActiveZone();
  Chart->RequestRelayout();
  if (!Z) {
    SetTabIndex(0);
    for (QAction* A : {MarkerModeAction, ShowBaseLineAction, ShowPureSignalAction}) A->setEnabled(false);
    ExpZoneListSeries.SetDataSource(nullptr);
    ZoneMarker->SetDataLink(nullptr);
    SetChecked(MarkerModeAction, false);
    // The whole-curve view draws the store's experiment source.
    DataExpListSeries.SetDataSource(Store ? Store->ExpSource() : nullptr);
    // Zone bands can be edited only in the whole-curve view, and only when there is a zone list.
    ZonesTool->SetActive(List != nullptr);
    ZonesToolBar->setVisible(true);
    UpdateShiftAction(DataExpListSeries.CurvesShiftEnabled());
    ApplyCurvesShift(DataExpListSeries.CurvesShiftEnabled(), 360 - DataExpListSeries.CurvesShift());
    ConjPointsViewAction->setEnabled(false);
    SetChecked(ConjPointsViewAction, false);
  } else {
    SetTabIndex(List->ActiveZoneIndex() + 1);
    DataExpListSeries.SetDataSource(nullptr);
    ExpZoneListSeries.SetConjPointsVisible(Z->ConjPointsVisible());
    ExpZoneListSeries.SetBaseLinesVisible(Z->BaseLinesVisible());
    ExpZoneListSeries.SetOriginLinesVisible(Z->OriginLinesVisible());
    ExpZoneListSeries.SetSmoothedLinesVisible(Z->SmoothedLinesVisible());
    ExpZoneListSeries.SetDiffLinesVisible(Z->DiffLinesVisible());
    if (Store) ExpZoneListSeries.SetAverageOnly(Store->AverageOnly());
    ExpZoneListSeries.SetDataSource(Z->ExpZoneList());
    SetChecked(ConjPointsViewAction, Z->ConjPointsVisible());
    SetChecked(ShowBaseLineAction, Z->BaseLinesVisible());
    SetChecked(ShowOriginCurveAction, Z->OriginLinesVisible());
    SetChecked(ShowSmoothCurveAction, Z->SmoothedLinesVisible());
    SetChecked(ShowPureSignalAction, Z->DiffLinesVisible());
    ConjPointsViewAction->setEnabled(!Z->DiffLinesVisible());
    ApplyZoneMarker(Z);
    for (QAction* A : {MarkerModeAction, ShowBaseLineAction, ShowPureSignalAction}) A->setEnabled(true);
    ZonesTool->SetActive(false);
    ZonesToolBar->setVisible(false);
    UpdateShiftAction(Z->CurvesShiftEnabled());
    ApplyCurvesShift(Z->CurvesShiftEnabled(), Z->CurvesShift());
  }
  UpdateViewActions();
  FullView();
}

void TCharterForm::UpdateViewActions() {
  const bool Fixed = FixViewAction->isChecked();
  for (QAction* A : {ZoomInAction, ZoomOutAction, FullViewAction}) A->setEnabled(!Fixed);
  // Zoom and curve shift need an unfixed view; curve shift also needs a zone list.
  CurvesShiftAction->setEnabled(!Fixed && Zones() != nullptr);
  MarkerPropertyAction->setEnabled(MarkerModeAction->isEnabled());
  // Zones can be added only in the whole-curve view.
  AddZoneAction->setEnabled(Zones() != nullptr && !ActiveZone());
  // Experiment properties are blocked while zone edits are pending.
  ExperimentPropAction->setEnabled(DataLinkStore.DataSourceStore() != nullptr && !FLocked);
  // The whole-curve view's line switches are the experiment list's.
  if (!ActiveZone()) {
    SetChecked(ShowOriginCurveAction, DataExpListSeries.OriginLinesVisible());
    SetChecked(ShowSmoothCurveAction, DataExpListSeries.SmoothedLinesVisible());
  }
}

void TCharterForm::ApplyZoneMarker(TDataZone* AZone) {
  // The marker is drawn only when the zone has one and shows it. The action's check follows the
  // visibility flag alone.
  const bool Shown = AZone && AZone->MarkerVisible() && AZone->Marker();
  ZoneMarker->SetDataLink(Shown ? AZone->Marker() : nullptr);
  SetChecked(MarkerModeAction, AZone && AZone->MarkerVisible());
  // Grey marks a multi-marker zone; black marks a single marker.
  ZoneMarker->SetColor(AZone && AZone->MultiMarkerFlag() ? QColor(Qt::gray) : QColor(Qt::black));
  Chart->replot(QCustomPlot::rpQueuedReplot);
}

void TCharterForm::ApplyCurvesShift(bool AEnabled, int AElevation) {
  Chart->SetCurvesShift(AEnabled, AElevation);
  // The relayout is requested and run at once rather than left pending.
  Chart->RequestRelayout();
  Chart->RunPendingRelayout();
}

void TCharterForm::UpdateShiftAction(bool AChecked) { SetChecked(CurvesShiftAction, AChecked); }

// ---- curve toggles ----

void TCharterForm::ShowOriginCurveExecute() {
  // Nothing is switched without a zone list. In a zone, showing the original lines first hides the
  // pure signal, because the two are never shown together.
  if (!Zones()) return;
  const bool On = ShowOriginCurveAction->isChecked();
  if (TDataZone* Z = ActiveZone()) {
    if (On) Z->SetDiffLinesVisible(false);
    Z->SetOriginLinesVisible(On);
  } else {
    DataExpListSeries.SetOriginLinesVisible(On);
  }
}

void TCharterForm::ShowSmoothCurveExecute() {
  if (!Zones()) return;
  const bool On = ShowSmoothCurveAction->isChecked();
  if (TDataZone* Z = ActiveZone()) {
    if (On) Z->SetDiffLinesVisible(false);
    Z->SetSmoothedLinesVisible(On);
  } else {
    DataExpListSeries.SetSmoothedLinesVisible(On);
  }
}

void TCharterForm::ShowBaseLineExecute() {
  TDataZone* Z = ActiveZone();
  if (!Z) return;
  const bool On = ShowBaseLineAction->isChecked();
  // Base lines and the pure signal are likewise never shown together.
  if (On) Z->SetDiffLinesVisible(false);
  Z->SetBaseLinesVisible(On);
}

void TCharterForm::ShowPureSignalExecute() {
  TDataZone* Z = ActiveZone();
  if (!Z) return;
  const bool On = ShowPureSignalAction->isChecked();
  // Showing the pure signal hides the original, base and smoothed lines. The view is then fitted
  // to the lines that remain.
  if (On) {
    Z->SetOriginLinesVisible(false);
    Z->SetBaseLinesVisible(false);
    Z->SetSmoothedLinesVisible(false);
  }
  Z->SetDiffLinesVisible(On);
  ConjPointsViewAction->setEnabled(!On);
  FullView();
}

void TCharterForm::MarkerModeExecute() {
  // The check follows the document through OnItemMarkerVisibleChange. With no zone, the click is
  // undone.
  if (TDataZone* Z = ActiveZone()) Z->SetMarkerVisible(!Z->MarkerVisible());
  else SetChecked(MarkerModeAction, false);
}

void TCharterForm::ConjPointsViewExecute() {
  if (TDataZone* Z = ActiveZone()) Z->SetConjPointsVisible(!Z->ConjPointsVisible());
}

void TCharterForm::CurvesShiftExecute() {
  // The check follows the document's notification; the click itself only asks for the change.
  const bool Wanted = CurvesShiftAction->isChecked();
  if (TDataZone* Z = ActiveZone()) {
    // The check is set back to the document's current state; the document's notification then sets
    // it to the new state.
    SetChecked(CurvesShiftAction, Z->CurvesShiftEnabled());
    Z->SetCurvesShiftEnabled(Wanted);
  } else if (DataExpListSeries.DataSource()) {
    SetChecked(CurvesShiftAction, DataExpListSeries.CurvesShiftEnabled());
    DataExpListSeries.SetCurvesShiftEnabled(Wanted);
  } else {
    // With no experiment list there is nothing to shift, so the check is cleared.
    SetChecked(CurvesShiftAction, false);
  }
}

// ---- zone editing ----

void TCharterForm::ReloadZones() {
  // Rebuilds the tool and the working copy from the document and leaves editing mode, which drops
  // unaccepted edits.
  TDataZoneList* List = Zones();
  ZonesTool->Clear();
  FUsedColors.Clear();
  if (List) {
    // Colours given from the palette and caption heights brought back into the band stay in the
    // tool: the document changes only when the user accepts zone edits.
    for (const TZoneType& T : ZonesForTool(*List, FUsedColors)) ZonesTool->Add(T);
    FWorkZonesList = std::make_unique<TDataZoneList>();
    FWorkZonesList->MergeListFrom(*List);
  } else {
    FWorkZonesList = std::make_unique<TDataZoneList>();
  }
  EndZoneEditing();
}

void TCharterForm::PrepareWorkCopy() {
  // Only the first edit of a session copies the document. Later edits add to that copy, which
  // stays until accept or undo.
  if (FLocked || !Zones()) return;
  FWorkZonesList = std::make_unique<TDataZoneList>();
  FWorkZonesList->MergeListFrom(*Zones());
}

void TCharterForm::AddZone() {
  if (!Zones() || ActiveZone()) return;
  PrepareWorkCopy();
  // The new zone covers the middle three fifths of the visible x range (0..100 gives 20..80). Its
  // caption sits at the centre of the right axis's range.
  const QCPRange Shown = Chart->xAxis->range();
  const QCPRange Captions = Chart->yAxis2->range();
  const double Left = Shown.lower + Shown.size() / 5;
  const double Right = Shown.upper - Shown.size() / 5;
  TDataZone* W = FWorkZonesList->AddNew();
  W->SetBounds(Left, Right);
  W->SetVerticalPosition(Captions.center());
  const int32_t Color = FUsedColors.NewZoneColor();
  W->SetZoneColor(Color);
  TZoneType T;
  T.LeftBound = W->BoundLeft();
  T.RightBound = W->BoundRight();
  T.VertPos = W->VerticalPosition();
  T.Caption = ToQ(W->Name());
  T.Color = ZoneColorToQColor(Color);
  // A new zone is not an old zone, so the fix switch never protects it.
  T.OldZone = false;
  ZonesTool->Add(T);
  BeginZoneEditing();
}

void TCharterForm::ZoneClicked(int AIndex) {
  // Clicks do nothing in the zone view, or when the index is outside the tool's list.
  if (ActiveZone() || AIndex < 0 || AIndex >= ZonesTool->Count()) return;
  if (RemZoneAction->isChecked()) RemoveZone(AIndex);
  else if (CopyZoneAction->isChecked()) CopyZone(AIndex);
}

void TCharterForm::RemoveZone(int AIndex) {
  const TZoneType T = ZonesTool->Zones(AIndex);
  // Document zones stay while Fix existing zones is checked.
  if (T.OldZone && FixZonesAction->isChecked()) return;
  PrepareWorkCopy();
  // The tool and the working copy share indices; a zone the copy does not have is left alone.
  if (AIndex >= FWorkZonesList->Count()) return;
  FUsedColors.Free(QColorToZoneColor(T.Color));
  ZonesTool->Delete(AIndex);
  FWorkZonesList->Delete(AIndex);
  BeginZoneEditing();
  // The remove mode ends after one zone.
  SetChecked(RemZoneAction, false);
}

void TCharterForm::CopyZone(int AIndex) {
  const TZoneType Source = ZonesTool->Zones(AIndex);
  PrepareWorkCopy();
  TDataZone* W = FWorkZonesList->AddNew();
  W->SetBounds(Source.LeftBound, Source.RightBound);
  // The copy's caption sits 10 lower. If that falls outside 0..100 it goes to 50: 5 gives -5, so
  // the copy gets 50.
  double VertPos = Source.VertPos - 10;
  if (VertPos < 0 || VertPos > 100) VertPos = 50;
  W->SetVerticalPosition(VertPos);
  const int32_t Color = FUsedColors.NewZoneColor();
  W->SetZoneColor(Color);
  TZoneType T;
  T.LeftBound = W->BoundLeft();
  T.RightBound = W->BoundRight();
  T.VertPos = VertPos;
  T.Caption = ToQ(W->Name());
  T.Color = ZoneColorToQColor(Color);
  T.OldZone = false;
  ZonesTool->Add(T);
  BeginZoneEditing();
  SetChecked(CopyZoneAction, false);
}

// Copies the dragged band's bounds and caption height into the working copy and enters editing
// mode.
void TCharterForm::ZoneDragged(int AIndex) {
  if (AIndex < 0 || AIndex >= ZonesTool->Count()) return;
  PrepareWorkCopy();
  if (AIndex >= FWorkZonesList->Count()) return;
  const TZoneType& T = ZonesTool->Zones(AIndex);
  TDataZone* W = FWorkZonesList->Items(AIndex);
  W->SetBounds(T.LeftBound, T.RightBound);
  W->SetVerticalPosition(T.VertPos);
  BeginZoneEditing();
}

void TCharterForm::ZoneClickModeExecute(QAction* AAction) {
  // Remove and Copy exclude each other.
  QAction* Other = AAction == RemZoneAction ? CopyZoneAction : RemZoneAction;
  if (AAction->isChecked()) SetChecked(Other, false);
}

void TCharterForm::ResetClickModes() {
  SetChecked(RemZoneAction, false);
  SetChecked(CopyZoneAction, false);
}

// Enters exclusive mode only once: other windows are told, the tabs and experiment properties are
// blocked, and Accept and Undo are enabled. EndZoneEditing reverses each of these steps.
void TCharterForm::BeginZoneEditing() {
  if (FLocked) return;
  FLocked = true;
  emit exclusiveModeChanged(this, true);
  ZoneTabs->setEnabled(false);
  ExperimentPropAction->setEnabled(false);
  AcceptChangesAction->setEnabled(true);
  UndoAction->setEnabled(true);
}

void TCharterForm::EndZoneEditing() {
  if (!FLocked) return;
  FLocked = false;
  emit exclusiveModeChanged(this, false);
  ZoneTabs->setEnabled(true);
  ExperimentPropAction->setEnabled(DataLinkStore.DataSourceStore() != nullptr);
  AcceptChangesAction->setEnabled(false);
  UndoAction->setEnabled(false);
}

void TCharterForm::AcceptChanges() {
  TDataZoneList* List = Zones();
  if (!List) return;
  // Colours and caption heights as the tool shows them go into the document with the edits.
  for (int I = 0; I < FWorkZonesList->Count() && I < ZonesTool->Count(); ++I) {
    const TZoneType& T = ZonesTool->Zones(I);
    TDataZone* W = FWorkZonesList->Items(I);
    W->SetZoneColor(QColorToZoneColor(T.Color));
    W->SetVerticalPosition(T.VertPos);
  }
  // Afterwards, also when the merge failed: the editing mode ends and the zones are read back from
  // the document (the end of the bracket does it once more when the list saw changes).
  auto Finish = [this, List] {
    ResetClickModes();
    EndZoneEditing();
    ReloadZones();
    SetChecked(FixZonesAction, true);
    ZonesTool->SetFixOldZones(true);
    List->EndUpdate();
  };
  // The comparison comes before the merge: an unchanged list is not merged and no undo state is
  // remembered.
  const bool Changed = !SameZones(*List, *FWorkZonesList);
  // BeginUpdate is paired with the EndUpdate in Finish, which runs on both the normal path and the
  // failure path.
  List->BeginUpdate();
  try {
    if (Changed) List->MergeListFrom(*FWorkZonesList);
    const int Count = std::min(List->Count(), FWorkZonesList->Count());
    // Each zone present in both lists takes the working copy's colour, up to the shorter count.
    for (int I = 0; I < Count; ++I) List->Items(I)->SetZoneColor(FWorkZonesList->Items(I)->ZoneColor());
  } catch (...) {
    Finish();
    // The failure is rethrown after the cleanup so the caller still sees it.
    throw;
  }
  Finish();
  // Remembered once the bracket is closed, so that the state holds the new zones' curve zones.
  if (Changed)
    if (TUndoManager* Manager = UndoManager()) Manager->Remember(SZonesBoundsChanged);
}

// Drops the working copy's edits by reading the document again.
void TCharterForm::UndoChanges() {
  ReloadZones();
  ResetClickModes();
  EndZoneEditing();
}

bool TCharterForm::QueryEndZoneEditing() {
  if (!FLocked) return true;
  // Asked before the window hides. Yes accepts the edits and answers whether that succeeded. No
  // drops the edits. Any other answer keeps the window as it is.
  switch (Prompter().MessageDlg(QString::fromLatin1(SZonesBoundsChangedQuestion), TMsgDlgType::mtWarning,
                                mbYes | mbNo | mbCancel)) {
    case mrYes: return Guarded([this] { AcceptChanges(); });
    case mrNo: UndoChanges(); return true;
    default: return false;
  }
}

bool TCharterForm::QueryHide() { return QueryEndZoneEditing(); }

// ---- curves ----

void TCharterForm::ChartClickSeries(TFastLineSeriesDL* ASeries, Qt::MouseButton AButton, const QPoint& APos) {
  // Only left and right clicks count. The active zone decides whether the series is a source curve
  // or a curve zone.
  if (!ASeries || (AButton != Qt::LeftButton && AButton != Qt::RightButton)) return;
  if (ActiveZone()) ClickCurveZone(*ASeries, AButton, APos);
  else ClickSourceCurve(*ASeries, AButton, APos);
}

void TCharterForm::ClickSourceCurve(TFastLineSeriesDL& ASeries, Qt::MouseButton AButton, const QPoint& APos) {
  TDataStore* Store = DataLinkStore.DataSourceStore();
  TDataExpList* Exps = DataExpListSeries.DataSource();
  if (!Store || !Exps) return;
  const TCurveInd Ind = DataExpListSeries.GetDataCurveSource(ASeries.SourceUniqueID());
  // A series that maps to no curve gives negative indices and is ignored.
  if (Ind.Exp < 0 || Ind.Curv < 0) return;
  TDataExp* E = Exps->Items(Ind.Exp);
  TDataCurveSource* C = E->CurvesSource()->Items(Ind.Curv);
  if (AButton == Qt::LeftButton) {
    // A left click toggles selection, and a state other than checked becomes checked.
    C->SetSelected(C->Selected() == csChecked ? csUnchecked : csChecked);
    return;
  }
  const bool WasProcessed = IsChecked(C->Processed());
  const bool WasSelected = IsChecked(C->Selected());
  SetChecked(ProcessedAction, WasProcessed);
  SetChecked(SelectedAction, WasSelected);
  // The selection entry is offered only with multi-zone selection. The background-signal entry
  // belongs to the zone view.
  SelectedAction->setEnabled(Store->MultiZoneSelection());
  SetChecked(FoneLineAction, false);
  FoneLineAction->setEnabled(false);
  TDataCurve* Clicked = ASeries.SourceUniqueID();
  Prompter().ExecMenu(*PopupMenu, Chart->mapToGlobal(APos));
  // The menu may have run anything (the series too may be gone): the curve is looked up again.
  const TCurveInd After = DataExpListSeries.GetDataCurveSource(Clicked);
  if (After.Exp != Ind.Exp || After.Curv != Ind.Curv) return;
  // Only entries the user changed are written. A change to processed gets an undo state; a change
  // to selection does not.
  if (ProcessedAction->isChecked() != WasProcessed) {
    C->SetProcessed(ProcessedAction->isChecked() ? csChecked : csUnchecked);
    if (TUndoManager* Manager = UndoManager()) Manager->Remember(Format(SCurveProcessedChanged, C->Name(), E->Name()));
  }
  if (SelectedAction->isChecked() != WasSelected) C->SetSelected(SelectedAction->isChecked() ? csChecked : csUnchecked);
}

void TCharterForm::ClickCurveZone(TFastLineSeriesDL& ASeries, Qt::MouseButton AButton, const QPoint& APos) {
  TDataZone* Z = ActiveZone();
  TDataExpZoneList* ExpZones = ExpZoneListSeries.DataSource();
  if (!Z || !ExpZones) return;
  const TCurveInd Ind = ExpZoneListSeries.GetDataCurveZone(ASeries.SourceUniqueID());
  // The average has index CurveAverageIndex, so it passes this check while any lower index does
  // not.
  if (Ind.Exp < 0 || Ind.Curv < CurveAverageIndex) return;
  auto CurveAt = [ExpZones](const TCurveInd& AInd) -> TDataCurveZone* {
    TDataCurveZoneList* Curves = ExpZones->Items(AInd.Exp)->CurvesZone();
    if (!Curves) return nullptr;
    return AInd.Curv == CurveAverageIndex ? Curves->CurveAverage() : Curves->Items(AInd.Curv);
  };
  TDataExpZone* X = ExpZones->Items(Ind.Exp);
  TDataCurveZone* K = CurveAt(Ind);
  if (!K) return;
  if (AButton == Qt::LeftButton) {
    K->SetSelected(!K->Selected());
    return;
  }
  const bool Average = Ind.Curv == CurveAverageIndex;
  const bool WasProcessed = K->Processed();
  SetChecked(ProcessedAction, WasProcessed);
  SetChecked(SelectedAction, K->Selected());
  SelectedAction->setEnabled(true);
  // The average cannot be the background signal.
  FoneLineAction->setEnabled(!Average);
  SetChecked(FoneLineAction, !Average && ExpZones->FoneExpIndex() == Ind.Exp);
  TDataCurve* Clicked = ASeries.SourceUniqueID();
  Prompter().ExecMenu(*PopupMenu, Chart->mapToGlobal(APos));
  // After the menu, the clicked curve must still map to the same indices, or nothing is written.
  if (ExpZoneListSeries.GetDataCurveZone(Clicked) != Ind) return;
  if (ProcessedAction->isChecked() != WasProcessed) {
    K->SetProcessed(ProcessedAction->isChecked());
    if (TUndoManager* Manager = UndoManager())
      Manager->Remember(Format(SCurveZoneProcessedChanged, K->Name(), X->Name(), Z->Name()));
  }
  // Selection is written back even when it did not change.
  K->SetSelected(SelectedAction->isChecked());
  if (FoneLineAction->isEnabled()) {
    // Unchecking clears the background index, setting it to -1, only when it pointed at this
    // experiment.
    if (FoneLineAction->isChecked()) ExpZones->SetFoneExpIndex(Ind.Exp);
    else if (ExpZones->FoneExpIndex() == Ind.Exp) ExpZones->SetFoneExpIndex(-1);
  }
}

// ---- zoom and scale ----

void TCharterForm::ZoomBy(double AFactor) {
  // A fixed view ignores zoom.
  if (FixViewAction->isChecked()) return;
  Chart->ZoomBy(AFactor);
}

void TCharterForm::FullView() {
  // The pending relayout runs first, so the full view fits the current layout.
  Chart->RunPendingRelayout();
  Chart->FullView();
}

void TCharterForm::FixViewExecute() {
  const bool Fixed = FixViewAction->isChecked();
  // Fixing the view also disables zoom, full view, curve shift and the sliders, through the two
  // updates below.
  Chart->SetFixedView(Fixed);
  UpdateViewActions();
  UpdateScaleControls();
}

void TCharterForm::ChartAfterDraw() {
  double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
  // The extent is kept for the scale sliders; without any data the chart is disabled.
  const bool Any = Chart->DataExtent(MinX, MaxX, MinY, MaxY);
  if (Any) {
    FChartMinX = MinX;
    FChartMaxX = MaxX;
    FChartMinY = MinY;
    FChartMaxY = MaxY;
  } else {
    // Without data the minimum is above the maximum, so UpdateScaleControls disables both sliders.
    FChartMinX = FChartMinY = std::numeric_limits<double>::max();
    FChartMaxX = FChartMaxY = -std::numeric_limits<double>::max();
  }
  Chart->setEnabled(Any);
  const int Held = Chart->AttachedSeriesCount();
  // The zone bar needs data, at least two attached series and the whole-curve tab. The view bar
  // needs more than one series.
  const bool ZonesBar = Any && Held >= 2 && ZoneTabs->currentIndex() == 0;
  if (ZonesToolBar->isVisibleTo(this) != ZonesBar) ZonesToolBar->setVisible(ZonesBar);
  const bool ViewBar = Held > 1;
  if (ViewToolBar->isVisibleTo(this) != ViewBar) ViewToolBar->setVisible(ViewBar);
  UpdateScaleControls();
}

void TCharterForm::UpdateScaleControls() {
  MinXLabel->setText(FixedText(FMinMultX, 2));
  MaxXLabel->setText(FixedText(FMaxMultX, 2));
  MinYLabel->setText(FixedText(FMinMultY, 2));
  MaxYLabel->setText(FixedText(FMaxMultY, 2));
  const bool Fixed = FixViewAction->isChecked();
  FScaleUpdating = true;
  auto Place = [Fixed](QSlider* ASlider, const QCPRange& AShown, double AMin, double AMax, double AMinMult,
                       double AMaxMult) {
    if (AMax > AMin && AMaxMult > AMinMult) {
      // The slider position is the shown size relative to the data extent, placed between the two
      // multipliers. Extent 10, shown size 5 and multipliers 0.1 and 1.9 give (0.5 - 0.1) / 1.8 *
      // 100 = 22.2, so 22. Clamping before lround keeps huge ratios inside int range, and the
      // slider then clamps the value into 1..100.
      const double Value = ((AShown.size() / (AMax - AMin)) - AMinMult) / (AMaxMult - AMinMult) * 100;
      if (std::isfinite(Value)) ASlider->setValue(int(std::lround(std::clamp(Value, -1e6, 1e6))));
      ASlider->setEnabled(!Fixed);
    } else {
      ASlider->setEnabled(false);
    }
  };
  Place(YZoomSlider, Chart->yAxis->range(), FChartMinY, FChartMaxY, FMinMultY, FMaxMultY);
  Place(XZoomSlider, Chart->xAxis->range(), FChartMinX, FChartMaxX, FMinMultX, FMaxMultX);
  FScaleUpdating = false;
}

void TCharterForm::SliderMoved(Qt::Orientation AOrientation, int AValue) {
  const bool Horizontal = AOrientation == Qt::Horizontal;
  const double MinMult = Horizontal ? FMinMultX : FMinMultY;
  const double MaxMult = Horizontal ? FMaxMultX : FMaxMultY;
  const double Extent = Horizontal ? FChartMaxX - FChartMinX : FChartMaxY - FChartMinY;
  QSlider* Slider = Horizontal ? XZoomSlider : YZoomSlider;
  // This is the inverse of the placement. With multipliers 0.1 and 1.9, value 50 gives 1.0, so the
  // axis shows exactly the data extent, still centred where it was.
  const double Mult = MinMult + (MaxMult - MinMult) * AValue / 100.0;
  Slider->setToolTip(QStringLiteral("x ") + FixedText(Mult, 3));
  // Without a positive finite extent, only the tooltip changes.
  if (!(Extent > 0) || !std::isfinite(Extent)) return;
  QCPAxis* Axis = Horizontal ? Chart->xAxis : Chart->yAxis;
  const double Centre = Axis->range().center();
  const double Half = Mult * Extent / 2;
  FScaleUpdating = true;
  Axis->setRange(Centre - Half, Centre + Half);
  FScaleUpdating = false;
  Chart->replot(QCustomPlot::rpQueuedReplot);
}

void TCharterForm::AssignScaleMultiplier(int ATag, const QString& AText) {
  double Value = 0;
  // The text is read with the user's number format first, then with a point as the separator.
  if (!CurrentNumberFormat().TryStrToFloat(FromQ(AText.trimmed()), Value) &&
      !TNumberFormat('.').TryStrToFloat(FromQ(AText.trimmed()), Value))
    return;
  if (!(Value > 0) || !std::isfinite(Value)) return;
  // Minimum multipliers must be below 1 and maximum ones at least 1; anything else is ignored. So
  // 0.5 can set tag 1 or 3, and 2 can set tag 2 or 4.
  switch (ATag) {
    case 1: if (Value < 1) FMinMultX = Value; break;
    case 2: if (Value >= 1) FMaxMultX = Value; break;
    case 3: if (Value < 1) FMinMultY = Value; break;
    case 4: if (Value >= 1) FMaxMultY = Value; break;
    default: break;
  }
  UpdateScaleControls();
}

void TCharterForm::EditScaleLabel(QLabel* ALabel) {
  QString Text = ALabel->text();
  if (!Prompter().InputQuery(QString::fromLatin1(SAssignScaleCaption), QString::fromLatin1(SScaleMultiplierPrompt), Text))
    return;
  AssignScaleMultiplier(ALabel->property("Tag").toInt(), Text);
}

bool TCharterForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // A double-click on a scale label is consumed and opens that label's prompt; other events pass
  // on.
  if (AEvent->type() == QEvent::MouseButtonDblClick)
    for (QLabel* L : {MinXLabel, MaxXLabel, MinYLabel, MaxYLabel})
      if (AWatched == L) {
        Guarded([&] { EditScaleLabel(L); });
        return true;
      }
  return TVelorixChildForm::eventFilter(AWatched, AEvent);
}

void TCharterForm::showEvent(QShowEvent* AEvent) {
  TVelorixChildForm::showEvent(AEvent);
  // The first show fits the view, once.
  if (!FShownOnce) {
    FShownOnce = true;
    FullView();
  }
}

// ---- dialogs ----

void TCharterForm::MarkerPropertyExecute() {
  TDataZone* Z = ActiveZone();
  // The dialog needs an active zone whose marker mode is available.
  if (!Z || !MarkerModeAction->isEnabled()) return;
  TMarkerPropertyForm Form(this);
  Form.ShowModal(Z);
}

void TCharterForm::ExperimentPropExecute() {
  TDataStore* Store = DataLinkStore.DataSourceStore();
  if (Store) ShowExperimentsProperties(this, Store->ExpSource());
}

void TCharterForm::SaveViewExecute() {
  TFileDialogRequest Request;
  Request.Caption = QString::fromLatin1(SSaveViewCaption);
  Request.Filter = QString::fromLatin1(SSaveViewFilter);
  Request.Save = true;
  const TFileDialogResult Answer = Prompter().FileDialog(this, Request);
  if (Answer.FileName.isEmpty()) return;
  QString FileName = Answer.FileName;
  // A file name without an extension takes the chosen filter's default extension.
  if (QFileInfo(FileName).suffix().isEmpty()) FileName += FilterDefaultExt(Request.Filter, Answer.FilterIndex);
  QString Error;
  if (!Chart->SaveView(FileName, &Error)) ShowErrorMessage(Error);
}

}  // namespace vlx
