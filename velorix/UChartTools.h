// What the chart's drawing tools (zones, marker) share: their layers, the plot area and the data range.
#pragma once

#include <QRectF>
#include <QString>

class QCustomPlot;

namespace vlx {

// The name of the tool layer AName, created when missing right above the layer ABelow (or "main"
// when that does not exist yet). Tool layers are buffered: a tool repaints without the curves being
// drawn again.
QString ToolLayer(QCustomPlot& APlot, const char* AName, const char* ABelow);
// The plot area of the main axis rect in widget pixels, right and bottom where the axes put the
// upper ends of their ranges.
QRectF PlotArea(const QCustomPlot& APlot);
// The pixel x range of the data of the visible plottables on the bottom axis; the axis's visible
// range when none of them holds data.
void DataRangePixels(const QCustomPlot& APlot, double& AMin, double& AMax);

}  // namespace vlx
