/*
 * Computes the first difference of a curve against its point index, using one-sided differences at
 * both ends and central ones inside. The whole pass runs under a floating-point guard after a
 * finiteness check of the input.
 */
#include "UDiff.h"

#include "UArray.h"
#include "UErrors.h"
#include "UFloatCheck.h"

namespace vlx {

void Diff(std::span<const double> AY, std::span<double> AD) {
  if (AD.size() != AY.size()) RaiseArraySizeError();
  VLX_ASSERT(AY.size() >= 2, "lib\\UDiff");
  TFloatCheck Guard;
  CheckFinite(AY);
  const int N = static_cast<int>(AY.size()) - 1;
  const double* Y = AY.data();
  double* D = AD.data();
  D[0] = Y[1] - Y[0];
  for (int I = 1; I < N; ++I) D[I] = (Y[I + 1] - Y[I - 1]) / 2;
  D[N] = Y[N] - Y[N - 1];
  Guard.Check();
}

}  // namespace vlx
