#include "UArray.h"
#include "UBaseLine.h"
#include "UFloatCheck.h"
#include "UPeakParam.h"
#include "USmooth.h"

#include "ExpectError.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

using namespace vlx;

namespace {

std::vector<double> Range(int ACount, double AStep = 1.0) {
  std::vector<double> V(ACount);
  for (int I = 0; I < ACount; ++I) V[I] = I * AStep;
  return V;
}

// A symmetric triangle: x = 0 .. 4, apex 2 at x = 2.
const std::vector<double> TriX = Range(5);
const std::vector<double> TriY = {0, 1, 2, 1, 0};

// A sampled Gaussian of height 1: x = 0 .. 200 with AStep = 1, mu = 100, sigma = 10; the same
// curve in other units of x with another step.
struct TGaussian {
  std::vector<double> X, Y;
  explicit TGaussian(double AStep = 1.0) : X(Range(201, AStep)), Y(201) {
    for (int I = 0; I <= 200; ++I) Y[I] = std::exp(-0.5 * std::pow((I - 100) / 10.0, 2));
  }
};

void ExpectRelative(double AValue, double AReference, double ATolerance, const char* AName) {
  EXPECT_NEAR(AValue, AReference, std::fabs(AReference) * ATolerance) << AName;
}

}  // namespace

TEST(PeakParamTest, Triangle) {
  const TPeakMax Max = GetPeakMax(TriX, TriY);
  EXPECT_EQ(Max.Imax, 2);  // the derivative there is 0, not negative
  EXPECT_NEAR(Max.Xmax, 2, 1e-12);
  EXPECT_NEAR(Max.Ymax, 2, 1e-12);

  const TStatMoments M = GetStatMoments(TriX, TriY);
  const struct {
    double TStatMoments::*Field;
    double Value;
  } Moments[] = {{&TStatMoments::M0, 4},   {&TStatMoments::M1, 2},   {&TStatMoments::M2, 0.5},
                 {&TStatMoments::M3, 0},   {&TStatMoments::M4, 0.5}, {&TStatMoments::skew, 0},
                 {&TStatMoments::excess, -1}};
  for (const auto& C : Moments) EXPECT_NEAR(M.*C.Field, C.Value, 1e-12);

  using P = TPeakContourParam;
  const P Contour = GetPeakContourParam(TriX, TriY, 0.2, 0.8);
  const struct {
    double P::*Field;
    double Value;
  } Params[] = {{&P::Xmax, 2},  {&P::Ymax, 2},    {&P::W05m, 1}, {&P::W05p, 1}, {&P::Wtm, 1.6},     {&P::Wtp, 1.6},
                {&P::Wvm, 0.4}, {&P::Wvp, 0.4},   {&P::W, 2},    {&P::s, 0},    {&P::s_prime, 0.5}, {&P::e_m, 0},
                {&P::e_p, 0},   {&P::v_m, 0.6},   {&P::v_p, 0.6}, {&P::v, 0.6}, {&P::t_m, 0.375},   {&P::t_p, 0.375},
                {&P::t, 0.375}, {&P::s_v, 0},     {&P::s_t, 0}};
  static_assert(std::size(Params) == P::Fields.size());
  for (const auto& C : Params) EXPECT_NEAR(Contour.*C.Field, C.Value, 1e-12);
}

TEST(PeakParamTest, RecordsHoldTheirFieldsInTableOrder) {
  static_assert(TStatMoments::Fields.size() == 7 && sizeof(TStatMoments) == 7 * sizeof(double));
  static_assert(TPeakContourParam::Fields.size() == 21 && sizeof(TPeakContourParam) == 21 * sizeof(double));
  static_assert(TPeakFrameParam::Fields.size() == 23 && sizeof(TPeakFrameParam) == 23 * sizeof(double));
  // The field tables list every member once, in declaration order.
  auto InOrder = [](const auto& ARecord, const auto& AFields) {
    const char* Base = reinterpret_cast<const char*>(&ARecord);
    for (size_t I = 0; I < AFields.size(); ++I)
      if (reinterpret_cast<const char*>(&(ARecord.*AFields[I])) - Base != static_cast<std::ptrdiff_t>(I * sizeof(double)))
        return false;
    return true;
  };
  EXPECT_TRUE(InOrder(TStatMoments{}, TStatMoments::Fields));
  EXPECT_TRUE(InOrder(TPeakContourParam{}, TPeakContourParam::Fields));
  EXPECT_TRUE(InOrder(TPeakFrameParam{}, TPeakFrameParam::Fields));
}

