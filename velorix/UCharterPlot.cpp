/*
 * Implements the chart widget declared in UCharterPlot.h. Each attached series gets an FEntries
 * entry, and a TSeriesCurve plottable exists only while the series is shown. Changes only set
 * dirty flags and queue one Refresh on the event loop, which redraws either everything or just the
 * buffered "edited" layer. Plain lines on linear axes skip the QCPCurve painter and draw at most
 * four points per pixel column. The curves shift is applied as offset copies of the points, hover
 * and clicks are resolved by SeriesAt, and SaveView writes PNG, PDF or SVG.
 */
#include "UCharterPlot.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vlx {

namespace {

// Beyond this many pixels from the plot the general drawing (which clips each segment) is used.
constexpr double FastDrawLimit = 1e6;

// The pixel points of a line in its order, where a run of points in one pixel column becomes its
// first, lowest, highest and last point: the same pixels at a fraction of the segments.
class TColumnReducer {
public:
  // Holds a reference to AOut: the caller's vector must outlive the reducer, and the reducer keeps
  // appending to that same vector after the caller clears it.
  explicit TColumnReducer(std::vector<QPointF>& AOut) : FOut(AOut) {}
  // Consecutive points with the same floor(x) form a run, and a new column flushes the previous
  // run. Example: (10.2,5), (10.7,3), (10.9,8) then (11.1,4) flushes (10.2,5), (10.7,3), (10.9,8):
  // first, lowest, and last, which is also the highest.
  void Add(const QPointF& AP) {
    const int Column = static_cast<int>(std::floor(AP.x()));
    if (FCount == 0 || Column != FColumn) {
      Flush();
      FColumn = Column;
      FFirst = FLow = FHigh = FLast = AP;
      FLowAt = FHighAt = 0;
      FCount = 1;
      return;
    }
    // Strict comparisons keep the earliest of equal extremes.
    if (AP.y() < FLow.y()) {
      FLow = AP;
      FLowAt = FCount;
    }
    if (AP.y() > FHigh.y()) {
      FHigh = AP;
      FHighAt = FCount;
    }
    FLast = AP;
    ++FCount;
  }
  // Emits the run's first point, then the inner extremes in the order they occurred, then its last
  // point, so 1 to 4 points per run. Extremes that are the first or last point are not repeated.
  // Resetting FCount makes a second Flush do nothing.
  void Flush() {
    if (FCount == 0) return;
    FOut.push_back(FFirst);
    const int Last = FCount - 1;
    auto Inner = [&](const QPointF& AP, int AAt) {
      if (AAt != 0 && AAt != Last) FOut.push_back(AP);
    };
    // Keeping the extremes in index order makes the polyline pass through them in the data's own
    // sequence.
    if (FLowAt <= FHighAt) {
      Inner(FLow, FLowAt);
      if (FHighAt != FLowAt) Inner(FHigh, FHighAt);
    } else {
      Inner(FHigh, FHighAt);
      Inner(FLow, FLowAt);
    }
    // A single-point run emits only its first point.
    if (Last > 0) FOut.push_back(FLast);
    FCount = 0;
  }

private:
  std::vector<QPointF>& FOut;
  int FColumn = 0;
  QPointF FFirst, FLow, FHigh, FLast;
  int FLowAt = 0, FHighAt = 0, FCount = 0;
};

// A plottable that knows the series it draws. Plain lines on linear axes are drawn here, mapping
// each point once and merging the points that share a pixel column; anything else (marks, other
// scales, points far outside the plot) is drawn by the curve plottable itself.
class TSeriesCurve : public QCPCurve {
public:
  TSeriesCurve(QCPAxis* AKeyAxis, QCPAxis* AValueAxis, TFastLineSeriesDL& ASeries)
      : QCPCurve(AKeyAxis, AValueAxis), Series(ASeries) {}
  // The series this plottable draws, held by reference.
  TFastLineSeriesDL& Series;

protected:
  void draw(QCPPainter* APainter) override {
    if (!DrawFast(APainter)) QCPCurve::draw(APainter);
  }

private:
  // Returns false to hand drawing to QCPCurve::draw. This happens for marks, a brush, a vertical
  // key axis, non-linear scales or an empty range, and the range check also guards the divisions
  // below.
  bool DrawFast(QCPPainter* APainter) {
    QCPAxis* K = keyAxis();
    QCPAxis* V = valueAxis();
    if (!K || !V || lineStyle() != lsLine || !scatterStyle().isNone() || brush().style() != Qt::NoBrush ||
        K->orientation() != Qt::Horizontal || K->scaleType() != QCPAxis::stLinear ||
        V->scaleType() != QCPAxis::stLinear || K->range().size() <= 0 || V->range().size() <= 0)
      return false;
    // A linear map from data to pixels: pixel = K0 + (key - lower) * KA. With a range of 0..10 on
    // pixels 30..530, KA is 50 and key 4 maps to 230. VA is usually negative because pixel y grows
    // downward.
    const double K0 = K->coordToPixel(K->range().lower);
    const double KA = (K->coordToPixel(K->range().upper) - K0) / K->range().size();
    const double V0 = V->coordToPixel(V->range().lower);
    const double VA = (V->coordToPixel(V->range().upper) - V0) / V->range().size();
    const double KL = K->range().lower, VL = V->range().lower;
    std::vector<QPointF> Line;
    // The reducer emits at most 4 points per pixel column, so a line never needs more than the
    // data's size or 4 per column of the axis rect.
    Line.reserve(static_cast<size_t>(std::min(data()->size(), 4 * (K->axisRect()->width() + 2))));
    std::vector<std::vector<QPointF>> Pieces;
    TColumnReducer Reducer(Line);
    for (auto It = data()->constBegin(); It != data()->constEnd(); ++It) {
      // A NaN or infinite key or value breaks the line, and drawing resumes after it as a new
      // piece.
      if (!std::isfinite(It->key) || !std::isfinite(It->value)) {
        // A gap: the line so far is one piece.
        Reducer.Flush();
        if (!Line.empty()) Pieces.push_back(std::move(Line));
        Line.clear();
        continue;
      }
      const QPointF P(K0 + (It->key - KL) * KA, V0 + (It->value - VL) * VA);
      // Nothing has been painted yet, so dropping the collected pieces and falling back is always
      // possible.
      if (std::abs(P.x()) > FastDrawLimit || std::abs(P.y()) > FastDrawLimit) return false;
      Reducer.Add(P);
    }
    Reducer.Flush();
    if (!Line.empty()) Pieces.push_back(std::move(Line));
    APainter->setPen(pen());
    APainter->setBrush(Qt::NoBrush);
    applyDefaultAntialiasingHint(APainter);
    for (const auto& Piece : Pieces) {
      // A one-point piece is drawn as a point because a one-point polyline shows nothing.
      if (Piece.size() == 1) APainter->drawPoint(Piece.front());
      else APainter->drawPolyline(Piece.data(), static_cast<int>(Piece.size()));
    }
    return true;
  }
};

}  // namespace

