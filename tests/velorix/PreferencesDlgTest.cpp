/*
 * These tests cover the preferences dialog run by ExecutePreferences, with the scripted prompter
 * executing it and answering the directory pickers. Options live in the TVelorixOptions singleton,
 * which is stored in a QSettings group. Reset releases the singleton and removes that group, so
 * each test starts with nothing stored. The tests check that the fields are filled from the
 * options, that OK writes them, that Cancel leaves everything stored unchanged, when AverageOnly
 * reaches the document and the update callback, and that the Associate button reports its result.
 */
#include "UPreferencesDlg.h"

#include "EnvScope.h"
#include "ScriptedPrompter.h"
#include "UDataStore.h"
#include "UFileAssociation.h"
#include "UFormat.h"
#include "UQtUtils.h"
#include "UVelorixOptions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace vlx::test {
namespace {

template <typename T>
T* Find(QDialog& ADialog, const char* AName) {
  // The lookup is by object name. A missing widget records a failure and returns null, so the
  // caller gets no widget.
  T* Widget = ADialog.findChild<T*>(QString::fromLatin1(AName));
  EXPECT_NE(Widget, nullptr) << AName;
  return Widget;
}

class PreferencesDlgTest : public ::testing::Test {
protected:
  void SetUp() override {
    Reset();
    SetDataStore(std::make_unique<TDataStore>());
  }
  void TearDown() override {
    SetDataStore(nullptr);
    Reset();
  }
  static void Reset() {
    // The instance is released before the stored group is removed, so the next Instance() call
    // cannot keep values from an earlier test.
    TVelorixOptions::Release();
    QSettings(SOptionsOrganization, SOptionsApplication).remove(SOptionsGroup);
  }
  static std::map<QString, QString> AllStored() {
    QSettings Settings(SOptionsOrganization, SOptionsApplication);
    std::map<QString, QString> Values;
    // Every key is read as a string, so Cancel can be checked by comparing two snapshots of the
    // whole store.
    for (const QString& Key : Settings.allKeys()) Values[Key] = Settings.value(Key).toString();
    return Values;
  }
  // Non-default values of every option the dialog shows.
  static void SetUnusualOptions() {
    TVelorixOptions& O = TVelorixOptions::Instance();
    O.SetMRUListCapacity(4);
    O.SetUserDataDirectory("/data/user/");
    // Unlike the user directory, this value has no trailing slash. The OK test expects one to be
    // added when it is written.
    O.SetWorkspaceDirectory("/data/workspaces");
    O.SetShowStartupForm(false);
    O.SetCreateBackupFile(true);
    O.SetAutoClearSelection(false);
    O.SetMultiZoneSelection(true);
    O.SetAverageOnly(false);
  }
  TPrompterScope Prompter;
};

TEST_F(PreferencesDlgTest, DialogShowsItsPagesAndIsFilledFromTheOptions) {
  SetUnusualOptions();
  bool Ran = false;
  // Misc and file locations are the only visible tabs, and the other three exist but are hidden.
  // The MRU count is limited to 0..10. Both directory edits are read-only, so only their buttons
  // can change them.
  Prompter->OnExecDialog = [&](QDialog& D) {
    Ran = true;
    EXPECT_EQ(D.windowTitle(), QString(SPreferencesCaption));
    QTabWidget* Pages = Find<QTabWidget>(D, "PageControl");
    std::vector<std::pair<QString, bool>> Tabs;
    for (int I = 0; I < Pages->count(); ++I) Tabs.emplace_back(Pages->tabText(I), Pages->isTabVisible(I));
    const std::vector<std::pair<QString, bool>> Expected = {{SPrefMiscPage, true},
                                                            {SPrefFileLocationPage, true},
                                                            {SPrefTablePage, false},
                                                            {SPrefCharterPage, false},
                                                            {SPrefUserInfoPage, false}};
    EXPECT_EQ(Tabs, Expected);
    EXPECT_NE(Find<QLineEdit>(D, "UserNameEdit"), nullptr);
    QSpinBox* MRU = Find<QSpinBox>(D, "MRUListCapacityEdit");
    EXPECT_EQ(MRU->value(), 4);
    EXPECT_EQ(MRU->minimum(), 0);
    EXPECT_EQ(MRU->maximum(), 10);
    QStringList Labels;
    for (QLabel* L : D.findChildren<QLabel*>()) Labels << L->text();
    for (const char* Text : {SPrefMRUList, SPrefMRUListEntries, SPrefUserDataDirectory, SPrefWorkspaceDirectory})
      EXPECT_TRUE(Labels.contains(QString(Text))) << Text;
    QLineEdit* User = Find<QLineEdit>(D, "UserDataDirectoryEdit");
    QLineEdit* Workspace = Find<QLineEdit>(D, "WorkspaceDirectoryEdit");
    EXPECT_EQ(User->text(), "/data/user/");
    EXPECT_EQ(Workspace->text(), "/data/workspaces");
    EXPECT_TRUE(User->isReadOnly());
    EXPECT_TRUE(Workspace->isReadOnly());
    const std::pair<const char*, std::pair<const char*, bool>> Boxes[] = {
        {"ShowStartupFormCheckBox", {SPrefShowStartupForm, false}},
        {"CreateBackupFileCheckBox", {SPrefCreateBackupFile, true}},
        {"AutoClearSelectionCheckBox", {SPrefAutoClearSelection, false}},
        {"MultiZoneSelectionCheckBox", {SPrefMultiZoneSelection, true}},
        {"AverageOnlyCheckBox", {SPrefAverageOnly, false}},
    };
    for (const auto& [Name, Want] : Boxes) {
      QCheckBox* Box = Find<QCheckBox>(D, Name);
      EXPECT_EQ(Box->text(), QString(Want.first)) << Name;
      EXPECT_EQ(Box->isChecked(), Want.second) << Name;
    }
    EXPECT_EQ(Find<QPushButton>(D, "AssociateButton")->text(), QString(SPrefAssociate));
    for (const char* Name : {"OKButton", "CancelButton", "HelpButton"}) EXPECT_NE(Find<QPushButton>(D, Name), nullptr);
    // A picture of the dialog for people to look at.
    D.resize(D.sizeHint());
    const QImage Picture = D.grab().toImage();
    QDir().mkpath(VLX_SCREENSHOT_DIR);
    EXPECT_TRUE(Picture.save(QStringLiteral(VLX_SCREENSHOT_DIR "/PreferencesDlg.png")));
    // Every second pixel in each direction is compared with the top-left one. An image whose
    // sampled pixels all match counts as blank.
    bool Blank = true;
    for (int Y = 0; Y < Picture.height() && Blank; Y += 2)
      for (int X = 0; X < Picture.width() && Blank; X += 2) Blank = Picture.pixel(X, Y) == Picture.pixel(0, 0);
    EXPECT_FALSE(Blank);
    return int(mrCancel);
  };
  // A cancelled dialog makes ExecutePreferences return false.
  EXPECT_FALSE(ExecutePreferences(nullptr, [] {}));
  EXPECT_TRUE(Ran);
}

TEST_F(PreferencesDlgTest, OkWritesTheOptionsWithTrailingDelimiters) {
  SetUnusualOptions();
  // The picker's answer has no trailing slash; the edit shows it with one added.
  Prompter->DirectoryAnswers = {"/chosen/data"};
  Prompter->OnExecDialog = [&](QDialog& D) {
    Find<QSpinBox>(D, "MRUListCapacityEdit")->setValue(0);
    Find<QToolButton>(D, "UserDataDirectoryButton")->click();
    EXPECT_EQ(Find<QLineEdit>(D, "UserDataDirectoryEdit")->text(), "/chosen/data/");
    // Four boxes are flipped from their unusual values. AverageOnly is left alone, so it stays
    // false.
    for (const char* Name : {"ShowStartupFormCheckBox", "CreateBackupFileCheckBox", "AutoClearSelectionCheckBox",
                             "MultiZoneSelectionCheckBox"})
      Find<QCheckBox>(D, Name)->toggle();
    Find<QPushButton>(D, "OKButton")->click();
    return D.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
  };
  EXPECT_TRUE(ExecutePreferences(nullptr, [] {}));
  EXPECT_EQ(Prompter->DirectoryCaptions, std::vector<QString>{SPrefUserDataDirectoryHint});
  const TVelorixOptions& O = TVelorixOptions::Instance();
  EXPECT_EQ(O.MRUListCapacity(), 0);
  EXPECT_EQ(O.UserDataDirectory(), "/chosen/data/");
  // The workspace directory was not touched in the dialog, yet it is written back with the
  // trailing slash.
  EXPECT_EQ(O.WorkspaceDirectory(), "/data/workspaces/");
  EXPECT_TRUE(O.ShowStartupForm());
  EXPECT_FALSE(O.CreateBackupFile());
  EXPECT_TRUE(O.AutoClearSelection());
  EXPECT_FALSE(O.MultiZoneSelection());
  EXPECT_FALSE(O.AverageOnly());
}

// Changes made in the dialog, including a picked directory, are dropped on Cancel. The stored keys
// stay as they were, the update callback never runs, and the document keeps its own AverageOnly of
// true although the option is false.
TEST_F(PreferencesDlgTest, CancelWritesNothing) {
  SetUnusualOptions();
  const auto Before = AllStored();
  Prompter->DirectoryAnswers = {"/chosen/workspaces"};
  int Updates = 0;
  Prompter->OnExecDialog = [&](QDialog& D) {
    Find<QToolButton>(D, "WorkspaceDirectoryButton")->click();
    Find<QCheckBox>(D, "AverageOnlyCheckBox")->toggle();
    Find<QCheckBox>(D, "CreateBackupFileCheckBox")->toggle();
    Find<QSpinBox>(D, "MRUListCapacityEdit")->setValue(9);
    Find<QPushButton>(D, "CancelButton")->click();
    return D.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
  };
  EXPECT_FALSE(ExecutePreferences(nullptr, [&] { ++Updates; }));
  EXPECT_EQ(Prompter->DirectoryCaptions, std::vector<QString>{SPrefWorkspaceDirectoryHint});
  EXPECT_EQ(AllStored(), Before);
  EXPECT_EQ(Updates, 0);
  EXPECT_TRUE(CurrentDataStore()->AverageOnly());
}

// OK applies AverageOnly to the document, and runs the update callback once, only when the
// dialog's value differs from the stored option. For example, option true with dialog false sets
// the document to false and gives one update. With equal values the document keeps its own
// different value. MultiZoneSelection reaches the document in every case, even with no update.
TEST_F(PreferencesDlgTest, AverageOnlyIsAppliedOnlyWhenChanged) {
  struct TCase {
    bool Option;
    bool Dialog;
    bool DocumentBefore;
    bool DocumentAfter;
    int Updates;
  };
  // The document is set apart from the option first, so that an update shows.
  const TCase Cases[] = {
      {true, false, true, false, 1},
      {false, true, false, true, 1},
      {true, true, false, false, 0},
      {false, false, true, true, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Option << " -> " << C.Dialog);
    TVelorixOptions::Instance().SetAverageOnly(C.Option);
    TVelorixOptions::Instance().SetMultiZoneSelection(false);
    CurrentDataStore()->SetAverageOnly(C.DocumentBefore);
    CurrentDataStore()->SetMultiZoneSelection(false);
    Prompter->OnExecDialog = [&](QDialog& D) {
      Find<QCheckBox>(D, "AverageOnlyCheckBox")->setChecked(C.Dialog);
      Find<QCheckBox>(D, "MultiZoneSelectionCheckBox")->setChecked(true);
      // The script returns mrOk without clicking OK, so the values are taken from the widgets
      // after the dialog returns.
      return int(mrOk);
    };
    int Updates = 0;
    EXPECT_TRUE(ExecutePreferences(nullptr, [&] {
      // The windows are updated after the document took the new value.
      EXPECT_EQ(CurrentDataStore()->AverageOnly(), C.Dialog);
      ++Updates;
    }));
    EXPECT_EQ(Updates, C.Updates);
    EXPECT_EQ(TVelorixOptions::Instance().AverageOnly(), C.Dialog);
    EXPECT_EQ(CurrentDataStore()->AverageOnly(), C.DocumentAfter);
    EXPECT_TRUE(CurrentDataStore()->MultiZoneSelection());
  }
}

TEST_F(PreferencesDlgTest, AssociateButtonRegistersAndReports) {
  QTemporaryDir Data;
  QTemporaryDir NoPrograms;
  // Data files go to a temporary XDG_DATA_HOME, and PATH points to an empty directory, so the
  // registration uses the test program's own file path.
  TEnvScope DataHome("XDG_DATA_HOME", Data.path().toUtf8());
  TEnvScope Path("PATH", NoPrograms.path().toUtf8());
  const QString Program = QCoreApplication::applicationFilePath();
  Prompter->OnExecDialog = [&](QDialog& D) {
    QPushButton* Button = Find<QPushButton>(D, "AssociateButton");
    Button->click();
    // A second time with the desktop entry's folder blocked by a file.
    QFile::remove(Data.filePath(SVlxDesktopEntryFile));
    QDir(Data.path()).rmdir("applications");
    QFile Blocker(Data.filePath("applications"));
    EXPECT_TRUE(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    Button->click();
    return int(mrCancel);
  };
  ExecutePreferences(nullptr, [] {});
  ASSERT_EQ(Prompter->Messages.size(), 2u);
  EXPECT_EQ(Prompter->Messages[0].Text, FileAssociationDoneText(Program, DocumentExtensions()));
  EXPECT_EQ(Prompter->Messages[0].Type, TMsgDlgType::mtInformation);
  EXPECT_EQ(Prompter->Messages[1].Text, ToQ(Format(SFileAssociationError, ENOTDIR, std::strerror(ENOTDIR))));
  EXPECT_EQ(Prompter->Messages[1].Type, TMsgDlgType::mtError);
  // The MIME package from the first, successful click stays in place.
  EXPECT_TRUE(QFileInfo::exists(Data.filePath(SVlxMimePackageFile)));
}

}  // namespace
}  // namespace vlx::test
