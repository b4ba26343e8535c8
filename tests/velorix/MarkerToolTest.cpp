/*
 * These tests exercise the chart marker tool on the fixture's plot. The bar spans the marker's
 * bounds at the bottom of the plot: its end grips drag one bound, and its middle moves both bounds
 * together. Make gives each tool callbacks that record bound changes and double clicks, so a test
 * can count reports. MarkerBindingTest adds a document and checks that a TMarker linked to a
 * TDataMarker follows it, writes it back on release, and records an undo state only when the
 * marker belongs to a zone.
 */
#include "UMarkerTool.h"

#include "ToolPlotFixture.h"
#include "DocFixture.h"
#include "UDataMarkers.h"
#include "UDataZones.h"
#include "UUndoManager.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vlx::test {
namespace {

class MarkerToolTest : public TToolPlotTest {
protected:
  // Tools of this chart report through these.
  template <typename T>
  T* Make() {
    auto* Tool = new T(Plot.get());
    // Each recorded change is the tool's bounds at the moment of the report, so a test can compare
    // it with the final Bounds().
    Tool->OnBoundChange = [this](TMarkerTool* ATool) { Changes.push_back(ATool->Bounds()); };
    Tool->OnDblClick = [this](TMarkerTool*) { ++DoubleClicks; };
    return Tool;
  }

  // Converts a data x to a plot pixel through the plot's x axis, which places test clicks beside
  // the bar.
  double Px(double AX) const { return Plot->xAxis->coordToPixel(AX); }
  // The tests assume a scale of 23 pixels per data unit: a 23-pixel move shifts the bar by exactly
  // 1, and a 13-pixel width is 13/23 units.
  double Units(double APixels) const { return APixels / 23; }
  // Mouse events need whole pixels, so the bar's vertical centre is rounded to give a row that is
  // surely inside it.
  static int Middle(const QRectF& ABar) { return qRound(ABar.center().y()); }

