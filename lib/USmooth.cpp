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

// Work memory of the filters: the two pass arrays and the scratch some passes need. Each thread
// keeps one set, grown to the longest curve it has smoothed and reused afterwards, so that a call
// on a long curve does not pay for fresh pages on every call.
struct TWorkArrays {
  static constexpr int Count = 4;
  std::vector<double> Arrays[Count];
  bool Busy = false;
};

thread_local TWorkArrays ThreadWork;

// Lends the thread's work arrays to one filter call. A filter called from inside another (a kernel
// function that smooths) finds them busy and gets arrays of its own.
class TWorkLease {
public:
  TWorkLease() : FWork(ThreadWork.Busy ? FOwn : ThreadWork) { FWork.Busy = true; }
  ~TWorkLease() { FWork.Busy = false; }
  TWorkLease(const TWorkLease&) = delete;
  TWorkLease& operator=(const TWorkLease&) = delete;

  // Work array AIndex with room for at least ASize values; its contents are left from earlier use.
  double* Get(int AIndex, size_t ASize) {
    std::vector<double>& V = FWork.Arrays[AIndex];
    if (V.size() < ASize) V.resize(ASize);
    return V.data();
  }

private:
  TWorkArrays FOwn;
  TWorkArrays& FWork;
};

// Work array indices: the two pass arrays, then the scratch of a pass.
constexpr int WorkPassA = 0;
constexpr int WorkPassB = 1;
constexpr int WorkScratch = 2;
constexpr int WorkScratch2 = 3;

// Runs APass P times: the first pass reads the source, every later one the previous pass's output,
// the work arrays taking turns. The output is written only when the whole computation succeeded,
// unless the caller lets the last pass write it directly.
template <typename PassFn>
void RunPasses(int W, int P, std::span<const double> ASource, std::span<double> AOutput, TWorkLease& AWork,
               TFilterOutput AOnFailure, PassFn APass) {
  CheckFilterArgs(W, P, ASource.size(), AOutput.size());
  TFloatCheck Guard;
  CheckFinite(ASource);
  const int N = static_cast<int>(ASource.size());
  const int H = W / 2;
  double* Pass[2] = {AWork.Get(WorkPassA, N), AWork.Get(WorkPassB, N)};
  // A single pass cannot write into the array it reads.
  const bool Overlap = AOutput.data() < ASource.data() + N && ASource.data() < AOutput.data() + N;
  const bool Direct = AOnFailure == TFilterOutput::AnyOnFailure && !(P == 1 && Overlap);
  const double* In = ASource.data();
  for (int I = 0; I < P; ++I) {
    double* Out = Direct && I == P - 1 ? AOutput.data() : Pass[I % 2];
    APass(In, Out, N, H);
    In = Out;
  }
  Guard.Check();
  if (In != AOutput.data()) std::copy(In, In + N, AOutput.begin());
}

void CopyPass(const double* A, double* B, int N) { std::copy(A, A + N, B); }

// Calls AEmit (s, sum of A[s .. s+L-1]) for every s = 0 .. ACount-L. Each sum is formed from the
// values of its own run only: the tail of the block of L values the run starts in plus the head of
// the next block. Nothing is ever subtracted, so no rounding error outlives the run that made it;
// a running sum would carry its errors, and those of a large value that has passed, to every later
// point. ASuffix has room for L values.
template <typename EmitFn>
void RunSums(const double* A, int ACount, int L, double* ASuffix, EmitFn AEmit) {
  const int LastStart = ACount - L;
  for (int Block = 0; Block <= LastStart; Block += L) {
    const double* Own = A + Block;
    double Tail = 0.0;
    for (int K = L - 1; K >= 0; --K) {
      Tail += Own[K];
      ASuffix[K] = Tail;
    }
    AEmit(Block, ASuffix[0]);
    // Runs starting inside this block end inside the next one.
    const double* Next = Own + L;
    const int Starts = std::min(L - 1, LastStart - Block);
    double Head = 0.0;
    for (int K = 1; K <= Starts; ++K) {
      Head += Next[K - 1];
      AEmit(Block + K, ASuffix[K] + Head);
    }
  }
}

