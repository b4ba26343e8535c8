// Numeric first derivative of a sampled curve with respect to the point index.
#pragma once

#include <span>

namespace vlx {

// D[0] = Y[1] - Y[0]; D[i] = (Y[i+1] - Y[i-1]) / 2 inside; D[n] = Y[n] - Y[n-1]. The abscissae play
// no part. D has the length of Y (else EArrayError) and must not overlap it; Y needs 2 points.
void Diff(std::span<const double> AY, std::span<double> AD);

// One element of Diff (AY), for callers that need a few values and not the whole array.
inline double DiffAt(const double* AY, int AHigh, int I) {
  if (I == 0) return AY[1] - AY[0];
  if (I == AHigh) return AY[AHigh] - AY[AHigh - 1];
  return (AY[I + 1] - AY[I - 1]) / 2;
}

}  // namespace vlx
