#include "USmooth.h"

#include "UArray.h"
#include "UFloatCheck.h"
#include "UMath.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vlx {

namespace {

constexpr char Unit[] = "lib\\USmooth";
// Assertion positions are fixed numbers so that the reported texts stay the same across edits.
constexpr int LineCoeffWidth = 180;

// Rejects what would make a filter read outside the array or return an unfiltered result. Every
// filter's window is 2*(W div 2)+1 points: an even W grows by one.
void CheckFilterArgs(int W, int P, size_t ASourceSize, size_t AOutputSize) {
  if (ASourceSize != AOutputSize) RaiseArraySizeError();
  const std::int64_t N = static_cast<std::int64_t>(ASourceSize);
  if (N < W) throw ESmooth(SSmoothKernelTooBig);
  if (W < 1) throw ESmooth(SSmoothKernelTooSmall);
  if (N < 2 * static_cast<std::int64_t>(W / 2) + 1) throw ESmooth(SSmoothKernelTooBig);
  if (P < 1) throw ESmooth(SSmoothPassCount);
}

// Runs APass P times on two work arrays allocated once: A is the pass's input, B its output; they
// swap between passes. The output is written only when the whole computation succeeded.
template <typename PassFn>
void RunPasses(int W, int P, std::span<const double> ASource, std::span<double> AOutput, PassFn APass) {
  CheckFilterArgs(W, P, ASource.size(), AOutput.size());
  TFloatCheck Guard;
  CheckFinite(ASource);
  const int N = static_cast<int>(ASource.size());
  const int H = W / 2;
  std::vector<double> A(ASource.begin(), ASource.end());
  std::vector<double> B(N, 0.0);
  for (int Pass = 1; Pass <= P; ++Pass) {
    APass(A.data(), B.data(), N, H);
    if (Pass < P) A.swap(B);
  }
  Guard.Check();
  std::copy(B.begin(), B.end(), AOutput.begin());
}

void CopyPass(const double* A, double* B, int N) { std::copy(A, A + N, B); }

void MovingAveragePass(const double* A, double* B, int N, int H) {
  if (H == 0) return CopyPass(A, B, N);  // the mean of one point is the point
  B[0] = A[0];
  B[N - 1] = A[N - 1];
  // Windows growing from the left up to the full one, centred on K.
  for (int K = 1; K <= H; ++K) B[K] = ((2.0 * K - 1) * B[K - 1] + A[2 * K - 1] + A[2 * K]) / (2.0 * K + 1);
  const double Width = 2.0 * H + 1;
  for (int I = H + 1; I <= N - 1 - H; ++I) B[I] = B[I - 1] + (A[I + H] - A[I - H - 1]) / Width;
  // Windows shrinking towards the right end: K + J = N.
  for (int K = N - H, J = H; K <= N - 2; ++K, --J)
    B[K] = ((2.0 * J + 1) * B[K - 1] - A[K - J] - A[K - J - 1]) / (2.0 * J - 1);
}

void WeightedAveragePass(const double* A, double* B, int N, int H) {
  if (H == 0) return CopyPass(A, B, N);
  B[0] = A[0];
  B[N - 1] = A[N - 1];
  for (int J = 1; J < H; ++J) {
    double Left = 0.0;
    double Right = 0.0;
    for (int M = 0; M < J; ++M) {
      Left += (M + 1.0) * (A[M] + A[2 * J - M]);
      Right += (M + 1.0) * (A[N - 1 - M] + A[N - 1 - 2 * J + M]);
    }
    Left += (J + 1.0) * A[J];
    Right += (J + 1.0) * A[N - 1 - J];
    const double Divisor = static_cast<double>(sqr(J + 1));
    B[J] = Left / Divisor;
    B[N - 1 - J] = Right / Divisor;
  }
  // Full windows: S is the weighted sum at I, Delta what it gains on the step to I+1 (the right
  // half-window's plain sum minus the left one's).
  double S = (H + 1.0) * A[H];
  for (int M = 0; M < H; ++M) S += (M + 1.0) * (A[M] + A[2 * H - M]);
  const double Divisor = static_cast<double>(sqr(H + 1));
  B[H] = S / Divisor;
  const std::span<const double> Whole(A, N);
  double Delta = PartSum(H + 1, 2 * H + 1, Whole) - PartSum(0, H, Whole);
  for (int I = H + 1; I <= N - H - 1; ++I) {
    S += Delta;
    B[I] = S / Divisor;
    if (I < N - H - 1) Delta = Delta + A[I - H - 1] + A[I + H + 1] - 2 * A[I];
  }
}

// Sum of the squared triangular weights (r+1)^2 + r(r+1)(2r+1)/3, in floating point.
double SquareDivisor(int R) { return 2.0 * R * R * R / 3.0 + 2.0 * R * R + 7.0 * R / 3.0 + 1.0; }

// The squared-triangle mean of A[I-R .. I+R]; AWeights[m] = (m+1)^2.
double SquareMean(const double* A, int I, int R, const double* AWeights, double ADivisor) {
  double S = 0.0;
  for (int M = 0; M < R; ++M) S += AWeights[M] * (A[I - R + M] + A[I + R - M]);
  S += AWeights[R] * A[I];
  return S / ADivisor;
}

// The kernel's weighted sum of A[AFirst .. AFirst + size-1].
double KernelSum(const double* A, int AFirst, std::span<const double> AKernel) {
  double S = 0.0;
  const double* Window = A + AFirst;
  for (size_t M = 0; M < AKernel.size(); ++M) S += AKernel[M] * Window[M];
  return S;
}

}  // namespace