// Points summed side by side in blocks of this many: a fixed length lets the compiler use vector
// registers.
constexpr int PointBlock = 256;

// Blocks cover a range AFirst .. ALast one after another from AFirst, the last one ending at ALast
// (the points it covers a second time get the same bits again): the start of the block after the one
// at AStart, past ALast - PointBlock + 1 when there is none.
inline int NextBlock(int AStart, int ALast) {
  const int Next = AStart + PointBlock;
  if (Next + PointBlock - 1 <= ALast) return Next;
  return Next <= ALast ? ALast - PointBlock + 1 : ALast + 1;
}

// A range shorter than one block is done value by value from AFirst; a longer one the blocks cover.
inline int TailStart(int AFirst, int ALast) { return ALast - AFirst + 1 >= PointBlock ? ALast + 1 : AFirst; }

// One sweep of a block of points over up to four consecutive values: B[I] += A[I] + A[I+1] + ... in
// that order (B[I] starting as A[I] on the first sweep). A and B never overlap.
template <bool AFirstSweep, int ATaps>
inline void SumSweep(const double* __restrict A, double* __restrict B) {
  for (int I = 0; I < PointBlock; ++I) {
    double S = AFirstSweep ? A[I] : B[I] + A[I];
    for (int M = 1; M < ATaps; ++M) S += A[I + M];
    B[I] = S;
  }
}

// B[AStart .. AStart + PointBlock - 1] := the means of the windows of AWidth values centred there
// (an odd width of at least 3).
[[gnu::always_inline]] inline void WindowMeansBlock(const double* A, double* B, int AStart, int AWidth,
                                                    double ADivisor) {
  double* Out = B + AStart;
  const double* Window = A + (AStart - AWidth / 2);
  int M = 3;
  if (AWidth >= 4) {
    SumSweep<true, 4>(Window, Out);
    M = 4;
  } else {
    SumSweep<true, 3>(Window, Out);
  }
  for (; M + 4 <= AWidth; M += 4) SumSweep<false, 4>(Window + M, Out);
  for (; M < AWidth; ++M) SumSweep<false, 1>(Window + M, Out);
  for (int I = 0; I < PointBlock; ++I) Out[I] /= ADivisor;
}

// B[I] := (A[I-H] + ... + A[I+H]) / (2H+1) for I = AFirst .. ALast, each window summed from the left:
// for narrow windows, summing every window afresh costs less than a run of sums, and neighbouring
// points are summed side by side. Also built for 256-bit vectors, picked at load time (the same bits).
[[gnu::target_clones("avx2", "default")]] void WindowMeans(const double* A, double* B, int AFirst, int ALast, int H) {
  const int Width = 2 * H + 1;
  const double Divisor = Width;
  for (int S = AFirst; S + PointBlock - 1 <= ALast; S = NextBlock(S, ALast)) WindowMeansBlock(A, B, S, Width, Divisor);
  const int First = TailStart(AFirst, ALast);
  for (int I = First; I <= ALast; ++I) B[I] = A[I - H];
  for (int M = 1; M < Width; ++M)
    for (int I = First; I <= ALast; ++I) B[I] += A[I - H + M];
  for (int I = First; I <= ALast; ++I) B[I] /= Divisor;
}

// Windows up to this half-width are summed afresh for every point.
constexpr int DirectMeanMaxH = 4;

void MovingAveragePass(const double* A, double* B, int N, int H, double* ASuffix) {
  if (H == 0) return CopyPass(A, B, N);  // the mean of one point is the point
  B[0] = A[0];
  B[N - 1] = A[N - 1];
  // Windows growing from either end: A[0 .. 2J] and A[N-1-2J .. N-1], summed outward.
  double Left = A[0];
  double Right = A[N - 1];
  for (int J = 1; J < H; ++J) {
    Left += A[2 * J - 1];
    Left += A[2 * J];
    Right += A[N - 2 * J];
    Right += A[N - 1 - 2 * J];
    B[J] = Left / (2.0 * J + 1);
    B[N - 1 - J] = Right / (2.0 * J + 1);
  }
  if (H <= DirectMeanMaxH) return WindowMeans(A, B, H, N - 1 - H, H);
  const double Width = 2.0 * H + 1;
  RunSums(A, N, 2 * H + 1, ASuffix, [B, H, Width](int S, double Sum) { B[S + H] = Sum / Width; });
}

