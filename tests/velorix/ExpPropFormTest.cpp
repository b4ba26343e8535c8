/*
 * Exercises the experiment properties dialog against stores built by the shared support helpers.
 * Each test binds a TExpPropForm to one experiment through SetExp and then reads back one of two
 * grids: PropGrid, which holds the parameter values, or SourseGrid, which holds the curve points.
 * The editing test runs the dialog through ShowExpProperties instead, under a TPrompterScope. Its
 * OnExecDialog callback takes the place of the modal loop, drives the shown form and returns the
 * modal result. The tests also cover clipboard copy, the disabled look of an empty experiment and
 * live updates from the document while the form is open.
 */
#include "PropDialogsSupport.h"
#include "ScriptedPrompter.h"
#include "UDataCurves.h"
#include "UDataExps.h"
#include "UExpPropForm.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

namespace vlx::test {
namespace {

// A float and a string declaration; their five fields come back joined by slashes in the expected
// hints, and Label's empty unit shows as an empty field, as in "Label/Sample//string/abc".
const std::vector<TDeclSpec> TwoDecls = {{"Temp", "Temperature", "K", vtFloat, "20"},
                                         {"Label", "Sample", "", vtString, "abc"}};

// A document whose first experiment has the given values for the two declarations.
std::unique_ptr<TDataStore> MakeValueDocument(int ACurves, int APoints) {
  // The list holds one entry per experiment, so this makes two experiments, the first with ACurves
  // curves and the second with one.
  auto Store = MakeDocument({ACurves, 1}, APoints, {});
  AddDecls(*Store, TwoDecls);
  TDataParamValueList& Values = *Store->ExpSource()->Items(0)->ParamValueList();
  // Index 0 is Temp and index 1 is Label, in the order of TwoDecls.
  Values.Items(0)->Value()->SetAsString("36.6");
  Values.Items(1)->Value()->SetAsString("blood");
  // Marking the store saved lets the editing test see that OK clears the flag while Cancel leaves
  // it set.
  Store->SetDataSaved(true);
  return Store;
}

// Curves of the given point counts, X = 0.1 * i + curve, Y = 1000.25 + i, added past the grid check.
void AddCurves(TDataExp& AExp, const std::vector<int>& ACounts) {
  for (size_t K = 0; K < ACounts.size(); ++K) {
    auto Curve = std::make_unique<TDataCurveSource>();
    std::vector<double> X, Y;
    for (int I = 0; I < ACounts[K]; ++I) {
      // Curve K starts at x = K, so for K = 1 and I = 2 this gives X = 1.2 and Y = 1002.25.
      X.push_back(0.1 * I + double(K));
      Y.push_back(1000.25 + I);
    }
    Curve->CurveSource()->SetValues(X, Y);
    // The pointer is released so the unique_ptr does not delete the curve once it sits in the
    // experiment's list.
    static_cast<TDataObjectList*>(AExp.CurvesSource())->Add(Curve.release());
  }
}

TEST(ExpPropForm, ShowsTheValuesWithTheirHintsUnderTheExperimentsName) {
  auto Store = MakeValueDocument(1, 3);
  TDataExp& Exp = *Store->ExpSource()->Items(0);
  Exp.SetName("Blank");
  TExpPropForm Form;
  Form.SetExp(&Exp);
  // The title is the experiment's name followed by " properties".
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Blank properties"));
  TPropGrid& Grid = *Form.PropGrid;
  ASSERT_EQ(Grid.RowCount(), 2);
  ASSERT_EQ(Grid.ColCount(), 2);
  EXPECT_EQ(RowTexts(Grid, 0), (std::vector<QString>{"Temp", "36.6"}));
  EXPECT_EQ(RowTexts(Grid, 1), (std::vector<QString>{"Label", "blood"}));
  EXPECT_TRUE(Grid.isEnabled());
  EXPECT_EQ(Form.PropGridHint(0), QStringLiteral("Temp/Temperature/K/float/20"));
  EXPECT_EQ(Form.PropGridHint(1), QStringLiteral("Label/Sample//string/abc"));
  // A row index past the last declaration gives an empty hint instead of failing.
  EXPECT_EQ(Form.PropGridHint(2), QString());
  // Both columns of a row show that row's declaration hint.
  for (int C = 0; C < 2; ++C) EXPECT_EQ(Grid.CellHint(C, 1), Form.PropGridHint(1));
}

TEST(ExpPropForm, CurvesOfThreeAndFivePointsGiveFourColumnsAndSixRows) {
  const QLocale Saved;
  // The German locale makes the decimal separator a comma, so the expected cells below show which
  // separator the grid used.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  auto Store = MakeValueDocument(0, 3);
  TDataExp& Exp = *Store->ExpSource()->Items(0);
  AddCurves(Exp, {3, 5});
  TExpPropForm Form;
  Form.SetExp(&Exp);
  // The locale is restored right after SetExp, yet the cells still show commas, because their text
  // is fixed when the grid is filled.
  QLocale::setDefault(Saved);
  TPropGrid& Grid = *Form.SourseGrid;
  // Each curve gives an x and a y column; the 6 rows are one header row plus the 5 points of the
  // longer curve.
  ASSERT_EQ(Grid.ColCount(), 4);
  ASSERT_EQ(Grid.RowCount(), 6);
  EXPECT_TRUE(Grid.isEnabled());
  EXPECT_EQ(RowTexts(Grid, 0), (std::vector<QString>{"Curve 1.x", "Curve 1.y", "Curve 2.x", "Curve 2.y"}));
  // Four significant digits, with the user's decimal separator.
  EXPECT_EQ(RowTexts(Grid, 2), (std::vector<QString>{"0,1", "1001", "1,1", "1001"}));
  // The 3-point curve has nothing at point index 3, so its cells are empty; the other curve shows
  // X = 1.3 and Y = 1003.25 → "1003".
  EXPECT_EQ(RowTexts(Grid, 4), (std::vector<QString>{"", "", "1,3", "1003"}));
  EXPECT_EQ(RowTexts(Grid, 5), (std::vector<QString>{"", "", "1,4", "1004"}));
}

TEST(ExpPropForm, CopyGivesTheHeaderLineAndTheSelectedRowsSeparatedByTabsAndCarriageReturns) {
  auto Store = MakeValueDocument(0, 3);
  TDataExp& Exp = *Store->ExpSource()->Items(0);
  AddCurves(Exp, {3, 5});
  TExpPropForm Form;
  Form.SetExp(&Exp);
  TPropGrid& Grid = *Form.SourseGrid;
  // Both columns of curve 2, rows 1 and 2.
  Grid.setRangeSelected(QTableWidgetSelectionRange(0, 2, 1, 3), true);
  // The actions are found by object name, which is how a caller would reach them from outside.
  Form.findChild<QAction*>(QStringLiteral("CopyAction"))->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Curve 2.x\tCurve 2.y\r1\t1000\r1.1\t1001"));

  Form.findChild<QAction*>(QStringLiteral("SelectAllAction"))->trigger();
  const QStringList Lines = Form.SelectionText().split(QLatin1Char('\r'));
  // After select all, the text holds the header line and one line for each of the 5 points.
  ASSERT_EQ(Lines.size(), 6);
  EXPECT_EQ(Lines[0], QStringLiteral("Curve 1.x\tCurve 1.y\tCurve 2.x\tCurve 2.y"));
  // The shorter curve contributes empty cells, so the line opens with two tabs.
  EXPECT_EQ(Lines[5], QStringLiteral("\t\t1.4\t1004"));
  EXPECT_EQ(Form.CopyAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Insert));
  EXPECT_EQ(Form.SelectAllAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
}

TEST(ExpPropForm, AnExperimentWithoutValuesOrPointsShowsDisabledGrids) {
  auto Store = MakeDocument({0}, 3, {});
  // This adds one curve with no points, so the experiment has a curve but nothing to show.
  AddCurves(*Store->ExpSource()->Items(0), {0});
  TExpPropForm Form;
  Form.SetExp(Store->ExpSource()->Items(0));
  EXPECT_EQ(Form.PropGrid->RowCount(), 0);
  EXPECT_FALSE(Form.PropGrid->isEnabled());
  TPropGrid& Grid = *Form.SourseGrid;
  ASSERT_EQ(Grid.ColCount(), 2);
  ASSERT_EQ(Grid.RowCount(), 2);
  // With neither points nor values, the point grid falls back to a 2x2 block of dashes and is
  // disabled.
  EXPECT_EQ(RowTexts(Grid, 0), (std::vector<QString>{"-", "-"}));
  EXPECT_EQ(RowTexts(Grid, 1), (std::vector<QString>{"-", "-"}));
  EXPECT_FALSE(Grid.isEnabled());
}

TEST(ExpPropForm, EditsWaitForOkWhichMergesThemKeepingIdentities) {
  // Each pass builds a fresh prompter and store, so the Cancel pass cannot leak into the OK pass.
  for (bool Ok : {false, true}) {
    SCOPED_TRACE(Ok ? "OK" : "Cancel");
    TPrompterScope Prompter;
    auto Store = MakeValueDocument(1, 3);
    TDataExp& Exp = *Store->ExpSource()->Items(0);
    // The IDs and the first value's address are taken before editing, to prove later that OK
    // merges values into the existing objects.
    const std::vector<uint32_t> IDs = UniqueIDs(*Exp.ParamValueList());
    const TDataParamValue* First = Exp.ParamValueList()->Items(0);
    Prompter->OnExecDialog = [&](QDialog& D) {
      auto& Form = static_cast<TExpPropForm&>(D);
      D.show();
      // "warm" is refused for the float cell: the edit still reports success, but the cell keeps
      // 36.6 and the prompter records one error.
      EXPECT_TRUE(TypeIntoCell(*Form.PropGrid, 1, 0, QStringLiteral("warm")));
      EXPECT_EQ(Form.PropGrid->Cells(1, 0), QStringLiteral("36.6"));
      EXPECT_TRUE(TypeIntoCell(*Form.PropGrid, 1, 0, QStringLiteral("37.5")));
      EXPECT_TRUE(TypeIntoCell(*Form.PropGrid, 1, 1, QStringLiteral("plasma")));
      // Until the dialog closes, edits live only in the form, and the document still holds the old
      // value.
      EXPECT_EQ(Exp.ParamValueList()->Items(0)->Value()->AsString(), "36.6");
      D.findChild<QPushButton*>(Ok ? QStringLiteral("OKBitBtn") : QStringLiteral("CancelBitBtn"))->click();
      // The script's return value stands in for the result of the modal exec.
      return D.result() == QDialog::Accepted ? mrOk : mrCancel;
    };
    EXPECT_EQ(ShowExpProperties(nullptr, Exp), Ok ? mrOk : mrCancel);
    ASSERT_EQ(Prompter->Messages.size(), 1u);
    EXPECT_EQ(Prompter->Messages[0].Text, NotANumberMessage("warm"));
    EXPECT_EQ(Prompter->Messages[0].Type, TMsgDlgType::mtError);
    EXPECT_EQ(Exp.ParamValueList()->Items(0)->Value()->AsString(), Ok ? "37.5" : "36.6");
    EXPECT_EQ(Exp.ParamValueList()->Items(1)->Value()->AsString(), Ok ? "plasma" : "blood");
    // Same IDs and the same first object mean OK copied values in place instead of swapping in new
    // objects.
    EXPECT_EQ(UniqueIDs(*Exp.ParamValueList()), IDs);
    EXPECT_EQ(Exp.ParamValueList()->Items(0), First);
    // Only OK marks the document as changed.
    EXPECT_EQ(Store->DataSaved(), !Ok);
  }
}

TEST(ExpPropForm, DocumentChangesShowWhileTheDialogIsOpen) {
  auto Store = MakeValueDocument(1, 3);
  TDataExp& Exp = *Store->ExpSource()->Items(0);
  TExpPropForm Form;
  Form.SetExp(&Exp);
  // A value changed in the document shows at once in both the grid and the form's work copy.
  Exp.ParamValueList()->Items(1)->Value()->SetAsString("serum");
  EXPECT_EQ(Form.PropGrid->Cells(1, 1), QStringLiteral("serum"));
  EXPECT_EQ(Form.WorkCopy().Items(1)->Value()->AsString(), "serum");
  Store->ExpSource()->ParamDeclList()->Items(0)->SetIdentificator("Celsius");
  EXPECT_EQ(Form.PropGrid->Cells(0, 0), QStringLiteral("Celsius"));
  Exp.SetName("Renamed");
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Renamed properties"));
  // The new curve adds its x and y columns, taking the point grid from 2 to 4 columns.
  AddCurve(*Store, 0, 3, 5);
  EXPECT_EQ(Form.SourseGrid->ColCount(), 4);
  EXPECT_EQ(Form.SourseGrid->Cells(3, 1), QStringLiteral("5"));

  // The end of an update of the experiment: edits not yet applied give way to the document's values.
  Form.show();
  ASSERT_TRUE(TypeIntoCell(*Form.PropGrid, 1, 0, QStringLiteral("40")));
  EXPECT_EQ(Form.WorkCopy().Items(0)->Value()->AsString(), "40");
  // Even an empty BeginUpdate/EndUpdate pair reloads the work copy, so the typed "40" is dropped
  // in favour of the document's 36.6.
  Exp.BeginUpdate();
  Exp.EndUpdate();
  EXPECT_EQ(Form.WorkCopy().Items(0)->Value()->AsString(), "36.6");
  EXPECT_EQ(Form.PropGrid->Cells(1, 0), QStringLiteral("36.6"));
}

}  // namespace
}  // namespace vlx::test
