#include "UPeakParam.h"

#include "UArray.h"
#include "UDiff.h"
#include "UFloatCheck.h"
#include "UFormat.h"
#include "ULanes.h"
#include "UMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vlx {

namespace {

constexpr char Unit[] = "lib\\UPeakParam";
// Assertion positions are fixed numbers so that the reported texts stay the same across edits.
constexpr int LineLevelPositive = 356;
constexpr int LineLevelAtMostOne = 357;

struct TSignal {
  const double* X;
  const double* Y;
  int N;  // high index
};

// Finite values only. The order of X is tested by the first loop over the signal each routine runs
// anyway (FindPeakMax, the moments), so that it costs no pass of its own.
TSignal CheckSignal(std::span<const double> AX, std::span<const double> AY) {
  if (AX.size() != AY.size()) RaiseArraySizeError();
  CheckFinite(AX);
  CheckFinite(AY);
  return {AX.data(), AY.data(), static_cast<int>(AX.size()) - 1};
}

// A descending X would give a negative area or width without any other sign of trouble.
void RaiseNotAscending() { throw EPeakParam(SPeakXNotAscending); }

void CheckAscending(const TSignal& S) {
  for (int I = 1; I <= S.N; ++I)
    if (S.X[I] < S.X[I - 1]) RaiseNotAscending();
}

void CheckLevel(double ALevel) {
  if (!(ALevel > 0)) AssertionFailed(Unit, LineLevelPositive);
  if (!(ALevel <= 1)) AssertionFailed(Unit, LineLevelAtMostOne);
}

// Second derivative with respect to the index: Diff applied twice, one element at a time.
double SecondDiffAt(const double* Y, int N, int I) {
  if (I == 0) return DiffAt(Y, N, 1) - DiffAt(Y, N, 0);
  if (I == N) return DiffAt(Y, N, N) - DiffAt(Y, N, N - 1);
  return (DiffAt(Y, N, I + 1) - DiffAt(Y, N, I - 1)) / 2;
}

// The zero of the derivative next to the highest point AIMax, moved one back where the signal
// already falls there. Its own guard: a 0/0 here is reported as such before a caller builds on it.
// Kept out of line: the guard's barrier would otherwise pin the search loop's maximum in memory.
[[gnu::noinline]] TPeakMax InterpolatedMax(const TSignal& S, int AIMax, double AYMax) {
  TFloatCheck Guard;
  if (sign(DiffAt(S.Y, S.N, AIMax)) == -1) --AIMax;
  const double D0 = DiffAt(S.Y, S.N, AIMax);
  const double D1 = DiffAt(S.Y, S.N, AIMax + 1);
  const double XMax = S.X[AIMax] + (S.X[AIMax + 1] - S.X[AIMax]) * D0 / (D0 - D1);
  Guard.Check(XMax);
  return {XMax, AYMax, AIMax};
}

// The largest of Y[0 .. AN] (at least AFloor), and whether X ever descends there.
[[gnu::target_clones("avx2", "default")]] double LargestY(const double* X, const double* Y, int AN, double AFloor,
                                                        bool& ADescends) {
  TLanes4 Max = {AFloor, AFloor, AFloor, AFloor};
  // Compared, not subtracted: the step between two finite values may lie beyond the range.
  decltype(Max < Max) Back = {0, 0, 0, 0};
  int I = 0;
  for (; I + 4 <= AN; I += 4) {
    TLanes4 X0, X1, Y0;
    std::memcpy(&X0, X + I, sizeof X0);
    std::memcpy(&X1, X + I + 1, sizeof X1);
    std::memcpy(&Y0, Y + I, sizeof Y0);
    Max = Y0 > Max ? Y0 : Max;
    Back |= X1 < X0;
  }
  double Result = std::max({Max[0], Max[1], Max[2], Max[3]});
  bool Descends = (Back[0] | Back[1] | Back[2] | Back[3]) != 0;
  for (; I <= AN; ++I) {
    if (Y[I] > Result) Result = Y[I];
    Descends |= I > 0 && X[I] < X[I - 1];
  }
  ADescends = Descends;
  return Result;
}

// The first K in [AFrom, ATo] (AFrom at least 1) where the level H is crossed between Y[K-1] and
// Y[K]: upwards (Y[K-1] < H <= Y[K]) with ARise, else downwards (Y[K-1] > H >= Y[K]); 0 when there is
// none. Four pairs are tested at a time.
template <bool ARise>
[[gnu::always_inline]] inline int FirstCrossing(const double* Y, int AFrom, int ATo, double H) {
  int K = AFrom;
  for (; K + 3 <= ATo; K += 4) {
    TLanes4 Prev, Cur;
    std::memcpy(&Prev, Y + K - 1, sizeof Prev);
    std::memcpy(&Cur, Y + K, sizeof Cur);
    const auto Hit = ARise ? (Cur >= H) & (Prev < H) : (Cur <= H) & (Prev > H);
    if (Hit[0] | Hit[1] | Hit[2] | Hit[3])
      for (int J = 0; J < 4; ++J)
        if (Hit[J]) return K + J;
  }
  for (; K <= ATo; ++K)
    if (ARise ? Y[K] >= H && Y[K - 1] < H : Y[K] <= H && Y[K - 1] > H) return K;
  return 0;
}

[[gnu::target_clones("avx2", "default")]] int FirstRise(const double* Y, int AFrom, int ATo, double H) {
  return FirstCrossing<true>(Y, AFrom, ATo, H);
}

[[gnu::target_clones("avx2", "default")]] int FirstFall(const double* Y, int AFrom, int ATo, double H) {
  return FirstCrossing<false>(Y, AFrom, ATo, H);
}

TPeakMax FindPeakMax(const TSignal& S) {
  bool Descends = false;
  // Values at or below zero never count: the maximum starts from 0, as the search has always done.
  const double YMax = LargestY(S.X, S.Y, S.N, 0.0, Descends);
  if (Descends) RaiseNotAscending();
  // The interpolation needs a neighbour on each side of the maximum.
  if (!(YMax > 0)) throw EPeakParam(SPeakMaxNotAboveZero);
  // The first of equal maxima wins.
  const int IMax = static_cast<int>(std::find(S.Y, S.Y + S.N + 1, YMax) - S.Y);
  if (IMax == 0) throw EPeakParam(SPeakMaxOnFirstPoint);
  if (IMax == S.N) throw EPeakParam(SPeakMaxOnLastPoint);
  return InterpolatedMax(S, IMax, YMax);
}

// The signal is taken as 0 below the first abscissa and from the last one on.
bool InsideSignal(const TSignal& S, double U) { return S.N >= 0 && U >= S.X[0] && U < S.X[S.N]; }

double PeakY(const TSignal& S, double U) {
  if (!InsideSignal(S, U)) return 0.0;
  return LinearInterplTable(U, S.X, S.Y, S.N);
}

double CrossingAt(const TSignal& S, int K, double H) {
  return S.X[K - 1] + (H - S.Y[K - 1]) / (S.Y[K] - S.Y[K - 1]) * (S.X[K] - S.X[K - 1]);
}

TPeakHalfWidths HalfWidths(const TSignal& S, const TPeakMax& AMax, double ALevel) {
  CheckLevel(ALevel);
  const double H = ALevel * AMax.Ymax;
  const int Left = FirstRise(S.Y, 1, AMax.Imax, H);
  if (Left == 0) throw EPeakParam(Format(SPeakLevelLeftNotFound, ALevel));
  const int Right = FirstFall(S.Y, std::max(AMax.Imax, 1), S.N, H);
  if (Right == 0) throw EPeakParam(Format(SPeakLevelRightNotFound, ALevel));
  return {AMax.Xmax - CrossingAt(S, Left, H), CrossingAt(S, Right, H) - AMax.Xmax};
}

struct TInflection {
  double Xp, Yp, Slope, Intercept;
};

// The zero of the second derivative between F and F+1 and the tangent there. The interpolation
// weight is the offset as a fraction of the interval, so the result does not depend on the unit
// of the abscissa.
TInflection InflectionAt(const TSignal& S, int F) {
  const double Dx = S.X[F + 1] - S.X[F];
  const double D2F = SecondDiffAt(S.Y, S.N, F);
  const double D2Next = SecondDiffAt(S.Y, S.N, F + 1);
  const double D1F = DiffAt(S.Y, S.N, F);
  const double D1Next = DiffAt(S.Y, S.N, F + 1);
  TInflection P;
  P.Xp = S.X[F] + Dx * D2F / (D2F - D2Next);
  const double Weight = (P.Xp - S.X[F]) / Dx;
  P.Yp = S.Y[F] + Weight * (S.Y[F + 1] - S.Y[F]);
  P.Slope = (D1F + Weight * (D1Next - D1F)) / Dx;
  P.Intercept = P.Yp - P.Xp * P.Slope;
  return P;
}

}  // namespace

