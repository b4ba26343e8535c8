// Small mathematics library: scalar helpers, array sums and extrema, interpolation and the
// generalised natural spline. Arrays are plain spans of doubles; nothing here resizes them.
#pragma once

#include "UFloatCheck.h"

#include "UErrors.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <span>

namespace vlx {

inline constexpr char SIndependentOutOfBounds[] = "Independent variable is out of bounds";
inline constexpr char SSplineDegreeRange[] = "Degree of spline must be in range from 2 to 3";
inline constexpr char SSplineTooFewNodes[] = "Spline needs at least 2 nodes";

// Interpolation outside its table.
class ERangeError : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

// Spline arguments that cannot describe a spline (degree, node count).
class EMath : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

// ---- Scalar helpers: pure, never raise. ----

inline void FillDouble(std::span<double> ADest, double AValue) {
  for (double& V : ADest) V = AValue;
}

// n*n without 32-bit overflow.
inline std::int64_t sqr(int N) { return static_cast<std::int64_t>(N) * N; }

// Base^Exponent for Base > 0. A base of zero or below is a domain error: the logarithm of
// 2^(e*log2(b)) raises the division-by-zero or invalid-operation flag, reported at once.
inline double Power(double ABase, double AExponent) {
  TFloatCheck Guard;
  double Result = ABase > 0 ? std::pow(ABase, AExponent) : std::exp2(AExponent * std::log2(ABase));
  Guard.Check(Result);
  return Result;
}

// x^n by repeated squaring over the bits of |n|; the reciprocal for negative n; 1 for n = 0.
// Unchecked: for loops that run inside a guard of their own.
inline double IntPowerInGuard(double X, int N) {
  unsigned E = N < 0 ? 0u - static_cast<unsigned>(N) : static_cast<unsigned>(N);
  double Result = 1.0;
  while (E != 0) {
    if (E & 1u) Result *= X;
    E >>= 1;
    if (E != 0) X *= X;
  }
  return N < 0 ? 1.0 / Result : Result;
}

// The same, checked: 0^-1 is a division by zero, a result beyond the range an overflow.
inline double IntPower(double X, int N) {
  TFloatCheck Guard;
  double Result = IntPowerInGuard(X, N);
  Guard.Check(Result);
  return Result;
}

inline double Power2(double X) {
  TFloatCheck Guard;
  double Result = std::exp2(X);
  Guard.Check(Result);
  return Result;
}

// 0 for +0 and -0, -1 when the sign bit is set, +1 otherwise.
inline std::int8_t sign(double X) {
  auto Bits = std::bit_cast<std::uint64_t>(X);
  if ((Bits & 0x7fff'ffff'ffff'ffffull) == 0) return 0;
  return (Bits >> 63) != 0 ? -1 : 1;
}

// True only for zero and the very smallest subnormals (below the double with bit pattern 10);
// this is not a tolerance test.
inline bool FloatIsZero(double X) { return std::fabs(X) < std::bit_cast<double>(std::uint64_t{10}); }

inline double Max(double A, double B) { return A > B ? A : B; }
inline double Min(double A, double B) { return A < B ? A : B; }
inline int Max(int A, int B) { return A > B ? A : B; }
inline int Min(int A, int B) { return A < B ? A : B; }

// V := V + Step if V < Limit.
inline void IncLim(int& V, int ALimit, int AStep) {
  if (V < ALimit) V += AStep;
}
// V := V - Step if V > Limit.
inline void DecLim(int& V, int ALimit, int AStep) {
  if (V > ALimit) V -= AStep;
}

// Round half to even. A value outside the 64-bit range raises EFloatError "Invalid floating point
// operation".
std::int64_t Round(double X);

// The smallest element; 0 for an empty array.
std::int32_t MinIntValue(std::span<const std::int32_t> AValues);

// ---- Array routines. ----

// Sum of Data[From .. To], the range clamped to the array; 0 when the clamped range is empty.
double PartSum(int AFrom, int ATo, std::span<const double> AData);

// Index of the largest element (the last of equal maxima) and its value in AMax; a NaN after the
// first element never wins. -1 and AMax = 0 for an empty array.
int MaxValueIndex(std::span<const double> AData, double& AMax);

// Target[i] += / -= Source[i]. Arrays of different length raise EArrayError before any change.
void AddArray(std::span<double> ATarget, std::span<const double> ASource);
void SubArray(std::span<double> ATarget, std::span<const double> ASource);
// Target[i] = A[i] - B[i] in one pass, with SubArray's checks; all three of one length, else EArrayError
// before any change. Target may be A.
void SubArrays(std::span<double> ATarget, std::span<const double> A, std::span<const double> B);
// Target[i] += Source[i] over Target's length (Source at least as long). Unchecked: for loops that run
// inside a guard of their own and check the values themselves.
void AddArrayInGuard(std::span<double> ATarget, std::span<const double> ASource);

// True unless some value is below the one before it (std::ranges::is_sorted: a NaN compares with
// nothing); four pairs compared at a time.
bool IsAscending(std::span<const double> AData);

// Asks the processor to start loading AData into its caches; no effect on any value. For arrays that
// are read soon, while other work goes on: they are asked into the outer caches only, where they
// neither crowd out the data of that work nor wait for room in the innermost one.
void PrefetchArray(std::span<const double> AData);

// ---- Interpolation. ----

// The line through (X1, Y1) and (X2, Y2) at X; X1 = X2 is the caller's business.
inline double LinearInterpl(double X, double X1, double Y1, double X2, double Y2) {
  return Y1 + (X - X1) / (X2 - X1) * (Y2 - Y1);
}

// Linear interpolation in a table with ascending abscissae. A node is evaluated on the interval
// that ends there. X outside [Xs[0], Xs[last]] raises ERangeError "Independent variable is out of
// bounds".
double LinearInterplFunc(double X, std::span<const double> AXs, std::span<const double> AYs);

// LinearInterplFunc on a table of AHigh+1 points whose values the caller has already checked; the
// interval is found by bisection, which gives the same interval for ascending abscissae.
double LinearInterplTable(double X, const double* AXs, const double* AYs, int AHigh);

// ---- Generalised natural spline of degree Alpha in [2, 3] (3 is the natural cubic spline). ----
// Between nodes k and k+1: y[k] + B[k]*dt + C[k]*dt^2 + D[k]*dt^Alpha with dt = t - x[k].

// Raises EMath "Degree of spline must be in range from 2 to 3" for a degree outside [2, 3] or NaN.
void CheckSplineDegree(double AAlpha);

// Fills D, C, B (same length as x and y) for strictly ascending x with at least 2 nodes; D[n] and
// B[n] are left as they are. Coinciding nodes raise the floating-point error of their division.
void SplineCoeffEval(double AAlpha, std::span<const double> AX, std::span<const double> AY, std::span<double> AD,
                     std::span<double> AC, std::span<double> AB);

// The spline at T. A node is evaluated on the interval that ends there; beyond the last node the
// last interval is extrapolated; below x[0] the fractional power is undefined (invalid operation).
double Spline(double AAlpha, double T, std::span<const double> AX, std::span<const double> AY,
              std::span<const double> AD, std::span<const double> AC, std::span<const double> AB);

// The interval Spline evaluates T on: the first k with x[k] >= T, or the last node, then one back.
int SplineInterval(double T, std::span<const double> AX);

// The spline on interval K, without checks; for callers that validated their arrays once.
inline double SplineOnInterval(double AAlpha, double T, int K, const double* AX, const double* AY, const double* AD,
                               const double* AC, const double* AB) {
  double Dt = T - AX[K];
  if (FloatIsZero(Dt)) return AY[K];
  return AY[K] + AB[K] * Dt + AC[K] * (Dt * Dt) + AD[K] * Power(Dt, AAlpha);
}

}  // namespace vlx
