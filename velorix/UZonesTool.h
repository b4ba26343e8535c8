// The zones of the whole-curve view as coloured bands over the curves: the user drags a band by its
// caption (moving it sideways and its caption up or down) or drags one of its edges. The tool draws on
// a layer of its own above the curves and takes the mouse presses it uses before the chart sees them.
#pragma once

#include <qcustomplot.h>

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace vlx {

inline constexpr const char* SZonesToolDescription = "Zones Tool";
inline constexpr const char* SZonesToolIndexOutOfBounds = "Index %d out bounds %d..%d";

// The document keeps a zone colour as 0x00BBGGRR; -1 and 0 mean "no colour" (an invalid QColor).
QColor ZoneColorToQColor(int32_t AColor);
// An invalid colour gives -1; black is 0, which the document reads as "no colour".
int32_t QColorToZoneColor(const QColor& AColor);

// One zone as the tool knows it.
struct TZoneType {
  double LeftBound = 0;
  double RightBound = 0;
  // Caption height in percent of the band height: 0 at the bottom, 100 at the top.
  double VertPos = 50;
  QString Caption;
  QColor Color;
  // The zone exists in the document (as opposed to one added while the zones are being edited).
  bool OldZone = false;
};

// A zone with where it lies on the screen (widget pixels).
struct TZoneRect {
  TZoneType ZoneExt;
  QRectF ZRect;     // the visible part of the band
  QRectF TextRect;  // the caption; empty when the caption lies wholly outside the plot
  double LeftLine = 0;
  double RightLine = 0;
  bool OnScreen = false;
};

class TZonesTool;
using TZoneChangedEvent = std::function<void(TZonesTool* ASender, int AIndex)>;

// Created on a chart, which owns it (a QObject child); deleting it earlier is fine too. Works on the
// chart's bottom axis (xAxis) and plot area (axisRect()).
class TZonesTool : public QCPLayerable {
  Q_OBJECT

public:
  explicit TZonesTool(QCustomPlot* APlot);
  ~TZonesTool() override;

  static QString Description() { return QString::fromLatin1(SZonesToolDescription); }

  int Count() const { return static_cast<int>(FZones.size()); }
  // Raises ERangeError "Index %d out bounds %d..%d" for an index outside 0 .. Count - 1.
  const TZoneType& Zones(int AIndex) const;
  // Out of range: nothing happens.
  void SetZones(int AIndex, const TZoneType& AZone);
  // Answers the new zone's index.
  int Add(const TZoneType& AZone);
  // An index beyond the end appends; a negative one does nothing.
  void Insert(int AIndex, const TZoneType& AZone);
  // Out of range: nothing happens. The selection follows the zone it marked, or is cleared with it.
  void Delete(int AIndex);
  // Also clears the selection and any drag in progress.
  void Clear();

  // The zone's screen geometry as the chart shows it now (or as it is being dragged); raises as Zones.
  TZoneRect ZoneRect(int AIndex);

  // -1 when no zone is selected.
  int Selected() const { return ISelected; }
  bool Dragging() const { return IDragging; }
  bool Resizing() const { return IResizing; }

  // Pixels (Manhattan) the mouse may wander between press and release of a click.
  static constexpr double ClickJitter = 2;

  uint16_t LineTolerance() const { return FLineTolerance; }
  void SetLineTolerance(uint16_t AValue) { FLineTolerance = AValue; }
  bool AllowMove() const { return FAllowMove; }
  void SetAllowMove(bool AValue) { FAllowMove = AValue; }
  // While set, zones of the document (OldZone) can be neither dragged nor resized (clicks still count).
  bool FixOldZones() const { return FFixOldZones; }
  void SetFixOldZones(bool AValue) { FFixOldZones = AValue; }
  const QFont& Font() const { return FFont; }
  void SetFont(const QFont& AValue);
  // An inactive tool draws nothing and leaves the mouse to the chart; going inactive ends a drag.
  bool Active() const { return FActive; }
  void SetActive(bool AValue);

  // After a drag or resize that moved the mouse; the zone holds its new bounds and caption height.
  TZoneChangedEvent OnChange;
  // After a press on a caption released without moving.
  TZoneChangedEvent OnClick;

  // The pixel x range of the data of the visible plottables on the bottom axis (the axis's visible
  // range when none holds data).
  double AxisMin() const { return FAxisMin; }
  double AxisMax() const { return FAxisMax; }

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  void applyDefaultAntialiasingHint(QCPPainter* APainter) const override;
  void draw(QCPPainter* APainter) override;

private:
  bool MousePress(const QPointF& APos);
  bool MouseMove(const QPointF& APos);
  bool MouseRelease();
  void HoverCursor(const QPointF& APos);
  // Hit test in the order the zones are drawn from the top (the selected zone, then last to first),
  // all captions before any edge. Answers the zone, and whether its caption (else which edge) was
  // hit; -1 for nothing.
  int HitTest(const QPointF& APos, bool& ACaption, bool& ALeftEdge) const;
  bool CanMove(int AIndex) const;
  void ComputeDataRange();
  // Screen geometry of every zone; a zone being dragged keeps its own.
  void Layout();
  void LayoutZone(int AIndex);
  // Band and caption of a zone from its edges and the top its caption asks for; answers the top the
  // caption takes inside the band (also when the caption lies outside the plot and is not drawn).
  double PlaceCaption(int AIndex, double ATextTop);
  QFont CaptionFont(int AIndex) const;
  void DrawZone(QCPPainter* APainter, int AIndex) const;
  void EndDrag();
  // After a change of the zones: one repaint of the whole chart when the events have been handled.
  void Repaint();
  // During a drag: the tool's own layer at once.
  void RepaintNow();

  std::vector<TZoneRect> FZones;
  uint16_t FLineTolerance = 4;
  int ISelected = -1;
  bool IDragging = false;
  bool IResizing = false;
  bool ILeftMove = false;
  bool IMoved = false;
  // The press took the mouse: the chart hears nothing until its release.
  bool FPressTaken = false;
  QPointF FPressPos;
  // The dragged zone's edges and caption top at the press, its caption top now (kept also while the
  // caption is not drawn), and the resize line.
  double FOldLeft = 0, FOldRight = 0, FOldTextTop = 0;
  double FDragTextTop = 0;
  double FOldLine = 0;
  double FAxisMin = 0, FAxisMax = 0;
  bool FAllowMove = true;
  bool FFixOldZones = true;
  bool FActive = true;
  bool FCursorSet = false;
  QFont FFont;
};

}  // namespace vlx