TPeakMax GetPeakMax(std::span<const double> AX, std::span<const double> AY) {
  TFloatCheck Guard;
  const TPeakMax Result = FindPeakMax(CheckSignal(AX, AY));
  Guard.Check(Result);
  return Result;
}

double GetPeakY(std::span<const double> AX, std::span<const double> AY, double U) {
  TFloatCheck Guard;
  const TSignal S = CheckSignal(AX, AY);
  CheckAscending(S);
  CheckFinite(U);
  const double Result = PeakY(S, U);
  Guard.Check(Result);
  return Result;
}

TPeakHalfWidths GetPeakD(std::span<const double> AX, std::span<const double> AY, double ALevel) {
  CheckLevel(ALevel);
  TFloatCheck Guard;
  const TSignal S = CheckSignal(AX, AY);
  const TPeakHalfWidths Result = HalfWidths(S, FindPeakMax(S), ALevel);
  Guard.Check(Result);
  return Result;
}

TPeakSignal::TPeakSignal(std::span<const double> AX, std::span<const double> AY) {
  TFloatCheck Guard;
  const TSignal S = CheckSignal(AX, AY);
  FX = S.X;
  FY = S.Y;
  FHigh = S.N;
}

const TPeakMax& TPeakSignal::PeakMax() const {
  if (!FMax) FMax = FindPeakMax(TSignal{FX, FY, FHigh});
  return *FMax;
}

