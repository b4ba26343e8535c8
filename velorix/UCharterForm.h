// The chart window: every source curve of the document with its zones as coloured bands (the
// whole-curve view, where zones are added, removed, copied and dragged), and one view per zone with the
// processing results of its curve zones and the zone's marker. The tab chosen is the document's active
// zone. The window only reads and writes document properties; the data are computed elsewhere.
//
// Zone edits go to a working copy of the zone list that is not part of the document; the first edit
// opens the zone editing mode (the other windows and the zone tabs are disabled), and Accept changes
// writes the copy into the document with one undo state, Undo changes drops it.
#pragma once

#include "UCurveSeries.h"
#include "UDataStore.h"
#include "UDataZones.h"
#include "UVelorixChildForm.h"
#include "UZonePalette.h"
#include "UZonesTool.h"

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QSlider;
class QTabBar;
class QToolBar;

namespace vlx {

class TCharterPlot;
class TMarker;

inline constexpr const char* SCharterFormName = "CharterForm";
inline constexpr const char* SCharterFormCaption = "Charter";
inline constexpr const char* SWholeCurveTab = "Whole curve";
inline constexpr const char* SZonesBoundsChangedQuestion = "Zones bounds have changed. Save?";
inline constexpr const char* SZonesBoundsChanged = "Zones bounds changed";
inline constexpr const char* SCurveProcessedChanged = "Processed property changed Curve: %s Experiment: %s";
inline constexpr const char* SCurveZoneProcessedChanged = "Processed property changed Curve: %s Experiment: %s Zone: %s";
inline constexpr const char* SAssignScaleCaption = "Assign new scale multiplier";
inline constexpr const char* SScaleMultiplierPrompt = "Scale multiplier:";
inline constexpr const char* SSaveViewCaption = "Save view as";
inline constexpr const char* SSaveViewFilter = "PNG image (*.png)|*.png|SVG drawing (*.svg)|*.svg|PDF document (*.pdf)|*.pdf";
inline constexpr const char* SCoordinatesFormat = "x = %1   y = %2";

// The document's zones as the zones tool shows them: a palette colour for a zone without one (the
// palette marks what it gives and what the zones already use), the caption height kept inside the
// band, every zone marked as one of the document.
std::vector<TZoneType> ZonesForTool(const TDataZoneList& AZones, TZonePalette& APalette);

class TCharterForm : public TVelorixChildForm {
  Q_OBJECT

public:
  explicit TCharterForm(QWidget* AParent = nullptr);
  ~TCharterForm() override;

  void GlobalUpdate() override;
  // The window follows the document through its notifications alone: nothing to do when idle.
  void IdleHandler() override {}
  void DetachDocument() override;
  // While zones are being edited: the question whether to keep them.
  bool QueryHide() override;

  // Zone editing mode is open: the working copy holds edits the document has not.
  bool Locked() const { return FLocked; }
  TDataZoneList& WorkZonesList() const { return *FWorkZonesList; }
  const TZonePalette& UsedColors() const { return FUsedColors; }
  // Asks "Zones bounds have changed. Save?" while zones are being edited: Yes accepts them, No
  // drops them, Cancel answers false. Without open edits: true at once.
  bool QueryEndZoneEditing();

  void AddZone();
  // What a click on a zone's caption does while Remove zone or Copy zone is checked.
  void ZoneClicked(int AIndex);
  void AcceptChanges();
  void UndoChanges();

  // A press on a curve of the chart: the left button flips its selection, the right one opens the
  // pop-up menu.
  void ChartClickSeries(TFastLineSeriesDL* ASeries, Qt::MouseButton AButton, const QPoint& APos);

  // The extent of the drawn data after the last drawing, and the zoom multipliers' ranges.
  double ChartMinX() const { return FChartMinX; }
  double ChartMaxX() const { return FChartMaxX; }
  double ChartMinY() const { return FChartMinY; }
  double ChartMaxY() const { return FChartMaxY; }
  double MinMultX() const { return FMinMultX; }
  double MaxMultX() const { return FMaxMultX; }
  double MinMultY() const { return FMinMultY; }
  double MaxMultY() const { return FMaxMultY; }
  // A multiplier typed for the label with Tag 1..4 (MinX, MaxX, MinY, MaxY): a number above 0 is
  // taken for a lower limit below 1 and for an upper limit of at least 1; anything else is ignored.
  void AssignScaleMultiplier(int ATag, const QString& AText);

