// Undo snapshots: remembering the processed benchmark document of 1000 curves beside binary saves of
// the same document to memory, in the same run. A snapshot is a binary save and some bookkeeping, so
// Remember should cost at most 1.2 times the save:
// - with a full history, as through most of a session (every Remember drops the oldest state; the
//   limit is lowered to 3 here to spare the machine's memory), against a save into a stream whose
//   memory is in place;
// - as the first state of a history (after New, Open or Save), against a save into a new stream:
//   both pay the kernel's first touch of as much new memory.
// Freeing the history or the stream of the previous round is left out of those timings.
#include "BenchDocument.h"
#include "UDataLoader.h"
#include "UDataStore.h"
#include "UStreams.h"
#include "UUndoManager.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <memory>

using namespace vlx;

namespace {

constexpr int Curves = 1000;

TDataStore& Document() {
  if (!CurrentDataStore()) SetDataStore(bench::BuildBenchDocument(Curves));
  return *CurrentDataStore();
}

int64_t SnapshotBytes() {
  static const int64_t Size = [] {
    TUndoManager U;
    U.Remember("size");
    return U.State(0).Stream().Size();
  }();
  return Size;
}

void BM_Remember(benchmark::State& AState) {
  Document();
  TUndoManager U;
  U.SetMaxCount(3);
  // Full, and one state already let go: the round a long session is in.
  for (int I = 0; I <= U.MaxCount(); ++I) U.Remember("change");
  for (auto _ : AState) U.Remember("change");
  AState.SetBytesProcessed(AState.iterations() * SnapshotBytes());
}

void BM_RememberFirst(benchmark::State& AState) {
  Document();
  TUndoManager U;
  for (auto _ : AState) {
    AState.PauseTiming();
    U.Reset();
    AState.ResumeTiming();
    U.Remember("Loaded from file");
  }
  AState.SetBytesProcessed(AState.iterations() * SnapshotBytes());
}

void BM_SaveToNewStream(benchmark::State& AState) {
  TDataStore& S = Document();
  S.FileInfo()->SetFormatType(TFileFormatType::fftBIN);
  std::unique_ptr<TMemoryStream> M;
  for (auto _ : AState) {
    AState.PauseTiming();
    M = std::make_unique<TMemoryStream>();
    AState.ResumeTiming();
    S.WriteToStream(*M);
  }
  AState.SetBytesProcessed(AState.iterations() * SnapshotBytes());
}

void BM_SaveToStreamInPlace(benchmark::State& AState) {
  TDataStore& S = Document();
  S.FileInfo()->SetFormatType(TFileFormatType::fftBIN);
  TMemoryStream M;
  S.WriteToStream(M);
  for (auto _ : AState) {
    M.SetSize(0);
    S.WriteToStream(M);
  }
  AState.SetBytesProcessed(AState.iterations() * SnapshotBytes());
}

// Several seconds each: single runs of this size vary too much.
BENCHMARK(BM_Remember)->Unit(benchmark::kMillisecond)->MinTime(8);
BENCHMARK(BM_RememberFirst)->Unit(benchmark::kMillisecond)->MinTime(8);
BENCHMARK(BM_SaveToNewStream)->Unit(benchmark::kMillisecond)->MinTime(8);
BENCHMARK(BM_SaveToStreamInPlace)->Unit(benchmark::kMillisecond)->MinTime(8);

// Keeps each run's real and CPU time per iteration (the median when runs are repeated) so that the
// ratios can be printed at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& ARuns) override {
    ConsoleReporter::ReportRuns(ARuns);
    for (const auto& R : ARuns)
      if (R.run_type == Run::RT_Iteration || R.aggregate_name == "median")
        Times[R.run_name.function_name] = {R.GetAdjustedRealTime(), R.GetAdjustedCPUTime()};
  }
  std::map<std::string, std::pair<double, double>> Times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  auto Ratio = [&](const char* ARemember, const char* ASave) {
    const auto R = Reporter.Times[ARemember], S = Reporter.Times[ASave];
    if (S.first > 0 && S.second > 0)
      std::cout << "  " << ARemember << " / " << ASave << ": " << R.first / S.first << " real, " << R.second / S.second
                << " CPU\n";
  };
  std::cout << "\nundo snapshot of " << Curves << " curves, " << SnapshotBytes() / 1e6 << " MB:\n";
  Ratio("BM_Remember", "BM_SaveToStreamInPlace");
  Ratio("BM_RememberFirst", "BM_SaveToNewStream");
  SetDataStore(nullptr);
  benchmark::Shutdown();
  return 0;
}
