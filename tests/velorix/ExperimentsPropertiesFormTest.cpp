/*
 * Exercises the experiments properties dialog: a table with one row per experiment under a header
 * row, a name column first, and one column per parameter declaration. Tests bind a
 * TExperimentsPropertiesForm to an experiment list with SetExpList and read PropTable, its cells
 * and its per-column hints. The editing test runs ShowExperimentsProperties under a
 * TPrompterScope, whose OnExecDialog callback edits the shown form and presses OK or Cancel. The
 * remaining tests cover lists that are null or empty and changes made to the document while the
 * table is open.
 */
#include "PropDialogsSupport.h"
#include "ScriptedPrompter.h"
#include "UDataExps.h"
#include "UExperimentsPropertiesForm.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace vlx::test {
namespace {

const std::vector<TDeclSpec> TwoDecls = {{"Temp", "Temperature", "K", vtFloat, "20"},
                                         {"Label", "Sample", "", vtString, "abc"}};

// Two experiments "A" and "B" with their own values for the two declarations.
std::unique_ptr<TDataStore> MakeTableDocument() {
  // Two experiments of one curve each, so the table has rows A and B.
  auto Store = MakeDocument({1, 1}, 3, {});
  AddDecls(*Store, TwoDecls);
  TDataExpList& Exps = *Store->ExpSource();
  Exps.Items(0)->SetName("A");
  Exps.Items(1)->SetName("B");
  // The table is indexed by experiment first, then by parameter, in the order of TwoDecls.
  const char* Values[2][2] = {{"1.5", "abc"}, {"20", "xyz"}};
  for (int E = 0; E < 2; ++E)
    for (int P = 0; P < 2; ++P) Exps.Items(E)->ParamValueList()->Items(P)->Value()->SetAsString(Values[E][P]);
  // The store starts saved so the editing test can tell whether OK marked it changed.
  Store->SetDataSaved(true);
  return Store;
}

TEST(ExperimentsPropertiesForm, ShowsExperimentsByParametersWithHintsByColumn) {
  auto Store = MakeTableDocument();
  TExperimentsPropertiesForm Form;
  Form.SetExpList(Store->ExpSource());
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Experiments Properties"));
  TPropGrid& T = *Form.PropTable;
  ASSERT_EQ(T.ColCount(), 3);
  ASSERT_EQ(T.RowCount(), 3);
  EXPECT_TRUE(T.isEnabled());
  // Row 0 is the header, with an empty corner above the name column.
  EXPECT_EQ(RowTexts(T, 0), (std::vector<QString>{"", "Temp", "Label"}));
  EXPECT_EQ(RowTexts(T, 1), (std::vector<QString>{"A", "1.5", "abc"}));
  EXPECT_EQ(RowTexts(T, 2), (std::vector<QString>{"B", "20", "xyz"}));
  const QString Hints[] = {QString(), QStringLiteral("Temp/Temperature/K/float/20"),
                           QStringLiteral("Label/Sample//string/abc")};
  for (int C = 0; C < 3; ++C) {
    // Every cell in a column shares that column's hint, and the name column has none.
    EXPECT_EQ(Form.PropTableHint(C), Hints[C]) << C;
    for (int R = 0; R < 3; ++R) EXPECT_EQ(T.CellHint(C, R), Hints[C]) << C << "," << R;
  }
}

TEST(ExperimentsPropertiesForm, WithoutListDeclarationsOrExperimentsTheTableShowsDashesAndNoHints) {
  auto NoDecls = MakeDocument({1, 1}, 3, {});
  auto NoExps = MakeDocument({}, 3, {});
  AddDecls(*NoExps, TwoDecls);
  struct TCase {
    TDataExpList* List;
    int Cols, Rows;
  };
  // A column per declaration and a row per experiment beyond the first ones, all empty.
  const TCase Cases[] = {{nullptr, 2, 2}, {NoDecls->ExpSource(), 2, 3}, {NoExps->ExpSource(), 3, 2}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Cols) + "x" + std::to_string(C.Rows));
    TExperimentsPropertiesForm Form;
    Form.SetExpList(C.List);
    TPropGrid& T = *Form.PropTable;
    ASSERT_EQ(T.ColCount(), C.Cols);
    ASSERT_EQ(T.RowCount(), C.Rows);
    EXPECT_FALSE(T.isEnabled());
    for (int R = 0; R < C.Rows; ++R)
      for (int Col = 0; Col < C.Cols; ++Col) {
        // Only the top-left 2x2 block shows dashes, and cells outside it stay empty.
        EXPECT_EQ(T.Cells(Col, R), R < 2 && Col < 2 ? QStringLiteral("-") : QString()) << Col << "," << R;
        EXPECT_EQ(T.CellHint(Col, R), QString());
      }
    // Column 1 has no hint even in the case where a declaration exists for it.
    EXPECT_EQ(Form.PropTableHint(1), QString());
  }
}

