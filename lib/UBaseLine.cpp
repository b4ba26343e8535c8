/*
 * Builds linear and spline baselines from a curve view checked by CheckCurve. Each public routine
 * works under a TFloatCheck guard. EstimatePoints finds a peak's neighbours, GrowPoints widens
 * them into linear conjunction points, and PlaceConjunctionPoints sets the spline's conjunction
 * points, which SplineBaseLine fits and evaluates. Both baseline routines start ABase as a copy of
 * Y and overwrite only the indices L through R.
 */
#include "UBaseLine.h"

#include "UArray.h"
#include "UFloatCheck.h"
#include "UFormat.h"
#include "UMath.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vlx {

namespace {

constexpr char Unit[] = "lib\\UBaseLine";
// Assertion positions are fixed numbers so that the reported texts stay the same across edits.
constexpr int LineLeftBelowLast = 168;
constexpr int LineLeftNotNegative = 169;
constexpr int LineRightPositive = 170;
constexpr int LineRightWithin = 171;
constexpr int LineConjSizes = 210;
constexpr int LineConjEven = 212;
constexpr int LineSplineConjSizes = 244;

void Assert(bool ACondition, int ALine) {
  if (!ACondition) AssertionFailed(Unit, ALine);
}

// The curve: abscissae, ordinates and the high index, checked once per entry point.
struct TCurve {
  const double* X;
  const double* Y;
  // N is the last valid index, size minus one. An empty curve therefore gives -1, and every index
  // check on it fails.
  int N;
};

// Lengths are compared before CheckFinite runs, so a length mismatch is reported first even when
// values are not finite.
TCurve CheckCurve(std::span<const double> AX, std::span<const double> AY) {
  if (AX.size() != AY.size()) RaiseArraySizeError();
  CheckFinite(AX);
  CheckFinite(AY);
  return {AX.data(), AY.data(), static_cast<int>(AX.size()) - 1};
}

// Valid indices run from 0 through N inclusive; the message carries the rejected index.
void CheckIndex(const TCurve& ACurve, int AIndex) {
  if (AIndex < 0 || AIndex > ACurve.N) throw EBaseLine(Format(SBaseLineIndexOutOfBounds, AIndex));
}

// A point's height is its ordinate minus the chord's value there, and the highest point's
// neighbours become the new bounds. Example: X = 0..4 and Y = 0,1,3,1,0 with L = 0, R = 4 give
// slope 0, intercept 0 and heights 0,1,3,1, so the apex is 2, giving L = 1 and R = 3.
void EstimatePoints(const TCurve& ACurve, int& L, int& R) {
  const double* X = ACurve.X;
  const double* Y = ACurve.Y;
  const int N = ACurve.N;
  // Reversed bounds are swapped and equal bounds widened leftwards, so the asserts see L < R; L =
  // R = 0 becomes L = -1 and fails the non-negative assert.
  if (L > R) std::swap(L, R);
  if (L == R) L = L - 1;
  Assert(N > L, LineLeftBelowLast);
  Assert(L >= 0, LineLeftNotNegative);
  Assert(R > 0, LineRightPositive);
  Assert(N >= R, LineRightWithin);
  const double Slope = (Y[R] - Y[L]) / (X[R] - X[L]);
  const double Intercept = Y[L] - Slope * X[L];
  // Height above the chord on L .. R-1; >= keeps the right-most of equal heights.
  int Apex = L;
  double Height = Y[L] - Slope * X[L] - Intercept;
  for (int I = L + 1; I < R; ++I) {
    const double D = Y[I] - Slope * X[I] - Intercept;
    if (D >= Height) {
      Height = D;
      Apex = I;
    }
  }
  // At a curve end the apex itself becomes the bound, so both results stay within 0 .. N.
  L = Apex > 0 ? Apex - 1 : Apex;
  R = Apex < N ? Apex + 1 : Apex;
}

void GrowPoints(const TCurve& ACurve, int& L, int& R) {
  const double* X = ACurve.X;
  const double* Y = ACurve.Y;
  EstimatePoints(ACurve, L, R);
  double Slope = 0.0;
  double Intercept = 0.0;
  auto LineThroughEnds = [&] {
    Slope = (Y[R] - Y[L]) / (X[R] - X[L]);
    Intercept = Y[R] - Slope * X[R];
  };
  auto OnOrAbove = [&](int I) { return Y[I] >= Slope * X[I] + Intercept; };
  // The right end is tested against the line as it stands before the left end moves.
  bool MoveR = false;
  bool MoveL = false;
  // An end moves outward only if the previous pass found its inner neighbour on or above the line,
  // and the line is recomputed after each move. The loop ends once neither end may move; R stops
  // at N and L at 0.
  do {
    if (MoveR) ++R;
    LineThroughEnds();
    MoveR = OnOrAbove(R - 1) && R != ACurve.N;
    if (MoveL) --L;
    LineThroughEnds();
    MoveL = OnOrAbove(L + 1) && L != 0;
  } while (MoveR || MoveL);
  // Both trims use the line of the last pass; it is not recomputed between them.
  if (Y[L + 1] < Slope * X[L + 1] + Intercept) ++L;
  if (Y[R - 1] < Slope * X[R - 1] + Intercept) --R;
}

// Example: K = 4 with X[0] = 0, X[L] = 10, X[R] = 14 and X[N] = 30. The chord 4 is not longer than
// either margin, so each reach is 2 and ACX becomes 9, 10, 14, 15, ascending.
void PlaceConjunctionPoints(const TCurve& ACurve, int L, int R, std::span<double> ACX, std::span<double> ACY) {
  Assert(ACX.size() == ACY.size(), LineConjSizes);
  Assert(ACX.size() % 2 == 0, LineConjEven);
  // Sizes are asserted before this check, so a mismatched or odd count fails the assertion, and
  // only an empty pair reaches this error.
  if (ACX.size() < 2) throw EBaseLine(SConjPointsTooFew);
  CheckIndex(ACurve, L);
  CheckIndex(ACurve, R);
  const double* X = ACurve.X;
  const int K = static_cast<int>(ACX.size());
  const int Half = K / 2;
  const double Chord = X[R] - X[L];
  const double MarginL = X[L] - X[0];
  const double ReachL = Chord > MarginL ? MarginL : Chord / 2;
  for (int I = 0; I < Half; ++I) ACX[Half - 1 - I] = X[L] - ReachL * (1 - std::ldexp(1.0, -I));
  const double MarginR = X[ACurve.N] - X[R];
  const double ReachR = Chord > MarginR ? MarginR : Chord / 2;
  for (int I = Half; I < K; ++I) ACX[I] = X[R] + ReachR * (1 - std::ldexp(1.0, Half - I));
  for (int I = 0; I < K; ++I) ACY[I] = LinearInterplTable(ACX[I], X, ACurve.Y, ACurve.N);
}

}  // namespace

