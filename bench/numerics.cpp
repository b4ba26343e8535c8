// Smoothing (each filter, W = 15, P = 2), baselines and the full peak-parameter set on 1000 curves
// of 4000 points; the smoothing cost per point over curve lengths from 1000 to 1 million points. The curves are also written next to this program (numerics-data.bin), so that
// numerics.py can time numpy/scipy on the very same data and report the ratios.
#include "UBaseLine.h"
#include "UPeakParam.h"
#include "USmooth.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace vlx;

namespace {

constexpr int Curves = 1000;
constexpr int Points = 4000;
constexpr int Width = 15;
constexpr int Passes = 2;

// x: a potential sweep in volts; Noisy: peak + sloping background + noise (what smoothing sees);
// Peaks: the pure, asymmetric peak signals (what the peak parameters see). Row-major, one curve a row.
struct TData {
  std::vector<double> X, Noisy, Peaks;

  TData() : X(Points), Noisy(Curves * Points), Peaks(Curves * Points) {
    std::uint64_t State = 0x9e3779b97f4a7c15ull;
    auto Uniform = [&State] {  // xorshift64*, in [-0.5, 0.5)
      State ^= State >> 12;
      State ^= State << 25;
      State ^= State >> 27;
      return static_cast<double>((State * 0x2545f4914f6cdd1dull) >> 11) / 9007199254740992.0 - 0.5;
    };
    for (int I = 0; I < Points; ++I) X[I] = -0.2 + 0.8 * I / (Points - 1);
    for (int C = 0; C < Curves; ++C) {
      const double Centre = 0.15 + 0.1 * C / Curves;
      const double Left = 0.02 + 0.01 * (C % 7) / 7, Right = Left * (1.0 + 0.5 * (C % 5) / 5);
      for (int I = 0; I < Points; ++I) {
        const double U = X[I] - Centre;
        const double Peak = std::exp(-0.5 * std::pow(U / (U < 0 ? Left : Right), 2));
        Peaks[C * Points + I] = Peak;
        Noisy[C * Points + I] = Peak + 0.3 + 0.2 * X[I] + 0.02 * Uniform();
      }
    }
  }

  std::span<const double> Row(const std::vector<double>& AValues, int C) const {
    return std::span<const double>(AValues).subspan(static_cast<size_t>(C) * Points, Points);
  }
};

const TData& Data() {
  static const TData Instance;
  return Instance;
}

void SetPointCounters(benchmark::State& AState) {
  const double PerIteration = static_cast<double>(Curves) * Points;
  AState.counters["points"] = PerIteration;
  // Seconds per point; shown with an SI prefix ("n" = nanoseconds).
  AState.counters["t_per_point"] =
      benchmark::Counter(PerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}


// The output is a reused array nobody reads after a failure, as the processing's new arrays are.
using TFilterFn = void (*)(int, int, std::span<const double>, std::span<double>, TFilterOutput);

void Smooth(benchmark::State& AState, TFilterFn AFilter) {
  const TData& D = Data();
  std::vector<double> Out(Points);
  for (auto _ : AState) {
    for (int C = 0; C < Curves; ++C) {
      AFilter(Width, Passes, D.Row(D.Noisy, C), Out, TFilterOutput::AnyOnFailure);
      benchmark::DoNotOptimize(Out.data());
    }
  }
  SetPointCounters(AState);
}

void BM_MovingAverage(benchmark::State& S) { Smooth(S, MovingAverageFilter); }
void BM_WeightedAverage(benchmark::State& S) { Smooth(S, WeightedAverageFilter); }
void BM_Square(benchmark::State& S) { Smooth(S, SquareFilter); }
void BM_SavitzkyGolay(benchmark::State& S) { Smooth(S, SavitzkyGolayFilter); }

// One curve of range(0) points smoothed again and again, some 4 million points an iteration: the
// cost per point must not grow with the length (no fresh work memory per call).
void SmoothLength(benchmark::State& AState, TFilterFn AFilter) {
  const TData& D = Data();
  const int N = static_cast<int>(AState.range(0));
  std::vector<double> Source(N), Out(N);
  for (int I = 0; I < N; ++I) Source[I] = D.Noisy[I % (Curves * Points)];
  const int Repeats = std::max(1, 4'000'000 / N);
  for (auto _ : AState) {
    for (int R = 0; R < Repeats; ++R) {
      AFilter(Width, Passes, Source, Out, TFilterOutput::AnyOnFailure);
      benchmark::DoNotOptimize(Out.data());
    }
  }
  const double PerIteration = static_cast<double>(Repeats) * N;
  AState.counters["points"] = PerIteration;
  AState.counters["t_per_point"] =
      benchmark::Counter(PerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MovingAverageLength(benchmark::State& S) { SmoothLength(S, MovingAverageFilter); }
void BM_WeightedAverageLength(benchmark::State& S) { SmoothLength(S, WeightedAverageFilter); }
void BM_SavitzkyGolayLength(benchmark::State& S) { SmoothLength(S, SavitzkyGolayFilter); }

void BM_LinearBaseLineAuto(benchmark::State& AState) {
  const TData& D = Data();
  std::vector<double> Base(Points);
  for (auto _ : AState) {
    for (int C = 0; C < Curves; ++C) {
      int L = 200, R = Points - 200;
      LinearBaseLine(D.X, D.Row(D.Noisy, C), L, R, Base, true);
      benchmark::DoNotOptimize(Base.data());
    }
  }
  SetPointCounters(AState);
}

void BM_SplineBaseLine(benchmark::State& AState) {
  const TData& D = Data();
  std::vector<double> Base(Points), CX(6), CY(6);
  for (auto _ : AState) {
    for (int C = 0; C < Curves; ++C) {
      SplineBaseLine(2.5, D.X, D.Row(D.Noisy, C), 1000, 3000, Base, CX, CY);
      benchmark::DoNotOptimize(Base.data());
    }
  }
  SetPointCounters(AState);
}

void BM_StatMoments(benchmark::State& AState) {
  const TData& D = Data();
  for (auto _ : AState)
    for (int C = 0; C < Curves; ++C) benchmark::DoNotOptimize(GetStatMoments(D.X, D.Row(D.Peaks, C)));
  SetPointCounters(AState);
}

// Moments, contour parameters at 0.2 / 0.8 and frame parameters: what the pipeline computes.
void BM_PeakParamsFull(benchmark::State& AState) {
  const TData& D = Data();
  for (auto _ : AState) {
    for (int C = 0; C < Curves; ++C) {
      const auto Y = D.Row(D.Peaks, C);
      benchmark::DoNotOptimize(GetStatMoments(D.X, Y));
      benchmark::DoNotOptimize(GetPeakContourParam(D.X, Y, 0.2, 0.8));
      benchmark::DoNotOptimize(GetPeakFrameParam(D.X, Y));
    }
  }
  SetPointCounters(AState);
}

void WriteData() {
  const TData& D = Data();
  const auto Path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "numerics-data.bin";
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  for (const auto* V : {&D.X, &D.Noisy, &D.Peaks})
    Out.write(reinterpret_cast<const char*>(V->data()), static_cast<std::streamsize>(V->size() * sizeof(double)));
}

}  // namespace

BENCHMARK(BM_MovingAverage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeightedAverage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Square)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavitzkyGolay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovingAverageLength)->RangeMultiplier(4)->Range(1000, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeightedAverageLength)->RangeMultiplier(4)->Range(1000, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavitzkyGolayLength)->RangeMultiplier(4)->Range(1000, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearBaseLineAuto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplineBaseLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatMoments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakParamsFull)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  WriteData();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
