// The bindings of document curves to chart series, on a chart that only records what it is told.
#include "UCurveSeries.h"

#include "DocFixture.h"
#include "UDataAlgorithmsPre.h"
#include "UDataCurvePoints.h"
#include "UDataZones.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vlx::test {
namespace {

// Records what bindings ask of a chart, and fails the test on a second attach of one series, a
// detach of an unattached series, or a data or style notice for an unattached one.
class TRecordingChart : public TChart {
public:
  void AttachSeries(TFastLineSeriesDL& ASeries) override {
    EXPECT_TRUE(Attached.insert(&ASeries).second) << "attached twice";
    ++Attaches;
  }
  void DetachSeries(TFastLineSeriesDL& ASeries) override { EXPECT_EQ(Attached.erase(&ASeries), 1u) << "not attached"; }
  void SeriesDataChanged(TFastLineSeriesDL& ASeries) override {
    EXPECT_EQ(Attached.count(&ASeries), 1u) << "data of a series that is not attached";
    ++DataChanges[&ASeries];
  }
  void SeriesStyleChanged(TFastLineSeriesDL& ASeries) override {
    EXPECT_EQ(Attached.count(&ASeries), 1u) << "style of a series that is not attached";
  }
  void RequestRelayout() override { ++Relayouts; }
  std::string Hint() const override { return HintText; }
  void SetHint(const std::string& AText) override { HintText = AText; }
  void ShowAnnotation(const std::string& AText, int AX, int AY) override {
    AnnotationShown = true;
    AnnotationText = AText;
    AnnotationX = AX;
    AnnotationY = AY;
  }
  void HideAnnotation() override { AnnotationShown = false; }

  // Sum of the data-change notices over all series.
  int TotalDataChanges() const {
    int N = 0;
    for (auto& [S, Count] : DataChanges) N += Count;
    return N;
  }
  // Attached series whose Shown flag is set; hidden series stay attached, so this can be less than
  // Attached.size().
  int ShownCount() const {
    int N = 0;
    for (TFastLineSeriesDL* S : Attached) N += S->Shown() ? 1 : 0;
    return N;
  }

  // Keyed by address; insert returning false is how a double attach is caught.
  std::set<TFastLineSeriesDL*> Attached;
  // Per-series count of SeriesDataChanged calls, cleared by tests to count from a point onward.
  std::map<TFastLineSeriesDL*, int> DataChanges;
  int Attaches = 0;
  int Relayouts = 0;
  std::string HintText;
  bool AnnotationShown = false;
  std::string AnnotationText;
  int AnnotationX = 0, AnnotationY = 0;
};

// Keys of the series' points in container order.
std::vector<double> XsOf(const TFastLineSeriesDL& ASeries) {
  std::vector<double> Out;
  for (auto It = ASeries.Data()->constBegin(); It != ASeries.Data()->constEnd(); ++It) Out.push_back(It->key);
  return Out;
}

// Values of the series' points in container order.
std::vector<double> YsOf(const TFastLineSeriesDL& ASeries) {
  std::vector<double> Out;
  for (auto It = ASeries.Data()->constBegin(); It != ASeries.Data()->constEnd(); ++It) Out.push_back(It->value);
  return Out;
}

std::vector<double> PointsY(const TDataCurvePointsXY& APoints) { return YOf(APoints); }

// One experiment of two curves of 10 points, one zone over x 2..7.
class CurveSeriesTest : public ::testing::Test {
protected:
  void SetUp() override {
    Doc = MakeDocument({2}, 10, {{2, 7}});
    // Names are set so that the hint of a curve reads as "Run A c1" or "Run A c2".
    Doc->ExpSource()->Items(0)->SetName("Run A");
    Curves()->Items(0)->SetName("c1");
    Curves()->Items(1)->SetName("c2");
  }
  TDataCurveSourceList* Curves(int AExp = 0) const { return Doc->ExpSource()->Items(AExp)->CurvesSource(); }
  TDataZone* Zone() const { return Doc->Zones()->Items(0); }
  TDataExpZoneList* ExpZones() const { return Zone()->ExpZoneList(); }
  TDataCurveZoneList* CurveZones(int AExp = 0) const { return ExpZones()->Items(AExp)->CurvesZone(); }

