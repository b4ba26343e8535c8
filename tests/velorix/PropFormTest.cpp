/*
 * Tests the document properties dialog through a scripted prompter. Each test builds a document
 * with MakePropDocument and installs TPrompterScope, so ShowPropForm's modal run becomes the
 * OnExecDialog callback. The callback finds controls by object name, reads or changes them, and
 * answers through Press. After ShowPropForm returns, the test checks what reached the store.
 * Declaration edits live in the frame's WorkCopy until the dialog closes: OK writes them back, and
 * Cancel leaves the declarations, author and saved flag as MakePropDocument left them.
 */
#include "PropDialogsSupport.h"
#include "ScriptedPrompter.h"
#include "UDataExps.h"
#include "UFrameExpProperties.h"
#include "UPropForm.h"
#include "UQtUtils.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace vlx::test {
namespace {

// A saved document with comments, an author, a date at 06:00 and two declarations.
// It was created on 1 February 2023 at 18:00.
std::unique_ptr<TDataStore> MakePropDocument() {
  // The clock is fixed only around MakeDocument, so the creation time recorded there is a known
  // value. It is then reset with an empty function so later code reads the real clock; the file
  // page test compares CreatedDateEdit against this value.
  SetDataClock([] { return 44958.75; });
  auto Store = MakeDocument({1}, 3, {});
  SetDataClock({});
  // The two declarations have different value types, so a later test can change one type and check
  // that an added third declaration gets the next identificator.
  AddDecls(*Store, {{"Temp", "Temperature", "K", vtFloat, "20"}, {"Label", "Sample", "", vtString, "abc"}});
  TStringList Comments;
  Comments.Add("first line");
  Comments.Add("second line");
  Store->SetDataComments(Comments);
  Store->SetDataAuthor("Ann");
  Store->SetDateTime(45000.25);  // 15 March 2023, 06:00
  // The saved flag is set after every other change, so the tests can tell whether OK or Cancel
  // touched it.
  Store->SetDataSaved(true);
  return Store;
}

// A missing control is recorded as a test failure, but the null pointer is still returned to the
// caller.
template <typename T>
T* Find(QDialog& ADialog, const char* AName) {
  T* W = ADialog.findChild<T*>(QString::fromLatin1(AName));
  if (!W) ADD_FAILURE() << "no control " << AName;
  return W;
}

// Presses a button of the dialog and answers what the dialog's own result is.
int Press(QDialog& ADialog, const char* AButton) {
  // The button's own click handler accepts or rejects the dialog. Its QDialog result is then
  // mapped to the modal result that the prompter hands back to ShowPropForm.
  Find<QPushButton>(ADialog, AButton)->click();
  return ADialog.result() == QDialog::Accepted ? mrOk : mrCancel;
}

// With no document neither entry point may run a dialog: OnExecDialog is unset, so any dialog run
// would fail the test as unexpected.
TEST(PropForm, WithoutDocumentAnswersCancelAndShowsNothing) {
  TPrompterScope Prompter;  // a dialog run would fail the test
  EXPECT_EQ(ShowPropForm(nullptr, nullptr), mrCancel);
  TPropForm Form;
  EXPECT_EQ(Form.ShowModal(nullptr), mrCancel);
}

TEST(PropForm, FillsTheFilePageAndOkWithoutEditStillReplacesTheComments) {
  TPrompterScope Prompter;
  auto Store = MakePropDocument();
  // The comments are copied before the dialog opens, so the check after OK compares text that went
  // through the memo and back.
  const TStringList Comments = Store->DataComments();
  bool Seen = false;
  Prompter->OnExecDialog = [&](QDialog& D) {
    Seen = true;
    EXPECT_EQ(D.windowTitle(), QStringLiteral("Properties"));
    auto* Pages = Find<QTabWidget>(D, "PageControl");
    EXPECT_EQ(Pages->currentIndex(), 0);
    EXPECT_EQ(Pages->tabText(0), QStringLiteral("&File Properties"));
    EXPECT_EQ(Pages->tabText(1), QStringLiteral("&Experiment Properties"));
    EXPECT_EQ(Find<QDateEdit>(D, "DateEdit")->date(), QDate(2023, 3, 15));
    EXPECT_EQ(Find<QLineEdit>(D, "AuthorEdit")->text(), QStringLiteral("Ann"));
    EXPECT_EQ(Find<QPlainTextEdit>(D, "DescriptionMemo")->toPlainText(), QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(Find<QLineEdit>(D, "FileFormatVersionEdit")->text(), QString::number(DataFormatVersion));
    EXPECT_EQ(Find<QLineEdit>(D, "ProgramVersionEdit")->text(), ToQ(Store->FileInfo()->ProgramVersion()));
    const QDateTime Created(QDate(2023, 2, 1), QTime(18, 0));
    // The expected text uses the default locale's short format, so this check follows whatever
    // locale the test runs under.
    EXPECT_EQ(Find<QLineEdit>(D, "CreatedDateEdit")->text(), QLocale().toString(Created, QLocale::ShortFormat));
    for (const char* ReadOnly : {"FileFormatVersionEdit", "ProgramVersionEdit", "CreatedDateEdit", "LastModifiedDateEdit"})
      EXPECT_TRUE(Find<QLineEdit>(D, ReadOnly)->isReadOnly()) << ReadOnly;
    auto* Frame = Find<TFrameExpProperties>(D, "FrameExpProperties");
    // The frame is given the dialog's OK button as its default button.
    EXPECT_EQ(Frame->DefaultButton(), Find<QPushButton>(D, "OkBtn"));
    EXPECT_TRUE(Find<QPushButton>(D, "OkBtn")->isDefault());
    EXPECT_EQ(Frame->WorkCopy().Count(), 2);
    return Press(D, "OkBtn");
  };
  EXPECT_EQ(ShowPropForm(nullptr, Store.get()), mrOk);
  EXPECT_TRUE(Seen);
  // Pressing OK with no edits still clears the saved flag, while the comments, author, date and
  // declarations come back equal.
  EXPECT_FALSE(Store->DataSaved());
  EXPECT_EQ(Store->DataComments(), Comments);
  EXPECT_EQ(Store->DataAuthor(), "Ann");
  EXPECT_EQ(Store->DateTime(), 45000.25);
  EXPECT_EQ(Idents(*Store->ExpSource()->ParamDeclList()), (std::vector<std::string>{"Temp", "Label"}));
}

TEST(PropForm, OkWritesTheFilePageAndTheDeclarationsBack) {
  TPrompterScope Prompter;
  auto Store = MakePropDocument();
  Prompter->OnExecDialog = [&](QDialog& D) {
    Find<QLineEdit>(D, "AuthorEdit")->setText(QStringLiteral("Bob"));
    Find<QPlainTextEdit>(D, "DescriptionMemo")->setPlainText(QStringLiteral("one\ntwo\nthree"));
    Find<QDateEdit>(D, "DateEdit")->setDate(QDate(2024, 1, 2));
    // AddButton appends to the frame's work copy only. The new declaration becomes ID3 with unique
    // ID 3, the next after the two made by MakePropDocument.
    Find<TFrameExpProperties>(D, "FrameExpProperties")->AddButton->click();
    return Press(D, "OkBtn");
  };
  EXPECT_EQ(ShowPropForm(nullptr, Store.get()), mrOk);
  EXPECT_EQ(Store->DataAuthor(), "Bob");
  EXPECT_EQ(Store->DataComments().Lines(), (std::vector<std::string>{"one", "two", "three"}));
  // The chosen date at the time of day the document had.
  EXPECT_EQ(Store->DateTime(), 45293.25);
  EXPECT_EQ(Idents(*Store->ExpSource()->ParamDeclList()), (std::vector<std::string>{"Temp", "Label", "ID3"}));
  EXPECT_EQ(UniqueIDs(*Store->ExpSource()->ParamDeclList()), (std::vector<uint32_t>{1, 2, 3}));
}

TEST(PropForm, CancelAfterDeclarationEditsLeavesTheDocument) {
  TPrompterScope Prompter;
  auto Store = MakePropDocument();
  Prompter->OnExecDialog = [&](QDialog& D) {
    auto* Frame = Find<TFrameExpProperties>(D, "FrameExpProperties");
    Frame->AddButton->click();
    // An add, a delete and a type change through the combo box all act on the work copy. Before
    // Cancel the count is back to two and the first declaration is still a float.
    Frame->PropertiesTable->SetCurrent(0, 1);
    Frame->DeleteButton->click();
    Frame->PropertiesTable->SetCurrent(DeclColType, 1);
    Frame->PropertiesTable->edit(Frame->PropertiesTable->currentIndex());
    // The type cell's editor is the frame's combo box: Down moves to the next entry and Return
    // ends the edit.
    QTest::keyClick(Frame->PropertySelectComboBox, Qt::Key_Down);
    QTest::keyClick(Frame->PropertySelectComboBox, Qt::Key_Return);
    Find<QLineEdit>(D, "AuthorEdit")->setText(QStringLiteral("Bob"));
    EXPECT_EQ(Frame->WorkCopy().Items(0)->ValueType(), vtFloat);
    EXPECT_EQ(Frame->WorkCopy().Count(), 2);
    return Press(D, "CancelBtn");
  };
  // After Cancel none of the work-copy edits or the author text reach the store. The second
  // declaration keeps vtString and the saved flag stays set.
  EXPECT_EQ(ShowPropForm(nullptr, Store.get()), mrCancel);
  const TDataParamDeclList& Decls = *Store->ExpSource()->ParamDeclList();
  EXPECT_EQ(Idents(Decls), (std::vector<std::string>{"Temp", "Label"}));
  EXPECT_EQ(Decls.Items(1)->ValueType(), vtString);
  EXPECT_EQ(Store->DataAuthor(), "Ann");
  EXPECT_TRUE(Store->DataSaved());
}

TEST(PropForm, HelpRunsTheHookWhenOneIsSet) {
  TPrompterScope Prompter;
  auto Store = MakePropDocument();
  int Calls = 0;
  Prompter->OnExecDialog = [&](QDialog& D) {
    Find<QPushButton>(D, "HelpBtn")->click();  // no hook: nothing
    // The first click above ran with no hook set and must do nothing; only this second click may
    // count.
    TPropForm::OnHelp = [&] { ++Calls; };
    Find<QPushButton>(D, "HelpBtn")->click();
    // OnHelp is static and shared by every form, so it is cleared before the callback returns;
    // otherwise later clicks would reach a lambda whose captured Calls no longer exists.
    TPropForm::OnHelp = nullptr;
    return Press(D, "CancelBtn");
  };
  EXPECT_EQ(ShowPropForm(nullptr, Store.get()), mrCancel);
  EXPECT_EQ(Calls, 1);
}

}  // namespace
}  // namespace vlx::test
