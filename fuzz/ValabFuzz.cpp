// Fuzz target of the plain VALab archive reader (ReadValab2000Stream) and the offering of its curves.
// After every input:
//  - only EValab2000DataError comes out of the reader;
//  - the model is sized by the input: no more points than 8-byte pairs the input holds, no more
//    cells than cell records fit;
//  - the same bytes read again give the same model, and the handler offers exactly its curves with
//    points, grouped by cell and kind in the handler's order.
#include "ArchiveFuzz.h"
#include "UClassDictionary.h"
#include "UStreams.h"
#include "UVA2000File.h"
#include "UVAImportHandler.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vlx;
constexpr const char* Target = "valab";

std::unique_ptr<TValab2000Data> Read(const std::vector<uint8_t>& ABytes) {
  try {
    TMemoryStream S(ABytes);
    return ReadValab2000Stream(S);
  } catch (const EValab2000DataError&) {
    return nullptr;
  } catch (const std::exception& E) {
    fuzz::ArchiveViolation(Target, std::string("foreign exception: ") + E.what());
  }
}

// Every curve's points, as one text of bits, for comparing two readings.
std::string Points(const TValab2000Data& AData) {
  std::string Out;
  for (int32_t J = 0; J < AData.GetCount(); ++J)
    for (int Kind = 0; Kind < 4; ++Kind) {
      const IVAExperiment& E = AData.GetCell(J).GetExperiment(Kind);
      for (int32_t K = 0; K < E.GetCount(); ++K) {
        const IVACurve& C = E.GetCurve(K);
        Out += std::to_string(J) + ':' + std::to_string(Kind) + ':' + std::to_string(C.GetCount()) + ';';
        for (int32_t I = 0; I < C.GetCount(); ++I) {
          const double XY[2] = {C.GetX(I), C.GetY(I)};
          Out.append(reinterpret_cast<const char*>(XY), sizeof XY);
        }
      }
    }
  return Out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  vlx::RegisterDataClasses();
  const std::vector<uint8_t> Bytes(AData, AData + ASize);
  const auto Data = Read(Bytes);
  if (!Data) return 0;
  int64_t PointCount = 0;
  for (int32_t J = 0; J < Data->GetCount(); ++J)
    for (int Kind = 0; Kind < 4; ++Kind) {
      const IVAExperiment& E = Data->GetCell(J).GetExperiment(Kind);
      for (int32_t K = 0; K < E.GetCount(); ++K) PointCount += E.GetCurve(K).GetCount();
    }
  if (PointCount * 8 > static_cast<int64_t>(ASize)) fuzz::ArchiveViolation(Target, "more points than the input holds");
  if (Data->GetCount() > static_cast<int64_t>(ASize) / 17) fuzz::ArchiveViolation(Target, "more cells than the input holds");
  const auto Again = Read(Bytes);
  if (!Again || Points(*Again) != Points(*Data)) fuzz::ArchiveViolation(Target, "a second reading gave another model");

  std::vector<fuzz::TExpectedCurve> Expected;
  int32_t G = 0;
  for (int32_t J = 0; J < Data->GetCount(); ++J)
    for (const int Kind : VAKindOrder) {
      const IVAExperiment& E = Data->GetCell(J).GetExperiment(Kind);
      for (int32_t K = 0; K < E.GetCount(); ++K)
        if (E.GetCurve(K).GetCount() > 0) Expected.push_back({&E.GetCurve(K), G});
      ++G;
    }
  TVAImportHandler H;
  H.LoadFromData(*Data);
  fuzz::CheckOffered(Target, H, Expected, 4 * Data->GetCount() - 1);
  return 0;
}
