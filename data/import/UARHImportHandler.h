// The import handler of STA archives (".arh"): every stored curve is offered, also one without
// samples, one experiment per cell and kind.
#pragma once

#include "UARHFile.h"
#include "UImportHandler.h"

#include <memory>
#include <string>

namespace vlx {

inline constexpr const char* SARHImportDescription = "STA archive";
inline constexpr const char* SARHImportFileMask = "*.arh";
// The curve kinds by index.
inline constexpr const char* SARHKindNames[4] = {"background", "sample", "first addition", "second addition"};

class TARHImportHandler : public TImportHandler {
public:
  std::string GetDescription() const override { return SARHImportDescription; }
  std::string GetFileMask() const override { return SARHImportFileMask; }
  bool CanHandle(const std::string& AFileName) override;
  // Raises what ReadARHFile raises; the offered curves are then none.
  void LoadFromFile(const std::string& AFileName) override;
  // Replaces the offered curves by AStore's.
  void LoadFromStore(const TARHDataStore& AStore);
};

std::unique_ptr<IImportHandler> CreateARHImportHandler();

}  // namespace vlx