  std::vector<TMarkerBounds> Changes;
  int DoubleClicks = 0;
};

// At 23 pixels per unit, 3..3.1 is 2.3 pixels and is widened to 13, and the inverted 3..2 also
// draws 13. 2..6 draws 4 × 23 = 92 pixels. A click one pixel inside the right edge hits the bar,
// and one two pixels past it misses.
TEST_F(MarkerToolTest, TheBarIsAtLeastThirteenPixelsWideAndHiddenOnNarrowerData) {
  TMarkerTool* Tool = Make<TMarkerTool>();
  EXPECT_EQ(Tool->Caption(), QStringLiteral("Marker"));
  EXPECT_EQ(Tool->Color(), QColor(Qt::black));
  struct TCase {
    double Left, Right, Width;
  };
  for (const TCase& C : {TCase{3, 3.1, 13}, TCase{3, 2, 13}, TCase{2, 6, 92}}) {
    SCOPED_TRACE(testing::Message() << C.Left << ".." << C.Right);
    Tool->SetBounds({C.Left, C.Right});
    const QRectF Bar = Tool->Position();
    EXPECT_DOUBLE_EQ(Bar.left(), Px(C.Left));
    EXPECT_NEAR(Bar.width(), C.Width, 1e-9);
    // At the bottom of the plot, raised by the offset.
    EXPECT_DOUBLE_EQ(Bar.bottom(), 290);
    EXPECT_TRUE(Tool->Clicked(qRound(Bar.right()) - 1, Middle(Bar)));
    EXPECT_FALSE(Tool->Clicked(qRound(Bar.right()) + 2, Middle(Bar)));
  }
  Tool->SetOffset(20);
  // A larger offset moves the bar up: 20 takes the bottom from 290 to 270.
  EXPECT_DOUBLE_EQ(Tool->Position().bottom(), 270);
  // Data 12.5 pixels wide: no bar.
  Graph->data()->clear();
  Graph->addData(0, 0.5);
  // Once the data spans only 12.5 pixels, the minimum 13-pixel bar cannot fit, so the tool draws
  // nothing and takes no clicks.
  Graph->addData(12.5 / 23, 0.5);
  EXPECT_TRUE(Tool->Position().isEmpty());
  EXPECT_FALSE(Tool->Clicked(qRound(Px(3)) + 5, 260));
}

// A grip is dragged from 3..3.2, which draws from 3 to 3 + W. The other end is pushed along so the
// bar stays W wide. For example, the left grip moved 46 pixels (2 units) gives 5..5+W. The clamps
// show the data runs from 0 to 10. Each drag gives exactly one report, which equals the final
// bounds, and the plot never sees a press.
TEST_F(MarkerToolTest, DraggingAnEndPushesTheOtherToKeepThirteenPixels) {
  TMarkerTool* Tool = Make<TMarkerTool>();
  struct TCase {
    const char* Name;
    bool LeftGrip;
    double DX;
    double Left, Right;
  };
  const double W = Units(13);
  // The right grip starts at the drawn edge 3 + W, not at 3.2. Moving it −46 pixels therefore puts
  // it at 1 + W and pushes the left end to 1. The same edge explains the 3 + W right bound when
  // the left grip is clamped at 0.
  for (const TCase& C : {TCase{"left end right", true, 46, 5, 5 + W}, TCase{"right end left", false, -46, 1, 1 + W},
                         TCase{"left end past the data", true, -115, 0, 3 + W}, TCase{"right end past the data", false, 230, 3, 10},
                         TCase{"left end past the data's end", true, 230, 10 - W, 10}}) {
    SCOPED_TRACE(C.Name);
    // A narrow marker: 0.2 apart, drawn 13 pixels wide.
    Tool->SetBounds({3, 3.2});
    Changes.clear();
    const QRectF Bar = Tool->Position();
    // The grip is taken one pixel inside the bar's end, so the press lands on that end rather than
    // outside the bar.
    const QPoint Grip(qRound(C.LeftGrip ? Bar.left() + 1 : Bar.right() - 1), Middle(Bar));
    Drag(Grip, Grip + QPoint(qRound(C.DX), 0));
    EXPECT_NEAR(Tool->Bounds().Left, C.Left, 1e-9);
    EXPECT_NEAR(Tool->Bounds().Right, C.Right, 1e-9);
    ASSERT_EQ(Changes.size(), 1u);
    EXPECT_EQ(Changes[0], Tool->Bounds());
  }
  EXPECT_EQ(PlotPresses, 0);
}

// A move keeps the bar's width of 4. Moving 2..6 by 23 pixels gives 3..7. A move of ±400 pixels
// (about 17 units) stops at the data's ends, leaving the left bound at 6 or 0.
TEST_F(MarkerToolTest, TheWholeBarMovesInsideTheDataWithItsWidth) {
  TMarkerTool* Tool = Make<TMarkerTool>();
  for (auto [DX, Left] : {std::pair{23, 3.0}, std::pair{400, 6.0}, std::pair{-400, 0.0}}) {
    SCOPED_TRACE(DX);
    Tool->SetBounds({2, 6});
    Changes.clear();
    const QRectF Bar = Tool->Position();
    const QPoint From = Bar.center().toPoint();
    QTest::mousePress(Plot.get(), Qt::LeftButton, {}, From);
    // Several moves, one report.
    QTest::mouseMove(Plot.get(), From + QPoint(DX / 2, 3));
    QTest::mouseMove(Plot.get(), From + QPoint(DX, 0));
    QTest::mouseRelease(Plot.get(), Qt::LeftButton, {}, From + QPoint(DX, 0));
    EXPECT_NEAR(Tool->Bounds().Left, Left, 1e-9);
    EXPECT_NEAR(Tool->Bounds().Right, Left + 4, 1e-9);
    EXPECT_EQ(Changes.size(), 1u);
  }
  // A press and release without moving changes nothing and reports nothing.
  Changes.clear();
  QTest::mouseClick(Plot.get(), Qt::LeftButton, {}, Tool->Position().center().toPoint());
  EXPECT_TRUE(Changes.empty());
  EXPECT_EQ(PlotPresses, 0);
  // Beside the bar the chart has the mouse.
  QTest::mouseClick(Plot.get(), Qt::LeftButton, {}, QPoint(qRound(Px(8)), 100));
  // A press beside the bar is passed on to the plot, unlike the presses on the bar above.
  EXPECT_EQ(PlotPresses, 1);
}

// Only a double click on the bar is reported; it does not count as a drag and changes no bounds.
// One beside the bar is not reported.
TEST_F(MarkerToolTest, ADoubleClickOnTheBarIsReportedAndDragsNothing) {
  TMarkerTool* Tool = Make<TMarkerTool>();
  Tool->SetBounds({2, 6});
  QTest::mouseDClick(Plot.get(), Qt::LeftButton, {}, Tool->Position().center().toPoint());
  EXPECT_EQ(DoubleClicks, 1);
  EXPECT_TRUE(Changes.empty());
  QTest::mouseDClick(Plot.get(), Qt::LeftButton, {}, QPoint(qRound(Px(8)), 100));
  EXPECT_EQ(DoubleClicks, 1);
}

TEST_F(MarkerToolTest, TheGripUnderTheMouseTurnsLime) {
  TMarkerTool* Tool = Make<TMarkerTool>();
  Tool->SetBounds({2, 6});
  const QRectF Bar = Tool->Position();
  // One pixel inside the bar's left end is the left grip.
  const QPoint LeftGrip(qRound(Bar.left()) + 1, Middle(Bar));
  Hover(LeftGrip);
  EXPECT_TRUE(Tool->LeftMarked());
  EXPECT_FALSE(Tool->RightMarked());
  Plot->replot();
  QImage Image = Plot->grab().toImage();
  EXPECT_EQ(Image.pixelColor(LeftGrip), QColor(0, 255, 0));
  EXPECT_EQ(Image.pixelColor(qRound(Bar.right()) - 2, Middle(Bar)), QColor(Qt::black));
  // The end's line runs dotted across the plot.
  auto DarkOnLine = [&](const QImage& AImage) {
    int Dark = 0;
    for (int Y = 60; Y < 80; ++Y) Dark += AImage.pixelColor(qRound(Bar.left()), Y) == QColor(Qt::black);
    return Dark;
  };
  EXPECT_GE(DarkOnLine(Image), 5);
  Hover(QPoint(qRound(Bar.center().x()), Middle(Bar)));
  EXPECT_FALSE(Tool->LeftMarked());
  Plot->replot();
  Image = Plot->grab().toImage();
  EXPECT_EQ(Image.pixelColor(LeftGrip), QColor(Qt::black));
  EXPECT_EQ(DarkOnLine(Image), 0);
}

// An inactive tool draws nothing: the plot's image matches the one taken after the tool is
// deleted, and it differs from the active image. Presses on it go to the plot and leave its bounds
// alone.
TEST_F(MarkerToolTest, AnInactiveToolDrawsAndTakesNothing) {
  TMarkerTool* Tool = Make<TMarkerTool>();
  Tool->SetBounds({2, 6});
  const QPoint Centre = Tool->Position().center().toPoint();
  Plot->replot();
  const QImage Active = Plot->grab().toImage();
  Tool->SetActive(false);
  EXPECT_TRUE(Tool->Position().isEmpty());
  Plot->replot();
  const QImage Inactive = Plot->grab().toImage();
  delete Tool;
  Plot->replot();
  EXPECT_EQ(Inactive, Plot->grab().toImage());
  EXPECT_NE(Active, Inactive);
  Tool = Make<TMarkerTool>();
  Tool->SetBounds({2, 6});
  Tool->SetActive(false);
  Drag(Centre, Centre + QPoint(23, 0));
  EXPECT_EQ(Tool->Bounds(), (TMarkerBounds{2, 6}));
  EXPECT_EQ(PlotPresses, 1);
}

// This fixture adds a document with one experiment and a zone from 1 to 9 on top of the tool
// fixture, and an undo manager to receive the states written by drags.
class MarkerBindingTest : public MarkerToolTest {
protected:
  void SetUp() override {
    MarkerToolTest::SetUp();
    SetUndoManager(std::make_unique<TUndoManager>());
    SetDataStore(MakeDocument({2}, 11, {{1, 9}}));
    Zone = CurrentDataStore()->Zones()->Items(0);
  }
  void TearDown() override {
    // The plot is reset first, while the document that its tools may link to still exists.
    Plot.reset();
    SetDataStore(nullptr);
    SetUndoManager(nullptr);
  }
  std::vector<std::string> UndoComments() const {
    std::vector<std::string> Out;
    for (int I = 0; I < UndoManager()->Count(); ++I) Out.push_back(UndoManager()->GetComment(I));
    return Out;
  }

