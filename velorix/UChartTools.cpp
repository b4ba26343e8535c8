/*
 * Helpers for the chart's drawing tools. ToolLayer finds or inserts a named buffered layer, and
 * PlotArea reads the main axis rect. DataRangePixels turns the bottom-axis data range into pixel x
 * bounds. It uses the extent kept by the chart window's plot when it has one, and walks the
 * visible plottables otherwise.
 */
#include "UChartTools.h"

#include "UCharterPlot.h"

#include <qcustomplot.h>

#include <algorithm>

namespace vlx {

QString ToolLayer(QCustomPlot& APlot, const char* AName, const char* ABelow) {
  const QString Name = QString::fromLatin1(AName);
  // An existing layer is reused as it is, wherever it sits.
  if (APlot.layer(Name)) return Name;
  QCPLayer* Below = APlot.layer(QString::fromLatin1(ABelow));
  // The layer goes above ABelow if it exists, else above "main", else above the current layer.
  if (!Below) Below = APlot.layer(QStringLiteral("main"));
  if (!Below) Below = APlot.currentLayer();
  APlot.addLayer(Name, Below, QCustomPlot::limAbove);
  if (QCPLayer* L = APlot.layer(Name)) L->setMode(QCPLayer::lmBuffered);
  return Name;
}

QRectF PlotArea(const QCustomPlot& APlot) {
  const QCPAxisRect* Rect = APlot.axisRect();
  if (!Rect) return {};
  const QRect R = Rect->rect();
  return QRectF(R.left(), R.top(), R.width(), R.height());
}

void DataRangePixels(const QCustomPlot& APlot, double& AMin, double& AMax) {
  QCPAxis* X = APlot.xAxis;
  if (!X) {
    AMin = AMax = 0;
    return;
  }
  bool Any = false;
  double Lo = 0, Hi = 0;
  if (const auto* Chart = dynamic_cast<const TCharterPlot*>(&APlot)) {
    // The chart window's plot keeps every series' extent: no walk over the points at each mouse move.
    double MinY = 0, MaxY = 0;
    Any = Chart->DataExtent(Lo, Hi, MinY, MaxY);
  } else {
    for (int I = 0; I < APlot.plottableCount(); ++I) {
      QCPAbstractPlottable* P = const_cast<QCustomPlot&>(APlot).plottable(I);
      if (!P || P->keyAxis() != X || !P->realVisibility()) continue;
      bool Found = false;
      const QCPRange Keys = P->getKeyRange(Found);
      if (!Found) continue;
      Lo = Any ? std::min(Lo, Keys.lower) : Keys.lower;
      Hi = Any ? std::max(Hi, Keys.upper) : Keys.upper;
      Any = true;
    }
  }
  // With no data anywhere, the axis's visible range is used instead.
  if (!Any) {
    Lo = X->range().lower;
    Hi = X->range().upper;
  }
  // The pixels are ordered afterwards, because a reversed axis maps the lower key to the larger
  // pixel.
  const double A = X->coordToPixel(Lo), B = X->coordToPixel(Hi);
  AMin = std::min(A, B);
  AMax = std::max(A, B);
}

}  // namespace vlx
