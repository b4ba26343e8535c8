// The errors of the processing pipeline with the real algorithms, as one table: which step failed,
// with which message, and what is left of the results.
#include "DocFixture.h"
#include "UDataAlgorithmsPost.h"
#include "UDataAlgorithmsPre.h"
#include "UFloatCheck.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vlx::test {
namespace {

// One curve, a peak on X = 0..39, one zone [5, 30] with a linear base line and every peak group.
std::unique_ptr<TDataStore> Document() {
  // The document's classes are registered before any store is built.
  RegisterDocTestClasses();
  auto S = std::make_unique<TDataStore>();
  S->ExpSource()->AddNew();
  std::vector<double> Y(40);
  // A Gaussian of height 1 at X = 17 with deviation 3 sits on an offset of 0.1, well inside the
  // zone [5, 30].
  for (int I = 0; I < 40; ++I) Y[I] = 0.1 + std::exp(-0.5 * std::pow((I - 17) / 3.0, 2));
  auto Curve = std::make_unique<TDataCurveSource>();
  FillCurve(*Curve->CurveSource(), Y);
  S->ExpSource()->Items(0)->CurvesSource()->Add(std::move(Curve));
  TDataZone* Z = S->Zones()->AddNew();
  Z->SetBounds(5, 30);
  TDataExpZone& EZ = *Z->ExpZoneList()->Items(0);
  auto Linear = std::make_unique<TAlgPostLinearBaseLine>();
  Linear->SetPointsAuto(false);
  EZ.SetAlgBaseLine(std::move(Linear));
  EZ.SetAlgPeakParams(std::make_unique<TAlgPostPeakParams>());
  return S;
}

TDataZone& Zone(TDataStore& S) { return *S.Zones()->Items(0); }
TDataCurveZone& CZ(TDataStore& S) { return *Zone(S).ExpZoneList()->Items(0)->CurvesZone()->Items(0); }

// Each point's X and Y are checked up to Count, so an empty array passes.
bool AllFinite(const TDataCurvePointsXY& P) {
  for (int32_t I = 0; I < P.Count(); ++I)
    if (!std::isfinite(P.X()->Item(I)) || !std::isfinite(P.Y()->Item(I))) return false;
  return true;
}

TEST(PipelineErrorsTest, OneTableOfTheSteps) {
  struct TCase {
    const char* Name;
    std::function<void(TDataStore&)> Setup;
    TDataCurveZoneErrorType State;
    std::string Message;
    // HasBase says whether a base line with points is expected after processing.
    bool HasBase;
  } Cases[] = {
      {"all well", [](TDataStore&) {}, etNoError, "", true},
      {"zone right of the data, with smoothing",
       [](TDataStore& S) {
         Zone(S).AlgorithmsPreList()->Add(new TAlgPreRectangleSmooth());
         // The bounds lie beyond X = 39, so the zone cuts no points and the smoothing step finds
         // no source.
         Zone(S).SetBounds(50, 60);
       },
       etAlgPre, "Source curve not found", false},
      {"smoothed source without any smoothing", [](TDataStore& S) { Zone(S).SetUseSmoothedSource(true); }, etAlgCopy,
       "Source data not found", false},
      {"no peak parameter algorithm",
       [](TDataStore& S) { Zone(S).ExpZoneList()->Items(0)->SetAlgPeakParams(nullptr); }, etAlgPeakParams,
       "Algorithm was not specified", true},
      {"base lines switched off", [](TDataStore& S) { S.SetAutoRecalc(psBaseLine, false); }, etNoError, "", false},
      {"spline with the marker on the first point",
       [](TDataStore& S) {
         Zone(S).ExpZoneList()->Items(0)->SetAlgBaseLine(std::make_unique<TAlgPostSplineBaseLine>());
         CZ(S).Marker()->SetBounds(5, 20);
       },
       etAlgBaseLine, SFloatInvalidOp, false},
      {"marker left of the curve zone",
       [](TDataStore& S) { CZ(S).Marker()->SetBounds(1, 20); },
       etAlgBaseLine, "Wrong marker bounds. Algorithm was not able to determine conjunction points", false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto S = Document();
    C.Setup(*S);
    // The pre step runs before the post step, because the post steps work on what the pre step
    // leaves.
    Zone(*S).ProcessDataPre();
    Zone(*S).ProcessDataPost();
    TDataCurveZone& Z = CZ(*S);
    EXPECT_EQ(Z.ErrorState(), C.State);
    EXPECT_EQ(Z.ErrorMessage(), C.Message);
    // A failure before the base line step leaves the base empty, while a missing peak algorithm
    // still leaves it.
    EXPECT_EQ(Z.CurveZoneBase()->Count() > 0, C.HasBase);
    // Moments exist only when there is no error and a base line was built. With the base lines
    // switched off there are none, though no error is set.
    EXPECT_EQ(Z.StatMoments() != nullptr, C.State == etNoError && C.HasBase);
    // Nothing that is not a number is ever stored as a result.
    for (const TDataCurvePointsXY* P : {Z.CurvePre(), Z.CurveZoneBase(), Z.CurveZoneDiff(), Z.ConjPoints()})
      EXPECT_TRUE(AllFinite(*P));
  }
}

}  // namespace
}  // namespace vlx::test