TEST(PeakParamTest, PeakYAndPeakD) {
  struct {
    double U, Y;
  } Cases[] = {{0, 0}, {4, 0}, {-1, 0}, {5, 0}, {1.5, 1.5}, {2, 2}, {3.25, 0.75}};
  for (const auto& C : Cases) EXPECT_EQ(GetPeakY(TriX, TriY, C.U), C.Y) << C.U;
  const std::vector<double> RaisedFirst = {0.5, 1, 2, 1, 0};
  EXPECT_EQ(GetPeakY(TriX, RaisedFirst, 0), 0.5);  // the first abscissa is inside

  const TPeakHalfWidths Half = GetPeakD(TriX, TriY, 0.5);
  EXPECT_NEAR(Half.Left, 1, 1e-12);
  EXPECT_NEAR(Half.Right, 1, 1e-12);
  const TPeakHalfWidths Low = GetPeakD(TriX, TriY, 0.25);
  EXPECT_NEAR(Low.Left, 1.5, 1e-12);
  EXPECT_NEAR(Low.Right, 1.5, 1e-12);
}

// A sample lying exactly on the level h: reaching h counts as crossing it on either side, while
// leaving h on the way up or down does not. Half-widths worked out by hand at level 0.5, h = 1.
TEST(PeakParamTest, LevelCrossingTies) {
  struct {
    std::vector<double> Y;
    double Left, Right;
  } Cases[] = {
      // Maximum 2 at x = 4, falling there: xmax = 3 + 0.75/(0.75+0.25) = 3.75. y[1] = h after 0
      // crosses at 1 (not at 2.5 after the dip); y[5] = h after 2 crosses at 5 (not at 6 + 1/3).
      {{0, 1, 0.5, 1.5, 2, 1, 1.5, 0}, 3.75 - 1, 5 - 3.75},
      // Starting on h is no crossing: the rise 0 -> 1.5 crosses at 2 + 1/1.5 = 8/3; xmax = 4
      // (derivative 0 there); the fall 1.5 -> 0 crosses at 5 + 0.5/1.5 = 16/3.
      {{1, 1.5, 0, 1.5, 2, 1.5, 0}, 4.0 / 3, 4.0 / 3},
      // Falling at the maximum, so imax = 2 and xmax = 2 + 0.5/0.75 = 8/3; the right search starts
      // with y[1] = h, y[2] = 0.5, which is no crossing (h is not above h): 2 -> 0 crosses at 3.5.
      {{0, 1, 0.5, 2, 0}, 8.0 / 3 - 1, 3.5 - 8.0 / 3},
  };
  for (const auto& C : Cases) {
    const TPeakHalfWidths D = GetPeakD(Range(static_cast<int>(C.Y.size())), C.Y, 0.5);
    EXPECT_NEAR(D.Left, C.Left, 1e-12) << ::testing::PrintToString(C.Y);
    EXPECT_NEAR(D.Right, C.Right, 1e-12) << ::testing::PrintToString(C.Y);
  }
}

