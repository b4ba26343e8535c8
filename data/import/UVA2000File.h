// The plain archive of the VALab analysers: a header naming the archive type, then tagged records of
// cells (with their curves, markers and parameters), comments and the method. Read into a small
// read-only model; only the curves' points are imported, the rest is kept for completeness.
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

class EValab2000DataError : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SWrongDatFormat = "Wrong format of .DAT file";

// The archive types and their 22-byte headers; type 0 is also the mark of a plain (not packed) file.
inline constexpr int ValabArchiveTypeCount = 4;
inline constexpr size_t ValabHeaderSize = 22;
extern const std::array<std::array<uint8_t, ValabHeaderSize>, ValabArchiveTypeCount> ValabHeaders;

// The archive type of a 22-byte header, or -1.
int ValabArchiveType(const uint8_t* AHeader);

struct TPeakDataRec {
  std::string Name;  // UTF-8
  double E = 0, I = 0, Q = 0, LCrop = 0, RCrop = 0;
};

struct TMarker {
  float LeftCrop = 0, RightCrop = 0;
  bool Centered = false;
  std::string Name;  // UTF-8
};

// The method record, kept as stored; the fields are read from it on demand.
struct TMethodRec {
  static constexpr size_t Size = 672;
  std::array<uint8_t, Size> Bytes{};

  std::string MethodName() const;  // UTF-8
  std::string ManualFile() const;  // UTF-8
  int32_t Rep() const;
  int32_t Ti() const;
};

class TValab2000Curve : public IVACurve {
public:
  static constexpr int PeakCount = 6;

  int32_t GetCount() const override { return static_cast<int32_t>(FX.size()); }
  // Raise std::out_of_range outside 0 .. GetCount() - 1.
  double GetX(int32_t AIndex) const override { return FX.at(static_cast<size_t>(AIndex)); }
  double GetY(int32_t AIndex) const override { return FY.at(static_cast<size_t>(AIndex)); }
  void SetCount(int32_t AValue);
  void SetX(int32_t AIndex, double AValue) { FX.at(static_cast<size_t>(AIndex)) = AValue; }
  void SetY(int32_t AIndex, double AValue) { FY.at(static_cast<size_t>(AIndex)) = AValue; }
  const std::array<TPeakDataRec, PeakCount>& GetPeaks() const { return FPeaks; }
  void SetPeaks(const std::array<TPeakDataRec, PeakCount>& AValue) { FPeaks = AValue; }

  // The curve's records from AStream's position up to AStopPos.
  void LoadFromStream(TStream& AStream, int AArchiveType, int64_t AStopPos);

  bool Grayed = false;
  double Shift = 0;
  bool BackSweep = false, Visible = false, ShowDiff = false, ShowFone = false;

private:
  std::vector<double> FX, FY;
  std::array<TPeakDataRec, PeakCount> FPeaks;
};

class TValab2000Cell : public TVACellBase {
public:
  int32_t MarkerCount() const { return static_cast<int32_t>(FMarkerList.size()); }
  void AddMarker(TMarker AMarker) { FMarkerList.push_back(std::move(AMarker)); }
  const TMarker& GetMarker(int32_t AIndex) const { return FMarkerList.at(static_cast<size_t>(AIndex)); }
  void SetMarker(int32_t AIndex, TMarker AValue) { FMarkerList.at(static_cast<size_t>(AIndex)) = std::move(AValue); }

  // The cell's records from AStream's position up to AStopPos.
  void LoadFromStream(TStream& AStream, int AArchiveType, int64_t AStopPos);

  double Valc = 0, Vmnt = 0, Mas = 0;
  std::array<uint8_t, 16> Dim{};
  double Vstd = 0;
  std::array<double, 6> Cstd{}, Vadd{}, Cadd{};
  std::array<double, 24> Imean{}, Idev{}, Qmean{}, Qdev{};
  double Cx = 0;

private:
  std::vector<TMarker> FMarkerList;
};

class TValab2000Data {
public:
  int32_t GetCount() const { return static_cast<int32_t>(FCells.size()); }
  // Raises std::out_of_range outside 0 .. GetCount() - 1.
  const TValab2000Cell& GetCell(int32_t AIndex) const { return *FCells.at(static_cast<size_t>(AIndex)); }
  int ArchiveType() const { return FArchiveType; }

  // A whole archive from AStream's position to its end. Raises EValab2000DataError
  // (SWrongDatFormat) for a foreign header or a malformed record, EStreamError for a short field.
  void LoadFromStream(TStream& AStream);

  std::string Comments;  // UTF-8
  TMethodRec MethodRec;

private:
  std::vector<std::unique_ptr<TValab2000Cell>> FCells;
  int FArchiveType = 0;
};

// The archive in AStream (from its position), or in the file; every error while reading is raised as
// EValab2000DataError with its message; an error opening the file passes unchanged.
std::unique_ptr<TValab2000Data> ReadValab2000Stream(TStream& AStream);
std::unique_ptr<TValab2000Data> ReadValab2000File(const std::string& AFileName);

}  // namespace vlx
