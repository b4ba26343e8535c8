// The parameter editors of the processing algorithms as Qt frames: a group box holding the controls of
// the algorithm's editor description (captions and limits come from there), read and written by name
// through TFrameAlgParams. The frames are registered by the class identifier of the algorithm they
// edit, so each class gets its own editor no matter which class identifier its change messages use.
#pragma once

#include "UDataAlgorithms.h"

#include <QFrame>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

namespace vlx {

// A spin edit is a QSpinBox with the control's limits, step and initial value, a check box a
// QCheckBox, an edit box a QLineEdit; a label with the caption goes before each spin edit and edit box.
// Every widget carries the control's name as its object name. Values the program writes are set
// silently; every change the user makes fires OnParamChange with the control that changed.
class TFrameAlgParamsWidget : public QFrame, public TFrameAlgParams {
public:
  explicit TFrameAlgParamsWidget(const TAlgParamEditor& AEditor, QWidget* AParent = nullptr);

  QGroupBox* GroupBox() const { return FGroupBox; }
  // The widget of the description's control AName; null when there is none.
  QWidget* ControlWidget(std::string_view AName) const;

protected:
  int32_t GetIntegerValue(const TAlgParamControl& AControl) const override;
  void SetIntegerValue(const TAlgParamControl& AControl, int32_t AValue) override;
  bool GetCheckedValue(const TAlgParamControl& AControl) const override;
  void SetCheckedValue(const TAlgParamControl& AControl, bool AValue) override;
  std::string GetTextValue(const TAlgParamControl& AControl) const override;
  void SetTextValue(const TAlgParamControl& AControl, std::string AValue) override;

  // The widget of one of the description's controls, as the kind it is.
  template <class T>
  T* Widget(const TAlgParamControl& AControl) const {
    return static_cast<T*>(FWidgets[static_cast<size_t>(&AControl - Editor().Controls.data())]);
  }

private:
  QGroupBox* FGroupBox;
  std::vector<QWidget*> FWidgets;  // in the order of the description's controls
};

// The four window smoothers.
class TFrameSmooth : public TFrameAlgParamsWidget {
public:
  explicit TFrameSmooth(QWidget* AParent = nullptr);
  QSpinBox* SpinEditWindowWidth;
  QSpinBox* SpinEditPassCount;
};

class TFrameInversion : public TFrameAlgParamsWidget {
public:
  explicit TFrameInversion(QWidget* AParent = nullptr);
  QCheckBox* CheckBoxYInversion;
};

class TFrameLinearBaseLine : public TFrameAlgParamsWidget {
public:
  explicit TFrameLinearBaseLine(QWidget* AParent = nullptr);
  QCheckBox* CheckBoxAutoPoints;
};

class TFrameSplineBaseLine : public TFrameAlgParamsWidget {
public:
  explicit TFrameSplineBaseLine(QWidget* AParent = nullptr);
  QSpinBox* SpinEditConjPointsNum;
  QLineEdit* EditSplineDegree;
};

class TFramePeakParams : public TFrameAlgParamsWidget {
public:
  explicit TFramePeakParams(QWidget* AParent = nullptr);
  QCheckBox* CheckBoxCalcSM;
  QCheckBox* CheckBoxCalcPCP;
  QCheckBox* CheckBoxCalcPFP;
};

using TAlgParamFrameCreator = std::function<std::unique_ptr<TFrameAlgParams>()>;

// The frame for the algorithms of class AClassID (the class's own identifier, not the one its
// messages carry); a later registration for the same class replaces the earlier one.
void RegisterAlgParamFrame(uint16_t AClassID, TAlgParamFrameCreator ACreator);

// The editor of AAlgorithm: the frame registered for its class; for a class with an editor
// description but no frame of its own, a frame drawn from the description; null for a class
// without parameters.
std::unique_ptr<TFrameAlgParams> CreateAlgParamFrame(TDataAlgorithm& AAlgorithm);

// Registers the frames of the program's algorithms (the window smoothers, the inversion, the
// linear and spline base lines, the peak parameters) and installs CreateAlgParamFrame as the
// algorithms' editor factory (SetAlgParamFrameFactory). The program calls it once at start-up.
void InstallAlgParamFrames();

}  // namespace vlx
