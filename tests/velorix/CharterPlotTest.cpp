// The chart widget, offscreen: plottables follow the series, clicks and the mouse reach the window,
// the curves shift, zoom and pan obey the fixed view, and the view saves as pictures.
#include "UCharterPlot.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace vlx::test {
namespace {

// A horizontal line at AY over x 0..10, in 11 points.
void FillFlat(TFastLineSeriesDL& ASeries, double AY) {
  // Keys 0, 1, …, 10 each paired with AY; SetPoints replaces the whole point set, so calling this
  // again on an attached series refills it in place.
  std::vector<double> X, Y;
  for (int I = 0; I <= 10; ++I) {
    X.push_back(I);
    Y.push_back(AY);
  }
  ASeries.SetPoints(X, Y);
}

// Locals of a test body are destroyed before the fixture, so series declared in a test detach from
// a still-living plot; only a test that resets Plot itself sees the plot go first.
class CharterPlotTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A fixed 600x400 size is what the saved and copied images are later compared against.
    Plot = std::make_unique<TCharterPlot>();
    Plot->resize(600, 400);
  }
  // Axes fitted and laid out, so that pixels and coordinates correspond.
  void Layout() {
    // FullView fits both axes to the data extent, and scaleRange then grows each range about its
    // centre: x 0..10 times 1.2 gives -1..11, and y 1..3 (centre 2) times 1.5 gives 0.5..3.5.
    Plot->FullView();
    // Some room around the data, so that no curve lies on the plot's edge.
    Plot->xAxis->scaleRange(1.2);
    Plot->yAxis->scaleRange(1.5);
    // The replot lays out the axis rect, so coordToPixel in PixelOf maps onto the drawn geometry
    // rather than a stale one.
    Plot->replot();
  }
  // A move with no button held, as the window system delivers it.
  void MoveTo(const QPoint& APos, Qt::MouseButtons AButtons = Qt::NoButton) {
    // A move event has no triggering button, so NoButton goes there; AButtons lists the held
    // buttons, which a drag passes as LeftButton. sendEvent delivers synchronously, so effects are
    // visible on return.
    QMouseEvent E(QEvent::MouseMove, APos, Plot->mapToGlobal(APos), Qt::NoButton, AButtons, Qt::NoModifier);
    QApplication::sendEvent(Plot.get(), &E);
  }
  QPoint PixelOf(double AX, double AY) const {
    // Rounded widget pixel of a data point on the main axes; it only matches the picture after a
    // layout or replot.
    return QPoint(qRound(Plot->xAxis->coordToPixel(AX)), qRound(Plot->yAxis->coordToPixel(AY)));
  }

  // Owned through unique_ptr so that a test can destroy the plot early with reset.
  std::unique_ptr<TCharterPlot> Plot;
};

TEST_F(CharterPlotTest, ShownAttachedSeriesHaveAPlottableThatSharesTheirPoints) {
  TFastLineSeriesDL A, B;
  FillFlat(A, 1);
  FillFlat(B, 3);
  A.SetChart(Plot.get());
  B.SetChart(Plot.get());
  // Two shown, attached series give two plottables, and the plottable's data pointer is the
  // series' own container, not a copy.
  EXPECT_EQ(Plot->plottableCount(), 2);
  ASSERT_NE(Plot->PlottableOf(A), nullptr);
  EXPECT_EQ(Plot->PlottableOf(A)->data(), A.Data());
  EXPECT_EQ(Plot->AttachedSeriesCount(), 2);

  // Hiding removes the plottable but not the attachment: plottableCount drops to 1 while
  // AttachedSeriesCount stays 2.
  B.SetShown(false);
  EXPECT_EQ(Plot->plottableCount(), 1);
  EXPECT_EQ(Plot->PlottableOf(B), nullptr);
  EXPECT_EQ(Plot->AttachedSeriesCount(), 2);
  B.SetShown(true);
  EXPECT_EQ(Plot->plottableCount(), 2);

  // Refilled in place: the plottable sees the new points without being told anything else.
  FillFlat(A, 5);
  // Because the container is shared, the first point already reads 5.
  EXPECT_EQ(Plot->PlottableOf(A)->data()->at(0)->value, 5);

  // Detaching with a null chart removes the plottable as well.
  B.SetChart(nullptr);
  EXPECT_EQ(Plot->plottableCount(), 1);
  {
    // A series destroyed while attached detaches itself: after the block both counts are back
    // down.
    TFastLineSeriesDL Short;
    Short.SetChart(Plot.get());
    EXPECT_EQ(Plot->plottableCount(), 2);
  }
  EXPECT_EQ(Plot->plottableCount(), 1);
  EXPECT_EQ(Plot->AttachedSeriesCount(), 1);

  // The plot going first lets its series go.
  Plot.reset();
  EXPECT_EQ(A.Chart(), nullptr);
}

