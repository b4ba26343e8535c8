// The import handler of VALab archives (".dat"): a plain archive, or a packed container holding it
// as the entry "data1.dat". Every curve with points is offered, one experiment per cell and kind.
#pragma once

#include "UImportHandler.h"
#include "UStreams.h"
#include "UVA2000File.h"

#include <memory>
#include <string>

namespace vlx {

inline constexpr const char* SVAImportDescription = "ValabPro archive";
inline constexpr const char* SVAImportFileMask = "*.dat";
inline constexpr const char* SVAContainerEntry = "data1.dat";
// Names of the offered curves and of their experiments (the archive handlers share them).
inline constexpr const char* SVACurveName = "Cell %d, %s, curve %d";
inline constexpr const char* SVAExperimentName = "Cell %d, %s";
// The curve kinds by index, and the order their experiments are offered in.
inline constexpr const char* SVAKindNames[4] = {"background", "standart", "sample", "addition"};
inline constexpr int VAKindOrder[4] = {0, 2, 3, 1};

// A plain archive (the type 0 header) or a container, from AStream's position. Raises what
// ReadValab2000Stream raises, EValab2000DataError with the stream's message for a file shorter than
// a header, and EVAContainerError unchanged.
std::unique_ptr<TValab2000Data> ReadValabProStream(TStream& AStream);
// The same from a file; an error opening it passes unchanged.
std::unique_ptr<TValab2000Data> ReadValabProFile(const std::string& AFileName);

// Appends to AHandler an offered curve with ACurve's points under these names and experiment index.
void OfferVACurve(TImportHandler& AHandler, const IVACurve& ACurve, std::string AName, std::string AExpName,
                  int32_t AExpIndex);

class TVAImportHandler : public TImportHandler {
public:
  std::string GetDescription() const override { return SVAImportDescription; }
  std::string GetFileMask() const override { return SVAImportFileMask; }
  bool CanHandle(const std::string& AFileName) override;
  // Raises what ReadValabProFile raises; the offered curves are then none.
  void LoadFromFile(const std::string& AFileName) override;
  // Replaces the offered curves by AData's.
  void LoadFromData(const TValab2000Data& AData);
};

std::unique_ptr<IImportHandler> CreateVAImportHandler();

}  // namespace vlx
