// Building and loading documents: experiments of 4000-point curves in 3 zones, at 250, 500, 1000 and
// 2000 curves. The cost per curve (the "per_curve" counter) must stay flat: building a zone, adding
// curves and loading are linear in the number of curves.
#include "UClassDictionary.h"
#include "UDataCurves.h"
#include "UDataExps.h"
#include "UDataStore.h"
#include "UDataZones.h"
#include "UStreams.h"
#include "UVlxReadWrite.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace vlx;

namespace {

constexpr int Points = 4000;
constexpr int CurvesPerExp = 50;

// Curves are added inside a bracket of their experiment's list, as an import adds them.
std::unique_ptr<TDataStore> Build(int ACurves) {
  auto S = std::make_unique<TDataStore>();
  for (double L : {0.1, 0.4, 0.7}) S->Zones()->AddNew()->SetBounds(L, L + 0.2);
  for (int Done = 0; Done < ACurves;) {
    TDataExp* E = S->ExpSource()->AddNew();
    E->CurvesSource()->BeginUpdate();
    for (int C = 0; C < CurvesPerExp && Done < ACurves; ++C, ++Done) {
      auto Curve = std::make_unique<TDataCurveSource>();
      TDataCurvePointsXY& P = *Curve->CurveSource();
      P.SetCount(Points);
      for (int I = 0; I < Points; ++I) {
        P.X()->PointsForWriting()[I] = I / double(Points);
        P.Y()->PointsForWriting()[I] = std::exp(-std::pow((I - 2000.0 - C) / 300.0, 2));
      }
      E->CurvesSource()->Add(std::move(Curve));
    }
    E->CurvesSource()->EndUpdate();
  }
  return S;
}

void BM_BuildDocument(benchmark::State& AState) {
  RegisterDataClasses();
  const int N = static_cast<int>(AState.range(0));
  for (auto _ : AState) benchmark::DoNotOptimize(Build(N));
  AState.counters["per_curve"] =
      benchmark::Counter(static_cast<double>(N), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LoadDocument(benchmark::State& AState) {
  RegisterDataClasses();
  const int N = static_cast<int>(AState.range(0));
  TMemoryStream M;
  {
    auto S = Build(N);
    TVlxBINWriter W(&M);
    S->WriteDocument(W);
  }
  for (auto _ : AState) {
    TDataStore S;
    M.SetPosition(0);
    TVlxBINReader R(&M);
    R.ReadRoot(&S, false);
    benchmark::DoNotOptimize(S.ExpSource()->Count());
  }
  AState.counters["per_curve"] =
      benchmark::Counter(static_cast<double>(N), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  AState.counters["MB"] = static_cast<double>(M.Size()) / 1e6;
}

// One experiment of N curves, then 3 zones built over it and one bound moved: the zone build and
// the curve zone list grow within one experiment.
void BM_ZonesOverOneExperiment(benchmark::State& AState) {
  RegisterDataClasses();
  const int N = static_cast<int>(AState.range(0));
  for (auto _ : AState) {
    AState.PauseTiming();
    auto S = std::make_unique<TDataStore>();
    TDataExp* E = S->ExpSource()->AddNew();
    E->CurvesSource()->BeginUpdate();
    for (int C = 0; C < N; ++C) {
      auto Curve = std::make_unique<TDataCurveSource>();
      TDataCurvePointsXY& P = *Curve->CurveSource();
      P.SetCount(Points);
      for (int I = 0; I < Points; ++I) {
        P.X()->PointsForWriting()[I] = I / double(Points);
        P.Y()->PointsForWriting()[I] = std::exp(-std::pow((I - 2000.0 - C % 50) / 300.0, 2));
      }
      E->CurvesSource()->Add(std::move(Curve));
    }
    E->CurvesSource()->EndUpdate();
    AState.ResumeTiming();
    for (double L : {0.1, 0.4, 0.7}) S->Zones()->AddNew()->SetBounds(L, L + 0.2);
    S->Zones()->Items(1)->SetBoundLeft(0.45);
    S->ExpSource()->SetVisible(csUnchecked);
    benchmark::DoNotOptimize(S->Zones()->Count());
  }
  AState.counters["per_curve"] =
      benchmark::Counter(static_cast<double>(N), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_ZonesOverOneExperiment)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_BuildDocument)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_LoadDocument)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

BENCHMARK_MAIN();