TStatMoments GetStatMoments(std::span<const double> AX, std::span<const double> AY) {
  return TPeakSignal(AX, AY).StatMoments();
}

TPeakContourParam GetPeakContourParam(std::span<const double> AX, std::span<const double> AY, double ALowerLevel,
                                      double AUpperLevel) {
  return TPeakSignal(AX, AY).ContourParam(ALowerLevel, AUpperLevel);
}

TPeakFrameParam GetPeakFrameParam(std::span<const double> AX, std::span<const double> AY) {
  return TPeakSignal(AX, AY).FrameParam();
}

namespace {

// Intervals I .. I+3: X and Y at their right ends and their steps of X.
[[gnu::always_inline]] inline void LoadIntervals(const double* X, const double* Y, int I, TLanes4& AX1, TLanes4& AY1,
                                                 TLanes4& ADx) {
  TLanes4 X0;
  std::memcpy(&X0, X + I, sizeof X0);
  std::memcpy(&AX1, X + I + 1, sizeof AX1);
  std::memcpy(&AY1, Y + I + 1, sizeof AY1);
  ADx = AX1 - X0;
}

// Over the intervals 0 .. AN-1: the area under Y at the right ends, the first moment's sum, and the
// smallest step of X (negative exactly when X descends: finite differences keep their sign).
[[gnu::target_clones("avx2", "default")]] void AreaSums(const double* X, const double* Y, int AN, double& AArea,
                                                        double& AFirst, double& AMinDx) {
  TLanes4 Area = {0, 0, 0, 0}, First = {0, 0, 0, 0}, MinDx = {0, 0, 0, 0};
  int I = 0;
  for (; I + 4 <= AN; I += 4) {
    TLanes4 X1, Y1, Dx;
    LoadIntervals(X, Y, I, X1, Y1, Dx);
    MinDx = Dx < MinDx ? Dx : MinDx;
    Area += Y1 * Dx;
    First += X1 * Y1 * Dx;
  }
  double TailArea = 0.0, TailFirst = 0.0, TailMin = 0.0;
  for (; I < AN; ++I) {
    const double Dx = X[I + 1] - X[I];
    TailMin = std::min(TailMin, Dx);
    TailArea += Y[I + 1] * Dx;
    TailFirst += X[I + 1] * Y[I + 1] * Dx;
  }
  AArea = LaneTotal(Area) + TailArea;
  AFirst = LaneTotal(First) + TailFirst;
  AMinDx = std::min({MinDx[0], MinDx[1], MinDx[2], MinDx[3], TailMin});
}

// The central moments' sums about AMean: U^2, U^3 = U * U^2 and U^4 = U^2 * U^2 (as IntPower forms
// them) times Y and the step, at the right end of each interval.
[[gnu::target_clones("avx2", "default")]] void CentralSums(const double* X, const double* Y, int AN, double AMean,
                                                           double& ASecond, double& AThird, double& AFourth) {
  TLanes4 Second = {0, 0, 0, 0}, Third = {0, 0, 0, 0}, Fourth = {0, 0, 0, 0};
  int I = 0;
  for (; I + 4 <= AN; I += 4) {
    TLanes4 X1, W, Dx;
    LoadIntervals(X, Y, I, X1, W, Dx);
    const TLanes4 U = X1 - AMean;
    const TLanes4 U2 = U * U;
    Second += U2 * W * Dx;
    Third += U * U2 * W * Dx;
    Fourth += U2 * U2 * W * Dx;
  }
  double TailSecond = 0.0, TailThird = 0.0, TailFourth = 0.0;
  for (; I < AN; ++I) {
    const double Dx = X[I + 1] - X[I];
    const double U = X[I + 1] - AMean;
    const double W = Y[I + 1];
    const double U2 = U * U;
    TailSecond += U2 * W * Dx;
    TailThird += U * U2 * W * Dx;
    TailFourth += U2 * U2 * W * Dx;
  }
  ASecond = LaneTotal(Second) + TailSecond;
  AThird = LaneTotal(Third) + TailThird;
  AFourth = LaneTotal(Fourth) + TailFourth;
}

}  // namespace

