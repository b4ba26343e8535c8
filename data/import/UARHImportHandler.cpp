/*
 * Loads STA archives by walking the store's cells from 1 and every kind of each cell, offering
 * each curve of an experiment through OfferVACurve with names built from cell, kind and curve
 * index; CanHandle treats any read failure as false.
 */
#include "UARHImportHandler.h"

#include "UFormat.h"
#include "UVAImportHandler.h"

namespace vlx {

bool TARHImportHandler::CanHandle(const std::string& AFileName) {
  try {
    return ReadARHFile(AFileName) != nullptr;
  } catch (...) {
    return false;
  }
}

void TARHImportHandler::LoadFromFile(const std::string& AFileName) {
  Clear();
  LoadFromStore(*ReadARHFile(AFileName));
}

void TARHImportHandler::LoadFromStore(const TARHDataStore& AStore) {
  Clear();
  int32_t G = 0;
  for (int32_t J = 1; J <= AStore.CellsCount(); ++J) {
    const TVACell& Cell = AStore.GetCell(J);
    for (int Kind = 0; Kind < ARHKindCount; ++Kind) {
      const IVAExperiment& Exp = Cell.GetExperiment(Kind);
      for (int32_t L = 0; L < Exp.GetCount(); ++L)
        OfferVACurve(*this, Exp.GetCurve(L), Format(SVACurveName, J, SARHKindNames[Kind], L),
                     Format(SVAExperimentName, J, SARHKindNames[Kind]), G);
      // G advances once per cell and kind, even when the experiment is empty, so all curves of one
      // experiment share one G.
      ++G;
    }
  }
}

std::unique_ptr<IImportHandler> CreateARHImportHandler() { return std::make_unique<TARHImportHandler>(); }

}  // namespace vlx
