/*
 * Checks that the parameter frames made by InstallAlgParamFrames are Qt widgets built from their
 * editor descriptions, and that values pass correctly between them, the user and the algorithms.
 * SetUp installs the frame factory and TearDown clears it, so every frame in these tests is built
 * while the factory is set. TChangeRecorder hooks a frame's OnParamChange, and the tests compare
 * its log to tell writes made through the TFrameAlgParams setters from changes made on the
 * widgets. The cases go from each frame's shape and initial values, through writes, read-back,
 * clamping and unknown controls, to Apply and Reset on real algorithms.
 */
#include "UAlgParamFrames.h"

#include "UDataAlgorithmsPost.h"
#include "UDataAlgorithmsPre.h"
#include "UDataAlgorithmsTrans.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vlx::test {
namespace {

class AlgParamFramesTest : public ::testing::Test {
protected:
  // Installed before each test so that ParamFrame() on any algorithm built in the test has a
  // factory to create its frame from.
  void SetUp() override { InstallAlgParamFrames(); }
  // Clearing the factory keeps this suite's installation from reaching later tests that build
  // algorithms without frames.
  void TearDown() override { SetAlgParamFrameFactory(nullptr); }
};

// The control names a user changes and what each change reported, in order.
struct TChangeRecorder {
  // The lambda captures this, so the recorder must outlive every change made to the frame; each
  // test keeps both in one block. The assignment replaces any handler the frame already had.
  explicit TChangeRecorder(TFrameAlgParams& AFrame) {
    AFrame.OnParamChange = [this](const TAlgParamControl& AControl) { Changes.emplace_back(AControl.Name); };
  }
  // In the order the callbacks arrived; a setter write that also reported would show up here and
  // break the equality checks.
  std::vector<std::string> Changes;
};

// One row of the table below: SCOPED_TRACE prints Title, and Make builds a new algorithm for each
// case so that each case gets its own frame.
struct TFrameCase {
  const char* Title;
  std::function<std::unique_ptr<TDataAlgorithm>()> Make;
  const char* FrameName;  // the editor description's name; null for none
};

// Every algorithm class gets the frame of its own editor description, each window smoother its
// own instance; parameterless classes get none.
TEST_F(AlgParamFramesTest, EveryClassGetsTheFrameOfItsDescription) {
  // The five window smoothers all expect the TFrameSmooth description, while simple copy and zero
  // base line expect no frame at all.
  const TFrameCase Cases[] = {
      {"moving average", [] { return std::make_unique<TAlgPreRectangleSmooth>(); }, "TFrameSmooth"},
      {"weighted average", [] { return std::make_unique<TAlgPreTriangleSmooth>(); }, "TFrameSmooth"},
      {"square filter", [] { return std::make_unique<TAlgPreSquareSmooth>(); }, "TFrameSmooth"},
      {"Savitzky-Golay", [] { return std::make_unique<TAlgPreSavitzkyGolaySmooth>(); }, "TFrameSmooth"},
      {"window smoother base", [] { return std::make_unique<TAlgPreWindowSmooth>(); }, "TFrameSmooth"},
      {"inversion", [] { return std::make_unique<TAlgTransInversion>(); }, "TFrameInversion"},
      {"linear base line", [] { return std::make_unique<TAlgPostLinearBaseLine>(); }, "TFrameLinearBaseLine"},
      {"spline base line", [] { return std::make_unique<TAlgPostSplineBaseLine>(); }, "TFrameSplineBaseLine"},
      {"peak parameters", [] { return std::make_unique<TAlgPostPeakParams>(); }, "TFramePeakParams"},
      {"simple copy", [] { return std::make_unique<TAlgPreSimpleCopy>(); }, nullptr},
      {"zero base line", [] { return std::make_unique<TAlgPostZeroBaseLine>(); }, nullptr},
  };
  for (const TFrameCase& C : Cases) {
    SCOPED_TRACE(C.Title);
    std::unique_ptr<TDataAlgorithm> Alg = C.Make();
    TFrameAlgParams* Frame = Alg->ParamFrame();
    if (!C.FrameName) {
      EXPECT_EQ(Frame, nullptr);
      continue;
    }
    ASSERT_NE(Frame, nullptr);
    // Compared by address: the frame must hold the very description object the algorithm exposes,
    // not an equal copy of it.
    EXPECT_EQ(&Frame->Editor(), Alg->ParamEditor());
    EXPECT_STREQ(Frame->Editor().Name, C.FrameName);
    // ParamFrame returns the abstract interface; this cast confirms that the installed factory
    // built the Qt implementation, which is what gives access to the widgets.
    auto* Widget = dynamic_cast<TFrameAlgParamsWidget*>(Frame);
    ASSERT_NE(Widget, nullptr);
    EXPECT_EQ(Widget->objectName().toStdString(), C.FrameName);
    // The group box caption comes from the description's GroupCaption.
    EXPECT_EQ(Widget->GroupBox()->title().toStdString(), Frame->Editor().GroupCaption);
    // Each control: its widget of the right kind, with its caption.
    for (const TAlgParamControl& Control : Frame->Editor().Controls) {
      // Controls are found by name, and each widget's objectName must be that same name, so code
      // that looks controls up by name reaches the same widgets.
      QWidget* W = Widget->ControlWidget(Control.Name);
      ASSERT_NE(W, nullptr) << Control.Name;
      EXPECT_EQ(W->objectName().toStdString(), Control.Name);
      switch (Control.Kind) {
        // Range and step come from the description, so the limits checked in
        // SpinEditsClampToTheirLimits live in the description and not in the frames.
        case TAlgParamControlKind::ckSpinEdit: {
          auto* Spin = qobject_cast<QSpinBox*>(W);
          ASSERT_NE(Spin, nullptr) << Control.Name;
          EXPECT_EQ(Spin->minimum(), Control.MinValue);
          EXPECT_EQ(Spin->maximum(), Control.MaxValue);
          EXPECT_EQ(Spin->singleStep(), Control.Increment);
          break;
        }
        // A check box shows its own caption as its text, so it needs no separate label; that is
        // why the buddy check below skips it.
        case TAlgParamControlKind::ckCheckBox:
          ASSERT_NE(qobject_cast<QCheckBox*>(W), nullptr) << Control.Name;
          EXPECT_EQ(qobject_cast<QCheckBox*>(W)->text().toStdString(), Control.Caption);
          break;
        case TAlgParamControlKind::ckEdit: ASSERT_NE(qobject_cast<QLineEdit*>(W), nullptr) << Control.Name; break;
      }
      // Every other control must have some QLabel in the frame whose buddy is that widget.
      // Labelled stays true once a match is found.
      if (Control.Kind != TAlgParamControlKind::ckCheckBox) {
        bool Labelled = false;
        for (const QLabel* L : Widget->findChildren<QLabel*>()) Labelled = Labelled || L->buddy() == W;
        EXPECT_TRUE(Labelled) << Control.Name;
      }
    }
  }
}

// Frames built straight from their classes, with no algorithm, must already show the description's
// values: width 3, one pass, 4 conjunction points, an empty spline degree and CalcSM off.
TEST_F(AlgParamFramesTest, FramesStartAtTheDescribedInitialValues) {
  TFrameSmooth Smooth;
  EXPECT_EQ(Smooth.SpinEditWindowWidth->value(), 3);
  EXPECT_EQ(Smooth.SpinEditPassCount->value(), 1);
  TFrameSplineBaseLine Spline;
  EXPECT_EQ(Spline.SpinEditConjPointsNum->value(), 4);
  EXPECT_TRUE(Spline.EditSplineDegree->text().isEmpty());
  TFramePeakParams Peak;
  EXPECT_FALSE(Peak.CheckBoxCalcSM->isChecked());
}

// Values written through TFrameAlgParams show in the widgets and read back; the program's writes are
// silent, the user's changes are reported with the control that changed.
TEST_F(AlgParamFramesTest, ControlsWrittenAndReadBack) {
  {
    TFrameSmooth F;
    TChangeRecorder Recorder(F);
    // Writes through the setters, which must not reach the recorder; only the setValue call on the
    // widget below counts as a user change.
    F.SetInteger("SpinEditWindowWidth", 7);
    F.SetInteger("SpinEditPassCount", 4);
    EXPECT_EQ(F.SpinEditWindowWidth->value(), 7);
    EXPECT_EQ(F.SpinEditPassCount->value(), 4);
    F.SpinEditPassCount->setValue(9);
    EXPECT_EQ(F.Integer("SpinEditWindowWidth"), 7);
    EXPECT_EQ(F.Integer("SpinEditPassCount"), 9);
    EXPECT_EQ(Recorder.Changes, std::vector<std::string>{"SpinEditPassCount"});
  }
  {
    TFrameInversion F;
    TChangeRecorder Recorder(F);
    F.SetChecked("CheckBoxYInversion", true);
    EXPECT_TRUE(F.CheckBoxYInversion->isChecked());
    // The setter left the box checked, so this click turns it off, and that change is the one that
    // is reported.
    F.CheckBoxYInversion->click();
    EXPECT_FALSE(F.Checked("CheckBoxYInversion"));
    EXPECT_EQ(Recorder.Changes, std::vector<std::string>{"CheckBoxYInversion"});
  }
  {
    TFrameLinearBaseLine F;
    TChangeRecorder Recorder(F);
    // A setter write on its own: it shows in the widget and in Checked, and the recorder stays
    // empty.
    F.SetChecked("CheckBoxAutoPoints", true);
    EXPECT_TRUE(F.Checked("CheckBoxAutoPoints"));
    EXPECT_TRUE(F.CheckBoxAutoPoints->isChecked());
    EXPECT_TRUE(Recorder.Changes.empty());
  }
  {
    TFrameSplineBaseLine F;
    TChangeRecorder Recorder(F);
    F.SetInteger("SpinEditConjPointsNum", 8);
    F.SetText("EditSplineDegree", "2.5");
    EXPECT_EQ(F.SpinEditConjPointsNum->value(), 8);
    EXPECT_EQ(F.EditSplineDegree->text(), QStringLiteral("2.5"));
    // The widget changes are reported in the order they happen, the text edit first and then the
    // spin box.
    F.EditSplineDegree->setText(QStringLiteral("2.75"));
    F.SpinEditConjPointsNum->setValue(10);
    EXPECT_EQ(F.Text("EditSplineDegree"), "2.75");
    EXPECT_EQ(F.Integer("SpinEditConjPointsNum"), 10);
    EXPECT_EQ(Recorder.Changes, (std::vector<std::string>{"EditSplineDegree", "SpinEditConjPointsNum"}));
  }
  {
    TFramePeakParams F;
    TChangeRecorder Recorder(F);
    // PCP is neither written nor checked here, so it starts unchecked on a new frame, and only the
    // click on it is reported.
    F.SetChecked("CheckBoxCalcSM", true);
    F.SetChecked("CheckBoxCalcPFP", true);
    EXPECT_TRUE(F.Checked("CheckBoxCalcSM"));
    EXPECT_FALSE(F.Checked("CheckBoxCalcPCP"));
    EXPECT_TRUE(F.CheckBoxCalcPFP->isChecked());
    F.CheckBoxCalcPCP->click();
    EXPECT_TRUE(F.Checked("CheckBoxCalcPCP"));
    EXPECT_EQ(Recorder.Changes, std::vector<std::string>{"CheckBoxCalcPCP"});
  }
}

// Each case writes a value outside the limits and expects the nearest limit back. For example,
// width 1 gives 3, width 2000000 gives 1000000, pass counts 0 and -5 give 1, and 2 conjunction
// points give 4.
TEST_F(AlgParamFramesTest, SpinEditsClampToTheirLimits) {
  struct TCase {
    const char* Control;
    int32_t Written;
    int32_t Read;
  };
  TFrameSmooth Smooth;
  TFrameSplineBaseLine Spline;
  const std::pair<TFrameAlgParamsWidget*, TCase> Cases[] = {
      {&Smooth, {"SpinEditWindowWidth", 1, 3}},
      {&Smooth, {"SpinEditWindowWidth", 2000000, 1000000}},
      {&Smooth, {"SpinEditPassCount", 0, 1}},
      {&Smooth, {"SpinEditPassCount", -5, 1}},
      {&Spline, {"SpinEditConjPointsNum", 2, 4}},
      {&Spline, {"SpinEditConjPointsNum", 1000001, 1000000}},
  };
  for (const auto& [Frame, C] : Cases) {
    // Labels each failure with its write, for example "SpinEditPassCount := -5".
    SCOPED_TRACE(std::string(C.Control) + " := " + std::to_string(C.Written));
    Frame->SetInteger(C.Control, C.Written);
    EXPECT_EQ(Frame->Integer(C.Control), C.Read);
    EXPECT_EQ(qobject_cast<QSpinBox*>(Frame->ControlWidget(C.Control))->value(), C.Read);
    // The user cannot go past the limits either.
    qobject_cast<QSpinBox*>(Frame->ControlWidget(C.Control))->setValue(C.Written);
    EXPECT_EQ(Frame->Integer(C.Control), C.Read);
  }
  // The window width steps by two, from one odd width to the next.
  Smooth.SetInteger("SpinEditWindowWidth", 5);
  // stepUp moves by the spin box's singleStep: 5 + 2 = 7.
  Smooth.SpinEditWindowWidth->stepUp();
  EXPECT_EQ(Smooth.Integer("SpinEditWindowWidth"), 7);
}

TEST_F(AlgParamFramesTest, AControlTheFrameLacksIsAnError) {
  TFrameSmooth F;
  // The control exists but is a spin box, so the lookup checks the kind of control as well as its
  // name. The second call asks for a control that only the spline frame has.
  EXPECT_THROW(F.Checked("SpinEditWindowWidth"), EDataAlgorithms);
  EXPECT_THROW(F.SetText("EditSplineDegree", "2"), EDataAlgorithms);
}

// The algorithms read and write their parameters through the Qt frames as through any editor.
TEST_F(AlgParamFramesTest, AlgorithmsApplyAndResetThroughTheFrames) {
  TAlgPreSavitzkyGolaySmooth Smoother;
  // Reset pushes the algorithm's width of 9 into the frame, and Apply later reads the widgets back
  // into the algorithm.
  Smoother.SetWindowWidth(9);
  Smoother.Reset();
  auto& Smooth = dynamic_cast<TFrameSmooth&>(*Smoother.ParamFrame());
  EXPECT_EQ(Smooth.SpinEditWindowWidth->value(), 9);
  Smooth.SpinEditWindowWidth->setValue(11);
  Smooth.SpinEditPassCount->setValue(2);
  Smoother.Apply();
  EXPECT_EQ(Smoother.ParamString(), "SGF: W11, P2");
  Smooth.SpinEditWindowWidth->setValue(12);
  // A try block rather than EXPECT_THROW, so that the message can be compared with
  // SAlgPreWindowWidthOdd.
  try {
    Smoother.Apply();
    ADD_FAILURE() << "an even width was taken";
  } catch (const EDataAlgorithmsPre& E) {
    EXPECT_STREQ(E.what(), SAlgPreWindowWidthOdd);
  }
  // The failed Apply with width 12 left the width applied before it, 11.
  EXPECT_EQ(Smoother.WindowWidth(), 11);

  TAlgPostSplineBaseLine Spline;
  Spline.Reset();
  auto& SplineFrame = dynamic_cast<TFrameSplineBaseLine&>(*Spline.ParamFrame());
  // After Reset the frame shows the algorithm's 6 conjunction points, not the 4 that a bare frame
  // starts with.
  EXPECT_EQ(SplineFrame.SpinEditConjPointsNum->value(), 6);
  SplineFrame.SpinEditConjPointsNum->setValue(8);
  SplineFrame.EditSplineDegree->setText(QStringLiteral("3"));
  Spline.Apply();
  EXPECT_EQ(Spline.ParamString(), "SBL: CPN8, SD3");

  TAlgPostPeakParams Peak;
  Peak.Reset();
  auto& PeakFrame = dynamic_cast<TFramePeakParams&>(*Peak.ParamFrame());
  // The algorithm's defaults have PCP checked, unlike a bare frame; one click clears it, which
  // gives CPCP- after Apply.
  EXPECT_TRUE(PeakFrame.CheckBoxCalcPCP->isChecked());
  PeakFrame.CheckBoxCalcPCP->click();
  Peak.Apply();
  EXPECT_EQ(Peak.ParamString(), "PPC: CSM+, CPCP-, CPFP+");
}

}  // namespace
}  // namespace vlx::test
