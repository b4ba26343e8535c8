/*
 * Implements the scalar, array, interpolation and spline routines declared in UMath.h. Each
 * checked routine opens a TFloatCheck guard, runs CheckFinite on its inputs, computes, then calls
 * Guard.Check on what the computation produced; the InGuard and OnInterval variants leave all of
 * that to their caller. Element-wise addition and subtraction and the ascending test run through
 * target_clones functions built on TLanes4, four doubles per step. SplineCoeffEval fills the D, C
 * and B arrays that Spline later reads for the same nodes.
 */
#include "UMath.h"

#include "UArray.h"
#include "UFloatCheck.h"
#include "ULanes.h"

#include <algorithm>
#include <cstring>

namespace vlx {

// Worked cases: 2.5 gives Whole 2 with Fraction 0.5, and 2 is even, so 2; 3.5 rounds up to 4
// because 3 is odd; -2.5 gives Whole -3 with Fraction 0.5, and -3 is odd, so -2.
std::int64_t Round(double X) {
  double Whole = std::floor(X);
  double Fraction = X - Whole;
  if (Fraction > 0.5 || (Fraction == 0.5 && std::fmod(Whole, 2.0) != 0.0)) Whole += 1.0;
  // 2^63 is exact in a double; anything at or beyond it (or NaN) has no 64-bit value.
  if (!(Whole >= -9223372036854775808.0 && Whole < 9223372036854775808.0)) throw EFloatError(SFloatInvalidOp);
  return static_cast<std::int64_t>(Whole);
}

std::int32_t MinIntValue(std::span<const std::int32_t> AValues) {
  if (AValues.empty()) return 0;
  std::int32_t Result = AValues[0];
  for (std::int32_t V : AValues) Result = std::min(Result, V);
  return Result;
}

// Example: AFrom -3 and ATo 10 on five elements clamp to 0..4 and sum all five; on an empty array
// High is -1, so From 0 > To and the answer is 0.
double PartSum(int AFrom, int ATo, std::span<const double> AData) {
  int High = static_cast<int>(AData.size()) - 1;
  int From = std::max(AFrom, 0);
  int To = std::min(ATo, High);
  if (From > To) return 0.0;
  TFloatCheck Guard;
  auto Range = AData.subspan(From, To - From + 1);
  CheckFinite(Range);
  double Sum = 0.0;
  for (double V : Range) Sum += V;
  Guard.Check(Sum);
  return Sum;
}

int MaxValueIndex(std::span<const double> AData, double& AMax) {
  if (AData.empty()) {
    AMax = 0.0;
    return -1;
  }
  int Index = 0;
  double Value = AData[0];
  for (int I = 1; I < static_cast<int>(AData.size()); ++I) {
    if (AData[I] >= Value) {  // >=: the last of equal maxima wins; a NaN compares false
      Value = AData[I];
      Index = I;
    }
  }
  AMax = Value;
  return Index;
}

namespace {

// T[i] := P[i] + Q[i] (APlus) or P[i] - Q[i], four at a time; T may be P.
template <bool APlus>
[[gnu::always_inline]] inline void CombineLoop(double* T, const double* P, const double* Q, size_t N) {
  // Loads and stores go through memcpy, so no alignment is assumed; each block of four is read
  // before it is written, which lets T be P. N = 7 runs one block (0..3) and a scalar tail (4..6).
  size_t I = 0;
  for (; I + 4 <= N; I += 4) {
    TLanes4 A, B;
    std::memcpy(&A, P + I, sizeof A);
    std::memcpy(&B, Q + I, sizeof B);
    const TLanes4 R = APlus ? A + B : A - B;
    std::memcpy(T + I, &R, sizeof R);
  }
  for (; I < N; ++I) T[I] = APlus ? P[I] + Q[I] : P[I] - Q[I];
}

// target_clones builds an AVX2 and a default version; always_inline on CombineLoop gives each
// clone its own copy of the loop.
[[gnu::target_clones("avx2", "default")]] void PlusLoop(double* T, const double* P, const double* Q, size_t N) {
  CombineLoop<true>(T, P, Q, N);
}

[[gnu::target_clones("avx2", "default")]] void MinusLoop(double* T, const double* P, const double* Q, size_t N) {
  CombineLoop<false>(T, P, Q, N);
}

using TCombineLoop = void (*)(double*, const double*, const double*, size_t);

// Target[i] := A[i] op B[i]; Target may be A.
void CombineArrays(std::span<double> ATarget, std::span<const double> A, std::span<const double> B, TCombineLoop ALoop) {
  // All three lengths are checked before any write, so a mismatch leaves ATarget unchanged.
  if (ATarget.size() != A.size() || A.size() != B.size()) RaiseArraySizeError();
  if (ATarget.empty()) return;
  TFloatCheck Guard;
  CheckFinite(A);
  CheckFinite(B);
  ALoop(ATarget.data(), A.data(), B.data(), ATarget.size());
  Guard.Check();
}

}  // namespace

void AddArray(std::span<double> ATarget, std::span<const double> ASource) {
  CombineArrays(ATarget, ATarget, ASource, PlusLoop);
}

void SubArray(std::span<double> ATarget, std::span<const double> ASource) {
  CombineArrays(ATarget, ATarget, ASource, MinusLoop);
}

void SubArrays(std::span<double> ATarget, std::span<const double> A, std::span<const double> B) {
  CombineArrays(ATarget, A, B, MinusLoop);
}

// No length check: Source is read over Target's length.
void AddArrayInGuard(std::span<double> ATarget, std::span<const double> ASource) {
  PlusLoop(ATarget.data(), ATarget.data(), ASource.data(), ATarget.size());
}

namespace {

[[gnu::target_clones("avx2", "default")]] bool AscendingRun(const double* P, size_t N) {
  size_t I = 1;
  for (; I + 4 <= N; I += 4) {
    TLanes4 Prev, Cur;
    std::memcpy(&Prev, P + I - 1, sizeof Prev);
    std::memcpy(&Cur, P + I, sizeof Cur);
    const auto Below = Cur < Prev;
    if (Below[0] | Below[1] | Below[2] | Below[3]) return false;
  }
  for (; I < N; ++I)
    if (P[I] < P[I - 1]) return false;
  return true;
}

}  // namespace

bool IsAscending(std::span<const double> AData) { return AscendingRun(AData.data(), AData.size()); }

// One request per 64-byte line (eight doubles), with locality hint 1; the last element is
// requested again, since an array that does not start on a line boundary can end in a line the
// stride skipped.
void PrefetchArray(std::span<const double> AData) {
  constexpr size_t LineValues = 64 / sizeof(double);
  const double* P = AData.data();
  for (size_t I = 0; I < AData.size(); I += LineValues) __builtin_prefetch(P + I, 0, 1);
  if (!AData.empty()) __builtin_prefetch(P + AData.size() - 1, 0, 1);
}

double LinearInterplFunc(double X, std::span<const double> AXs, std::span<const double> AYs) {
  if (AXs.size() != AYs.size()) RaiseArraySizeError();
  TFloatCheck Guard;
  CheckFinite(X);
  CheckFinite(AXs);
  CheckFinite(AYs);
  double Result = LinearInterplTable(X, AXs.data(), AYs.data(), static_cast<int>(AXs.size()) - 1);
  Guard.Check(Result);
  return Result;
}

double LinearInterplTable(double X, const double* AXs, const double* AYs, int AHigh) {
  if (AHigh < 0 || X < AXs[0] || X > AXs[AHigh]) throw ERangeError(SIndependentOutOfBounds);
  if (AHigh == 0) return AYs[0];  // a one-node table holds only its node
  // The first I from 1 upward with Xs[I] >= X; X <= Xs[AHigh], so the last node always qualifies.
  const int I = static_cast<int>(std::lower_bound(AXs + 1, AXs + AHigh, X) - AXs);
  return LinearInterpl(X, AXs[I - 1], AYs[I - 1], AXs[I], AYs[I]);
}

void CheckSplineDegree(double AAlpha) {
  if (!(AAlpha >= 2.0 && AAlpha <= 3.0)) throw EMath(SSplineDegreeRange);
}

void SplineCoeffEval(double AAlpha, std::span<const double> AX, std::span<const double> AY, std::span<double> AD,
                     std::span<double> AC, std::span<double> AB) {
  CheckSplineDegree(AAlpha);
  const size_t Count = AX.size();
  if (AY.size() != Count || AD.size() != Count || AC.size() != Count || AB.size() != Count) RaiseArraySizeError();
  if (Count < 2) throw EMath(SSplineTooFewNodes);
  TFloatCheck Guard;
  CheckFinite(AX);
  CheckFinite(AY);

  const int N = static_cast<int>(Count) - 1;
  const double* X = AX.data();
  const double* Y = AY.data();
  double* D = AD.data();
  double* C = AC.data();
  double* B = AB.data();
  // For Alpha = 3 these are K1 = 2, K2 = 3, K3 = 1.
  const double K1 = AAlpha * (AAlpha - 1) / 2 - 1;
  const double K2 = K1 + 1;
  const double K3 = (AAlpha - 3) * AAlpha / 2 + 1;

  // Forward sweep: C holds the elimination factors, D the right-hand sides.
  D[0] = 0;
  // With two nodes (N = 1) the forward loop does not run and the backward sweep gives C[0] = 0,
  // D[0] = 0 and B[0] the slope: a straight line.
  C[0] = 0;
  for (int I = 1; I < N; ++I) {
    const double HPrev = X[I] - X[I - 1];
    const double H = X[I + 1] - X[I];
    const double Den = (AAlpha - 1) * HPrev + K1 * H - K3 * HPrev * C[I - 1];
    D[I] = (K2 * ((Y[I + 1] - Y[I]) / H - (Y[I] - Y[I - 1]) / HPrev) - K3 * HPrev * D[I - 1]) / Den;
    C[I] = H / Den;
  }
  Guard.Check();  // coinciding nodes fail here, with the error of their first division
  C[N] = 0;  // natural end
  // Backward sweep: C becomes the square-term coefficient, then B and D follow from it.
  for (int I = N - 1; I >= 0; --I) {
    const double H = X[I + 1] - X[I];
    C[I] = D[I] - C[I] * C[I + 1];
    B[I] = (Y[I + 1] - Y[I]) / H - (K1 * C[I] + C[I + 1]) * H / K2;
    D[I] = (C[I + 1] - C[I]) / K2 / Power(H, AAlpha - 2);
  }
  Guard.Check();
}

int SplineInterval(double T, std::span<const double> AX) {
  const int High = static_cast<int>(AX.size()) - 1;
  // Example: x {0, 1, 2}. T = 1 stops at K = 1, then steps back to 0; T = 5 reaches 2, then steps
  // back to 1; T = -1 stays at 0, because DecLim does not go below 0.
  int K = 0;
  while (K < High && AX[K] < T) ++K;
  DecLim(K, 0, 1);
  return K;
}

double Spline(double AAlpha, double T, std::span<const double> AX, std::span<const double> AY,
              std::span<const double> AD, std::span<const double> AC, std::span<const double> AB) {
  CheckSplineDegree(AAlpha);
  const size_t Count = AX.size();
  if (AY.size() != Count || AD.size() != Count || AC.size() != Count || AB.size() != Count) RaiseArraySizeError();
  if (Count < 2) throw EMath(SSplineTooFewNodes);
  TFloatCheck Guard;
  CheckFinite(T);
  CheckFinite(AX);
  CheckFinite(AY);
  // The last node's D and B are never written by SplineCoeffEval and never read here.
  CheckFinite(AD.first(Count - 1));
  CheckFinite(AC);
  CheckFinite(AB.first(Count - 1));
  const int K = SplineInterval(T, AX);
  double Result = SplineOnInterval(AAlpha, T, K, AX.data(), AY.data(), AD.data(), AC.data(), AB.data());
  Guard.Check(Result);
  return Result;
}

}  // namespace vlx