  TDataZone* Zone = nullptr;
};

// Linking makes the tool active and copies the marker's name and bounds into it. Later changes to
// the marker update the tool without an OnBoundChange report. Unlinking drops the marker's link
// count to 0. Deleting the zone frees the marker, which clears the tool's link and makes it
// inactive.
TEST_F(MarkerBindingTest, TheToolFollowsTheDocumentMarker) {
  TMarker* Tool = Make<TMarker>();
  EXPECT_FALSE(Tool->Active());
  TDataMarker* M = Zone->Marker();
  Tool->SetDataLink(M);
  EXPECT_TRUE(Tool->Active());
  EXPECT_EQ(Tool->Caption().toStdString(), M->Name());
  EXPECT_EQ(Tool->Bounds(), (TMarkerBounds{M->BoundLeft(), M->BoundRight()}));
  M->SetBounds(3, 4);
  EXPECT_EQ(Tool->Bounds(), (TMarkerBounds{3, 4}));
  M->SetBoundRight(5);
  EXPECT_EQ(Tool->Bounds(), (TMarkerBounds{3, 5}));
  M->SetName("Peak");
  EXPECT_EQ(Tool->Caption(), QStringLiteral("Peak"));
  EXPECT_TRUE(Changes.empty());
  Tool->SetDataLink(nullptr);
  EXPECT_FALSE(Tool->Active());
  EXPECT_EQ(M->DataLinkCount(), 0);
  // Freed with its zone, the marker takes the binding with it.
  Tool->SetDataLink(M);
  CurrentDataStore()->Zones()->Delete(0);
  EXPECT_EQ(Tool->DataMarker(), nullptr);
  EXPECT_FALSE(Tool->Active());
}

// A 23-pixel move shifts 3..5 to 4..6 and writes it once, on release, with one undo state.
// Dragging 200 pixels further is held by the zone's right bound 9, and the tool is then set back
// to the marker's 9.
TEST_F(MarkerBindingTest, ADragWritesTheMarkerWithOneUndoState) {
  TMarker* Tool = Make<TMarker>();
  Zone->Marker()->SetBounds(3, 5);
  Tool->SetDataLink(Zone->Marker());
  const QPoint From = Tool->Position().center().toPoint();
  QTest::mousePress(Plot.get(), Qt::LeftButton, {}, From);
  QTest::mouseMove(Plot.get(), From + QPoint(10, 0));
  QTest::mouseMove(Plot.get(), From + QPoint(23, 0));
  // Nothing is written before the release.
  EXPECT_EQ(Zone->Marker()->BoundLeft(), 3);
  QTest::mouseRelease(Plot.get(), Qt::LeftButton, {}, From + QPoint(23, 0));
  EXPECT_NEAR(Zone->Marker()->BoundLeft(), 4, 1e-9);
  EXPECT_NEAR(Zone->Marker()->BoundRight(), 6, 1e-9);
  EXPECT_EQ(UndoComments(), std::vector<std::string>{"Zone 1 marker bounds changed"});
  EXPECT_EQ(Changes.size(), 1u);
  // Past the end of the data the zone's own right bound (9) holds the marker; the bar shows that.
  const QPoint Again = Tool->Position().center().toPoint();
  Drag(Again, Again + QPoint(200, 0));
  EXPECT_DOUBLE_EQ(Zone->Marker()->BoundRight(), 9);
  EXPECT_DOUBLE_EQ(Tool->Bounds().Right, 9);
  EXPECT_EQ(UndoComments().size(), 2u);
}

// A marker that belongs to no zone still takes the dragged bounds, moved one unit left to 2..4,
// but no undo state is recorded.
TEST_F(MarkerBindingTest, AMarkerOfNoZoneIsWrittenWithoutAnUndoState) {
  TDataMarker Loose;
  Loose.SetBounds(3, 5);
  TMarker* Tool = Make<TMarker>();
  Tool->SetDataLink(&Loose);
  const QPoint From = Tool->Position().center().toPoint();
  Drag(From, From + QPoint(-23, 0));
  EXPECT_NEAR(Loose.BoundLeft(), 2, 1e-9);
  EXPECT_NEAR(Loose.BoundRight(), 4, 1e-9);
  EXPECT_TRUE(UndoComments().empty());
  // The marker lives on the stack, so the link is dropped before it goes out of scope while the
  // tool still exists.
  Tool->SetDataLink(nullptr);
}

}  // namespace
}  // namespace vlx::test
