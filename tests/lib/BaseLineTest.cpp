#include "UArray.h"
#include "UBaseLine.h"
#include "UFloatCheck.h"
#include "UFormat.h"
#include "UMath.h"

#include "ExpectError.h"

#include <limits>
#include <numeric>
#include <vector>

using namespace vlx;

namespace {

std::vector<double> Range(int ACount, double AStep = 1.0) {
  std::vector<double> V(ACount);
  for (int I = 0; I < ACount; ++I) V[I] = I * AStep;
  return V;
}

// A peak of height 6 at x = 5 on a zero background with shoulders at both ends.
const std::vector<double> X11 = Range(11);
const std::vector<double> Y11 = {1, 0, 0, 1, 3, 6, 3, 1, 0, 0, 1};

std::string Assertion(int ALine) { return "Assertion failed (lib\\UBaseLine, line " + std::to_string(ALine) + ")"; }

}  // namespace

TEST(BaseLineTest, ConjunctionPointsOfAPeak) {
  struct {
    int L, R;
    bool Grow;
    int ExpectedL, ExpectedR;
  } Cases[] = {
      {0, 10, false, 4, 6},  // the neighbours of the apex at 5
      {10, 0, false, 4, 6},  // the bounds in either order
      {0, 10, true, 1, 9},   // grown until the ends lie under the line
      {5, 5, false, 3, 5},   // one point widens to 4..5, whose only inner candidate is 4
  };
  for (const auto& C : Cases) {
    int L = C.L, R = C.R;
    if (C.Grow)
      LinearBaseLinePoints(X11, Y11, L, R);
    else
      PointsLinearEstimation(X11, Y11, L, R);
    EXPECT_EQ(L, C.ExpectedL) << C.L << ".." << C.R;
    EXPECT_EQ(R, C.ExpectedR) << C.L << ".." << C.R;
  }
  // Equal heights above the chord: the right-most apex.
  const std::vector<double> TwoApexes = {0, 1, 5, 1, 5, 1, 0};
  int L = 0, R = 6;
  PointsLinearEstimation(Range(7), TwoApexes, L, R);
  EXPECT_EQ(L, 3);
  EXPECT_EQ(R, 5);
}

// Points exactly on the line through the ends: on the line counts as not below it, so an end
// keeps moving outward past them and is not stepped back inward over them. Traced by hand.
TEST(BaseLineTest, ConjunctionPointsOnTheLine) {
  struct {
    std::vector<double> Y;
    int ExpectedL, ExpectedR;
  } Cases[] = {
      // From 4..6 the ends move out over the zeros, each lying on the line 0 through the ends
      // (3..8, 2..8, 2..9, 1..9), to the raised ends 0..10; y[1] and y[9] lie below the line 3
      // through those, so the ends step back to 1..9. Stopping at points on the line gives 2..8.
      {{3, 0, 0, 0, 3, 6, 3, 0, 0, 0, 3}, 1, 9},
      // The ends stop at the curve's ends; y[1] and y[5] lie on the line 0 through them, so the
      // ends are not stepped back.
      {{0, 0, 3, 6, 3, 0, 0}, 0, 6},
  };
  for (const auto& C : Cases) {
    const int N = static_cast<int>(C.Y.size()) - 1;
    int L = 0, R = N;
    LinearBaseLinePoints(Range(N + 1), C.Y, L, R);
    EXPECT_EQ(L, C.ExpectedL) << ::testing::PrintToString(C.Y);
    EXPECT_EQ(R, C.ExpectedR) << ::testing::PrintToString(C.Y);
  }
}

