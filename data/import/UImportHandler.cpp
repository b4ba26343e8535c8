/*
 * Appends offered curves, numbering each curve's experiment one past the last held curve's.
 */
#include "UImportHandler.h"

namespace vlx {

void TImportHandler::Add(std::unique_ptr<TDataCurveImport> ACurve) {
  if (!FCurves.empty()) ACurve->SetExpIndex(FCurves.back()->GetExpIndex() + 1);
  FCurves.push_back(std::move(ACurve));
}

}  // namespace vlx
