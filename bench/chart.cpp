// The chart's zone view on a large document: 1000 curves of 4000 points (50 per experiment) in one
// zone over 80 % of the curves. Goals: building the zone view and drawing it the first time within
// 0.5 s; refilling and drawing again after one curve zone's baseline changed within 20 ms.
// "shown" counts the series on the chart that are drawn.
#include "UCharterPlot.h"
#include "UClassDictionary.h"
#include "UCurveSeries.h"
#include "UDataCurvePoints.h"
#include "UDataCurves.h"
#include "UDataExps.h"
#include "UDataStore.h"
#include "UDataZones.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace vlx;

namespace {

constexpr int Curves = 1000;
constexpr int Points = 4000;
constexpr int CurvesPerExp = 50;

std::unique_ptr<TDataStore> Build() {
  auto S = std::make_unique<TDataStore>();
  S->Zones()->AddNew()->SetBounds(0.1, 0.9);
  for (int Done = 0; Done < Curves;) {
    TDataExp* E = S->ExpSource()->AddNew();
    E->CurvesSource()->BeginUpdate();
    for (int C = 0; C < CurvesPerExp && Done < Curves; ++C, ++Done) {
      auto Curve = std::make_unique<TDataCurveSource>();
      TDataCurvePointsXY& P = *Curve->CurveSource();
      P.SetCount(Points);
      for (int I = 0; I < Points; ++I) {
        const double X = I / double(Points);
        P.X()->PointsForWriting()[I] = X;
        P.Y()->PointsForWriting()[I] = 0.1 * X + std::exp(-0.5 * std::pow((X - 0.3 - 0.0004 * Done) / 0.03, 2)) + 0.001 * Done;
      }
      E->CurvesSource()->Add(std::move(Curve));
    }
    E->CurvesSource()->EndUpdate();
  }
  return S;
}

// A baseline through the curve zone's smoothed curve, at ALevel.
std::unique_ptr<TDataCurvePointsXY> Baseline(const TDataCurveZone& ACurve, double ALevel) {
  auto Base = std::make_unique<TDataCurvePointsXY>();
  Base->Assign(*ACurve.CurvePre());
  for (double& Y : Base->Y()->PointsForWriting()) Y = ALevel;
  return Base;
}

struct TChartSetup {
  std::unique_ptr<TDataStore> Doc = Build();
  TCharterPlot Plot;
  TDataExpZoneListSeries View;
  TChartSetup(bool ABaseLines) {
    Plot.resize(1200, 800);
    View.SetChart(&Plot);
    View.SetOriginLinesVisible(true);
    View.SetBaseLinesVisible(ABaseLines);
    // Every curve zone gets a baseline, as processing would leave it.
    TDataExpZoneList& List = *Doc->Zones()->Items(0)->ExpZoneList();
    for (int E = 0; E < List.Count(); ++E)
      for (int C = 0; C < List.Items(E)->CurvesZone()->Count(); ++C) {
        TDataCurveZone& CZ = *List.Items(E)->CurvesZone()->Items(C);
        CZ.SetCurveZoneBase(Baseline(CZ, 0.05));
      }
  }
  TDataExpZoneList* List() const { return Doc->Zones()->Items(0)->ExpZoneList(); }
};

// SetDataSource on the plot, fitting the axes and the first replot (into the plot's offscreen
// buffers); the detach before each run is not timed. Arg: baselines shown too.
void BM_ZoneViewRebuildAndFirstDraw(benchmark::State& AState) {
  TChartSetup S(AState.range(0) != 0);
  for (auto _ : AState) {
    AState.PauseTiming();
    S.View.SetDataSource(nullptr);
    S.Plot.replot();
    AState.ResumeTiming();
    S.View.SetDataSource(S.List());
    S.Plot.FullView();
    S.Plot.replot();
  }
  AState.counters["shown"] = S.Plot.ShownSeriesCount();
}

// One curve zone's baseline replaced: its series refilled and the chart drawn again.
void BM_BaselineRefillAndRedraw(benchmark::State& AState) {
  TChartSetup S(true);
  S.View.SetDataSource(S.List());
  S.Plot.FullView();
  S.Plot.replot();
  TDataCurveZone& CZ = *S.List()->Items(7)->CurvesZone()->Items(13);
  double Level = 0.05;
  for (auto _ : AState) {
    Level = Level > 0.3 ? 0.05 : Level + 0.01;
    CZ.SetCurveZoneBase(Baseline(CZ, Level));
    // What the queued drawing does at the next turn of the event loop.
    S.Plot.Refresh();
  }
  AState.counters["shown"] = S.Plot.ShownSeriesCount();
}

// The two parts of the above apart: the rebuild alone, and a full drawing alone.
void BM_ZoneViewRebuild(benchmark::State& AState) {
  TChartSetup S(AState.range(0) != 0);
  for (auto _ : AState) {
    AState.PauseTiming();
    S.View.SetDataSource(nullptr);
    AState.ResumeTiming();
    S.View.SetDataSource(S.List());
  }
}

void BM_ZoneViewDraw(benchmark::State& AState) {
  TChartSetup S(AState.range(0) != 0);
  S.View.SetDataSource(S.List());
  S.Plot.FullView();
  for (auto _ : AState) S.Plot.replot();
}

BENCHMARK(BM_ZoneViewRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ZoneViewDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ZoneViewRebuildAndFirstDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BaselineRefillAndRedraw)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  // The chart is drawn offscreen: no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  RegisterDataClasses();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
