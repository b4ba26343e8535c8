// Shape parameters of one peak from its pure signal (curve minus baseline): statistical moments,
// contour parameters (widths at fractions of the height) and frame parameters (the triangle of the
// tangents at the inflection points). Derivatives are taken with respect to the point index.
#pragma once

#include "UErrors.h"

#include <array>
#include <optional>
#include <span>

namespace vlx {

inline constexpr char SPeakMaxNotAboveZero[] = "Peak maximum is not above zero";
inline constexpr char SPeakMaxOnFirstPoint[] = "Peak maximum is on the first point of the curve";
inline constexpr char SPeakMaxOnLastPoint[] = "Peak maximum is on the last point of the curve";
inline constexpr char SPeakLevelLeftNotFound[] = "Peak does not fall to %g of its maximum on the left";
inline constexpr char SPeakLevelRightNotFound[] = "Peak does not fall to %g of its maximum on the right";
inline constexpr char SInflectionLeftNotFound[] = "Peak has no inflection point on the left";
inline constexpr char SInflectionRightNotFound[] = "Peak has no inflection point on the right";
inline constexpr char SPeakXNotAscending[] = "Abscissae of the peak signal are not in ascending order";
inline constexpr char SPeakFrameFeetOutside[] =
    "Both feet of the peak frame lie outside the curve (the tangents at the inflection points do not reach zero "
    "within it)";
inline constexpr char SPeakFrameFeetZero[] = "Signal is zero at both feet of the peak frame";

class EPeakParam : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

// Statistical moments: area, centre of gravity, central moments 2-4, skewness, excess.
struct TStatMoments {
  double M0, M1, M2, M3, M4, skew, excess;

  static constexpr std::array<double TStatMoments::*, 7> Fields = {
      &TStatMoments::M0, &TStatMoments::M1, &TStatMoments::M2,  &TStatMoments::M3,
      &TStatMoments::M4, &TStatMoments::skew, &TStatMoments::excess};
};

// Contour parameters: half-widths (m left, p right) at 0.8 (v), 0.5 (05) and 0.2 (t) of the maximum
// and the ratios built from them.
struct TPeakContourParam {
  double Xmax, Ymax, Wvm, Wvp, W05m, W05p, Wtm, Wtp, W, s, s_prime, e_m, e_p, s_v, s_t, v_m, v_p, v, t_m, t_p, t;

  using P = TPeakContourParam;
  static constexpr std::array<double P::*, 21> Fields = {
      &P::Xmax, &P::Ymax, &P::Wvm, &P::Wvp, &P::W05m, &P::W05p,   &P::Wtm, &P::Wtp, &P::W, &P::s, &P::s_prime,
      &P::e_m,  &P::e_p,  &P::s_v, &P::s_t, &P::v_m,  &P::v_p,    &P::v,   &P::t_m, &P::t_p, &P::t};
};

// Frame parameters: inflection points, their tangents, the apex and feet of the frame the tangents
// form, and the ratios built from them.
struct TPeakFrameParam {
  double Xp_m, Yp_m, Xp_p, Yp_p, B_m, A_m, B_p, A_p, X_f, A_f, Q_m, Q_p, W_m, W_p, W, s_prime, s, v, s_v, t, t_m,
      t_p, s_t;

  using P = TPeakFrameParam;
  static constexpr std::array<double P::*, 23> Fields = {
      &P::Xp_m, &P::Yp_m, &P::Xp_p, &P::Yp_p, &P::B_m,     &P::A_m, &P::B_p, &P::A_p,
      &P::X_f,  &P::A_f,  &P::Q_m,  &P::Q_p,  &P::W_m,     &P::W_p, &P::W,   &P::s_prime,
      &P::s,    &P::v,    &P::s_v,  &P::t,    &P::t_m,     &P::t_p, &P::s_t};
};

struct TPeakMax {
  double Xmax;  // the zero of the derivative, interpolated linearly
  double Ymax;  // the largest ordinate (the first of equal maxima)
  int Imax;     // the interval Xmax lies on: Imax .. Imax+1
};

struct TPeakHalfWidths {
  double Left;   // Xmax minus the left crossing of the level
  double Right;  // the right crossing minus Xmax
};

// Every routine takes the signal as X (ascending; EPeakParam otherwise) and Y of equal length
// (EArrayError otherwise). A maximum that is not above zero or lies on the first or last point
// raises EPeakParam; so does a level crossing or an inflection point that does not exist. Numeric
// failures (a zero width, for example) raise EFloatError.

TPeakMax GetPeakMax(std::span<const double> AX, std::span<const double> AY);
// The signal at U, linearly interpolated; 0 below the first abscissa and from the last one on.
double GetPeakY(std::span<const double> AX, std::span<const double> AY, double U);
// Half-widths at ALevel times the maximum, 0 < ALevel <= 1 (assertions of lib\UPeakParam).
TPeakHalfWidths GetPeakD(std::span<const double> AX, std::span<const double> AY, double ALevel);
// Rectangle rule with the right end of each interval.
TStatMoments GetStatMoments(std::span<const double> AX, std::span<const double> AY);
// Contour parameters with the lower and upper level (the pipeline uses 0.2 and 0.8).
TPeakContourParam GetPeakContourParam(std::span<const double> AX, std::span<const double> AY, double ALowerLevel,
                                      double AUpperLevel);
// When both feet of the frame lie outside the curve, or the signal is 0 at both, the foot heights'
// asymmetry would be 0/0: EPeakParam names the cause instead. Noise that puts the inflection points
// next to the apex gives such frames.
TPeakFrameParam GetPeakFrameParam(std::span<const double> AX, std::span<const double> AY);

// One signal for several groups, as the functions above take it: the lengths and values are checked
// once, when it is made, and the maximum is found once (when first asked for, and kept only when it
// was found). The arrays must outlive it, unchanged.
class TPeakSignal {
public:
  TPeakSignal(std::span<const double> AX, std::span<const double> AY);

  TStatMoments StatMoments() const;
  TPeakContourParam ContourParam(double ALowerLevel, double AUpperLevel) const;
  TPeakFrameParam FrameParam() const;

private:
  const TPeakMax& PeakMax() const;

  const double* FX = nullptr;
  const double* FY = nullptr;
  int FHigh = -1;  // the last index
  mutable std::optional<TPeakMax> FMax;
};

}  // namespace vlx