TCharterPlot::TCharterPlot(QWidget* AParent) : QCustomPlot(AParent) {
  setBackground(Qt::white);
  axisRect()->setBackground(Qt::white);
  legend->setVisible(false);
  setAutoAddPlottableToLegend(false);
  axisRect()->setMinimumMargins(QMargins(CharterMarginLeft, CharterMarginTop, CharterMarginRight, CharterMarginBottom));
  xAxis2->setVisible(false);
  // The zones' captions sit on this scale; it never moves with the data.
  yAxis2->setVisible(true);
  // A fixed 0..100 range, so caption positions on this axis are percentages of the plot height.
  yAxis2->setRange(0, 100);
  yAxis2->setTickLabels(false);
  axisRect()->setRangeDragAxes(xAxis, yAxis);
  axisRect()->setRangeZoomAxes(xAxis, yAxis);
  setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  // Polylines in one call; thousands of curves are drawn without antialiasing.
  setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
  setNotAntialiasedElements(QCP::aePlottables);
  setMouseTracking(true);
  // Placed directly above "main". Being buffered, the layer can be replotted alone, which is what
  // Refresh does when only edited curves changed.
  addLayer(QString::fromLatin1(CharterEditedLayerName), layer(QStringLiteral("main")), QCustomPlot::limAbove);
  FEditedLayer = layer(QString::fromLatin1(CharterEditedLayerName));
  FEditedLayer->setMode(QCPLayer::lmBuffered);

  FAnnotation = new QCPItemText(this);
  // On the buffered overlay: showing and hiding it does not draw the curves again.
  FAnnotation->setLayer(QStringLiteral("overlay"));
  FAnnotation->setClipToAxisRect(false);
  FAnnotation->position->setType(QCPItemPosition::ptAbsolute);
  FAnnotation->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
  FAnnotation->setPadding(QMargins(3, 2, 3, 2));
  FAnnotation->setBrush(QColor(255, 255, 225));
  FAnnotation->setPen(QPen(Qt::black));
  FAnnotation->setVisible(false);
  // Runs after every replot, including ones not started by Refresh. From then on the layer buffers
  // exist, and nothing is pending.
  connect(this, &QCustomPlot::afterReplot, this, [this] {
    FReplotted = true;
    FFullDirty = FEditedDirty = false;
  });
}

