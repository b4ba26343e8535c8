/*
 * Drives the algorithm inspector window the way a user would: rows are opened, entries are chosen
 * in ComboBoxAlgs, parameter frames are edited, and Apply, Apply All, Reset and the problems
 * button are pressed. Each test then checks what the document, the undo manager and the prompter
 * hold. The fixture resets the options and QSettings and installs the frame factory and a new undo
 * manager. Open makes a document current and sets its active object before the form is built and
 * given a GlobalUpdate. Document changes only mark the form as NeedUpdate, so tests call Idle to
 * get the rebuild that the idle run would do. DescribeAlgorithms turns the whole document's
 * algorithms into lines, so a test can compare the whole document before and after an action.
 */
#include "UAlgorithmsForm.h"

#include "DocFixture.h"
#include "ScreenshotSupport.h"
#include "ScriptedPrompter.h"
#include "UAlgParamFrames.h"
#include "UDataAlgorithmsPost.h"
#include "UDataAlgorithmsPre.h"
#include "UDataAlgorithmsTrans.h"
#include "UQtUtils.h"
#include "USmooth.h"
#include "UUndoManager.h"
#include "UVelorixOptions.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vlx::test {
namespace {

// The row order used throughout. WindowSettings indexes its caption and entry tables by the row
// value itself, in this same order.
constexpr TAlgType AllRows[] = {atWholeSmoothing, atTransformation, atSmoothing, atBaseLine, atPeakParams};

// What every algorithm of the document is, in one line per owner; curve zones also say whether
// their base line is an instance of their own.
std::vector<std::string> DescribeAlgorithms(TDataStore& ADoc) {
  // An owner with no algorithm shows as "-", so a missing algorithm reads differently from any
  // ParamString.
  auto Text = [](const TDataAlgorithm* A) { return A ? A->ParamString() : std::string("-"); };
  std::vector<std::string> Lines;
  const TDataAlgorithmPreList& Whole = *ADoc.ExpSource()->AlgorithmsPreList();
  // Only the first whole-curve smoother is described; lines[0] is always this "whole" line, so
  // lines[1] is the first zone.
  Lines.push_back("whole: " + (Whole.Count() ? Text(Whole.Items(0)) : std::string("-")));
  for (int Z = 0; Z < ADoc.Zones()->Count(); ++Z) {
    TDataZone& Zone = *ADoc.Zones()->Items(Z);
    const TDataAlgorithmPreList& Pre = *Zone.AlgorithmsPreList();
    // Only the zone's first smoothing is listed, and ", smoothed source" is added when the zone
    // uses the smoothed source instead.
    Lines.push_back(Zone.Name() + ": trans " + Text(Zone.AlgTrans()) + ", smoothing " +
                    (Pre.Count() ? Text(Pre.Items(0)) : std::string("-")) +
                    (Zone.UseSmoothedSource() ? ", smoothed source" : ""));
    for (int E = 0; E < Zone.ExpZoneList()->Count(); ++E) {
      TDataExpZone& EZ = *Zone.ExpZoneList()->Items(E);
      Lines.push_back("  " + EZ.Name() + ": " + Text(EZ.AlgBaseLine()) + ", " + Text(EZ.AlgPeakParams()));
      TDataCurveZoneList& Curves = *EZ.CurvesZone();
      // Starting at -1 lists the average before the curves, so the line order is average, curve 1,
      // curve 2 and so on.
      for (int C = -1; C < Curves.Count(); ++C) {
        TDataCurveZone& CZ = C < 0 ? *Curves.CurveAverage() : *Curves.Items(C);
        Lines.push_back("    " + CZ.Name() + ": " + Text(CZ.AlgBaseLine()) + ", " + Text(CZ.AlgPeakParams()));
      }
    }
  }
  return Lines;
}

class AlgorithmInspectorTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Dropping the options instance and clearing QSettings means a test that changes an option,
    // such as AutoClearSelection, does not carry it into the next test.
    TVelorixOptions::Release();
    QSettings().clear();
    InstallAlgParamFrames();
    // A new undo manager for each test, so undo counts and the last comment come from this test
    // only.
    SetUndoManager(std::make_unique<TUndoManager>());
  }

  void TearDown() override {
    // The form goes first, before the document, undo manager and factory it was built against are
    // cleared.
    Form.reset();
    SetDataStore(nullptr);
    SetUndoManager(nullptr);
    SetAlgParamFrameFactory(nullptr);
    TVelorixOptions::Release();
    QSettings().clear();
  }

  // The document becomes the current one, shown by a new window with AActive active.
  void Open(std::unique_ptr<TDataStore> ADoc, std::function<TDataObject*(TDataStore&)> AActive) {
    // The previous form is dropped before SetDataStore replaces the document it showed.
    Form.reset();
    ADoc->SetMultiZoneSelection(true);
    SetDataStore(std::move(ADoc));
    // Set before the form exists, so the form's first GlobalUpdate already sees the active object.
    // A null AActive leaves the document's own active object in place.
    if (AActive) Doc().SetActiveObject(AActive(Doc()));
    Form = std::make_unique<TAlgorithmInspectorForm>();
    Form->resize(300, 700);
    Form->show();
    Form->GlobalUpdate();
  }
  // Zones of 2 and 1 curves in two experiments, on 20 points.
  void OpenTwoZones(std::function<TDataObject*(TDataStore&)> AActive) {
    // Each zone then holds two experiment zones, with 2 and 1 curve zones plus an average each: 5
    // curve zones per zone and 10 in all.
    Open(MakeDocument({2, 1}, 20, {{2, 9}, {10, 17}}), std::move(AActive));
  }

  TDataStore& Doc() const { return *CurrentDataStore(); }
  TFrameAlgInspector& Row(TAlgType ARow) const { return *Form->Frame(ARow); }
  QString Params(TAlgType ARow) const { return Row(ARow).PanelParams->text(); }
  bool ApplyEnabled(TAlgType ARow) const { return Row(ARow).BitBtnApply->isEnabled(); }

  // The user opens the row's editing panel and picks the entry carrying ACode.
  void Choose(TAlgType ARow, int ACode) const {
    TFrameAlgInspector& F = Row(ARow);
    // The combo box sits in the row's editing panel, so the row is opened first if it is closed;
    // an open row is left as it is.
    if (!F.AlgsOpen()) F.SpeedButtonAlgOpen->click();
    // Entries are found by their code, not by position. The codes seen in these tests are
    // AlgStatusNone, AlgStatusSmoothedSource, and 0, 1, 2 and so on for the prototypes in list
    // order.
    const int Index = F.ComboBoxAlgs->findData(ACode);
    // An ASSERT inside a helper only leaves the helper, so the calling test goes on after the
    // failure is recorded.
    ASSERT_GE(Index, 0) << "no entry " << ACode;
    F.ComboBoxAlgs->setCurrentIndex(Index);
  }
  // The chosen prototype's editor frame, as its class.
  template <class T>
  T& Editor(TAlgType ARow) const {
    // The row's ParamFrame is the editor of the prototype now chosen, so it changes when the
    // choice changes.
    auto* F = dynamic_cast<T*>(Row(ARow).ParamFrame());
    EXPECT_NE(F, nullptr);
    return *F;
  }
  // What the idle run does after document changes: one rebuild when something marked the window.
  void Idle() const { Form->IdleHandler(); }

  int UndoCount() const { return UndoManager()->Count(); }
  // The comment of the newest undo state, or an empty string when there is none.
  std::string LastComment() const {
    TUndoManager& M = *UndoManager();
    return M.Count() ? M.GetComment(M.Count() - 1) : std::string();
  }

  // Records the messages the form reports, and answers its dialogs through OnExecDialog.
  TPrompterScope Prompter;
  std::unique_ptr<TAlgorithmInspectorForm> Form;
};

