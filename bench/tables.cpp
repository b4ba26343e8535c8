// The tables window on the benchmark document of 1000 curves (3 zones, 50 curves per experiment,
// every peak group computed), listed by zone with every curve: 3123 rows of 51 parameters.
// BM_TablesRebuild lists the whole grid anew (links, texts, the headings' column) and lets the view
// draw it. BM_TablesReprocess recomputes the whole document, without the window (0) and while the
// window shows it (1), so that every row is redrawn in place: the difference is the window's share.
// BM_TablesRowsRedraw sends every curve zone the update bracket a reprocessing ends with, without
// the computation, and lets the view draw, again without (0) and with (1) the window: the in-place
// update alone is the difference. Goal: under 0.3 s each.
#include "BenchDocument.h"
#include "UTablesForm.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vlx;

namespace {

constexpr int Curves = 1000;

// Built once: processing 1000 curves is not what is measured here.
TDataStore& Document() {
  static TDataStore* Doc = [] {
    auto S = bench::BuildBenchDocument(Curves);
    S->SetAverageOnly(false);
    TDataStore* Raw = S.get();
    SetDataStore(std::move(S));
    return Raw;
  }();
  return *Doc;
}

std::unique_ptr<TTablesForm> ShownForm() {
  auto Form = std::make_unique<TTablesForm>();
  Form->resize(900, 600);
  Form->show();
  Form->GlobalUpdate();
  QCoreApplication::processEvents();
  return Form;
}

void BM_TablesRebuild(benchmark::State& AState) {
  Document();
  auto Form = ShownForm();
  for (auto _ : AState) {
    Form->GlobalUpdate();
    QCoreApplication::processEvents();
  }
  AState.counters["rows"] = Form->Table().DataRowCount();
}

void BM_TablesReprocess(benchmark::State& AState) {
  TDataStore& Doc = Document();
  std::unique_ptr<TTablesForm> Form;
  if (AState.range(0)) Form = ShownForm();
  for (auto _ : AState) {
    Doc.RecalculateDocument();
    QCoreApplication::processEvents();
  }
  if (Form) AState.counters["rows"] = Form->Table().DataRowCount();
}

void BM_TablesRowsRedraw(benchmark::State& AState) {
  TDataStore& Doc = Document();
  std::unique_ptr<TTablesForm> Form;
  if (AState.range(0)) Form = ShownForm();
  for (auto _ : AState) {
    for (int Z = 0; Z < Doc.Zones()->Count(); ++Z) {
      TDataExpZoneList& EZL = *Doc.Zones()->Items(Z)->ExpZoneList();
      for (int E = 0; E < EZL.Count(); ++E) {
        TDataCurveZoneList& CZL = *EZL.Items(E)->CurvesZone();
        // Held like a processing holds it: one recount of the average per list, not one per curve.
        CZL.LockAverage();
        for (int C = 0; C < CZL.Count(); ++C) {
          CZL.Items(C)->BeginUpdate();
          CZL.Items(C)->EndUpdate();
        }
        CZL.CurveAverage()->BeginUpdate();
        CZL.CurveAverage()->EndUpdate();
        CZL.UnlockAverage();
      }
    }
    QCoreApplication::processEvents();
  }
  if (Form) AState.counters["rows"] = Form->Table().DataRowCount();
}

}  // namespace

BENCHMARK(BM_TablesRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TablesReprocess)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TablesRowsRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The window needs an application; without a display it draws offscreen.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SetDataStore(nullptr);
  return 0;
}
