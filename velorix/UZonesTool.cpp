/*
 * Draws coloured zone bands over a QCustomPlot and lets the mouse move a band by its caption or
 * resize it by an edge. The event filter sends left-button presses, moves and releases to
 * MousePress, MouseMove and MouseRelease, and uses other moves to set the hover cursor. Layout
 * turns each zone's axis bounds and caption height into widget pixels through LayoutZone and
 * PlaceCaption; HitTest and draw both work from that geometry. During a drag the selected zone
 * lives in pixels only; MouseRelease converts it back to axis values and then fires OnClick or
 * OnChange.
 */
#include "UZonesTool.h"

#include "UChartTools.h"
#include "UFormat.h"
#include "UMath.h"
#include "UQtUtils.h"

#include <QFontMetricsF>
#include <QMouseEvent>

#include <algorithm>

namespace vlx {

namespace {

constexpr const char* ZonesLayerName = "zones";
// Room left and right of a caption's text.
constexpr double CaptionPadding = 3;
constexpr double BandAlpha = 0.15;  // 85 % transparency

}  // namespace

// The low byte is red, the next green, the next blue; 0x0000FF00 gives green 255. Because 0 means
// "no colour", pure black cannot come back from the document as black.
QColor ZoneColorToQColor(int32_t AColor) {
  if (AColor == -1 || AColor == 0) return {};
  const auto C = static_cast<uint32_t>(AColor);
  return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF));
}

// Inverse of ZoneColorToQColor: QColor(255, 0, 0) gives 0x000000FF, which is 255.
int32_t QColorToZoneColor(const QColor& AColor) {
  if (!AColor.isValid()) return -1;
  const QColor C = AColor.toRgb();
  return int32_t(uint32_t(C.red()) | (uint32_t(C.green()) << 8) | (uint32_t(C.blue()) << 16));
}

TZonesTool::TZonesTool(QCustomPlot* APlot)
    : QCPLayerable(APlot, ToolLayer(*APlot, ZonesLayerName, "main")), FFont(APlot->font()) {
  // Together with applyDefaultAntialiasingHint, this keeps edges and outlines as sharp one-pixel
  // lines.
  setAntialiased(false);
  // Cursors follow the mouse over captions and edges without a button pressed.
  APlot->setMouseTracking(true);
  // The filter sees the chart's mouse events first; when eventFilter answers true, QCustomPlot
  // never gets the event.
  APlot->installEventFilter(this);
}

// The chart removes the event filter by itself, and may be half destroyed already: nothing to undo.
TZonesTool::~TZonesTool() = default;

const TZoneType& TZonesTool::Zones(int AIndex) const {
  // With no zones, the message reads bounds 0..-1.
  if (AIndex < 0 || AIndex >= Count()) throw ERangeError(Format(SZonesToolIndexOutOfBounds, AIndex, 0, Count() - 1));
  return FZones[size_t(AIndex)].ZoneExt;
}

void TZonesTool::SetZones(int AIndex, const TZoneType& AZone) {
  if (AIndex < 0 || AIndex >= Count()) return;
  FZones[size_t(AIndex)].ZoneExt = AZone;
  Repaint();
}

int TZonesTool::Add(const TZoneType& AZone) {
  Insert(Count(), AZone);
  // Insert at Count appends, so the new zone is always last.
  return Count() - 1;
}

void TZonesTool::Insert(int AIndex, const TZoneType& AZone) {
  if (AIndex < 0) return;
  AIndex = std::min(AIndex, Count());
  TZoneRect Zone;
  Zone.ZoneExt = AZone;
  FZones.insert(FZones.begin() + AIndex, Zone);
  // Inserting at or before the selected zone pushes it one place on; with no selection (-1), this
  // never fires because AIndex is not negative.
  if (ISelected >= AIndex) ++ISelected;
  Repaint();
}

void TZonesTool::Delete(int AIndex) {
  if (AIndex < 0 || AIndex >= Count()) return;
  FZones.erase(FZones.begin() + AIndex);
  if (ISelected == AIndex) {
    EndDrag();
    ISelected = -1;
  } else if (ISelected > AIndex) {
    --ISelected;
  }
  Repaint();
}

