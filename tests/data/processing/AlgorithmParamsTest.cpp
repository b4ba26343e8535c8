// Algorithm parameters without a user interface: the value-map editor, Apply and Reset with their
// validation and their change messages, Assign and cloning, ParamString and the class metadata.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

#include "ProcessingFixture.h"
#include "Recorders.h"
#include "UClassDictionary.h"
#include "UDataAlgorithmsPost.h"
#include "UDataAlgorithmsPre.h"
#include "UDataAlgorithmsTrans.h"
#include "UNumberFormat.h"

namespace vlx::test {
namespace {

// The decimal separator of the process for one test.
struct TSeparatorScope {
  // Saves the separator that is current before setting the new one, so the destructor can put it
  // back; ParamStringTable switches separators per case, and without the restore a later test
  // expecting "SD2.5" would see a comma.
  explicit TSeparatorScope(char ASeparator) : FSaved(CurrentNumberFormat().DecimalSeparator()) {
    CurrentNumberFormat().SetDecimalSeparator(ASeparator);
  }
  // Runs at the end of each loop iteration in ParamStringTable, so each case starts from the
  // separator that was current before the test.
  ~TSeparatorScope() { CurrentNumberFormat().SetDecimalSeparator(FSaved); }
  char FSaved;
};

// Creates an instance through the class metadata with no owner and hands it to a unique_ptr; the
// static_cast does not check the class, so callers pass only algorithm classes.
std::unique_ptr<TDataAlgorithm> Make(const TClassInfo& AClass) {
  return std::unique_ptr<TDataAlgorithm>(static_cast<TDataAlgorithm*>(AClass.Create(nullptr)));
}

// Builds a window smoother of type T with its width and pass count set through the setters, which
// take out-of-range values such as width -3 and zero passes, as a table case shows.
template <typename T>
std::unique_ptr<T> Window(int32_t AWidth, int32_t APasses) {
  auto A = std::make_unique<T>();
  A->SetWindowWidth(AWidth);
  A->SetPassCount(APasses);
  return A;
}

// Each algorithm prints its short name, a colon, then its parameters, with booleans as + or - and
// no colon when there are no parameters or no short name.
TEST(AlgorithmParamsTest, ParamStringTable) {
  auto Spline = [](int32_t K, double D) {
    auto A = std::make_unique<TAlgPostSplineBaseLine>();
    A->SetConjPointsNum(K);
    A->SetSplineDegree(D);
    return A;
  };
  auto Inversion = [](bool AOn) {
    auto A = std::make_unique<TAlgTransInversion>();
    A->SetIsInvertY(AOn);
    return A;
  };
  auto PeakParams = [](bool ASM, bool APCP, bool APFP) {
    auto A = std::make_unique<TAlgPostPeakParams>();
    A->SetCalcStatMoments(ASM);
    A->SetCalcPeakContourParams(APCP);
    A->SetCalcPeakFrameParams(APFP);
    return A;
  };
  auto Linear = [](bool AAuto) {
    auto A = std::make_unique<TAlgPostLinearBaseLine>();
    A->SetPointsAuto(AAuto);
    return A;
  };
  struct TCase {
    std::unique_ptr<TDataAlgorithm> Alg;
    char Separator;
    const char* Text;
  };
  // Each case owns its algorithm, so the table holds unique_ptrs; for 2 + 1/3 the double is
  // written with 15 significant digits, one 2 and fourteen 3s, giving 2.33333333333333, with the
  // separator of that case.
  TCase Cases[] = {
      {Window<TAlgPreRectangleSmooth>(3, 1), '.', "MAS: W3, P1"},
      {Linear(true), '.', "LBL: PA+"},
      {Spline(6, 2.5), '.', "SBL: CPN6, SD2.5"},
      {PeakParams(true, true, true), '.', "PPC: CSM+, CPCP+, CPFP+"},
      {Inversion(false), '.', "INV: InvY-"},
      {std::make_unique<TAlgPreSimpleCopy>(), '.', "SC"},
      {std::make_unique<TAlgPostZeroBaseLine>(), '.', "ZBL"},
      // The other kinds and values.
      {Window<TAlgPreTriangleSmooth>(5, 2), '.', "WAS: W5, P2"},
      {Window<TAlgPreSquareSmooth>(7, 1), '.', "SF: W7, P1"},
      {Window<TAlgPreSavitzkyGolaySmooth>(15, 3), '.', "SGF: W15, P3"},
      {Window<TAlgPreWindowSmooth>(-3, 0), '.', "W-3, P0"},  // no short name: no prefix, no colon
      {Linear(false), '.', "LBL: PA-"},
      {Inversion(true), '.', "INV: InvY+"},
      {PeakParams(false, true, false), '.', "PPC: CSM-, CPCP+, CPFP-"},
      // Doubles: 15 significant digits, the configured separator.
      {Spline(6, 2.5), ',', "SBL: CPN6, SD2,5"},
      {Spline(4, 2.0 + 1.0 / 3.0), '.', "SBL: CPN4, SD2.33333333333333"},
      {Spline(4, 2.0 + 1.0 / 3.0), ',', "SBL: CPN4, SD2,33333333333333"},
  };
  // The scope object sets the case's separator only for this iteration's ParamString call.
  for (const TCase& C : Cases) {
    TSeparatorScope Separator(C.Separator);
    EXPECT_EQ(C.Alg->ParamString(), C.Text);
  }
}

// Checks the display name and the default parameters of a fresh instance made from each class's
// metadata.
TEST(AlgorithmParamsTest, NamesAndDefaults) {
  struct TCase {
    const TClassInfo& Class;
    const char* Name;
    const char* Text;  // ParamString of a new instance
  } Cases[] = {
      {TAlgPreSimpleCopy::ClassInfo(), "Simple data copying", "SC"},
      {TAlgPreWindowSmooth::ClassInfo(), "TAlgPreWindowSmooth", "W3, P1"},
      {TAlgPreRectangleSmooth::ClassInfo(), "Moving average smoothing", "MAS: W3, P1"},
      {TAlgPreTriangleSmooth::ClassInfo(), "Weighted average smoothing", "WAS: W3, P1"},
      {TAlgPreSquareSmooth::ClassInfo(), "Square filter", "SF: W3, P1"},
      {TAlgPreSavitzkyGolaySmooth::ClassInfo(), "Savitzky-Golay filter", "SGF: W3, P1"},
      {TAlgTransInversion::ClassInfo(), "Data inversion", "INV: InvY-"},
      {TAlgPostZeroBaseLine::ClassInfo(), "Zero base line algorithm", "ZBL"},
      {TAlgPostLinearBaseLine::ClassInfo(), "Linear base line algorithm", "LBL: PA+"},
      {TAlgPostSplineBaseLine::ClassInfo(), "Spline base line algorithm", "SBL: CPN6, SD2.5"},
      {TAlgPostPeakParams::ClassInfo(), "Peak params calculating algorithm", "PPC: CSM+, CPCP+, CPFP+"},
  };
  // SCOPED_TRACE labels any failure with the class name, since every case runs in one test.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Class.Name);
    auto A = Make(C.Class);
    // The plain window smoother expects its class name, TAlgPreWindowSmooth, as its display name,
    // while the other classes expect a readable name.
    EXPECT_EQ(A->Name(), C.Name);
    EXPECT_EQ(A->ParamString(), C.Text);
  }
}

// Each class is found by its identifier, of the right kind, and a clone keeps class and parameters.
TEST(AlgorithmParamsTest, RegisteredByIdentifierAndCloned) {
  // Kind is the algorithm kind the class must inherit from, Base its immediate base; the four
  // named smoothers have TAlgPreWindowSmooth as base yet must still inherit from the
  // pre-processing kind.
  struct TCase {
    uint16_t ID;
    const char* ClassName;
    const TClassInfo& Kind;
    const TClassInfo* Base;
  } Cases[] = {
      {10018, "TAlgPreSimpleCopy", TDataAlgorithmPre::ClassInfo(), &TDataAlgorithmPre::ClassInfo()},
      {10032, "TAlgPreWindowSmooth", TDataAlgorithmPre::ClassInfo(), &TDataAlgorithmPre::ClassInfo()},
      {10019, "TAlgPreRectangleSmooth", TDataAlgorithmPre::ClassInfo(), &TAlgPreWindowSmooth::ClassInfo()},
      {10020, "TAlgPreTriangleSmooth", TDataAlgorithmPre::ClassInfo(), &TAlgPreWindowSmooth::ClassInfo()},
      {10021, "TAlgPreSquareSmooth", TDataAlgorithmPre::ClassInfo(), &TAlgPreWindowSmooth::ClassInfo()},
      {10034, "TAlgPreSavitzkyGolaySmooth", TDataAlgorithmPre::ClassInfo(), &TAlgPreWindowSmooth::ClassInfo()},
      {10041, "TAlgTransInversion", TDataAlgorithmTrans::ClassInfo(), &TDataAlgorithmTrans::ClassInfo()},
      {10023, "TAlgPostZeroBaseLine", TDataAlgorithmPost::ClassInfo(), &TDataAlgorithmPost::ClassInfo()},
      {10025, "TAlgPostLinearBaseLine", TDataAlgorithmPost::ClassInfo(), &TDataAlgorithmPost::ClassInfo()},
      {10031, "TAlgPostSplineBaseLine", TDataAlgorithmPost::ClassInfo(), &TDataAlgorithmPost::ClassInfo()},
      {10029, "TAlgPostPeakParams", TDataAlgorithmPost::ClassInfo(), &TDataAlgorithmPost::ClassInfo()},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.ClassName);
    // ASSERT_NE stops this test on a missing identifier, because Class is dereferenced right
    // after.
    const TClassInfo* Class = TClassDictionary::Instance().GetClassReferenceByID(C.ID);
    ASSERT_NE(Class, nullptr);
    EXPECT_EQ(Class->Name, C.ClassName);
    EXPECT_EQ(Class->Base, C.Base);
    EXPECT_TRUE(Class->InheritsFrom(C.Kind));
    auto A = Make(*Class);
    EXPECT_EQ(A->GetClassID(), C.ID);
    // Clone and original are compared by ParamString, which for default instances checks that the
    // clone shows the same parameters.
    auto Clone = CloneAlgorithm(*A);
    EXPECT_EQ(Clone->GetClassID(), C.ID);
    EXPECT_EQ(Clone->ParamString(), A->ParamString());
  }
  // A clone takes the parameters, not only the class.
  auto SG = Window<TAlgPreSavitzkyGolaySmooth>(7, 2);
  // The clone keeps the source's own type, so WindowWidth and PassCount are read without a cast;
  // non-default values show that parameters, not only the class, are carried over.
  auto Clone = CloneAlgorithmAs(*SG);
  EXPECT_EQ(Clone->GetClassID(), 10034);
  EXPECT_EQ(Clone->WindowWidth(), 7);
  EXPECT_EQ(Clone->PassCount(), 2);
}

