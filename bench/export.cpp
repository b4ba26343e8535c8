// Export of the benchmark document through the shipped filters "xml" and "peaks", in process and
// stage by stage, so that the end-to-end figures of bench/export.py can be taken apart.
// BM_WriteDocument leaves the document in this program's folder (bench_export_document.vlx), the
// file bench/export.py hands vlxexport and whose export XML it hands xsltproc.
// BM_Export: what vlxexport does for one file (read, export through the filter, atomic write).
// BM_ExportStages: the same work with a clock between stages: reading the document, the writer's
// tree, compiling the sheet, the transformation, serialising the result, writing the file, freeing;
// once more for "peaks" with glibc's fast bins off (small blocks merged as they are freed).
// BM_TreeTextStages: the export XML written from the writer's tree directly, without the copying
// sheet of the "xml" filter.
// BM_ParsedStages: the route of an outside processor: the export XML parsed from its text, then the
// same sheet, written without the atomic replacement.
// Stage counters are CPU milliseconds of this thread (page faults included); tree_MB is the memory
// the tree holds. Every run starts on memory given back to the system, as a new process does. The
// staged runs check that they wrote what BM_Export wrote.
// 100 curves, not 1000: the export XML holds some 60 bytes of text and its tree some 900 bytes per
// value, and the 1000-curve tree (24 GB) does not fit this machine.
#include "BenchDocument.h"
#include "UAtomicFile.h"
#include "UDataExportFilter.h"
#include "UFormat.h"
#include "UStreams.h"
#include "UVlxExportReadWrite.h"
#include "UXmlUtils.h"

#include <benchmark/benchmark.h>
#include <libexslt/exslt.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <malloc.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vlx;
namespace fs = std::filesystem;