void TZonesTool::Clear() {
  FZones.clear();
  ISelected = -1;
  EndDrag();
  Repaint();
}

TZoneRect TZonesTool::ZoneRect(int AIndex) {
  // Called only for its range check, which throws before FZones is indexed.
  Zones(AIndex);
  // During a drag, the pixel limits taken at the press stay, so the clamping in MouseMove does not
  // shift under the mouse.
  if (!IDragging && !IResizing) ComputeDataRange();
  Layout();
  return FZones[size_t(AIndex)];
}

void TZonesTool::SetFont(const QFont& AValue) {
  FFont = AValue;
  Repaint();
}

void TZonesTool::SetActive(bool AValue) {
  if (AValue == FActive) return;
  FActive = AValue;
  EndDrag();
  if (!FActive && FCursorSet) {
    mParentPlot->unsetCursor();
    FCursorSet = false;
  }
  Repaint();
}

bool TZonesTool::CanMove(int AIndex) const {
  if (!FAllowMove || AIndex < 0 || AIndex >= Count()) return false;
  return !(FFixOldZones && FZones[size_t(AIndex)].ZoneExt.OldZone);
}

void TZonesTool::ComputeDataRange() { DataRangePixels(*mParentPlot, FAxisMin, FAxisMax); }

QFont TZonesTool::CaptionFont(int AIndex) const {
  QFont F = FFont;
  // The bold font widens the caption, so a zone's TextRect depends on whether it is selected.
  if (AIndex == ISelected) F.setBold(true);
  return F;
}

void TZonesTool::Layout() {
  for (int I = 0; I < Count(); ++I) {
    // The zone being dragged or resized keeps the geometry the mouse gave it.
    if ((IDragging || IResizing) && I == ISelected) continue;
    LayoutZone(I);
  }
}

void TZonesTool::LayoutZone(int AIndex) {
  TZoneRect& Z = FZones[size_t(AIndex)];
  const QRectF Area = PlotArea(*mParentPlot);
  QCPAxis* X = mParentPlot->xAxis;
  Z.LeftLine = X->coordToPixel(Z.ZoneExt.LeftBound);
  Z.RightLine = X->coordToPixel(Z.ZoneExt.RightBound);
  // VertPos 100 puts the caption top at the plot's top and 0 at its bottom; with top 10, height
  // 200 and VertPos 75, Top is 10 + 25 * 200 / 100 = 60. PlaceCaption then pulls it back so the
  // caption fits.
  const double Top = Area.top() + (100 - Z.ZoneExt.VertPos) * Area.height() / 100;
  PlaceCaption(AIndex, Top);
}

double TZonesTool::PlaceCaption(int AIndex, double ATextTop) {
  TZoneRect& Z = FZones[size_t(AIndex)];
  const QRectF Area = PlotArea(*mParentPlot);
  // On screen means the band overlaps the plot area horizontally, even if only one pixel wide.
  Z.OnScreen = Area.width() > 0 && Z.RightLine >= Area.left() && Z.LeftLine <= Area.right();
  // The band is clipped to the plot sideways and always spans its full height.
  Z.ZRect = QRectF(QPointF(std::max(Z.LeftLine, Area.left()), Area.top()),
                   QPointF(std::min(Z.RightLine, Area.right()), Area.bottom()));
  Z.TextRect = QRectF();
  const QFontMetricsF Metrics(CaptionFont(AIndex));
  const double Width = Metrics.horizontalAdvance(Z.ZoneExt.Caption) + 2 * CaptionPadding;
  const double Height = Metrics.height();
  // Not below the band's bottom, and then not above its top.
  const double Top = std::max(std::min(ATextTop, Area.bottom() - Height), Area.top());
  if (!Z.OnScreen) return Top;
  double Left = (Z.LeftLine + Z.RightLine) / 2 - Width / 2;
  // A caption wholly left or right of the plot keeps an empty TextRect, so it is neither drawn nor
  // hit.
  if (Left + Width <= Area.left() || Left >= Area.right()) return Top;
  // A caption cut by an end of the axis moves to the visible side.
  if (Left < Area.left()) Left = Area.left();
  else if (Left + Width > Area.right()) Left = Area.right() - Width;
  Z.TextRect = QRectF(Left, Top, Width, Height);
  return Top;
}

