// One line of the chart and what it needs of the chart that draws it. The series is plain data and
// style (no widget): the bindings to the document fill and style it, the chart only draws it. The
// chart is reached through the small interface TChart, so that the bindings can be tested without a
// window system.
#pragma once

#include <qcustomplot.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace vlx {

class TDataCurve;
class TFastLineSeriesDL;

struct TSeriesColor {
  uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const TSeriesColor&, const TSeriesColor&) = default;
};

inline constexpr TSeriesColor SeriesColorProcessed{0, 0, 255};
inline constexpr TSeriesColor SeriesColorUnprocessed{128, 128, 128};
inline constexpr TSeriesColor SeriesColorMarks{0, 0, 0};

// The mouse entered a series at (AX, AY), in pixels of the chart widget; it left the series.
using TSeriesEnterEvent = std::function<void(TFastLineSeriesDL& ASeries, int AX, int AY)>;
using TSeriesLeaveEvent = std::function<void(TFastLineSeriesDL& ASeries)>;

// What a chart offers its series and the bindings that fill them. A chart must outlive every series
// attached to it, or let them go first (TFastLineSeriesDL::ReleaseChart).
class TChart {
public:
  virtual ~TChart() = default;

  // Called by TFastLineSeriesDL::SetChart only: the series joins or leaves the chart.
  virtual void AttachSeries(TFastLineSeriesDL& ASeries) = 0;
  virtual void DetachSeries(TFastLineSeriesDL& ASeries) = 0;
  // An attached series has new points / a new colour, width, dash, visibility, marks or depth.
  virtual void SeriesDataChanged(TFastLineSeriesDL& ASeries) = 0;
  virtual void SeriesStyleChanged(TFastLineSeriesDL& ASeries) = 0;
  // The layout of the curves' depths changed; the window decides when to lay the chart out again.
  virtual void RequestRelayout() = 0;

  // The chart's hint text, and the annotation that names the curve under the mouse (top left
  // corner at (AX, AY) in pixels of the chart widget).
  virtual std::string Hint() const = 0;
  virtual void SetHint(const std::string& AText) = 0;
  virtual void ShowAnnotation(const std::string& AText, int AX, int AY) = 0;
  virtual void HideAnnotation() = 0;
};

// Bounds of the finite points of a series; Valid is false when it holds none.
struct TSeriesExtent {
  bool Valid = false;
  double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};

class TFastLineSeriesDL {
public:
  // The points in the curve's order: t is the point's index, key x, value y. The chart's plottable
  // shares this container, so a refill is seen by the plottable without another copy.
  using TData = QCPCurveDataContainer;

  TFastLineSeriesDL();
  // Leaves its chart.
  ~TFastLineSeriesDL();
  TFastLineSeriesDL(const TFastLineSeriesDL&) = delete;
  TFastLineSeriesDL& operator=(const TFastLineSeriesDL&) = delete;

  // The document curve whose data this series draws (an identity only, never read through); null
  // when unbound.
  TDataCurve* SourceUniqueID() const { return FSourceUniqueID; }
  void SetSourceUniqueID(TDataCurve* AValue) { FSourceUniqueID = AValue; }

  const QSharedPointer<TData>& Data() const { return FData; }
  int Count() const { return FData->size(); }
  const TSeriesExtent& Extent() const { return FExtent; }
  // Clears the series and fills it with the first min(|AX|, |AY|) points; tells the chart.
  void SetPoints(std::span<const double> AX, std::span<const double> AY);
  void Clear() { SetPoints({}, {}); }
  // A refill put off while nobody looked at the series: the points are out of date.
  bool Stale() const { return FStale; }
  void SetStale(bool AValue) { FStale = AValue; }

  TSeriesColor Color() const { return FColor; }
  void SetColor(TSeriesColor AValue);
  int PenWidth() const { return FPenWidth; }
  void SetPenWidth(int AValue);
  bool Dashed() const { return FDashed; }
  void SetDashed(bool AValue);
  // Drawn at all (the display rules of the binding).
  bool Shown() const { return FShown; }
  void SetShown(bool AValue);
  // Marks only, no connecting line: a black diagonal cross of MarkSize (half width, pixels).
  bool MarksOnly() const { return FMarksOnly; }
  void SetMarksOnly(bool AValue);
  int MarkSize() const { return FMarkSize; }
  void SetMarkSize(int AValue);
  // Depth in the shifted (pseudo-3D) view: 0 at the front.
  int ZOrder() const { return FZOrder; }
  void SetZOrder(int AValue);

  TChart* Chart() const { return FChart; }
  // Leaves the old chart and joins the new one (null: none).
  void SetChart(TChart* AValue);
  // Forgets the chart without telling it: for a chart that is being destroyed.
  void ReleaseChart() { FChart = nullptr; }

  const TSeriesEnterEvent& OnEnter() const { return FOnEnter; }
  void SetOnEnter(TSeriesEnterEvent AValue) { FOnEnter = std::move(AValue); }
  const TSeriesLeaveEvent& OnLeave() const { return FOnLeave; }
  void SetOnLeave(TSeriesLeaveEvent AValue) { FOnLeave = std::move(AValue); }

private:
  void StyleChanged();

  TDataCurve* FSourceUniqueID = nullptr;
  QSharedPointer<TData> FData;
  TSeriesExtent FExtent;
  bool FStale = false;
  TSeriesColor FColor = SeriesColorProcessed;
  int FPenWidth = 1;
  bool FDashed = false;
  bool FShown = true;
  bool FMarksOnly = false;
  int FMarkSize = 2;
  int FZOrder = 0;
  TChart* FChart = nullptr;
  TSeriesEnterEvent FOnEnter;
  TSeriesLeaveEvent FOnLeave;
};

}  // namespace vlx