// An asymmetric peak on x = 0 .. 9, every value worked out by hand with fractions.
//   d1 = Diff (y)  = (1, 7/2, 9/2, 0, -5/2, -3/2, -1, -3/2, -1, 0)
//   d2 = Diff (d1) = (5/2, 7/4, -7/4, -7/2, -3/4, 3/4, ...)
//   maximum 10 at 3 with d1 = 0 there: xmax = 3.
// Frame: left inflection in 1..2 (d2 7/4 -> -7/4): xp = 1.5, yp = 1 + 0.5*6 = 4,
//   slope 7/2 + 0.5*1 = 4, intercept 4 - 1.5*4 = -2; right in 4..5 (d2 -3/4 -> 3/4): xp = 4.5,
//   yp = 7 - 0.5*2 = 6, slope -5/2 + 0.5*1 = -2, intercept 6 + 4.5*2 = 15.
//   Apex X_f = (-2 - 15)/(-2 - 4) = 17/6, A_f = -2 + 4*17/6 = 28/3; the tangents reach 0 at 0.5
//   and 7.5: W_m = 7/3, W_p = 14/3, W = 7; feet Q_m = y(0.5) = 0.5, Q_p = y(7.5) = 2.
//   v = 10/(28/3) = 15/14; s_v = (3 - 17/6)/((1 - 15/14)*7) = (1/6)/(-1/2) = -1/3;
//   t_m = 0.5/(28/3) = 3/56, t_p = 2/(28/3) = 3/14, s_t = (12 - 3)/(12 + 3) = 3/5.
// Contour: level 5 is crossed at 1 + 4/6 = 5/3 and at 5 (a sample on it); level 2 at 7/6 and 7.5;
//   level 8 at 7/3 and 11/3. So W05 = (4/3, 2), Wt = (11/6, 9/2), Wv = (2/3, 2/3).
TEST(PeakParamTest, AsymmetricPeak) {
  const auto X = Range(10);
  const std::vector<double> Y = {0, 1, 7, 10, 7, 5, 4, 3, 1, 1};

  using PF = TPeakFrameParam;
  const PF F = GetPeakFrameParam(X, Y);
  const struct {
    double PF::*Field;
    double Value;
  } Frame[] = {{&PF::Xp_m, 1.5},      {&PF::Yp_m, 4},        {&PF::Xp_p, 4.5},        {&PF::Yp_p, 6},
               {&PF::B_m, 4},         {&PF::A_m, -2},        {&PF::B_p, -2},          {&PF::A_p, 15},
               {&PF::X_f, 17.0 / 6},  {&PF::A_f, 28.0 / 3},  {&PF::Q_m, 0.5},         {&PF::Q_p, 2},
               {&PF::W_m, 7.0 / 3},   {&PF::W_p, 14.0 / 3},  {&PF::W, 7},             {&PF::s_prime, 2.0 / 3},
               {&PF::s, 1.0 / 3},     {&PF::v, 15.0 / 14},   {&PF::s_v, -1.0 / 3},    {&PF::t, 15.0 / 112},
               {&PF::t_m, 3.0 / 56},  {&PF::t_p, 3.0 / 14},  {&PF::s_t, 0.6}};
  static_assert(std::size(Frame) == PF::Fields.size());
  for (const auto& C : Frame) EXPECT_NEAR(F.*C.Field, C.Value, 1e-12) << "field " << &C - Frame;

  // s = (2 - 4/3)/(10/3) = 1/5; v = (1/2, 2/3); t = (1 - 8/11, 1 - 4/9) = (3/11, 5/9);
  // s_v = (1/6)/(7/6) = 1/7; s_t = (55 - 27)/(55 + 27) = 14/41; e = (y(1/3), y(7))/10.
  using PC = TPeakContourParam;
  const PC P = GetPeakContourParam(X, Y, 0.2, 0.8);
  const struct {
    double PC::*Field;
    double Value;
  } Contour[] = {{&PC::Xmax, 3},         {&PC::Ymax, 10},        {&PC::Wvm, 2.0 / 3},     {&PC::Wvp, 2.0 / 3},
                 {&PC::W05m, 4.0 / 3},   {&PC::W05p, 2},         {&PC::Wtm, 11.0 / 6},    {&PC::Wtp, 4.5},
                 {&PC::W, 10.0 / 3},     {&PC::s, 0.2},          {&PC::s_prime, 0.6},     {&PC::e_m, 1.0 / 30},
                 {&PC::e_p, 0.3},        {&PC::s_v, 1.0 / 7},    {&PC::s_t, 14.0 / 41},   {&PC::v_m, 0.5},
                 {&PC::v_p, 2.0 / 3},    {&PC::v, 7.0 / 12},     {&PC::t_m, 3.0 / 11},    {&PC::t_p, 5.0 / 9},
                 {&PC::t, 41.0 / 99}};
  static_assert(std::size(Contour) == PC::Fields.size());
  for (const auto& C : Contour) EXPECT_NEAR(P.*C.Field, C.Value, 1e-12) << "field " << &C - Contour;
}

TEST(PeakParamTest, PlateauTakesItsFirstPoint) {
  const std::vector<double> Y = {0, 1, 3, 3, 2, 0};
  const TPeakMax Max = GetPeakMax(Range(6), Y);
  EXPECT_EQ(Max.Imax, 2);
  EXPECT_EQ(Max.Ymax, 3);
  EXPECT_NEAR(Max.Xmax, 2 + 1 / 1.5, 1e-12);  // derivative 1 at 2 and -0.5 at 3
}

