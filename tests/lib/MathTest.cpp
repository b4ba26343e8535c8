/*
 * Exercises the numeric helpers: rounding, signs and small powers, clamped partial sums, maxima,
 * element-wise array arithmetic, ascending checks, linear interpolation, and a spline whose piece
 * on each interval is Y[K] + B·dt + C·dt² + D·dt^Alpha for a degree from 2 to 3. Float failures
 * surface as EFloatError with the flag's message, size mismatches as EArrayError, and bad
 * arguments as ERangeError or EMath.
 */
#include "UArray.h"
#include "UFloatCheck.h"
#include "UMath.h"

#include "ExpectError.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace vlx;

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();
}

// Ties go to the even integer for both signs. 2.4999999999999996, the largest double below 2.5,
// stays 2, and 2^52 + 1 comes back exact. A value beyond int64, such as 1e19, or a NaN is an
// invalid operation.
TEST(MathTest, ScalarHelpers) {
  struct {
    double X;
    std::int64_t Rounded;
  } RoundCases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {-0.5, 0}, {2.4999999999999996, 2},
                    {-3.5, -4}, {7.0, 7}, {4503599627370497.0, 4503599627370497}};
  for (const auto& C : RoundCases) EXPECT_EQ(Round(C.X), C.Rounded) << C.X;
  ExpectError<EFloatError>([] { Round(1e19); }, SFloatInvalidOp);
  ExpectError<EFloatError>([] { Round(NaN); }, SFloatInvalidOp);

  // Zero of either sign has sign 0, while a subnormal as small as -1e-320 still counts as
  // negative.
  EXPECT_EQ(sign(-0.0), 0);
  EXPECT_EQ(sign(0.0), 0);
  EXPECT_EQ(sign(-1e-320), -1);
  EXPECT_EQ(sign(3.0), 1);

  // The zero test has a threshold in bit patterns: 9 units of the smallest subnormal, of either
  // sign, count as zero, but 10 units do not.
  EXPECT_FALSE(FloatIsZero(1e-300));
  EXPECT_TRUE(FloatIsZero(0.0));
  EXPECT_TRUE(FloatIsZero(-std::bit_cast<double>(std::uint64_t{9})));
  EXPECT_FALSE(FloatIsZero(std::bit_cast<double>(std::uint64_t{10})));

  // The sqr result is wider than 32 bits, since 46341 squared exceeds the int32 maximum. A
  // negative IntPower exponent gives the reciprocal power, Power2 raises 2 to its argument, and an
  // empty list has minimum 0.
  EXPECT_EQ(sqr(100000), 10000000000LL);
  EXPECT_EQ(sqr(-46341), 2147488281LL);
  EXPECT_EQ(IntPower(2.0, 10), 1024.0);
  EXPECT_EQ(IntPower(-3.0, 3), -27.0);
  EXPECT_EQ(IntPower(2.0, -2), 0.25);
  EXPECT_EQ(IntPower(5.0, 0), 1.0);
  EXPECT_NEAR(Power(8.0, 1.0 / 3.0), 2.0, 1e-15);
  EXPECT_EQ(Power(2.0, 10.0), 1024.0);
  EXPECT_EQ(Power2(-3.0), 0.125);
  EXPECT_EQ(MinIntValue(std::vector<std::int32_t>{3, -2, 5}), -2);
  EXPECT_EQ(MinIntValue({}), 0);
  EXPECT_EQ(Max(2.0, -1.0), 2.0);
  EXPECT_EQ(Min(2, -1), -1);

  // IncLim and DecLim step by the given amount but never past the limit: 3 + 2 reaches 5 and then
  // stays there, 5 - 1 gives 4, and 0 stays 0.
  int V = 3;
  IncLim(V, 5, 2);
  EXPECT_EQ(V, 5);
  IncLim(V, 5, 2);
  EXPECT_EQ(V, 5);
  DecLim(V, 0, 1);
  EXPECT_EQ(V, 4);
  V = 0;
  DecLim(V, 0, 1);
  EXPECT_EQ(V, 0);
}

