// The marker of the active zone as a captioned bar along the bottom of the plot: the user drags the
// bar, or one of its ends by the grip there. TMarker binds the bar to a document marker and writes a
// drag back into it.
#pragma once

#include <qcustomplot.h>

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

namespace vlx {

class TDataLinkMarker;
class TDataMarker;

inline constexpr const char* SMarkerToolDescription = "Marker tool";
inline constexpr const char* SMarkerDefaultCaption = "Marker";
inline constexpr const char* SMarkerBoundsChanged = "%s marker bounds changed";

struct TMarkerBounds {
  double Left = 0;
  double Right = 0;
  friend bool operator==(const TMarkerBounds&, const TMarkerBounds&) = default;
};

class TMarkerTool;
using TMarkerToolEvent = std::function<void(TMarkerTool* ASender)>;

// Created on a chart, which owns it (a QObject child); deleting it earlier is fine too. Works on the
// chart's bottom axis (xAxis) and plot area (axisRect()).
class TMarkerTool : public QCPLayerable {
  Q_OBJECT

public:
  // The bar is never drawn narrower than this, and is hidden when the data range is narrower.
  static constexpr double MinWidth = 13;
  // The grip drawn at each end, and the band at each end that takes an end's drag.
  static constexpr double GripWidth = 3;
  static constexpr double GripHitWidth = 4;

  explicit TMarkerTool(QCustomPlot* APlot);
  ~TMarkerTool() override;

  static QString Description() { return QString::fromLatin1(SMarkerToolDescription); }

  const TMarkerBounds& Bounds() const { return FBounds; }
  // Equal bounds change nothing; others repaint.
  void SetBounds(const TMarkerBounds& AValue);
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& AValue);
  const QColor& Color() const { return FColor; }
  void SetColor(const QColor& AValue);
  const QColor& LinesColor() const { return FLinesColor; }
  void SetLinesColor(const QColor& AValue);
  // Pixels the bar is raised above the plot bottom.
  int Offset() const { return FOffset; }
  void SetOffset(int AValue);
  const QFont& Font() const { return FFont; }
  void SetFont(const QFont& AValue);
  // An inactive tool draws nothing and leaves the mouse to the chart; going inactive ends a drag.
  bool Active() const { return FActive; }
  void SetActive(bool AValue);

  // The bar as the chart shows it now (or as it is being dragged); empty when it is not shown.
  QRectF Position();
  // Whether the point (widget pixels) lies on the bar.
  bool Clicked(int AX, int AY);
  bool LeftMarked() const { return FLeftMarked; }
  bool RightMarked() const { return FRightMarked; }
  bool Dragging() const { return IDragging; }
  double AxisMin() const { return FAxisMin; }
  double AxisMax() const { return FAxisMax; }

  // Once at the end of a drag that changed the bounds.
  TMarkerToolEvent OnBoundChange;
  // A double click on the bar.
  TMarkerToolEvent OnDblClick;

protected:
  // Raises OnBoundChange; TMarker writes the document first.
  virtual void BoundChanged();

  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  void applyDefaultAntialiasingHint(QCPPainter* APainter) const override;
  void draw(QCPPainter* APainter) override;

private:
  bool MousePress(const QPointF& APos);
  bool MouseMove(const QPointF& APos, bool AButtonDown);
  bool MouseRelease();
  bool DoubleClick(const QPointF& APos);
  void ComputeDataRange();
  // The bar in pixels from the bounds (a bar being dragged keeps its own); false when it is hidden.
  bool Layout();
  // Which grip the point is over; repaints when that changed.
  void Mark(const QPointF& APos);
  // After a change of a property: one repaint of the whole chart when the events have been handled.
  void Repaint();
  // Under the mouse: the tool's own layer at once.
  void RepaintNow();

  TMarkerBounds FBounds;
  QString FCaption;
  QColor FColor;
  QColor FLinesColor;
  int FOffset = 0;
  QFont FFont;
  bool FActive = true;
  QRectF FPosition;
  bool FShown = false;
  double FAxisMin = 0, FAxisMax = 0;
  bool IDragging = false;
  bool IChanged = false;
  bool FLeftMarked = false;
  bool FRightMarked = false;
  bool FPressTaken = false;
  bool FCursorSet = false;
  // Where the drag started: the mouse, the bar's ends and the bounds.
  QPointF FOldPos;
  double FOldLeft = 0, FOldRight = 0;
  TMarkerBounds FOldBounds;
};

// The marker tool bound to a document marker: caption from its name, bounds from BoundLeft and
// BoundRight; a drag is written back with an undo state named after the marker's zone.
class TMarker : public TMarkerTool {
  Q_OBJECT

public:
  explicit TMarker(QCustomPlot* APlot);
  ~TMarker() override;

  // A marker binds (and activates) the tool; null unbinds it (inactive). A marker that is freed
  // unbinds it too.
  void SetDataLink(TDataMarker* AMarker);
  TDataMarker* DataMarker() const;
  TDataLinkMarker& DataLink() const { return *FDataLink; }

protected:
  void BoundChanged() override;

private:
  void Refresh();

  std::unique_ptr<TDataLinkMarker> FDataLink;
};

}  // namespace vlx
