/*
 * Draws a zone marker on a QCustomPlot chart as a bar near the bottom of the plot area. The bar
 * carries a centred caption and a grip at each end, and lets the mouse move either end or the
 * whole bar. TMarkerTool filters the plot's mouse events. Hovering marks a grip. A press on the
 * bar starts a drag, computed in pixels from a snapshot taken at the press and turned into axis
 * coordinates. A release after a real change calls BoundChanged. TMarker ties the tool to a
 * document marker through a data link: changes in the document update the caption and bounds, and
 * a finished drag writes the bounds back, records an undo entry and reads the result back.
 */
#include "UMarkerTool.h"

#include "UChartTools.h"
#include "UDataMarkers.h"
#include "UDataZones.h"
#include "UFormat.h"
#include "UQtUtils.h"
#include "UUndoManager.h"

#include <QFontMetricsF>
#include <QMouseEvent>

#include <algorithm>

namespace vlx {

namespace {

constexpr const char* MarkerLayerName = "marker";
// The caption needs this much more room than its text, and the fill stops this far from the ends.
constexpr double CaptionRoom = 8;
constexpr double FillInset = 6;
const QColor GripHoverColor(0, 255, 0);  // lime

QFont DefaultMarkerFont() {
  QFont F(QStringLiteral("Tahoma"));
  F.setPointSize(7);
  F.setBold(true);
  return F;
}

// The zone a marker belongs to: its own (the zone's current marker) or the one above its curve zone.
TDataZone* OwnerZone(TDataMarker& AMarker) {
  // Walks up the owner chain and takes the first TDataZone it finds. The result is nullptr when no
  // owner is a zone.
  for (TDataObject* O = AMarker.Owner(); O; O = O->Owner())
    if (auto* Zone = dynamic_cast<TDataZone*>(O)) return Zone;
  return nullptr;
}

}  // namespace

TMarkerTool::TMarkerTool(QCustomPlot* APlot)
    : QCPLayerable(APlot, ToolLayer(*APlot, MarkerLayerName, "zones")),
      FCaption(QString::fromLatin1(SMarkerDefaultCaption)),
      FColor(Qt::black),
      FLinesColor(192, 192, 192),  // silver
      FFont(DefaultMarkerFont()) {
  setAntialiased(false);
  // The grips light up under the mouse without a button pressed.
  APlot->setMouseTracking(true);
  // As an event filter on the plot, the tool sees each mouse event before the plot does, and can
  // keep one from it by returning true.
  APlot->installEventFilter(this);
}

// The chart removes the event filter by itself, and may be half destroyed already: nothing to undo.
TMarkerTool::~TMarkerTool() = default;

void TMarkerTool::SetBounds(const TMarkerBounds& AValue) {
  if (AValue == FBounds) return;
  FBounds = AValue;
  Repaint();
}

void TMarkerTool::SetCaption(const QString& AValue) {
  if (AValue == FCaption) return;
  FCaption = AValue;
  Repaint();
}

void TMarkerTool::SetColor(const QColor& AValue) {
  if (AValue == FColor) return;
  FColor = AValue;
  Repaint();
}

void TMarkerTool::SetLinesColor(const QColor& AValue) {
  if (AValue == FLinesColor) return;
  FLinesColor = AValue;
  Repaint();
}

void TMarkerTool::SetOffset(int AValue) {
  if (AValue == FOffset) return;
  FOffset = AValue;
  Repaint();
}

void TMarkerTool::SetFont(const QFont& AValue) {
  FFont = AValue;
  Repaint();
}

// Switching resets the drag and the grip marks, so a tool that is activated again never resumes an
// old drag. The cursor is only restored if the tool set it.
void TMarkerTool::SetActive(bool AValue) {
  if (AValue == FActive) return;
  FActive = AValue;
  IDragging = false;
  IChanged = false;
  FLeftMarked = FRightMarked = false;
  if (!FActive && FCursorSet) {
    mParentPlot->unsetCursor();
    FCursorSet = false;
  }
  Repaint();
}

QRectF TMarkerTool::Position() {
  if (!FActive || !Layout()) return {};
  return FPosition;
}

bool TMarkerTool::Clicked(int AX, int AY) {
  if (!FActive || !Layout()) return false;
  return FPosition.contains(QPointF(AX, AY));
}

void TMarkerTool::ComputeDataRange() { DataRangePixels(*mParentPlot, FAxisMin, FAxisMax); }

// The data range is frozen during a drag, so the limits that MouseMove clamps against stay fixed.
// When the data spans fewer than MinWidth pixels, nothing is shown and the position is emptied.
// Otherwise the bar sits FOffset above the bottom of the plot area, one font line high.
bool TMarkerTool::Layout() {
  if (!IDragging) ComputeDataRange();
  FShown = FAxisMax - FAxisMin >= MinWidth;
  if (!FShown) {
    FPosition = QRectF();
    return false;
  }
  // A bar being dragged keeps the ends the mouse gave it.
  double Left = FPosition.left(), Right = FPosition.right();
  if (!IDragging) {
    QCPAxis* X = mParentPlot->xAxis;
    Left = X->coordToPixel(FBounds.Left);
    Right = X->coordToPixel(FBounds.Right);
    // A bar narrower than MinWidth grows to the right.
    if (Right - Left < MinWidth) Right = Left + MinWidth;
  }
  const QRectF Area = PlotArea(*mParentPlot);
  const double Bottom = Area.bottom() - FOffset;
  const double Height = QFontMetricsF(FFont).height();
  FPosition = QRectF(QPointF(Left, Bottom - Height), QPointF(Right, Bottom));
  return true;
}

void TMarkerTool::Mark(const QPointF& APos) {
  const bool OnBar = FActive && Layout() && FPosition.contains(APos);
  // The left grip wins: on a bar narrower than twice GripHitWidth, a point in both hit zones marks
  // only the left grip. A repaint happens only when a mark changes.
  const bool Left = OnBar && APos.x() < FPosition.left() + GripHitWidth;
  const bool Right = OnBar && !Left && APos.x() > FPosition.right() - GripHitWidth;
  if (Left == FLeftMarked && Right == FRightMarked) return;
  FLeftMarked = Left;
  FRightMarked = Right;
  RepaintNow();
}

bool TMarkerTool::MousePress(const QPointF& APos) {
  // Cleared first, so that a press off the bar is not kept from the plot.
  FPressTaken = false;
  if (!FActive || !Layout() || !FPosition.contains(APos)) return false;
  Mark(APos);
  FPressTaken = true;
  IDragging = true;
  IChanged = false;
  FOldPos = APos;
  FOldLeft = FPosition.left();
  FOldRight = FPosition.right();
  FOldBounds = FBounds;
  mParentPlot->setCursor(FLeftMarked || FRightMarked ? Qt::SizeHorCursor : Qt::ClosedHandCursor);
  FCursorSet = true;
  return true;
}

// Hover moves answer false, so the plot still receives them.
bool TMarkerTool::MouseMove(const QPointF& APos, bool AButtonDown) {
  if (!AButtonDown || !IDragging) {
    if (!FActive) return false;
    Mark(APos);
    const bool OnBar = FShown && FPosition.contains(APos);
    if (OnBar) {
      mParentPlot->setCursor(FLeftMarked || FRightMarked ? Qt::SizeHorCursor : Qt::OpenHandCursor);
      FCursorSet = true;
    } else if (FCursorSet) {
      mParentPlot->unsetCursor();
      FCursorSet = false;
    }
    return false;
  }
  // Each position is computed from the snapshot plus the total offset since the press, so clamping
  // never accumulates. A left-grip drag of +60 on 100..150 gives Left 160. The width is then
  // negative, so Right becomes 160 + MinWidth. A whole-bar drag of -40 with the axis starting at
  // 80 gives 60..110, which is shifted to 80..130.
  const double DX = APos.x() - FOldPos.x();
  double Left = FOldLeft, Right = FOldRight;
  if (FLeftMarked) {
    Left += DX;
    if (Right - Left < MinWidth) Right = Left + MinWidth;
  } else if (FRightMarked) {
    Right += DX;
    if (Right - Left < MinWidth) Left = Right - MinWidth;
  } else {
    // The whole bar keeps its width against the ends of the data.
    Left += DX;
    Right += DX;
    if (Left < FAxisMin) {
      Right += FAxisMin - Left;
      Left = FAxisMin;
    } else if (Right > FAxisMax) {
      Left -= Right - FAxisMax;
      Right = FAxisMax;
    }
  }
  // These clamps keep a grip drag inside the data range. The minimum width is pushed inward from
  // the clamped end.
  if (Left < FAxisMin) {
    Left = FAxisMin;
    if (Right - Left < MinWidth) Right = Left + MinWidth;
  }
  if (Right > FAxisMax) {
    Right = FAxisMax;
    if (Right - Left < MinWidth) Left = Right - MinWidth;
  }
  FPosition.setLeft(Left);
  FPosition.setRight(Right);
  // An end that is back where the drag found it keeps its value exactly.
  QCPAxis* X = mParentPlot->xAxis;
  TMarkerBounds Bounds;
  Bounds.Left = Left == X->coordToPixel(FOldBounds.Left) ? FOldBounds.Left : X->pixelToCoord(Left);
  Bounds.Right = Right == X->coordToPixel(FOldBounds.Right) ? FOldBounds.Right : X->pixelToCoord(Right);
  if (!(Bounds == FBounds)) {
    FBounds = Bounds;
    IChanged = true;
  }
  RepaintNow();
  return true;
}

bool TMarkerTool::MouseRelease() {
  FPressTaken = false;
  // Taken before the flags are cleared. The bar is repainted in its final state before the change
  // is reported.
  const bool Changed = IDragging && IChanged;
  IDragging = false;
  IChanged = false;
  RepaintNow();
  if (Changed) Guarded([this] { BoundChanged(); });
  return true;
}

bool TMarkerTool::DoubleClick(const QPointF& APos) {
  FPressTaken = false;
  if (!FActive || !Layout() || !FPosition.contains(APos)) return false;
  // The release that follows is the double click's own.
  FPressTaken = true;
  // With no drag started, the moves and the release that follow the double click do not move the
  // bar.
  IDragging = false;
  if (OnDblClick) Guarded([this] { OnDblClick(this); });
  Repaint();
  return true;
}

void TMarkerTool::BoundChanged() {
  if (OnBoundChange) OnBoundChange(this);
}

bool TMarkerTool::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched != mParentPlot) return false;
  switch (AEvent->type()) {
    case QEvent::MouseButtonPress: {
      auto* Mouse = static_cast<QMouseEvent*>(AEvent);
      // Any other button is kept from the plot while a left press is held.
      if (Mouse->button() != Qt::LeftButton) return FPressTaken;
      return MousePress(Mouse->position());
    }
    case QEvent::MouseButtonDblClick: {
      auto* Mouse = static_cast<QMouseEvent*>(AEvent);
      if (Mouse->button() != Qt::LeftButton) return FPressTaken;
      return DoubleClick(Mouse->position());
    }
    case QEvent::MouseMove: {
      auto* Mouse = static_cast<QMouseEvent*>(AEvent);
      const bool Down = Mouse->buttons() & Qt::LeftButton;
      if (FPressTaken && !Down) {
        // The release went elsewhere (the double click's dialog took it): the drag ends unreported.
        FPressTaken = false;
        IDragging = false;
        IChanged = false;
      }
      // Taken is read after the stale press was cleared. While a press is held without a drag
      // (after a double click), moves are neither handled nor passed on.
      const bool Taken = FPressTaken;
      if (!FPressTaken || IDragging) MouseMove(Mouse->position(), Down && IDragging);
      return Taken;
    }
    case QEvent::MouseButtonRelease: {
      auto* Mouse = static_cast<QMouseEvent*>(AEvent);
      if (!FPressTaken) return false;
      // Any other button's release is kept from the plot and does not end the drag.
      if (Mouse->button() != Qt::LeftButton) return true;
      return MouseRelease();
    }
    case QEvent::Leave:
      // When the mouse leaves the plot, any grip mark is cleared, unless a drag is in progress.
      if (!IDragging && (FLeftMarked || FRightMarked)) {
        FLeftMarked = FRightMarked = false;
        RepaintNow();
      }
      return false;
    default: return false;
  }
}