// Analytic values of a Gaussian of height 1 with mu = 100, sigma = 10: area sigma*sqrt(2*pi);
// central moments sigma^2, 0, 3*sigma^4; half-width at level L: sigma*sqrt(-2 ln L); inflection
// points mu -+ sigma with tangents crossing zero at mu -+ 2*sigma and meeting at height 2*e^-0.5.
TEST(PeakParamTest, GaussianMatchesAnalyticValues) {
  const TGaussian G;
  const double Sigma = 10, Tol = 0.005;
  const TStatMoments M = GetStatMoments(G.X, G.Y);
  ExpectRelative(M.M0, Sigma * std::sqrt(2 * std::numbers::pi), Tol, "M0");
  ExpectRelative(M.M1, 100, Tol, "M1");
  ExpectRelative(M.M2, Sigma * Sigma, Tol, "M2");
  ExpectRelative(M.M4, 3 * std::pow(Sigma, 4), Tol, "M4");
  EXPECT_NEAR(M.M3, 0, 1e-6);
  EXPECT_NEAR(M.skew, 0, 1e-6);
  EXPECT_NEAR(M.excess, 0, Tol);

  auto HalfWidth = [&](double ALevel) { return Sigma * std::sqrt(-2 * std::log(ALevel)); };
  const TPeakContourParam C = GetPeakContourParam(G.X, G.Y, 0.2, 0.8);
  ExpectRelative(C.Xmax, 100, Tol, "Xmax");
  ExpectRelative(C.Ymax, 1, Tol, "Ymax");
  for (double W : {C.W05m, C.W05p}) ExpectRelative(W, HalfWidth(0.5), Tol, "W05");
  for (double W : {C.Wtm, C.Wtp}) ExpectRelative(W, HalfWidth(0.2), Tol, "Wt");
  for (double W : {C.Wvm, C.Wvp}) ExpectRelative(W, HalfWidth(0.8), Tol, "Wv");
  ExpectRelative(C.W, 2 * HalfWidth(0.5), Tol, "W");
  ExpectRelative(C.s_prime, 0.5, Tol, "s_prime");
  for (double E : {C.e_m, C.e_p}) ExpectRelative(E, 0.0625, Tol, "e");  // exp(-4 ln 2)
  const double V = 1 - HalfWidth(0.8) / HalfWidth(0.5);
  const double T = 1 - HalfWidth(0.5) / HalfWidth(0.2);
  for (double Value : {C.v_m, C.v_p, C.v}) ExpectRelative(Value, V, Tol, "v");
  for (double Value : {C.t_m, C.t_p, C.t}) ExpectRelative(Value, T, Tol, "t");
  for (double Zero : {C.s, C.s_v, C.s_t}) EXPECT_NEAR(Zero, 0, 1e-9);

  const TPeakFrameParam F = GetPeakFrameParam(G.X, G.Y);
  const double Yp = std::exp(-0.5), Slope = Yp / Sigma, Af = 2 * Yp, Foot = std::exp(-2.0);
  ExpectRelative(F.Xp_m, 90, Tol, "Xp_m");
  ExpectRelative(F.Xp_p, 110, Tol, "Xp_p");
  ExpectRelative(F.Yp_m, Yp, Tol, "Yp_m");
  ExpectRelative(F.Yp_p, Yp, Tol, "Yp_p");
  ExpectRelative(F.B_m, Slope, Tol, "B_m");
  ExpectRelative(F.B_p, -Slope, Tol, "B_p");
  ExpectRelative(F.A_m, Yp - 90 * Slope, Tol, "A_m");
  ExpectRelative(F.A_p, Yp + 110 * Slope, Tol, "A_p");
  ExpectRelative(F.X_f, 100, Tol, "X_f");
  ExpectRelative(F.A_f, Af, Tol, "A_f");
  ExpectRelative(F.W_m, 2 * Sigma, Tol, "W_m");
  ExpectRelative(F.W_p, 2 * Sigma, Tol, "W_p");
  ExpectRelative(F.W, 4 * Sigma, Tol, "W");
  // The index-based second derivative is a 5-point stencil whose zero lies about a 28th of a sample
  // (sigma/280) outside the true inflection point here; at the feet, where the signal changes by
  // 20 % per sample, that becomes 0.7 %.
  ExpectRelative(F.Q_m, Foot, 0.01, "Q_m");
  ExpectRelative(F.Q_p, Foot, 0.01, "Q_p");
  ExpectRelative(F.s_prime, 0.5, Tol, "s_prime");
  ExpectRelative(F.v, 1 / Af, Tol, "v");
  for (double Value : {F.t_m, F.t_p, F.t}) ExpectRelative(Value, Foot / Af, Tol, "t");
  for (double Zero : {F.s, F.s_v, F.s_t}) EXPECT_NEAR(Zero, 0, 1e-9);
}

