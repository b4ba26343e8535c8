// A parameter editor without a user interface: the controls of an editor description held as plain
// values. The console, scripts and tests edit algorithm parameters through it exactly as a person
// does through the desktop program's frames: set the controls, then Apply.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "UDataAlgorithms.h"

namespace vlx {

class TAlgParamMap : public TFrameAlgParams {
public:
  // Every control at its initial state: a spin edit at its initial value, a check box unchecked, an
  // edit box empty.
  explicit TAlgParamMap(const TAlgParamEditor& AEditor);

protected:
  int32_t GetIntegerValue(const TAlgParamControl& AControl) const override;
  void SetIntegerValue(const TAlgParamControl& AControl, int32_t AValue) override;
  bool GetCheckedValue(const TAlgParamControl& AControl) const override;
  void SetCheckedValue(const TAlgParamControl& AControl, bool AValue) override;
  std::string GetTextValue(const TAlgParamControl& AControl) const override;
  void SetTextValue(const TAlgParamControl& AControl, std::string AValue) override;

private:
  using TValue = std::variant<int32_t, bool, std::string>;
  template <typename T>
  const T& Get(const TAlgParamControl& AControl) const;
  // Stores the value and fires OnParamChange when it differs.
  template <typename T>
  void Put(const TAlgParamControl& AControl, T AValue);

  std::vector<TValue> FValues;  // in the order of the description's controls
};

// The factory that gives every algorithm with parameters a value map of its editor
// (SetAlgParamFrameFactory (AlgParamMapFactory)).
std::unique_ptr<TFrameAlgParams> AlgParamMapFactory(TDataAlgorithm& AAlgorithm);

}  // namespace vlx