// Every curve zone of the experiment zone, then its average.
void ForEachOf(TDataExpZone& AExpZone, const std::function<void(TDataCurveZone&)>& AWork) {
  TDataCurveZoneList& Curves = *AExpZone.CurvesZone();
  for (int C = 0; C < Curves.Count(); ++C) AWork(*Curves.Items(C));
  AWork(*Curves.CurveAverage());
}

// Choosers for the active object, passed to Open.
TDataObject* ZoneList(TDataStore& ADoc) { return ADoc.Zones(); }
TDataObject* FirstZone(TDataStore& ADoc) { return ADoc.Zones()->Items(0); }
TDataObject* ExpList(TDataStore& ADoc) { return ADoc.ExpSource(); }

TEST_F(AlgorithmInspectorTest, WindowSettings) {
  Open(MakeDocument({1}, 10, {}), nullptr);
  EXPECT_EQ(Form->objectName(), QStringLiteral("AlgorithmInspectorForm"));
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Algorithm Inspector"));
  EXPECT_FALSE(Form->ViewMenu()->menuAction()->isVisible());
  EXPECT_EQ(Form->MinTrackSizeWidth(), 280);
  EXPECT_EQ(Form->MinTrackSizeHeight(), 230);
  EXPECT_EQ(Form->MaxTrackSizeWidth(), 300);
  const char* Captions[] = {"Whole curves smoothing", "Transformation", "Smoothing", "Baseline", "Peak Parameters"};
  // The combo box texts for each row, in the order of AllRows.
  const std::vector<QString> Entries[] = {
      {"None", "Moving average smoothing", "Weighted average smoothing", "Square filter", "Savitzky-Golay filter"},
      {"None", "Data inversion"},
      {"None", "Smoothed source", "Moving average smoothing", "Weighted average smoothing", "Square filter",
       "Savitzky-Golay filter"},
      {"None", "Zero base line algorithm", "Linear base line algorithm", "Spline base line algorithm"},
      {"None", "Peak params calculating algorithm"}};
  for (TAlgType R : AllRows) {
    SCOPED_TRACE(Captions[R]);
    TFrameAlgInspector& F = Row(R);
    EXPECT_EQ(F.PanelName->text().toStdString(), Captions[R]);
    std::vector<QString> Shown;
    for (int I = 0; I < F.ComboBoxAlgs->count(); ++I) Shown.push_back(F.ComboBoxAlgs->itemText(I));
    EXPECT_EQ(Shown, Entries[R]);
    // Every row starts closed.
    EXPECT_FALSE(F.AlgsOpen());
    EXPECT_STREQ(F.GlyphName(), SAlgDownGlyph);
    EXPECT_EQ(F.SpeedButtonAlgOpen->toolTip(), QStringLiteral("Open parameters"));
    // A click on the glyph button opens the row, and the glyph and tooltip switch to their "hide"
    // forms.
    F.SpeedButtonAlgOpen->click();
    EXPECT_TRUE(F.AlgsOpen());
    EXPECT_STREQ(F.GlyphName(), SAlgUpGlyph);
    EXPECT_EQ(F.SpeedButtonAlgOpen->toolTip(), QStringLiteral("Hide parameters"));
  }
  // Without an active object no row is shown.
  for (TAlgType R : AllRows) EXPECT_FALSE(Form->RowVisible(R));
  EXPECT_TRUE(Form->InfoText().isEmpty());

  // In the main window's area the frame offers no minimising or maximising.
  QMdiArea Area;
  // A second form, attached to an MDI area, so that the window flags of its sub-window can be
  // checked.
  auto Attached = std::make_unique<TAlgorithmInspectorForm>();
  Attached->AttachTo(&Area);
  ASSERT_NE(Attached->SubWindow(), nullptr);
  const Qt::WindowFlags Flags = Attached->SubWindow()->windowFlags();
  EXPECT_FALSE(Flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(Flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(Flags & Qt::WindowSystemMenuHint);
  Attached.release();  // the area owns the sub-window, and the sub-window the form
}

TEST_F(AlgorithmInspectorTest, NewZoneShowsNoneAndItsProblems) {
  auto Doc0 = MakeDocument({1}, 10, {{2, 7}});
  // With average-only off and the document recalculated, each curve zone is computed and reports
  // its own missing base line.
  Doc0->SetAverageOnly(false);
  Doc0->RecalculateDocument();
  Open(std::move(Doc0), FirstZone);
  // The active object is a zone, so the whole-curve row, which belongs to the experiments, is
  // hidden.
  EXPECT_FALSE(Form->RowVisible(atWholeSmoothing));
  for (TAlgType R : {atTransformation, atSmoothing, atBaseLine, atPeakParams}) {
    SCOPED_TRACE(TAlgorithmInspectorForm::RowCaption(R));
    EXPECT_TRUE(Form->RowVisible(R));
    EXPECT_EQ(Params(R), QStringLiteral("None"));
    EXPECT_STREQ(Row(R).CheckImageName(), SNoneCheckImage);
    EXPECT_EQ(Row(R).SelectedCode(), AlgStatusNone);
    EXPECT_EQ(Form->ResetIndex(R), AlgStatusNone);
    EXPECT_FALSE(Row(R).ParamChanged());
    EXPECT_FALSE(Row(R).BitBtnReset->isEnabled());
    // Nothing is selected: nothing to apply to.
    EXPECT_FALSE(ApplyEnabled(R));
  }
  // With no row able to apply, Apply All is hidden as well.
  EXPECT_TRUE(Form->BitBtnApplyAll->isHidden());
  EXPECT_TRUE(Form->ErrorsList().contains(
      QStringLiteral("Zone 1, Experiment 1, Curve 1: BaseLine->Algorithm was not specified")))
      << Form->ErrorsList().join('\n').toStdString();
  // Each curve zone once, the average included.
  EXPECT_EQ(Form->ErrorsList().size(), 2) << Form->ErrorsList().join('\n').toStdString();
  EXPECT_FALSE(Form->ButtonProblems->isHidden());

  QString Message, Memo;
  QSize Size;
  // The dialog is not shown: the hook reads its widgets and returns mrOk as if the user had
  // confirmed.
  Prompter->OnExecDialog = [&](QDialog& ADialog) {
    Message = ADialog.findChild<QLabel*>(QStringLiteral("Message"))->text();
    auto* M = ADialog.findChild<QPlainTextEdit*>(QStringLiteral("ProblemsMemo"));
    Memo = M->toPlainText();
    EXPECT_TRUE(M->isReadOnly());
    EXPECT_EQ(M->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(M->geometry(), QRect(10, 60, 480, 250));
    Size = ADialog.size();
    return int(mrOk);
  };
  Form->ButtonProblems->click();
  EXPECT_EQ(Message, QStringLiteral("The following problem(s) detected: "));
  EXPECT_EQ(Memo, Form->ErrorsList().join('\n'));
  EXPECT_EQ(Size, QSize(500, 350));
}

TEST_F(AlgorithmInspectorTest, LinearBaseLineAppliedToEverything) {
  OpenTwoZones(ZoneList);
  // Selecting the experiment list selects every curve. Idle is needed because the selection change
  // only marks the form.
  Doc().ExpSource()->SetSelected(csChecked);
  Idle();
  ASSERT_TRUE(ApplyEnabled(atBaseLine));
  const int UndoBefore = UndoCount();

  // Code 1 is the linear base line: the entries after "None" are coded 0 for zero, 1 for linear
  // and 2 for spline.
  Choose(atBaseLine, 1);
  EXPECT_EQ(Form->AIndex(atBaseLine), 1);
  auto& Frame = Editor<TFrameLinearBaseLine>(atBaseLine);
  EXPECT_TRUE(Frame.CheckBoxAutoPoints->isChecked());
  // Auto points starts checked, so this click turns it off; the ParamString "LBL: PA-" below
  // reflects it.
  Frame.CheckBoxAutoPoints->click();
  EXPECT_TRUE(Row(atBaseLine).ParamChanged());
  EXPECT_TRUE(Row(atBaseLine).BitBtnReset->isEnabled());
  Row(atBaseLine).BitBtnApply->click();

  EXPECT_TRUE(Prompter->Messages.empty());
  const TDataAlgorithm* Proto = Form->Prototype(atBaseLine, 1);
  // Seeded with the prototype, and insert().second is false for a duplicate. Every experiment zone
  // and every curve zone must therefore hold a distinct instance, and none of them may be the
  // prototype.
  std::set<const TDataAlgorithm*> Instances{Proto};
  int CurveZones = 0;
  for (int Z = 0; Z < Doc().Zones()->Count(); ++Z) {
    TDataExpZoneList& ExpZones = *Doc().Zones()->Items(Z)->ExpZoneList();
    for (int E = 0; E < ExpZones.Count(); ++E) {
      TDataExpZone& EZ = *ExpZones.Items(E);
      ASSERT_NE(EZ.AlgBaseLine(), nullptr);
      EXPECT_TRUE(Instances.insert(EZ.AlgBaseLine()).second);
      TDataCurveZoneList& Curves = *EZ.CurvesZone();
      for (int C = -1; C < Curves.Count(); ++C) {
        TDataCurveZone& CZ = C < 0 ? *Curves.CurveAverage() : *Curves.Items(C);
        ASSERT_NE(CZ.AlgBaseLine(), nullptr);
        EXPECT_EQ(CZ.AlgBaseLine()->GetClassID(), 10025);
        EXPECT_EQ(CZ.AlgBaseLine()->ParamString(), "LBL: PA-");
        // Its own instance, and recomputed with it: a base line of as many points as its curve.
        EXPECT_TRUE(Instances.insert(CZ.AlgBaseLine()).second);
        EXPECT_NE(CZ.ErrorState(), etAlgBaseLine) << CZ.ErrorMessage();
        EXPECT_GT(CZ.CurveZoneBase()->Count(), 0);
        ++CurveZones;
      }
    }
  }
  EXPECT_EQ(CurveZones, 10);  // 2 zones x (3 curves + 2 averages)
  EXPECT_FALSE(Row(atBaseLine).ParamChanged());
  EXPECT_EQ(Form->ResetIndex(atBaseLine), 1);
  // The whole Apply is one undo state, whatever the number of owners it changed.
  EXPECT_EQ(UndoCount(), UndoBefore + 1);
  EXPECT_EQ(LastComment(), "Algorithm Inspector: Baseline.Apply pressed");
  // With the default options, a successful Apply clears the selection;
  // AutoClearSelectionOffKeepsTheSelection checks the other case.
  EXPECT_EQ(Doc().ExpSource()->Selected(), csUnchecked);
  // The document's changes bring the rebuild; with the selection cleared nothing is left to apply to.
  EXPECT_TRUE(Form->NeedUpdate());
  Idle();
  EXPECT_EQ(Params(atBaseLine), QStringLiteral("LBL: PA-"));
  EXPECT_EQ(Row(atBaseLine).PanelParams->toolTip(), QStringLiteral("Linear base line algorithm"));
  EXPECT_STREQ(Row(atBaseLine).CheckImageName(), SNormalCheckImage);
  EXPECT_FALSE(ApplyEnabled(atBaseLine));
}

// Zones with smoothers of different widths: the row cannot show one, and Apply waits for a choice.
TEST_F(AlgorithmInspectorTest, DifferentSmoothersShowDiffers) {
  auto Doc0 = MakeDocument({2, 1}, 20, {{2, 9}, {10, 17}});
  for (int Z = 0; Z < 2; ++Z) {
    auto Smoother = std::make_unique<TAlgPreRectangleSmooth>();
    // Widths 3 and 5 in the two zones cannot be shown as one value.
    Smoother->SetWindowWidth(Z == 0 ? 3 : 5);
    Doc0->Zones()->Items(Z)->AlgorithmsPreList()->AddOwned(std::move(Smoother));
  }
  Doc0->ExpSource()->SetSelected(csChecked);
  Open(std::move(Doc0), ZoneList);

  TFrameAlgInspector& F = Row(atSmoothing);
  EXPECT_EQ(Params(atSmoothing), QStringLiteral("Differs"));
  EXPECT_STREQ(F.CheckImageName(), SMultiCheckImage);
  // Index -1: no entry is chosen, which keeps Apply disabled.
  EXPECT_EQ(F.ComboBoxAlgs->currentIndex(), -1);
  EXPECT_EQ(Form->ResetIndex(atSmoothing), AlgStatusDiffers);
  EXPECT_FALSE(ApplyEnabled(atSmoothing));
  // The other rows agree ("None") and have targets.
  EXPECT_TRUE(ApplyEnabled(atBaseLine));
  EXPECT_FALSE(Form->BitBtnApplyAll->isHidden());

  // Code 0, the moving average, chosen on top of "Differs", gives both zones the same smoother of
  // width 7.
  Choose(atSmoothing, 0);
  EXPECT_TRUE(ApplyEnabled(atSmoothing));
  EXPECT_TRUE(F.ParamChanged());
  Editor<TFrameSmooth>(atSmoothing).SpinEditWindowWidth->setValue(7);
  F.BitBtnApply->click();
  EXPECT_TRUE(Prompter->Messages.empty());
  for (int Z = 0; Z < 2; ++Z) {
    TDataAlgorithmPreList& List = *Doc().Zones()->Items(Z)->AlgorithmsPreList();
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List.Items(0)->ParamString(), "MAS: W7, P1");
  }
  EXPECT_EQ(LastComment(), "Algorithm Inspector: Smoothing.Apply pressed");
  Idle();
  EXPECT_EQ(Params(atSmoothing), QStringLiteral("MAS: W7, P1"));
}

// The codes of the smoothing row: "None" and "Smoothed source" drop the zone's own smoothing.
TEST_F(AlgorithmInspectorTest, SmoothingRowCodes) {
  struct TCase {
    int Code;
    const char* Zone;    // DescribeAlgorithms' line of zone 1 afterwards
    const char* Shown;   // the row afterwards
    const char* Image;
  };
  // The square filter is code 2; moving average, weighted average, square filter and
  // Savitzky-Golay are coded 0 to 3.
  const TCase Cases[] = {
      {AlgStatusSmoothedSource, "Zone 1: trans -, smoothing -, smoothed source", "Smoothed source", SNormalCheckImage},
      {AlgStatusNone, "Zone 1: trans -, smoothing -", "None", SNoneCheckImage},
      {2, "Zone 1: trans -, smoothing SF: W3, P1", "SF: W3, P1", SNormalCheckImage},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Shown);
    // A new document for each case, each zone starting with a weighted average of the default
    // width 3.
    auto Doc0 = MakeDocument({1}, 20, {{2, 12}});
    Doc0->Zones()->Items(0)->AlgorithmsPreList()->AddOwned(std::make_unique<TAlgPreTriangleSmooth>());
    Doc0->ExpSource()->SetSelected(csChecked);
    Open(std::move(Doc0), FirstZone);
    EXPECT_EQ(Params(atSmoothing), QStringLiteral("WAS: W3, P1"));
    Choose(atSmoothing, C.Code);
    Row(atSmoothing).BitBtnApply->click();
    // Element [1] is zone 1's line, since element [0] is the whole-curve line.
    EXPECT_EQ(DescribeAlgorithms(Doc())[1], C.Zone);
    Idle();
    EXPECT_EQ(Params(atSmoothing).toStdString(), C.Shown);
    EXPECT_STREQ(Row(atSmoothing).CheckImageName(), C.Image);
    EXPECT_EQ(Row(atSmoothing).SelectedCode(), C.Code);
  }
}

// A Savitzky-Golay filter is shown, edited and applied as itself, not as some window smoother.
TEST_F(AlgorithmInspectorTest, SavitzkyGolayKeepsItsClass) {
  auto Doc0 = MakeDocument({2}, 30, {{2, 25}});
  auto Filter = std::make_unique<TAlgPreSavitzkyGolaySmooth>();
  Filter->SetWindowWidth(5);
  const TDataAlgorithm* Original = Filter.get();
  Doc0->Zones()->Items(0)->AlgorithmsPreList()->AddOwned(std::move(Filter));
  Doc0->ExpSource()->SetSelected(csChecked);
  Open(std::move(Doc0), FirstZone);

  // The filter the document had is replaced by a new one.
  TDataLink Watch;
  // The link watches the document's filter; its DataSource turning null later shows that this
  // object was freed when Apply replaced it.
  Watch.SetDataSource(const_cast<TDataAlgorithm*>(Original));
  TFrameAlgInspector& F = Row(atSmoothing);
  EXPECT_EQ(Params(atSmoothing), QStringLiteral("SGF: W5, P1"));
  EXPECT_EQ(F.PanelParams->toolTip(), QStringLiteral("Savitzky-Golay filter"));
  EXPECT_EQ(F.ComboBoxAlgs->currentText(), QStringLiteral("Savitzky-Golay filter"));
  // Savitzky-Golay is code 3, so the row resets to that entry.
  EXPECT_EQ(Form->ResetIndex(atSmoothing), 3);
  EXPECT_EQ(Form->Prototype(atSmoothing, 3)->GetClassID(), 10034);
  EXPECT_EQ(Form->Prototype(atSmoothing, 3)->ParamString(), "SGF: W5, P1");
  F.SpeedButtonAlgOpen->click();
  auto& Smooth = Editor<TFrameSmooth>(atSmoothing);
  EXPECT_EQ(Smooth.SpinEditWindowWidth->value(), 5);

  // An edit, then Reset (Escape in the editing panel): the document's values are back.
  Smooth.SpinEditWindowWidth->setValue(9);
  EXPECT_TRUE(F.ParamChanged());
  // Escape in the editor acts as Reset: the edit to 9 is undone and the row no longer counts as
  // changed.
  QTest::keyClick(Smooth.SpinEditWindowWidth, Qt::Key_Escape);
  EXPECT_FALSE(F.ParamChanged());
  EXPECT_FALSE(F.BitBtnReset->isEnabled());
  EXPECT_EQ(Smooth.SpinEditWindowWidth->value(), 5);

  // Choosing another entry drops the edits of the one left.
  Smooth.SpinEditWindowWidth->setValue(11);
  // Leaving entry 3 drops the edit to 11, so the Savitzky-Golay frame shows the document's 5
  // again. Coming back to entry 3 leaves nothing changed.
  Choose(atSmoothing, 0);
  EXPECT_EQ(Smooth.SpinEditWindowWidth->value(), 5);
  Choose(atSmoothing, 3);
  EXPECT_FALSE(F.ParamChanged());

  // Return in the editing panel applies.
  const int UndoBefore = UndoCount();
  // Return applies even with no edits; the values stay the same but the object is new, as Watch
  // shows below.
  QTest::keyClick(Smooth.SpinEditWindowWidth, Qt::Key_Return);
  EXPECT_EQ(UndoCount(), UndoBefore + 1);
  TDataAlgorithmPreList& List = *Doc().Zones()->Items(0)->AlgorithmsPreList();
  ASSERT_EQ(List.Count(), 1);
  EXPECT_EQ(List.Items(0)->GetClassID(), 10034);
  EXPECT_EQ(List.Items(0)->ParamString(), "SGF: W5, P1");
  EXPECT_EQ(Watch.DataSource(), nullptr);
  Idle();
  EXPECT_EQ(Params(atSmoothing), QStringLiteral("SGF: W5, P1"));
}

// Invalid parameters: the message, and nothing else - no document change, no undo state, the
// selection and the row's edits kept.
TEST_F(AlgorithmInspectorTest, InvalidParametersChangeNothing) {
  struct TCase {
    const char* Title;
    TAlgType Row;
    int Code;
    std::function<void(TFrameAlgParams&)> Edit;
    const char* Message;
  };
  const TCase Cases[] = {
      {"even window width", atSmoothing, 1,
       [](TFrameAlgParams& F) { dynamic_cast<TFrameSmooth&>(F).SpinEditWindowWidth->setValue(4); },
       "Integer parameter \"window width\" must be odd!"},
      {"spline degree", atBaseLine, 2,
       [](TFrameAlgParams& F) { dynamic_cast<TFrameSplineBaseLine&>(F).EditSplineDegree->setText("1.5"); },
       "Degree of spline must be in range from 2 to 3"},
      {"odd conjunction points", atBaseLine, 2,
       [](TFrameAlgParams& F) {
         auto& S = dynamic_cast<TFrameSplineBaseLine&>(F);
         S.EditSplineDegree->setText("2");
         S.SpinEditConjPointsNum->setValue(5);
       },
       "Conjuction points number must not be odd"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Title);
    // The prompter belongs to the fixture and lasts across the loop, so the messages are cleared
    // for each case.
    Prompter->Messages.clear();
    // Open replaces both the form and the document, so every case starts from the same fresh
    // state.
    OpenTwoZones(ZoneList);
    Doc().ExpSource()->SetSelected(csChecked);
    Idle();
    const std::vector<std::string> Before = DescribeAlgorithms(Doc());
    const int UndoBefore = UndoCount();
    Choose(C.Row, C.Code);
    C.Edit(*Row(C.Row).ParamFrame());
    Row(C.Row).BitBtnApply->click();
    ASSERT_EQ(Prompter->Messages.size(), 1u);
    EXPECT_EQ(Prompter->Messages[0].Text.toStdString(), C.Message);
    EXPECT_EQ(Prompter->Messages[0].Type, TMsgDlgType::mtError);
    // The whole document's description must be unchanged, not just the row's own target.
    EXPECT_EQ(DescribeAlgorithms(Doc()), Before);
    EXPECT_EQ(UndoCount(), UndoBefore);
    EXPECT_EQ(Doc().ExpSource()->Selected(), csChecked);
    EXPECT_TRUE(Row(C.Row).ParamChanged());
    EXPECT_EQ(Row(C.Row).SelectedCode(), C.Code);
  }
}

// Apply All: every applicable row in turn, one undo state; a row that fails says why and the
// others still apply.
TEST_F(AlgorithmInspectorTest, ApplyAllGivesOneUndoState) {
  OpenTwoZones(ZoneList);
  Doc().ExpSource()->SetSelected(csChecked);
  Idle();
  const int UndoBefore = UndoCount();
  // Moving average and zero base line, both valid, applied together.
  Choose(atSmoothing, 0);
  Choose(atBaseLine, 0);
  ASSERT_FALSE(Form->BitBtnApplyAll->isHidden());
  Form->BitBtnApplyAll->click();
  EXPECT_TRUE(Prompter->Messages.empty());
  EXPECT_EQ(UndoCount(), UndoBefore + 1);
  EXPECT_EQ(LastComment(), "Algorithm Inspector: Apply all pressed");
  const std::vector<std::string> Lines = DescribeAlgorithms(Doc());
  EXPECT_EQ(Lines[1], "Zone 1: trans -, smoothing MAS: W3, P1");
  // Element [2] is zone 1's first experiment zone: base line ZBL, and no peak parameters.
  EXPECT_EQ(Lines[2], "  Experiment 1: ZBL, -");
  EXPECT_EQ(Doc().ExpSource()->Selected(), csUnchecked);

  // Now with a smoothing the editor refuses.
  Doc().ExpSource()->SetSelected(csChecked);
  Idle();
  // A square filter with even width 6 fails, while the linear base line chosen next still applies.
  Choose(atSmoothing, 2);
  Editor<TFrameSmooth>(atSmoothing).SpinEditWindowWidth->setValue(6);
  Choose(atBaseLine, 1);
  Form->BitBtnApplyAll->click();
  ASSERT_EQ(Prompter->Texts(), std::vector<QString>{QString::fromUtf8(SAlgPreWindowWidthOdd)});
  // The partly failed Apply All still adds exactly one undo state: two in all since UndoBefore.
  EXPECT_EQ(UndoCount(), UndoBefore + 2);
  EXPECT_EQ(LastComment(), "Algorithm Inspector: Apply all pressed");
  const std::vector<std::string> After = DescribeAlgorithms(Doc());
  // The zone keeps the smoother applied in the first half, which shows the refused smoothing
  // changed nothing.
  EXPECT_EQ(After[1], "Zone 1: trans -, smoothing MAS: W3, P1");
  // The linear prototype's auto points is still checked, hence "PA+".
  EXPECT_EQ(After[2], "  Experiment 1: LBL: PA+, -");
}

TEST_F(AlgorithmInspectorTest, AutoClearSelectionOffKeepsTheSelection) {
  // Set before Open; SetUp's Release and QSettings clear keep this setting out of other tests.
  TVelorixOptions::Instance().SetAutoClearSelection(false);
  OpenTwoZones(ZoneList);
  Doc().ExpSource()->SetSelected(csChecked);
  Idle();
  Choose(atPeakParams, 0);
  Row(atPeakParams).BitBtnApply->click();
  // Code 0 on the peak row gives the defaults, all three checked; the base line stays "-".
  EXPECT_EQ(DescribeAlgorithms(Doc())[2], "  Experiment 1: -, PPC: CSM+, CPCP+, CPFP+");
  EXPECT_EQ(Doc().ExpSource()->Selected(), csChecked);
}

// The whole-curve row: shown for the experiments; applied to every curve, and zones that use the
// smoothed source follow. A smoothing that fails on the curves is shown, and what was applied is
// remembered.
TEST_F(AlgorithmInspectorTest, WholeCurveSmoothing) {
  // An empty document: with no experiments even the whole-curve row stays hidden.
  Open(MakeDocument({}, 10, {}), ExpList);
  for (TAlgType R : AllRows) EXPECT_FALSE(Form->RowVisible(R));

  auto Doc0 = MakeDocument({2, 1}, 10, {{1, 8}});
  // Zone 1 follows the smoothed source, so it is recomputed from the whole-curve smoothing applied
  // below.
  Doc0->Zones()->Items(0)->SetUseSmoothedSource(true);
  Open(std::move(Doc0), ExpList);
  for (TAlgType R : AllRows) EXPECT_EQ(Form->RowVisible(R), R == atWholeSmoothing);
  EXPECT_EQ(Params(atWholeSmoothing), QStringLiteral("None"));
  EXPECT_FALSE(ApplyEnabled(atWholeSmoothing));
  Doc().ExpSource()->SetSelected(csChecked);
  Idle();
  // Apply is only enabled once something is selected.
  EXPECT_TRUE(ApplyEnabled(atWholeSmoothing));

  Choose(atWholeSmoothing, 1);
  Row(atWholeSmoothing).BitBtnApply->click();
  EXPECT_TRUE(Prompter->Messages.empty());
  EXPECT_EQ(DescribeAlgorithms(Doc())[0], "whole: WAS: W3, P1");
  for (int E = 0; E < Doc().ExpSource()->Count(); ++E) {
    TDataCurveSourceList& Curves = *Doc().ExpSource()->Items(E)->CurvesSource();
    for (int C = 0; C < Curves.Count(); ++C) {
      ASSERT_EQ(Curves.Items(C)->AlgorithmsPreList()->Count(), 1);
      // Each source curve holds its smoothing and a smoothed result of all 10 points.
      EXPECT_EQ(Curves.Items(C)->CurvePre()->Count(), 10);
    }
  }
  EXPECT_EQ(LastComment(), "Algorithm Inspector: Whole curves smoothing.Apply pressed");
  Idle();
  EXPECT_EQ(Params(atWholeSmoothing), QStringLiteral("WAS: W3, P1"));

  // A window wider than the curves.
  Doc().ExpSource()->SetSelected(csChecked);
  Idle();
  const int UndoBefore = UndoCount();
  Choose(atWholeSmoothing, 0);
  // Width 11 is wider than the 10 points of each curve.
  Editor<TFrameSmooth>(atWholeSmoothing).SpinEditWindowWidth->setValue(11);
  Row(atWholeSmoothing).BitBtnApply->click();
  ASSERT_EQ(Prompter->Messages.size(), 1u);
  EXPECT_EQ(Prompter->Messages[0].Text, QString::fromLatin1(SSmoothKernelTooBig));
  EXPECT_EQ(Prompter->Messages[0].Type, TMsgDlgType::mtError);
  // The refused smoothing is still stored and gets its own undo state. The row shows "MAS: W11,
  // P1" after the rebuild.
  EXPECT_EQ(DescribeAlgorithms(Doc())[0], "whole: MAS: W11, P1");
  EXPECT_EQ(UndoCount(), UndoBefore + 1);
  EXPECT_EQ(LastComment(), "Algorithm Inspector: Whole curves smoothing.Apply pressed");
  Idle();
  EXPECT_EQ(Params(atWholeSmoothing), QStringLiteral("MAS: W11, P1"));
}

// The info line names what the window applies to and counts the selected curves.
TEST_F(AlgorithmInspectorTest, InfoLine) {
  struct TCase {
    const char* Text;
    std::function<TDataObject*(TDataStore&)> Active;
  };
  // The first zone's second experiment zone, which holds one curve.
  auto CurveZone = [](TDataStore& D) { return D.Zones()->Items(0)->ExpZoneList()->Items(1)->CurvesZone()->Items(0); };
  const TCase Cases[] = {
      {"Whole curves, selected 2 curves", ExpList},
      {"Whole curves, Experiment 2, selected 2 curves", [](TDataStore& D) { return D.ExpSource()->Items(1); }},
      {"Whole curves, Experiment 1, Curve 2, selected 2 curves",
       [](TDataStore& D) { return D.ExpSource()->Items(0)->CurvesSource()->Items(1); }},
      {"Zones, selected 2 curves", ZoneList},
      {"Zone 2, selected 2 curves", [](TDataStore& D) { return D.Zones()->Items(1); }},
      {"Zone 1, Experiment 2, selected 2 curves", [](TDataStore& D) { return D.Zones()->Items(0)->ExpZoneList()->Items(1); }},
      {"Zone 1, Experiment 2, Curve 1, selected 2 curves", CurveZone},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    auto Doc0 = MakeDocument({2, 1}, 20, {{2, 9}, {10, 17}});
    Doc0->SetAverageOnly(false);
    Open(std::move(Doc0), C.Active);
    // Two curve zones selected: the first zone's experiment zone of one curve (its curve and average).
    Doc().Zones()->Items(0)->ExpZoneList()->Items(1)->SetSelected(csChecked);
    Idle();
    EXPECT_EQ(Form->InfoText().toStdString(), C.Text);
  }
  // Too wide for the label: the beginning goes, the whole text is the hint.
  Form->resize(280, 700);
  // A label too narrow for the text forces the elided form.
  Form->LabelInfo->setFixedWidth(120);
  Form->UpdateInfo();
  EXPECT_TRUE(Form->LabelInfo->text().startsWith(QStringLiteral("...")));
  // The label text is "..." followed by as many characters from the end of InfoText as fit.
  EXPECT_TRUE(QStringLiteral("...") + Form->InfoText().right(Form->LabelInfo->text().size() - 3) ==
              Form->LabelInfo->text());
  EXPECT_EQ(Form->LabelInfo->toolTip(), Form->InfoText());
}

// Objects that go away mark the window; until the rebuild, counts and problems read only what is
// still there.
TEST_F(AlgorithmInspectorTest, FreedObjectsAreNotRead) {
  OpenTwoZones(ZoneList);
  Doc().ExpSource()->SetSelected(csChecked);
  Idle();
  EXPECT_FALSE(Form->NeedUpdate());
  // Deleting the second zone marks the form. The calls below run before any rebuild and must read
  // only the objects that still exist.
  Doc().Zones()->Delete(1);
  EXPECT_TRUE(Form->NeedUpdate());
  Form->UpdateInfo();
  Form->UpdateProblems();
  EXPECT_EQ(Form->SelectedCurvesCount(), 2);
  Idle();
  EXPECT_EQ(Form->InfoText(), QStringLiteral("Zones, selected 2 curves"));
  // The document goes as a whole.
  SetDataStore(nullptr);
  EXPECT_TRUE(Form->NeedUpdate());
  Form->UpdateInfo();
  Form->UpdateProblems();
  Idle();
  for (TAlgType R : AllRows) EXPECT_FALSE(Form->RowVisible(R));
}

// The rows follow the active object: a zone's experiment zone shows its own base line.
TEST_F(AlgorithmInspectorTest, RowsFollowTheActiveObject) {
  auto Doc0 = MakeDocument({1, 1}, 20, {{2, 12}});
  // Of the zone's two experiment zones, only the second gets a zero base line, so the zone-list
  // view shows "Differs".
  Doc0->Zones()->Items(0)->ExpZoneList()->Items(1)->SetAlgBaseLine(std::make_unique<TAlgPostZeroBaseLine>());
  Open(std::move(Doc0), ZoneList);
  EXPECT_EQ(Params(atBaseLine), QStringLiteral("Differs"));
  Doc().SetActiveObject(Doc().Zones()->Items(0)->ExpZoneList()->Items(1));
  EXPECT_TRUE(Form->NeedUpdate());
  Idle();
  EXPECT_EQ(Params(atBaseLine), QStringLiteral("ZBL"));
  EXPECT_EQ(Row(atBaseLine).ComboBoxAlgs->currentText(), QStringLiteral("Zero base line algorithm"));
  // A curve zone is seen through its experiment zone.
  Doc().SetActiveObject(Doc().Zones()->Items(0)->ExpZoneList()->Items(0)->CurvesZone()->Items(0));
  Idle();
  EXPECT_EQ(Params(atBaseLine), QStringLiteral("None"));
  // Unprocessed experiment zones show nothing.
  Doc().Zones()->Items(0)->ExpZoneList()->Items(0)->SetProcessed(csUnchecked);
  Idle();
  EXPECT_EQ(Params(atBaseLine), QStringLiteral("Not processed"));
  EXPECT_EQ(Row(atBaseLine).ComboBoxAlgs->currentIndex(), -1);
  EXPECT_FALSE(ApplyEnabled(atBaseLine));
}

// A prototype's editor created only when it is first chosen shows the prototype's values.
TEST_F(AlgorithmInspectorTest, LateEditorsShowThePrototypes) {
  // Without the factory, the form's prototypes are built with no editors; the factory is installed
  // only after Open.
  SetAlgParamFrameFactory(nullptr);
  OpenTwoZones(ZoneList);
  InstallAlgParamFrames();
  // Choosing the spline base line creates its editor now, filled from the prototype: degree 2.5
  // and 6 conjunction points.
  Choose(atBaseLine, 2);
  auto& Spline = Editor<TFrameSplineBaseLine>(atBaseLine);
  EXPECT_EQ(Spline.EditSplineDegree->text(), QStringLiteral("2.5"));
  EXPECT_EQ(Spline.SpinEditConjPointsNum->value(), 6);
  // Changed, because the entry chosen differs from the row's reset entry, "None".
  EXPECT_TRUE(Row(atBaseLine).ParamChanged());
}

// "None" in the base line row takes the base line from the selected experiment zones and their
// curve zones, which then say so.
TEST_F(AlgorithmInspectorTest, NoBaseLine) {
  auto Doc0 = MakeDocument({2}, 20, {{2, 12}});
  Doc0->SetAverageOnly(false);
  Doc0->Zones()->Items(0)->ExpZoneList()->Items(0)->SetAlgBaseLine(std::make_unique<TAlgPostLinearBaseLine>());
  // Recalculated so that each curve zone has a computed base line before "None" takes it away.
  Doc0->RecalculateDocument();
  Doc0->ExpSource()->SetSelected(csChecked);
  Open(std::move(Doc0), FirstZone);
  EXPECT_EQ(Params(atBaseLine), QStringLiteral("LBL: PA+"));
  Choose(atBaseLine, AlgStatusNone);
  Row(atBaseLine).BitBtnApply->click();
  TDataExpZone& EZ = *Doc().Zones()->Items(0)->ExpZoneList()->Items(0);
  EXPECT_EQ(EZ.AlgBaseLine(), nullptr);
  ForEachOf(EZ, [](TDataCurveZone& CZ) {
    EXPECT_EQ(CZ.AlgBaseLine(), nullptr) << CZ.Name();
    // Each curve zone, the average included, reports the base line as not specified.
    EXPECT_EQ(CZ.ErrorState(), etAlgBaseLine) << CZ.Name();
    EXPECT_EQ(CZ.ErrorMessage(), SDataCurvesAlgNotSpecified) << CZ.Name();
  });
  Idle();
  EXPECT_EQ(Params(atBaseLine), QStringLiteral("None"));
}

// The problems listed are those of the curve zones in view.
TEST_F(AlgorithmInspectorTest, ProblemsInScope) {
  struct TCase {
    const char* Title;
    std::function<TDataObject*(TDataStore&)> Active;
    int Lines;
  };
  // Line counts follow the curve zones in view: 10 for the zone list, 5 for a zone, 3 for an
  // experiment zone of 2 curves, and 2 for the one-curve experiment zone reached through its curve
  // zone. The experiment list has no curve zones.
  const TCase Cases[] = {
      {"zone list", ZoneList, 10},
      {"zone", [](TDataStore& D) { return D.Zones()->Items(1); }, 5},
      {"experiment zone", [](TDataStore& D) { return D.Zones()->Items(0)->ExpZoneList()->Items(0); }, 3},
      {"curve zone: its experiment zone",
       [](TDataStore& D) { return D.Zones()->Items(0)->ExpZoneList()->Items(1)->CurvesZone()->Items(0); }, 2},
      {"experiment list", ExpList, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Title);
    auto Doc0 = MakeDocument({2, 1}, 20, {{2, 9}, {10, 17}});
    Doc0->SetAverageOnly(false);
    Doc0->RecalculateDocument();
    Open(std::move(Doc0), C.Active);
    EXPECT_EQ(Form->ErrorsList().size(), C.Lines) << Form->ErrorsList().join('\n').toStdString();
    for (const QString& Line : Form->ErrorsList())
      EXPECT_TRUE(Line.endsWith(QStringLiteral(": BaseLine->Algorithm was not specified"))) << Line.toStdString();
    // The problems button is shown only when there is at least one problem.
    EXPECT_EQ(Form->ButtonProblems->isHidden(), C.Lines == 0);
  }
}

// The processed example document as a user sees it, rendered for people to look at.
TEST_F(AlgorithmInspectorTest, Screenshot) {
  std::unique_ptr<TDataStore> Example =
      TDataStore::ReadFromFile(VLX_SOURCE_DIR "/examples/example.vlx", false);
  ASSERT_GT(Example->Zones()->Count(), 0);
  Example->RecalculateDocument();
  Open(std::move(Example), FirstZone);
  Doc().Zones()->Items(0)->SetSelected(csChecked);
  Idle();
  Row(atSmoothing).SpeedButtonAlgOpen->click();
  Row(atBaseLine).SpeedButtonAlgOpen->click();
  Form->resize(300, 760);
  // Several rounds of event processing let the resized layout and the opened rows settle before
  // the grab.
  for (int I = 0; I < 5; ++I) QCoreApplication::processEvents();
  SaveScreenshot(Form->grab().toImage(), QStringLiteral("algorithms-window"));
}

}  // namespace
}  // namespace vlx::test