TEST_F(CharterPlotTest, StyleMapsToPenAndMarks) {
  TFastLineSeriesDL Line, Marks;
  FillFlat(Line, 1);
  FillFlat(Marks, 2);
  // Style is set before attaching, so the plottable is created with it; the later setters must
  // update the existing plottable.
  Line.SetColor(SeriesColorUnprocessed);
  Line.SetPenWidth(2);
  Line.SetDashed(true);
  Marks.SetMarksOnly(true);
  Marks.SetColor(SeriesColorMarks);
  Line.SetChart(Plot.get());
  Marks.SetChart(Plot.get());
  const QCPCurve& L = *Plot->PlottableOf(Line);
  // Expected mapping: unprocessed colour is gray 128,128,128, processed is pure blue, marks are
  // black.
  EXPECT_EQ(L.pen().color(), QColor(128, 128, 128));
  EXPECT_EQ(L.pen().width(), 2);
  EXPECT_EQ(L.pen().style(), Qt::DashLine);
  EXPECT_EQ(L.lineStyle(), QCPCurve::lsLine);
  const QCPCurve& M = *Plot->PlottableOf(Marks);
  // Marks-only turns the line off and draws a 5-pixel cross at each point instead.
  EXPECT_EQ(M.lineStyle(), QCPCurve::lsNone);
  EXPECT_EQ(M.scatterStyle().shape(), QCPScatterStyle::ssCross);
  EXPECT_EQ(M.scatterStyle().size(), 5);
  EXPECT_EQ(M.scatterStyle().pen().color(), QColor(Qt::black));
  Line.SetColor(SeriesColorProcessed);
  Line.SetDashed(false);
  EXPECT_EQ(Plot->PlottableOf(Line)->pen().color(), QColor(0, 0, 255));
  EXPECT_EQ(Plot->PlottableOf(Line)->pen().style(), Qt::SolidLine);
}

TEST_F(CharterPlotTest, APressOnACurveReportsItsSeriesAndButton) {
  TFastLineSeriesDL A, B;
  FillFlat(A, 1);
  FillFlat(B, 3);
  A.SetChart(Plot.get());
  B.SetChart(Plot.get());
  Layout();
  std::vector<std::pair<TFastLineSeriesDL*, Qt::MouseButton>> Clicks;
  QObject::connect(Plot.get(), &TCharterPlot::seriesClicked,
                   [&](TFastLineSeriesDL* S, Qt::MouseButton AButton, QPoint) { Clicks.emplace_back(S, AButton); });
  // PixelOf(5, 3) lies on B and PixelOf(2, 1) on A; y 2 is midway between the lines and hits
  // neither, and the middle button is not reported even on a curve.
  QTest::mouseClick(Plot.get(), Qt::LeftButton, {}, PixelOf(5, 3));
  QTest::mouseClick(Plot.get(), Qt::RightButton, {}, PixelOf(2, 1));
  QTest::mouseClick(Plot.get(), Qt::LeftButton, {}, PixelOf(5, 2));  // between the lines
  QTest::mouseClick(Plot.get(), Qt::MiddleButton, {}, PixelOf(5, 3));
  ASSERT_EQ(Clicks.size(), 2u);
  EXPECT_EQ(Clicks[0], std::make_pair(&B, Qt::LeftButton));
  EXPECT_EQ(Clicks[1], std::make_pair(&A, Qt::RightButton));
  // A hidden curve cannot be hit.
  B.SetShown(false);
  QTest::mouseClick(Plot.get(), Qt::LeftButton, {}, PixelOf(5, 3));
  EXPECT_EQ(Clicks.size(), 2u);
}

