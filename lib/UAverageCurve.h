// Point-wise mean of several curves of equal length.
#pragma once

#include <span>

namespace vlx {

// Result[i] := the mean of Curves[k][i], summed in list order. With no curves, or an empty first
// curve, Result is left untouched. Any curve, or Result, of another length raises EArrayError
// "Size arrays mismatch" before Result is changed. A value that is not finite in a curve raises
// EFloatError "Invalid floating point operation", sums beyond the range "Floating point overflow";
// Result is undefined then.
void AverageCurve(std::span<const std::span<const double>> ACurves, std::span<double> AResult);

}  // namespace vlx
