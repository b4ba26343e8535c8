/*
 * Gives typed access to the options stored in QSettings under "Options/<name>", and holds the
 * workspace document in force. One table lists each option's stored name, kind and default,
 * indexed by the enum value. Every read falls back to that default when the stored text is missing
 * or unusable. Instance() creates the object lazily, and its constructor already loads the
 * workspace named in the settings through SetWorkspaceFileName, which may show a warning.
 * SetWorkspaceFileName checks a file fully before using it and otherwise falls back to the
 * built-in default workspace.
 */
#include "UVelorixOptions.h"

#include "UFormat.h"
#include "UPrompter.h"
#include "UQtUtils.h"
#include "UWorkspace.h"

#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vlx {

namespace {

enum class TOptionKind { okBool, okInt, okString };

// Every option once: its stored name, kind and default (a string default is computed, since it
// depends on the user's folders).
struct TOptionInfo {
  TVelorixOption Option;
  const char* Name;
  TOptionKind Kind;
  // Used for bool and int options; a bool default is 1 or 0.
  int Default;
  // Used only for string options; NoText gives an empty default.
  QString (*DefaultText)();
};

QString NoText() { return {}; }
QString DefaultUserDataDirectory() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/velorix");
}
QString DefaultWorkspaceDirectory() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/velorix/workspace");
}
QString DefaultErrorLogDirectory() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

// Entries must stay in enum order, because Info indexes this table by the enum value.
const TOptionInfo Options[] = {
    {TVelorixOption::ShowStartupForm, "ShowStartupForm", TOptionKind::okBool, 1, NoText},
    {TVelorixOption::CreateBackupFile, "CreateBackupFile", TOptionKind::okBool, 0, NoText},
    {TVelorixOption::CreateErrorLog, "CreateErrorLog", TOptionKind::okBool, 1, NoText},
    {TVelorixOption::MultiZoneSelection, "MultiZoneSelection", TOptionKind::okBool, 0, NoText},
    {TVelorixOption::AutoClearSelection, "AutoClearSelection", TOptionKind::okBool, 1, NoText},
    {TVelorixOption::FatalErrorSimulationEnable, "FatalErrorSimulationEnable", TOptionKind::okBool, 0, NoText},
    {TVelorixOption::UserDataDirectory, "UserDataDirectory", TOptionKind::okString, 0, DefaultUserDataDirectory},
    {TVelorixOption::WorkspaceDirectory, "WorkspaceDirectory", TOptionKind::okString, 0, DefaultWorkspaceDirectory},
    {TVelorixOption::WorkspaceFileName, "WorkspaceFileName", TOptionKind::okString, 0, NoText},
    {TVelorixOption::ErrorLogDirectory, "ErrorLogDirectory", TOptionKind::okString, 0, DefaultErrorLogDirectory},
    {TVelorixOption::MRUListCapacity, "MRUListCapacity", TOptionKind::okInt, MaxMRUListCapacity, NoText},
    {TVelorixOption::AverageOnly, "AverageOnly", TOptionKind::okBool, 1, NoText},
};

const TOptionInfo& Info(TVelorixOption AOption) {
  const auto Index = static_cast<size_t>(AOption);
  // Catches a table whose order has drifted from the enum, which would otherwise return another
  // option's entry.
  VLX_ASSERT(Index < std::size(Options) && Options[Index].Option == AOption, "velorix\\UVelorixOptions");
  return Options[Index];
}

QString Key(TVelorixOption AOption) {
  // For example "Options/ShowStartupForm".
  return QString::fromLatin1(SOptionsGroup) + QLatin1Char('/') + QString::fromLatin1(Info(AOption).Name);
}

}  // namespace

const char* OptionName(TVelorixOption AOption) { return Info(AOption).Name; }

// A function-local static, so the holder exists before the first call to Instance or Release.
std::unique_ptr<TVelorixOptions>& TVelorixOptions::Held() {
  static std::unique_ptr<TVelorixOptions> Instance;
  return Instance;
}

TVelorixOptions& TVelorixOptions::Instance() {
  std::unique_ptr<TVelorixOptions>& Held = TVelorixOptions::Held();
  if (!Held) Held.reset(new TVelorixOptions());
  return *Held;
}

// After this, the next Instance() builds a new object and loads the workspace again.
void TVelorixOptions::Release() { Held().reset(); }

TVelorixOptions::TVelorixOptions()
    : FOptionRegistry(QString::fromLatin1(SOptionsOrganization), QString::fromLatin1(SOptionsApplication)) {
  // The stored name is set again so that the workspace it names (or the default) is loaded.
  SetWorkspaceFileName(WorkspaceFileName());
}