TStatMoments TPeakSignal::StatMoments() const {
  TFloatCheck Guard;
  double Area = 0.0, First = 0.0, MinDx = 0.0;
  AreaSums(FX, FY, FHigh, Area, First, MinDx);
  if (MinDx < 0) RaiseNotAscending();
  TStatMoments M;
  M.M0 = Area;
  M.M1 = First / M.M0;
  double Second = 0.0, Third = 0.0, Fourth = 0.0;
  // This function's guard covers the powers.
  CentralSums(FX, FY, FHigh, M.M1, Second, Third, Fourth);
  M.M2 = Second / M.M0;
  M.M3 = Third / M.M0;
  M.M4 = Fourth / M.M0;
  M.skew = M.M3 * Power(std::fabs(M.M2), -1.5);
  M.excess = M.M4 * Power(std::fabs(M.M2), -2) - 3;
  Guard.Check(M);
  return M;
}

TPeakContourParam TPeakSignal::ContourParam(double ALowerLevel, double AUpperLevel) const {
  TFloatCheck Guard;
  const TSignal S{FX, FY, FHigh};
  const TPeakMax Max = PeakMax();
  TPeakContourParam P;
  P.Xmax = Max.Xmax;
  P.Ymax = Max.Ymax;
  const TPeakHalfWidths Half = HalfWidths(S, Max, 0.5);
  const TPeakHalfWidths Low = HalfWidths(S, Max, ALowerLevel);
  const TPeakHalfWidths High = HalfWidths(S, Max, AUpperLevel);
  P.W05m = Half.Left;
  P.W05p = Half.Right;
  P.Wtm = Low.Left;
  P.Wtp = Low.Right;
  P.Wvm = High.Left;
  P.Wvp = High.Right;
  P.W = P.W05m + P.W05p;
  P.e_m = PeakY(S, P.Xmax - 2 * P.W05m) / P.Ymax;
  P.e_p = PeakY(S, P.Xmax + 2 * P.W05p) / P.Ymax;
  P.s_prime = P.W05p / P.W;
  P.s = (P.W05p - P.W05m) / P.W;
  P.v_m = 1 - P.Wvm / P.W05m;
  P.v_p = 1 - P.Wvp / P.W05p;
  P.v = (P.v_m + P.v_p) / 2;
  P.t_m = 1 - P.W05m / P.Wtm;
  P.t_p = 1 - P.W05p / P.Wtp;
  P.t = (P.t_m + P.t_p) / 2;
  P.s_t = (P.t_p - P.t_m) / (P.t_m + P.t_p);
  P.s_v = (P.v_p - P.v_m) / (P.v_m + P.v_p);
  Guard.Check(P);
  return P;
}