void MovingAverageFilter(int W, int P, std::span<const double> ASource, std::span<double> AOutput) {
  RunPasses(W, P, ASource, AOutput, MovingAveragePass);
}

void WeightedAverageFilter(int W, int P, std::span<const double> ASource, std::span<double> AOutput) {
  RunPasses(W, P, ASource, AOutput, WeightedAveragePass);
}

void SquareFilter(int W, int P, std::span<const double> ASource, std::span<double> AOutput) {
  std::vector<double> Weights;
  if (W >= 1 && static_cast<size_t>(W) <= ASource.size()) {
    Weights.resize(W / 2 + 1);
    for (int M = 0; M <= W / 2; ++M) Weights[M] = static_cast<double>(sqr(M + 1));
  }
  RunPasses(W, P, ASource, AOutput, [&Weights](const double* A, double* B, int N, int H) {
    const double* Wt = Weights.data();
    B[0] = A[0];
    B[N - 1] = A[N - 1];
    for (int J = 1; J < H; ++J) {
      const double Divisor = SquareDivisor(J);
      B[J] = SquareMean(A, J, J, Wt, Divisor);
      B[N - 1 - J] = SquareMean(A, N - 1 - J, J, Wt, Divisor);
    }
    const double Divisor = SquareDivisor(H);
    for (int I = H; I <= N - 1 - H; ++I) B[I] = SquareMean(A, I, H, Wt, Divisor);
  });
}

void KernelFilter(int W, int P, std::span<const double> ASource, std::span<double> AOutput, TKernelFunction AKernel) {
  CheckFilterArgs(W, P, ASource.size(), AOutput.size());
  VLX_ASSERT(AKernel != nullptr, "lib\\USmooth");
  const int Half = W / 2;
  std::vector<double> Kernel(2 * Half + 1);
  std::vector<double> EdgeKernel(2 * Half + 1);
  {
    TFloatCheck Guard;
    AKernel(Kernel);
    CheckFinite(Kernel);
    Guard.Check();
  }
  RunPasses(W, P, ASource, AOutput, [&](const double* A, double* B, int N, int H) {
    B[0] = A[0];
    B[N - 1] = A[N - 1];
    for (int J = 1; J < H; ++J) {
      auto Edge = std::span<double>(EdgeKernel).first(2 * J + 1);
      AKernel(Edge);
      CheckFinite(Edge);
      B[J] = KernelSum(A, 0, Edge);
      B[N - 1 - J] = KernelSum(A, N - 1 - 2 * J, Edge);
    }
    // The end points stay copied even for a one-point kernel.
    const int Last = std::min(N - 1 - H, N - 2);
    for (int I = std::max(H, 1); I <= Last; ++I) B[I] = KernelSum(A, I - H, Kernel);
  });
}

void SavitzkyGolayFilter(int W, int P, std::span<const double> ASource, std::span<double> AOutput) {
  CheckFilterArgs(W, P, ASource.size(), AOutput.size());
  KernelFilter(2 * (W / 2) + 1, P, ASource, AOutput, SavitzkyGolayCoeff);
}

void SavitzkyGolayCoeff(std::span<double> ACoeff) {
  const std::int64_t Width = static_cast<std::int64_t>(ACoeff.size());
  // An even width would need one weight more than the array holds.
  if (!(Width >= 1 && Width % 2 == 1)) AssertionFailed(Unit, LineCoeffWidth);
  // Numerator and divisor are formed exactly in integers (128-bit, so that no window a span can
  // describe overflows) and only the division is done in floating point.
  using Int = __int128;
  const std::int64_t M = Width / 2;
  const double Divisor = static_cast<double>(Int(2 * M + 1) * (Int(4) * M * M + 4 * M - 3));
  for (std::int64_t I = 0; I <= M; ++I) {
    const Int Numerator = Int(9) * M * M + 9 * M - 3 - Int(15) * I * I;
    ACoeff[M + I] = ACoeff[M - I] = static_cast<double>(Numerator) / Divisor;
  }
}

}  // namespace vlx
