// The whole processing of a document: N curves of 4000 points (Gaussian peaks with noise) in 3 zones,
// zone smoothing Savitzky-Golay 15 then moving average 5 twice, a linear base line through the marker
// bounds and every peak group, at 250, 500, 1000 and 2000 curves, each zone processed as the document
// recalculation does it (curve zone by curve zone). "per_curve" is the CPU time of one
// curve in all three zones; it must stay flat. BM_ProcessFresh processes a document just built,
// BM_Reprocess recomputes one processed before. BM_ProcessCold is the very first processing in the
// process: its result arrays are pages the kernel hands out for the first time, and BM_FirstTouch
// shows what touching that many fresh bytes costs on its own on this machine.
// bench/pipeline.py runs the same per-curve work in numpy/scipy and prints the ratios.
#include "BenchDocument.h"
#include "UDataCurves.h"
#include "UDataStore.h"
#include "UDataZones.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace vlx;

namespace {

// Built unprocessed: the processing is what is measured.
std::unique_ptr<TDataStore> Build(int ACurves) {
  return bench::BuildBenchDocument(ACurves, {.MovingAverage = true, .Processed = false});
}

void Process(TDataStore& S) {
  for (int Z = 0; Z < S.Zones()->Count(); ++Z) S.Zones()->Items(Z)->ProcessData();
}

void PerCurve(benchmark::State& AState, int N) {
  AState.counters["per_curve"] =
      benchmark::Counter(static_cast<double>(N), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Bytes of the arrays processing adds to a document: smoothed curve, base line and difference of each
// curve zone.
size_t ResultBytes(TDataStore& S) {
  size_t Values = 0;
  for (int Z = 0; Z < S.Zones()->Count(); ++Z)
    for (int E = 0; E < S.Zones()->Items(Z)->ExpZoneList()->Count(); ++E) {
      TDataCurveZoneList& L = *S.Zones()->Items(Z)->ExpZoneList()->Items(E)->CurvesZone();
      for (int C = 0; C < L.Count(); ++C)
        for (const TDataCurvePointsXY* P : {L.Items(C)->CurvePre(), L.Items(C)->CurveZoneBase(), L.Items(C)->CurveZoneDiff()})
          Values += 2 * static_cast<size_t>(P->Count());
    }
  return Values * sizeof(double);
}

void BM_ProcessCold(benchmark::State& AState) {
  RegisterDataClasses();
  const int N = static_cast<int>(AState.range(0));
  auto S = Build(N);
  for (auto _ : AState) Process(*S);
  AState.counters["result_MB"] = static_cast<double>(ResultBytes(*S)) / 1e6;
  PerCurve(AState, N);
}

void BM_FirstTouch(benchmark::State& AState) {
  RegisterDataClasses();
  const int N = static_cast<int>(AState.range(0));
  size_t Bytes = 0;
  {
    auto S = Build(N);
    Process(*S);
    Bytes = ResultBytes(*S);
  }
  for (auto _ : AState) {
    // Large enough to be mapped afresh on every allocation.
    std::unique_ptr<double[]> Fresh(new double[Bytes / sizeof(double)]);
    std::fill_n(Fresh.get(), Bytes / sizeof(double), 1.0);
    benchmark::DoNotOptimize(Fresh.get());
  }
  AState.counters["result_MB"] = static_cast<double>(Bytes) / 1e6;
  PerCurve(AState, N);
}

void BM_ProcessFresh(benchmark::State& AState) {
  RegisterDataClasses();
  const int N = static_cast<int>(AState.range(0));
  for (auto _ : AState) {
    AState.PauseTiming();
    auto S = Build(N);
    AState.ResumeTiming();
    Process(*S);
    AState.PauseTiming();
    S.reset();
    AState.ResumeTiming();
  }
  PerCurve(AState, N);
}

void BM_Reprocess(benchmark::State& AState) {
  RegisterDataClasses();
  const int N = static_cast<int>(AState.range(0));
  auto S = Build(N);
  Process(*S);
  for (auto _ : AState) Process(*S);
  PerCurve(AState, N);
}

}  // namespace

// First, while the process has touched no document memory yet.
BENCHMARK(BM_ProcessCold)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_FirstTouch)->Arg(1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ProcessFresh)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Reprocess)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

BENCHMARK_MAIN();