int TZonesTool::HitTest(const QPointF& APos, bool& ACaption, bool& ALeftEdge) const {
  std::vector<int> Order;
  if (ISelected >= 0 && ISelected < Count()) Order.push_back(ISelected);
  for (int I = Count() - 1; I >= 0; --I)
    if (I != ISelected) Order.push_back(I);
  // Captions first: an edge near a caption does not hide it.
  for (int I : Order) {
    const TZoneRect& Z = FZones[size_t(I)];
    if (Z.OnScreen && !Z.TextRect.isEmpty() && Z.TextRect.contains(APos)) {
      ACaption = true;
      return I;
    }
  }
  for (int I : Order) {
    const TZoneRect& Z = FZones[size_t(I)];
    // Only movable zones answer to their edges, and only within the band's height.
    if (!Z.OnScreen || !CanMove(I) || APos.y() < Z.ZRect.top() || APos.y() > Z.ZRect.bottom()) continue;
    const double ToLeft = std::abs(APos.x() - Z.LeftLine), ToRight = std::abs(APos.x() - Z.RightLine);
    if (std::min(ToLeft, ToRight) > FLineTolerance) continue;
    ACaption = false;
    // The nearer edge wins. For a zero-width zone both distances are equal: the left edge is
    // chosen when the mouse is on or left of the line, so the drag goes the way the mouse lies.
    ALeftEdge = ToLeft < ToRight || (ToLeft == ToRight && APos.x() <= Z.LeftLine);
    return I;
  }
  return -1;
}

bool TZonesTool::MousePress(const QPointF& APos) {
  FPressTaken = false;
  if (!FActive) return false;
  // Fresh geometry, so the hit test matches what the user sees.
  ComputeDataRange();
  Layout();
  bool Caption = false, LeftEdge = false;
  const int I = HitTest(APos, Caption, LeftEdge);
  if (I < 0) return false;
  FPressTaken = true;
  FPressPos = APos;
  IMoved = false;
  ISelected = I;
  // Laid out again because the bold caption is wider now.
  LayoutZone(I);  // the selected caption is bold
  const TZoneRect& Z = FZones[size_t(I)];
  FOldLeft = Z.LeftLine;
  FOldRight = Z.RightLine;
  FOldTextTop = Z.TextRect.top();
  FDragTextTop = FOldTextTop;
  if (Caption) {
    IDragging = true;
  } else {
    IResizing = true;
    ILeftMove = LeftEdge;
    // The resize line starts on the grabbed edge.
    FOldLine = LeftEdge ? Z.LeftLine : Z.RightLine;
  }
  RepaintNow();
  return true;
}

