// Post-processing algorithms of a curve zone: the base lines (zero, linear, spline), which write the
// base line and its conjunction points, and the peak parameters of the difference curve.
#pragma once

#include <cstdint>

#include "UDataAlgorithms.h"

namespace vlx {

class TDataCurveZone;

class EDataAlgorithmsPost : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SAlgPostSmoothedNotFound = "Smoothed curve not found";
inline constexpr const char* SAlgPostWrongMarkerBounds =
    "Wrong marker bounds. Algorithm was not able to determine conjunction points";
inline constexpr const char* SAlgPostPureSignalNotFound = "Pure signal not found";
inline constexpr const char* SAlgPostSplineDegreeRange = "Degree of spline must be in range from 2 to 3";
inline constexpr const char* SAlgPostConjPointsOdd = "Conjuction points number must not be odd";
// Parameters read from a document are checked when processing starts.
inline constexpr const char* SAlgPostConjPointsRange = "Conjuction points number must be in range from %d to %d";

inline constexpr double SplineDegreeMin = 2.0;
inline constexpr double SplineDegreeMax = 3.0;
// The fewest conjunction points a spline base line can be built on.
inline constexpr int32_t ConjPointsNumMin = 2;

// The editors.
inline constexpr TAlgParamControl FrameLinearBaseLineControls[] = {
    {"CheckBoxAutoPoints", TAlgParamControlKind::ckCheckBox, "Auto search conjunction points"},
};
inline constexpr TAlgParamEditor FrameLinearBaseLine{"TFrameLinearBaseLine", " Algorithm settings ",
                                                     FrameLinearBaseLineControls};
inline constexpr const TAlgParamControl& CheckBoxAutoPoints = FrameLinearBaseLineControls[0];

inline constexpr TAlgParamControl FrameSplineBaseLineControls[] = {
    {"SpinEditConjPointsNum", TAlgParamControlKind::ckSpinEdit, "Conjunction points number:", 4, 1000000, 2, 4},
    {"EditSplineDegree", TAlgParamControlKind::ckEdit, "Degree of spline (from 2 to 3):"},
};
inline constexpr TAlgParamEditor FrameSplineBaseLine{"TFrameSplineBaseLine", " Algorithm settings  ",
                                                     FrameSplineBaseLineControls};
inline constexpr const TAlgParamControl& SpinEditConjPointsNum = FrameSplineBaseLineControls[0];
inline constexpr const TAlgParamControl& EditSplineDegree = FrameSplineBaseLineControls[1];

inline constexpr TAlgParamControl FramePeakParamsControls[] = {
    {"CheckBoxCalcSM", TAlgParamControlKind::ckCheckBox, "Calculate statistical moments"},
    {"CheckBoxCalcPCP", TAlgParamControlKind::ckCheckBox, "Calculate peak contour parameters"},
    {"CheckBoxCalcPFP", TAlgParamControlKind::ckCheckBox, "Calculate peak frame parameters"},
};
inline constexpr TAlgParamEditor FramePeakParams{"TFramePeakParams", " Algorithm settings ", FramePeakParamsControls};
inline constexpr const TAlgParamControl& CheckBoxCalcSM = FramePeakParamsControls[0];
inline constexpr const TAlgParamControl& CheckBoxCalcPCP = FramePeakParamsControls[1];
inline constexpr const TAlgParamControl& CheckBoxCalcPFP = FramePeakParamsControls[2];

// The base lines share one frame: with z the output curve zone, its base line and conjunction
// points are emptied; a curve zone without smoothed points raises "Smoothed curve not found"; the
// new base line (X of the smoothed curve) and the conjunction points are installed only when the
// construction succeeded. Any output that is not a curve zone is ignored; the input (the document)
// is not read. Linear and spline raise "Wrong marker bounds..." when a marker bound lies left of
// the curve.

class TAlgPostZeroBaseLine : public TDataAlgorithmPost {
public:
  explicit TAlgPostZeroBaseLine(TDataObject* AOwner = nullptr);
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  void ProcessData(TDataObject* AInput, TDataObject* AOutput) override;

private:
  uint16_t FStaticID;
};

// A straight base line through the marker bounds' points, or through points searched from the
// curve's shape (PointsAuto).
class TAlgPostLinearBaseLine : public TDataAlgorithmPost {
public:
  explicit TAlgPostLinearBaseLine(TDataObject* AOwner = nullptr);
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  bool PointsAuto() const { return FPointsAuto; }
  void SetPointsAuto(bool AValue);

  const TAlgParamEditor* ParamEditor() const override { return &FrameLinearBaseLine; }
  // Through the setter.
  void Assign(const TDataAlgorithm& ASource) override;
  // Through the setter, then 1 once more whether or not the value changed.
  void Apply() override;
  void Reset() override;

  void ProcessData(TDataObject* AInput, TDataObject* AOutput) override;

private:
  uint16_t FStaticID;
  bool FPointsAuto = true;
};

// A spline of degree SplineDegree through ConjPointsNum conjunction points on both sides of the peak.
class TAlgPostSplineBaseLine : public TDataAlgorithmPost {
public:
  explicit TAlgPostSplineBaseLine(TDataObject* AOwner = nullptr);
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  int32_t ConjPointsNum() const { return FConjPointsNum; }
  void SetConjPointsNum(int32_t AValue);
  double SplineDegree() const { return FSplineDegree; }
  void SetSplineDegree(double AValue);

  const TAlgParamEditor* ParamEditor() const override { return &FrameSplineBaseLine; }
  // One -1/-2 pair, also when nothing differs.
  void Assign(const TDataAlgorithm& ASource) override;
  // One -1/-2 pair in every case. Raises EConvertError for a degree text that is not a number,
  // EDataAlgorithmsPost for a degree outside 2..3 or an odd point count (values unchanged).
  void Apply() override;
  void Reset() override;

  // First raises EDataAlgorithmsPost for parameters a document may carry: a degree outside 2..3 (NaN
  // included) or a point count outside 2..the editor's maximum. An odd count fails the
  // construction's own check.
  void ProcessData(TDataObject* AInput, TDataObject* AOutput) override;

private:
  uint16_t FStaticID;
  int32_t FConjPointsNum = 6;
  double FSplineDegree = 2.5;
};

// The peak parameters of the difference curve, group by group: a group that fails leaves the
// groups before it set and the ones after it empty.
class TAlgPostPeakParams : public TDataAlgorithmPost {
public:
  explicit TAlgPostPeakParams(TDataObject* AOwner = nullptr);
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  bool CalcStatMoments() const { return FCalcStatMoments; }
  void SetCalcStatMoments(bool AValue);
  bool CalcPeakContourParams() const { return FCalcPeakContourParams; }
  void SetCalcPeakContourParams(bool AValue);
  bool CalcPeakFrameParams() const { return FCalcPeakFrameParams; }
  void SetCalcPeakFrameParams(bool AValue);

  const TAlgParamEditor* ParamEditor() const override { return &FramePeakParams; }
  // Both in one -1/-2 pair.
  void Assign(const TDataAlgorithm& ASource) override;
  void Apply() override;
  void Reset() override;

  // Raises "Pure signal not found" for an empty difference curve. The signal is handed to the
  // numerics in ascending X (sorted first when it is not).
  void ProcessData(TDataObject* AInput, TDataObject* AOutput) override;

private:
  uint16_t FStaticID;
  bool FCalcStatMoments = true;
  bool FCalcPeakContourParams = true;
  bool FCalcPeakFrameParams = true;
};

}  // namespace vlx