TEST(BaseLineTest, LinearBaseLine) {
  std::vector<double> Base(11, -1);
  int L = 0, R = 10;
  LinearBaseLine(X11, Y11, L, R, Base, true);
  EXPECT_EQ(L, 1);
  EXPECT_EQ(R, 9);
  std::vector<double> Expected(11, 0.0);
  Expected[0] = Expected[10] = 1;
  EXPECT_EQ(Base, Expected);

  L = 2, R = 8;
  LinearBaseLine(X11, Y11, L, R, Base, false);
  EXPECT_EQ(L, 2);
  EXPECT_EQ(R, 8);
  Expected = Y11;
  for (int I = 2; I <= 8; ++I) Expected[I] = 0;
  EXPECT_EQ(Base, Expected);

  // A sloping line through the marker points (2, 0) and (5, 6); reversed bounds construct nothing.
  L = 2, R = 5;
  LinearBaseLine(X11, Y11, L, R, Base, false);
  EXPECT_EQ(Base[2], 0.0);
  EXPECT_EQ(Base[3], 2.0);
  EXPECT_EQ(Base[4], 4.0);
  EXPECT_EQ(Base[5], 6.0);
  L = 7, R = 3;
  LinearBaseLine(X11, Y11, L, R, Base, false);
  EXPECT_EQ(Base, Y11);
}

// A line needs two conjunction points. Both marker bounds on one point without automatic search;
// the automatic search on a convex stretch (y = x^2): the first estimate is 0..1, the right end
// moves to 2, and both ends then step inward over point 1, which lies below the line through 0
// and 2. The baseline is left as it was.
TEST(BaseLineTest, LinearBaseLineOnOnePoint) {
  std::vector<double> Convex(11);
  for (int I = 0; I <= 10; ++I) Convex[I] = I * I;
  struct {
    const std::vector<double>& Y;
    int L, R;
    bool Automatic;
    int Point;
  } Cases[] = {{Y11, 4, 4, false, 4}, {Convex, 0, 10, true, 1}, {Convex, 7, 7, false, 7}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(C.L) + ".." + std::to_string(C.R) + (C.Automatic ? " automatic" : ""));
    const std::vector<double> Untouched(11, -5.0);
    auto Base = Untouched;
    int L = C.L, R = C.R;
    ExpectError<EBaseLine>([&] { LinearBaseLine(X11, C.Y, L, R, Base, C.Automatic); },
                           Format(SLinearBaseLineOnePoint, C.Point));
    EXPECT_EQ(Base, Untouched);
  }
}

TEST(BaseLineTest, SplineConjunctionPoints) {
  struct {
    int L, R, K;
    std::vector<double> CX;
  } Cases[] = {
      {2, 8, 4, {1, 2, 8, 9}},                  // chord 6: reach 2 on each side (the margins)
      {4, 6, 4, {3.5, 4, 6, 6.5}},              // chord 2: reach 1 (half the chord)
      {2, 8, 6, {0.5, 1, 2, 8, 9, 9.5}},        // halving steps towards the reach
      {3, 7, 2, {3, 7}},                        // two points are the bounds themselves
      {3, 6, 4, {2.25, 3, 6, 6.75}},            // chord 3 not longer than the left margin 3: half of it
      {4, 7, 4, {3.25, 4, 7, 7.75}},            // chord 3 not longer than the right margin 3: half of it
  };
  for (const auto& C : Cases) {
    std::vector<double> CX(C.K), CY(C.K);
    SplineBaseLinePoints(X11, Y11, C.L, C.R, CX, CY);
    EXPECT_EQ(CX, C.CX) << C.L << ".." << C.R << " K=" << C.K;
    for (int I = 0; I < C.K; ++I) EXPECT_EQ(CY[I], LinearInterplFunc(CX[I], X11, Y11));
  }
}

// On a straight background the spline through points on it is that straight line, whatever the
// degree; outside the bounds the baseline is the curve.
TEST(BaseLineTest, SplineBaseLineFollowsAStraightBackground) {
  const auto X = Range(41, 0.25);
  std::vector<double> Y(X.size());
  for (size_t I = 0; I < X.size(); ++I) Y[I] = 0.5 * X[I] - 1 + (I > 15 && I < 25 ? 3.0 : 0.0);
  for (double Alpha : {2.0, 2.5, 3.0}) {
    SCOPED_TRACE(Alpha);
    std::vector<double> Base(X.size(), -1), CX(6), CY(6);
    SplineBaseLine(Alpha, X, Y, 12, 28, Base, CX, CY);
    EXPECT_EQ(CX[2], X[12]);
    EXPECT_EQ(CX[3], X[28]);
    for (size_t I = 0; I < X.size(); ++I) {
      if (I < 12 || I > 28)
        EXPECT_EQ(Base[I], Y[I]) << I;
      else
        EXPECT_NEAR(Base[I], 0.5 * X[I] - 1, 1e-12) << I;
    }
  }
}

