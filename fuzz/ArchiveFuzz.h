// Checks shared by the instrument archive fuzz targets: only the reader's own errors come out, and
// the curves a handler offers are the model's curves, point for point, in their experiments.
#pragma once

#include "UImportHandler.h"
#include "UVADataIntf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace vlx::fuzz {

[[noreturn]] inline void ArchiveViolation(const char* ATarget, const std::string& AWhat) {
  std::fprintf(stderr, "%s: %s\n", ATarget, AWhat.c_str());
  std::fflush(stderr);
  std::abort();
}

inline bool SameBits(double A, double B) { return std::memcmp(&A, &B, sizeof A) == 0; }

struct TExpectedCurve {
  const IVACurve* Curve;
  int32_t ExpIndex;
};

// AHandler's offered curves against the model's, in order; AMaxExpIndex bounds the experiment indexes.
inline void CheckOffered(const char* ATarget, const TImportHandler& AHandler, const std::vector<TExpectedCurve>& AExpected,
                         int32_t AMaxExpIndex) {
  if (AHandler.GetCount() != static_cast<int>(AExpected.size()))
    ArchiveViolation(ATarget, "offered " + std::to_string(AHandler.GetCount()) + " curves of " +
                                  std::to_string(AExpected.size()));
  std::set<std::string> Names;
  for (size_t I = 0; I < AExpected.size(); ++I) {
    const TDataCurveImport* C = AHandler.Curves(static_cast<int>(I));
    if (!Names.insert(C->Name()).second) ArchiveViolation(ATarget, "two curves named " + C->Name());
    if (C->GetExpIndex() != AExpected[I].ExpIndex || C->GetExpIndex() < 0 || C->GetExpIndex() > AMaxExpIndex)
      ArchiveViolation(ATarget, C->Name() + ": experiment index " + std::to_string(C->GetExpIndex()));
    const IVACurve& M = *AExpected[I].Curve;
    const TDataCurvePointsXY* P = C->CurveSource();
    if (P->Count() != M.GetCount()) ArchiveViolation(ATarget, C->Name() + ": point count differs from the archive's");
    for (int32_t K = 0; K < P->Count(); ++K)
      if (!SameBits(P->X()->Item(K), M.GetX(K)) || !SameBits(P->Y()->Item(K), M.GetY(K)))
        ArchiveViolation(ATarget, C->Name() + ": point " + std::to_string(K) + " differs from the archive's");
  }
}

}  // namespace vlx::fuzz