TCharterPlot::~TCharterPlot() {
  // Each still-attached series is told to forget this chart before the plottables go away with the
  // widget.
  for (auto& [Series, Entry] : FEntries) Series->ReleaseChart();
  FEntries.clear();
  FHovered = nullptr;
}

void TCharterPlot::RequestReplot() {
  FFullDirty = true;
  QueueRefresh();
}

// However many changes arrive, only one Refresh waits in the event loop. Refresh clears the flag
// again.
void TCharterPlot::QueueRefresh() {
  if (FRefreshQueued) return;
  FRefreshQueued = true;
  QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
}

void TCharterPlot::Refresh() {
  FRefreshQueued = false;
  // Before the first replot the layers have no buffers, so a layer-only replot is not possible
  // yet.
  if (FFullDirty || !FReplotted) replot();
  else if (FEditedDirty) FEditedLayer->replot();
  FFullDirty = FEditedDirty = false;
}

// A plottable already on the edited layer only needs that layer redrawn. Otherwise it is moved
// there and a full replot follows.
void TCharterPlot::MarkEdited(QCPCurve& APlottable) {
  if (APlottable.layer() == FEditedLayer) {
    FEditedDirty = true;
    QueueRefresh();
    return;
  }
  // Leaving the main layer needs the main layer drawn again, once.
  if (FEditedCount >= CharterEditedLayerLimit) {
    for (auto& [Series, Entry] : FEntries)
      if (Entry.Plottable && Entry.Plottable->layer() == FEditedLayer) Entry.Plottable->setLayer(QStringLiteral("main"));
    FEditedCount = 0;
  }
  APlottable.setLayer(FEditedLayer);
  ++FEditedCount;
  RequestReplot();
}

// ---- series ----

void TCharterPlot::AttachSeries(TFastLineSeriesDL& ASeries) {
  // operator[] creates an empty entry the first time. Attaching the same series again reuses its
  // entry.
  TEntry& Entry = FEntries[&ASeries];
  SyncPlottable(ASeries, Entry);
}

void TCharterPlot::DetachSeries(TFastLineSeriesDL& ASeries) {
  auto It = FEntries.find(&ASeries);
  if (It == FEntries.end()) return;
  RemovePlottable(It->second);
  FEntries.erase(It);
  // The series' leave handler still runs while the series is alive.
  if (FHovered == &ASeries) SetHovered(nullptr, QPoint());
}