  std::unique_ptr<TDataStore> Doc;
  TRecordingChart Chart;
};

TEST_F(CurveSeriesTest, WholeCurveViewBindsEverySourceCurveToItsPoints) {
  TDataExpListSeries View;
  View.SetChart(&Chart);
  View.SetDataSource(Doc->ExpSource());
  ASSERT_EQ(View.Count(), 1);
  TDataCurveSourceSeriesList* Exp = View.GetExpCurves(0);
  ASSERT_NE(Exp, nullptr);
  EXPECT_EQ(View.GetExpCurves(1), nullptr);
  ASSERT_EQ(Exp->Count(), 2);
  EXPECT_EQ(Exp->GetCurve(2), nullptr);
  // The list's Z order is its experiment index, 0 here.
  EXPECT_EQ(Exp->ZOrder(), 0);
  // The view takes its line flags from the experiment list: original lines only.
  EXPECT_TRUE(View.OriginLinesVisible());
  EXPECT_FALSE(View.SmoothedLinesVisible());
  for (int C = 0; C < 2; ++C) {
    SCOPED_TRACE(C);
    TDataCurveSeries& B = *Exp->GetCurve(C);
    TDataCurveSource* Curve = Curves()->Items(C);
    EXPECT_EQ(B.Curve(), Curve);
    EXPECT_FALSE(B.ZoneSeries());
    ASSERT_NE(B.CurveZoneSource(), nullptr);
    ASSERT_NE(B.CurveZonePre(), nullptr);
    // A whole-curve binding has only source and smoothed series; base, pure signal and conjunction
    // points are null.
    EXPECT_EQ(B.CurveZoneBase(), nullptr);
    EXPECT_EQ(B.CurveZoneDiff(), nullptr);
    EXPECT_EQ(B.ConjPoints(), nullptr);
    EXPECT_EQ(B.CurveZoneSource()->SourceUniqueID(), Curve);
    EXPECT_EQ(B.CurveZonePre()->SourceUniqueID(), Curve);
    EXPECT_TRUE(B.CurveZoneSource()->Shown());
    EXPECT_FALSE(B.CurveZonePre()->Shown());
    EXPECT_EQ(XsOf(*B.CurveZoneSource()), XOf(*Curve->CurveSource()));
    EXPECT_EQ(YsOf(*B.CurveZoneSource()), YOf(*Curve->CurveSource()));
    EXPECT_EQ(B.CurveZoneSource()->Color(), SeriesColorProcessed);
    EXPECT_EQ(B.CurveZoneSource()->PenWidth(), 1);
    EXPECT_FALSE(B.CurveZoneSource()->Dashed());
    EXPECT_EQ(B.CurveZoneSource()->ZOrder(), 0);
  }
  // Two curves with two series each give four attached series; only the two source series show,
  // since original lines are on and smoothed lines off.
  EXPECT_EQ(Chart.Attached.size(), 4u);
  EXPECT_EQ(Chart.ShownCount(), 2);

  // Smoothed lines are asked of the document and come back through its notification.
  const int Relayouts = Chart.Relayouts;
  View.SetSmoothedLinesVisible(true);
  EXPECT_TRUE(Doc->ExpSource()->SmoothedLinesVisible());
  EXPECT_TRUE(Exp->GetCurve(1)->CurveZonePre()->Shown());
  EXPECT_EQ(YsOf(*Exp->GetCurve(1)->CurveZonePre()), YOf(*Curves()->Items(1)->CurvePre()));
  // The visibility change asks for exactly one relayout.
  EXPECT_EQ(Chart.Relayouts, Relayouts + 1);

  // With no data source every list is dropped, every series detached, and the line flags read
  // false.
  View.SetDataSource(nullptr);
  EXPECT_EQ(View.Count(), 0);
  EXPECT_TRUE(Chart.Attached.empty());
  EXPECT_FALSE(View.OriginLinesVisible());
  View.SetOriginLinesVisible(true);  // nothing to write to
  EXPECT_EQ(View.CurvesShift(), 0);
}

TEST_F(CurveSeriesTest, ZoneViewBindsCurveZonesAndTheirAverage) {
  TDataExpZoneListSeries View;
  View.SetChart(&Chart);
  // The flag is set on the view before the source, so the bindings are built with original lines
  // on.
  View.SetOriginLinesVisible(true);
  View.SetDataSource(ExpZones());
  ASSERT_EQ(View.Count(), 1);
  TDataCurveZoneSeriesList& List = *View.GetExpCurves(0);
  ASSERT_EQ(List.Count(), 2);
  ASSERT_NE(List.CurveAverage(), nullptr);
  EXPECT_TRUE(List.CurveAverage()->AverageSeries());
  EXPECT_EQ(List.CurveAverage()->Curve(), CurveZones()->CurveAverage());
  // Average and both curve zones have all five series.
  EXPECT_EQ(Chart.Attached.size(), 15u);
  // Three shown: the source series of both curve zones and of the average.
  EXPECT_EQ(Chart.ShownCount(), 3);
  for (int C = 0; C < 2; ++C) {
    SCOPED_TRACE(C);
    TDataCurveSeries& B = *List.GetCurve(C);
    EXPECT_TRUE(B.ZoneSeries());
    EXPECT_FALSE(B.AverageSeries());
    EXPECT_EQ(B.Curve(), CurveZones()->Items(C));
    for (int K = 0; K < TDataCurveSeries::SeriesKindCount; ++K) {
      ASSERT_NE(B.Series(static_cast<TDataCurveSeries::TSeriesKind>(K)), nullptr);
      EXPECT_EQ(B.Series(static_cast<TDataCurveSeries::TSeriesKind>(K))->SourceUniqueID(), CurveZones()->Items(C));
    }
    // The source curve cut to the zone.
    EXPECT_EQ(XsOf(*B.CurveZoneSource()), (std::vector<double>{2, 3, 4, 5, 6, 7}));
    auto Expected = CurveZones()->Items(C)->CurveZoneSource();
    EXPECT_EQ(YsOf(*B.CurveZoneSource()), YOf(*Expected));
    // Conjunction points are drawn as marks only, size 2, in the marks colour; the source line is
    // not marks-only.
    EXPECT_TRUE(B.ConjPoints()->MarksOnly());
    EXPECT_EQ(B.ConjPoints()->MarkSize(), 2);
    EXPECT_EQ(B.ConjPoints()->Color(), SeriesColorMarks);
    EXPECT_FALSE(B.CurveZoneSource()->MarksOnly());
  }
  EXPECT_EQ(YsOf(*List.CurveAverage()->CurveZoneSource()), YOf(*CurveZones()->CurveAverage()->CurveZoneSrc()));
}

// Display rules of the five series: shown for (flag, Visible), conjunction points also need
// Selected and no pure signal.
TEST_F(CurveSeriesTest, DisplayRulesHoldWhateverTheOrderOfTheSetters) {
  struct TCase {
    TLineFlags Flags;
    bool Visible, Selected;
    // Index order matches TSeriesKind: source, smoothed, base, pure signal, conjunction points.
    std::array<bool, 5> Shown;  // source, pre, base, diff, conj
  };
  // Walking the cases: Visible false hides everything whatever the flags; the conjunction flag
  // alone shows nothing until the binding is also selected; with the pure signal shown,
  // conjunction points stay hidden even when selected.
  const std::vector<TCase> Cases{
      {{true, false, false, false, false}, true, false, {true, false, false, false, false}},
      {{true, true, true, false, false}, false, true, {false, false, false, false, false}},
      {{false, true, true, false, false}, true, false, {false, true, true, false, false}},
      {{false, false, false, false, true}, true, false, {false, false, false, false, false}},
      {{false, false, false, false, true}, true, true, {false, false, false, false, true}},
      // Pure signal shown and selected: no conjunction points.
      {{false, false, false, true, true}, true, true, {false, false, false, true, false}},
      {{false, false, false, false, true}, false, true, {false, false, false, false, false}},
  };
  TDataCurveZone& CZ = *CurveZones()->Items(0);
  for (size_t I = 0; I < Cases.size(); ++I) {
    SCOPED_TRACE(I);
    const TCase& C = Cases[I];
    // Each case runs twice, flags first and then states first, so the shown state must not depend
    // on setter order.
    for (bool FlagsFirst : {true, false}) {
      // A fresh binding for each run, built directly on the curve zone rather than through a view.
      TDataCurveSeries B(CZ);
      B.SetChart(&Chart);
      auto SetFlags = [&] {
        B.SetOriginLinesVisible(C.Flags.Origin);
        B.SetSmoothedLinesVisible(C.Flags.Smoothed);
        B.SetBaseLinesVisible(C.Flags.Base);
        B.SetDiffLinesVisible(C.Flags.Diff);
        B.SetConjPointsVisible(C.Flags.ConjPoints);
      };
      auto SetStates = [&] {
        B.SetVisible(C.Visible);
        B.SetSelected(C.Selected);
      };
      if (FlagsFirst) {
        SetFlags();
        SetStates();
      } else {
        SetStates();
        SetFlags();
      }
      for (int K = 0; K < 5; ++K)
        EXPECT_EQ(B.Series(static_cast<TDataCurveSeries::TSeriesKind>(K))->Shown(), C.Shown[K]) << "kind " << K;
    }
  }
}

TEST_F(CurveSeriesTest, HidingThePureSignalShowsTheConjunctionPointsOfASelectedCurve) {
  TDataCurveZone& CZ = *CurveZones()->Items(1);
  // Two conjunction points, and selected (only a processed curve zone can be).
  CZ.ConjPoints()->SetCount(2);
  CZ.ConjPoints()->X()->SetItem(0, 3);
  CZ.ConjPoints()->X()->SetItem(1, 6);
  CZ.SetSelected(true);
  TDataExpZoneListSeries View;
  View.SetChart(&Chart);
  // Both flags are set before the source, so the pure signal hides the conjunction points from the
  // start.
  View.SetConjPointsVisible(true);
  View.SetDiffLinesVisible(true);
  View.SetDataSource(ExpZones());
  TDataCurveSeries& B = *View.GetExpCurves(0)->GetCurve(1);
  ASSERT_TRUE(B.Selected());
  EXPECT_FALSE(B.ConjPoints()->Shown());
  View.SetDiffLinesVisible(false);
  // With the pure signal off, the selected curve's conjunction points show at keys 3 and 6.
  EXPECT_TRUE(B.ConjPoints()->Shown());
  EXPECT_EQ(XsOf(*B.ConjPoints()), (std::vector<double>{3, 6}));
  // The unselected curve shows none.
  EXPECT_FALSE(View.GetExpCurves(0)->GetCurve(0)->ConjPoints()->Shown());
}

TEST_F(CurveSeriesTest, ColourWidthAndDashFollowProcessedSelectedAndBackground) {
  TDataExpZoneListSeries View;
  View.SetChart(&Chart);
  View.SetOriginLinesVisible(true);
  View.SetDataSource(ExpZones());
  TDataCurveZone& CZ = *CurveZones()->Items(0);
  TDataCurveSeries& B = *View.GetExpCurves(0)->GetCurve(0);
  // Checks the four line kinds from source to pure signal; the conjunction points are checked
  // separately.
  auto Check = [&](TSeriesColor AColor, int AWidth, bool ADashed) {
    for (int K = TDataCurveSeries::skSource; K <= TDataCurveSeries::skDiff; ++K) {
      const TFastLineSeriesDL& S = *B.Series(static_cast<TDataCurveSeries::TSeriesKind>(K));
      EXPECT_EQ(S.Color(), AColor) << "kind " << K;
      EXPECT_EQ(S.PenWidth(), AWidth) << "kind " << K;
      EXPECT_EQ(S.Dashed(), ADashed) << "kind " << K;
    }
    // The conjunction points keep their black marks.
    EXPECT_EQ(B.ConjPoints()->Color(), SeriesColorMarks);
  };
  // Processed and unselected: processed colour, width 1, solid.
  Check(SeriesColorProcessed, 1, false);
  CZ.SetSelected(true);
  // Selection widens the pen to 2.
  Check(SeriesColorProcessed, 2, false);
  CZ.SetProcessed(false);  // also unselects
  Check(SeriesColorUnprocessed, 1, false);
  // Experiment 0 becomes the background, which draws its curves dashed.
  ExpZones()->SetFoneExpIndex(0);
  Check(SeriesColorUnprocessed, 1, true);
  // The average is never drawn as background.
  EXPECT_FALSE(View.GetExpCurves(0)->CurveAverage()->CurveZoneSource()->Dashed());
  // -1 means no background experiment, so the dash goes away.
  ExpZones()->SetFoneExpIndex(-1);
  Check(SeriesColorUnprocessed, 1, false);
}

TEST_F(CurveSeriesTest, AGrayedSourceCurveCountsAsVisibleProcessedAndSelected) {
  // Two more zones: in one the curve is hidden and unprocessed, in the other processed but not
  // selected (selection counts over the processed ones): all three states turn grayed.
  Doc->Zones()->AddNew()->SetBounds(1, 4);
  Doc->Zones()->AddNew()->SetBounds(3, 8);
  // Curve 0 of the zone over 1..4; the zone over 3..8 is Items(2).
  TDataCurveZone& Other = *Doc->Zones()->Items(1)->ExpZoneList()->Items(0)->CurvesZone()->Items(0);
  CurveZones()->Items(0)->SetSelected(true);
  Other.SetVisible(false);
  Other.SetProcessed(false);
  TDataCurveSource& Curve = *Curves()->Items(0);
  // Mixed states across the three zones make every checked state grayed.
  ASSERT_EQ(Curve.Visible(), csGrayed);
  ASSERT_EQ(Curve.Processed(), csGrayed);
  ASSERT_EQ(Curve.Selected(), csGrayed);
  TDataExpListSeries View;
  View.SetChart(&Chart);
  View.SetDataSource(Doc->ExpSource());
  TDataCurveSeries& B = *View.GetExpCurves(0)->GetCurve(0);
  // The binding reads grayed as true for visible, processed and selected; the pen width 2 confirms
  // selection.
  EXPECT_TRUE(B.Visible());
  EXPECT_TRUE(B.Processed());
  EXPECT_TRUE(B.Selected());
  EXPECT_EQ(B.CurveZoneSource()->PenWidth(), 2);
  // Hidden in every zone: the binding follows.
  CurveZones()->Items(0)->SetVisible(false);
  // Curve 0 is now hidden in all three zones, so its source state is unchecked.
  Doc->Zones()->Items(2)->ExpZoneList()->Items(0)->CurvesZone()->Items(0)->SetVisible(false);
  ASSERT_EQ(Curve.Visible(), csUnchecked);
  EXPECT_FALSE(B.Visible());
  EXPECT_FALSE(B.CurveZoneSource()->Shown());
}

TEST_F(CurveSeriesTest, AverageOnlyLeavesOnlyTheAverageOnTheChart) {
  TDataExpZoneListSeries View;
  View.SetChart(&Chart);
  View.SetOriginLinesVisible(true);
  View.SetDataSource(ExpZones());
  TDataCurveZoneSeriesList& List = *View.GetExpCurves(0);
  // Average-only detaches every curve-zone binding; the five series left all belong to the
  // average.
  View.SetAverageOnly(true);
  EXPECT_EQ(Chart.Attached.size(), 5u);
  for (TFastLineSeriesDL* S : Chart.Attached) EXPECT_EQ(S->SourceUniqueID(), CurveZones()->CurveAverage());
  EXPECT_EQ(List.GetCurve(0)->Chart(), nullptr);
  EXPECT_EQ(List.CurveAverage()->Chart(), &Chart);
  // A curve zone added meanwhile stays off the chart too.
  AddCurve(*Doc, 0, 10, 5);
  ASSERT_EQ(List.Count(), 3);
  EXPECT_EQ(List.GetCurve(2)->Chart(), nullptr);
  View.SetAverageOnly(false);
  // Back to all: three curve zones and the average, five series each, give 20; four source series
  // show.
  EXPECT_EQ(Chart.Attached.size(), 20u);
  EXPECT_EQ(Chart.ShownCount(), 4);
  EXPECT_EQ(YsOf(*List.GetCurve(2)->CurveZoneSource()), YOf(*CurveZones()->Items(2)->CurveZoneSource()));
}

TEST_F(CurveSeriesTest, CurvesAreLocatedByTheirPositionInTheDocument) {
  TDataExpListSeries Whole;
  Whole.SetDataSource(Doc->ExpSource());
  TDataExpZoneListSeries Zones;
  Zones.SetDataSource(ExpZones());
  auto Foreign = MakeDocument({1}, 5, {{1, 3}});
  struct TCase {
    const char* Name;
    // Position of a curve as experiment index and curve index; default-constructed means not found
    // in both.
    TCurveInd Whole, Zone;
    const TDataCurve* Curve;
  };
  // The whole view finds only source curves and the zone view only curve zones, the average at
  // CurveAverageIndex; a curve of another document and null are not found by either.
  const std::vector<TCase> Cases{
      {"second source curve", {0, 1}, {}, Curves()->Items(1)},
      {"first curve zone", {}, {0, 0}, CurveZones()->Items(0)},
      {"average", {}, {0, CurveAverageIndex}, CurveZones()->CurveAverage()},
      {"curve of another document", {}, {}, Foreign->ExpSource()->Items(0)->CurvesSource()->Items(0)},
      {"nothing", {}, {}, nullptr},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(Whole.GetDataCurveSource(C.Curve), C.Whole);
    EXPECT_EQ(Zones.GetDataCurveZone(C.Curve), C.Zone);
  }
  EXPECT_EQ(TCurveInd{}, (TCurveInd{CurveNotFound, CurveNotFound}));
  EXPECT_EQ(Whole.GetExpCurves(0)->GetDataCurveSource(Curves()->Items(1)), 1);
  EXPECT_EQ(Zones.GetExpCurves(0)->GetDataCurveZone(CurveZones()->CurveAverage()), CurveAverageIndex);
}

TEST_F(CurveSeriesTest, ReplacingOneBaselineRefillsOnlyItsSeries) {
  TDataExpZoneListSeries View;
  View.SetChart(&Chart);
  View.SetOriginLinesVisible(true);
  View.SetBaseLinesVisible(true);
  View.SetDataSource(ExpZones());
  TDataCurveZone& CZ = *CurveZones()->Items(1);
  TDataCurveSeries& B = *View.GetExpCurves(0)->GetCurve(1);
  // Building the view itself sends no data-change notices.
  ASSERT_EQ(Chart.TotalDataChanges(), 0);

  // A baseline of another length than the smoothed curve: the pure signal stays empty.
  auto Base = std::make_unique<TDataCurvePointsXY>();
  // Four points, all at y 1.5.
  FillLine(*Base, 4, 0.0, 1.5);
  CZ.SetCurveZoneBase(std::move(Base));
  // Only the base series of this binding is refilled, once.
  EXPECT_EQ(Chart.DataChanges, (std::map<TFastLineSeriesDL*, int>{{B.CurveZoneBase(), 1}}));
  EXPECT_EQ(YsOf(*B.CurveZoneBase()), (std::vector<double>{1.5, 1.5, 1.5, 1.5}));

  // One of the same length: the pure signal changes too, but is not shown, so only marked.
  Chart.DataChanges.clear();
  auto Full = std::make_unique<TDataCurvePointsXY>();
  // A copy of the smoothed curve with every y set to 2, so its length matches.
  Full->Assign(*CZ.CurvePre());
  for (double& Y : Full->Y()->PointsForWriting()) Y = 2;
  CZ.SetCurveZoneBase(std::move(Full));
  EXPECT_EQ(Chart.DataChanges, (std::map<TFastLineSeriesDL*, int>{{B.CurveZoneBase(), 1}}));
  // The pure signal is hidden, so it is marked stale instead of refilled, and no notice is sent
  // for it.
  EXPECT_TRUE(B.CurveZoneDiff()->Stale());
  // Shown, it is filled then, once, with the document's pure signal.
  View.SetDiffLinesVisible(true);
  // Shown now, it is filled once and is no longer stale.
  EXPECT_EQ(Chart.DataChanges[B.CurveZoneDiff()], 1);
  EXPECT_EQ(YsOf(*B.CurveZoneDiff()), PointsY(*CZ.CurveZoneDiff()));
  EXPECT_FALSE(B.CurveZoneDiff()->Stale());
}

TEST_F(CurveSeriesTest, VisibilityChangesRefillNothingAndAskForARelayout) {
  TDataExpZoneListSeries View;
  View.SetChart(&Chart);
  View.SetOriginLinesVisible(true);
  View.SetDataSource(ExpZones());
  TDataCurveSeries& B = *View.GetExpCurves(0)->GetCurve(0);
  const std::vector<double> Before = YsOf(*B.CurveZoneSource());
  const int Relayouts = Chart.Relayouts;
  // Hide then show: two relayouts, no data notices, and the points unchanged.
  CurveZones()->Items(0)->SetVisible(false);
  EXPECT_FALSE(B.CurveZoneSource()->Shown());
  CurveZones()->Items(0)->SetVisible(true);
  EXPECT_TRUE(B.CurveZoneSource()->Shown());
  EXPECT_EQ(Chart.TotalDataChanges(), 0);
  EXPECT_EQ(YsOf(*B.CurveZoneSource()), Before);
  EXPECT_EQ(Chart.Relayouts, Relayouts + 2);
  // Same binding all along.
  EXPECT_EQ(View.GetExpCurves(0)->GetCurve(0), &B);
}

TEST_F(CurveSeriesTest, ABatchInsideAnUpdateBracketCostsOneRebuild) {
  // A third curve, so the bracket covers three curve zones.
  AddCurve(*Doc, 0, 10, 7);
  TDataExpZoneListSeries View;
  View.SetChart(&Chart);
  View.SetOriginLinesVisible(true);
  View.SetDataSource(ExpZones());
  TDataCurveZoneList& List = *CurveZones();
  // Attaches made while building the view are not counted.
  Chart.Attaches = 0;
  List.BeginUpdate();
  for (int C = 0; C < List.Count(); ++C) {
    auto Base = std::make_unique<TDataCurvePointsXY>();
    FillLine(*Base, 6, 0.0, C);
    List.Items(C)->SetCurveZoneBase(std::move(Base));
    List.Items(C)->SetVisible(C != 1);
  }
  // Inside the bracket nothing is attached or refilled.
  EXPECT_EQ(Chart.Attaches, 0);
  EXPECT_EQ(Chart.TotalDataChanges(), 0);
  // EndUpdate rebuilds once: three curve zones and the average, five series each, give 20
  // attaches.
  List.EndUpdate();
  // Three curve zones and the average, five series each, attached once.
  EXPECT_EQ(Chart.Attaches, 20);
  TDataCurveZoneSeriesList& Child = *View.GetExpCurves(0);
  ASSERT_EQ(Child.Count(), 3);
  EXPECT_FALSE(Child.GetCurve(1)->Visible());
  EXPECT_TRUE(Child.GetCurve(2)->Visible());
}

// Processing a zone is one bracket per experiment zone: the chart rebuilds once, after the average,
// and every series then holds the document's new smoothed curves.
TEST_F(CurveSeriesTest, ProcessingAZoneRebuildsItsChartOnceWithTheNewCurves) {
  TDataExpZoneListSeries View;
  View.SetChart(&Chart);
  View.SetSmoothedLinesVisible(true);
  View.SetDataSource(ExpZones());
  // Rectangle smoothing of window width 3 and one pass, added to the zone's smoothing algorithms.
  auto Smooth = std::make_unique<TAlgPreRectangleSmooth>();
  Smooth->SetWindowWidth(3);
  Smooth->SetPassCount(1);
  Zone()->AlgorithmsPreList()->AddOwned(std::move(Smooth));
  // A bent first curve, which the smoothing changes; the zone is processed again below.
  std::span<double> Y = Curves()->Items(0)->CurveSource()->Y()->PointsForWriting();
  // Alternating 0 and 4, so a three-point window must change the smoothed curve.
  for (size_t I = 0; I < Y.size(); ++I) Y[I] = (I % 2) * 4.0;
  Chart.Attaches = 0;
  const std::vector<double> Before = YsOf(*View.GetExpCurves(0)->GetCurve(0)->CurveZonePre());
  Zone()->ProcessData();
  // Two curve zones and the average, five series each, attached once.
  EXPECT_EQ(Chart.Attaches, 15);
  TDataCurveZoneSeriesList& List = *View.GetExpCurves(0);
  for (int C = 0; C < 2; ++C)
    EXPECT_EQ(YsOf(*List.GetCurve(C)->CurveZonePre()), PointsY(*CurveZones()->Items(C)->CurvePre())) << C;
  // The first curve's smoothed series really changed, not just its copy.
  EXPECT_NE(YsOf(*List.GetCurve(0)->CurveZonePre()), Before);
  EXPECT_EQ(YsOf(*List.CurveAverage()->CurveZonePre()), PointsY(*CurveZones()->CurveAverage()->CurvePre()));
}

TEST_F(CurveSeriesTest, AddedAndDeletedItemsGetWhatARebuildWouldGiveThem) {
  Doc->ExpSource()->AddNew();
  AddCurve(*Doc, 1, 10, 3);
  TDataExpZoneListSeries Zones;
  Zones.SetChart(&Chart);
  Zones.SetOriginLinesVisible(true);
  Zones.SetDataSource(ExpZones());
  TDataExpListSeries Whole;
  Whole.SetChart(&Chart);
  Whole.SetDataSource(Doc->ExpSource());
  ASSERT_EQ(Zones.Count(), 2);
  // Experiment 1 is the background before the insert.
  ExpZones()->SetFoneExpIndex(1);

  // An experiment inserted in front: every list after it moves one deeper.
  TDataExp* New = Doc->ExpSource()->InsertNew(0);
  // The curve goes into the new experiment, now at index 0.
  AddCurve(*Doc, 0, 10, 9);
  ASSERT_EQ(Zones.Count(), 3);
  ASSERT_EQ(Whole.Count(), 3);
  for (int E = 0; E < 3; ++E) {
    SCOPED_TRACE(E);
    // After the insert each list's Z order again equals its index.
    EXPECT_EQ(Zones.GetExpCurves(E)->ZOrder(), E);
    EXPECT_EQ(Whole.GetExpCurves(E)->ZOrder(), E);
    EXPECT_EQ(Zones.GetExpCurves(E)->DataSource(), ExpZones()->Items(E)->CurvesZone());
    EXPECT_EQ(Whole.GetExpCurves(E)->DataSource(), Doc->ExpSource()->Items(E)->CurvesSource());
  }
  EXPECT_EQ(Doc->ExpSource()->Items(0), New);
  // The background follows its experiment zone.
  EXPECT_EQ(ExpZones()->FoneExpIndex(), 2);
  EXPECT_EQ(Zones.FoneExpIndex(), 2);
  EXPECT_TRUE(Zones.GetExpCurves(2)->Fone());
  EXPECT_FALSE(Zones.GetExpCurves(1)->Fone());
  TDataCurveSeries& Added = *Zones.GetExpCurves(0)->GetCurve(0);
  EXPECT_EQ(Added.Chart(), &Chart);
  EXPECT_TRUE(Added.CurveZoneSource()->Shown());
  EXPECT_EQ(Added.ZOrder(), 0);
  EXPECT_EQ(YsOf(*Added.CurveZoneSource()), YOf(*ExpZones()->Items(0)->CurvesZone()->Items(0)->CurveZoneSource()));
  EXPECT_TRUE(Whole.GetExpCurves(0)->GetCurve(0)->CurveZoneSource()->Shown());

  // The first curve of the second experiment deleted: the binding of the remaining one is kept.
  TDataCurveSeries* Kept = Whole.GetExpCurves(1)->GetCurve(1);
  Curves(1)->Delete(0);
  ASSERT_EQ(Whole.GetExpCurves(1)->Count(), 1);
  EXPECT_EQ(Whole.GetExpCurves(1)->GetCurve(0), Kept);
  EXPECT_EQ(Kept->Curve(), Curves(1)->Items(0));
  ASSERT_EQ(Zones.GetExpCurves(1)->Count(), 1);
  EXPECT_EQ(Zones.GetExpCurves(1)->GetCurve(0)->Curve(), CurveZones(1)->Items(0));

  // Every attached series belongs to a binding of a curve still in the document.
  Doc->ExpSource()->Delete(0);
  ASSERT_EQ(Zones.Count(), 2);
  EXPECT_EQ(Zones.GetExpCurves(0)->ZOrder(), 0);
  EXPECT_EQ(Zones.GetExpCurves(1)->ZOrder(), 1);
  size_t Series = 0;
  for (int E = 0; E < 2; ++E) {
    // Whole-view bindings have two series per curve; zone bindings have five per curve zone, plus
    // five for the average.
    Series += 2 * Whole.GetExpCurves(E)->Count();
    Series += 5 * (Zones.GetExpCurves(E)->Count() + 1);
  }
  EXPECT_EQ(Chart.Attached.size(), Series);
}

TEST_F(CurveSeriesTest, AnItemsEndOfUpdateRecreatesOnlyItsBinding) {
  TDataExpZoneListSeries View;
  View.SetChart(&Chart);
  View.SetDataSource(ExpZones());
  TDataCurveSeries* First = View.GetExpCurves(0)->GetCurve(0);
  // The bracket is on a single curve zone; at its end curve 0's binding keeps its address and only
  // curve 1's reflects the hidden state.
  CurveZones()->Items(1)->BeginUpdate();
  CurveZones()->Items(1)->SetVisible(false);
  CurveZones()->Items(1)->EndUpdate();
  EXPECT_EQ(View.GetExpCurves(0)->GetCurve(0), First);
  ASSERT_NE(View.GetExpCurves(0)->GetCurve(1), nullptr);
  EXPECT_FALSE(View.GetExpCurves(0)->GetCurve(1)->Visible());
}

TEST_F(CurveSeriesTest, ABackgroundIndexPastTheListIsRememberedAndDrawsNothingDashed) {
  Doc->ExpSource()->AddNew();
  AddCurve(*Doc, 1, 10, 3);
  TDataExpZoneListSeries View;
  View.SetChart(&Chart);
  View.SetOriginLinesVisible(true);
  View.SetDataSource(ExpZones());
  auto DashedOf = [&](int AExp) {
    int N = 0;
    TDataCurveZoneSeriesList& L = *View.GetExpCurves(AExp);
    for (int C = 0; C < L.Count(); ++C) N += L.GetCurve(C)->CurveZoneSource()->Dashed() ? 1 : 0;
    return N;
  };
  // Index 7 is past both experiments: it is kept as given, and no curve is dashed.
  View.SetFoneExpIndex(7);
  EXPECT_EQ(View.FoneExpIndex(), 7);
  EXPECT_EQ(DashedOf(0) + DashedOf(1), 0);
  // Moving on from the stale index touches nothing at it.
  View.SetFoneExpIndex(1);
  EXPECT_EQ(DashedOf(0), 0);
  // Experiment 1 has one curve, so one dashed source line.
  EXPECT_EQ(DashedOf(1), 1);
  View.SetFoneExpIndex(-1);
  EXPECT_EQ(DashedOf(1), 0);
}

TEST_F(CurveSeriesTest, EnteringACurveNamesItInTheHintAndAnnotation) {
  // The chart's own hint, which leaving a curve must restore.
  Chart.HintText = "chart";
  TDataExpListSeries Whole;
  Whole.SetChart(&Chart);
  Whole.SetDataSource(Doc->ExpSource());
  TFastLineSeriesDL& S = *Whole.GetExpCurves(0)->GetCurve(1)->CurveZoneSource();
  ASSERT_TRUE(S.OnEnter());
  // Entered at pixel 100,50, the annotation lands at 110,30: 10 pixels right and 20 up.
  S.OnEnter()(S, 100, 50);
  EXPECT_TRUE(Whole.Entered());
  EXPECT_EQ(Chart.HintText, "Run A c2");
  EXPECT_TRUE(Chart.AnnotationShown);
  EXPECT_EQ(Chart.AnnotationText, "Run A c2");
  EXPECT_EQ(Chart.AnnotationX, 110);
  EXPECT_EQ(Chart.AnnotationY, 30);
  // Another curve while still entered: the saved hint stays the chart's own.
  TFastLineSeriesDL& Other = *Whole.GetExpCurves(0)->GetCurve(0)->CurveZoneSource();
  // Entering another curve while entered changes the text to "Run A c1" but does not save "Run A
  // c2" as the hint to restore.
  Other.OnEnter()(Other, 10, 40);
  EXPECT_EQ(Chart.HintText, "Run A c1");
  Other.OnLeave()(Other);
  EXPECT_FALSE(Whole.Entered());
  EXPECT_EQ(Chart.HintText, "chart");
  EXPECT_FALSE(Chart.AnnotationShown);

  TDataExpZoneListSeries Zones;
  Zones.SetChart(&Chart);
  Zones.SetDataSource(ExpZones());
  TFastLineSeriesDL& Average = *Zones.GetExpCurves(0)->CurveAverage()->CurveZonePre();
  // The average is named by its experiment followed by SDataCurvesAverageName.
  Average.OnEnter()(Average, 0, 0);
  EXPECT_EQ(Chart.HintText, std::string("Run A ") + SDataCurvesAverageName);
  Average.OnLeave()(Average);

  // A series of no bound curve changes no text.
  TFastLineSeriesDL Stray;
  // A series bound to no curve changes neither hint nor annotation, and leaving it still clears
  // the entered state.
  Zones.CurveEnter(Stray, 5, 5);
  EXPECT_EQ(Chart.HintText, "chart");
  EXPECT_FALSE(Chart.AnnotationShown);
  Zones.CurveLeave(Stray);
  EXPECT_FALSE(Zones.Entered());
}

TEST_F(CurveSeriesTest, DocumentFreedUnderTheBindingsLeavesNothingBehind) {
  TDataExpListSeries Whole;
  Whole.SetChart(&Chart);
  Whole.SetDataSource(Doc->ExpSource());
  TDataExpZoneListSeries Zones;
  Zones.SetChart(&Chart);
  Zones.SetOriginLinesVisible(true);
  Zones.SetDataSource(ExpZones());
  // A binding outside any view, so nothing clears it when the document goes.
  TDataCurveSeries Lone(*CurveZones()->Items(0));
  const TDataCurve* Gone = Curves()->Items(0);
  // Freeing the document empties both views, drops their sources and detaches every series.
  Doc.reset();
  EXPECT_EQ(Whole.Count(), 0);
  EXPECT_EQ(Zones.Count(), 0);
  EXPECT_EQ(Whole.DataSource(), nullptr);
  EXPECT_EQ(Zones.DataSource(), nullptr);
  EXPECT_TRUE(Chart.Attached.empty());
  // A freed curve is reported as not found.
  EXPECT_EQ(Whole.GetDataCurveSource(Gone), TCurveInd{});
  // A binding of its own outlives its curve without reading it.
  EXPECT_EQ(Lone.Curve(), nullptr);
  Lone.SetChart(&Chart);
  Lone.SetOriginLinesVisible(true);
  // With no curve, UpdateAll leaves the source series empty.
  Lone.UpdateAll();
  EXPECT_EQ(Lone.CurveZoneSource()->Count(), 0);
  Lone.SetChart(nullptr);
}

TEST_F(CurveSeriesTest, CurvesShiftAndLineFlagsForwardToTheExperimentList) {
  TDataExpListSeries Whole;
  Whole.SetChart(&Chart);
  int ShiftEvents = 0;
  // Counts shift notices; setting both enabled and the amount below is recorded once.
  Whole.SetOnCurvesShiftChange([&](TDataLinkList*) { ++ShiftEvents; });
  Whole.SetDataSource(Doc->ExpSource());
  Whole.SetCurvesShiftEnabled(true);
  Whole.SetCurvesShift(17);
  // The view writes both settings through to the experiment list and reads them back from it.
  EXPECT_TRUE(Doc->ExpSource()->CurvesShiftEnabled());
  EXPECT_EQ(Doc->ExpSource()->CurvesShift(), 17);
  EXPECT_TRUE(Whole.CurvesShiftEnabled());
  EXPECT_EQ(Whole.CurvesShift(), 17);
  EXPECT_EQ(ShiftEvents, 1);
  // Written in the document by someone else: the view follows.
  Doc->ExpSource()->SetOriginLinesVisible(false);
  EXPECT_FALSE(Whole.GetExpCurves(0)->GetCurve(0)->CurveZoneSource()->Shown());
  // Smoothed lines are off too, so no attached series shows.
  EXPECT_EQ(Chart.ShownCount(), 0);
}

}  // namespace
}  // namespace vlx::test