// The shape ratios do not depend on the unit of the abscissa: x in volts instead of centivolts.
TEST(PeakParamTest, ShapeRatiosDoNotDependOnTheUnitOfX) {
  const TGaussian G, Volts(0.01);
  const TPeakContourParam C1 = GetPeakContourParam(G.X, G.Y, 0.2, 0.8);
  const TPeakContourParam C2 = GetPeakContourParam(Volts.X, Volts.Y, 0.2, 0.8);
  using PC = TPeakContourParam;
  for (auto Field : {&PC::s, &PC::s_prime, &PC::e_m, &PC::e_p, &PC::s_v, &PC::s_t, &PC::v_m, &PC::v_p, &PC::v,
                     &PC::t_m, &PC::t_p, &PC::t})
    EXPECT_NEAR(C2.*Field, C1.*Field, 1e-9);
  EXPECT_NEAR(C2.W, C1.W * 0.01, 1e-9);

  const TPeakFrameParam F1 = GetPeakFrameParam(G.X, G.Y);
  const TPeakFrameParam F2 = GetPeakFrameParam(Volts.X, Volts.Y);
  using PF = TPeakFrameParam;
  for (auto Field : {&PF::Yp_m, &PF::Yp_p, &PF::A_f, &PF::Q_m, &PF::Q_p, &PF::s_prime, &PF::s, &PF::v, &PF::s_v,
                     &PF::t, &PF::t_m, &PF::t_p, &PF::s_t})
    EXPECT_NEAR(F2.*Field, F1.*Field, 1e-9);
  for (auto Field : {&PF::Xp_m, &PF::Xp_p, &PF::X_f, &PF::W_m, &PF::W_p, &PF::W})
    EXPECT_NEAR(F2.*Field, F1.*Field * 0.01, 1e-9);
  // An asymmetric peak keeps its asymmetry, and keeps it equal in both units.
  TGaussian Skewed, SkewedVolts(0.01);
  for (int I = 100; I <= 200; ++I) Skewed.Y[I] = SkewedVolts.Y[I] = std::exp(-0.5 * std::pow((I - 100) / 20.0, 2));
  const TPeakFrameParam S1 = GetPeakFrameParam(Skewed.X, Skewed.Y);
  const TPeakFrameParam S2 = GetPeakFrameParam(SkewedVolts.X, SkewedVolts.Y);
  EXPECT_GT(S1.s, 0.2);
  EXPECT_NEAR(S2.s, S1.s, 1e-9);
}

// The maximum and the level crossings are searched several values at a time: on noisy bumps of every
// length up to a few vectors and some long ones (crossings and maxima at every position within a
// vector and in the tail), they are where a plain search from the start finds them.
TEST(PeakParamTest, SearchesAgreeWithAPlainScan) {
  std::mt19937 Gen(11);
  std::uniform_real_distribution<double> Noise(-0.3, 0.3);
  auto Rise = [](const std::vector<double>& Y, int AFrom, int ATo, double H) {
    for (int K = AFrom; K <= ATo; ++K)
      if (Y[K] >= H && Y[K - 1] < H) return K;
    return 0;
  };
  auto Fall = [](const std::vector<double>& Y, int AFrom, int ATo, double H) {
    for (int K = AFrom; K <= ATo; ++K)
      if (Y[K] <= H && Y[K - 1] > H) return K;
    return 0;
  };
  int Checked = 0;
  for (int N : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 19, 23, 31, 40, 101, 1001}) {
    for (int Round = 0; Round < 12; ++Round) {
      std::vector<double> Y(N);
      const double Centre = (Round % 4 + 1) * N / 5.0;
      for (int I = 0; I < N; ++I) Y[I] = std::exp(-std::pow((I - Centre) / (0.15 * N), 2)) + Noise(Gen);
      // Equal maxima: the first of them counts.
      if (Round % 3 == 0 && N > 4) Y[N / 2 + 1] = *std::max_element(Y.begin(), Y.end());
      SCOPED_TRACE(::testing::Message() << N << " points, round " << Round);
      const auto X = Range(N);
      const auto Top = std::max_element(Y.begin(), Y.end());
      const int IMax = static_cast<int>(Top - Y.begin());
      if (*Top <= 0 || IMax == 0 || IMax == N - 1) {
        EXPECT_THROW(GetPeakMax(X, Y), EPeakParam);
        continue;
      }
      const TPeakMax Max = GetPeakMax(X, Y);
      EXPECT_EQ(Max.Ymax, *Top);
      EXPECT_TRUE(Max.Imax == IMax || Max.Imax == IMax - 1) << Max.Imax << " for " << IMax;
      for (double Level : {0.2, 0.5, 0.8}) {
        const double H = Level * *Top;
        const int Left = Rise(Y, 1, Max.Imax, H);
        const int Right = Fall(Y, std::max(Max.Imax, 1), N - 1, H);
        if (Left == 0 || Right == 0) {
          EXPECT_THROW(GetPeakD(X, Y, Level), EPeakParam) << Level;
          continue;
        }
        // With X = index, the crossing lies at K-1 plus the fraction of the step up to the level.
        auto At = [&](int K) { return K - 1 + (H - Y[K - 1]) / (Y[K] - Y[K - 1]); };
        const TPeakHalfWidths D = GetPeakD(X, Y, Level);
        EXPECT_NEAR(Max.Xmax - D.Left, At(Left), 1e-9) << Level;
        EXPECT_NEAR(Max.Xmax + D.Right, At(Right), 1e-9) << Level;
        ++Checked;
      }
    }
  }
  EXPECT_GT(Checked, 300) << "most signals must have a peak to measure";
}