void TCharterPlot::SeriesDataChanged(TFastLineSeriesDL& ASeries) {
  auto It = FEntries.find(&ASeries);
  if (It == FEntries.end() || !It->second.Plottable) return;
  // A shared container already holds the new points; a shifted copy is made again.
  if (It->second.Shifted || ShiftOffset(ASeries.ZOrder()) != 0) ApplyData(ASeries, It->second);
  MarkEdited(*It->second.Plottable);
}

void TCharterPlot::SeriesStyleChanged(TFastLineSeriesDL& ASeries) {
  auto It = FEntries.find(&ASeries);
  if (It == FEntries.end()) return;
  SyncPlottable(ASeries, It->second);
}

void TCharterPlot::SyncPlottable(TFastLineSeriesDL& ASeries, TEntry& AEntry) {
  // A hidden series loses its plottable, while a shown one gets its plottable lazily, then its
  // style and data, followed by a full replot.
  if (!ASeries.Shown()) {
    if (AEntry.Plottable) {
      RemovePlottable(AEntry);
      RequestReplot();
    }
    if (FHovered == &ASeries) SetHovered(nullptr, QPoint());
    return;
  }
  if (!AEntry.Plottable) AEntry.Plottable = new TSeriesCurve(xAxis, yAxis, ASeries);
  ApplyStyle(ASeries, *AEntry.Plottable);
  ApplyData(ASeries, AEntry);
  RequestReplot();
}

void TCharterPlot::ApplyStyle(const TFastLineSeriesDL& ASeries, QCPCurve& APlottable) const {
  const TSeriesColor C = ASeries.Color();
  // Marks-only series get lsNone, which sends them through QCPCurve's own drawing rather than
  // DrawFast. A MarkSize of 3 gives 7-pixel crosses.
  if (ASeries.MarksOnly()) {
    APlottable.setLineStyle(QCPCurve::lsNone);
    APlottable.setPen(QPen(QColor(C.R, C.G, C.B), 1));
    // The mark size is a half width, as the marks have always been sized.
    APlottable.setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCross, QPen(QColor(C.R, C.G, C.B), 1), Qt::NoBrush, 2 * ASeries.MarkSize() + 1));
    return;
  }
  QPen Pen(QColor(C.R, C.G, C.B), ASeries.PenWidth(), ASeries.Dashed() ? Qt::DashLine : Qt::SolidLine);
  APlottable.setLineStyle(QCPCurve::lsLine);
  APlottable.setScatterStyle(QCPScatterStyle());
  APlottable.setPen(Pen);
}

void TCharterPlot::ApplyData(const TFastLineSeriesDL& ASeries, TEntry& AEntry) const {
  const double Offset = ShiftOffset(ASeries.ZOrder());
  // With no offset the plottable takes the series' data container itself, so later point changes
  // need no copy.
  if (Offset == 0) {
    AEntry.Plottable->setData(ASeries.Data());
    AEntry.Shifted = false;
    return;
  }
  // A copy with each value raised by the offset and each t kept. With depth 2 and a step of 0.5,
  // every value rises by 1.0. The set call is told the points are already sorted.
  const TFastLineSeriesDL::TData& Source = *ASeries.Data();
  QVector<QCPCurveData> Points(Source.size());
  auto Out = Points.begin();
  for (auto It = Source.constBegin(); It != Source.constEnd(); ++It, ++Out)
    *Out = QCPCurveData(It->t, It->key, It->value + Offset);
  auto Copy = QSharedPointer<TFastLineSeriesDL::TData>::create();
  Copy->set(Points, true);
  AEntry.Plottable->setData(Copy);
  AEntry.Shifted = true;
}

void TCharterPlot::RemovePlottable(TEntry& AEntry) {
  if (!AEntry.Plottable) return;
  // Keeps FEditedCount matching the number of plottables on the edited layer.
  if (AEntry.Plottable->layer() == FEditedLayer) --FEditedCount;
  removePlottable(AEntry.Plottable);
  AEntry.Plottable = nullptr;
  AEntry.Shifted = false;
  RequestReplot();
}

