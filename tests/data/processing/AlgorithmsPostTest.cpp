// Post-processing algorithms on one curve zone: the three base lines with their conjunction points
// and marker bounds, the parameters a document may carry, and the peak parameters group by group.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "ProcessingFixture.h"
#include "UDataAlgorithmsPost.h"
#include "UDataMarkers.h"
#include "UFloatCheck.h"
#include "UPeakParam.h"

namespace vlx::test {
namespace {

// Used as a spline degree that a document may carry.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// x = 0 .. 10 and a peak at 5 over a flat line at 0, with raised ends.
const std::vector<double> PeakY = {1, 0, 0, 1, 3, 6, 3, 1, 0, 0, 1};

// Builds a stand-alone curve zone whose pre curve holds AY and whose marker spans ALeft .. ARight.
std::unique_ptr<TDataCurveZone> ZoneWith(const std::vector<double>& AY, double ALeft, double ARight) {
  auto CZ = std::make_unique<TDataCurveZone>();
  FillCurve(*CZ->CurvePre(), AY);
  CZ->Marker()->SetBounds(ALeft, ARight);
  return CZ;
}

std::unique_ptr<TAlgPostSplineBaseLine> Spline(int32_t K, double D) {
  auto A = std::make_unique<TAlgPostSplineBaseLine>();
  A->SetConjPointsNum(K);
  A->SetSplineDegree(D);
  return A;
}

std::unique_ptr<TAlgPostLinearBaseLine> Linear(bool AAuto) {
  auto A = std::make_unique<TAlgPostLinearBaseLine>();
  A->SetPointsAuto(AAuto);
  return A;
}

// Returns the EVelorixError message, or an empty string on success. Any other exception propagates
// and fails the test.
std::string ErrorOf(TDataAlgorithmPost& AAlg, TDataCurveZone& CZ) {
  try {
    AAlg.ProcessData(nullptr, &CZ);
  } catch (const EVelorixError& E) {
    return E.Message();
  }
  return {};
}

TEST(AlgorithmsPostTest, ZeroBaseLine) {
  auto CZ = ZoneWith(PeakY, -5, 50);
  // Bounds of -5 and 50 reach beyond the curve, yet the zero base line still succeeds. Its base is
  // all zero, so the difference curve equals the pre curve.
  TAlgPostZeroBaseLine().ProcessData(nullptr, CZ.get());
  EXPECT_EQ(XOf(*CZ->CurveZoneBase()), XOf(*CZ->CurvePre()));
  EXPECT_EQ(YOf(*CZ->CurveZoneBase()), std::vector<double>(11, 0.0));
  EXPECT_EQ(YOf(*CZ->CurveZoneDiff()), PeakY);
  EXPECT_EQ(CZ->ConjPoints()->Count(), 0);
}

TEST(AlgorithmsPostTest, LinearBaseLine) {
  // Expected base line: the curve itself, with indices L .. R set to the flat value between the
  // conjunction points.
  auto Inside = [](std::vector<double> AY, int L, int R, double AValue) {
    for (int I = L; I <= R; ++I) AY[static_cast<size_t>(I)] = AValue;
    return AY;
  };
  struct TCase {
    const char* Name;
    double Left, Right;
    bool Auto;
    // In the second case, bounds 2.5 and 8.7 both land on the point below, 2 and 8. In the last
    // case, the right bound 100 ends at the last point (10, 1), and the line from (2, 0) rises 1/8
    // per step: 0.125 at x = 3 up to 1 at x = 10.
    std::vector<double> ConjX, ConjY, Base;
  } Cases[] = {
      {"marker points", 2, 8, false, {2, 8}, {0, 0}, Inside(PeakY, 2, 8, 0)},
      {"bounds between points", 2.5, 8.7, false, {2, 8}, {0, 0}, Inside(PeakY, 2, 8, 0)},
      {"automatic points", 0, 10, true, {1, 9}, {0, 0}, Inside(PeakY, 1, 9, 0)},
      {"right bound right of the curve",
       2,
       100,
       false,
       {2, 10},
       {0, 1},
       {1, 0, 0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto CZ = ZoneWith(PeakY, C.Left, C.Right);
    Linear(C.Auto)->ProcessData(nullptr, CZ.get());
    EXPECT_EQ(XOf(*CZ->ConjPoints()), C.ConjX);
    EXPECT_EQ(YOf(*CZ->ConjPoints()), C.ConjY);
    EXPECT_EQ(YOf(*CZ->CurveZoneBase()), C.Base);
    EXPECT_EQ(XOf(*CZ->CurveZoneBase()), XOf(*CZ->CurvePre()));
  }
}

TEST(AlgorithmsPostTest, SplineConjunctionPoints) {
  auto CZ = ZoneWith(PeakY, 2, 8);
  // K = 4 puts two points on each side: the marker point and the point one step outward.
  Spline(4, 2.5)->ProcessData(nullptr, CZ.get());
  EXPECT_EQ(XOf(*CZ->ConjPoints()), (std::vector<double>{1, 2, 8, 9}));
  EXPECT_EQ(YOf(*CZ->ConjPoints()), (std::vector<double>{0, 0, 0, 0}));
  for (int I = 2; I <= 8; ++I) EXPECT_NEAR(CZ->CurveZoneBase()->Y()->Item(I), 0.0, 1e-12) << I;
  Spline(6, 2.5)->ProcessData(nullptr, CZ.get());
  // K = 6 adds the half steps 0.5 and 9.5. Their Y of 0.5 lies midway between y(0) = 1 and y(1) =
  // 0, and between y(9) = 0 and y(10) = 1.
  EXPECT_EQ(XOf(*CZ->ConjPoints()), (std::vector<double>{0.5, 1, 2, 8, 9, 9.5}));
  EXPECT_EQ(YOf(*CZ->ConjPoints()), (std::vector<double>{0.5, 0, 0, 0, 0, 0.5}));
  EXPECT_EQ(CZ->CurveZoneBase()->Y()->Item(0), 1) << "the curve itself outside the conjunction points";
}

// Every failure empties the base line and the conjunction points of an earlier run and stores
// nothing non-finite. Parameters a document may carry are refused before anything is allocated.
TEST(AlgorithmsPostTest, BaseLineFailures) {
  const std::string Range = "Conjuction points number must be in range from 2 to 1000000";
  const std::string WrongBounds = SAlgPostWrongMarkerBounds;
  struct TCase {
    const char* Name;
    std::unique_ptr<TDataAlgorithmPost> Alg;
    std::vector<double> Y;
    double Left, Right;
    std::string Message;
  } Cases[] = {
      {"no smoothed curve", std::make_unique<TAlgPostZeroBaseLine>(), {}, 0, 1, SAlgPostSmoothedNotFound},
      {"no smoothed curve, linear", Linear(true), {}, 0, 1, SAlgPostSmoothedNotFound},
      {"left bound left of the curve", Linear(false), PeakY, -1, 8, WrongBounds},
      {"right bound left of the curve", Spline(4, 2.5), PeakY, 2, -0.5, WrongBounds},
      {"bound not a number", Linear(true), PeakY, NaN, 8, WrongBounds},
      {"spline with the marker on the first point", Spline(4, 2.5), PeakY, 0, 8, SFloatInvalidOp},
      {"K = 0", Spline(0, 2.5), PeakY, 2, 8, Range},
      {"K = -4", Spline(-4, 2.5), PeakY, 2, 8, Range},
      {"K = 1", Spline(1, 2.5), PeakY, 2, 8, Range},
      {"K = 2^31 - 2", Spline(2147483646, 2.5), PeakY, 2, 8, Range},
      {"K above the editor's limit", Spline(1000002, 2.5), PeakY, 2, 8, Range},
      {"odd K", Spline(5, 2.5), PeakY, 2, 8, "Assertion failed (lib\\UBaseLine, line 212)"},
      {"degree NaN", Spline(6, NaN), PeakY, 2, 8, SAlgPostSplineDegreeRange},
      {"degree 1.5", Spline(6, 1.5), PeakY, 2, 8, SAlgPostSplineDegreeRange},
      {"degree infinite", Spline(6, std::numeric_limits<double>::infinity()), PeakY, 2, 8, SAlgPostSplineDegreeRange},
      {"degree NaN on an empty curve", Spline(6, NaN), {}, 2, 8, SAlgPostSplineDegreeRange},
  };
  // Each case first runs a good K = 4 spline, so that the test can check that the failure empties
  // a base line and four conjunction points of an earlier run.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto CZ = ZoneWith(PeakY, 2, 8);
    Spline(4, 2.5)->ProcessData(nullptr, CZ.get());
    ASSERT_EQ(CZ->ConjPoints()->Count(), 4);
    // An empty Y leaves the pre curve with no points.
    FillCurve(*CZ->CurvePre(), C.Y);
    CZ->Marker()->SetBounds(C.Left, C.Right);
    // The last case fails on the degree even though the curve is empty, so parameters are checked
    // before the smoothed curve is looked for.
    EXPECT_EQ(ErrorOf(*C.Alg, *CZ), C.Message);
    EXPECT_EQ(CZ->CurveZoneBase()->Count(), 0);
    EXPECT_EQ(CZ->ConjPoints()->Count(), 0);
    EXPECT_EQ(NonFiniteResult(*CZ), "");
  }
}

// Each algorithm gets a marker, which is not a curve zone, and then a points object with no second
// argument; each must do nothing and leave the points unchanged.
TEST(AlgorithmsPostTest, OnlyCurveZonesAreProcessed) {
  TDataMarker Marker;
  TDataCurvePointsXY Points;
  FillCurve(Points, PeakY);
  for (TDataAlgorithmPost* A :
       std::initializer_list<TDataAlgorithmPost*>{new TAlgPostZeroBaseLine(), new TAlgPostLinearBaseLine(),
                                                  new TAlgPostSplineBaseLine(), new TAlgPostPeakParams()}) {
    // Owned takes each raw pointer, so all four are freed.
    std::unique_ptr<TDataAlgorithmPost> Owned(A);
    EXPECT_NO_THROW(Owned->ProcessData(nullptr, &Marker));
    EXPECT_NO_THROW(Owned->ProcessData(&Points, nullptr));
  }
  EXPECT_EQ(YOf(Points), PeakY);
}

// Sets the difference curve directly, so peak parameters can run without a base line.
std::unique_ptr<TDataCurveZone> SignalZone(const std::vector<double>& AX, const std::vector<double>& AY) {
  auto CZ = std::make_unique<TDataCurveZone>();
  auto Diff = std::make_unique<TDataCurvePointsXY>();
  FillXY(*Diff, AX, AY);
  CZ->SetCurveZoneDiff(std::move(Diff));
  return CZ;
}

std::unique_ptr<TAlgPostPeakParams> PeakParams(bool ASM, bool APCP, bool APFP) {
  auto A = std::make_unique<TAlgPostPeakParams>();
  A->SetCalcStatMoments(ASM);
  A->SetCalcPeakContourParams(APCP);
  A->SetCalcPeakFrameParams(APFP);
  return A;
}

// The triangle x = 0..4, y = (0, 1, 2, 1, 0) worked out by hand: the moments by the rectangle rule
// with right ends, the half-widths at 0.2, 0.5 and 0.8 of the maximum by linear crossings.
TEST(AlgorithmsPostTest, PeakParametersOfATriangle) {
  auto CZ = SignalZone({0, 1, 2, 3, 4}, {0, 1, 2, 1, 0});
  const std::string Error = ErrorOf(*PeakParams(true, true, false), *CZ);
  ASSERT_EQ(Error, "");
  ASSERT_NE(CZ->StatMoments(), nullptr);
  const TStatMoments M = CZ->StatMoments()->CopyToRecord();
  // With right ends and step 1: M0 = 1+2+1+0 = 4, and M1 = (1*1+2*2+3*1)/4 = 2.
  EXPECT_DOUBLE_EQ(M.M0, 4);
  EXPECT_DOUBLE_EQ(M.M1, 2);
  // M2 = ((1-2)^2*1 + (3-2)^2*1)/4 = 0.5, and M4 = (1+1)/4 = 0.5. The expected excess is M4/M2^2 -
  // 3 = 0.5/0.25 - 3 = -1.
  EXPECT_DOUBLE_EQ(M.M2, 0.5);
  EXPECT_NEAR(M.M3, 0, 1e-15);
  EXPECT_DOUBLE_EQ(M.M4, 0.5);
  EXPECT_DOUBLE_EQ(M.excess, -1);
  ASSERT_NE(CZ->PeakContourParams(), nullptr);
  const TPeakContourParam P = CZ->PeakContourParams()->CopyToRecord();
  EXPECT_DOUBLE_EQ(P.Xmax, 2);
  EXPECT_DOUBLE_EQ(P.Ymax, 2);
  // Half of Ymax = 2 is 1, crossed at x = 1 and x = 3, one step from Xmax on each side.
  EXPECT_DOUBLE_EQ(P.W05m, 1);
  EXPECT_DOUBLE_EQ(P.W05p, 1);
  // 0.2 of the maximum is 0.4, crossed at x = 0.4, which is 1.6 left of Xmax. 0.8 of it is 1.6,
  // crossed at x = 1.6, which is 0.4 left.
  EXPECT_DOUBLE_EQ(P.Wtm, 1.6);
  EXPECT_DOUBLE_EQ(P.Wvp, 0.4);
  EXPECT_DOUBLE_EQ(P.W, 2);
  EXPECT_DOUBLE_EQ(P.s_prime, 0.5);
  EXPECT_DOUBLE_EQ(P.v, 0.6);
  EXPECT_DOUBLE_EQ(P.t, 0.375);
  EXPECT_EQ(CZ->PeakFrameParams(), nullptr) << "its flag is off";
}

TEST(AlgorithmsPostTest, PeakParameterGroups) {
  std::vector<double> X(41);
  for (int I = 0; I <= 40; ++I) X[static_cast<size_t>(I)] = I;
  const std::vector<double> Gauss = GaussOnLine(41, 1.0, 20, 4, 0);
  // Only the frame: the other groups stay empty.
  auto CZ = SignalZone(X, Gauss);
  // A run with only the frame flag set must leave the other two records null.
  ASSERT_EQ(ErrorOf(*PeakParams(false, false, true), *CZ), "");
  EXPECT_EQ(CZ->StatMoments(), nullptr);
  EXPECT_EQ(CZ->PeakContourParams(), nullptr);
  ASSERT_NE(CZ->PeakFrameParams(), nullptr);

  // A signal given in descending X is taken in ascending order: the same records.
  auto All = PeakParams(true, true, true);
  // The same algorithm object is used on both zones.
  ASSERT_EQ(ErrorOf(*All, *CZ), "");
  auto Reversed =
      SignalZone(std::vector<double>(X.rbegin(), X.rend()), std::vector<double>(Gauss.rbegin(), Gauss.rend()));
  ASSERT_EQ(ErrorOf(*All, *Reversed), "");
  // A single pair, so that A and B name the two zones; each record field is compared exactly
  // through its member pointer.
  for (auto [A, B] : {std::pair{CZ.get(), Reversed.get()}}) {
    const TStatMoments MA = A->StatMoments()->CopyToRecord(), MB = B->StatMoments()->CopyToRecord();
    for (auto F : TStatMoments::Fields) EXPECT_EQ(MA.*F, MB.*F);
    const TPeakContourParam CA = A->PeakContourParams()->CopyToRecord(), CB = B->PeakContourParams()->CopyToRecord();
    for (auto F : TPeakContourParam::Fields) EXPECT_EQ(CA.*F, CB.*F);
    const TPeakFrameParam FA = A->PeakFrameParams()->CopyToRecord(), FB = B->PeakFrameParams()->CopyToRecord();
    for (auto F : TPeakFrameParam::Fields) EXPECT_EQ(FA.*F, FB.*F);
  }
  // Guards against both zones matching only because both records are empty.
  EXPECT_GT(Reversed->StatMoments()->CopyToRecord().M0, 0);
}

// A failing group leaves the groups before it set and the ones after it empty; nothing non-finite
// is stored.
TEST(AlgorithmsPostTest, PeakParameterFailures) {
  // HasSM tells whether stat moments are set after the failing run. A group whose flag is off is
  // cleared too, as the last case shows with its moments null after the earlier run.
  struct TCase {
    const char* Name;
    std::vector<double> Y;
    bool SM, PCP, PFP;
    std::string Message;
    bool HasSM;
  } Cases[] = {
      {"no difference curve", {}, true, true, true, SAlgPostPureSignalNotFound, false},
      {"maximum on the last point", {0, 1, 2, 3, 4}, true, true, true, SPeakMaxOnLastPoint, true},
      {"zero area", {0, 0, 0, 0, 0}, true, false, false, SFloatInvalidOp, false},
      {"never above zero", {0, -1, -2, -1, 0}, false, true, true, SPeakMaxNotAboveZero, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // X runs 0 .. n-1 to match the length of the case's Y.
    std::vector<double> X(C.Y.size());
    for (size_t I = 0; I < X.size(); ++I) X[I] = static_cast<double>(I);
    // A good triangle run first sets moments and contour, so the test sees which of them the
    // failing run clears.
    auto CZ = SignalZone({0, 1, 2, 3, 4}, {0, 1, 2, 1, 0});
    ASSERT_EQ(ErrorOf(*PeakParams(true, true, false), *CZ), "");
    auto Diff = std::make_unique<TDataCurvePointsXY>();
    FillXY(*Diff, X, C.Y);
    CZ->SetCurveZoneDiff(std::move(Diff));
    EXPECT_EQ(ErrorOf(*PeakParams(C.SM, C.PCP, C.PFP), *CZ), C.Message);
    EXPECT_EQ(CZ->StatMoments() != nullptr, C.HasSM);
    // The contour record of the earlier run never survives, whether its group fails, comes after a
    // failing group or is switched off.
    EXPECT_EQ(CZ->PeakContourParams(), nullptr);
    EXPECT_EQ(CZ->PeakFrameParams(), nullptr);
    EXPECT_EQ(NonFiniteResult(*CZ), "");
  }
}

}  // namespace
}  // namespace vlx::test