void TMarkerTool::applyDefaultAntialiasingHint(QCPPainter* APainter) const { APainter->setAntialiasing(false); }

void TMarkerTool::draw(QCPPainter* APainter) {
  if (!FActive || !Layout()) return;
  const QRectF Area = PlotArea(*mParentPlot);
  // The clip rectangle is widened by one pixel so that lines on the right and bottom edges of the
  // area are still drawn.
  APainter->setClipRect(Area.adjusted(0, 0, 1, 1));
  const QRectF Bar = FPosition;
  const QFontMetricsF Metrics(FFont);
  const double TextWidth = Metrics.horizontalAdvance(FCaption);
  // The caption is drawn only when the bar has CaptionRoom pixels to spare. The fill on each side
  // then stops one pixel short of the text.
  const bool ShowText = TextWidth < Bar.width() - CaptionRoom;
  const double TextLeft = Bar.center().x() - TextWidth / 2;
  auto Fill = [&](double ALeft, double ARight) {
    if (ARight > ALeft) APainter->fillRect(QRectF(QPointF(ALeft, Bar.top()), QPointF(ARight, Bar.bottom())), FLinesColor);
  };
  if (ShowText) {
    Fill(Bar.left() + FillInset, TextLeft - 1);
    Fill(TextLeft + TextWidth + 1, Bar.right() - FillInset);
    APainter->setFont(FFont);
    APainter->setPen(FColor);
    APainter->drawText(QRectF(TextLeft, Bar.top(), TextWidth, Bar.height()), Qt::AlignCenter, FCaption);
  } else {
    Fill(Bar.left() + FillInset, Bar.right() - FillInset);
  }
  APainter->fillRect(QRectF(Bar.left(), Bar.top(), GripWidth, Bar.height()), FLeftMarked ? GripHoverColor : FColor);
  APainter->fillRect(QRectF(Bar.right() - GripWidth, Bar.top(), GripWidth, Bar.height()),
                     FRightMarked ? GripHoverColor : FColor);
  // The end that a drag would move, across the plot: dotted black over white, visible on anything.
  for (const auto& [Marked, X] : {std::pair{FLeftMarked, Bar.left()}, std::pair{FRightMarked, Bar.right()}}) {
    if (!Marked) continue;
    const QLineF Line(QPointF(X, Area.top()), QPointF(X, Area.bottom()));
    APainter->setPen(QPen(Qt::white, 1));
    APainter->drawLine(Line);
    APainter->setPen(QPen(Qt::black, 1, Qt::DotLine));
    APainter->drawLine(Line);
  }
}