QCPCurve* TCharterPlot::PlottableOf(const TFastLineSeriesDL& ASeries) const {
  // The const_cast only fits the map's key type for the lookup. Nothing is modified.
  auto It = FEntries.find(const_cast<TFastLineSeriesDL*>(&ASeries));
  return It == FEntries.end() ? nullptr : It->second.Plottable;
}

int TCharterPlot::ShownSeriesCount() const {
  int N = 0;
  for (const auto& [Series, Entry] : FEntries)
    if (Entry.Plottable && Series->Extent().Valid) ++N;
  return N;
}

// X bounds are taken unshifted, while Y bounds include each series' depth offset. The outputs are
// left untouched when the result is false.
bool TCharterPlot::DataExtent(double& AMinX, double& AMaxX, double& AMinY, double& AMaxY) const {
  bool Found = false;
  for (const auto& [Series, Entry] : FEntries) {
    const TSeriesExtent& E = Series->Extent();
    if (!Entry.Plottable || !E.Valid) continue;
    const double Offset = ShiftOffset(Series->ZOrder());
    if (!Found) {
      AMinX = E.MinX;
      AMaxX = E.MaxX;
      AMinY = E.MinY + Offset;
      AMaxY = E.MaxY + Offset;
      Found = true;
      continue;
    }
    AMinX = std::min(AMinX, E.MinX);
    AMaxX = std::max(AMaxX, E.MaxX);
    AMinY = std::min(AMinY, E.MinY + Offset);
    AMaxY = std::max(AMaxY, E.MaxY + Offset);
  }
  return Found;
}

TFastLineSeriesDL* TCharterPlot::SeriesAt(const QPointF& APos) const {
  // Presses outside the axis rect never hit a curve.
  if (!axisRect()->rect().contains(APos.toPoint())) return nullptr;
  // Only curves whose box (widened by the tolerance) holds the point are measured.
  const double X = xAxis->pixelToCoord(APos.x());
  const double Y = yAxis->pixelToCoord(APos.y());
  // The pixel tolerance is converted to data units. abs() is needed because the pixel y axis runs
  // opposite to the value axis.
  const double TolX = std::abs(xAxis->pixelToCoord(APos.x() + CharterHitTolerance) - X);
  const double TolY = std::abs(yAxis->pixelToCoord(APos.y() + CharterHitTolerance) - Y);
  TFastLineSeriesDL* Best = nullptr;
  double BestDistance = CharterHitTolerance;
  for (const auto& [Series, Entry] : FEntries) {
    const TSeriesExtent& E = Series->Extent();
    if (!Entry.Plottable || !E.Valid) continue;
    const double Offset = ShiftOffset(Series->ZOrder());
    if (X < E.MinX - TolX || X > E.MaxX + TolX || Y < E.MinY + Offset - TolY || Y > E.MaxY + Offset + TolY) continue;
    // selectTest gives a pixel distance, and a negative value means no hit. With <= on ties, the
    // later series in the map's unspecified iteration order wins.
    const double D = Entry.Plottable->selectTest(APos, false);
    if (D >= 0 && D <= BestDistance) {
      BestDistance = D;
      Best = Series;
    }
  }
  return Best;
}

// ---- hint ----

void TCharterPlot::SetHint(const std::string& AText) {
  // hintChanged is emitted only when the text actually differs.
  if (AText == FHint) return;
  FHint = AText;
  emit hintChanged(QString::fromStdString(FHint));
}

void TCharterPlot::ShowAnnotation(const std::string& AText, int AX, int AY) {
  FAnnotation->setText(QString::fromStdString(AText));
  // AX and AY are widget pixels of the annotation's top-left corner.
  FAnnotation->position->setCoords(AX, AY);
  FAnnotation->setVisible(true);
  ReplotAnnotation();
}

void TCharterPlot::HideAnnotation() {
  // Hiding an already hidden annotation causes no replot.
  if (!FAnnotation->visible()) return;
  FAnnotation->setVisible(false);
  ReplotAnnotation();
}

