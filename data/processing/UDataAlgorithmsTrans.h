// Transformation algorithms: a zone's AlgTrans changes the cut zone source in place.
#pragma once

#include <cstdint>

#include "UDataAlgorithms.h"

namespace vlx {

inline constexpr TAlgParamControl FrameInversionControls[] = {
    {"CheckBoxYInversion", TAlgParamControlKind::ckCheckBox, "Y inversion"},
};
inline constexpr TAlgParamEditor FrameInversion{"TFrameInversion", " Algorithm settings  ", FrameInversionControls};
inline constexpr const TAlgParamControl& CheckBoxYInversion = FrameInversionControls[0];

// Negates every Y value when IsInvertY is set; X is unchanged.
class TAlgTransInversion : public TDataAlgorithmTrans {
public:
  explicit TAlgTransInversion(TDataObject* AOwner = nullptr);
  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  bool IsInvertY() const { return FIsInvertY; }
  void SetIsInvertY(bool AValue);

  const TAlgParamEditor* ParamEditor() const override { return &FrameInversion; }
  // Both in one -1/-2 pair; Assign only when the value differs.
  void Assign(const TDataAlgorithm& ASource) override;
  void Apply() override;
  void Reset() override;

  // On a point array (TDataCurvePointsXY), in place; anything else is ignored.
  void ProcessData(TDataObject* AData) override;

private:
  uint16_t FStaticID;
  bool FIsInvertY = false;
};

}  // namespace vlx