TEST_F(CharterPlotTest, TheMouseOverACurveEntersItAndReportsCoordinates) {
  TFastLineSeriesDL A;
  FillFlat(A, 1);
  TFastLineSeriesDL Low;
  FillFlat(Low, -1);
  A.SetChart(Plot.get());
  // Low gives the data a vertical extent, so FullView yields a non-empty y range and y 0 lies
  // between the two lines.
  Low.SetChart(Plot.get());
  Layout();
  std::vector<std::string> Events;
  // Coordinates are ignored; "?" would show the callback firing for a series other than A.
  A.SetOnEnter([&](TFastLineSeriesDL& S, int, int) { Events.push_back(&S == &A ? "enter" : "?"); });
  A.SetOnLeave([&](TFastLineSeriesDL&) { Events.push_back("leave"); });
  std::vector<QPointF> Coordinates;
  QObject::connect(Plot.get(), &TCharterPlot::mouseCoordinates,
                   [&](double AX, double AY) { Coordinates.emplace_back(AX, AY); });
  // Two moves along A: only the first enters, the second stays inside, so a single "enter" is
  // recorded and the cursor becomes a pointing hand.
  MoveTo(PixelOf(4, 1));
  MoveTo(PixelOf(6, 1));
  EXPECT_EQ(Plot->cursor().shape(), Qt::PointingHandCursor);
  // y 0 is off A, so A is left and the cursor changes back.
  MoveTo(PixelOf(6, 0));
  EXPECT_NE(Plot->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(Events, (std::vector<std::string>{"enter", "leave"}));
  ASSERT_FALSE(Coordinates.empty());
  // The 0.05 tolerance covers rounding the coordinates to whole pixels in PixelOf.
  EXPECT_NEAR(Coordinates.back().x(), 6, 0.05);
  EXPECT_NEAR(Coordinates.back().y(), 0, 0.05);
  // Entered, then gone from the chart: it is left.
  MoveTo(PixelOf(3, 1));
  // Detaching while entered must still report the leave, or the series would stay marked entered.
  A.SetChart(nullptr);
  EXPECT_EQ(Events.back(), "leave");
}

TEST_F(CharterPlotTest, TheAnnotationIsPlacedInPixelsAndTheHintIsKept) {
  std::vector<QString> Hints;
  QObject::connect(Plot.get(), &TCharterPlot::hintChanged, [&](const QString& AText) { Hints.push_back(AText); });
  Plot->SetHint("Run A c1");
  EXPECT_EQ(Plot->Hint(), "Run A c1");
  // The annotation takes widget pixels, not data coordinates, so its position reads back exactly
  // 110,30.
  Plot->ShowAnnotation("Run A c1", 110, 30);
  ASSERT_TRUE(Plot->Annotation()->visible());
  EXPECT_EQ(Plot->Annotation()->text(), "Run A c1");
  EXPECT_EQ(Plot->Annotation()->position->pixelPosition(), QPointF(110, 30));
  Plot->HideAnnotation();
  EXPECT_FALSE(Plot->Annotation()->visible());
  // Only SetHint emits hintChanged; showing and hiding the annotation leave the hint and the
  // signal alone.
  EXPECT_EQ(Hints, std::vector<QString>{"Run A c1"});
}

TEST_F(CharterPlotTest, CurvesShiftRaisesEachDepthByAShareOfTheDataHeight) {
  TFastLineSeriesDL Front, Back;
  FillFlat(Front, 0);
  FillFlat(Back, 10);
  // Back at Z order 2 is depth 2; Front at 0 is never shifted. The data height is 10, from y 0 to
  // y 10.
  Back.SetZOrder(2);
  Front.SetChart(Plot.get());
  Back.SetChart(Plot.get());
  struct TCase {
    int Shift;
    double Tilt;
  };
  // The cases show the tilt is the distance of the angle from 0 degrees, capped at 90: 343 and -17
  // give 17, 360 gives 0, 270 gives 90, and 200 (160 away) is capped at 90.
  for (const TCase& C : std::vector<TCase>{{343, 17}, {17, 17}, {360, 0}, {0, 0}, {270, 90}, {200, 90}, {-17, 17}}) {
    SCOPED_TRACE(C.Shift);
    Plot->SetCurvesShift(true, C.Shift);
    // Offset is depth times data height times tilt over 360; for 343 that is 2 * 10 * 17 / 360 ≈
    // 0.944.
    const double Offset = 2 * 10 * C.Tilt / 360;
    EXPECT_DOUBLE_EQ(Plot->ShiftOffset(2), Offset);
    EXPECT_DOUBLE_EQ(Plot->ShiftOffset(0), 0);
    // Back's plottable therefore holds a shifted copy, while its series keeps the unshifted
    // values.
    EXPECT_DOUBLE_EQ(Plot->PlottableOf(Back)->data()->at(3)->value, 10 + Offset);
    // The front is drawn from the series' own points; the series' points stay as they are.
    EXPECT_EQ(Plot->PlottableOf(Front)->data(), Front.Data());
    EXPECT_DOUBLE_EQ(Back.Data()->at(3)->value, 10);
    // The extent is taken over what is drawn, so the shifted copy raises MaxY.
    double MinX, MaxX, MinY, MaxY;
    ASSERT_TRUE(Plot->DataExtent(MinX, MaxX, MinY, MaxY));
    EXPECT_DOUBLE_EQ(MaxY, 10 + Offset);
  }
  Plot->SetCurvesShift(true, 343);
  // Refilled while shifted: the shifted copy follows.
  FillFlat(Back, 4);
  EXPECT_DOUBLE_EQ(Plot->PlottableOf(Back)->data()->at(0)->value, 4 + Plot->ShiftOffset(2));
  // Turning the shift off puts the series' own container back under the plottable and makes every
  // offset zero.
  Plot->SetCurvesShift(false, 343);
  EXPECT_EQ(Plot->PlottableOf(Back)->data(), Back.Data());
  EXPECT_EQ(Plot->ShiftOffset(2), 0);
}

TEST_F(CharterPlotTest, OnlyTheEditedCurvesAreDrawnAgainWhenOnlyTheirPointsChange) {
  TFastLineSeriesDL A, B;
  FillFlat(A, 1);
  FillFlat(B, 4);
  A.SetChart(Plot.get());
  B.SetChart(Plot.get());
  Layout();
  int FullDrawings = 0;
  // beforeReplot fires only on a full replot, so it counts full drawings and not single-layer
  // redraws.
  QObject::connect(Plot.get(), &QCustomPlot::beforeReplot, [&] { ++FullDrawings; });
  FillFlat(A, 2);
  EXPECT_EQ(Plot->PlottableOf(A)->layer(), Plot->EditedLayer());
  // The first Refresh after A moves to the edited layer is a full drawing.
  Plot->Refresh();
  EXPECT_EQ(FullDrawings, 1);
  // Again: only the edited layer is drawn, B is not.
  FillFlat(A, 3);
  Plot->Refresh();
  EXPECT_EQ(FullDrawings, 1);
  EXPECT_EQ(Plot->PlottableOf(A)->layer(), Plot->EditedLayer());
  EXPECT_NE(Plot->PlottableOf(B)->layer(), Plot->EditedLayer());
  EXPECT_EQ(Plot->PlottableOf(A)->data()->at(0)->value, 3);
  // A new colour is drawn in full.
  A.SetColor(SeriesColorUnprocessed);
  Plot->Refresh();
  EXPECT_EQ(FullDrawings, 2);

  // Many curves changing: the layer keeps the last few, the others go back.
  std::vector<std::unique_ptr<TFastLineSeriesDL>> More;
  // Each series is filled after attaching, so every one counts as an edit; the layer keeps at most
  // CharterEditedLayerLimit of them, the newest in and the oldest sent back.
  for (int I = 0; I < CharterEditedLayerLimit + 2; ++I) {
    More.push_back(std::make_unique<TFastLineSeriesDL>());
    More.back()->SetChart(Plot.get());
    FillFlat(*More.back(), 0.5 + I * 0.1);
  }
  int Edited = 0;
  for (auto& S : More) Edited += Plot->PlottableOf(*S)->layer() == Plot->EditedLayer() ? 1 : 0;
  EXPECT_LE(Edited, CharterEditedLayerLimit);
  EXPECT_EQ(Plot->PlottableOf(*More.back())->layer(), Plot->EditedLayer());
  EXPECT_NE(Plot->PlottableOf(*More.front())->layer(), Plot->EditedLayer());
}

TEST_F(CharterPlotTest, DenseLinesKeepTheirVerticalSpanInEveryColumnAndGapsStayOpen) {
  // A zig-zag between 0 and 1, many points to a pixel, with no points (NaN) over x 40..60.
  std::vector<double> X, Y;
  for (int I = 0; I <= 10000; ++I) {
    // Keys 0 to 100 in steps of 0.01 with y alternating 0 and 1: 10001 points over a few hundred
    // pixels, so dozens of points share a column.
    const double Key = I * 0.01;
    X.push_back(Key);
    // A NaN y leaves a gap; the line must not be drawn across x 40..60.
    Y.push_back(Key > 40 && Key < 60 ? std::nan("") : I % 2);
  }
  TFastLineSeriesDL Zig;
  Zig.SetPoints(X, Y);
  Zig.SetChart(Plot.get());
  // Explicit ranges replace Layout here; toPixmap at the widget's own size keeps PixelOf valid
  // inside the captured image.
  Plot->resize(300, 200);
  Plot->xAxis->setRange(-5, 105);
  Plot->yAxis->setRange(-0.5, 1.5);
  Plot->replot();
  const QImage Shot = Plot->toPixmap(300, 200).toImage();
  auto Coloured = [&](double AX, double AY) {
    const QPoint P = PixelOf(AX, AY);
    return Shot.pixelColor(P) == QColor(0, 0, 255);
  };
  for (double At : {2.0, 20.0, 38.0, 62.0, 80.0, 98.0}) {
    SCOPED_TRACE(At);
    // Middle, near-bottom and near-top pixels all being blue shows each column keeps the full 0..1
    // span; 1.3 lies above it.
    EXPECT_TRUE(Coloured(At, 0.5));
    EXPECT_TRUE(Coloured(At, 0.02));
    EXPECT_TRUE(Coloured(At, 0.98));
    EXPECT_FALSE(Coloured(At, 1.3));
  }
  // Inside the NaN gap the middle of the span must stay unpainted.
  for (double At : {45.0, 50.0, 55.0}) EXPECT_FALSE(Coloured(At, 0.5)) << At;
}

TEST_F(CharterPlotTest, APendingRelayoutRunsOnce) {
  EXPECT_FALSE(Plot->RelayoutPending());
  // RequestRelayout only marks the relayout; RunPendingRelayout performs it and clears the mark.
  Plot->RequestRelayout();
  EXPECT_TRUE(Plot->RelayoutPending());
  Plot->RunPendingRelayout();
  EXPECT_FALSE(Plot->RelayoutPending());
}

TEST_F(CharterPlotTest, ExtentCoversShownSeriesHoldingPoints) {
  double MinX, MaxX, MinY, MaxY;
  // With no series there is no extent, and DataExtent returns false.
  EXPECT_FALSE(Plot->DataExtent(MinX, MaxX, MinY, MaxY));
  TFastLineSeriesDL A, Hidden, Empty;
  A.SetPoints(std::vector<double>{1, 2, 4}, std::vector<double>{-1, 5, 2, 99});  // the extra y is not a point
  FillFlat(Hidden, 50);
  Hidden.SetShown(false);
  // Hidden is not shown and Empty has no points, so only A contributes to the count and the
  // extent.
  for (TFastLineSeriesDL* S : {&A, &Hidden, &Empty}) S->SetChart(Plot.get());
  EXPECT_EQ(Plot->ShownSeriesCount(), 1);
  ASSERT_TRUE(Plot->DataExtent(MinX, MaxX, MinY, MaxY));
  // The extent of A's three points: x from 1 to 4, y from -1 to 5 (the unpaired 99 is ignored).
  EXPECT_EQ((std::vector<double>{MinX, MaxX, MinY, MaxY}), (std::vector<double>{1, 4, -1, 5}));
  Plot->FullView();
  EXPECT_EQ(Plot->xAxis->range(), QCPRange(1, 4));
  EXPECT_EQ(Plot->yAxis->range(), QCPRange(-1, 5));
  // ZoomBy(2) halves each range about its centre: x 1..4 (centre 2.5, size 3) becomes 1.75..3.25,
  // y size 6 becomes 3.
  Plot->ZoomBy(2);
  EXPECT_DOUBLE_EQ(Plot->xAxis->range().lower, 1.75);
  EXPECT_DOUBLE_EQ(Plot->xAxis->range().upper, 3.25);
  EXPECT_DOUBLE_EQ(Plot->yAxis->range().size(), 3);
  // The zones' scale does not move.
  EXPECT_EQ(Plot->yAxis2->range(), QCPRange(0, 100));
}

TEST_F(CharterPlotTest, AFixedViewIgnoresTheWheelAndDrags) {
  TFastLineSeriesDL A;
  FillFlat(A, 1);
  A.SetChart(Plot.get());
  Layout();
  const QPoint Centre = Plot->axisRect()->rect().center();
  auto Wheel = [&] {
    // An angle delta of 120 is one wheel notch forward, which zooms in when the view is not fixed.
    QWheelEvent E(Centre, Plot->mapToGlobal(Centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(Plot.get(), &E);
  };
  auto Drag = [&] {
    QTest::mousePress(Plot.get(), Qt::LeftButton, {}, Centre);
    // The move carries the held left button so it is a drag, not a hover.
    MoveTo(Centre + QPoint(60, 40), Qt::LeftButton);
    QTest::mouseRelease(Plot.get(), Qt::LeftButton, {}, Centre + QPoint(60, 40));
  };
  const QCPRange X = Plot->xAxis->range(), Y = Plot->yAxis->range();
  Plot->SetFixedView(true);
  EXPECT_TRUE(Plot->FixedView());
  Wheel();
  Drag();
  // With the view fixed neither the wheel nor the drag changes either axis.
  EXPECT_EQ(Plot->xAxis->range(), X);
  EXPECT_EQ(Plot->yAxis->range(), Y);
  Plot->SetFixedView(false);
  Wheel();
  // Once free, the same notch narrows the x range, and the drag then pans away from the zoomed
  // range.
  EXPECT_LT(Plot->xAxis->range().size(), X.size());
  const QCPRange Zoomed = Plot->xAxis->range();
  Drag();
  EXPECT_NE(Plot->xAxis->range(), Zoomed);
}

TEST_F(CharterPlotTest, SaveViewWritesPngSvgAndPdfByExtensionAndCopiesToTheClipboard) {
  TFastLineSeriesDL A;
  FillFlat(A, 1);
  A.SetChart(Plot.get());
  Layout();
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  QString Error;
  // The upper-case extension must still select PNG, so the extension match ignores case.
  const QString Png = Dir.filePath("view.PNG");
  ASSERT_TRUE(Plot->SaveView(Png, &Error)) << Error.toStdString();
  QImage Image(Png);
  ASSERT_FALSE(Image.isNull());
  // The PNG is written at the widget's size.
  EXPECT_EQ(Image.size(), QSize(600, 400));

  const QString Svg = Dir.filePath("view.svg");
  ASSERT_TRUE(Plot->SaveView(Svg, &Error)) << Error.toStdString();
  QSvgRenderer Renderer(Svg);
  EXPECT_TRUE(Renderer.isValid());

  const QString Pdf = Dir.filePath("view.pdf");
  ASSERT_TRUE(Plot->SaveView(Pdf, &Error)) << Error.toStdString();
  QFile File(Pdf);
  ASSERT_TRUE(File.open(QIODevice::ReadOnly));
  // A PDF file starts with the bytes "%PDF".
  EXPECT_EQ(File.read(4), QByteArray("%PDF"));

  Plot->CopyViewToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(600, 400));

  // An unknown extension fails and the error message names the file.
  EXPECT_FALSE(Plot->SaveView(Dir.filePath("view.bmpx"), &Error));
  EXPECT_TRUE(Error.contains("view.bmpx"));
  // A path into a directory that does not exist fails with a non-empty error.
  EXPECT_FALSE(Plot->SaveView(Dir.filePath("missing/folder/view.png"), &Error));
  EXPECT_FALSE(Error.isEmpty());
}

}  // namespace
}  // namespace vlx::test
