#include "UArray.h"
#include "UFloatCheck.h"
#include "USmooth.h"

#include "ExpectError.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

using namespace vlx;

namespace {

// A filter called as its callers do, the output kept on failure unless told otherwise.
struct TFilter {
  using TRun = void (*)(int, int, std::span<const double>, std::span<double>, TFilterOutput);
  TFilter(TRun ARun) : Run(ARun) {}
  void operator()(int W, int P, std::span<const double> ASource, std::span<double> AOutput,
                  TFilterOutput AOnFailure = TFilterOutput::KeptOnFailure) const {
    Run(W, P, ASource, AOutput, AOnFailure);
  }
  TRun Run;
};

struct TNamedFilter {
  const char* Name;
  TFilter Filter;
};

const TNamedFilter Filters[] = {{"moving", MovingAverageFilter},
                                {"weighted", WeightedAverageFilter},
                                {"square", SquareFilter},
                                {"savitzky-golay", SavitzkyGolayFilter}};

std::vector<double> Smoothed(TFilter AFilter, int W, int P, const std::vector<double>& ASource) {
  std::vector<double> Out(ASource.size(), -1.0);
  AFilter(W, P, ASource, Out);
  return Out;
}

// Reproducible noise-like data: a linear congruential generator, values in [-1, 1).
std::vector<double> Noise(int N, std::uint32_t ASeed) {
  std::vector<double> V(N);
  for (double& X : V) {
    ASeed = ASeed * 1664525u + 1013904223u;
    X = static_cast<double>(ASeed >> 8) / (1 << 23) - 1.0;
  }
  return V;
}

void ExpectAllNear(const std::vector<double>& A, const std::vector<double>& B, double ATolerance) {
  ASSERT_EQ(A.size(), B.size());
  for (size_t I = 0; I < A.size(); ++I) EXPECT_NEAR(A[I], B[I], ATolerance) << "at " << I;
}

// Savitzky-Golay smoothing weights of a quadratic, from scipy 1.10.1: savgol_coeffs(7, 2) and
// savgol_coeffs(15, 2).
const std::vector<double> ScipySG7 = {-0.09523809523809523, 0.14285714285714304, 0.28571428571428586,
                                      0.3333333333333336,   0.2857142857142859,  0.14285714285714296,
                                      -0.09523809523809532};
const std::vector<double> ScipySG15 = {
    -0.07058823529411803, -0.011764705882352865, 0.038009049773755965, 0.07873303167420861, 0.11040723981900515,
    0.1330316742081455,   0.14660633484162972,   0.1511312217194578,   0.14660633484162972, 0.13303167420814546,
    0.11040723981900509,  0.07873303167420856,   0.03800904977375588,  -0.011764705882352955,
    -0.07058823529411794};

// The weights each filter is documented with, for a window of half-width R (offset K).
double Weight(const char* AName, int R, int K) {
  const std::string Name = AName;
  if (Name == "moving" || R == 0) return 1;
  if (Name == "weighted") return R + 1 - std::abs(K);
  if (Name == "square") return std::pow(R + 1 - std::abs(K), 2);
  // Savitzky-Golay: (0, 1, 0), the textbook (-3, 12, 17, 12, -3)/35, and scipy's 7 and 15 points.
  if (R == 1) return K == 0 ? 1 : 0;
  if (R == 2) return std::vector<double>{-3, 12, 17, 12, -3}[K + 2] / 35;
  if (R == 3) return ScipySG7[K + 3];
  if (R == 7) return ScipySG15[K + 7];
  ADD_FAILURE() << "no reference weights for half-width " << R;
  return 0;
}

// The weighted mean of A[I-R .. I+R] by direct convolution.
double DirectMean(const char* AName, int R, const std::vector<double>& A, int I) {
  double Sum = 0, WeightSum = 0;
  for (int K = -R; K <= R; ++K) {
    Sum += Weight(AName, R, K) * A[I + K];
    WeightSum += Weight(AName, R, K);
  }
  return Sum / WeightSum;
}

// One pass: the window shrinks symmetrically near the ends.
std::vector<double> DirectPass(const char* AName, int H, const std::vector<double>& A) {
  const int N = static_cast<int>(A.size());
  std::vector<double> B(N);
  for (int I = 0; I < N; ++I) B[I] = DirectMean(AName, std::min({H, I, N - 1 - I}), A, I);
  return B;
}

}  // namespace