TEST(MathTest, PowersAreCheckedOnTheirOwn) {
  volatile double ZeroBase = 0.0;
  volatile double NegativeBase = -1.0;
  ExpectError<EFloatError>([&] { Power(ZeroBase, 1.5); }, SFloatDivByZero);
  ExpectError<EFloatError>([&] { Power(NegativeBase, 0.5); }, SFloatInvalidOp);
  ExpectError<EFloatError>([&] { Power(10.0, 400.0); }, SFloatOverflow);
  ExpectError<EFloatError>([&] { IntPower(ZeroBase, -1); }, SFloatDivByZero);
  ExpectError<EFloatError>([&] { IntPower(1e200, 2); }, SFloatOverflow);
  ExpectError<EFloatError>([&] { Power2(2000.0); }, SFloatOverflow);
  // Inside a guard the same failures are the guard's.
  ExpectError<EFloatError>([&] { TFloatCheck G; double R = Power(ZeroBase, 1.5); G.Check(R); }, SFloatDivByZero);
  // A later valid call is not failed by flags that the earlier failures raised.
  EXPECT_EQ(IntPower(2.0, -2), 0.25);
}

// From and To are clamped into the index range and then summed inclusively: -5..100 gives 1 + 2 +
// 4 + 8 = 15, 1..2 gives 6 and -3..0 gives 1. A reversed range, or one wholly outside, gives 0.
TEST(MathTest, PartSumClampsItsRange) {
  const std::vector<double> Data = {1, 2, 4, 8};
  struct {
    int From, To;
    double Sum;
  } Cases[] = {{-5, 100, 15}, {3, 2, 0}, {10, 20, 0}, {1, 2, 6}, {-3, 0, 1}, {3, 3, 8}};
  for (const auto& C : Cases) EXPECT_EQ(PartSum(C.From, C.To, Data), C.Sum) << C.From << ".." << C.To;
  EXPECT_EQ(PartSum(0, 5, {}), 0.0);
  ExpectError<EFloatError>([] { PartSum(0, 1, std::vector<double>{1e308, 1e308}); }, SFloatOverflow);
}

// Ties go to the later index. A NaN fails every comparison, so it never replaces the current
// maximum. An empty array gives -1 and sets the maximum to 0.
TEST(MathTest, MaxValueIndexTakesTheLastOfEqualMaxima) {
  double M = -1;
  EXPECT_EQ(MaxValueIndex(std::vector<double>{1, 3, 2, 3}, M), 3);
  EXPECT_EQ(M, 3.0);
  EXPECT_EQ(MaxValueIndex(std::vector<double>{1, NaN, 0.5}, M), 0);  // a NaN after the first never wins
  EXPECT_EQ(M, 1.0);
  EXPECT_EQ(MaxValueIndex({}, M), -1);
  EXPECT_EQ(M, 0.0);
}

// A size mismatch throws before any element changes, as the unchanged T confirms. A NaN operand
// becomes an invalid operation.
TEST(MathTest, AddAndSubArray) {
  std::vector<double> T = {1, 2, 3};
  AddArray(T, std::vector<double>{10, 20, 30});
  EXPECT_EQ(T, (std::vector<double>{11, 22, 33}));
  SubArray(T, std::vector<double>{1, 2, 3});
  EXPECT_EQ(T, (std::vector<double>{10, 20, 30}));
  std::vector<double> Empty;
  EXPECT_NO_THROW(AddArray(Empty, Empty));
  ExpectError<EArrayError>([&] { AddArray(T, std::vector<double>{1, 2}); }, SSizeArraysMismatch);
  ExpectError<EArrayError>([&] { SubArray(T, std::vector<double>{1, 2, 3, 4}); }, SSizeArraysMismatch);
  EXPECT_EQ(T, (std::vector<double>{10, 20, 30}));
  ExpectError<EFloatError>([&] { AddArray(T, std::vector<double>{1, NaN, 3}); }, SFloatInvalidOp);
}