// A single step back anywhere in X is found, inside the vectors as in the tail; steps forward wider
// than the range of doubles are no error.
TEST(PeakParamTest, StepBackFoundAnywhere) {
  const int N = 23;
  std::vector<double> Y(N);
  for (int I = 0; I < N; ++I) Y[I] = 1 + std::sin(3.14159 * I / (N - 1));
  for (int P = 1; P < N; ++P) {
    std::vector<double> X = Range(N);
    X[P] = X[P - 1] - 0.5;
    ExpectError<EPeakParam>([&] { GetPeakMax(X, Y); }, SPeakXNotAscending);
  }
  std::vector<double> Wide(N, 1e308);
  Wide[0] = Wide[1] = Wide[2] = -1e308;
  EXPECT_NO_THROW(GetPeakMax(Wide, Y));
}

TEST(PeakParamTest, SignalsWithoutAPeakShape) {
  auto Fails = [](std::vector<double> Y, const std::string& AMessage) {
    SCOPED_TRACE(AMessage);
    const auto X = Range(static_cast<int>(Y.size()));
    ExpectError<EPeakParam>([&] { GetPeakMax(X, Y); }, AMessage);
    ExpectError<EPeakParam>([&] { GetPeakContourParam(X, Y, 0.2, 0.8); }, AMessage);
    ExpectError<EPeakParam>([&] { GetPeakFrameParam(X, Y); }, AMessage);
  };
  Fails({0, 0, 0, 0}, SPeakMaxNotAboveZero);
  Fails({-1, -0.5, -2}, SPeakMaxNotAboveZero);
  Fails({}, SPeakMaxNotAboveZero);
  Fails({3, 2, 1, 0}, SPeakMaxOnFirstPoint);
  Fails({2, 2, 1, 0}, SPeakMaxOnFirstPoint);
  Fails({0, 1, 2, 3}, SPeakMaxOnLastPoint);
  Fails({5}, SPeakMaxOnFirstPoint);

  // The signal stays above half the maximum on one side.
  const auto X5 = Range(5);
  ExpectError<EPeakParam>([&] { GetPeakD(X5, std::vector<double>{0, 1, 2, 1.8, 1.5}, 0.5); },
                          "Peak does not fall to 0.5 of its maximum on the right");
  ExpectError<EPeakParam>([&] { GetPeakContourParam(X5, std::vector<double>{1.5, 1.8, 2, 1, 0}, 0.2, 0.8); },
                          "Peak does not fall to 0.5 of its maximum on the left");
  ExpectError<EPeakParam>([&] { GetPeakContourParam(X5, std::vector<double>{0.5, 1.8, 2, 1, 0}, 0.2, 0.8); },
                          "Peak does not fall to 0.2 of its maximum on the left");

  // No positive second derivative left of a triangle's apex; a Gaussian cut just after its apex
  // has none on the right.
  ExpectError<EPeakParam>([&] { GetPeakFrameParam(TriX, TriY); }, SInflectionLeftNotFound);
  TGaussian G;
  const std::vector<double> CutX(G.X.begin(), G.X.begin() + 106), CutY(G.Y.begin(), G.Y.begin() + 106);
  ExpectError<EPeakParam>([&] { GetPeakFrameParam(CutX, CutY); }, SInflectionRightNotFound);
}

