// The processing hooks of curves and curve zones with algorithms of the tests' own: zone source,
// zone smoothing, base line, difference curve, peak parameters, their errors and switches.
#include "DocFixture.h"
#include "Recorders.h"
#include "UDataPeakParams.h"

#include <gtest/gtest.h>

namespace vlx::test {
namespace {

TDataZone& Zone0(TDataStore& S) { return *S.Zones()->Items(0); }
TDataExpZone& ExpZone0(TDataStore& S) { return *Zone0(S).ExpZoneList()->Items(0); }
TDataCurveZone& CZ0(TDataStore& S) { return *ExpZone0(S).CurvesZone()->Items(0); }

// One curve Y = X on 0..19, one zone [5, 10], the test post-processing in place.
std::unique_ptr<TDataStore> OneCurve(bool APeakParams = true) {
  auto S = MakeDocument({1}, 20, {{5, 10}});
  ExpZone0(*S).SetAlgBaseLine(std::make_unique<TTestBaseLine>());
  if (APeakParams) ExpZone0(*S).SetAlgPeakParams(std::make_unique<TTestPeakParams>());
  return S;
}

TEST(DataCurvesTest, PipelineOfOneCurveZone) {
  auto S = OneCurve();
  static_cast<TTestBaseLine*>(ExpZone0(*S).AlgBaseLine())->SetLevel(4);
  TDataCurveZone& CZ = CZ0(*S);
  CZ.ProcessDataAll();
  EXPECT_EQ(CZ.ErrorState(), etNoError) << CZ.ErrorMessage();
  EXPECT_EQ(YOf(*CZ.CurveZoneBase()), std::vector<double>(6, 4.0));
  EXPECT_EQ(YOf(*CZ.CurveZoneDiff()), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(XOf(*CZ.ConjPoints()), (std::vector<double>{5, 10}));
  ASSERT_NE(CZ.StatMoments(), nullptr);
  EXPECT_EQ(CZ.StatMoments()->GetParam(static_cast<TDataStatMoments::TParamType>(1)), 6);

  // Only the peak parameters again: the base line stays as it is.
  const TDataCurvePointsXY* Base = CZ.CurveZoneBase();
  CZ.ProcessDataFrom(aptPeakParams);
  EXPECT_EQ(CZ.CurveZoneBase(), Base) << "not replaced by another base line run";
  EXPECT_EQ(CZ.CurveZoneBase()->Count(), 6);
  EXPECT_EQ(CZ.ConjPoints()->Count(), 2);
  EXPECT_NE(CZ.StatMoments(), nullptr);

  // Not processed: no results whatever the algorithms; turning it on again computes them.
  CZ.SetProcessed(false);
  EXPECT_EQ(CZ.StatMoments(), nullptr);
  EXPECT_EQ(CZ.CurveZoneBase()->Count(), 0);
  EXPECT_EQ(CZ.CurveZoneDiff()->Count(), 0);
  CZ.ProcessDataAll();
  EXPECT_EQ(CZ.StatMoments(), nullptr);
  CZ.SetProcessed(true);
  EXPECT_NE(CZ.StatMoments(), nullptr);
}

TEST(DataCurvesTest, ErrorsOfTheSteps) {
  struct TCase {
    const char* Name;
    std::function<void(TDataStore&)> Setup;
    TDataCurveZoneErrorType State;
    const char* Message;
    bool HasBase;
  } Cases[] = {
      {"no peak parameter algorithm", [](TDataStore& S) { ExpZone0(S).SetAlgPeakParams(nullptr); }, etAlgPeakParams,
       "Algorithm was not specified", true},
      {"no base line algorithm", [](TDataStore& S) { ExpZone0(S).SetAlgBaseLine(nullptr); }, etAlgBaseLine,
       "Algorithm was not specified", false},
      {"smoothed source without any smoothing",
       [](TDataStore& S) {
         Zone0(S).SetUseSmoothedSource(true);
         Zone0(S).ProcessDataPre();
       },
       etAlgCopy, "Source data not found", false},
      {"zone right of the data with zone smoothing",
       [](TDataStore& S) {
         Zone0(S).AlgorithmsPreList()->Add(new TTestPreShift());
         Zone0(S).SetBounds(30, 40);
       },
       etAlgPre, "Source curve not found", false},
      {"base line fails on an empty curve", [](TDataStore& S) { Zone0(S).SetBounds(30, 40); }, etAlgBaseLine,
       "Smoothed curve not found", false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto S = OneCurve();
    C.Setup(*S);
    TDataCurveZone& CZ = CZ0(*S);
    CZ.ProcessDataAll();
    EXPECT_EQ(CZ.ErrorState(), C.State);
    EXPECT_EQ(CZ.ErrorMessage(), C.Message);
    EXPECT_EQ(CZ.CurveZoneBase()->Count() > 0, C.HasBase);
    EXPECT_EQ(CZ.StatMoments(), nullptr);
  }
  // A later successful run clears an error of its own kind.
  auto S = OneCurve();
  ExpZone0(*S).SetAlgBaseLine(nullptr);
  CZ0(*S).ProcessDataAll();
  ExpZone0(*S).SetAlgBaseLine(std::make_unique<TTestBaseLine>());
  CZ0(*S).ProcessDataAll();
  EXPECT_EQ(CZ0(*S).ErrorState(), etNoError);
  EXPECT_EQ(CZ0(*S).ErrorStateString(), "NoError");
}

TEST(DataCurvesTest, AutomaticRecalculationSwitches) {
  auto S = OneCurve();
  CZ0(*S).ProcessDataAll();
  ASSERT_NE(CZ0(*S).StatMoments(), nullptr);
  S->SetAutoRecalc(psPeakParams, false);
  CZ0(*S).ProcessDataAll();
  EXPECT_EQ(CZ0(*S).StatMoments(), nullptr);
  EXPECT_EQ(CZ0(*S).CurveZoneBase()->Count(), 6);
  S->SetAutoRecalc(psBaseLine, false);
  CZ0(*S).ProcessDataAll();
  EXPECT_EQ(CZ0(*S).CurveZoneBase()->Count(), 0);
  EXPECT_EQ(CZ0(*S).CurveZoneDiff()->Count(), 0);
  EXPECT_EQ(CZ0(*S).ErrorState(), etNoError);
  // Zone smoothing off: the zone step leaves the curve zone empty.
  S->SetAutoRecalc(psZoneSmoothing, false);
  Zone0(*S).ProcessDataPre();
  EXPECT_EQ(CZ0(*S).CurvePre()->Count(), 0);
  S->SetAutoRecalc(psZoneSmoothing, true);
  // Smoothed source without zone smoothing depends on the whole-curve switch too.
  Zone0(*S).SetUseSmoothedSource(true);
  EXPECT_TRUE(Zone0(*S).AutoRecalc());
  S->SetAutoRecalc(psWholeSmoothing, false);
  EXPECT_FALSE(Zone0(*S).AutoRecalc());
  Zone0(*S).AlgorithmsPreList()->Add(new TTestPreShift());
  EXPECT_TRUE(Zone0(*S).AutoRecalc());
}

TEST(DataCurvesTest, WholeCurveSmoothingAndTransformation) {
  auto S = MakeDocument({0}, 20, {{5, 10}});
  S->ExpSource()->AlgorithmsPreList()->Add(new TTestPreShift());
  TDataCurveSource* C = AddCurve(*S, 0, 20, 0);
  ASSERT_EQ(C->AlgorithmsPreList()->Count(), 1) << "the curve takes the document's template";
  EXPECT_EQ(C->CurvePre()->Y()->Item(3), 4);
  TDataZone& Z = Zone0(*S);
  EXPECT_EQ(CZ0(*S).CurvePre()->Y()->Item(0), 5) << "the raw source by default";
  Z.SetUseSmoothedSource(true);
  Z.ProcessDataPre();
  EXPECT_EQ(CZ0(*S).CurvePre()->Y()->Item(0), 6) << "the whole-curve smoothed source";
  Z.SetAlgTrans(std::make_unique<TTestTransNegate>());
  Z.ProcessDataPre();
  EXPECT_EQ(CZ0(*S).CurvePre()->Y()->Item(0), -6);
  // The zone source the views show is built from the raw curve, transformed.
  EXPECT_EQ(CZ0(*S).CurveZoneSource()->Y()->Item(0), -5);

  // New measured points are smoothed again at once.
  FillLine(*C->CurveSource(), 20, 2, 0);
  EXPECT_EQ(C->CurvePre()->Y()->Item(3), 7);
  // A changed template reaches the curves through the list's command.
  static_cast<TTestPreShift*>(S->ExpSource()->AlgorithmsPreList()->Items(0))->SetOffset(10);
  S->ExpSource()->ProcessDataPre();
  EXPECT_EQ(C->CurvePre()->Y()->Item(3), 16);
  EXPECT_EQ(C->AlgorithmsPreList()->Items(0)->ParamString(), "TS: O10");
}

TEST(DataCurvesTest, DifferenceFollowsItsInputs) {
  TDataCurveZone CZ;
  FillCurve(*CZ.CurvePre(), {5, 6, 7});
  auto Base = std::make_unique<TDataCurvePointsXY>();
  FillCurve(*Base, {1, 1, 2});
  CZ.SetCurveZoneBase(std::move(Base));
  EXPECT_EQ(YOf(*CZ.CurveZoneDiff()), (std::vector<double>{4, 5, 5}));
  // Inside a bracket the difference waits for its end.
  CZ.BeginUpdate();
  FillCurve(*CZ.CurvePre(), {9, 9, 9});
  EXPECT_EQ(YOf(*CZ.CurveZoneDiff()), (std::vector<double>{4, 5, 5}));
  CZ.EndUpdate();
  EXPECT_EQ(YOf(*CZ.CurveZoneDiff()), (std::vector<double>{8, 8, 7}));
  // Inputs of different lengths: no difference, and it stays due.
  FillCurve(*CZ.CurvePre(), {1, 2});
  EXPECT_EQ(CZ.CurveZoneDiff()->Count(), 0);
  EXPECT_TRUE(CZ.NeedCountDiff());
}

TEST(DataCurvesTest, CurveZoneMessagesDecoded) {
  auto S = OneCurve();
  TDataLinkCurveZone Link;
  std::vector<std::string> Events;
  Link.OnErrorStateChange = [&](TDataLink*) { Events.push_back("errorstate"); };
  Link.OnErrorMessageChange = [&](TDataLink*) { Events.push_back("errormessage"); };
  Link.OnCurveZoneSourceChange = [&](TDataLink*) { Events.push_back("zonesource"); };
  Link.OnNameChange = [&](TDataLink*) { Events.push_back("name"); };
  Link.SetDataSource(&CZ0(*S));
  ExpZone0(*S).SetAlgPeakParams(nullptr);
  CZ0(*S).ProcessDataAll();
  S->ExpSource()->Items(0)->CurvesSource()->Items(0)->SetName("Renamed");
  EXPECT_EQ(Events, (std::vector<std::string>{"errorstate", "errormessage", "zonesource", "name"}));
  // The average speaks as a curve zone.
  TDataLinkCurveZone AvgLink;
  int AvgErrors = 0;
  AvgLink.OnErrorStateChange = [&](TDataLink*) { ++AvgErrors; };
  AvgLink.SetDataSource(ExpZone0(*S).CurvesZone()->CurveAverage());
  ExpZone0(*S).CurvesZone()->CurveAverage()->SetError(etAlgPre, "x");
  EXPECT_EQ(AvgErrors, 1);
}

TEST(DataCurvesTest, RecalculateDocumentFromRawData) {
  auto S = MakeDocument({2, 1}, 20, {{5, 10}, {12, 16}});
  S->ExpSource()->AlgorithmsPreList()->Add(new TTestPreShift());
  S->ExpSource()->ProcessDataPre();
  for (int Z = 0; Z < 2; ++Z)
    for (int E = 0; E < 2; ++E) {
      TDataExpZone& EZ = *S->Zones()->Items(Z)->ExpZoneList()->Items(E);
      EZ.SetAlgBaseLine(std::make_unique<TTestBaseLine>());
      EZ.SetAlgPeakParams(std::make_unique<TTestPeakParams>());
    }
  S->Zones()->Items(1)->SetUseSmoothedSource(true);
  // Raw values changed behind the document's back (as a file may hold stale results): nothing derived follows.
  for (double& Y : S->ExpSource()->Items(1)->CurvesSource()->Items(0)->CurveSource()->Y()->PointsForWriting()) Y *= 2;
  S->RecalculateDocument();
  TDataCurveZone& A = *S->Zones()->Items(0)->ExpZoneList()->Items(1)->CurvesZone()->Items(0);
  TDataCurveZone& B = *S->Zones()->Items(1)->ExpZoneList()->Items(1)->CurvesZone()->Items(0);
  // Experiment 1's curve: Y = 2 (X + 10); zone 0 from the raw curve, zone 1 from its whole-curve shift by 1.
  EXPECT_EQ(YOf(*A.CurvePre()).front(), 30);
  EXPECT_EQ(YOf(*B.CurvePre()).front(), 45);
  ASSERT_NE(B.StatMoments(), nullptr);
  EXPECT_EQ(B.StatMoments()->GetParam(static_cast<TDataStatMoments::TParamType>(1)), 53);
  TDataCurveZoneAverage& Avg = *S->Zones()->Items(1)->ExpZoneList()->Items(1)->CurvesZone()->CurveAverage();
  EXPECT_EQ(YOf(*Avg.CurvePre()), YOf(*B.CurvePre()));
  ASSERT_NE(Avg.StatMoments(), nullptr);
  EXPECT_EQ(Avg.ErrorState(), etNoError);
}

}  // namespace
}  // namespace vlx::test