namespace {

constexpr int Curves = 100;
constexpr char DocumentFile[] = "bench_export_document.vlx";
const char* const FilterNames[] = {"xml", "peaks"};

// The shipped filters as this build copies them: console/xsl/export beside bench/.
fs::path FilterFolder() {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "console" / "xsl" / "export";
}

std::unique_ptr<TDataExportFilter> LoadShippedFilter(const std::string& AName) {
  auto Filter = std::make_unique<TDataExportFilter>();
  Filter->LoadFilter((FilterFolder() / (AName + ".vxf")).string());
  Filter->SetXSLDirectory(FilterFolder().string());
  return Filter;
}

// What BM_Export writes for a filter: the reference the staged runs are checked against.
std::string ExportFileName(const TDataExportFilter& AFilter, const std::string& AName) {
  return "bench_export_" + AName + "." + AFilter.OutExt();
}

void EnsureDocumentFile() {
  if (fs::exists(DocumentFile)) return;
  auto S = bench::BuildBenchDocument(Curves);
  S->FileInfo()->SetFormatType(TFileFormatType::fftBIN);
  S->WriteToFile(DocumentFile);
}

std::string FileBytes(const std::string& AFileName) {
  std::ifstream In(AFileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

double AllocatedMB() {
  const struct mallinfo2 M = mallinfo2();
  return static_cast<double>(M.uordblks + M.hblkhd) / 1e6;
}

// Freed memory back to the system, so that every run touches fresh pages as a new process does
// (first touches are a large part of an export on this machine; see BM_FirstTouch of bench_files).
void ReleaseFreedMemory(benchmark::State& AState) {
  AState.PauseTiming();
  malloc_trim(0);
  AState.ResumeTiming();
}

// glibc keeps small freed blocks apart and merges them all at the next larger request: merged here,
// so that the cost lands on the freeing that caused it (vlxexport pays it when it frees the
// document, just before exiting).
void MergeFreedBlocks() {
  void* Block = std::malloc(4096);
  benchmark::DoNotOptimize(Block);
  std::free(Block);
}

// With AOff, small blocks are merged as they are freed instead (for as long as the object lives).
class TFastBinsOff {
public:
  explicit TFastBinsOff(bool AOff) : FOff(AOff) {
    if (FOff) mallopt(M_MXFAST, 0);
  }
  ~TFastBinsOff() {
    if (FOff) mallopt(M_MXFAST, DefaultMaxFast);
  }

private:
  static constexpr int DefaultMaxFast = 64 * static_cast<int>(sizeof(size_t)) / 4;
  bool FOff;
};

// CPU time of this thread between laps, summed per stage name over the iterations.
class TStageClock {
public:
  TStageClock() { Restart(); }
  void Restart() { FLast = Now(); }
  void Lap(const std::string& AStage) {
    const double T = Now();
    FTotals[AStage] += T - FLast;
    FLast = T;
  }
  void Report(benchmark::State& AState) const {
    for (const auto& [Stage, Seconds] : FTotals)
      AState.counters[Stage + "_ms"] = benchmark::Counter(Seconds * 1e3, benchmark::Counter::kAvgIterations);
  }

private:
  static double Now() {
    timespec T{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
  }
  double FLast = 0;
  std::map<std::string, double> FTotals;
};


TXsltStyleSheet CompileSheet(const std::string& AFileName) {
  TXmlDocument Source = LoadDOMDocument(AFileName);
  TXsltStyleSheet Style(xsltParseStylesheetDoc(Source.get()));
  if (!Style || Style->errors != 0) throw EXmlUtilsError(Format(SXmlBadStyleSheet, AFileName));
  Source.release();  // freed with the style sheet
  return Style;
}

// The filter's sheets over ADoc, one after the other as the filter runs them (each output but the
// last parsed again), with a lap after each step; returns the last output.
TMemoryStream RunSheets(const TDataExportFilter& AFilter, TXmlDocument ADoc, TStageClock& AClock) {
  TMemoryStream Buffer;
  const std::vector<std::string>& Files = AFilter.XSLTrans()->Files()->Lines();
  for (size_t K = 0; K < Files.size(); ++K) {
    TXsltStyleSheet Style = CompileSheet((fs::path(AFilter.XSLDirectory()) / Files[K]).string());
    AClock.Lap("sheet");
    TXmlDocument Result(xsltApplyStylesheet(Style.get(), ADoc.get(), nullptr));
    if (!Result) throw EXmlUtilsError(Format(SXmlTransformFailed, Files[K]));
    AClock.Lap("transform");
    SaveStyleSheetResult(Result.get(), Style.get(), Buffer);
    AClock.Lap("serialise");
    Result.reset();
    ADoc.reset();
    Style.reset();
    MergeFreedBlocks();
    AClock.Lap("free");
    if (K + 1 < Files.size()) {
      ADoc = LoadDOMDocument(Buffer.Memory(), static_cast<size_t>(Buffer.Size()), Files[K]);
      Buffer.Clear();
      AClock.Lap("reparse");
    }
  }
  return Buffer;
}

void CheckAgainstExport(benchmark::State& AState, const TDataExportFilter& AFilter, const std::string& AName,
                        const std::string& AWritten) {
  const std::string Reference = ExportFileName(AFilter, AName);
  if (!fs::exists(Reference)) return;  // BM_Export filtered out
  if (FileBytes(Reference) != FileBytes(AWritten))
    AState.SkipWithError("the staged export wrote another file than the export");
  else
    fs::remove(AWritten);  // the same bytes as the reference: not kept (the XML is large)
}

void BM_WriteDocument(benchmark::State& AState) {
  auto S = bench::BuildBenchDocument(Curves);
  S->FileInfo()->SetFormatType(TFileFormatType::fftBIN);
  for (auto _ : AState) S->WriteToFile(DocumentFile);
  AState.counters["file_MB"] = static_cast<double>(fs::file_size(DocumentFile)) / 1e6;
}

void BM_Export(benchmark::State& AState) {
  RegisterDataClasses();
  EnsureDocumentFile();
  const std::string Name = FilterNames[AState.range(0)];
  AState.SetLabel(Name);
  const auto Filter = LoadShippedFilter(Name);
  const std::string Out = ExportFileName(*Filter, Name);
  malloc_trim(0);
  for (auto _ : AState) {
    const auto Document = TDataStore::ReadFromFile(DocumentFile, false);
    ExportToFile(Document.get(), Filter.get(), Out);
    ReleaseFreedMemory(AState);
  }
  AState.counters["out_MB"] = static_cast<double>(fs::file_size(Out)) / 1e6;
}

// The document's tree as the writer builds it, read first; with a clock lap after each.
TXmlDocument ReadTree(std::unique_ptr<TDataStore>& ADocument, TStageClock& AClock, double& ATreeMB) {
  ADocument = TDataStore::ReadFromFile(DocumentFile, false);
  AClock.Lap("read");
  const double Before = AllocatedMB();
  TMemoryStream Unused;
  TXmlDocument Tree = TVlxExportWriter(&Unused).BuildTree(ADocument.get());
  ATreeMB += AllocatedMB() - Before;
  AClock.Lap("tree");
  return Tree;
}

// As ExportToFile writes: a temporary file beside the target, flushed to the disk, renamed over it.
void WriteAtomically(const std::string& AFileName, TMemoryStream& AContent) {
  TAtomicFileWriter File(AFileName);
  File.Stream().WriteBuffer(AContent.Memory(), AContent.Size());
  File.Commit();
}

void BM_ExportStages(benchmark::State& AState) {
  RegisterDataClasses();
  EnsureDocumentFile();
  exsltRegisterAll();
  const std::string Name = FilterNames[AState.range(0)];
  const bool FastBinsOff = AState.range(1) != 0;
  AState.SetLabel(Name + (FastBinsOff ? " no-fastbins" : ""));
  const auto Filter = LoadShippedFilter(Name);
  const std::string Out = "bench_export_stages_" + Name + "." + Filter->OutExt();
  TStageClock Clock;
  double TreeMB = 0;
  malloc_trim(0);
  TFastBinsOff FastBins(FastBinsOff);
  for (auto _ : AState) {
    Clock.Restart();
    std::unique_ptr<TDataStore> Document;
    TXmlDocument Tree = ReadTree(Document, Clock, TreeMB);
    TMemoryStream Output = RunSheets(*Filter, std::move(Tree), Clock);
    WriteAtomically(Out, Output);
    Clock.Lap("write");
    Document.reset();
    MergeFreedBlocks();
    Clock.Lap("free");
    ReleaseFreedMemory(AState);
    Clock.Restart();
  }
  Clock.Report(AState);
  AState.counters["tree_MB"] = benchmark::Counter(TreeMB, benchmark::Counter::kAvgIterations);
  CheckAgainstExport(AState, *Filter, Name, Out);
}

// What the "xml" filter's copying sheet costs: the writer's tree written as indented text
// directly, as saving a document through the identity sheet does; the same bytes.
void BM_TreeTextStages(benchmark::State& AState) {
  RegisterDataClasses();
  EnsureDocumentFile();
  AState.SetLabel("xml");
  const auto Filter = LoadShippedFilter("xml");
  const std::string Out = "bench_export_treetext.xml";
  TStageClock Clock;
  double TreeMB = 0;
  malloc_trim(0);
  for (auto _ : AState) {
    Clock.Restart();
    std::unique_ptr<TDataStore> Document;
    TXmlDocument Tree = ReadTree(Document, Clock, TreeMB);
    TMemoryStream Output;
    SaveDOMDocumentToStream(Tree.get(), Output);
    Clock.Lap("serialise");
    Tree.reset();
    MergeFreedBlocks();
    Clock.Lap("free");
    WriteAtomically(Out, Output);
    Clock.Lap("write");
    Document.reset();
    MergeFreedBlocks();
    Clock.Lap("free");
    ReleaseFreedMemory(AState);
    Clock.Restart();
  }
  Clock.Report(AState);
  AState.counters["tree_MB"] = benchmark::Counter(TreeMB, benchmark::Counter::kAvgIterations);
  CheckAgainstExport(AState, *Filter, "xml", Out);
}

void BM_ParsedStages(benchmark::State& AState) {
  RegisterDataClasses();
  EnsureDocumentFile();
  exsltRegisterAll();
  const std::string Name = FilterNames[AState.range(0)];
  AState.SetLabel(Name);
  const auto Filter = LoadShippedFilter(Name);
  // The export XML as text, written by the plain XML filter.
  const auto XmlFilter = LoadShippedFilter("xml");
  const std::string Text = ExportFileName(*XmlFilter, "xml");
  if (!fs::exists(Text)) {
    const auto Document = TDataStore::ReadFromFile(DocumentFile, false);
    ExportToFile(Document.get(), XmlFilter.get(), Text);
  }
  const std::string Out = "bench_export_parsed_" + Name + "." + Filter->OutExt();
  TStageClock Clock;
  double TreeMB = 0;
  malloc_trim(0);
  for (auto _ : AState) {
    Clock.Restart();
    const double Before = AllocatedMB();
    TXmlDocument Tree = LoadDOMDocument(Text);
    TreeMB += AllocatedMB() - Before;
    Clock.Lap("parse");
    TMemoryStream Output = RunSheets(*Filter, std::move(Tree), Clock);
    {
      TFileStream File(Out, TFileStream::fmCreate);
      File.WriteBuffer(Output.Memory(), Output.Size());
    }
    Clock.Lap("write");
    ReleaseFreedMemory(AState);
    Clock.Restart();
  }
  Clock.Report(AState);
  AState.counters["tree_MB"] = benchmark::Counter(TreeMB, benchmark::Counter::kAvgIterations);
  CheckAgainstExport(AState, *Filter, Name, Out);
}

}  // namespace

// Seconds per run: one iteration each, the median of a few.
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->DenseRange(0, 1)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportStages)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeTextStages)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsedStages)->DenseRange(0, 1)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