// A value-map editor built from the smooth editor's description starts with window width 3 and
// pass count 1.
TEST(AlgorithmParamsTest, ValueMapEditor) {
  TAlgParamMap Frame(FrameSmooth);
  EXPECT_EQ(Frame.Integer("SpinEditWindowWidth"), 3);
  EXPECT_EQ(Frame.Integer("SpinEditPassCount"), 1);
  std::vector<std::string> Changed;
  // The handler records each control whose value changed; setting the same value twice yields one
  // entry.
  Frame.OnParamChange = [&](const TAlgParamControl& C) { Changed.push_back(C.Name); };
  Frame.SetInteger("SpinEditWindowWidth", 9);
  Frame.SetInteger("SpinEditWindowWidth", 9);  // the same value: no change event
  EXPECT_EQ(Changed, std::vector<std::string>{"SpinEditWindowWidth"});
  // A spin edit keeps within its limits.
  Frame.SetInteger("SpinEditWindowWidth", -3);
  EXPECT_EQ(Frame.Integer("SpinEditWindowWidth"), 3);
  Frame.SetInteger("SpinEditPassCount", std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Frame.Integer("SpinEditPassCount"), 1000000);
  // A control the editor lacks, or one of another kind.
  try {
    (void)Frame.Checked("SpinEditWindowWidth");
    // Reached only if reading a spin edit as a check box did not throw.
    ADD_FAILURE() << "a spin edit read as a check box";
  } catch (const EDataAlgorithms& E) {
    // The message names the editor, the kind of control looked for and its name.
    EXPECT_STREQ(E.what(), "Parameter editor TFrameSmooth has no check box SpinEditWindowWidth");
  }
  // Writing a control that this editor lacks throws the same error type as a wrong kind of
  // control.
  EXPECT_THROW(Frame.SetText("EditSplineDegree", "2"), EDataAlgorithms);

  TAlgParamMap Spline(FrameSplineBaseLine);
  EXPECT_EQ(Spline.Integer("SpinEditConjPointsNum"), 4);
  // The spline degree edit starts empty, while the points spin edit starts at 4.
  EXPECT_EQ(Spline.Text("EditSplineDegree"), "");
  Spline.SetText("EditSplineDegree", "2.75");
  EXPECT_EQ(Spline.Text("EditSplineDegree"), "2.75");
  TAlgParamMap Peak(FramePeakParams);
  Peak.SetChecked("CheckBoxCalcPCP", true);
  EXPECT_TRUE(Peak.Checked("CheckBoxCalcPCP"));
  EXPECT_FALSE(Peak.Checked("CheckBoxCalcSM"));
}