// Every element, inside the four-value steps and in the tail, in place and into another array.
TEST(MathTest, ArrayArithmeticOverEveryLength) {
  // The lengths cover fewer than four, exact multiples of four and tail remainders. The expected
  // values come from the same scalar operations, so exact equality holds. The last SubArrays call
  // writes over its own first operand.
  for (size_t N : {1u, 3u, 4u, 5u, 8u, 11u, 1001u}) {
    SCOPED_TRACE(N);
    std::vector<double> A(N), B(N), Sum(N), Diff(N);
    for (size_t I = 0; I < N; ++I) {
      A[I] = 0.1 * static_cast<double>(I * I) - 3;
      B[I] = 1.0 / static_cast<double>(I + 1);
      Sum[I] = A[I] + B[I];
      Diff[I] = A[I] - B[I];
    }
    std::vector<double> T = A;
    AddArray(T, B);
    EXPECT_EQ(T, Sum);
    T = A;
    SubArray(T, B);
    EXPECT_EQ(T, Diff);
    std::vector<double> Out(N, 7.0);
    SubArrays(Out, A, B);
    EXPECT_EQ(Out, Diff);
    T = A;
    SubArrays(T, T, B);
    EXPECT_EQ(T, Diff);
  }
}

// As std::ranges::is_sorted says: a step back found at every position (inside the four-value
// steps and in the tail), equal values allowed, a NaN compared with nothing, infinities in order.
TEST(MathTest, IsAscendingAsIsSorted) {
  const double Inf = std::numeric_limits<double>::infinity();
  std::vector<std::vector<double>> Cases = {{},          {1},          {1, 1, 1, 1, 1, 1},   {2, 1},
                                            {1, NaN, 0}, {-Inf, 0, Inf}, {0, Inf, 5},        {1, 2, NaN, 3, 4, 5, 6}};
  // Each generated case sets position P to P - 1.5, below its predecessor P - 1. For N = 5 and P =
  // 2 that gives 0, 1, 0.5, 3, 4.
  for (int N : {5, 6, 9, 13})
    for (int P = 1; P < N; ++P) {
      std::vector<double> V(static_cast<size_t>(N));
      for (int I = 0; I < N; ++I) V[static_cast<size_t>(I)] = I;
      V[static_cast<size_t>(P)] = P - 1.5;
      Cases.push_back(V);
    }
  for (const auto& V : Cases) EXPECT_EQ(IsAscending(V), std::ranges::is_sorted(V)) << ::testing::PrintToString(V);
}

// Between nodes the value is linear on the bracketing interval: 2.5 lies three quarters of the way
// from 1 to 3, so it gives 7 + 0.75·(3 - 7) = 4. A single node gives its ordinate at its own
// abscissa.
TEST(MathTest, LinearInterplFunc) {
  const std::vector<double> X = {0, 1, 3};
  const std::vector<double> Y = {5, 7, 3};
  EXPECT_EQ(LinearInterplFunc(0, X, Y), 5.0);
  EXPECT_EQ(LinearInterplFunc(3, X, Y), 3.0);
  EXPECT_EQ(LinearInterplFunc(1, X, Y), 7.0);
  EXPECT_EQ(LinearInterplFunc(0.5, X, Y), 6.0);
  EXPECT_EQ(LinearInterplFunc(2.5, X, Y), 4.0);
  EXPECT_EQ(LinearInterplFunc(2, std::vector<double>{2}, std::vector<double>{9}), 9.0);
  EXPECT_EQ(LinearInterpl(2, 0, 0, 4, 8), 4.0);
  // Even one ulp outside the first or last node is a range error, and so is an empty node list.
  for (double Outside : {std::nextafter(0.0, -1.0), std::nextafter(3.0, 4.0), -100.0})
    ExpectError<ERangeError>([&] { LinearInterplFunc(Outside, X, Y); }, SIndependentOutOfBounds);
  ExpectError<ERangeError>([] { LinearInterplFunc(0, {}, {}); }, SIndependentOutOfBounds);
  ExpectError<EArrayError>([&] { LinearInterplFunc(1, X, std::vector<double>{1, 2}); }, SSizeArraysMismatch);
}

