/*
 * Tests the start dialog. StartupFormOutcome is a pure mapping from the chosen button and list row
 * to a result and file name. The TStartupForm widget is tested through a fixture that fills the
 * recent-file list and shows the form. The list starts with the examples and more-files entries,
 * followed by the recent files, so row 2 is the first recent file and row 3 the second. The radio
 * buttons and the list selection update each other. OK, or a double click while OK is enabled,
 * turns them into Result and ResultFileName; Cancel leaves srNone.
 */
#include "UStartupForm.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace vlx::test {
namespace {

TEST(StartupFormOutcomeTest, ResultTable) {
  struct TCase {
    TStartupChoice Choice;
    int Item;
    TStartupFormResult Result;
    QString FileName;
  };
  const QString Recent = "/home/user/a.vlx";
  // Each case passes the same recent name, and only srOpenFile takes it over; every other result
  // leaves the file name empty. Row 11 still answers srOpenFile, because the function is given the
  // name and never sees the list.
  const TCase Cases[] = {
      // The new-file buttons decide whatever the list shows.
      {TStartupChoice::scEmpty, -1, srEmpty, {}},
      {TStartupChoice::scEmpty, 3, srEmpty, {}},
      {TStartupChoice::scWizard, -1, srWizard, {}},
      {TStartupChoice::scWizard, 0, srWizard, {}},
      // Otherwise the list's selection.
      {TStartupChoice::scOpen, StartupExamplesItem, srOpenDialogExamples, {}},
      {TStartupChoice::scOpen, StartupMoreFilesItem, srOpenDialog, {}},
      {TStartupChoice::scOpen, -1, srOpenDialog, {}},
      {TStartupChoice::scOpen, StartupFirstRecentItem, srOpenFile, Recent},
      {TStartupChoice::scOpen, 11, srOpenFile, Recent},
      {TStartupChoice::scNone, StartupExamplesItem, srOpenDialogExamples, {}},
      {TStartupChoice::scNone, -1, srOpenDialog, {}},
  };
  for (const TCase& C : Cases) {
    const TStartupOutcome Outcome = StartupFormOutcome(C.Choice, C.Item, Recent);
    // The choice and item are streamed with each check so a failing row of the table identifies
    // itself.
    EXPECT_EQ(Outcome.Result, C.Result) << int(C.Choice) << " " << C.Item;
    EXPECT_EQ(Outcome.FileName, C.FileName) << int(C.Choice) << " " << C.Item;
  }
}

class StartupFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Two recent files are added, and the list must show both names exactly as given, whatever
    // their extension.
    Form.SetMRUList({"/data/one.vlx", "/data/two.vlxx"});
    Form.show();
    // The form is shown and events are processed so the list has item rectangles for mouse clicks
    // and focus has settled.
    QCoreApplication::processEvents();
  }
  template <typename T>
  T* Find(const char* AName) {
    T* Widget = Form.findChild<T*>(QString::fromLatin1(AName));
    EXPECT_NE(Widget, nullptr) << AName;
    return Widget;
  }
  QRadioButton* Radio(const char* AName) { return Find<QRadioButton>(AName); }
  QListWidget* List() { return Find<QListWidget>("FilesListBox"); }
  // Returns -1 when nothing is selected; otherwise the row of the first selected item.
  int Selected() {
    const auto Items = List()->selectedItems();
    return Items.isEmpty() ? -1 : List()->row(Items.first());
  }
  std::vector<bool> Checked() {
    return {Radio("EmptyFileRadioButton")->isChecked(), Radio("WizardRadioButton")->isChecked(),
            Radio("OpenFileRadioButton")->isChecked()};
  }
  void ClickItem(int ARow) {
    QListWidget* L = List();
    // Clicks the viewport at the item's centre, so the list's own mouse handling runs as it would
    // for a user, rather than the selection being set from code.
    QTest::mouseClick(L->viewport(), Qt::LeftButton, {}, L->visualItemRect(L->item(ARow)).center());
  }

  TStartupForm Form;
};

