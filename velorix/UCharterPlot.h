// The chart widget of the chart window: draws the attached TFastLineSeriesDL (one plottable per
// shown series, sharing the series' points), names the curve under the mouse, reports clicks on
// curves and the mouse position, zooms, pans, shifts curves by depth and saves what it shows.
//
// Curves shift (the pseudo-3D view): while enabled, a series of depth d >= 0 is drawn d * Step
// higher, with Step = (vertical extent of the shown, unshifted data) * Tilt / 360, where Tilt is
// how far the elevation-like AShift lies from flat: t = AShift mod 360, Tilt = min(t, 360 - t),
// at most 90. So 343 (or 17) moves each experiment up by 17/360 (4.7 %) of the data's height, and
// 0 or 360 draws everything flat. Step is measured when the shift is set and at every relayout.
#pragma once

#include "UChartSeries.h"

#include <qcustomplot.h>

#include <QPoint>
#include <QString>

#include <unordered_map>

namespace vlx {

inline constexpr int CharterMarginLeft = 30;
inline constexpr int CharterMarginTop = 40;
inline constexpr int CharterMarginRight = 10;
inline constexpr int CharterMarginBottom = 10;
// Pixels around a curve that still count as on it.
inline constexpr double CharterHitTolerance = 4;
// Curves whose points change are drawn on a layer of their own, at most this many: while only they
// change, the other curves are not drawn again.
inline constexpr int CharterEditedLayerLimit = 8;
inline constexpr const char* CharterEditedLayerName = "edited";

class TCharterPlot : public QCustomPlot, public TChart {
  Q_OBJECT

public:
  explicit TCharterPlot(QWidget* AParent = nullptr);
  // Lets go of the series still attached (they keep their points and forget the chart).
  ~TCharterPlot() override;

  // ---- TChart ----
  void AttachSeries(TFastLineSeriesDL& ASeries) override;
  void DetachSeries(TFastLineSeriesDL& ASeries) override;
  void SeriesDataChanged(TFastLineSeriesDL& ASeries) override;
  void SeriesStyleChanged(TFastLineSeriesDL& ASeries) override;
  // Marks a relayout as pending; nothing is drawn until RunPendingRelayout.
  void RequestRelayout() override { FRelayoutPending = true; }
  std::string Hint() const override { return FHint; }
  void SetHint(const std::string& AText) override;
  void ShowAnnotation(const std::string& AText, int AX, int AY) override;
  void HideAnnotation() override;

  bool RelayoutPending() const { return FRelayoutPending; }
  // With a relayout pending: measures the curves shift again, replots once and clears the mark.
  void RunPendingRelayout();

  // The plottable drawing ASeries; null while it is not attached or not shown.
  QCPCurve* PlottableOf(const TFastLineSeriesDL& ASeries) const;
  // The shown series nearest to APos (widget pixels) within CharterHitTolerance, or null.
  TFastLineSeriesDL* SeriesAt(const QPointF& APos) const;
  int AttachedSeriesCount() const { return static_cast<int>(FEntries.size()); }
  // Attached series that are shown and hold points.
  int ShownSeriesCount() const;
  // Bounds of what the shown series draw (shift included); false when none holds a point.
  bool DataExtent(double& AMinX, double& AMaxX, double& AMinY, double& AMaxY) const;
  QCPItemText* Annotation() const { return FAnnotation; }
  // The layer of the curves whose points changed last.
  QCPLayer* EditedLayer() const { return FEditedLayer; }

  // Draws what changed since the last drawing: the edited curves' layer alone when only their
  // points changed, everything otherwise. Changes queue one such call for the event loop.
  void Refresh();

  void SetCurvesShift(bool AEnabled, int AShift);
  bool CurvesShiftEnabled() const { return FShiftEnabled; }
  int CurvesShift() const { return FShift; }
  // The vertical offset of depth ADepth in data units (0 while the shift is off).
  double ShiftOffset(int ADepth) const;

  // Both axes scaled about the centre of their shown range: AFactor > 1 zooms in (1.2 shows the
  // data 1.2 times larger), < 1 zooms out.
  void ZoomBy(double AFactor);
  // Both axes fitted to DataExtent.
  void FullView();
  // Fixed: no mouse wheel zoom and no drag-pan; otherwise both, in both directions.
  void SetFixedView(bool AValue);
  bool FixedView() const { return FFixedView; }

  // PNG, SVG or PDF by the file's extension, at the widget's size; false with AError set otherwise.
  bool SaveView(const QString& AFileName, QString* AError);
  void CopyViewToClipboard();

signals:
  // A press of the left or right button on a series (the zone and marker tools take theirs first).
  void seriesClicked(vlx::TFastLineSeriesDL* ASeries, Qt::MouseButton AButton, QPoint APos);
  // The mouse moved over the plot area, at these axis coordinates.
  void mouseCoordinates(double AX, double AY);
  void hintChanged(const QString& AText);

protected:
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;

private:
  struct TEntry {
    QCPCurve* Plottable = nullptr;
    // The plottable draws a shifted copy, not the series' own container.
    bool Shifted = false;
  };

  void SyncPlottable(TFastLineSeriesDL& ASeries, TEntry& AEntry);
  void ApplyStyle(const TFastLineSeriesDL& ASeries, QCPCurve& APlottable) const;
  void ApplyData(const TFastLineSeriesDL& ASeries, TEntry& AEntry) const;
  void RemovePlottable(TEntry& AEntry);
  // The shift step from the shown data; the plottables whose offset changed take their new points.
  void MeasureShift();
  void SetHovered(TFastLineSeriesDL* ASeries, const QPoint& APos);
  void ReplotAnnotation();
  // Everything is drawn at the next Refresh.
  void RequestReplot();
  void QueueRefresh();
  // Puts a plottable whose points changed on the edited layer (the others go back when it is full).
  void MarkEdited(QCPCurve& APlottable);

  std::unordered_map<TFastLineSeriesDL*, TEntry> FEntries;
  TFastLineSeriesDL* FHovered = nullptr;
  bool FHandCursor = false;
  QCPItemText* FAnnotation = nullptr;
  QCPLayer* FEditedLayer = nullptr;
  int FEditedCount = 0;
  bool FRefreshQueued = false;
  bool FFullDirty = false;
  bool FEditedDirty = false;
  bool FReplotted = false;
  std::string FHint;
  bool FRelayoutPending = false;
  bool FShiftEnabled = false;
  int FShift = 0;
  double FShiftStep = 0;
  bool FFixedView = false;
};

}  // namespace vlx