// ABoxes has room for N values, ASuffix for H+1.
void WeightedAveragePass(const double* A, double* B, int N, int H, double* ABoxes, double* ASuffix) {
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
  // Full windows: the triangle r+1-|k| of half-width H is the sum of H+1 consecutive sums of H+1
  // values (Boxes[s] = A[s] + ... + A[s+H]), so both stages are run sums.
  const int Run = H + 1;
  RunSums(A, N, Run, ASuffix, [ABoxes](int S, double Sum) { ABoxes[S] = Sum; });
  const double Divisor = static_cast<double>(sqr(H + 1));
  RunSums(ABoxes, N - H, Run, ASuffix, [B, H, Divisor](int S, double Sum) { B[S + H] = Sum / Divisor; });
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

// One sweep of a block of points over up to four taps: B[I] += T0*A[I] + ... in that order, B[I]
// starting from 0 on the first sweep. A and B never overlap.
template <bool AFirstSweep>
inline void KernelSweep4(const double* __restrict A, double* __restrict B, double T0, double T1, double T2,
                         double T3) {
  for (int I = 0; I < PointBlock; ++I) {
    double S = AFirstSweep ? 0.0 : B[I];
    S += T0 * A[I];
    S += T1 * A[I + 1];
    S += T2 * A[I + 2];
    S += T3 * A[I + 3];
    B[I] = S;
  }
}

template <bool AFirstSweep>
inline void KernelSweep1(const double* __restrict A, double* __restrict B, double T) {
  for (int I = 0; I < PointBlock; ++I) {
    double S = AFirstSweep ? 0.0 : B[I];
    S += T * A[I];
    B[I] = S;
  }
}

// One block of points from AStart on, sweep after sweep of up to four taps.
[[gnu::always_inline]] inline void KernelBlockAt(const double* A, double* B, int AStart, const double* K, int AWidth) {
  double* Out = B + AStart;
  const double* Window = A + (AStart - AWidth / 2);
  int M = 0;
  if (AWidth >= 4) {
    KernelSweep4<true>(Window, Out, K[0], K[1], K[2], K[3]);
    M = 4;
  } else {
    KernelSweep1<true>(Window, Out, K[0]);
    M = 1;
  }
  for (; M + 4 <= AWidth; M += 4) KernelSweep4<false>(Window + M, Out, K[M], K[M + 1], K[M + 2], K[M + 3]);
  for (; M < AWidth; ++M) KernelSweep1<false>(Window + M, Out, K[M]);
}

// B[I] := the kernel's weighted sum of A[I-H .. I+H] for I = AFirst .. ALast. The taps are the outer
// loop over a block of points: every point is still summed tap by tap from the left, exactly as
// KernelSum does, so the results are the same to the last bit, but neighbouring points are summed
// side by side instead of each waiting for its own previous addition.
// Also built for processors with 256-bit vectors (picked at load time): four points side by side, each
// still summed tap by tap (no fused multiply-add), so both builds give the same bits.
[[gnu::target_clones("avx2", "default")]] void KernelSums(const double* A, double* B, int AFirst, int ALast,
                                                          std::span<const double> AKernel) {
  const int Width = static_cast<int>(AKernel.size());
  const int H = Width / 2;
  const double* K = AKernel.data();
  for (int S = AFirst; S + PointBlock - 1 <= ALast; S = NextBlock(S, ALast)) KernelBlockAt(A, B, S, K, Width);
  // A range shorter than one block, tap by tap.
  const int First = TailStart(AFirst, ALast);
  for (int I = First; I <= ALast; ++I) B[I] = 0.0;
  for (int M = 0; M < Width; ++M)
    for (int I = First; I <= ALast; ++I) B[I] += K[M] * A[I - H + M];
}

}  // namespace

