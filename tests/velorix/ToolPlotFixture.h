// The chart the zone and marker tool tests draw on, and the mouse gestures they drive it with.
#pragma once

#include <qcustomplot.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vlx::test {

// A chart of known geometry: plot area 460 x 250 pixels from (30, 40), the bottom axis from -5 to 15
// (23 pixels a unit) and one curve with data from 0 to 10 (pixels 145 to 375). PlotPresses counts the
// presses that reach the chart itself (those the tools do not take).
class TToolPlotTest : public ::testing::Test {
protected:
  void SetUp() override {
    Plot = std::make_unique<QCustomPlot>();
    Plot->resize(500, 300);
    Plot->axisRect()->setAutoMargins(QCP::msNone);
    Plot->axisRect()->setMargins(QMargins(30, 40, 10, 10));
    Plot->xAxis->setRange(-5, 15);
    Plot->yAxis->setRange(0, 1);
    Plot->setInteractions(QCP::iRangeDrag);
    Graph = Plot->addGraph();
    for (int X = 0; X <= 10; ++X) Graph->addData(X, 0.95);
    QObject::connect(Plot.get(), &QCustomPlot::mousePress, [this] { ++PlotPresses; });
    Plot->show();
    Plot->replot();
  }

  void Drag(QPoint AFrom, QPoint ATo) {
    QTest::mousePress(Plot.get(), Qt::LeftButton, {}, AFrom);
    QTest::mouseMove(Plot.get(), ATo);
    QTest::mouseRelease(Plot.get(), Qt::LeftButton, {}, ATo);
  }

  // The mouse moved there without a button.
  void Hover(QPoint APos) {
    QMouseEvent Move(QEvent::MouseMove, APos, Plot->mapToGlobal(APos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Plot.get(), &Move);
  }

  std::unique_ptr<QCustomPlot> Plot;
  QCPGraph* Graph = nullptr;
  int PlotPresses = 0;
};

}  // namespace vlx::test
