// Saving and loading whole documents in each file variant, in memory (the serialisation, not the
// disk): N curves of 4000 points in 3 zones, processed (smoothed curves, base lines and differences
// are stored too). Beside them, on the same bytes in the same run: memcpy (the floor for the binary
// variant) and zlib alone compressing and inflating the uncompressed variant's bytes (the floor for
// the gzip variants). bench/files.py times xmllint parsing the XML file this program leaves in its
// folder. Bytes per second are those of the uncompressed variant's content.
#include "BenchDocument.h"
#include "UDataLoader.h"
#include "UDataStore.h"
#include "UStreams.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>

using namespace vlx;

namespace {

TDataStore& Document(int ACurves) {
  static std::map<int, std::unique_ptr<TDataStore>> Cache;
  auto& Slot = Cache[ACurves];
  if (!Slot) Slot = bench::BuildBenchDocument(ACurves);
  return *Slot;
}

const char* const VariantNames[] = {"", "binary", "XML", "gzip binary", "gzip XML"};

std::vector<uint8_t> Saved(TDataStore& S, TFileFormatType AType) {
  S.FileInfo()->SetFormatType(AType);
  TMemoryStream M;
  S.WriteToStream(M);
  return M.Bytes();
}

// The bytes of the uncompressed variant of the same kind (what the gzip variants compress).
int64_t ContentBytes(TDataStore& S, TFileFormatType AType) {
  static std::map<std::pair<TDataStore*, TFileFormatType>, int64_t> Cache;
  const TFileFormatType Plain = AType == TFileFormatType::fftBINGZ ? TFileFormatType::fftBIN
                                : AType == TFileFormatType::fftXMLGZ ? TFileFormatType::fftXML
                                                                      : AType;
  auto& Slot = Cache[{&S, Plain}];
  if (!Slot) Slot = static_cast<int64_t>(Saved(S, Plain).size());
  return Slot;
}

void BM_Save(benchmark::State& AState) {
  const auto Type = static_cast<TFileFormatType>(AState.range(0));
  TDataStore& S = Document(static_cast<int>(AState.range(1)));
  AState.SetLabel(VariantNames[AState.range(0)]);
  S.FileInfo()->SetFormatType(Type);
  TMemoryStream M;
  S.WriteToStream(M);  // the stream's memory is in place before the timing
  for (auto _ : AState) {
    M.SetSize(0);
    S.WriteToStream(M);
  }
  AState.SetBytesProcessed(AState.iterations() * ContentBytes(S, Type));
  AState.counters["file_MB"] = static_cast<double>(M.Size()) / 1e6;
}

void BM_Load(benchmark::State& AState) {
  const auto Type = static_cast<TFileFormatType>(AState.range(0));
  TDataStore& S = Document(static_cast<int>(AState.range(1)));
  AState.SetLabel(VariantNames[AState.range(0)]);
  TMemoryStream M(Saved(S, Type));
  if (Type == TFileFormatType::fftXML) {
    // For bench/files.py: the same file through xmllint.
    std::ofstream("bench_files_document.vlxx", std::ios::binary)
        .write(reinterpret_cast<const char*>(M.Memory()), M.Size());
  }
  for (auto _ : AState) {
    M.SetPosition(0);
    auto R = TDataStore::ReadFromStream(M, false);
    benchmark::DoNotOptimize(R.get());
  }
  AState.SetBytesProcessed(AState.iterations() * ContentBytes(S, Type));
}

// What the kernel's first touch of as many fresh bytes as the uncompressed variant holds costs here:
// the gzip variants serialise into such a buffer before compressing it.
void BM_FirstTouch(benchmark::State& AState) {
  const auto Plain = static_cast<TFileFormatType>(AState.range(0));
  const auto Bytes = static_cast<size_t>(ContentBytes(Document(static_cast<int>(AState.range(1))), Plain));
  AState.SetLabel(VariantNames[AState.range(0)]);
  for (auto _ : AState) {
    std::unique_ptr<uint8_t[]> Fresh(new uint8_t[Bytes]);
    std::memset(Fresh.get(), 1, Bytes);
    benchmark::DoNotOptimize(Fresh.get());
  }
  AState.SetBytesProcessed(AState.iterations() * static_cast<int64_t>(Bytes));
}

void BM_Memcpy(benchmark::State& AState) {
  const std::vector<uint8_t> Bytes = Saved(Document(static_cast<int>(AState.range(0))), TFileFormatType::fftBIN);
  std::vector<uint8_t> Copy(Bytes.size());
  for (auto _ : AState) {
    std::memcpy(Copy.data(), Bytes.data(), Bytes.size());
    benchmark::DoNotOptimize(Copy.data());
  }
  AState.SetBytesProcessed(AState.iterations() * static_cast<int64_t>(Bytes.size()));
}

// zlib alone: one gzip member of the uncompressed variant's bytes at the default level, and back.
void ZlibRun(benchmark::State& AState, bool AInflate) {
  const auto Plain = static_cast<TFileFormatType>(AState.range(0));
  const std::vector<uint8_t> Bytes = Saved(Document(static_cast<int>(AState.range(1))), Plain);
  AState.SetLabel(VariantNames[AState.range(0)]);
  std::vector<uint8_t> Packed(compressBound(static_cast<uLong>(Bytes.size())) + 64);
  auto Deflate = [&] {
    z_stream Z{};
    deflateInit2(&Z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    Z.next_in = const_cast<Bytef*>(Bytes.data());
    Z.avail_in = static_cast<uInt>(Bytes.size());
    Z.next_out = Packed.data();
    Z.avail_out = static_cast<uInt>(Packed.size());
    deflate(&Z, Z_FINISH);
    const size_t Size = Z.total_out;
    deflateEnd(&Z);
    return Size;
  };
  const size_t PackedSize = Deflate();
  std::vector<uint8_t> Unpacked(Bytes.size());
  for (auto _ : AState) {
    if (!AInflate) {
      benchmark::DoNotOptimize(Deflate());
      continue;
    }
    z_stream Z{};
    inflateInit2(&Z, 15 + 16);
    Z.next_in = Packed.data();
    Z.avail_in = static_cast<uInt>(PackedSize);
    Z.next_out = Unpacked.data();
    Z.avail_out = static_cast<uInt>(Unpacked.size());
    if (inflate(&Z, Z_FINISH) != Z_STREAM_END) AState.SkipWithError("inflate failed");
    inflateEnd(&Z);
  }
  AState.SetBytesProcessed(AState.iterations() * static_cast<int64_t>(Bytes.size()));
}

void BM_ZlibDeflate(benchmark::State& AState) { ZlibRun(AState, false); }
void BM_ZlibInflate(benchmark::State& AState) { ZlibRun(AState, true); }

constexpr int BIN = static_cast<int>(TFileFormatType::fftBIN);
constexpr int XML = static_cast<int>(TFileFormatType::fftXML);
constexpr int BINGZ = static_cast<int>(TFileFormatType::fftBINGZ);
constexpr int XMLGZ = static_cast<int>(TFileFormatType::fftXMLGZ);
// XML holds some 60 bytes of markup per value: a tenth of the document keeps its tree within memory.
constexpr int Curves = 1000;
constexpr int XmlCurves = 100;

}  // namespace

// Several seconds per run at least: single runs of these sizes vary too much.
BENCHMARK(BM_Memcpy)->Arg(Curves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstTouch)->Args({BIN, Curves})->Args({XML, XmlCurves})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Args({BIN, Curves})->Args({BINGZ, Curves})->Args({XML, XmlCurves})->Args({XMLGZ, XmlCurves})->Unit(benchmark::kMillisecond)->MinTime(8);
BENCHMARK(BM_Load)->Args({BIN, Curves})->Args({BINGZ, Curves})->Args({XML, XmlCurves})->Args({XMLGZ, XmlCurves})->Unit(benchmark::kMillisecond)->MinTime(8);
BENCHMARK(BM_ZlibDeflate)->Args({BIN, Curves})->Args({XML, XmlCurves})->Unit(benchmark::kMillisecond)->MinTime(8);
BENCHMARK(BM_ZlibInflate)->Args({BIN, Curves})->Args({XML, XmlCurves})->Unit(benchmark::kMillisecond)->MinTime(8);

BENCHMARK_MAIN();
