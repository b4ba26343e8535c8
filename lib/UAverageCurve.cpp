#include "UAverageCurve.h"

#include "UArray.h"
#include "UFloatCheck.h"
#include "ULanes.h"
#include "UMath.h"

#include <algorithm>
#include <cstring>

namespace vlx {

namespace {

// R[i] /= ACount, four at a time.
[[gnu::target_clones("avx2", "default")]] void DivideBy(double* R, size_t N, double ACount) {
  size_t I = 0;
  for (; I + 4 <= N; I += 4) {
    TLanes4 A;
    std::memcpy(&A, R + I, sizeof A);
    A /= ACount;
    std::memcpy(R + I, &A, sizeof A);
  }
  for (; I < N; ++I) R[I] /= ACount;
}

}  // namespace

void AverageCurve(std::span<const std::span<const double>> ACurves, std::span<double> AResult) {
  if (ACurves.empty() || ACurves[0].empty()) return;
  // All lengths are checked first so that a mismatch never leaves a half-summed result behind.
  for (const auto& Curve : ACurves)
    if (Curve.size() != AResult.size()) RaiseArraySizeError();
  TFloatCheck Guard;
  const size_t N = AResult.size();
  double* R = AResult.data();
  std::fill_n(R, N, 0.0);
  // Each point's sum in list order.
  for (const auto& Curve : ACurves) AddArrayInGuard(AResult, Curve);
  // A value that is not finite in any curve leaves one in its sum (an infinity, or a NaN where
  // infinities of both signs meet), so the sums are checked instead of every curve first: one pass
  // over the curves. Only when a sum is not finite are the curves searched: such a value in a curve is
  // an invalid operation, whatever else (an overflow of another sum) happened on the way; without one,
  // the sums overflowed. Result then holds the sums.
  if (!AllFinite(AResult)) {
    for (const auto& Curve : ACurves)
      if (!AllFinite(Curve)) throw EFloatError(SFloatInvalidOp);
    CheckFinite(AResult);
  }
  DivideBy(R, N, static_cast<double>(ACurves.size()));
  Guard.Check();
}

}  // namespace vlx