bool TZonesTool::MouseMove(const QPointF& APos) {
  if (!IDragging && !IResizing) return true;
  // A hand's jitter on a click is no drag.
  if (!IMoved && (APos - FPressPos).manhattanLength() > ClickJitter) IMoved = true;
  if (!IMoved) return true;
  // An OldZone while FFixOldZones is set, or any zone with moving disallowed, stays put; a release
  // without movement still counts as a click.
  if (!CanMove(ISelected)) return true;
  TZoneRect& Z = FZones[size_t(ISelected)];
  const double DX = APos.x() - FPressPos.x();
  if (IDragging) {
    // Both edges shift by the mouse's x offset and the band keeps its width inside the data range.
    // With FAxisMin 50, Left 60 and DX -20, Left would be 40, so Right gains 10 and Left becomes
    // 50.
    double Left = FOldLeft + DX, Right = FOldRight + DX;
    if (Right - Left > FAxisMax - FAxisMin) {
      // Wider than the data: clipped to it.
      Left = FAxisMin;
      Right = FAxisMax;
    } else if (Left < FAxisMin) {
      Right += FAxisMin - Left;
      Left = FAxisMin;
    } else if (Right > FAxisMax) {
      Left -= Right - FAxisMax;
      Right = FAxisMax;
    }
    Z.LeftLine = Left;
    Z.RightLine = Right;
    // The caption follows the mouse's vertical offset; the clamped top PlaceCaption answers is
    // what the release stores.
    FDragTextTop = PlaceCaption(ISelected, FOldTextTop + (APos.y() - FPressPos.y()));
  } else if (ILeftMove) {
    // Only the resize line moves, kept between the data's left end and the right edge so the zone
    // never turns inside out; the zone's edges change at release.
    FOldLine = std::min(std::max(APos.x(), FAxisMin), Z.RightLine);
  } else {
    FOldLine = std::max(std::min(APos.x(), FAxisMax), Z.LeftLine);
  }
  RepaintNow();
  return true;
}

bool TZonesTool::MouseRelease() {
  FPressTaken = false;
  const int I = ISelected;
  // Saved before EndDrag clears the flags.
  const bool WasDragging = IDragging, WasResizing = IResizing, Moved = IMoved;
  if (!WasDragging && !WasResizing) return true;
  bool Changed = false;
  if (Moved && CanMove(I)) {
    TZoneRect& Z = FZones[size_t(I)];
    if (WasResizing) (ILeftMove ? Z.LeftLine : Z.RightLine) = FOldLine;
    // An edge or caption that stayed where it was keeps its value exactly.
    QCPAxis* X = mParentPlot->xAxis;
    // Only edges that moved go through pixelToCoord, so an untouched bound does not pick up
    // rounding.
    if (Z.LeftLine != FOldLeft) Z.ZoneExt.LeftBound = X->pixelToCoord(Z.LeftLine);
    if (Z.RightLine != FOldRight) Z.ZoneExt.RightBound = X->pixelToCoord(Z.RightLine);
    const QRectF Area = PlotArea(*mParentPlot);
    if (WasDragging && FDragTextTop != FOldTextTop && Area.height() > 0)
      Z.ZoneExt.VertPos = (Area.bottom() - FDragTextTop) / Area.height() * 100;
    Changed = true;
  }
  // EndDrag comes first so that Layout lays out the selected zone again from its new values.
  EndDrag();
  Layout();
  RepaintNow();
  // The handlers may change the zones (a click can delete the zone): the tool is at rest by now.
  if (WasDragging && !Moved) {
    if (OnClick) Guarded([&] { OnClick(this, I); });
  } else if (Changed) {
    if (OnChange) Guarded([&] { OnChange(this, I); });
  }
  return true;
}

void TZonesTool::HoverCursor(const QPointF& APos) {
  if (!FActive) return;
  Layout();
  bool Caption = false, LeftEdge = false;
  const int I = HitTest(APos, Caption, LeftEdge);
  if (I >= 0) {
    mParentPlot->setCursor(Caption ? Qt::PointingHandCursor : Qt::SizeHorCursor);
    FCursorSet = true;
  } else if (FCursorSet) {
    mParentPlot->unsetCursor();
    FCursorSet = false;
  }
}

// The selection survives the end of a drag.
void TZonesTool::EndDrag() {
  IDragging = false;
  IResizing = false;
  ILeftMove = false;
  IMoved = false;
}