// A queued replot merges repeated changes into one. RepaintNow replots only the tool's layer, when
// it has one, to give immediate mouse feedback.
void TMarkerTool::Repaint() { mParentPlot->replot(QCustomPlot::rpQueuedReplot); }

void TMarkerTool::RepaintNow() {
  if (mLayer) mLayer->replot();
  else mParentPlot->replot();
}

// -- TMarker --

TMarker::TMarker(QCustomPlot* APlot) : TMarkerTool(APlot), FDataLink(std::make_unique<TDataLinkMarker>()) {
  FDataLink->OnNameChange = [this](TDataLink*) {
    if (TDataMarker* M = DataMarker()) SetCaption(ToQ(M->Name()));
  };
  auto TakeBounds = [this](TDataLink*) {
    if (TDataMarker* M = DataMarker()) SetBounds({M->BoundLeft(), M->BoundRight()});
  };
  FDataLink->OnBoundLeftChange = TakeBounds;
  FDataLink->OnBoundRightChange = TakeBounds;
  FDataLink->OnEndUpdate = [this](TDataLink*) { Refresh(); };
  // The marker went away (freed with its zone): nothing left to show.
  FDataLink->OnDataSourceChange = [this](TDataLink* ALink) {
    if (!ALink->DataSource()) SetActive(false);
  };
  // Inactive until SetDataLink gives it a marker.
  SetActive(false);
}

