// Pre-processing algorithms, used for whole-curve smoothing and for zone smoothing: simple copying
// and the window smoothers. Each replaces a curve's pre-processed points with a processed copy.
#pragma once

#include <cstdint>
#include <span>

#include "UDataAlgorithms.h"
#include "USmooth.h"

namespace vlx {

class TDataCurve;

class EDataAlgorithmsPre : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SAlgPreSourceNotFound = "Source curve not found";
inline constexpr const char* SAlgPreWindowWidthOdd = "Integer parameter \"window width\" must be odd!";
// Parameters read from a document are checked when processing starts.
inline constexpr const char* SAlgPreWindowWidthNotPositive = "Integer parameter \"window width\" must be positive";
inline constexpr const char* SAlgPrePassCountRange = "Integer parameter \"pass count\" must be in range from %d to %d";
inline constexpr const char* SAlgPreNoFilter = "Window smoothing algorithm has no filter";

// The editor of the window smoothers.
inline constexpr TAlgParamControl FrameSmoothControls[] = {
    {"SpinEditWindowWidth", TAlgParamControlKind::ckSpinEdit, "Window width (number of points):", 3, 1000000, 2, 3},
    {"SpinEditPassCount", TAlgParamControlKind::ckSpinEdit, "Filter order (pass count):", 1, 1000000, 1, 1},
};
inline constexpr TAlgParamEditor FrameSmooth{"TFrameSmooth", " Algorithm settings  ", FrameSmoothControls};
inline constexpr const TAlgParamControl& SpinEditWindowWidth = FrameSmoothControls[0];
inline constexpr const TAlgParamControl& SpinEditPassCount = FrameSmoothControls[1];

// Copies the curve's points unchanged. No parameters, no editor.
class TAlgPreSimpleCopy : public TDataAlgorithmPre {
public:
  explicit TAlgPreSimpleCopy(TDataObject* AOwner = nullptr);
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  // Raises EDataAlgorithmsPre "Source curve not found" for a curve without points.
  void ProcessData(TDataObject* AData) override;

private:
  uint16_t FStaticID;
};

// The base of the window smoothers: window width and pass count. Never offered to the user, but a
// document may hold one; it then fails when it runs ("Window smoothing algorithm has no filter").
// All window smoothers send their messages under this class's identifier.
class TAlgPreWindowSmooth : public TDataAlgorithmPre {
public:
  // The filter routine of a smoother (the lib's filters): W, P, source, output.
  using TFilter = void (*)(int, int, std::span<const double>, std::span<double>, TFilterOutput);

  explicit TAlgPreWindowSmooth(TDataObject* AOwner = nullptr);
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  int32_t WindowWidth() const { return FWindowWidth; }
  void SetWindowWidth(int32_t AValue);
  int32_t PassCount() const { return FPassCount; }
  void SetPassCount(int32_t AValue);

  const TAlgParamEditor* ParamEditor() const override { return &FrameSmooth; }
  // Takes width and pass count of any window smoother, in one -1/-2 pair when either differs.
  void Assign(const TDataAlgorithm& ASource) override;
  // Raises EDataAlgorithmsPre "Integer parameter "window width" must be odd!" (nothing changed, nothing
  // sent) for an even width in the editor; otherwise takes both values in one -1/-2 pair.
  void Apply() override;
  void Reset() override;

  // Checks the parameters (a width of 1 or more, a pass count within the editor's limits), then
  // replaces the curve's points with the filter's output. An even width is legal: the filters use
  // their effective widths.
  void ProcessData(TDataObject* AData) override;

protected:
  // The filter of the concrete smoother; none for this base class.
  virtual TFilter Filter() const { return nullptr; }
  uint16_t StaticID() const { return FStaticID; }

private:
  uint16_t FStaticID;
  int32_t FWindowWidth = 3;
  int32_t FPassCount = 1;
};

class TAlgPreRectangleSmooth : public TAlgPreWindowSmooth {
public:
  using TAlgPreWindowSmooth::TAlgPreWindowSmooth;
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

protected:
  TFilter Filter() const override;
};

class TAlgPreTriangleSmooth : public TAlgPreWindowSmooth {
public:
  using TAlgPreWindowSmooth::TAlgPreWindowSmooth;
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

protected:
  TFilter Filter() const override;
};

class TAlgPreSquareSmooth : public TAlgPreWindowSmooth {
public:
  using TAlgPreWindowSmooth::TAlgPreWindowSmooth;
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

protected:
  TFilter Filter() const override;
};

class TAlgPreSavitzkyGolaySmooth : public TAlgPreWindowSmooth {
public:
  using TAlgPreWindowSmooth::TAlgPreWindowSmooth;
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

protected:
  TFilter Filter() const override;
};

}  // namespace vlx
