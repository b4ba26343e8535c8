/*
 * Tests the options singleton against a private settings profile. Each test releases the object
 * and removes the stored option group before and after, so Instance() builds a fresh object that
 * starts from the defaults. Values are set through the setters, or written straight into QSettings
 * under Key(), and then read back in one of three ways: through the getters, through a reopened
 * object, or from the settings file text. The workspace cases write files into a temporary folder
 * and check three things: which arrangement WorkspaceXML() holds, the name kept in settings, and
 * the warnings the prompter scope records.
 */
#include "UVelorixOptions.h"

#include "ScriptedPrompter.h"
#include "UFormat.h"
#include "UQtUtils.h"
#include "UWorkspace.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vlx::test {
namespace {

// Builds the settings path as group, slash, option name; values written under it are the ones the
// getters read, as the cases below show.
QString Key(TVelorixOption AOption) {
  return QString::fromLatin1(SOptionsGroup) + QLatin1Char('/') + QString::fromLatin1(OptionName(AOption));
}

// Opens a new QSettings handle on each call, for the same organization and application names as
// the options object.
QSettings Stored() { return QSettings(QString::fromLatin1(SOptionsOrganization), QString::fromLatin1(SOptionsApplication)); }

// Left of the charter window in a workspace, or -1 when the item is absent. 2714 is the built-in
// arrangement's value (see WorkspaceTest) and 1234 is the value in the file the tests write.
int64_t CharterLeft(xmlDoc* AWorkspace) {
  return ReadWorkspaceItems(WorkspaceWindowNode(AWorkspace, "CharterForm")).Left.value_or(-1);
}

// ASSERT_TRUE inside a void helper returns only from this helper, so a failed open skips the write
// but does not end the calling test.
void WriteFile(const QString& AName, const QByteArray& AContent) {
  QFile File(AName);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write(AContent);
}

// Every test starts from a profile without options and a new options object.
class VelorixOptionsTest : public ::testing::Test {
protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Release drops the singleton and removing the group deletes every stored option, so the next
  // Instance() starts from defaults. Doing this in TearDown too keeps one test's values out of the
  // next.
  static void Reset() {
    TVelorixOptions::Release();
    Stored().remove(QString::fromLatin1(SOptionsGroup));
  }
  // Collects the messages the options object would show; the tests check their text, type and
  // buttons through Messages.
  TPrompterScope Prompter;
  QTemporaryDir Folder;
};

TEST_F(VelorixOptionsTest, FreshProfileGivesTheDefaults) {
  TVelorixOptions& Options = TVelorixOptions::Instance();
  EXPECT_TRUE(Options.ShowStartupForm());
  EXPECT_FALSE(Options.CreateBackupFile());
  EXPECT_TRUE(Options.CreateErrorLog());
  EXPECT_FALSE(Options.MultiZoneSelection());
  EXPECT_TRUE(Options.AutoClearSelection());
  EXPECT_FALSE(Options.FatalErrorSimulationEnable());
  EXPECT_EQ(Options.MRUListCapacity(), 10);
  EXPECT_TRUE(Options.AverageOnly());
  // The folders are the user's own, here inside the tests' private profile.
  const QString Home = QDir::homePath();
  EXPECT_EQ(Options.UserDataDirectory(),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/velorix");
  EXPECT_EQ(Options.WorkspaceDirectory(),
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/velorix/workspace");
  EXPECT_EQ(Options.ErrorLogDirectory(), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  EXPECT_TRUE(Options.UserDataDirectory().startsWith(Home)) << Options.UserDataDirectory().toStdString();
  EXPECT_TRUE(Options.WorkspaceFileName().isEmpty());
  // Creation loaded the built-in workspace and stored its (empty) name.
  EXPECT_EQ(CharterLeft(Options.WorkspaceXML()), 2714);
  // Creation writes the workspace name key even though the name is empty, so the key exists in a
  // profile that had none.
  EXPECT_TRUE(Stored().contains(Key(TVelorixOption::WorkspaceFileName)));
  EXPECT_TRUE(Prompter->Messages.empty());
}

TEST_F(VelorixOptionsTest, ValuesAreStoredUnderTheirNamesAsIntegersAndText) {
  TVelorixOptions& Options = TVelorixOptions::Instance();
  Options.SetCreateBackupFile(true);
  Options.SetAverageOnly(false);
  Options.SetMRUListCapacity(4);
  Options.SetUserDataDirectory("/data/user/");
  TVelorixOptions::Release();
  QSettings Settings = Stored();
  // Flushes before the file is opened so its text holds the values; Booleans appear as 1 and 0.
  Settings.sync();
  QFile File(Settings.fileName());
  ASSERT_TRUE(File.open(QIODevice::ReadOnly)) << Settings.fileName().toStdString();
  const QString Text = QString::fromUtf8(File.readAll());
  for (const char* Line : {"[Options]", "CreateBackupFile=1", "AverageOnly=0", "MRUListCapacity=4",
                           "UserDataDirectory=/data/user/"})
    EXPECT_TRUE(Text.contains(QString::fromLatin1(Line))) << Line << " in\n" << Text.toStdString();
  // A new object reads them back.
  TVelorixOptions& Again = TVelorixOptions::Instance();
  EXPECT_TRUE(Again.CreateBackupFile());
  EXPECT_FALSE(Again.AverageOnly());
  EXPECT_EQ(Again.MRUListCapacity(), 4);
  EXPECT_EQ(Again.UserDataDirectory(), "/data/user/");
}

TEST_F(VelorixOptionsTest, UnreadableOrEmptyValuesGiveTheDefaults) {
  struct TCase {
    TVelorixOption Option;
    QVariant Value;
    QVariant Expected;
  };
  const TCase Cases[] = {
      {TVelorixOption::ShowStartupForm, "yes", true},
      {TVelorixOption::CreateBackupFile, "x", false},
      {TVelorixOption::CreateBackupFile, "1", true},
      {TVelorixOption::MultiZoneSelection, "1.5", false},
      {TVelorixOption::AverageOnly, "", true},
      {TVelorixOption::AverageOnly, "0", false},
      {TVelorixOption::MRUListCapacity, "ten", 10},
      {TVelorixOption::MRUListCapacity, "3", 3},
      {TVelorixOption::UserDataDirectory, "", TVelorixOptions::DefaultString(TVelorixOption::UserDataDirectory)},
      {TVelorixOption::UserDataDirectory, "/x", "/x"},
      {TVelorixOption::ErrorLogDirectory, "", TVelorixOptions::DefaultString(TVelorixOption::ErrorLogDirectory)},
  };
  TVelorixOptions& Options = TVelorixOptions::Instance();
  // Each value is written after Instance() and the getter still sees it, so the getters read
  // settings on every call rather than once at creation. Text that does not convert, such as yes,
  // x, 1.5, ten or an empty text, gives the option's default, while 1, 0 and 3 are read as
  // written.
  for (const TCase& C : Cases) {
    Stored().setValue(Key(C.Option), C.Value);
    const std::string Name = std::string(OptionName(C.Option)) + " = \"" + C.Value.toString().toStdString() + "\"";
    switch (C.Option) {
      case TVelorixOption::ShowStartupForm: EXPECT_EQ(Options.ShowStartupForm(), C.Expected.toBool()) << Name; break;
      case TVelorixOption::CreateBackupFile: EXPECT_EQ(Options.CreateBackupFile(), C.Expected.toBool()) << Name; break;
      case TVelorixOption::MultiZoneSelection:
        EXPECT_EQ(Options.MultiZoneSelection(), C.Expected.toBool()) << Name;
        break;
      case TVelorixOption::AverageOnly: EXPECT_EQ(Options.AverageOnly(), C.Expected.toBool()) << Name; break;
      case TVelorixOption::MRUListCapacity: EXPECT_EQ(Options.MRUListCapacity(), C.Expected.toInt()) << Name; break;
      case TVelorixOption::UserDataDirectory:
        EXPECT_EQ(Options.UserDataDirectory(), C.Expected.toString()) << Name;
        break;
      case TVelorixOption::ErrorLogDirectory:
        EXPECT_EQ(Options.ErrorLogDirectory(), C.Expected.toString()) << Name;
        break;
      // Reached only if a case names an option this switch does not check.
      default: FAIL() << Name;
    }
  }
}

TEST_F(VelorixOptionsTest, RecentFileCapacityIsClamped) {
  // The capacity is kept within 0 to 10: -5 reads back as 0, while 11 and 1000 read back as 10.
  const std::pair<int, int> Cases[] = {{-5, 0}, {0, 0}, {7, 7}, {10, 10}, {11, 10}, {1000, 10}};
  TVelorixOptions& Options = TVelorixOptions::Instance();
  for (const auto& [Stored, Expected] : Cases) {
    Options.SetMRUListCapacity(Stored);
    EXPECT_EQ(Options.MRUListCapacity(), Expected) << Stored;
  }
}

TEST_F(VelorixOptionsTest, MissingWorkspaceFileGivesTheDefaultAndAnEmptyName) {
  TVelorixOptions& Options = TVelorixOptions::Instance();
  int Changes = 0;
  Options.OnChangeWorkspaceFileName = [&] { ++Changes; };
  const QString Missing = Folder.filePath("gone.vlw");
  Options.SetWorkspaceFileName(Missing);
  // A missing file still fires the change callback once. The name is then cleared, an empty name
  // is stored, and the built-in arrangement is used without any warning.
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(Options.WorkspaceFileName().isEmpty());
  EXPECT_EQ(Stored().value(Key(TVelorixOption::WorkspaceFileName)).toString(), QString());
  EXPECT_EQ(CharterLeft(Options.WorkspaceXML()), 2714);
  EXPECT_TRUE(Prompter->Messages.empty());

  // Also when the stale name is what the options object finds at creation.
  TVelorixOptions::Release();
  // A stale name found at creation is cleared in settings too, again without a message.
  Stored().setValue(Key(TVelorixOption::WorkspaceFileName), Missing);
  EXPECT_TRUE(TVelorixOptions::Instance().WorkspaceFileName().isEmpty());
  EXPECT_EQ(Stored().value(Key(TVelorixOption::WorkspaceFileName)).toString(), QString());
  EXPECT_TRUE(Prompter->Messages.empty());
}

TEST_F(VelorixOptionsTest, WorkspaceFileIsLoadedAndKeptAcrossStarts) {
  TXmlDocument Workspace = NewWorkspace();
  xmlNode* Charter = xmlNewChild(DocumentElement(Workspace.get()), nullptr, BAD_CAST "CharterForm", nullptr);
  // The arguments are visible, top, left, width, height and window state, so the charter's Left
  // becomes 1234, distinct from the built-in 2714.
  WriteWorkspaceItems(Charter, true, 0, 1234, 5000, 10000, wsNormal);
  const QString Name = Folder.filePath("mine.vlw");
  SaveDOMDocumentToFile(Workspace.get(), FromQ(Name));

  TVelorixOptions& Options = TVelorixOptions::Instance();
  int Changes = 0;
  Options.OnChangeWorkspaceFileName = [&] { ++Changes; };
  Options.SetWorkspaceFileName(Name);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Options.WorkspaceFileName(), Name);
  EXPECT_EQ(CharterLeft(Options.WorkspaceXML()), 1234);

  TVelorixOptions::Release();
  // The new object reads the stored name and loads the file again.
  EXPECT_EQ(CharterLeft(TVelorixOptions::Instance().WorkspaceXML()), 1234);
  EXPECT_EQ(TVelorixOptions::Instance().WorkspaceFileName(), Name);

  // An empty name returns to the built-in arrangement.
  TVelorixOptions::Instance().SetWorkspaceFileName({});
  EXPECT_EQ(CharterLeft(TVelorixOptions::Instance().WorkspaceXML()), 2714);
  EXPECT_TRUE(TVelorixOptions::Instance().WorkspaceFileName().isEmpty());
}

TEST_F(VelorixOptionsTest, UnusableWorkspaceFileGivesTheDefaultWithAWarning) {
  struct TCase {
    const char* File;
    QByteArray Content;
    const char* Reason;  // null: the reader's own error, or the missing root element
  };
  const TCase Cases[] = {
      {"text.vlw", "this is not XML", nullptr},
      {"empty.vlw", "", nullptr},
      {"other.vlw", "<?xml version=\"1.0\"?><other-root><CharterForm/></other-root>", nullptr},
      {"item.vlw", "<velorix-workspace><CurveTreeForm><MDIChildVisible>yes</MDIChildVisible></CurveTreeForm></velorix-workspace>",
       SWorkspaceUnableToConvert},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.File);
    const QString Name = Folder.filePath(C.File);
    WriteFile(Name, C.Content);
    // The reason is the reader's own error, or the missing root element.
    std::string Reason = C.Reason ? C.Reason : SWorkspaceFileNoRoot;
    // Text that does not parse replaces the preset reason with the reader's own message. Files
    // that parse keep theirs: other.vlw lacks the workspace root, and item.vlw fails converting
    // yes to a Boolean.
    try {
      LoadDOMDocument(FromQ(Name));
    } catch (const std::exception& E) {
      Reason = E.what();
    }
    const QString Expected = ToQ(Format(SWorkspaceFileUnusable, FromQ(Name), Reason));

    // At creation, from the stored name, and when set.
    Stored().setValue(Key(TVelorixOption::WorkspaceFileName), Name);
    TVelorixOptions::Release();
    // Cleared after Release and before Instance, so only the warning raised by creation is
    // counted.
    Prompter->Messages.clear();
    TVelorixOptions& Options = TVelorixOptions::Instance();
    // Creation gives exactly one OK-only warning, then empties the name and keeps the built-in
    // arrangement.
    ASSERT_EQ(Prompter->Messages.size(), 1u);
    EXPECT_EQ(Prompter->Messages[0].Text, Expected);
    EXPECT_EQ(Prompter->Messages[0].Type, TMsgDlgType::mtWarning);
    EXPECT_EQ(Prompter->Messages[0].Buttons, mbOK);
    EXPECT_TRUE(Options.WorkspaceFileName().isEmpty());
    EXPECT_EQ(CharterLeft(Options.WorkspaceXML()), 2714);

    // Setting the same unusable name again warns a second time and leaves an empty name in
    // settings.
    Options.SetWorkspaceFileName(Name);
    ASSERT_EQ(Prompter->Messages.size(), 2u);
    EXPECT_EQ(Prompter->Messages[1].Text, Expected);
    EXPECT_EQ(Stored().value(Key(TVelorixOption::WorkspaceFileName)).toString(), QString());
    EXPECT_EQ(CharterLeft(Options.WorkspaceXML()), 2714);
  }
}

}  // namespace
}  // namespace vlx::test
