// Binary document encoding: write and read throughput of a tree of point arrays (300,000 doubles in
// 150 XY pairs), beside a plain memcpy of the same number of bytes as the reference.
#include "UBINFiler.h"
#include "UClassDictionary.h"
#include "UDataCurvePoints.h"
#include "UDataObject.h"
#include "UStreams.h"

#include <benchmark/benchmark.h>

#include <cmath>

#include <cstring>
#include <iostream>
#include <map>
#include <memory>

using namespace vlx;

namespace {

// 150 curves of 1000 points, with one X and one Y array each, give 300,000 doubles, or 2.4 MB of
// payload.
constexpr int Curves = 150;
constexpr int PointsPerCurve = 1000;

std::unique_ptr<TDataObjectList> MakeTree() {
  auto List = std::make_unique<TDataObjectList>();
  for (int C = 0; C < Curves; ++C) {
    // AddNew creates the item from the class info, so the cast is safe only as long as that class
    // is TDataCurvePointsXY.
    auto* XY = static_cast<TDataCurvePointsXY*>(List->AddNew(TDataCurvePointsXY::ClassInfo()));
    XY->SetCount(PointsPerCurve);
    auto X = XY->X()->PointsForWriting();
    auto Y = XY->Y()->PointsForWriting();
    for (int I = 0; I < PointsPerCurve; ++I) {
      // X runs from -0.5 to 0.499 in steps of 0.001. Y is a sine wave scaled by the curve's
      // number, so curve 0 peaks near 1e-6 and curve 149 near 1.5e-4.
      X[I] = -0.5 + I * 1e-3;
      Y[I] = 1e-6 * (C + 1) * std::sin(I * 0.01);
    }
  }
  return List;
}

// The tree is encoded once, on the first call. Its size is the byte count for the write run, and
// its bytes are the input for the read and memcpy runs.
const std::vector<uint8_t>& Encoded() {
  static const std::vector<uint8_t> Bytes = [] {
    auto Tree = MakeTree();
    TMemoryStream S;
    TBINWriter(&S).WriteRoot(Tree.get());
    return S.Bytes();
  }();
  return Bytes;
}

void BM_BinWrite(benchmark::State& AState) {
  auto Tree = MakeTree();
  TMemoryStream S;
  for (auto _ : AState) {
    // Emptying the stream each round makes every write start from position 0 instead of appending
    // to the last one.
    S.SetSize(0);
    TBINWriter W(&S);
    benchmark::DoNotOptimize(W.WriteRoot(Tree.get()));
  }
  AState.SetBytesProcessed(static_cast<int64_t>(AState.iterations()) * static_cast<int64_t>(Encoded().size()));
}

void BM_BinRead(benchmark::State& AState) {
  const auto& Bytes = Encoded();
  TMemoryStream S(Bytes);
  for (auto _ : AState) {
    TDataObjectList List;
    // Rewinding is needed because each read leaves the shared stream at its end.
    S.SetPosition(0);
    TBINReader R(&S);
    R.ReadRoot(&List, false);
    benchmark::DoNotOptimize(List.Count());
  }
  AState.SetBytesProcessed(static_cast<int64_t>(AState.iterations()) * static_cast<int64_t>(Bytes.size()));
}

void BM_Memcpy(benchmark::State& AState) {
  const auto& Bytes = Encoded();
  std::vector<uint8_t> Dest(Bytes.size());
  for (auto _ : AState) {
    std::memcpy(Dest.data(), Bytes.data(), Bytes.size());
    // The compiler may not drop the copy, because the destination is never read.
    benchmark::ClobberMemory();
  }
  AState.SetBytesProcessed(static_cast<int64_t>(AState.iterations()) * static_cast<int64_t>(Bytes.size()));
}

BENCHMARK(BM_BinWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// Keeps each run's throughput so that the ratios to memcpy can be printed at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& ARuns) override {
    ConsoleReporter::ReportRuns(ARuns);
    for (const auto& R : ARuns) {
      // SetBytesProcessed in each benchmark produces this counter. A run without it is not stored.
      auto It = R.counters.find("bytes_per_second");
      if (It != R.counters.end()) Rates[R.benchmark_name()] = It->second.value;
    }
  }
  std::map<std::string, double> Rates;
};

}  // namespace

int main(int argc, char** argv) {
  RegisterDataClasses();
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  // operator[] yields 0 when memcpy was filtered out, so no ratios are printed then.
  double Copy = Reporter.Rates["BM_Memcpy"];
  if (Copy > 0) {
    std::cout << "\nbinary document, " << Encoded().size() << " bytes:\n";
    for (const char* Name : {"BM_BinWrite", "BM_BinRead"})
      std::cout << "  " << Name << ": " << Reporter.Rates[Name] / 1e6 << " MB/s, " << Reporter.Rates[Name] / Copy
                << " of memcpy (" << Copy / 1e6 << " MB/s)\n";
  }
  benchmark::Shutdown();
  return 0;
}
