// Baselines under a peak: a straight line through two conjunction points (found from the curve's
// shape or given) and a spline through an even number of conjunction points on both sides of the
// peak. Between the conjunction indices the baseline holds the line or spline, elsewhere the curve
// itself, so that curve minus baseline is zero outside the peak.
#pragma once

#include "UErrors.h"

#include <span>

namespace vlx {

inline constexpr char SBaseLineIndexOutOfBounds[] = "Base line bound index out of bounds (%d)";
inline constexpr char SConjPointsTooFew[] = "Conjuction points number must be at least 2";
inline constexpr char SLinearBaseLineOnePoint[] =
    "Linear base line has a single conjunction point (%d): its left and right conjunction points coincide";

class EBaseLine : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

// In every routine X (ascending) and Y have the same length (EArrayError otherwise); L and R are
// indices into them. Violated consistency checks raise EAssertionFailed naming lib\UBaseLine.

// L and R become the neighbours of the point farthest above the chord L-R (the right-most of equal
// heights). L = R is widened to L-1 .. R; an unusable pair fails the checks at lines 168-171.
void PointsLinearEstimation(std::span<const double> AX, std::span<const double> AY, int& L, int& R);

// Starts from PointsLinearEstimation and moves L left and R right while the point just inside an
// end lies on or above the line through the ends; a final step inward drops an end whose inner
// neighbour lies strictly below that line.
void LinearBaseLinePoints(std::span<const double> AX, std::span<const double> AY, int& L, int& R);

// ABase := Y, and on L .. R (nothing when R < L) the line through points L and R. With AAutomatic
// the conjunction points come from LinearBaseLinePoints; L and R return the points used. Indices
// outside the curve raise EBaseLine; so do conjunction points that coincide (a marker on one point,
// or an automatic search that closes in on one point of a convex stretch), which leave no line.
void LinearBaseLine(std::span<const double> AX, std::span<const double> AY, int& L, int& R, std::span<double> ABase,
                    bool AAutomatic);

// Fills the K = size() conjunction points (K even, at least 2): K/2 points step leftward from X[L] by
// halving steps towards X[L] - dL, K/2 rightward from X[R] towards X[R] + dR. dL is the margin
// X[L] - X[0] when the chord X[R] - X[L] is longer than it, else half the chord (dR likewise with
// X[n] - X[R]); ACY is the curve linearly interpolated there.
void SplineBaseLinePoints(std::span<const double> AX, std::span<const double> AY, int L, int R, std::span<double> ACX,
                          std::span<double> ACY);

// ABase := Y, and on L .. R the spline of degree AAlpha (in [2, 3]) through the conjunction points of
// SplineBaseLinePoints, which are returned in ACX, ACY. A bound on the first or last point of the
// curve makes conjunction points coincide, which fails with the floating-point error of the spline.
void SplineBaseLine(double AAlpha, std::span<const double> AX, std::span<const double> AY, int L, int R,
                    std::span<double> ABase, std::span<double> ACX, std::span<double> ACY);

}  // namespace vlx