TPeakFrameParam TPeakSignal::FrameParam() const {
  TFloatCheck Guard;
  const TSignal S{FX, FY, FHigh};
  const TPeakMax Max = PeakMax();
  // Inflection intervals: the nearest positive second derivative on each side of the maximum.
  int Left = -1;
  for (int I = Max.Imax - 1; I >= 0 && Left < 0; --I)
    if (SecondDiffAt(S.Y, S.N, I) > 0) Left = I;
  if (Left < 0) throw EPeakParam(SInflectionLeftNotFound);
  int Right = -1;
  for (int J = Max.Imax + 1; J <= S.N && Right < 0; ++J)
    if (SecondDiffAt(S.Y, S.N, J) > 0) Right = J - 1;
  if (Right < 0) throw EPeakParam(SInflectionRightNotFound);

  TPeakFrameParam P;
  const TInflection PR = InflectionAt(S, Right);
  P.Xp_p = PR.Xp;
  P.Yp_p = PR.Yp;
  P.B_p = PR.Slope;
  P.A_p = PR.Intercept;
  const TInflection PL = InflectionAt(S, Left);
  P.Xp_m = PL.Xp;
  P.Yp_m = PL.Yp;
  P.B_m = PL.Slope;
  P.A_m = PL.Intercept;
  P.X_f = (P.A_m - P.A_p) / (P.B_p - P.B_m);
  P.A_f = P.A_m + P.B_m * P.X_f;
  P.W_m = P.X_f + P.A_m / P.B_m;
  P.W_p = -P.A_p / P.B_p - P.X_f;
  P.W = P.W_m + P.W_p;
  const double FootLeft = P.X_f - P.W_m;
  const double FootRight = P.X_f + P.W_p;
  Guard.Check(FootLeft, FootRight);  // a flat tangent is reported as the division it is
  if (!InsideSignal(S, FootLeft) && !InsideSignal(S, FootRight)) throw EPeakParam(SPeakFrameFeetOutside);
  P.Q_m = PeakY(S, FootLeft);
  P.Q_p = PeakY(S, FootRight);
  if (P.Q_m == 0 && P.Q_p == 0) throw EPeakParam(SPeakFrameFeetZero);
  P.s_prime = P.W_p / P.W;
  P.s = (P.W_p - P.W_m) / P.W;
  P.v = Max.Ymax / P.A_f;
  P.s_v = (Max.Xmax - P.X_f) / ((1 - P.v) * P.W);
  P.t_m = P.Q_m / P.A_f;
  P.t_p = P.Q_p / P.A_f;
  P.t = (P.t_p + P.t_m) / 2;
  P.s_t = (P.t_p - P.t_m) / (P.t_p + P.t_m);
  Guard.Check(P);
  return P;
}

}  // namespace vlx
