// The program's options: a typed view of the settings group "Options" of the user's configuration
// ("velorix"/"velorix"), and the workspace in force. One instance, created on first use.
#pragma once

#include "UXmlUtils.h"

#include <QSettings>
#include <QString>

#include <functional>
#include <memory>

namespace vlx {

inline constexpr const char* SOptionsOrganization = "velorix";
inline constexpr const char* SOptionsApplication = "velorix";
inline constexpr const char* SOptionsGroup = "Options";

// A workspace file that exists but cannot be used: the file name, then the reason.
inline constexpr const char* SWorkspaceFileUnusable =
    "Unable to load the workspace file \"%s\":\r\n%s\r\nThe default workspace is used instead.";
inline constexpr const char* SWorkspaceFileNoRoot = "The file has no root element \"velorix-workspace\".";

// The options in their index order; each is stored under its name.
enum class TVelorixOption : int {
  ShowStartupForm = 0,
  CreateBackupFile = 1,
  CreateErrorLog = 2,
  MultiZoneSelection = 3,
  AutoClearSelection = 4,
  FatalErrorSimulationEnable = 5,
  UserDataDirectory = 6,
  WorkspaceDirectory = 7,
  WorkspaceFileName = 8,
  ErrorLogDirectory = 9,
  MRUListCapacity = 10,
  AverageOnly = 11,
};

// The stored value's name ("ShowStartupForm").
const char* OptionName(TVelorixOption AOption);

// The largest recent-file list.
inline constexpr int MaxMRUListCapacity = 10;

class TVelorixOptions {
public:
  // The one instance; the first call creates it (which loads the workspace in force).
  static TVelorixOptions& Instance();
  // Frees the instance; the next Instance() reads everything anew.
  static void Release();

  ~TVelorixOptions();
  TVelorixOptions(const TVelorixOptions&) = delete;
  TVelorixOptions& operator=(const TVelorixOptions&) = delete;

  // A missing or unreadable stored value gives the option's default.
  bool ShowStartupForm() const { return ReadBool(TVelorixOption::ShowStartupForm); }
  void SetShowStartupForm(bool AValue) { WriteBool(TVelorixOption::ShowStartupForm, AValue); }
  bool CreateBackupFile() const { return ReadBool(TVelorixOption::CreateBackupFile); }
  void SetCreateBackupFile(bool AValue) { WriteBool(TVelorixOption::CreateBackupFile, AValue); }
  bool CreateErrorLog() const { return ReadBool(TVelorixOption::CreateErrorLog); }
  void SetCreateErrorLog(bool AValue) { WriteBool(TVelorixOption::CreateErrorLog, AValue); }
  bool MultiZoneSelection() const { return ReadBool(TVelorixOption::MultiZoneSelection); }
  void SetMultiZoneSelection(bool AValue) { WriteBool(TVelorixOption::MultiZoneSelection, AValue); }
  bool AutoClearSelection() const { return ReadBool(TVelorixOption::AutoClearSelection); }
  void SetAutoClearSelection(bool AValue) { WriteBool(TVelorixOption::AutoClearSelection, AValue); }
  bool FatalErrorSimulationEnable() const { return ReadBool(TVelorixOption::FatalErrorSimulationEnable); }
  void SetFatalErrorSimulationEnable(bool AValue) { WriteBool(TVelorixOption::FatalErrorSimulationEnable, AValue); }
  bool AverageOnly() const { return ReadBool(TVelorixOption::AverageOnly); }
  void SetAverageOnly(bool AValue) { WriteBool(TVelorixOption::AverageOnly, AValue); }
  // Within 0..MaxMRUListCapacity whatever is stored.
  int MRUListCapacity() const;
  void SetMRUListCapacity(int AValue) { WriteInt(TVelorixOption::MRUListCapacity, AValue); }

  // An empty stored text gives the default.
  QString UserDataDirectory() const { return ReadString(TVelorixOption::UserDataDirectory); }
  void SetUserDataDirectory(const QString& AValue) { WriteString(TVelorixOption::UserDataDirectory, AValue); }
  QString WorkspaceDirectory() const { return ReadString(TVelorixOption::WorkspaceDirectory); }
  void SetWorkspaceDirectory(const QString& AValue) { WriteString(TVelorixOption::WorkspaceDirectory, AValue); }
  QString ErrorLogDirectory() const { return ReadString(TVelorixOption::ErrorLogDirectory); }
  void SetErrorLogDirectory(const QString& AValue) { WriteString(TVelorixOption::ErrorLogDirectory, AValue); }

  // Empty: the built-in default workspace.
  QString WorkspaceFileName() const { return ReadString(TVelorixOption::WorkspaceFileName); }
  // Loads the named workspace file, or the built-in default when the name is empty or no such file
  // exists (the stored name then becomes empty). A file that exists but is not a workspace also
  // gives the default, with the warning SWorkspaceFileUnusable. Stores the name and raises
  // OnChangeWorkspaceFileName.
  void SetWorkspaceFileName(const QString& AValue);
  // The workspace in force; never null.
  xmlDoc* WorkspaceXML() const { return FWorkspaceXML.get(); }

  std::function<void()> OnChangeWorkspaceFileName;

  // The defaults.
  static bool DefaultBool(TVelorixOption AOption);
  static int DefaultInt(TVelorixOption AOption);
  static QString DefaultString(TVelorixOption AOption);

private:
  TVelorixOptions();

  bool ReadBool(TVelorixOption AOption) const;
  void WriteBool(TVelorixOption AOption, bool AValue);
  int ReadInt(TVelorixOption AOption) const;
  void WriteInt(TVelorixOption AOption, int AValue);
  QString ReadString(TVelorixOption AOption) const;
  void WriteString(TVelorixOption AOption, const QString& AValue);

  QSettings FOptionRegistry;
  TXmlDocument FWorkspaceXML;

  static std::unique_ptr<TVelorixOptions>& Held();
};

}  // namespace vlx