namespace {

// Holds one slot per node for the power, square and linear coefficients.
struct TSplineCoeffs {
  std::vector<double> D, C, B;
  explicit TSplineCoeffs(size_t N) : D(N), C(N), B(N) {}
};

TSplineCoeffs Coeffs(double Alpha, const std::vector<double>& X, const std::vector<double>& Y) {
  TSplineCoeffs S(X.size());
  SplineCoeffEval(Alpha, X, Y, S.D, S.C, S.B);
  return S;
}

}  // namespace

TEST(MathTest, SplineOfThreeNodes) {
  const std::vector<double> X = {0, 1, 2};
  const std::vector<double> Y = {0, 1, 0};
  const auto S = Coeffs(3, X, Y);
  EXPECT_NEAR(S.C[0], 0, 1e-12);
  EXPECT_NEAR(S.C[1], -1.5, 1e-12);
  EXPECT_NEAR(S.C[2], 0, 1e-12);
  EXPECT_NEAR(S.B[0], 1.5, 1e-12);
  EXPECT_NEAR(S.D[0], -0.5, 1e-12);
  EXPECT_NEAR(Spline(3, 0.5, X, Y, S.D, S.C, S.B), 0.6875, 1e-12);
  // At a node the ordinate itself; at x[0] without the power of dt = 0, which would fail.
  for (size_t K = 0; K < X.size(); ++K) EXPECT_NEAR(Spline(3, X[K], X, Y, S.D, S.C, S.B), Y[K], 1e-12);
  // Coefficients computed for degree 3 are evaluated at degree 2.5 only at the first node, where
  // the result is exactly Y[0].
  EXPECT_EQ(Spline(2.5, 0.0, X, Y, S.D, S.C, S.B), 0.0);
}

// With two nodes every degree yields the line through (1, 2) and (3, 6), so 2.2 maps to 4.4.
TEST(MathTest, SplineOfTwoNodesIsTheChord) {
  const std::vector<double> X = {1, 3};
  const std::vector<double> Y = {2, 6};
  for (double Alpha : {2.0, 2.5, 3.0}) {
    const auto S = Coeffs(Alpha, X, Y);
    EXPECT_NEAR(Spline(Alpha, 2.2, X, Y, S.D, S.C, S.B), 4.4, 1e-12) << Alpha;
  }
}

// Reference: scipy 1.10.1, CubicSpline(x, y, bc_type='natural'); rows 0, 1, 2 of .c are the cubic,
// square and linear coefficients of each interval, and cs(t) the values below.
TEST(MathTest, DegreeThreeIsTheNaturalCubicSpline) {
  const std::vector<double> X = {0.0, 0.7, 1.5, 2.0, 3.2, 4.0};
  const std::vector<double> Y = {1.0, -0.4, 2.2, 0.9, 3.1, -1.5};
  const double RefD[] = {3.8809170344066906, -7.926936424252806, 12.855595312866779, -4.616325755653256,
                         3.420875582085102};
  const double RefC[] = {-4.440892098500626e-16, 8.14992577225405, -10.874721645952686, 8.40867132334748,
                         -8.210101397004246};
  const double RefB[] = {-3.9016493468592777, 1.8032986937185558, -0.3765380052403523, -1.6095631665429542,
                         -1.3712792549310697};
  const struct {
    double T, Value;
  } RefValues[] = {{0.35, -0.19918295355056026}, {1.5, 2.2}, {2.7, 2.3101549976711313}, {3.9, -0.7094848383286376}};
  const auto S = Coeffs(3, X, Y);
  for (int I = 0; I < 5; ++I) {
    EXPECT_NEAR(S.D[I], RefD[I], 1e-12) << I;
    EXPECT_NEAR(S.C[I], RefC[I], 1e-12) << I;
    EXPECT_NEAR(S.B[I], RefB[I], 1e-12) << I;
  }
  for (const auto& R : RefValues) EXPECT_NEAR(Spline(3, R.T, X, Y, S.D, S.C, S.B), R.Value, 1e-12) << R.T;
}