void TCharterPlot::ReplotAnnotation() {
  // Its layer alone once the layers have buffers, i.e. after the first replot.
  if (FReplotted) FAnnotation->layer()->replot();
  else RequestReplot();
}

void TCharterPlot::SetHovered(TFastLineSeriesDL* ASeries, const QPoint& APos) {
  // Returning early means a series' enter handler fires once per entry, not on every move. The old
  // series' leave handler runs before the new one's enter handler.
  if (ASeries == FHovered) return;
  TFastLineSeriesDL* Old = FHovered;
  FHovered = ASeries;
  if (Old && Old->OnLeave()) Old->OnLeave()(*Old);
  // The leave handler may have changed the chart; the series must still be here.
  if (FHovered && FEntries.count(FHovered) == 0) FHovered = nullptr;
  if (FHovered) {
    // The cursor is changed only on transitions between hovering and not hovering.
    if (!FHandCursor) setCursor(Qt::PointingHandCursor);
    FHandCursor = true;
    if (FHovered->OnEnter()) FHovered->OnEnter()(*FHovered, APos.x(), APos.y());
  } else if (FHandCursor) {
    unsetCursor();
    FHandCursor = false;
  }
}

// ---- mouse ----

void TCharterPlot::mousePressEvent(QMouseEvent* AEvent) {
  const Qt::MouseButton Button = AEvent->button();
  const QPoint Pos = AEvent->position().toPoint();
  if (Button == Qt::LeftButton || Button == Qt::RightButton) {
    // Emitted before the base handler, so the press still starts a drag-pan afterwards.
    if (TFastLineSeriesDL* S = SeriesAt(AEvent->position())) emit seriesClicked(S, Button, Pos);
  }
  QCustomPlot::mousePressEvent(AEvent);
}

void TCharterPlot::mouseMoveEvent(QMouseEvent* AEvent) {
  // The base handler runs first, so a drag has already moved the axes when the coordinates are
  // computed.
  QCustomPlot::mouseMoveEvent(AEvent);
  const QPointF Pos = AEvent->position();
  if (axisRect()->rect().contains(Pos.toPoint()))
    emit mouseCoordinates(xAxis->pixelToCoord(Pos.x()), yAxis->pixelToCoord(Pos.y()));
  // No curve is looked for while a button is held (a drag pans the view).
  SetHovered(AEvent->buttons() == Qt::NoButton ? SeriesAt(Pos) : nullptr, Pos.toPoint());
}

void TCharterPlot::leaveEvent(QEvent* AEvent) {
  SetHovered(nullptr, QPoint());
  QCustomPlot::leaveEvent(AEvent);
}

// ---- view ----

double TCharterPlot::ShiftOffset(int ADepth) const {
  // Depth 0 or below is never shifted. Depth 3 with a step of 2.5 is drawn 7.5 higher.
  return FShiftEnabled && ADepth > 0 ? ADepth * FShiftStep : 0.0;
}

void TCharterPlot::SetCurvesShift(bool AEnabled, int AShift) {
  FShiftEnabled = AEnabled;
  FShift = AShift;
  MeasureShift();
}

void TCharterPlot::MeasureShift() {
  double Step = 0;
  if (FShiftEnabled) {
    // Normalises negative values too: -17 becomes 343, and both give a Tilt of 17.
    const int T = ((FShift % 360) + 360) % 360;
    const int Tilt = std::min(std::min(T, 360 - T), 90);
    bool Found = false;
    double MinY = 0, MaxY = 0;
    for (const auto& [Series, Entry] : FEntries) {
      const TSeriesExtent& E = Series->Extent();
      if (!Entry.Plottable || !E.Valid) continue;
      // Series extents are unshifted, so the step does not feed back on itself.
      MinY = Found ? std::min(MinY, E.MinY) : E.MinY;
      MaxY = Found ? std::max(MaxY, E.MaxY) : E.MaxY;
      Found = true;
    }
    // Example: data spanning 0..720 with a Tilt of 17 gives a step of 34 per depth.
    if (Found) Step = (MaxY - MinY) * Tilt / 360.0;
  }
  // While enabled, an unchanged step costs nothing. After disabling, the step is 0, and every
  // shifted plottable goes back to the shared container.
  if (Step == FShiftStep && FShiftEnabled) return;
  FShiftStep = Step;
  for (auto& [Series, Entry] : FEntries)
    if (Entry.Plottable && (Entry.Shifted || ShiftOffset(Series->ZOrder()) != 0)) ApplyData(*Series, Entry);
  RequestReplot();
}