// One signal for all groups gives each group what its own call gives; a maximum that cannot be found
// fails every group that needs it (it is not kept), and the moments still come.
TEST(PeakParamTest, OneSignalForEveryGroup) {
  const TGaussian G;
  const std::vector<double> Skewed = {0, 0.2, 1, 3, 2.5, 1.2, 0.6, 0.3, 0.1, 0};
  for (const auto& [X, Y] : {std::pair{G.X, G.Y}, std::pair{Range(10), Skewed}}) {
    const TPeakSignal Signal(X, Y);
    const TStatMoments M = Signal.StatMoments(), MOwn = GetStatMoments(X, Y);
    for (auto Field : TStatMoments::Fields) EXPECT_EQ(M.*Field, MOwn.*Field);
    for (int Twice = 0; Twice < 2; ++Twice) {
      const TPeakContourParam C = Signal.ContourParam(0.2, 0.8), COwn = GetPeakContourParam(X, Y, 0.2, 0.8);
      for (auto Field : TPeakContourParam::Fields) EXPECT_EQ(C.*Field, COwn.*Field);
    }
    const TPeakFrameParam F = Signal.FrameParam(), FOwn = GetPeakFrameParam(X, Y);
    for (auto Field : TPeakFrameParam::Fields) EXPECT_EQ(F.*Field, FOwn.*Field);
  }
  const std::vector<double> Falling = {3, 2, 1, 0.5};
  const auto X4 = Range(4);
  const TPeakSignal Signal(X4, Falling);
  ExpectError<EPeakParam>([&] { Signal.ContourParam(0.2, 0.8); }, SPeakMaxOnFirstPoint);
  ExpectError<EPeakParam>([&] { Signal.FrameParam(); }, SPeakMaxOnFirstPoint);
  EXPECT_GT(Signal.StatMoments().M0, 0);
  ExpectError<EArrayError>([&] { TPeakSignal(X4, TriY); }, SSizeArraysMismatch);
  ExpectError<EFloatError>([&] { TPeakSignal(X4, std::vector<double>{0, NAN, 1, 0}); }, SFloatInvalidOp);
}

TEST(PeakParamTest, NumericFailuresAndChecks) {
  // A single spike has no spread: M2 = 0 and its power -1.5 divides by zero.
  ExpectError<EFloatError>([] { GetStatMoments(Range(3), std::vector<double>{0, 1, 0}); }, SFloatDivByZero);
  // No area: M1 = 0/0.
  ExpectError<EFloatError>([] { GetStatMoments(Range(3), std::vector<double>{0, 0, 0}); }, SFloatInvalidOp);
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  ExpectError<EFloatError>([&] { GetPeakFrameParam(TriX, std::vector<double>{0, 1, NaN, 1, 0}); }, SFloatInvalidOp);
  ExpectError<EFloatError>([&] { GetPeakY(TriX, TriY, NaN); }, SFloatInvalidOp);
  ExpectError<EArrayError>([&] { GetStatMoments(TriX, std::vector<double>{1, 2}); }, SSizeArraysMismatch);

  struct {
    double Level;
    int Line;
  } Levels[] = {{0, 356}, {-0.5, 356}, {NaN, 356}, {1.5, 357}, {std::numeric_limits<double>::infinity(), 357}};
  for (const auto& C : Levels) {
    const std::string Message = "Assertion failed (lib\\UPeakParam, line " + std::to_string(C.Line) + ")";
    ExpectError<EAssertionFailed>([&] { GetPeakD(TriX, TriY, C.Level); }, Message);
    ExpectError<EAssertionFailed>([&] { GetPeakContourParam(TriX, TriY, C.Level, 0.8); }, Message);
  }
}

TEST(PeakParamTest, RulesASymmetricPeakCannotShow) {
  // Where the signal already falls at the maximum, the zero of the derivative lies in the interval
  // before it: derivatives 1.5 at x = 1 and -0.5 at x = 2 put it at 1.75, not in 2..3.
  const TPeakMax Falling = GetPeakMax(Range(5), std::vector<double>{0, 2, 3, 1, 0});
  EXPECT_EQ(Falling.Imax, 1);
  EXPECT_NEAR(Falling.Xmax, 1.75, 1e-12);

  // Moments take the right end of each interval: (u, w) = (1, 2), (2, 3), (3, 4), dx = 1; the
  // fractions are worked out by hand.
  const TStatMoments M = GetStatMoments(Range(4), std::vector<double>{1, 2, 3, 4});
  EXPECT_NEAR(M.M0, 9.0, 1e-12);
  EXPECT_NEAR(M.M1, 20.0 / 9, 1e-12);
  EXPECT_NEAR(M.M2, 450.0 / 729, 1e-12);
  EXPECT_NEAR(M.M3, -1314.0 / 6561, 1e-12);
  EXPECT_NEAR(M.M4, 38934.0 / 59049, 1e-12);
  EXPECT_NEAR(M.skew, M.M3 / std::pow(M.M2, 1.5), 1e-12);
}

TEST(PeakParamTest, FloatingPointFailureOfTheMaximumIsReportedAsSuch) {
  // Equal derivatives on both sides of the maximum: the interpolation is 0/0.
  const std::vector<double> Y = {1, 2, 1, 2, 1.9};
  ExpectError<EFloatError>([&] { GetPeakMax(Range(5), Y); }, SFloatInvalidOp);
  ExpectError<EFloatError>([&] { GetPeakD(Range(5), Y, 0.5); }, SFloatInvalidOp);
  ExpectError<EFloatError>([&] { GetPeakContourParam(Range(5), Y, 0.2, 0.8); }, SFloatInvalidOp);
  ExpectError<EFloatError>([&] { GetPeakFrameParam(Range(5), Y); }, SFloatInvalidOp);
}

