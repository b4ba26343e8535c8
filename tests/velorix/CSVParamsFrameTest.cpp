// The delimited-text parameter page offscreen: what its boxes show of the store, what typing and
// choosing store, and the raw preview with its Refresh.
#include "UFrameCSVParams.h"

#include "FileFixture.h"
#include "ScriptedPrompter.h"
#include "UFormat.h"
#include "UQtUtils.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vlx {
namespace {

using test::TPrompterScope;
using test::TTempDir;

// Three named columns, ";"-delimited, "," as decimal separator.
const char* SemicolonFile = "A;B;C\r\n1,5;2,5;3,5\r\n2,5;3,5;4,5\r\n";

struct CSVParamsFrameTest : ::testing::Test {
  void SetUp() override {
    File = Dir.File("three.csv");
    std::ofstream(File, std::ios::binary) << SemicolonFile;
    ASSERT_TRUE(Handler.CanHandle(File));
    Page = dynamic_cast<TFrameCSVParams*>(Handler.GetFrame());
    ASSERT_NE(Page, nullptr);
  }
  std::vector<QString> Headings(const TFrameCSVParamsWidget& AWidget) const {
    std::vector<QString> Out;
    const TCSVGridModel* M = AWidget.FramePreView->Model();
    for (int C = 0; C < M->columnCount(); ++C) Out.push_back(M->headerData(C, Qt::Horizontal).toString());
    return Out;
  }
  std::vector<QString> Row(const TFrameCSVParamsWidget& AWidget, int ARow) const {
    std::vector<QString> Out;
    const TCSVGridModel* M = AWidget.FramePreView->Model();
    for (int C = 0; C < M->columnCount(); ++C) Out.push_back(M->data(M->index(ARow, C)).toString());
    return Out;
  }