TEST(ExperimentsPropertiesForm, EditsWaitForOkWhichMergesThemKeepingIdentities) {
  for (bool Ok : {false, true}) {
    SCOPED_TRACE(Ok ? "OK" : "Cancel");
    TPrompterScope Prompter;
    auto Store = MakeTableDocument();
    TDataExpList& Exps = *Store->ExpSource();
    // The IDs and the address of experiment B are kept to show that OK merges into the existing
    // objects.
    const std::vector<uint32_t> ExpIDs = UniqueIDs(Exps);
    const std::vector<uint32_t> ValueIDs = UniqueIDs(*Exps.Items(1)->ParamValueList());
    TDataExp* Second = Exps.Items(1);
    Prompter->OnExecDialog = [&](QDialog& D) {
      auto& Form = static_cast<TExperimentsPropertiesForm&>(D);
      D.show();
      TPropGrid& T = *Form.PropTable;
      // Column 1 of row 2 is B's Temp; "cold" is refused there, so the cell keeps 20 and one
      // not-a-number message is recorded.
      EXPECT_TRUE(TypeIntoCell(T, 1, 2, QStringLiteral("cold")));
      EXPECT_EQ(T.Cells(1, 2), QStringLiteral("20"));
      EXPECT_TRUE(TypeIntoCell(T, 1, 2, QStringLiteral("-4")));
      // Column 2 of row 1 is A's Label.
      EXPECT_TRUE(TypeIntoCell(T, 2, 1, QStringLiteral("first")));
      T.SetCurrent(0, 1);
      // Moving to the name column opens no editor, so names cannot be changed from this table.
      EXPECT_EQ(T.Editor(), nullptr);  // the name column is not edited
      EXPECT_EQ(Exps.Items(1)->ParamValueList()->Items(0)->Value()->AsString(), "20");
      D.findChild<QPushButton*>(Ok ? QStringLiteral("OkBitBtn") : QStringLiteral("CancelBitBtn"))->click();
      return D.result() == QDialog::Accepted ? mrOk : mrCancel;
    };
    EXPECT_EQ(ShowExperimentsProperties(nullptr, &Exps), Ok ? mrOk : mrCancel);
    ASSERT_EQ(Prompter->Messages.size(), 1u);
    EXPECT_EQ(Prompter->Messages[0].Text, NotANumberMessage("cold"));
    EXPECT_EQ(Exps.Items(1)->ParamValueList()->Items(0)->Value()->AsString(), Ok ? "-4" : "20");
    EXPECT_EQ(Exps.Items(0)->ParamValueList()->Items(1)->Value()->AsString(), Ok ? "first" : "abc");
    // A value left untouched keeps its text through either button.
    EXPECT_EQ(Exps.Items(0)->ParamValueList()->Items(0)->Value()->AsString(), "1.5");
    EXPECT_EQ(UniqueIDs(Exps), ExpIDs);
    EXPECT_EQ(UniqueIDs(*Exps.Items(1)->ParamValueList()), ValueIDs);
    EXPECT_EQ(Exps.Items(1), Second);
    // The merge keeps the experiment's curves, not just its values.
    EXPECT_EQ(Exps.Items(1)->CurvesSource()->Count(), 1);
    EXPECT_EQ(Store->DataSaved(), !Ok);
  }
}

TEST(ExperimentsPropertiesForm, DocumentChangesShowWhileTheDialogIsOpen) {
  auto Store = MakeTableDocument();
  TDataExpList& Exps = *Store->ExpSource();
  TExperimentsPropertiesForm Form;
  Form.SetExpList(&Exps);
  TPropGrid& T = *Form.PropTable;

  Exps.Items(1)->SetName("Blank");
  EXPECT_EQ(T.Cells(0, 2), QStringLiteral("Blank"));
  Exps.Items(0)->ParamValueList()->Items(1)->Value()->SetAsString("new");
  EXPECT_EQ(T.Cells(2, 1), QStringLiteral("new"));
  Exps.ParamDeclList()->Items(1)->SetIdentificator("Tag");
  EXPECT_EQ(T.Cells(2, 0), QStringLiteral("Tag"));

  // A new declaration adds a column at once, named with the default identificator.
  TDataParamDecl* Added = Exps.ParamDeclList()->AddNew();
  Added->DefaultValue()->SetAsString("dflt");
  ASSERT_EQ(T.ColCount(), 4);
  EXPECT_EQ(T.Cells(3, 0), QStringLiteral("ID3"));
  EXPECT_EQ(T.Cells(3, 1), QString());  // the default changed after the values were made
  EXPECT_EQ(T.Cells(1, 1), QStringLiteral("1.5"));
  // The hint reads the declaration's current default, while the value cell was filled before the
  // default changed.
  EXPECT_EQ(T.CellHint(3, 2), QStringLiteral("ID3///string/dflt"));

  // Removing experiment A drops its row, leaving B as the only data row in both the table and the
  // work copy.
  Exps.Delete(0);
  ASSERT_EQ(T.RowCount(), 2);
  EXPECT_EQ(RowTexts(T, 1), (std::vector<QString>{"Blank", "20", "xyz", ""}));
  EXPECT_EQ(Form.WorkCopy().Count(), 1);
}

}  // namespace
}  // namespace vlx::test
