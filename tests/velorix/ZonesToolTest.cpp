#include "UZonesTool.h"

#include "ToolPlotFixture.h"
#include "UMath.h"
#include "UQtUtils.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vlx::test {
namespace {

class ZonesToolTest : public TToolPlotTest {
protected:
  void SetUp() override {
    TToolPlotTest::SetUp();
    Tool = new TZonesTool(Plot.get());
    Tool->OnChange = [this](TZonesTool*, int AIndex) { Changes.push_back(AIndex); };
    Tool->OnClick = [this](TZonesTool*, int AIndex) { Clicks.push_back(AIndex); };
  }

  static TZoneType Zone(double ALeft, double ARight, const char* ACaption, bool AOld = false, double AVertPos = 50) {
    TZoneType Z;
    Z.LeftBound = ALeft;
    Z.RightBound = ARight;
    Z.VertPos = AVertPos;
    Z.Caption = QString::fromLatin1(ACaption);
    Z.Color = QColor(255, 0, 0);
    Z.OldZone = AOld;
    return Z;
  }

  int Px(double AX) const { return qRound(Plot->xAxis->coordToPixel(AX)); }
  QPoint Caption(int AIndex) { return Tool->ZoneRect(AIndex).TextRect.center().toPoint(); }
  // A point on the band below the caption.
  int BandY() const { return 260; }

