/*
 * Builds Qt editors for the parameters of the processing algorithms and picks one for a given
 * algorithm. TFrameAlgParamsWidget turns each control of an editor description into a widget and
 * keeps it in FWidgets at the index the control has in the description, so a control, given by
 * reference or by name, leads back to its widget by its offset in Controls. The named frames add
 * typed pointers to widgets the base constructor has already made. A registry keyed by class
 * identifier holds creators; CreateAlgParamFrame asks it first and otherwise draws a frame from
 * the description.
 */
#include "UAlgParamFrames.h"

#include "UDataAlgorithmsPost.h"
#include "UDataAlgorithmsPre.h"
#include "UDataAlgorithmsTrans.h"
#include "UQtUtils.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <map>

namespace vlx {

namespace {

// A function-local static is built on first use, so registering from anywhere does not depend on
// the order in which globals are initialised.
std::map<uint16_t, TAlgParamFrameCreator>& FrameCreators() {
  static std::map<uint16_t, TAlgParamFrameCreator> Creators;
  return Creators;
}

template <class TFrame>
TAlgParamFrameCreator CreatorOf() {
  return [] { return std::unique_ptr<TFrameAlgParams>(std::make_unique<TFrame>()); };
}

}  // namespace

// ---- TFrameAlgParamsWidget ----

TFrameAlgParamsWidget::TFrameAlgParamsWidget(const TAlgParamEditor& AEditor, QWidget* AParent)
    : QFrame(AParent), TFrameAlgParams(AEditor) {
  setObjectName(QString::fromLatin1(AEditor.Name));
  auto* Outer = new QVBoxLayout(this);
  Outer->setContentsMargins(0, 0, 0, 0);
  FGroupBox = new QGroupBox(QString::fromUtf8(AEditor.GroupCaption), this);
  FGroupBox->setObjectName(QStringLiteral("GroupBox"));
  Outer->addWidget(FGroupBox);
  auto* Layout = new QVBoxLayout(FGroupBox);
  // FWidgets must stay parallel to AEditor.Controls: ControlWidget and Widget find a widget at the
  // index of its control, so the third control's widget sits at FWidgets[2].
  FWidgets.reserve(AEditor.Controls.size());
  for (const TAlgParamControl& C : AEditor.Controls) {
    const QString Caption = QString::fromUtf8(C.Caption);
    // The lambdas keep this pointer into the description, so its Controls must stay in place for
    // as long as the frame lives.
    const TAlgParamControl* Control = &C;
    QWidget* W = nullptr;
    switch (C.Kind) {
      case TAlgParamControlKind::ckSpinEdit: {
        auto* Spin = new QSpinBox(FGroupBox);
        // The range is set before the value because a QSpinBox clamps to its current range, 0 to
        // 99 by default: an initial value of 150 set first would become 99.
        Spin->setRange(C.MinValue, C.MaxValue);
        Spin->setSingleStep(C.Increment);
        Spin->setValue(C.InitialValue);
        // This fires for the program's writes too; the Set methods below block the signals, so
        // only the user's edits reach DoParamChange.
        connect(Spin, &QSpinBox::valueChanged, this, [this, Control](int) { DoParamChange(*Control); });
        W = Spin;
        break;
      }
      case TAlgParamControlKind::ckCheckBox: {
        auto* Box = new QCheckBox(Caption, FGroupBox);
        connect(Box, &QCheckBox::toggled, this, [this, Control](bool) { DoParamChange(*Control); });
        W = Box;
        break;
      }
      case TAlgParamControlKind::ckEdit: {
        auto* Edit = new QLineEdit(FGroupBox);
        connect(Edit, &QLineEdit::textChanged, this, [this, Control](const QString&) { DoParamChange(*Control); });
        W = Edit;
        break;
      }
    }
    W->setObjectName(QString::fromLatin1(C.Name));
    // A check box shows its caption itself; the other kinds get a label above them whose buddy is
    // the widget, so the label's shortcut focuses it.
    if (C.Kind != TAlgParamControlKind::ckCheckBox) {
      auto* Label = new QLabel(Caption, FGroupBox);
      Label->setBuddy(W);
      Layout->addWidget(Label);
    }
    Layout->addWidget(W);
    FWidgets.push_back(W);
  }
}

QWidget* TFrameAlgParamsWidget::ControlWidget(std::string_view AName) const {
  const TAlgParamControl* C = Editor().Find(AName);
  // Find gives a pointer into Controls, so the pointer difference is the control's index.
  return C ? FWidgets[static_cast<size_t>(C - Editor().Controls.data())] : nullptr;
}

int32_t TFrameAlgParamsWidget::GetIntegerValue(const TAlgParamControl& AControl) const {
  // The static cast trusts the caller: AControl must be a spin edit control of this frame's own
  // description.
  return Widget<QSpinBox>(AControl)->value();
}

// The program's own writes are not the user's changes: Qt would report them, so they go silently.
void TFrameAlgParamsWidget::SetIntegerValue(const TAlgParamControl& AControl, int32_t AValue) {
  QSpinBox* Spin = Widget<QSpinBox>(AControl);
  const QSignalBlocker Silent(Spin);
  Spin->setValue(AValue);
}

bool TFrameAlgParamsWidget::GetCheckedValue(const TAlgParamControl& AControl) const {
  return Widget<QCheckBox>(AControl)->isChecked();
}

void TFrameAlgParamsWidget::SetCheckedValue(const TAlgParamControl& AControl, bool AValue) {
  QCheckBox* Box = Widget<QCheckBox>(AControl);
  const QSignalBlocker Silent(Box);
  Box->setChecked(AValue);
}

std::string TFrameAlgParamsWidget::GetTextValue(const TAlgParamControl& AControl) const {
  return FromQ(Widget<QLineEdit>(AControl)->text());
}

void TFrameAlgParamsWidget::SetTextValue(const TAlgParamControl& AControl, std::string AValue) {
  QLineEdit* Edit = Widget<QLineEdit>(AControl);
  const QSignalBlocker Silent(Edit);
  Edit->setText(ToQ(AValue));
}

// ---- the frames ----

TFrameSmooth::TFrameSmooth(QWidget* AParent)
    : TFrameAlgParamsWidget(FrameSmooth, AParent),
      SpinEditWindowWidth(Widget<QSpinBox>(vlx::SpinEditWindowWidth)),
      SpinEditPassCount(Widget<QSpinBox>(vlx::SpinEditPassCount)) {}

// The vlx:: qualification names the description's control rather than the member being
// initialised; the base constructor has built the widget before this lookup runs.
TFrameInversion::TFrameInversion(QWidget* AParent)
    : TFrameAlgParamsWidget(FrameInversion, AParent), CheckBoxYInversion(Widget<QCheckBox>(vlx::CheckBoxYInversion)) {}

TFrameLinearBaseLine::TFrameLinearBaseLine(QWidget* AParent)
    : TFrameAlgParamsWidget(FrameLinearBaseLine, AParent),
      CheckBoxAutoPoints(Widget<QCheckBox>(vlx::CheckBoxAutoPoints)) {}

TFrameSplineBaseLine::TFrameSplineBaseLine(QWidget* AParent)
    : TFrameAlgParamsWidget(FrameSplineBaseLine, AParent),
      SpinEditConjPointsNum(Widget<QSpinBox>(vlx::SpinEditConjPointsNum)),
      EditSplineDegree(Widget<QLineEdit>(vlx::EditSplineDegree)) {}

TFramePeakParams::TFramePeakParams(QWidget* AParent)
    : TFrameAlgParamsWidget(FramePeakParams, AParent),
      CheckBoxCalcSM(Widget<QCheckBox>(vlx::CheckBoxCalcSM)),
      CheckBoxCalcPCP(Widget<QCheckBox>(vlx::CheckBoxCalcPCP)),
      CheckBoxCalcPFP(Widget<QCheckBox>(vlx::CheckBoxCalcPFP)) {}

// ---- the factory ----

void RegisterAlgParamFrame(uint16_t AClassID, TAlgParamFrameCreator ACreator) {
  FrameCreators()[AClassID] = std::move(ACreator);
}

std::unique_ptr<TFrameAlgParams> CreateAlgParamFrame(TDataAlgorithm& AAlgorithm) {
  // An entry holding an empty function counts as no registration and falls through to the
  // description.
  const auto& Creators = FrameCreators();
  // The class's own identifier: the window smoothers share their messages' identifier, not their class.
  if (auto It = Creators.find(AAlgorithm.GetClassInfo().ClassID); It != Creators.end() && It->second)
    return It->second();
  // The generic frame is built from the algorithm's own description, so its controls carry that
  // description's captions and limits.
  const TAlgParamEditor* Editor = AAlgorithm.ParamEditor();
  if (!Editor) return nullptr;
  return std::make_unique<TFrameAlgParamsWidget>(*Editor);
}

void InstallAlgParamFrames() {
  // All five smoother classes share one frame type; each gets its own entry under its own class
  // identifier.
  for (const TClassInfo* Smoother :
       {&TAlgPreWindowSmooth::ClassInfo(), &TAlgPreRectangleSmooth::ClassInfo(), &TAlgPreTriangleSmooth::ClassInfo(),
        &TAlgPreSquareSmooth::ClassInfo(), &TAlgPreSavitzkyGolaySmooth::ClassInfo()})
    RegisterAlgParamFrame(Smoother->ClassID, CreatorOf<TFrameSmooth>());
  RegisterAlgParamFrame(TAlgTransInversion::ClassInfo().ClassID, CreatorOf<TFrameInversion>());
  RegisterAlgParamFrame(TAlgPostLinearBaseLine::ClassInfo().ClassID, CreatorOf<TFrameLinearBaseLine>());
  RegisterAlgParamFrame(TAlgPostSplineBaseLine::ClassInfo().ClassID, CreatorOf<TFrameSplineBaseLine>());
  RegisterAlgParamFrame(TAlgPostPeakParams::ClassInfo().ClassID, CreatorOf<TFramePeakParams>());
  SetAlgParamFrameFactory(CreateAlgParamFrame);
}

}  // namespace vlx