TEST_F(StartupFormTest, StartsWithTheExamplesSelectedAndTheOpenButtonChosen) {
  EXPECT_EQ(Form.windowTitle(), QString(SStartupFormCaption));
  QStringList Items;
  for (int I = 0; I < List()->count(); ++I) Items << List()->item(I)->text();
  EXPECT_EQ(Items, QStringList({SStartupExampleFiles, SStartupMoreFiles, "/data/one.vlx", "/data/two.vlxx"}));
  EXPECT_EQ(Selected(), StartupExamplesItem);
  EXPECT_EQ(Checked(), (std::vector<bool>{false, false, true}));
  // Focus starts on the open button, not on the list.
  EXPECT_EQ(Form.focusWidget(), Radio("OpenFileRadioButton"));
  EXPECT_EQ(Form.Result(), srNone);
  EXPECT_FALSE(Form.DontShowAgain());
  Find<QCheckBox>("DontShowCheckBox")->click();
  EXPECT_TRUE(Form.DontShowAgain());
  EXPECT_EQ(Find<QCheckBox>("DontShowCheckBox")->text(), QString(SStartupDontShow));

  const QImage Picture = Form.grab().toImage();
  QDir().mkpath(VLX_SCREENSHOT_DIR);
  EXPECT_TRUE(Picture.save(QStringLiteral(VLX_SCREENSHOT_DIR "/StartupForm.png")));
  bool Blank = true;
  // The picture is blank when every second pixel in both directions matches the top-left pixel;
  // the scan stops at the first pixel that differs.
  for (int Y = 0; Y < Picture.height() && Blank; Y += 2)
    for (int X = 0; X < Picture.width() && Blank; X += 2) Blank = Picture.pixel(X, Y) == Picture.pixel(0, 0);
  EXPECT_FALSE(Blank);
}

TEST_F(StartupFormTest, LongRecentFileScrollsSideways) {
  QListWidget* L = List();
  // The short names fit, so at first there is no sideways scroll range.
  EXPECT_EQ(L->horizontalScrollBar()->maximum(), 0);
  // This name is 200 characters long. The check below adds the scroll maximum to the viewport
  // width and compares that with the text's width in pixels.
  const QString Long = "/data/" + QString(200, 'x') + ".vlx";
  Form.SetMRUList({Long});
  QCoreApplication::processEvents();
  EXPECT_EQ(L->item(StartupFirstRecentItem)->text(), Long);
  // The whole text can be scrolled into view.
  EXPECT_GE(L->horizontalScrollBar()->maximum() + L->viewport()->width(),
            L->fontMetrics().horizontalAdvance(Long));
}

TEST(StartupFormPlaceTest, CentredOnTheScreenNotOnTheMainWindow) {
  QWidget MainWindow;
  MainWindow.setGeometry(10, 10, 300, 200);
  MainWindow.show();
  TStartupForm Form(&MainWindow);
  Form.show();
  QCoreApplication::processEvents();
  const QPoint Centre = Form.screen()->availableGeometry().center();
  // The frame centre is compared with the centre of the screen's available area, allowing 2 pixels
  // of Manhattan distance. A dialog centred on the small main window at 10,10 would fail this
  // check.
  EXPECT_LE((Form.frameGeometry().center() - Centre).manhattanLength(), 2)
      << Form.frameGeometry().center().x() << "," << Form.frameGeometry().center().y();
}