TEST(SmoothTest, DocumentedCases) {
  struct {
    TFilter Filter;
    int W, P;
    std::vector<double> Source, Expected;
  } Cases[] = {
      {MovingAverageFilter, 3, 1, {0, 3, 0}, {0, 1, 0}},
      {WeightedAverageFilter, 3, 1, {0, 1, 0}, {0, 0.5, 0}},
      {SquareFilter, 5, 1, {0, 0, 9, 0, 0}, {0, 1.5, 81.0 / 19, 1.5, 0}},
      {MovingAverageFilter, 3, 1, {0, 0, 3, 0, 0}, {0, 1, 1, 1, 0}},
      {MovingAverageFilter, 3, 2, {0, 0, 3, 0, 0}, {0, 2.0 / 3, 1, 2.0 / 3, 0}},
  };
  for (const auto& C : Cases) ExpectAllNear(Smoothed(C.Filter, C.W, C.P, C.Source), C.Expected, 1e-12);
}

TEST(SmoothTest, SavitzkyGolayCoefficients) {
  struct {
    std::vector<double> Expected;
  } Cases[] = {{{1}},
               {{0, 1, 0}},
               {{-3 / 35.0, 12 / 35.0, 17 / 35.0, 12 / 35.0, -3 / 35.0}},
               {{-2 / 21.0, 3 / 21.0, 6 / 21.0, 7 / 21.0, 6 / 21.0, 3 / 21.0, -2 / 21.0}},
               {ScipySG15}};
  for (const auto& C : Cases) {
    std::vector<double> Coeff(C.Expected.size());
    SavitzkyGolayCoeff(Coeff);
    ExpectAllNear(Coeff, C.Expected, 1e-12);
  }
  for (size_t Width : {0, 2, 6}) {
    std::vector<double> Coeff(Width);
    ExpectError<EAssertionFailed>([&] { SavitzkyGolayCoeff(Coeff); }, "Assertion failed (lib\\USmooth, line 180)");
  }
}

TEST(SmoothTest, SavitzkyGolayKeepsThePointsNextToTheEnds) {
  const auto Source = Noise(12, 7);
  const auto Out = Smoothed(SavitzkyGolayFilter, 5, 1, Source);
  for (int I : {0, 1, 10, 11}) EXPECT_EQ(Out[I], Source[I]) << I;
  EXPECT_NE(Out[2], Source[2]);
}

// Every position, the shrinking ends included, equals a direct convolution with the stated weights.
TEST(SmoothTest, EveryFilterIsADirectConvolution) {
  // Curves whose interiors are shorter than a block of points, a block and a part, several blocks.
  for (int N : {60, 300, 700}) {
    const auto Noisy = Noise(N, 12345);
    for (const auto& F : Filters) {
      for (int W : {3, 5, 7, 9, 11, 15}) {
        // Reference weights for 3, 5 and 7 points (15 below: its edges would need 9..13-point weights).
        if (std::string(F.Name) == "savitzky-golay" && W > 7) continue;
        SCOPED_TRACE(std::string(F.Name) + " N=" + std::to_string(N) + " W=" + std::to_string(W));
        ExpectAllNear(Smoothed(F.Filter, W, 1, Noisy), DirectPass(F.Name, W / 2, Noisy), 1e-12);
      }
    }
  }
  const auto Source = Noise(60, 12345);
  // The 15-point Savitzky-Golay interior against scipy's weights.
  const auto Out = Smoothed(SavitzkyGolayFilter, 15, 1, Source);
  for (int I = 7; I < 60 - 7; ++I) EXPECT_NEAR(Out[I], DirectMean("savitzky-golay", 7, Source, I), 1e-12) << I;
}

// The interior of the kernel filter is each point's kernel sum taken tap by tap from the left, to
// the last bit, whatever the order the filter works through points and taps in. Curves long enough
// for several blocks of points, and widths with and without a multiple of four taps.
TEST(SmoothTest, KernelInteriorIsThePointwiseSumToTheLastBit) {
  // Interiors shorter than a block of points, exactly one, and whole blocks with points left over.
  for (int N : {40, 200, 258, 300, 529, 1500}) {
    const auto Source = Noise(N, 4242);
    for (int W : {1, 3, 5, 7, 9, 15, 31}) {
      SCOPED_TRACE("N=" + std::to_string(N) + " W=" + std::to_string(W));
      std::vector<double> Kernel(W);
      SavitzkyGolayCoeff(Kernel);
      const auto Out = Smoothed(SavitzkyGolayFilter, W, 1, Source);
      const int H = W / 2;
      for (int I = std::max(H, 1); I < N - std::max(H, 1); ++I) {
        double Sum = 0.0;
        for (int M = 0; M < W; ++M) Sum += Kernel[M] * Source[I - H + M];
        ASSERT_EQ(Out[I], Sum) << "at " << I;
      }
    }
  }
}

