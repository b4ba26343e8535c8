// The archive of the STA analysers (".arh"): the measurement settings, the marks and up to 96 curve
// slots (3 cells x 4 curve kinds x 8 slots) of fixed-size records, read into the shared cell model.
// Only the curves are imported; the settings are kept as stored.
#pragma once

#include "UErrors.h"
#include "UStreams.h"
#include "UVADataIntf.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vlx {

class EARHFile : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SARHWrongVersion = "Wrong version of .ARH file";
inline constexpr const char* SARHWrongFormat = "Wrong format of .ARH file";
inline constexpr const char* SARHPointIndex = "Point index out of bounds (%d)";

inline constexpr uint8_t ARHVersion = 2;
inline constexpr int ARHCellCount = 3;
inline constexpr int ARHKindCount = 4;
inline constexpr int ARHSlotCount = 8;
// TRealGraph: 2000 Integer samples, ActiveGraph, Step, Start, Stop, LenGr.
inline constexpr int ARHMaxSamples = 2000;
inline constexpr int64_t ARHGraphSize = 8012;
inline constexpr int64_t ARHCombiTrasSize = 876;
inline constexpr int64_t ARHRazmetkaSize = 5400;
inline constexpr int64_t ARHStageHeadSize = 17;
inline constexpr int64_t ARHStageDataSize = 10;

// A curve of one slot: the samples with the X grid (i * Step + Start) / 1000.
class TVACurve : public IVACurve {
public:
  TVACurve(std::vector<double> AY, uint8_t AStep, int32_t AStart) : FY(std::move(AY)), FStep(AStep), FStart(AStart) {}

  int32_t GetCount() const override { return static_cast<int32_t>(FY.size()); }
  // Raise EARHFile SARHPointIndex outside 0 .. GetCount() - 1.
  double GetX(int32_t AIndex) const override;
  double GetY(int32_t AIndex) const override;
  uint8_t Step() const { return FStep; }
  int32_t Start() const { return FStart; }

private:
  std::vector<double> FY;
  uint8_t FStep;
  int32_t FStart;
};

class TVACell : public TVACellBase {};

// The measurement settings as stored, with the fields read from them on demand.
struct TCombiTras {
  std::array<uint8_t, ARHCombiTrasSize> Bytes{};

  std::string NameRaz() const;                       // UTF-8
  std::string RegistrNumber(int AColich) const;      // UTF-8; AColich 0 to 2
  double MassaNav(int AColich) const;
};

class TARHDataStore {
public:
  // The archive from AStream's position to its end, which must be the end of the last slot.
  // Raises EARHFile SARHWrongVersion or SARHWrongFormat (any length, count or size out of place,
  // a slot of more than 2000 samples, a record cut short).
  explicit TARHDataStore(TStream& AStream);
  // The same from a file; an error opening it passes unchanged.
  explicit TARHDataStore(const std::string& AFileName);

  uint8_t Version() const { return FVersion; }
  const TCombiTras& CombiTras() const { return FCombiTras; }
  const std::array<uint8_t, ARHRazmetkaSize>& Razmetka() const { return FRazmetka; }
  const std::array<bool, 108>& Sostoaynie() const { return FSostoaynie; }
  int32_t CellsCount() const { return static_cast<int32_t>(FCellList.size()); }
  // AIndex counts from 1; raises std::out_of_range outside 1 .. CellsCount().
  const TVACell& GetCell(int32_t AIndex) const { return *FCellList.at(static_cast<size_t>(AIndex) - 1); }
  void SetCell(int32_t AIndex, std::unique_ptr<TVACell> AValue);

private:
  void Load(TStream& AStream);

  uint8_t FVersion = 0;
  TCombiTras FCombiTras;
  std::array<uint8_t, ARHRazmetkaSize> FRazmetka{};
  std::array<bool, 108> FSostoaynie{};
  std::vector<std::unique_ptr<TVACell>> FCellList;
};

// The archive in the file; errors pass unchanged.
std::unique_ptr<TARHDataStore> ReadARHFile(const std::string& AFileName);

}  // namespace vlx
