// Smoothing filters on equally spaced ordinates: window width W, pass count P.
// Ends: the first and last points are copied; a point j < h points from the nearer end is averaged
// over a symmetric window of half-width j, so the window shrinks towards the ends and never leaves
// the array. Each pass reads the previous pass's output.
#pragma once

#include "UErrors.h"

#include <span>

namespace vlx {

inline constexpr char SSmoothKernelTooBig[] = "Size of kernel is more then size of input array";
inline constexpr char SSmoothKernelTooSmall[] = "Size of kernel must be at least 1";
inline constexpr char SSmoothPassCount[] = "Number of passes must be at least 1";

class ESmooth : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

// Fills the kernel's size() weights of a symmetric kernel of that (odd) width.
using TKernelFunction = void (*)(std::span<double> AKernel);

// What a filter that fails in its arithmetic (EFloatError) leaves in its output: the values it had
// (the last pass goes to a work array and is copied over on success), or anything (the last pass is
// written into the output directly: for a new array that the caller drops when the filter fails).
enum class TFilterOutput { KeptOnFailure, AnyOnFailure };

// Every filter reads ASource and writes AOutput of the same length (EArrayError otherwise); the two
// may be the same array. It raises ESmooth when the window 2*(W div 2)+1 does not fit into the
// array, when W < 1 or when P < 1; the output is then untouched. The work arrays belong to the
// calling thread and are reused from call to call (they keep the size of the longest curve).

// Equal weights; O(N) per pass whatever the window, every window's sum formed from its own values
// only, so the error stays that of a direct sum however long the curve.
void MovingAverageFilter(int W, int P, std::span<const double> ASource, std::span<double> AOutput,
                         TFilterOutput AOnFailure = TFilterOutput::KeptOnFailure);
// Triangular weights r+1-|k| (an even W becomes W+1); O(N) per pass like the moving average, the
// triangle taken as a sum of H+1 consecutive (H+1)-point sums.
void WeightedAverageFilter(int W, int P, std::span<const double> ASource, std::span<double> AOutput,
                           TFilterOutput AOnFailure = TFilterOutput::KeptOnFailure);
// Squared triangular weights (r+1-|k|)^2; O(N*W) per pass.
void SquareFilter(int W, int P, std::span<const double> ASource, std::span<double> AOutput,
                  TFilterOutput AOnFailure = TFilterOutput::KeptOnFailure);
// Quadratic Savitzky-Golay weights through KernelFilter; the points next to the ends stay unchanged.
void SavitzkyGolayFilter(int W, int P, std::span<const double> ASource, std::span<double> AOutput,
                         TFilterOutput AOnFailure = TFilterOutput::KeptOnFailure);
// Weights from AKernel, normalised by the kernel itself; O(N*W) per pass. An even W becomes W+1.
// Every point is the kernel's sum taken tap by tap from the left.
void KernelFilter(int W, int P, std::span<const double> ASource, std::span<double> AOutput, TKernelFunction AKernel,
                  TFilterOutput AOnFailure = TFilterOutput::KeptOnFailure);

// The least-squares smoothing weights of a quadratic over size() points (an odd width of 1 or more;
// anything else is an assertion failure of lib\USmooth).
void SavitzkyGolayCoeff(std::span<double> ACoeff);

}  // namespace vlx