// A kernel function may smooth on its own: the filter calling it keeps its work arrays. The inner
// call smooths a longer array than the outer one, so shared arrays would have been moved.
void SmoothingTriangle(std::span<double> K) {
  std::vector<double> Long(20000, 1.0), LongOut(20000);
  MovingAverageFilter(5, 2, Long, LongOut);
  const int R = static_cast<int>(K.size()) / 2;
  for (int I = 0; I <= 2 * R; ++I) K[I] = LongOut[I] * (R + 1.0 - std::abs(I - R)) / ((R + 1.0) * (R + 1.0));
}

TEST(SmoothTest, KernelFunctionMaySmoothItself) {
  const auto Source = Noise(3000, 31);
  std::vector<double> Out(Source.size());
  KernelFilter(9, 3, Source, Out, SmoothingTriangle);
  ExpectAllNear(Out, Smoothed(WeightedAverageFilter, 9, 3, Source), 1e-12);
}

TEST(SmoothTest, PassesChainAndAnEvenWidthActsAsTheNextOdd) {
  const auto Source = Noise(40, 99);
  for (const auto& F : Filters) {
    SCOPED_TRACE(F.Name);
    auto Chained = Source;
    for (int Pass = 0; Pass < 3; ++Pass) Chained = Smoothed(F.Filter, 5, 1, Chained);
    ExpectAllNear(Smoothed(F.Filter, 5, 3, Source), Chained, 1e-12);
    ExpectAllNear(Smoothed(F.Filter, 6, 2, Source), Smoothed(F.Filter, 7, 2, Source), 0);
  }
}

TEST(SmoothTest, ConstantStaysConstant) {
  const std::vector<double> Constant(31, 2.75);
  for (const auto& F : Filters)
    for (int W : {1, 2, 3, 5, 7, 15, 31})
      for (int P : {1, 2, 3}) {
        SCOPED_TRACE(std::string(F.Name) + " W=" + std::to_string(W) + " P=" + std::to_string(P));
        ExpectAllNear(Smoothed(F.Filter, W, P, Constant), Constant, 1e-12);
      }
}

TEST(SmoothTest, OnePointWindowIsTheIdentity) {
  const auto Source = Noise(25, 3);
  for (const auto& F : Filters) EXPECT_EQ(Smoothed(F.Filter, 1, 2, Source), Source) << F.Name;
}

TEST(SmoothTest, InPlace) {
  const auto Source = Noise(30, 5);
  for (const auto& F : Filters) {
    auto Data = Source;
    F.Filter(7, 2, Data, Data);
    EXPECT_EQ(Data, Smoothed(F.Filter, 7, 2, Source)) << F.Name;
  }
}

// An output the caller drops on failure is written by the last pass directly: the same bits, in place
// too (where a single pass must still go through a work array), and failures are still reported.
TEST(SmoothTest, OutputWrittenDirectlyHoldsTheSameBits) {
  const auto Source = Noise(40, 11);
  for (const auto& F : Filters)
    for (int P : {1, 2, 3}) {
      SCOPED_TRACE(std::string(F.Name) + " P=" + std::to_string(P));
      const auto Expected = Smoothed(F.Filter, 7, P, Source);
      std::vector<double> Out(Source.size(), -1.0);
      F.Filter(7, P, Source, Out, TFilterOutput::AnyOnFailure);
      EXPECT_EQ(Out, Expected);
      auto Data = Source;
      F.Filter(7, P, Data, Data, TFilterOutput::AnyOnFailure);
      EXPECT_EQ(Data, Expected);
      auto WithNaN = Source;
      WithNaN[20] = std::numeric_limits<double>::quiet_NaN();
      ExpectError<EFloatError>([&] { F.Filter(7, P, WithNaN, Out, TFilterOutput::AnyOnFailure); }, SFloatInvalidOp);
    }
}

// A kernel function of the caller's own: normalised triangular weights reproduce the weighted average.
TEST(SmoothTest, KernelFilterTakesAnyKernel) {
  auto Triangle = [](std::span<double> K) {
    const int R = static_cast<int>(K.size()) / 2;
    for (int I = 0; I <= 2 * R; ++I) K[I] = (R + 1.0 - std::abs(I - R)) / ((R + 1.0) * (R + 1.0));
  };
  const auto Source = Noise(50, 77);
  std::vector<double> Out(Source.size());
  KernelFilter(9, 2, Source, Out, Triangle);
  ExpectAllNear(Out, Smoothed(WeightedAverageFilter, 9, 2, Source), 1e-12);
}