void PointsLinearEstimation(std::span<const double> AX, std::span<const double> AY, int& L, int& R) {
  TFloatCheck Guard;
  EstimatePoints(CheckCurve(AX, AY), L, R);
  Guard.Check(L, R);
}

void LinearBaseLinePoints(std::span<const double> AX, std::span<const double> AY, int& L, int& R) {
  TFloatCheck Guard;
  GrowPoints(CheckCurve(AX, AY), L, R);
  Guard.Check(L, R);
}

void LinearBaseLine(std::span<const double> AX, std::span<const double> AY, int& L, int& R, std::span<double> ABase,
                    bool AAutomatic) {
  // ABase's length is checked before the guard and the curve checks, so this mismatch wins over
  // non-finite input.
  if (ABase.size() != AY.size()) RaiseArraySizeError();
  TFloatCheck Guard;
  const TCurve Curve = CheckCurve(AX, AY);
  if (AAutomatic) {
    GrowPoints(Curve, L, R);
  } else {
    CheckIndex(Curve, L);
    CheckIndex(Curve, R);
  }
  // Coinciding bounds would make X[R] - X[L] zero, so they are rejected before the slope divides
  // by it.
  if (L == R) throw EBaseLine(Format(SLinearBaseLineOnePoint, L));
  const double Slope = (Curve.Y[R] - Curve.Y[L]) / (Curve.X[R] - Curve.X[L]);
  const double Intercept = Curve.Y[R] - Slope * Curve.X[R];
  Guard.Check(Slope, Intercept);
  std::copy(AY.begin(), AY.end(), ABase.begin());
  for (int I = L; I <= R; ++I) ABase[I] = Slope * Curve.X[I] + Intercept;
  Guard.Check();
}

void SplineBaseLinePoints(std::span<const double> AX, std::span<const double> AY, int L, int R, std::span<double> ACX,
                          std::span<double> ACY) {
  TFloatCheck Guard;
  PlaceConjunctionPoints(CheckCurve(AX, AY), L, R, ACX, ACY);
  Guard.Check();
}

void SplineBaseLine(double AAlpha, std::span<const double> AX, std::span<const double> AY, int L, int R,
                    std::span<double> ABase, std::span<double> ACX, std::span<double> ACY) {
  Assert(ACX.size() == ACY.size(), LineSplineConjSizes);
  CheckSplineDegree(AAlpha);
  if (ABase.size() != AY.size()) RaiseArraySizeError();
  TFloatCheck Guard;
  const TCurve Curve = CheckCurve(AX, AY);
  PlaceConjunctionPoints(Curve, L, R, ACX, ACY);
  const size_t K = ACX.size();
  std::vector<double> D(K), C(K), B(K);
  SplineCoeffEval(AAlpha, ACX, ACY, D, C, B);
  // The baseline is evaluated aside and written only when every value is sound.
  std::vector<double> Values(R >= L ? R - L + 1 : 0);
  int First = 0;  // the first conjunction point at or right of x; x only grows
  const int LastConj = static_cast<int>(K) - 1;
  for (int I = L; I <= R; ++I) {
    const double T = Curve.X[I];
    while (First < LastConj && ACX[First] < T) ++First;
    const int Interval = First > 0 ? First - 1 : 0;
    Values[I - L] = SplineOnInterval(AAlpha, T, Interval, ACX.data(), ACY.data(), D.data(), C.data(), B.data());
  }
  Guard.Check();
  std::copy(AY.begin(), AY.end(), ABase.begin());
  // PlaceConjunctionPoints has checked L and R against the curve, so this copy lands inside ABase.
  std::copy(Values.begin(), Values.end(), ABase.begin() + L);
}

}  // namespace vlx