TEST_F(StartupFormTest, ButtonsAndListFollowEachOther) {
  // A new-file button clears the list selection; the others are unchecked.
  Radio("EmptyFileRadioButton")->click();
  EXPECT_EQ(Checked(), (std::vector<bool>{true, false, false}));
  // Clicking a new-file button leaves no row selected.
  EXPECT_EQ(Selected(), -1);
  Radio("WizardRadioButton")->click();
  EXPECT_EQ(Checked(), (std::vector<bool>{false, true, false}));
  // The open button selects the first item when none is.
  Radio("OpenFileRadioButton")->click();
  EXPECT_EQ(Checked(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(Selected(), StartupExamplesItem);
  // ... and keeps a selection there is.
  Radio("EmptyFileRadioButton")->click();
  // Row 3, the second recent file, is selected while a new-file button is checked; switching to
  // the open button keeps that row.
  List()->setCurrentRow(3);
  Radio("OpenFileRadioButton")->click();
  EXPECT_EQ(Selected(), 3);
  // Clicking the list chooses the open button.
  Radio("WizardRadioButton")->click();
  // A mouse click on row 2 also checks the open button, but Result stays srNone until OK is
  // pressed.
  ClickItem(2);
  EXPECT_EQ(Checked(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(Form.Result(), srNone);
  Find<QPushButton>("OKButton")->click();
  EXPECT_EQ(Form.result(), QDialog::Accepted);
  EXPECT_EQ(Form.Result(), srOpenFile);
  EXPECT_EQ(Form.ResultFileName(), "/data/one.vlx");
}

TEST_F(StartupFormTest, OkGivesTheResultOfTheChoice) {
  struct TCase {
    const char* Radio;
    int Item;
    TStartupFormResult Result;
  };
  const TCase Cases[] = {
      {"EmptyFileRadioButton", -1, srEmpty},
      {"WizardRadioButton", -1, srWizard},
      {"OpenFileRadioButton", StartupExamplesItem, srOpenDialogExamples},
      {"OpenFileRadioButton", StartupMoreFilesItem, srOpenDialog},
      {"OpenFileRadioButton", 3, srOpenFile},
  };
  for (const TCase& C : Cases) {
    // A fresh dialog is made for each case, never shown. The radio click comes before
    // setCurrentRow so the row is chosen after the button has adjusted the selection. Row 3 is
    // /data/two.vlxx, the only file name expected.
    TStartupForm Dialog;
    Dialog.SetMRUList({"/data/one.vlx", "/data/two.vlxx"});
    Dialog.findChild<QRadioButton*>(C.Radio)->click();
    if (C.Item >= 0) Dialog.findChild<QListWidget*>("FilesListBox")->setCurrentRow(C.Item);
    Dialog.findChild<QPushButton*>("OKButton")->click();
    EXPECT_EQ(Dialog.Result(), C.Result) << C.Radio << " " << C.Item;
    EXPECT_EQ(Dialog.ResultFileName(), C.Result == srOpenFile ? "/data/two.vlxx" : QString()) << C.Radio;
  }
}

TEST_F(StartupFormTest, CancelLeavesNoResult) {
  Radio("WizardRadioButton")->click();
  Find<QPushButton>("CancelButton")->click();
  EXPECT_EQ(Form.result(), QDialog::Rejected);
  EXPECT_EQ(Form.Result(), srNone);
}

TEST_F(StartupFormTest, DoubleClickPressesOk) {
  // A double click on a radio button accepts the dialog with that button's result.
  QTest::mouseDClick(Radio("WizardRadioButton"), Qt::LeftButton);
  EXPECT_EQ(Form.result(), QDialog::Accepted);
  EXPECT_EQ(Form.Result(), srWizard);

  TStartupForm Dialog;
  Dialog.SetMRUList({"/data/one.vlx", "/data/two.vlxx"});
  Dialog.show();
  QCoreApplication::processEvents();
  auto* L = Dialog.findChild<QListWidget*>("FilesListBox");
  Dialog.findChild<QRadioButton*>("EmptyFileRadioButton")->click();
  // A real double click: press and release, then the double-click event.
  const QPoint Where = L->visualItemRect(L->item(3)).center();
  QTest::mouseClick(L->viewport(), Qt::LeftButton, {}, Where);
  // A single click alone must not accept the dialog, so result is still 0; only the following
  // double-click event does.
  EXPECT_EQ(Dialog.result(), 0);
  QTest::mouseDClick(L->viewport(), Qt::LeftButton, {}, Where);
  EXPECT_EQ(Dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Dialog.Result(), srOpenFile);
  EXPECT_EQ(Dialog.ResultFileName(), "/data/two.vlxx");

  // Not while OK is disabled.
  TStartupForm Disabled;
  Disabled.findChild<QPushButton*>("OKButton")->setEnabled(false);
  QTest::mouseDClick(Disabled.findChild<QRadioButton*>("EmptyFileRadioButton"), Qt::LeftButton);
  // With OK disabled, a double click leaves no result, though the radio button itself still
  // becomes checked.
  EXPECT_EQ(Disabled.Result(), srNone);
  EXPECT_TRUE(Disabled.findChild<QRadioButton*>("EmptyFileRadioButton")->isChecked());
}

}  // namespace
}  // namespace vlx::test