void MovingAverageFilter(int W, int P, std::span<const double> ASource, std::span<double> AOutput,
                         TFilterOutput AOnFailure) {
  TWorkLease Work;
  RunPasses(W, P, ASource, AOutput, Work, AOnFailure, [&Work, W](const double* A, double* B, int N, int H) {
    MovingAveragePass(A, B, N, H, Work.Get(WorkScratch, 2 * (W / 2) + 1));
  });
}

void WeightedAverageFilter(int W, int P, std::span<const double> ASource, std::span<double> AOutput,
                           TFilterOutput AOnFailure) {
  TWorkLease Work;
  RunPasses(W, P, ASource, AOutput, Work, AOnFailure, [&Work](const double* A, double* B, int N, int H) {
    WeightedAveragePass(A, B, N, H, Work.Get(WorkScratch, N), Work.Get(WorkScratch2, H + 1));
  });
}

void SquareFilter(int W, int P, std::span<const double> ASource, std::span<double> AOutput, TFilterOutput AOnFailure) {
  CheckFilterArgs(W, P, ASource.size(), AOutput.size());
  TWorkLease Work;
  double* Weights = Work.Get(WorkScratch, W / 2 + 1);
  for (int M = 0; M <= W / 2; ++M) Weights[M] = static_cast<double>(sqr(M + 1));
  RunPasses(W, P, ASource, AOutput, Work, AOnFailure, [Weights](const double* A, double* B, int N, int H) {
    B[0] = A[0];
    B[N - 1] = A[N - 1];
    for (int J = 1; J < H; ++J) {
      const double Divisor = SquareDivisor(J);
      B[J] = SquareMean(A, J, J, Weights, Divisor);
      B[N - 1 - J] = SquareMean(A, N - 1 - J, J, Weights, Divisor);
    }
    const double Divisor = SquareDivisor(H);
    for (int I = H; I <= N - 1 - H; ++I) B[I] = SquareMean(A, I, H, Weights, Divisor);
  });
}

void KernelFilter(int W, int P, std::span<const double> ASource, std::span<double> AOutput, TKernelFunction AKernel,
                  TFilterOutput AOnFailure) {
  CheckFilterArgs(W, P, ASource.size(), AOutput.size());
  VLX_ASSERT(AKernel != nullptr, "lib\\USmooth");
  const size_t Width = 2 * (W / 2) + 1;
  TWorkLease Work;
  const std::span<double> Kernel(Work.Get(WorkScratch, Width), Width);
  const std::span<double> EdgeKernel(Work.Get(WorkScratch2, Width), Width);
  {
    TFloatCheck Guard;
    AKernel(Kernel);
    CheckFinite(Kernel);
    Guard.Check();
  }
  RunPasses(W, P, ASource, AOutput, Work, AOnFailure, [&](const double* A, double* B, int N, int H) {
    B[0] = A[0];
    B[N - 1] = A[N - 1];
    for (int J = 1; J < H; ++J) {
      auto Edge = EdgeKernel.first(2 * J + 1);
      AKernel(Edge);
      CheckFinite(Edge);
      B[J] = KernelSum(A, 0, Edge);
      B[N - 1 - J] = KernelSum(A, N - 1 - 2 * J, Edge);
    }
    // The end points stay copied even for a one-point kernel.
    KernelSums(A, B, std::max(H, 1), std::min(N - 1 - H, N - 2), Kernel);
  });
}

void SavitzkyGolayFilter(int W, int P, std::span<const double> ASource, std::span<double> AOutput,
                         TFilterOutput AOnFailure) {
  CheckFilterArgs(W, P, ASource.size(), AOutput.size());
  KernelFilter(2 * (W / 2) + 1, P, ASource, AOutput, SavitzkyGolayCoeff, AOnFailure);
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
