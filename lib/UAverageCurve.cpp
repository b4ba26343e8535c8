#include "UAverageCurve.h"

#include "UArray.h"
#include "UFloatCheck.h"

namespace vlx {

void AverageCurve(std::span<const std::span<const double>> ACurves, std::span<double> AResult) {
  if (ACurves.empty() || ACurves[0].empty()) return;
  // All lengths are checked first so that a mismatch never leaves a half-summed result behind.
  for (const auto& Curve : ACurves)
    if (Curve.size() != AResult.size()) RaiseArraySizeError();
  TFloatCheck Guard;
  const size_t N = AResult.size();
  double* R = AResult.data();
  for (size_t I = 0; I < N; ++I) R[I] = 0.0;
  for (const auto& Curve : ACurves) {
    const double* S = Curve.data();
    for (size_t I = 0; I < N; ++I) R[I] += S[I];
  }
  // A value that is not finite in any curve leaves one in its sum (an infinity, or a NaN where
  // infinities of both signs meet), so the sums are checked instead of every curve: the same failure,
  // found in one pass over the curves (Result then holds the sums).
  CheckFinite(std::span<const double>(R, N));
  const double Count = static_cast<double>(ACurves.size());
  for (size_t I = 0; I < N; ++I) R[I] /= Count;
  Guard.Check();
}

}  // namespace vlx