void TCharterPlot::RunPendingRelayout() {
  if (!FRelayoutPending) return;
  FRelayoutPending = false;
  if (FShiftEnabled) MeasureShift();
  // Replots synchronously rather than through the queued Refresh.
  replot();
}

void TCharterPlot::ZoomBy(double AFactor) {
  // Rejects zero, negative and NaN factors.
  if (!(AFactor > 0)) return;
  // scaleRange(1/AFactor) about the centre: a factor of 2 turns the range 0..10 into 2.5..7.5.
  for (QCPAxis* Axis : {xAxis, yAxis}) Axis->scaleRange(1.0 / AFactor, Axis->range().center());
  RequestReplot();
}

void TCharterPlot::FullView() {
  double MinX, MaxX, MinY, MaxY;
  // With no shown data the view is left as it is.
  if (!DataExtent(MinX, MaxX, MinY, MaxY)) return;
  // A flat extent still gets a range around it.
  auto Widen = [](double& ALow, double& AHigh) {
    if (AHigh > ALow) return;
    // A flat extent is widened by half its magnitude: 5..5 becomes 2.5..7.5, -4..-4 becomes
    // -6..-2, and 0..0 becomes -1..1.
    const double Half = ALow == 0 ? 1.0 : std::abs(ALow) * 0.5;
    ALow -= Half;
    AHigh += Half;
  };
  Widen(MinX, MaxX);
  Widen(MinY, MaxY);
  xAxis->setRange(MinX, MaxX);
  yAxis->setRange(MinY, MaxY);
  RequestReplot();
}

void TCharterPlot::SetFixedView(bool AValue) {
  FFixedView = AValue;
  setInteractions(AValue ? QCP::Interactions() : QCP::Interactions(QCP::iRangeDrag | QCP::iRangeZoom));
  // Both directions are set again on each call, so re-enabling restores drag and zoom in both
  // directions.
  axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
  axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
}

bool TCharterPlot::SaveView(const QString& AFileName, QString* AError) {
  // The format is chosen by the extension, ignoring case.
  const QString Suffix = QFileInfo(AFileName).suffix().toLower();
  auto Fail = [&](const QString& AText) {
    if (AError) *AError = AText;
    return false;
  };
  bool Ok = false;
  if (Suffix == QLatin1String("png")) {
    Ok = savePng(AFileName, width(), height());
  } else if (Suffix == QLatin1String("pdf")) {
    Ok = savePdf(AFileName, width(), height());
  } else if (Suffix == QLatin1String("svg")) {
    QSvgGenerator Generator;
    Generator.setFileName(AFileName);
    Generator.setSize(size());
    Generator.setViewBox(QRect(QPoint(0, 0), size()));
    QCPPainter Painter;
    if (Painter.begin(&Generator)) {
      toPainter(&Painter, width(), height());
      Ok = Painter.end();
    }
    // For SVG, success also requires that the painter ended cleanly and that the written file is
    // non-empty.
    Ok = Ok && QFileInfo(AFileName).size() > 0;
  } else {
    return Fail(QStringLiteral("Unknown picture format: %1").arg(AFileName));
  }
  return Ok ? true : Fail(QStringLiteral("Cannot write the picture %1").arg(AFileName));
}

void TCharterPlot::CopyViewToClipboard() {
  // Copies a pixmap at the widget's current size, and only when a clipboard is available.
  if (QClipboard* Clipboard = QGuiApplication::clipboard()) Clipboard->setPixmap(toPixmap());
}

}  // namespace vlx
