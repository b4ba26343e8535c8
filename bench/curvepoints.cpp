// Sorting a curve's points by x (TDataCurvePointsXY::SortPointsByX) on 1,000,000 points, beside
// std::sort of the same (x, y) pairs as the reference. Each iteration times both on fresh copies of
// the same data with the thread's CPU clock; the counters give CPU time per point and the ratio.
#include "UClassDictionary.h"
#include "UDataCurvePoints.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace vlx;

namespace {

constexpr int32_t Points = 1000000;

double CpuSeconds() {
  timespec T{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return static_cast<double>(T.tv_sec) + 1e-9 * static_cast<double>(T.tv_nsec);
}

std::vector<double> SortedX() {
  std::vector<double> X(Points);
  for (int32_t I = 0; I < Points; ++I) X[I] = -0.5 + 1e-6 * I;
  return X;
}

// About ten points per distinct x.
std::vector<double> RandomXWithDuplicates() {
  std::mt19937_64 Rng(20240607);
  std::uniform_int_distribution<int> Value(0, Points / 10);
  std::vector<double> X(Points);
  for (double& V : X) V = 1e-3 * Value(Rng);
  return X;
}

std::vector<double> ReversedX() {
  auto X = SortedX();
  std::reverse(X.begin(), X.end());
  return X;
}

// The middle position holds the largest value of the range at every partition round: the input that
// would make a plain middle-pivot quicksort quadratic.
std::vector<double> MiddlePivotKillerX() {
  std::vector<int32_t> Slot(Points);
  for (int32_t I = 0; I < Points; ++I) Slot[I] = I;
  std::vector<double> X(Points, 0.0);
  for (int32_t Hi = Points - 1; Hi > 0; --Hi) {
    X[Slot[Hi / 2]] = Hi;
    std::swap(Slot[Hi / 2], Slot[Hi]);
  }
  return X;
}

void SortBench(benchmark::State& AState, std::vector<double> (*AMakeX)()) {
  const std::vector<double> X = AMakeX();
  std::vector<double> Y(Points);
  for (int32_t I = 0; I < Points; ++I) Y[I] = I;
  std::vector<std::pair<double, double>> Pairs(Points);
  TDataCurvePointsXY XY;
  double Ours = 0, Reference = 0;
  for (auto _ : AState) {
    XY.SetCount(Points);
    std::copy(X.begin(), X.end(), XY.X()->PointsForWriting().begin());
    std::copy(Y.begin(), Y.end(), XY.Y()->PointsForWriting().begin());
    for (int32_t I = 0; I < Points; ++I) Pairs[I] = {X[I], Y[I]};

    double T0 = CpuSeconds();
    XY.SortPointsByX();
    double T1 = CpuSeconds();
    std::sort(Pairs.begin(), Pairs.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    double T2 = CpuSeconds();

    benchmark::DoNotOptimize(XY.Y()->Points().data());
    benchmark::DoNotOptimize(Pairs.data());
    AState.SetIterationTime(T1 - T0);
    Ours += T1 - T0;
    Reference += T2 - T1;
  }
  if (!XY.X()->IsSorted()) throw std::runtime_error("SortPointsByX left X unsorted");
  const double N = static_cast<double>(AState.iterations()) * Points;
  AState.counters["ns_per_point"] = 1e9 * Ours / N;
  AState.counters["std_sort_ns_per_point"] = 1e9 * Reference / N;
  AState.counters["ratio_to_std_sort"] = Ours / Reference;
}

BENCHMARK_CAPTURE(SortBench, sorted, &SortedX)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SortBench, random_with_duplicates, &RandomXWithDuplicates)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SortBench, reversed, &ReversedX)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SortBench, middle_pivot_killer, &MiddlePivotKillerX)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  RegisterDataClasses();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