bool TZonesTool::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched != mParentPlot) return false;
  switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    // A double click starts a drag just as a press does.
    case QEvent::MouseButtonDblClick: {
      auto* Mouse = static_cast<QMouseEvent*>(AEvent);
      // Other buttons pressed during a drag go nowhere; alone they belong to the chart.
      if (Mouse->button() != Qt::LeftButton) return FPressTaken;
      return MousePress(Mouse->position());
    }
    case QEvent::MouseMove: {
      auto* Mouse = static_cast<QMouseEvent*>(AEvent);
      if (FPressTaken && !(Mouse->buttons() & Qt::LeftButton)) {
        // The release went elsewhere (a modal window took the mouse): the drag is dropped.
        FPressTaken = false;
        EndDrag();
        Repaint();
      }
      if (FPressTaken) return MouseMove(Mouse->position());
      HoverCursor(Mouse->position());
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* Mouse = static_cast<QMouseEvent*>(AEvent);
      if (!FPressTaken) return false;
      // While the press is held, releases of other buttons are swallowed.
      if (Mouse->button() != Qt::LeftButton) return true;
      return MouseRelease();
    }
    default: return false;
  }
}

void TZonesTool::applyDefaultAntialiasingHint(QCPPainter* APainter) const { APainter->setAntialiasing(false); }

void TZonesTool::draw(QCPPainter* APainter) {
  if (!FActive) return;
  if (!IDragging && !IResizing) ComputeDataRange();
  Layout();
  const QRectF Area = PlotArea(*mParentPlot);
  // One extra pixel right and down, so lines on the plot's right and bottom borders are not
  // clipped.
  APainter->setClipRect(Area.adjusted(0, 0, 1, 1));
  for (int I = 0; I < Count(); ++I)
    if (I != ISelected) DrawZone(APainter, I);
  // The selected zone is drawn last, so it lies on top, in the same order HitTest checks.
  if (ISelected >= 0 && ISelected < Count()) DrawZone(APainter, ISelected);
  if (IResizing) {
    // The edge's new place: dotted black over white, visible on the bands and the curves alike.
    const QLineF Line(QPointF(FOldLine, Area.top()), QPointF(FOldLine, Area.bottom()));
    APainter->setPen(QPen(Qt::white, 1));
    APainter->drawLine(Line);
    APainter->setPen(QPen(Qt::black, 1, Qt::DotLine));
    APainter->drawLine(Line);
  }
}

void TZonesTool::DrawZone(QCPPainter* APainter, int AIndex) const {
  const TZoneRect& Z = FZones[size_t(AIndex)];
  if (!Z.OnScreen) return;
  const QRectF Area = PlotArea(*mParentPlot);
  const QColor Color = Z.ZoneExt.Color;
  // A zone without a colour has no fill and a black outline.
  if (Color.isValid()) {
    QColor Fill = Color;
    Fill.setAlphaF(BandAlpha);
    APainter->fillRect(Z.ZRect, Fill);
  }
  APainter->setPen(QPen(Color.isValid() ? Color : QColor(Qt::black), AIndex == ISelected ? 2 : 1));
  APainter->setBrush(Qt::NoBrush);
  double EdgeTop = Area.top();
  // With a caption, the edges start under it, joined to its sides by a line at its bottom.
  if (!Z.TextRect.isEmpty()) {
    EdgeTop = Z.TextRect.bottom();
    APainter->drawLine(QPointF(Z.LeftLine, EdgeTop), QPointF(Z.TextRect.left(), EdgeTop));
    APainter->drawLine(QPointF(Z.TextRect.right(), EdgeTop), QPointF(Z.RightLine, EdgeTop));
  }
  for (double Edge : {Z.LeftLine, Z.RightLine})
    if (Edge >= Area.left() && Edge <= Area.right()) APainter->drawLine(QPointF(Edge, EdgeTop), QPointF(Edge, Area.bottom()));
  if (!Z.TextRect.isEmpty()) {
    APainter->setFont(CaptionFont(AIndex));
    APainter->setPen(Qt::black);
    APainter->drawText(Z.TextRect, Qt::AlignCenter, Z.ZoneExt.Caption);
  }
}

// A queued replot folds many changes within one pass of the event loop into a single repaint.
void TZonesTool::Repaint() { mParentPlot->replot(QCustomPlot::rpQueuedReplot); }

void TZonesTool::RepaintNow() {
  // Only the tool's own layer is drawn again; the curves stay in their buffer.
  if (mLayer) mLayer->replot();
  else mParentPlot->replot();
}

}  // namespace vlx