// Whatever the degree, the spline meets every node from both sides with the same slope, and its
// value at the right end of an interval is the next node.
TEST(MathTest, GeneralisedSplineIsSmoothAtTheNodes) {
  const std::vector<double> X = {0.0, 0.7, 1.5, 2.0, 3.2, 4.0};
  const std::vector<double> Y = {1.0, -0.4, 2.2, 0.9, 3.1, -1.5};
  for (double Alpha : {2.0, 2.25, 2.5, 3.0}) {
    SCOPED_TRACE(Alpha);
    const auto S = Coeffs(Alpha, X, Y);
    // End rebuilds each piece's value at its right end, and SlopeLeft rebuilds its derivative
    // there. The slope check skips the last interval, which has no following piece.
    for (size_t K = 0; K + 1 < X.size(); ++K) {
      const double H = X[K + 1] - X[K];
      const double End = Y[K] + S.B[K] * H + S.C[K] * H * H + S.D[K] * std::pow(H, Alpha);
      EXPECT_NEAR(End, Y[K + 1], 1e-12);
      if (K + 2 < X.size()) {
        const double SlopeLeft = S.B[K] + 2 * S.C[K] * H + Alpha * S.D[K] * std::pow(H, Alpha - 1);
        EXPECT_NEAR(SlopeLeft, S.B[K + 1], 1e-12);
      }
    }
  }
}

TEST(MathTest, SplineRejectsWhatIsNoSpline) {
  const std::vector<double> X = {0, 1, 2};
  const std::vector<double> Y = {0, 1, 0};
  TSplineCoeffs S(3);
  // Degrees just outside 2 to 3, a NaN and negative infinity are all rejected by both calls.
  for (double Alpha : {1.999, 3.001, NaN, -std::numeric_limits<double>::infinity()}) {
    ExpectError<EMath>([&] { SplineCoeffEval(Alpha, X, Y, S.D, S.C, S.B); }, SSplineDegreeRange);
    ExpectError<EMath>([&] { Spline(Alpha, 0.5, X, Y, S.D, S.C, S.B); }, SSplineDegreeRange);
  }
  TSplineCoeffs One(1);
  // A single node is too few. A D array shorter than X is a size mismatch even when C and B fit.
  ExpectError<EMath>([&] { SplineCoeffEval(3, std::vector<double>{1}, std::vector<double>{1}, One.D, One.C, One.B); },
                     SSplineTooFewNodes);
  TSplineCoeffs Short(2);
  ExpectError<EArrayError>([&] { SplineCoeffEval(3, X, Y, Short.D, S.C, S.B); }, SSizeArraysMismatch);
  // Coinciding nodes divide by a zero width: 0/0 when their ordinates agree, y/0 otherwise.
  const std::vector<double> Twice = {0, 1, 1, 2};
  TSplineCoeffs Four(4);
  ExpectError<EFloatError>([&] { SplineCoeffEval(3, Twice, std::vector<double>{0, 1, 1, 0}, Four.D, Four.C, Four.B); },
                           SFloatInvalidOp);
  ExpectError<EFloatError>([&] { SplineCoeffEval(3, Twice, std::vector<double>{0, 1, 2, 0}, Four.D, Four.C, Four.B); },
                           SFloatDivByZero);
  // Below the first node the fractional power has no value.
  const auto Good = Coeffs(2.5, X, Y);
  // At -0.5 the first piece needs (-0.5)^2.5, which the power reports as invalid.
  ExpectError<EFloatError>([&] { Spline(2.5, -0.5, X, Y, Good.D, Good.C, Good.B); }, SFloatInvalidOp);
}