// A measured peak as the pipeline sees it: 1e-6 A high with 2e-9 A of noise on 800 points of
// 0.25 mV, smoothed by a 15-point Savitzky-Golay filter, less the straight line through its ends.
// The half-height half-width is 150 points * sqrt(ln 2). The noise left after smoothing has a
// second derivative as large as the peak's own (about 1e-10 A per point squared), so the index-based
// inflection search stops at noise a few points from the apex instead of 106 points away; the
// tangents there are nearly flat and reach zero far outside the curve. Moments and contour do not
// depend on the inflection points and come out right.
TEST(PeakParamTest, NoisyPeakNamesWhyItsFrameFails) {
  constexpr int N = 800;
  std::vector<double> X(N), Y(N), Smooth(N), Base(N), Pure(N);
  std::uint32_t Seed = 12345;
  for (int I = 0; I < N; ++I) {
    Seed = Seed * 1664525u + 1013904223u;
    const double Noise = static_cast<double>(Seed >> 8) / (1 << 23) - 1.0;
    X[I] = (1600 + I) / 4000.0;
    Y[I] = 1e-6 * std::exp(-std::pow((I - 400) / 150.0, 2)) + 2e-9 * Noise;
  }
  SavitzkyGolayFilter(15, 1, Y, Smooth);
  int L = 0, R = N - 1;
  LinearBaseLine(X, Smooth, L, R, Base, false);
  for (int I = 0; I < N; ++I) Pure[I] = Smooth[I] - Base[I];

  const TStatMoments M = GetStatMoments(X, Pure);
  EXPECT_NEAR(M.M1, 0.5, 1e-3);
  const TPeakContourParam C = GetPeakContourParam(X, Pure, 0.2, 0.8);
  ExpectRelative(C.W, 2 * 150 / 4000.0 * std::sqrt(std::log(2.0)), 0.01, "W");
  EXPECT_NEAR(C.Xmax, 0.5, 2e-3);
  ExpectError<EPeakParam>([&] { GetPeakFrameParam(X, Pure); }, SPeakFrameFeetOutside);
}

// A narrow peak on a zero line: the tangents reach zero at 2.68 and 7.32, inside the curve, where
// the signal is 0 on both sides; the foot heights' asymmetry would be 0/0.
TEST(PeakParamTest, FrameWithBothFeetOnZeroSignal) {
  ExpectError<EPeakParam>([] { GetPeakFrameParam(Range(11), std::vector<double>{0, 0, 0, 0, 2, 3, 2, 0, 0, 0, 0}); },
                          SPeakFrameFeetZero);
}

// A descending X would give a negative area or widths without complaint; every routine refuses it.
// A repeated abscissa is not descending.
TEST(PeakParamTest, AbscissaeMustAscend) {
  const std::vector<double> Falling = {4, 3, 2, 1, 0};
  const std::vector<double> OneStepBack = {0, 1, 2, 1.5, 4};
  for (const auto* X : {&Falling, &OneStepBack}) {
    SCOPED_TRACE(::testing::PrintToString(*X));
    ExpectError<EPeakParam>([&] { GetPeakMax(*X, TriY); }, SPeakXNotAscending);
    ExpectError<EPeakParam>([&] { GetPeakY(*X, TriY, 2); }, SPeakXNotAscending);
    ExpectError<EPeakParam>([&] { GetPeakD(*X, TriY, 0.5); }, SPeakXNotAscending);
    ExpectError<EPeakParam>([&] { GetStatMoments(*X, TriY); }, SPeakXNotAscending);
    ExpectError<EPeakParam>([&] { GetPeakContourParam(*X, TriY, 0.2, 0.8); }, SPeakXNotAscending);
    ExpectError<EPeakParam>([&] { GetPeakFrameParam(*X, TriY); }, SPeakXNotAscending);
  }
  // (u, w) = (1, 1), (1, 2), (2, 1), (3, 0) with dx = 1, 0, 1, 1: M0 = 2, M1 = 1.5.
  const TStatMoments M = GetStatMoments(std::vector<double>{0, 1, 1, 2, 3}, std::vector<double>{0, 1, 2, 1, 0});
  EXPECT_NEAR(M.M0, 2, 1e-12);
  EXPECT_NEAR(M.M1, 1.5, 1e-12);
}