TEST(SmoothTest, RejectedArgumentsLeaveTheOutput) {
  const auto Six = Noise(6, 1);
  const std::vector<double> Untouched(6, -7.0);
  struct {
    int W, P;
    const char* Message;
  } Cases[] = {
      {7, 1, SSmoothKernelTooBig},    // wider than the data
      {6, 1, SSmoothKernelTooBig},    // an even width grows to 7 points
      {0, 1, SSmoothKernelTooSmall},  {-3, 1, SSmoothKernelTooSmall},
      {3, 0, SSmoothPassCount},       {3, -2, SSmoothPassCount},
  };
  for (const auto& F : Filters)
    for (const auto& C : Cases) {
      SCOPED_TRACE(std::string(F.Name) + " W=" + std::to_string(C.W) + " P=" + std::to_string(C.P));
      auto Out = Untouched;
      ExpectError<ESmooth>([&] { F.Filter(C.W, C.P, Six, Out); }, C.Message);
      EXPECT_EQ(Out, Untouched);
    }
  for (const auto& F : Filters) {
    std::vector<double> Short(5);
    ExpectError<EArrayError>([&] { F.Filter(3, 1, Six, Short); }, SSizeArraysMismatch);
    auto WithNaN = Six;
    WithNaN[3] = std::numeric_limits<double>::quiet_NaN();
    auto Out = Untouched;
    ExpectError<EFloatError>([&] { F.Filter(3, 1, WithNaN, Out); }, SFloatInvalidOp);
    EXPECT_EQ(Out, Untouched);
  }
  auto Out = Untouched;
  ExpectError<EFloatError>([&] { MovingAverageFilter(3, 1, std::vector<double>(6, 1.7e308), Out); }, SFloatOverflow);
  EXPECT_EQ(Out, Untouched);
}

TEST(SmoothTest, OverflowIsReportedAsOverflowInAnyPass) {
  // The first pass overflows; the second meets the infinity it left.
  const double C = 0.6e308;
  const std::vector<double> Y = {0, 0, C, C, C, 0};
  std::vector<double> Out(Y.size());
  for (int P : {1, 2})
    ExpectError<EFloatError>([&] { WeightedAverageFilter(3, P, Y, Out); }, SFloatOverflow);
}

// The running means must not drift with the length of the curve: after some two million points,
// with or without a spike a billion times the noise early on, every point equals the direct sum of
// its own window up to the rounding of that sum. The reference is summed in long double; the bound
// is a few roundings of the window's absolute weighted mean.
TEST(SmoothTest, RunningMeansStayAtRoundingLevelOverLongCurves) {
  constexpr int N = (1 << 21) + 123;
  auto Plain = Noise(N, 2024);
  // Full-width mantissas (the raw noise has 24 bits, whose sums are exact) on an offset, as a curve
  // on a background has.
  for (double& V : Plain) V = 3.0 + 0.1 * V;
  auto Spiked = Plain;
  Spiked[1000] = 1e9;
  for (const auto* Source : {&Plain, &Spiked})
    for (const TNamedFilter& F : {Filters[0], Filters[1]}) {
      SCOPED_TRACE(std::string(F.Name) + (Source == &Spiked ? ", spike" : ""));
      // Weights of every half-width 0 .. 7, as the shrinking ends need them.
      double Weights[8][15];
      for (int R = 0; R <= 7; ++R)
        for (int K = -R; K <= R; ++K) Weights[R][K + R] = Weight(F.Name, R, K);
      const auto Out = Smoothed(F.Filter, 15, 1, *Source);
      double Worst = 0;
      int WorstAt = -1;
      for (int I = 0; I < N; ++I) {
        const int R = std::min({7, I, N - 1 - I});
        long double Sum = 0, Abs = 0, WeightSum = 0;
        for (int K = -R; K <= R; ++K) {
          const double Wk = Weights[R][K + R];
          Sum += static_cast<long double>(Wk) * (*Source)[I + K];
          Abs += Wk * std::fabs((*Source)[I + K]);
          WeightSum += Wk;
        }
        const double Bound = 16 * std::numeric_limits<double>::epsilon() * static_cast<double>(Abs / WeightSum);
        const double Error = std::fabs(Out[I] - static_cast<double>(Sum / WeightSum)) / Bound;
        if (Error > Worst) {
          Worst = Error;
          WorstAt = I;
        }
      }
      EXPECT_LE(Worst, 1.0) << "worst point " << WorstAt << ", error " << Worst << " times the bound";
    }
}