  TCharterPlot* Chart;
  TZonesTool* ZonesTool;
  TMarker* ZoneMarker;
  QTabBar* ZoneTabs;
  QToolBar* CurvesToolBar;
  QToolBar* ViewToolBar;
  QToolBar* ZonesToolBar;
  QSlider* XZoomSlider;
  QSlider* YZoomSlider;
  QLabel* MinXLabel;
  QLabel* MaxXLabel;
  QLabel* MinYLabel;
  QLabel* MaxYLabel;
  QLabel* CoordinatesLabel;
  QMenu* PopupMenu;

  QAction* ShowOriginCurveAction;
  QAction* ShowSmoothCurveAction;
  QAction* ShowBaseLineAction;
  QAction* ShowPureSignalAction;
  QAction* MarkerModeAction;
  QAction* ConjPointsViewAction;
  QAction* CurvesShiftAction;
  QAction* ZoomInAction;
  QAction* ZoomOutAction;
  QAction* FullViewAction;
  QAction* FixViewAction;
  QAction* AddZoneAction;
  QAction* RemZoneAction;
  QAction* CopyZoneAction;
  QAction* FixZonesAction;
  QAction* AcceptChangesAction;
  QAction* UndoAction;
  QAction* ProcessedAction;
  QAction* SelectedAction;
  QAction* FoneLineAction;
  QAction* MarkerPropertyAction;
  QAction* ExperimentPropAction;
  QAction* ChartOptionsAction;
  QAction* SaveViewAction;
  QAction* CopyViewAction;

  TDataExpListSeries DataExpListSeries;
  TDataExpZoneListSeries ExpZoneListSeries;
  TDataLinkZoneList DataLinkZoneList;
  TDataLinkStore DataLinkStore;

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;

private:
  void CreateActions();
  void CreateLayout();
  void WireDocumentEvents();

  TDataZoneList* Zones() const { return DataLinkZoneList.DataSourceZoneList(); }
  TDataZone* ActiveZone() const;
  // The zone of item AIndex of the observed list when it is the active one.
  TDataZone* ActiveZoneAt(int AIndex) const;

  void RebuildZoneTabs();
  void UpdateView();
  void SetTabIndex(int AIndex);
  void ZoneTabChanged(int AIndex);
  void ApplyZoneMarker(TDataZone* AZone);
  void ApplyCurvesShift(bool AEnabled, int AElevation);
  void UpdateShiftAction(bool AChecked);
  void UpdateViewActions();

  // Curve toggles.
  void ShowOriginCurveExecute();
  void ShowSmoothCurveExecute();
  void ShowBaseLineExecute();
  void ShowPureSignalExecute();
  void MarkerModeExecute();
  void ConjPointsViewExecute();
  void CurvesShiftExecute();

  // Zone editing.
  void ReloadZones();
  // The first change of an editing session starts from the document's zones as they are now.
  void PrepareWorkCopy();
  void ZoneDragged(int AIndex);
  void RemoveZone(int AIndex);
  void CopyZone(int AIndex);
  void BeginZoneEditing();
  void EndZoneEditing();
  void ResetClickModes();
  void ZoneClickModeExecute(QAction* AAction);

  // Zoom and scale.
  void ZoomBy(double AFactor);
  void FullView();
  void FixViewExecute();
  void ChartAfterDraw();
  void UpdateScaleControls();
  void SliderMoved(Qt::Orientation AOrientation, int AValue);
  void EditScaleLabel(QLabel* ALabel);

  void MarkerPropertyExecute();
  void ExperimentPropExecute();
  void SaveViewExecute();

  void ClickSourceCurve(TFastLineSeriesDL& ASeries, Qt::MouseButton AButton, const QPoint& APos);
  void ClickCurveZone(TFastLineSeriesDL& ASeries, Qt::MouseButton AButton, const QPoint& APos);

  double FChartMaxX = 0, FChartMinX = 0, FChartMaxY = 0, FChartMinY = 0;
  double FMinMultX = 0.01, FMaxMultX = 5.0, FMinMultY = 0.01, FMaxMultY = 5.0;
  std::unique_ptr<TDataZoneList> FWorkZonesList;
  TZonePalette FUsedColors;
  bool FLocked = false;
  bool FTabsUpdating = false;
  bool FScaleUpdating = false;
  bool FShownOnce = false;
};

}  // namespace vlx
