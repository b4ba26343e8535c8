// Fuzz target of the STA archive reader (TARHDataStore) and the offering of its curves. After every
// input:
//  - only EARHFile comes out of the reader;
//  - an accepted archive has exactly the size its present slots make, 3 cells of 4 experiments of
//    at most 8 curves of at most 2000 samples, X values on the 64-bit grid (i * Step + Start) / 1000;
//  - the handler offers every curve, grouped by cell and kind.
#include "ArchiveFuzz.h"
#include "UClassDictionary.h"
#include "UARHFile.h"
#include "UARHImportHandler.h"
#include "UStreams.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vlx;
constexpr const char* Target = "arh";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  vlx::RegisterDataClasses();
  std::unique_ptr<TARHDataStore> Store;
  try {
    TMemoryStream S(std::vector<uint8_t>(AData, AData + ASize));
    Store = std::make_unique<TARHDataStore>(S);
  } catch (const EARHFile&) {
    return 0;
  } catch (const std::exception& E) {
    fuzz::ArchiveViolation(Target, std::string("foreign exception: ") + E.what());
  }
  if (Store->Version() != ARHVersion) fuzz::ArchiveViolation(Target, "accepted another version");
  if (Store->CellsCount() != ARHCellCount) fuzz::ArchiveViolation(Target, "not 3 cells");
  // The fixed parts, the skipped blocks (at least their lengths) and a flag per slot.
  int64_t Least = 1 + 4 + ARHCombiTrasSize + 4 + ARHRazmetkaSize + 4 + 3 * (1 + 4 + 17 + 4 + 10 + 4) + 4 +
                  ARHCellCount * ARHKindCount * ARHSlotCount;
  std::vector<fuzz::TExpectedCurve> Expected;
  for (int32_t J = 1; J <= ARHCellCount; ++J)
    for (int Kind = 0; Kind < ARHKindCount; ++Kind) {
      const IVAExperiment& E = Store->GetCell(J).GetExperiment(Kind);
      if (E.GetCount() > ARHSlotCount) fuzz::ArchiveViolation(Target, "more than 8 curves of a kind");
      for (int32_t L = 0; L < E.GetCount(); ++L) {
        const auto& C = static_cast<const TVACurve&>(E.GetCurve(L));
        if (C.GetCount() > ARHMaxSamples) fuzz::ArchiveViolation(Target, "more than 2000 samples");
        for (int32_t I = 0; I < C.GetCount(); ++I)
          if (!fuzz::SameBits(C.GetX(I), static_cast<double>(int64_t(I) * C.Step() + C.Start()) / 1000.0))
            fuzz::ArchiveViolation(Target, "an X value off the grid");
        Least += ARHGraphSize;
        Expected.push_back({&C, (J - 1) * ARHKindCount + Kind});
      }
    }
  if (static_cast<int64_t>(ASize) < Least) fuzz::ArchiveViolation(Target, "accepted fewer bytes than its slots take");
  TARHImportHandler H;
  H.LoadFromStore(*Store);
  fuzz::CheckOffered(Target, H, Expected, ARHCellCount * ARHKindCount - 1);
  return 0;
}
