/*
 * Keeps a parameter editor's control values in memory, one variant per control, so parameters can
 * be edited without any user interface. The constructor gives each control a starting value chosen
 * by its kind. The accessors that TFrameAlgParams calls read and write the slot that matches the
 * control's position in the description. A write that changes a value fires the change event.
 * AlgParamMapFactory hands such a map to any algorithm that names an editor.
 */
#include "UAlgParamMap.h"

namespace vlx {

TAlgParamMap::TAlgParamMap(const TAlgParamEditor& AEditor) : TFrameAlgParams(AEditor) {
  FValues.reserve(AEditor.Controls.size());
  // Slots are pushed in the same order as Controls, so a control's position in the span is also
  // its slot index.
  for (const TAlgParamControl& C : AEditor.Controls) {
    switch (C.Kind) {
      case TAlgParamControlKind::ckSpinEdit:
        // The initial value is stored as given; Integer clamps it to the limits when it is read.
        FValues.emplace_back(C.InitialValue);
        break;
      case TAlgParamControlKind::ckCheckBox:
        FValues.emplace_back(false);
        break;
      case TAlgParamControlKind::ckEdit:
        FValues.emplace_back(std::string());
        break;
    }
  }
}

template <typename T>
const T& TAlgParamMap::Get(const TAlgParamControl& AControl) const {
  // The base class hands over only controls of the description, of the matching kind.
  return std::get<T>(FValues[static_cast<size_t>(&AControl - Editor().Controls.data())]);
}

template <typename T>
void TAlgParamMap::Put(const TAlgParamControl& AControl, T AValue) {
  // The slot index is the control's offset in the editor's span, so the control at data()+2 maps
  // to FValues[2]. std::get throws std::bad_variant_access if the slot holds another type.
  T& Stored = std::get<T>(FValues[static_cast<size_t>(&AControl - Editor().Controls.data())]);
  // An unchanged value returns early, so OnParamChange fires only for real changes.
  if (Stored == AValue) return;
  Stored = std::move(AValue);
  DoParamChange(AControl);
}

int32_t TAlgParamMap::GetIntegerValue(const TAlgParamControl& AControl) const { return Get<int32_t>(AControl); }
void TAlgParamMap::SetIntegerValue(const TAlgParamControl& AControl, int32_t AValue) { Put(AControl, AValue); }
bool TAlgParamMap::GetCheckedValue(const TAlgParamControl& AControl) const { return Get<bool>(AControl); }
void TAlgParamMap::SetCheckedValue(const TAlgParamControl& AControl, bool AValue) { Put(AControl, AValue); }
std::string TAlgParamMap::GetTextValue(const TAlgParamControl& AControl) const { return Get<std::string>(AControl); }
void TAlgParamMap::SetTextValue(const TAlgParamControl& AControl, std::string AValue) {
  Put(AControl, std::move(AValue));
}

std::unique_ptr<TFrameAlgParams> AlgParamMapFactory(TDataAlgorithm& AAlgorithm) {
  const TAlgParamEditor* Editor = AAlgorithm.ParamEditor();
  // A null result leaves the algorithm without a frame, so its Apply and Reset return early.
  if (!Editor) return nullptr;
  return std::make_unique<TAlgParamMap>(*Editor);
}

}  // namespace vlx
