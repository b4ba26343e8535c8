// Reading a large delimited text file: 10 curves of 500,000 points (one potential column and ten
// current columns, about 50 MB), guessed and read as curves, and read through the import handler
// into offered curves. The file is left beside the program (csvimport.csv) for csvimport.py, which
// reads it with numpy.loadtxt and pandas.read_csv.
#include "UCSVFile.h"
#include "UCSVImportHandler.h"
#include "UClassDictionary.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace vlx;

constexpr int Rows = 500000;
constexpr int Curves = 10;
const char* const FileName = "csvimport.csv";

// Written once per run; numbers as instruments write them (up to 9 significant digits).
void WriteFile() {
  static bool Written = false;
  if (Written) return;
  std::ofstream Out(FileName, std::ios::binary);
  Out << "Potential (V)";
  for (int C = 0; C < Curves; ++C) Out << ",Current " << C + 1 << " (A)";
  Out << '\n';
  char Buf[64];
  std::string Line;
  for (int R = 0; R < Rows; ++R) {
    Line.clear();
    const double E = -0.5 + R * 2e-6;
    Line.append(Buf, std::to_chars(Buf, Buf + sizeof Buf, E, std::chars_format::general, 9).ptr);
    for (int C = 0; C < Curves; ++C) {
      const double I = 1e-6 * (C + 1) * std::exp(-std::pow((E - 0.05 * C) / 0.05, 2)) + 1e-8 * ((R * 7 + C) % 13);
      Line += ',';
      Line.append(Buf, std::to_chars(Buf, Buf + sizeof Buf, I, std::chars_format::general, 9).ptr);
    }
    Line += '\n';
    Out << Line;
  }
  Written = true;
}

void BM_LoadData(benchmark::State& AState) {
  WriteFile();
  TCSVDataStore Store;
  if (!Store.Detect(FileName)) AState.SkipWithError("not detected");
  for (auto _ : AState) {
    Store.LoadData(FileName);
    benchmark::DoNotOptimize(Store.Curves(Curves - 1).Y(Rows - 1));
  }
  AState.counters["MB"] = static_cast<double>(std::filesystem::file_size(FileName)) / 1e6;
  AState.counters["curves"] = Store.Count();
}

void BM_Handler(benchmark::State& AState) {
  RegisterDataClasses();
  WriteFile();
  for (auto _ : AState) {
    TCSVImportHandler Handler;
    if (!Handler.CanHandle(FileName)) AState.SkipWithError("not claimed");
    Handler.LoadFromFile(FileName);
    benchmark::DoNotOptimize(Handler.GetCount());
  }
}

}  // namespace

BENCHMARK(BM_LoadData)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(BM_Handler)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK_MAIN();