  TPrompterScope Prompter;
  TTempDir Dir;
  std::string File;
  TCSVImportHandler Handler;
  TFrameCSVParams* Page = nullptr;
};

TEST_F(CSVParamsFrameTest, ShowsTheGuessAndThePreview) {
  TFrameCSVParamsWidget W(*Page);
  EXPECT_EQ(W.ComboBoxColDelimiter->currentText(), ";");
  EXPECT_EQ(W.ComboBoxDecSeparator->currentText(), ",");
  EXPECT_EQ(W.ComboBoxStrDelimiter->currentText(), "\"");
  EXPECT_EQ(W.ComboBoxDataOrder->currentText(), "XYYY");
  EXPECT_EQ(W.SpinEditStartStrNum->value(), 2);
  EXPECT_EQ(W.SpinEditNamesStrNum->value(), 1);
  EXPECT_EQ(W.EditSkipColumns->text(), "");
  // The row numbers stay within the file's three lines.
  EXPECT_EQ(W.SpinEditStartStrNum->minimum(), 1);
  EXPECT_EQ(W.SpinEditStartStrNum->maximum(), 3);
  EXPECT_EQ(W.SpinEditNamesStrNum->minimum(), 0);
  EXPECT_EQ(W.SpinEditNamesStrNum->maximum(), 3);
  std::vector<QString> Items;
  for (int I = 0; I < W.ComboBoxColDelimiter->count(); ++I) Items.push_back(W.ComboBoxColDelimiter->itemText(I));
  EXPECT_EQ(Items, (std::vector<QString>{",", "TAB", ";", "SPACE"}));
  Items.clear();
  for (int I = 0; I < W.ComboBoxDataOrder->count(); ++I) Items.push_back(W.ComboBoxDataOrder->itemText(I));
  EXPECT_EQ(Items, (std::vector<QString>{"XYXY", "XYYY", "YYYY"}));

  // The preview the page refreshed when it was shown.
  EXPECT_EQ(W.FramePreView->LabelInfo->text(), "[Rows; Cols] = [3; 3]");
  EXPECT_EQ(Headings(W), (std::vector<QString>{" N", " X", " Y", " Y"}));
  ASSERT_EQ(W.FramePreView->Model()->rowCount(), 3);
  EXPECT_EQ(Row(W, 0), (std::vector<QString>{"1", "A", "B", "C"}));
  EXPECT_EQ(Row(W, 2), (std::vector<QString>{"3", "2,5", "3,5", "4,5"}));
  EXPECT_GE(W.FramePreView->GridPreview->columnWidth(0), 20);

  // Refresh reads the file with the parameters as they now stand.
  W.ComboBoxDataOrder->setCurrentIndex(0);
  EXPECT_EQ(Page->Store().DataOrder(), doXYXY);
  W.SpinEditStartStrNum->setValue(3);
  EXPECT_EQ(Page->Store().StartStrNum(), 3);
  EXPECT_EQ(Headings(W), (std::vector<QString>{" N", " X", " Y", " Y"})) << "only Refresh reloads";
  QTest::mouseClick(W.FramePreView->ButtonRefresh, Qt::LeftButton);
  EXPECT_EQ(Headings(W), (std::vector<QString>{" N", " X", " Y", " X"}));
  EXPECT_TRUE(Prompter->Messages.empty());

  // A file gone: the error is shown, the preview is empty and says so.
  std::filesystem::remove(File);
  QTest::mouseClick(W.FramePreView->ButtonRefresh, Qt::LeftButton);
  ASSERT_EQ(Prompter->Messages.size(), 1u);
  EXPECT_EQ(Prompter->Messages[0].Type, TMsgDlgType::mtError);
  EXPECT_EQ(W.FramePreView->LabelInfo->text(), "[Rows; Cols] = [0; 0]");
  EXPECT_EQ(W.FramePreView->Model()->rowCount(), 0);
  EXPECT_EQ(W.FramePreView->Model()->columnCount(), 0);
}

// A typed character replaces the box's (all selected) text; a chosen entry is stored as its
// character; a text without a one-byte character keeps what was stored.
TEST_F(CSVParamsFrameTest, CharacterBoxesStoreAndNormalise) {
  TFrameCSVParamsWidget W(*Page);
  struct TCase {
    const char* Box;
    const char* Typed;      // keys typed into the box, or null
    const char* Activated;  // an entry chosen from the list, or null
    bool Clear;             // the text deleted
    const char* Shown;
    char Stored;
  };
  const TCase Cases[] = {
      {"ComboBoxColDelimiter", "|", nullptr, false, "|", '|'},
      {"ComboBoxColDelimiter", "xy", nullptr, false, "y", 'y'},
      {"ComboBoxColDelimiter", nullptr, "TAB", false, "TAB", '\t'},
      {"ComboBoxColDelimiter", nullptr, nullptr, true, "TAB", '\t'},
      {"ComboBoxColDelimiter", "\xC3\xA9", nullptr, false, "TAB", '\t'},
      {"ComboBoxColDelimiter", nullptr, "SPACE", false, "SPACE", ' '},
      {"ComboBoxDecSeparator", ".", nullptr, false, ".", '.'},
      {"ComboBoxDecSeparator", nullptr, nullptr, true, ".", '.'},
      {"ComboBoxDecSeparator", nullptr, ",", false, ",", ','},
      {"ComboBoxStrDelimiter", nullptr, "'", false, "'", '\''},
      {"ComboBoxStrDelimiter", "`", nullptr, false, "`", '`'},
  };
  for (const TCase& C : Cases) {
    auto* Box = W.findChild<QComboBox*>(C.Box);
    ASSERT_NE(Box, nullptr) << C.Box;
    SCOPED_TRACE(std::string(C.Box) + " " + (C.Typed ? C.Typed : C.Activated ? C.Activated : "cleared"));
    if (C.Typed)
      for (QChar Ch : QString::fromUtf8(C.Typed))
        QTest::sendKeyEvent(QTest::Click, Box->lineEdit(), Qt::Key_unknown, QString(Ch), Qt::NoModifier);
    if (C.Activated) {
      Box->setCurrentIndex(Box->findText(QString::fromUtf8(C.Activated)));
      emit Box->textActivated(Box->currentText());
    }
    if (C.Clear) QTest::keyClick(Box->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(Box->currentText(), QString::fromUtf8(C.Shown));
    EXPECT_EQ(Box->lineEdit()->selectedText(), QString::fromUtf8(C.Shown)) << "shown all selected";
    const TCSVDataStore& S = Page->Store();
    const char Stored = Box == W.ComboBoxColDelimiter   ? S.ColDelimiter()
                        : Box == W.ComboBoxDecSeparator ? S.DecSeparator()
                                                        : S.StrDelimiter();
    EXPECT_EQ(Stored, C.Stored);
  }
}

// A new widget shows what the store holds, whatever the page had shown before.
TEST_F(CSVParamsFrameTest, ShowsTheStoreAndEditsTheRest) {
  TCSVDataStore& S = Page->Store();
  S.SetColDelimiter('\t');
  S.SetDecSeparator(',');
  S.SetStrDelimiter('\'');
  S.SetDataOrder(doYYYY);
  S.SetStartStrNum(3);
  S.SetNamesStrNum(2);
  S.SetSkipColumns({1, 3});
  TFrameCSVParamsWidget W(*Page);
  EXPECT_EQ(W.ComboBoxColDelimiter->currentText(), "TAB");
  EXPECT_EQ(W.ComboBoxDecSeparator->currentText(), ",");
  EXPECT_EQ(W.ComboBoxStrDelimiter->currentText(), "'");
  EXPECT_EQ(W.ComboBoxDataOrder->currentText(), "YYYY");
  EXPECT_EQ(W.SpinEditStartStrNum->value(), 3);
  EXPECT_EQ(W.SpinEditNamesStrNum->value(), 2);
  EXPECT_EQ(W.EditSkipColumns->text(), "2;4");

  // Row numbers are stored as they are typed, within the file's lines.
  W.SpinEditStartStrNum->setValue(0);
  EXPECT_EQ(S.StartStrNum(), 1);
  W.SpinEditNamesStrNum->clear();
  QTest::keyClicks(W.SpinEditNamesStrNum, "1");
  EXPECT_EQ(S.NamesStrNum(), 1);
  W.SpinEditNamesStrNum->setValue(7);
  EXPECT_EQ(S.NamesStrNum(), 3);

  // A row number beyond the file (the store kept it from a longer file) is shown and stored clamped.
  S.SetStartStrNum(50);
  TFrameCSVParamsWidget Again(*Page);
  EXPECT_EQ(Again.SpinEditStartStrNum->value(), 3);
  EXPECT_EQ(S.StartStrNum(), 3);
  W.ComboBoxDataOrder->setCurrentIndex(1);
  EXPECT_EQ(S.DataOrder(), doXYYY);

  // The skipped columns are read once the user leaves the box, and shown as the store has them.
  W.EditSkipColumns->clear();
  QTest::keyClicks(W.EditSkipColumns, "3; x; 1");
  EXPECT_EQ(S.SkipColumns(), (std::vector<int>{1, 3})) << "not while typing";
  emit W.EditSkipColumns->editingFinished();
  EXPECT_EQ(S.SkipColumns(), (std::vector<int>{0, 2}));
  EXPECT_EQ(W.EditSkipColumns->text(), "1;3");
}

}  // namespace
}  // namespace vlx