TEST(BaseLineTest, SplineBaseLineMeetsTheCurveAtItsBounds) {
  std::vector<double> Base(11), CX(4), CY(4);
  SplineBaseLine(2.5, X11, Y11, 2, 8, Base, CX, CY);
  EXPECT_NEAR(Base[2], Y11[2], 1e-12);
  EXPECT_NEAR(Base[8], Y11[8], 1e-12);
  EXPECT_EQ(Base[1], Y11[1]);
  EXPECT_EQ(Base[9], Y11[9]);
  EXPECT_LT(Base[5], 1.0);  // well below the apex
}

TEST(BaseLineTest, ConsistencyChecks) {
  int L = 0, R = 0;  // both bounds on the first point: L becomes -1
  std::vector<double> Base(11);
  ExpectError<EAssertionFailed>([&] { LinearBaseLine(X11, Y11, L, R, Base, true); }, Assertion(169));
  L = 11, R = 11;
  ExpectError<EAssertionFailed>([&] { PointsLinearEstimation(X11, Y11, L, R); }, Assertion(168));
  L = 0, R = 12;
  ExpectError<EAssertionFailed>([&] { PointsLinearEstimation(X11, Y11, L, R); }, Assertion(171));

  std::vector<double> CX3(3), CY3(3), CY4(4), CX4(4);
  ExpectError<EAssertionFailed>([&] { SplineBaseLinePoints(X11, Y11, 2, 8, CX4, CY3); }, Assertion(210));
  ExpectError<EAssertionFailed>([&] { SplineBaseLinePoints(X11, Y11, 2, 8, CX3, CY3); }, Assertion(212));
  ExpectError<EAssertionFailed>([&] { SplineBaseLine(3, X11, Y11, 2, 8, Base, CX3, CY4); }, Assertion(244));
  ExpectError<EAssertionFailed>([&] { SplineBaseLine(3, X11, Y11, 2, 8, Base, CX3, CY3); }, Assertion(212));
}

TEST(BaseLineTest, RejectedArgumentsLeaveTheBaseLine) {
  const std::vector<double> Untouched(11, -5.0);
  auto Base = Untouched;
  std::vector<double> CX(4), CY(4), None;
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  for (double Alpha : {1.5, 3.5, NaN})
    ExpectError<EMath>([&] { SplineBaseLine(Alpha, X11, Y11, 2, 8, Base, CX, CY); }, SSplineDegreeRange);
  ExpectError<EBaseLine>([&] { SplineBaseLine(3, X11, Y11, 2, 8, Base, None, None); }, SConjPointsTooFew);
  ExpectError<EBaseLine>([&] { SplineBaseLine(3, X11, Y11, 2, 11, Base, CX, CY); },
                         "Base line bound index out of bounds (11)");
  ExpectError<EBaseLine>([&] { SplineBaseLinePoints(X11, Y11, -1, 8, CX, CY); },
                         "Base line bound index out of bounds (-1)");
  int L = 2, R = 20;
  ExpectError<EBaseLine>([&] { LinearBaseLine(X11, Y11, L, R, Base, false); },
                         "Base line bound index out of bounds (20)");
  std::vector<double> Short(10);
  ExpectError<EArrayError>([&] { LinearBaseLine(X11, Y11, L, R, Short, false); }, SSizeArraysMismatch);
  ExpectError<EArrayError>([&] { SplineBaseLinePoints(X11, Short, 2, 8, CX, CY); }, SSizeArraysMismatch);
  // A bound on the first point makes conjunction points coincide.
  ExpectError<EFloatError>([&] { SplineBaseLine(3, X11, Y11, 0, 8, Base, CX, CY); }, SFloatInvalidOp);
  auto WithNaN = Y11;
  WithNaN[5] = NaN;
  L = 0, R = 10;
  ExpectError<EFloatError>([&] { LinearBaseLine(X11, WithNaN, L, R, Base, true); }, SFloatInvalidOp);
  EXPECT_EQ(Base, Untouched);
}