TMarker::~TMarker() = default;

TDataMarker* TMarker::DataMarker() const { return FDataLink->DataSourceMarker(); }

void TMarker::SetDataLink(TDataMarker* AMarker) {
  FDataLink->SetDataSource(AMarker);
  if (!AMarker) {
    SetActive(false);
    return;
  }
  // Refreshed before activation, so the first paint already shows the marker's name and bounds.
  Refresh();
  SetActive(true);
}

void TMarker::Refresh() {
  TDataMarker* M = DataMarker();
  if (!M) return;
  SetCaption(ToQ(M->Name()));
  SetBounds({M->BoundLeft(), M->BoundRight()});
}

void TMarker::BoundChanged() {
  if (TDataMarker* M = DataMarker()) {
    TDataZone* Zone = OwnerZone(*M);
    const TMarkerBounds B = Bounds();
    // The tool already shows what it writes; only what the document makes of it comes back (below).
    FDataLink->Lock();
    try {
      M->SetBounds(B.Left, B.Right);
    } catch (...) {
      FDataLink->Unlock();
      Refresh();
      throw;
    }
    FDataLink->Unlock();
    // An undo entry is recorded only when an owning zone was found.
    if (Zone)
      if (TUndoManager* Undo = UndoManager()) Undo->Remember(Format(SMarkerBoundsChanged, Zone->Name()));
    // The zone keeps its marker inside its bounds: the tool shows the bounds it kept.
    Refresh();
  }
  // OnBoundChange is raised even when no marker is linked.
  TMarkerTool::BoundChanged();
}

}  // namespace vlx