TVelorixOptions::~TVelorixOptions() = default;

bool TVelorixOptions::DefaultBool(TVelorixOption AOption) { return Info(AOption).Default != 0; }

int TVelorixOptions::DefaultInt(TVelorixOption AOption) { return Info(AOption).Default; }

// Computed on each call, because it depends on the user's folders.
QString TVelorixOptions::DefaultString(TVelorixOption AOption) { return Info(AOption).DefaultText(); }

int TVelorixOptions::ReadInt(TVelorixOption AOption) const {
  const QVariant Value = FOptionRegistry.value(Key(AOption));
  // A key that was never written reads as invalid and gives the default.
  if (!Value.isValid()) return DefaultInt(AOption);
  // The settings file holds text: only a whole decimal integer counts.
  bool Ok = false;
  // " 12 " gives 12, while "12x" or "abc" gives the default; only base 10 is accepted.
  const int Result = Value.toString().trimmed().toInt(&Ok, 10);
  return Ok ? Result : DefaultInt(AOption);
}

void TVelorixOptions::WriteInt(TVelorixOption AOption, int AValue) { FOptionRegistry.setValue(Key(AOption), AValue); }

// Any nonzero stored integer is true; unreadable text gives the default through ReadInt.
bool TVelorixOptions::ReadBool(TVelorixOption AOption) const { return ReadInt(AOption) != 0; }

void TVelorixOptions::WriteBool(TVelorixOption AOption, bool AValue) { WriteInt(AOption, AValue ? 1 : 0); }

QString TVelorixOptions::ReadString(TVelorixOption AOption) const {
  const QString Value = FOptionRegistry.value(Key(AOption)).toString();
  // An empty stored text cannot be kept: it reads back as the default, and WorkspaceFileName's
  // default is itself empty.
  return Value.isEmpty() ? DefaultString(AOption) : Value;
}

void TVelorixOptions::WriteString(TVelorixOption AOption, const QString& AValue) {
  FOptionRegistry.setValue(Key(AOption), AValue);
}

int TVelorixOptions::MRUListCapacity() const {
  // A stored 25 reads as 10, and a stored -3 reads as 0.
  return std::clamp(ReadInt(TVelorixOption::MRUListCapacity), 0, MaxMRUListCapacity);
}

void TVelorixOptions::SetWorkspaceFileName(const QString& AValue) {
  QString Name = AValue;
  TXmlDocument Workspace;
  std::error_code Error;
  // The error_code overload reports problems through Error instead of throwing, so a missing or
  // unreachable file falls to the default below without a warning.
  if (!Name.isEmpty() && std::filesystem::is_regular_file(FromQ(Name), Error)) {
    QString Reason;
    try {
      Workspace = LoadDOMDocument(FromQ(Name));
      const xmlNode* Root = DocumentElement(Workspace.get());
      // This root check matches the one in WorkspaceWindowNode, so any file accepted here is one
      // that lookup can search.
      if (!Root || NodeName(Root) != SWorkspaceRoot) {
        Reason = QString::fromUtf8(SWorkspaceFileNoRoot);
      } else {
        // Every window's items are read now: a text that does not convert would otherwise stop the
        // workspace each time it is applied (at every resize of the main window).
        for (const xmlNode* Window = Root->children; Window; Window = Window->next)
          if (Window->type == XML_ELEMENT_NODE) ReadWorkspaceItems(Window);
      }
    } catch (const std::exception& E) {
      // Parse errors from LoadDOMDocument and conversion errors from ReadWorkspaceItems both end
      // up here as the reason shown to the user.
      Reason = QString::fromUtf8(E.what());
    }
    if (!Reason.isEmpty()) {
      // A file that loaded but failed a check is dropped, so the default replaces it.
      Workspace.reset();
      Prompter().MessageDlg(ToQ(Format(SWorkspaceFileUnusable, FromQ(Name), FromQ(Reason))), TMsgDlgType::mtWarning,
                            mbOK);
    }
  }
  if (!Workspace) {
    Workspace = LoadDefaultWorkspace();
    // The stored name is emptied whenever the default is used, so a bad name is not tried again at
    // the next start.
    Name.clear();
  }
  FWorkspaceXML = std::move(Workspace);
  WriteString(TVelorixOption::WorkspaceFileName, Name);
  // During construction the callback is still empty, so only later calls reach it.
  if (OnChangeWorkspaceFileName) OnChangeWorkspaceFileName();
}

}  // namespace vlx