// Editors exist only once a factory is registered, and each algorithm creates its editor once and
// keeps it.
TEST(AlgorithmParamsTest, EditorsComeFromTheFactory) {
  TAlgPreSavitzkyGolaySmooth SG;
  TAlgPostZeroBaseLine Zero;
  // No factory registered: no editor, and Apply and Reset do nothing.
  EXPECT_EQ(SG.GetParamFrame(), nullptr);
  TOwnerRecorder Rec;
  SG.SetOnDataChange(Rec.Callback());
  SG.Apply();
  SG.Reset();
  EXPECT_TRUE(Rec.Messages.empty());

  // From the construction of Editors on, GetParamFrame returns editors, as the next assertions
  // show.
  TMapEditors Editors;
  TFrameAlgParams* Frame = SG.GetParamFrame();
  ASSERT_NE(Frame, nullptr);
  EXPECT_EQ(&Frame->Editor(), &FrameSmooth);
  // A second call returns the same frame, so the editor is created once.
  EXPECT_EQ(SG.GetParamFrame(), Frame) << "created once, owned by the algorithm";
  EXPECT_EQ(Zero.GetParamFrame(), nullptr) << "parameterless";
  EXPECT_EQ(TAlgPreSimpleCopy().GetParamFrame(), nullptr);
  TAlgPostSplineBaseLine Spline;
  ASSERT_NE(Spline.GetParamFrame(), nullptr);
  EXPECT_EQ(&Spline.GetParamFrame()->Editor(), &FrameSplineBaseLine);
}