  TZonesTool* Tool = nullptr;  // owned by the chart
  std::vector<int> Changes, Clicks;
};

TEST_F(ZonesToolTest, DraggingACaptionMovesTheZoneInsideTheDataRange) {
  struct TCase {
    int DX;
    double Left, Right;
  };
  // One unit is 23 pixels; the data run from 0 to 10.
  for (const TCase& C : {TCase{23, 3, 5}, TCase{-46, 0, 2}, TCase{200, 8, 10}, TCase{-300, 0, 2}}) {
    SCOPED_TRACE(C.DX);
    Tool->Clear();
    Tool->Add(Zone(2, 4, "Zone 1"));
    Changes.clear();
    const QPoint From = Caption(0);
    Drag(From, From + QPoint(C.DX, 0));
    EXPECT_NEAR(Tool->Zones(0).LeftBound, C.Left, 1e-9);
    EXPECT_NEAR(Tool->Zones(0).RightBound, C.Right, 1e-9);
    EXPECT_EQ(Changes, std::vector<int>{0});
    EXPECT_TRUE(Clicks.empty());
    EXPECT_FALSE(Tool->Dragging());
  }
  // The chart neither saw the presses nor panned.
  EXPECT_EQ(PlotPresses, 0);
  EXPECT_DOUBLE_EQ(Plot->xAxis->range().lower, -5);
}

TEST_F(ZonesToolTest, AZoneWiderThanTheDataIsClippedToItWithItsCaptionCentred) {
  Tool->Add(Zone(-2, 12, "Wide"));
  const QPoint From = Caption(0);
  Drag(From, From + QPoint(5, 0));
  EXPECT_NEAR(Tool->Zones(0).LeftBound, 0, 1e-9);
  EXPECT_NEAR(Tool->Zones(0).RightBound, 10, 1e-9);
  EXPECT_NEAR(Tool->ZoneRect(0).TextRect.center().x(), (Px(0) + Px(10)) / 2.0, 0.5);
  EXPECT_EQ(Changes, std::vector<int>{0});
}

TEST_F(ZonesToolTest, ACaptionClickWithoutMovingIsAClickAndNoChange) {
  Tool->Add(Zone(2, 4, "Zone 1"));
  Tool->Add(Zone(6, 8, "Zone 2"));
  const TZoneType Before = Tool->Zones(1);
  QTest::mouseClick(Plot.get(), Qt::LeftButton, {}, Caption(1));
  EXPECT_EQ(Clicks, std::vector<int>{1});
  EXPECT_TRUE(Changes.empty());
  EXPECT_EQ(Tool->Selected(), 1);
  EXPECT_EQ(Tool->Zones(1).LeftBound, Before.LeftBound);
  EXPECT_EQ(Tool->Zones(1).RightBound, Before.RightBound);
  EXPECT_EQ(Tool->Zones(1).VertPos, Before.VertPos);
  EXPECT_EQ(PlotPresses, 0);
}

TEST_F(ZonesToolTest, DraggingAnEdgeResizesBetweenTheDataLimitAndTheOtherEdge) {
  struct TCase {
    const char* Name;
    double Edge;  // the edge pressed (2 px inside the tolerance)
    double To;
    double Left, Right;
  };
  for (const TCase& C : {TCase{"right edge out", 4, 6, 2, 6}, TCase{"left edge in", 2, 3, 3, 4},
                         TCase{"left edge past the data", 2, -3, 0, 4}, TCase{"right edge past the data", 4, 14, 2, 10},
                         TCase{"right edge past the left one", 4, 1, 2, 2}}) {
    SCOPED_TRACE(C.Name);
    Tool->Clear();
    Tool->Add(Zone(2, 4, "Zone 1"));
    Changes.clear();
    Drag(QPoint(Px(C.Edge) + 2, BandY()), QPoint(Px(C.To), BandY()));
    // The edge that was not dragged keeps its value exactly.
    if (C.Edge == 2) EXPECT_EQ(Tool->Zones(0).RightBound, 4);
    else EXPECT_EQ(Tool->Zones(0).LeftBound, 2);
    EXPECT_NEAR(Tool->Zones(0).LeftBound, C.Left, 1e-9);
    EXPECT_NEAR(Tool->Zones(0).RightBound, C.Right, 1e-9);
    EXPECT_EQ(Tool->Zones(0).VertPos, 50);
    EXPECT_EQ(Changes, std::vector<int>{0});
    EXPECT_TRUE(Clicks.empty());
  }
  EXPECT_EQ(PlotPresses, 0);
}

TEST_F(ZonesToolTest, EdgesFartherThanTheToleranceOrOffTheBandAreNotTaken) {
  Tool->Add(Zone(2, 4, "Zone 1"));
  // 5 pixels beside the edge, and above the plot area on the edge.
  for (QPoint P : {QPoint(Px(4) + 5, BandY()), QPoint(Px(4), 30)}) {
    QTest::mousePress(Plot.get(), Qt::LeftButton, {}, P);
    EXPECT_FALSE(Tool->Resizing());
    QTest::mouseRelease(Plot.get(), Qt::LeftButton, {}, P);
  }
  EXPECT_EQ(PlotPresses, 2);
  EXPECT_TRUE(Changes.empty());
}

TEST_F(ZonesToolTest, OldZonesStayWhereTheyAreWhileFixed) {
  struct TCase {
    bool Fix, Old, Moves;
  };
  for (const TCase& C : {TCase{true, true, false}, TCase{true, false, true}, TCase{false, true, true}}) {
    SCOPED_TRACE(testing::Message() << "fix " << C.Fix << " old " << C.Old);
    Tool->Clear();
    // A drag the tool leaves to the chart pans it.
    Plot->xAxis->setRange(-5, 15);
    Plot->replot();
    Tool->SetFixOldZones(C.Fix);
    Tool->Add(Zone(2, 4, "Zone 1", C.Old));
    Changes.clear();
    Clicks.clear();
    PlotPresses = 0;
    const QPoint From = Caption(0);
    Drag(From, From + QPoint(23, 0));
    // The right edge, where the first drag left it.
    const int Edge = Px(C.Moves ? 5 : 4) + 1;
    Drag(QPoint(Edge, BandY()), QPoint(Px(7), BandY()));
    if (C.Moves) {
      EXPECT_NEAR(Tool->Zones(0).LeftBound, 3, 1e-9);
      EXPECT_NEAR(Tool->Zones(0).RightBound, 7, 1e-9);
      EXPECT_EQ(Changes, (std::vector<int>{0, 0}));
      EXPECT_EQ(PlotPresses, 0);
    } else {
      EXPECT_EQ(Tool->Zones(0).LeftBound, 2);
      EXPECT_EQ(Tool->Zones(0).RightBound, 4);
      EXPECT_TRUE(Changes.empty());
      // The caption is still taken (and selects the zone); the fixed edge goes to the chart, which pans.
      EXPECT_EQ(Tool->Selected(), 0);
      EXPECT_EQ(PlotPresses, 1);
      EXPECT_NE(Plot->xAxis->range().lower, -5);
    }
    EXPECT_TRUE(Clicks.empty());
  }
}

TEST_F(ZonesToolTest, TheSelectedZoneIsHitFirstThenTheLastToTheFirst) {
  // Two captions overlapping by most of their width: zone 1's lies 6 pixels right of zone 0's.
  Tool->Add(Zone(2, 6, "Zone A"));
  Tool->Add(Zone(2 + 12.0 / 23, 6 + 12.0 / 23, "Zone B"));
  const QRectF A = Tool->ZoneRect(0).TextRect, B = Tool->ZoneRect(1).TextRect;
  ASSERT_TRUE(A.intersects(B));
  const QPoint Both = A.intersected(B).center().toPoint();
  const QPoint OnlyA(qRound(A.left()) + 2, qRound(A.center().y()));
  ASSERT_FALSE(B.contains(OnlyA));
  QTest::mouseClick(Plot.get(), Qt::LeftButton, {}, Both);
  QTest::mouseClick(Plot.get(), Qt::LeftButton, {}, OnlyA);
  QTest::mouseClick(Plot.get(), Qt::LeftButton, {}, Both);
  EXPECT_EQ(Clicks, (std::vector<int>{1, 0, 0}));
  // Edges likewise: a press between two right edges 3 pixels apart reaches zone B (the last) first,
  // and zone A once it is selected.
  Tool->Clear();
  Clicks.clear();
  Tool->Add(Zone(2, 4, "Zone A"));
  Tool->Add(Zone(1, 4 + 3.0 / 23, "Zone B"));
  const QPoint Edges(Px(4) + 1, BandY());
  QTest::mousePress(Plot.get(), Qt::LeftButton, {}, Edges);
  EXPECT_TRUE(Tool->Resizing());
  EXPECT_EQ(Tool->Selected(), 1);
  QTest::mouseRelease(Plot.get(), Qt::LeftButton, {}, Edges);
  const QRectF CaptionA = Tool->ZoneRect(0).TextRect;
  const QPoint OnlyCaptionA(qRound(CaptionA.right()) - 2, qRound(CaptionA.center().y()));
  ASSERT_FALSE(Tool->ZoneRect(1).TextRect.contains(OnlyCaptionA));
  QTest::mouseClick(Plot.get(), Qt::LeftButton, {}, OnlyCaptionA);
  ASSERT_EQ(Tool->Selected(), 0);
  QTest::mousePress(Plot.get(), Qt::LeftButton, {}, Edges);
  EXPECT_TRUE(Tool->Resizing());
  EXPECT_EQ(Tool->Selected(), 0);
  QTest::mouseRelease(Plot.get(), Qt::LeftButton, {}, Edges);
  EXPECT_EQ(Clicks, std::vector<int>{0});
  EXPECT_TRUE(Changes.empty());
}

TEST_F(ZonesToolTest, ADragWithoutVerticalMovementKeepsTheCaptionHeight) {
  // Also a caption that is shown higher than asked, held inside the band.
  Tool->Add(Zone(2, 4, "Zone 0", false, 2));
  Tool->Add(Zone(6, 8, "Zone 1", false, 37.3));
  for (int I : {0, 1}) {
    const QPoint At = Caption(I);
    Drag(At, At + QPoint(23, 0));
  }
  EXPECT_EQ(Tool->Zones(0).VertPos, 2);
  EXPECT_EQ(Tool->Zones(1).VertPos, 37.3);
  // 25 pixels up are a tenth of the band's 250.
  const QPoint From = Caption(1);
  Drag(From, From + QPoint(0, -25));
  EXPECT_NEAR(Tool->Zones(1).VertPos, 47.3, 1e-9);
  EXPECT_EQ(Changes, (std::vector<int>{0, 1, 1}));
}

TEST_F(ZonesToolTest, IndexedAccessOutOfRange) {
  Tool->Add(Zone(2, 4, "Zone 1"));
  Tool->Add(Zone(6, 8, "Zone 2"));
  for (auto [Index, Text] : {std::pair{2, "Index 2 out bounds 0..1"}, std::pair{-1, "Index -1 out bounds 0..1"}}) {
    try {
      Tool->Zones(Index);
      ADD_FAILURE() << "no error for " << Index;
    } catch (const ERangeError& E) {
      EXPECT_STREQ(E.what(), Text);
    }
  }
  // Writes and deletions out of range change nothing; an insertion beyond the end appends.
  Tool->SetZones(2, Zone(0, 1, "Nowhere"));
  Tool->SetZones(-1, Zone(0, 1, "Nowhere"));
  Tool->Delete(2);
  Tool->Insert(-1, Zone(0, 1, "Nowhere"));
  ASSERT_EQ(Tool->Count(), 2);
  Tool->Insert(7, Zone(9, 10, "Zone 3"));
  ASSERT_EQ(Tool->Count(), 3);
  EXPECT_EQ(Tool->Zones(2).Caption, QStringLiteral("Zone 3"));
  // The selection follows its zone and goes with it.
  QTest::mouseClick(Plot.get(), Qt::LeftButton, {}, Caption(1));
  ASSERT_EQ(Tool->Selected(), 1);
  Tool->Insert(0, Zone(0, 1, "Zone 0"));
  EXPECT_EQ(Tool->Selected(), 2);
  Tool->Delete(0);
  EXPECT_EQ(Tool->Selected(), 1);
  Tool->Delete(1);
  EXPECT_EQ(Tool->Selected(), -1);
  Tool->Clear();
  EXPECT_EQ(Tool->Count(), 0);
  EXPECT_THROW(Tool->Zones(0), ERangeError);
}

TEST_F(ZonesToolTest, CursorsOverCaptionsAndEdges) {
  Tool->Add(Zone(2, 4, "Zone 1"));
  Hover(Caption(0));
  EXPECT_EQ(Plot->cursor().shape(), Qt::PointingHandCursor);
  Hover(QPoint(Px(2) - 3, BandY()));
  EXPECT_EQ(Plot->cursor().shape(), Qt::SizeHorCursor);
  Hover(QPoint(Px(8), BandY()));
  EXPECT_EQ(Plot->cursor().shape(), Qt::ArrowCursor);
  // An old zone's edge is no place to grab while old zones are fixed.
  Tool->SetZones(0, Zone(2, 4, "Zone 1", true));
  Hover(QPoint(Px(2) - 3, BandY()));
  EXPECT_EQ(Plot->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ZonesToolTest, BandsAreTintedWithTheZoneColour) {
  Tool->Add(Zone(2, 4, "Zone 1"));
  Plot->replot();
  const QImage Image = Plot->grab().toImage();
  const QColor Inside = Image.pixelColor(Px(3), BandY());
  const QColor Outside = Image.pixelColor(Px(6), BandY());
  // Red at 85 % transparency over the white background.
  EXPECT_EQ(Inside.red(), 255);
  EXPECT_NEAR(Inside.green(), 217, 3);
  EXPECT_NEAR(Inside.blue(), 217, 3);
  EXPECT_EQ(Outside, QColor(Qt::white));
  // Inactive: nothing drawn, nothing taken.
  Tool->SetActive(false);
  Plot->replot();
  EXPECT_EQ(Plot->grab().toImage().pixelColor(Px(3), BandY()), QColor(Qt::white));
  QTest::mouseClick(Plot.get(), Qt::LeftButton, {}, Caption(0));
  EXPECT_TRUE(Clicks.empty());
  EXPECT_EQ(PlotPresses, 1);
}

TEST(ZoneColorTest, DocumentColoursAndQtColours) {
  EXPECT_EQ(ZoneColorToQColor(0x00FF8040), QColor(0x40, 0x80, 0xFF));
  EXPECT_FALSE(ZoneColorToQColor(-1).isValid());
  EXPECT_FALSE(ZoneColorToQColor(0).isValid());
  EXPECT_EQ(QColorToZoneColor(QColor(0x40, 0x80, 0xFF)), 0x00FF8040);
  EXPECT_EQ(QColorToZoneColor(QColor()), -1);
  for (int32_t C : {0x000000FF, 0x00008000, 0x00C0C0C0, 0x00800080})
    EXPECT_EQ(QColorToZoneColor(ZoneColorToQColor(C)), C);
}

}  // namespace
}  // namespace vlx::test