// Apply from the editor: validation messages, values kept on failure, and the change messages.
TEST(AlgorithmParamsTest, ApplyValidatesAndBrackets) {
  // Needed so that GetParamFrame returns an editor for each case below.
  TMapEditors Editors;
  struct TCase {
    const char* Name;
    const TClassInfo& Class;
    std::function<void(TFrameAlgParams&)> Edit;  // after Reset
    const char* Error;                           // null: applied
    // In the table, each message reads class identifier, property identifier, then -1; -1 and -2
    // in the property place bracket an Apply, and the window smoothers send them under 10032, not
    // their own identifiers. The linear base line sends no bracket: property 1 once when
    // unchanged, twice when changed.
    std::vector<std::string> Messages;
    const char* Text;  // ParamString afterwards
  } Cases[] = {
      {"even window width",
       TAlgPreRectangleSmooth::ClassInfo(),
       [](TFrameAlgParams& F) { F.SetInteger("SpinEditWindowWidth", 4); },
       SAlgPreWindowWidthOdd,
       {},
       "MAS: W3, P1"},
      {"window smoother",
       TAlgPreSavitzkyGolaySmooth::ClassInfo(),
       [](TFrameAlgParams& F) {
         F.SetInteger("SpinEditWindowWidth", 7);
         F.SetInteger("SpinEditPassCount", 2);
       },
       nullptr,
       {"10032:-1:-1", "10032:-2:-1"},
       "SGF: W7, P2"},
      {"inversion",
       TAlgTransInversion::ClassInfo(),
       [](TFrameAlgParams& F) { F.SetChecked("CheckBoxYInversion", true); },
       nullptr,
       {"10041:-1:-1", "10041:-2:-1"},
       "INV: InvY+"},
      {"inversion unchanged",
       TAlgTransInversion::ClassInfo(),
       [](TFrameAlgParams&) {},
       nullptr,
       {"10041:-1:-1", "10041:-2:-1"},
       "INV: InvY-"},
      {"linear base line changed",
       TAlgPostLinearBaseLine::ClassInfo(),
       [](TFrameAlgParams& F) { F.SetChecked("CheckBoxAutoPoints", false); },
       nullptr,
       {"10025:1:-1", "10025:1:-1"},
       "LBL: PA-"},
      {"linear base line unchanged",
       TAlgPostLinearBaseLine::ClassInfo(),
       [](TFrameAlgParams&) {},
       nullptr,
       {"10025:1:-1"},
       "LBL: PA+"},
      {"spline degree 1.5",
       TAlgPostSplineBaseLine::ClassInfo(),
       [](TFrameAlgParams& F) {
         // The degree fails its range check, so the points value of 4 is not applied either:
         // ParamString still shows CPN6, and the bracket messages are still sent.
         F.SetText("EditSplineDegree", "1.5");
         F.SetInteger("SpinEditConjPointsNum", 4);
       },
       SAlgPostSplineDegreeRange,
       {"10031:-1:-1", "10031:-2:-1"},
       "SBL: CPN6, SD2.5"},
      {"spline with 5 points",
       TAlgPostSplineBaseLine::ClassInfo(),
       [](TFrameAlgParams& F) {
         // A degree of 2 passes, but 5 points fail the odd-count check, so nothing is applied.
         F.SetText("EditSplineDegree", "2");
         F.SetInteger("SpinEditConjPointsNum", 5);
       },
       SAlgPostConjPointsOdd,
       {"10031:-1:-1", "10031:-2:-1"},
       "SBL: CPN6, SD2.5"},
      {"spline degree not a number",
       TAlgPostSplineBaseLine::ClassInfo(),
       [](TFrameAlgParams& F) { F.SetText("EditSplineDegree", "2.5x"); },
       "'2.5x' is not a valid floating point value",
       {"10031:-1:-1", "10031:-2:-1"},
       "SBL: CPN6, SD2.5"},
      {"spline degree 2 with 4 points",
       TAlgPostSplineBaseLine::ClassInfo(),
       [](TFrameAlgParams& F) {
         // Both values pass, so both are applied together: CPN4, SD2.
         F.SetText("EditSplineDegree", "2");
         F.SetInteger("SpinEditConjPointsNum", 4);
       },
       nullptr,
       {"10031:-1:-1", "10031:-2:-1"},
       "SBL: CPN4, SD2"},
      {"spline degree 3",
       TAlgPostSplineBaseLine::ClassInfo(),
       [](TFrameAlgParams& F) { F.SetText("EditSplineDegree", " 3 "); },
       nullptr,
       {"10031:-1:-1", "10031:-2:-1"},
       "SBL: CPN6, SD3"},
      {"peak parameters",
       TAlgPostPeakParams::ClassInfo(),
       [](TFrameAlgParams& F) {
         // Only the flags turned off change; CPCP stays on from the defaults loaded by Reset.
         F.SetChecked("CheckBoxCalcSM", false);
         F.SetChecked("CheckBoxCalcPFP", false);
       },
       nullptr,
       {"10029:-1:-1", "10029:-2:-1"},
       "PPC: CSM-, CPCP+, CPFP-"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto A = Make(C.Class);
    // Reset loads the current parameters into the editor, so each Edit starts from the defaults.
    A->Reset();
    ASSERT_NE(A->GetParamFrame(), nullptr);
    C.Edit(*A->GetParamFrame());
    TOwnerRecorder Rec;
    // The recorder is attached after the edits, so only messages sent by Apply are checked.
    A->SetOnDataChange(Rec.Callback());
    if (C.Error) {
      try {
        A->Apply();
        ADD_FAILURE() << "applied";
      } catch (const EVelorixError& E) {
        EXPECT_STREQ(E.what(), C.Error);
      }
    } else {
      A->Apply();
    }
    // The even-width case expects no messages at all, while failed spline cases still expect the
    // bracket pair.
    EXPECT_EQ(Rec.Messages, C.Messages);
    EXPECT_EQ(A->ParamString(), C.Text);
  }
}

// Reset writes parameters into the editor in the current number format, and Apply reads them back
// in the same format.
TEST(AlgorithmParamsTest, ResetShowsTheParameters) {
  TMapEditors Editors;
  TAlgPostSplineBaseLine Spline;
  Spline.SetConjPointsNum(8);
  Spline.SetSplineDegree(2.25);
  {
    TSeparatorScope Separator(',');
    // With a comma separator, 2.25 is shown as "2,25", and Apply parses it back to exactly 2.25.
    Spline.Reset();
    EXPECT_EQ(Spline.GetParamFrame()->Text("EditSplineDegree"), "2,25");
    // Applied back in the same format, nothing changes.
    Spline.Apply();
    EXPECT_EQ(Spline.SplineDegree(), 2.25);
  }
  // The integer spin edit does not depend on the separator, so it is read after the scope has
  // ended.
  EXPECT_EQ(Spline.GetParamFrame()->Integer("SpinEditConjPointsNum"), 8);

  // A document may hold values the editor cannot show: the spin edit shows its nearest limit.
  TAlgPreTriangleSmooth Triangle;
  // Width -3 and zero passes lie below the spin edits' minima, so Reset shows 3 and 1.
  Triangle.SetWindowWidth(-3);
  Triangle.SetPassCount(0);
  Triangle.Reset();
  EXPECT_EQ(Triangle.GetParamFrame()->Integer("SpinEditWindowWidth"), 3);
  EXPECT_EQ(Triangle.GetParamFrame()->Integer("SpinEditPassCount"), 1);

  TAlgPostPeakParams Peak;
  // Each check box mirrors one flag: with only the contour flag off, only CheckBoxCalcPCP is
  // unchecked.
  Peak.SetCalcPeakContourParams(false);
  Peak.Reset();
  TFrameAlgParams& F = *Peak.GetParamFrame();
  EXPECT_TRUE(F.Checked("CheckBoxCalcSM"));
  EXPECT_FALSE(F.Checked("CheckBoxCalcPCP"));
  EXPECT_TRUE(F.Checked("CheckBoxCalcPFP"));
  TAlgTransInversion Inversion;
  Inversion.SetIsInvertY(true);
  Inversion.Reset();
  EXPECT_TRUE(Inversion.GetParamFrame()->Checked("CheckBoxYInversion"));
  TAlgPostLinearBaseLine Linear;
  // A new linear base line has PointsAuto set, so its box shows checked.
  Linear.Reset();
  EXPECT_TRUE(Linear.GetParamFrame()->Checked("CheckBoxAutoPoints"));
}

TEST(AlgorithmParamsTest, AssignAcrossWindowSmoothers) {
  auto Square = Window<TAlgPreSquareSmooth>(9, 3);
  auto Rectangle = Window<TAlgPreRectangleSmooth>(3, 1);
  TOwnerRecorder Rec;
  Rectangle->SetOnDataChange(Rec.Callback());
  // Assign copies the width and pass count but keeps the receiver's class, and sends the bracket
  // pair under the window smoother identifier 10032.
  Rectangle->Assign(*Square);
  EXPECT_EQ(Rectangle->WindowWidth(), 9);
  EXPECT_EQ(Rectangle->PassCount(), 3);
  EXPECT_EQ(Rectangle->GetClassID(), 10019) << "the parameters move, not the class";
  EXPECT_EQ(Rec.Messages, (std::vector<std::string>{"10032:-1:-1", "10032:-2:-1"}));
  // Equal values: nothing is sent. Another kind of algorithm: ignored.
  Rectangle->Assign(*Square);
  TAlgTransInversion Inversion;
  Rectangle->Assign(Inversion);
  EXPECT_EQ(Rec.Messages.size(), 2u);
  // The base class takes any window smoother, and gives to any.
  TAlgPreWindowSmooth Base;
  // The base class accepts a subclass's parameters, and a subclass accepts them back: the
  // Savitzky-Golay instance ends with W9, P3.
  Base.Assign(*Square);
  EXPECT_EQ(Base.ParamString(), "W9, P3");
  auto SG = Window<TAlgPreSavitzkyGolaySmooth>(5, 1);
  SG->Assign(Base);
  EXPECT_EQ(SG->ParamString(), "SGF: W9, P3");

  // Spline and peak parameters bracket even when nothing differs; linear goes through its setter.
  TAlgPostSplineBaseLine S1, S2;
  TOwnerRecorder SplineRec;
  S1.SetOnDataChange(SplineRec.Callback());
  // Two default splines are equal, yet Assign still sends the bracket pair.
  S1.Assign(S2);
  EXPECT_EQ(SplineRec.Messages, (std::vector<std::string>{"10031:-1:-1", "10031:-2:-1"}));
  TAlgPostPeakParams P1, P2;
  P2.SetCalcStatMoments(false);
  TOwnerRecorder PeakRec;
  P1.SetOnDataChange(PeakRec.Callback());
  P1.Assign(P2);
  EXPECT_FALSE(P1.CalcStatMoments());
  EXPECT_EQ(PeakRec.Messages, (std::vector<std::string>{"10029:-1:-1", "10029:-2:-1"}));
  TAlgPostLinearBaseLine L1, L2;
  L2.SetPointsAuto(false);
  TOwnerRecorder LinearRec;
  L1.SetOnDataChange(LinearRec.Callback());
  // The first Assign changes PointsAuto through its setter and sends one message; the second finds
  // the value equal and sends none.
  L1.Assign(L2);
  L1.Assign(L2);
  EXPECT_EQ(LinearRec.Messages, (std::vector<std::string>{"10025:1:-1"}));
}

// Setters send their property identifier under the identifier of the class level that declares
// the messages: 10032 for every window smoother.
TEST(AlgorithmParamsTest, SettersSendTheirPropertyIdentifier) {
  auto SG = std::make_unique<TAlgPreSavitzkyGolaySmooth>();
  TOwnerRecorder Rec;
  SG->SetOnDataChange(Rec.Callback());
  // The second SetWindowWidth(5) finds the value equal and sends nothing; width is property 1 and
  // pass count property 2 under 10032.
  SG->SetWindowWidth(5);
  SG->SetWindowWidth(5);
  SG->SetPassCount(4);
  TAlgPostSplineBaseLine Spline;
  Spline.SetOnDataChange(Rec.Callback());
  // Two NaN degrees in a row send one message, so the setter treats NaN as equal to NaN; degree is
  // property 2 and points property 1 under 10031.
  Spline.SetSplineDegree(std::numeric_limits<double>::quiet_NaN());
  Spline.SetSplineDegree(std::numeric_limits<double>::quiet_NaN());
  Spline.SetConjPointsNum(8);
  EXPECT_EQ(Rec.Messages, (std::vector<std::string>{"10032:1:-1", "10032:2:-1", "10031:2:-1", "10031:1:-1"}));
}

}  // namespace
}  // namespace vlx::test
