// The preferences dialog: edits the options; OK writes them and applies those the document keeps.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace vlx {

class TVelorixOptions;

inline constexpr const char* SPreferencesCaption = "Preferences";
inline constexpr const char* SPrefMiscPage = "&Miscellaneous Options";
inline constexpr const char* SPrefFileLocationPage = "&File Location";
inline constexpr const char* SPrefTablePage = "Table Options";
inline constexpr const char* SPrefCharterPage = "Charter Options";
inline constexpr const char* SPrefUserInfoPage = "&User Info";
inline constexpr const char* SPrefUserName = "User Name";
inline constexpr const char* SPrefMRUList = "&Recently used file list:";
inline constexpr const char* SPrefMRUListEntries = "entries";
inline constexpr const char* SPrefUserDataDirectory = "User &data directory";
inline constexpr const char* SPrefUserDataDirectoryHint = "Select user data directory";
inline constexpr const char* SPrefWorkspaceDirectory = "&Workspace files directory";
inline constexpr const char* SPrefWorkspaceDirectoryHint = "Select workspace files directory";
inline constexpr const char* SPrefShowStartupForm = "Show &Welcome dialog at startup";
inline constexpr const char* SPrefCreateBackupFile = "Create &backup file";
inline constexpr const char* SPrefAutoClearSelection = "Auto Clear Selection";
inline constexpr const char* SPrefMultiZoneSelection = "Multi &Zone Selection";
inline constexpr const char* SPrefAverageOnly = "Work with average only, hide duplicates";
inline constexpr const char* SPrefFileAssociationGroup = " File Association ";
inline constexpr const char* SPrefAssociate = "Associate .vlx files with this program";
inline constexpr const char* SPrefOK = "OK";
inline constexpr const char* SPrefCancel = "Cancel";
inline constexpr const char* SPrefHelp = "Help";

// A folder as stored: with a trailing "/" (an empty text stays empty).
QString IncludeTrailingPathDelimiter(const QString& APath);

class TPreferencesDlg : public QDialog {
  Q_OBJECT

public:
  explicit TPreferencesDlg(QWidget* AParent = nullptr);

  // Fills the controls from the options.
  void LoadOptions(const TVelorixOptions& AOptions);
  // Writes every option the dialog shows except AverageOnly, whose value is answered.
  void SaveOptions(TVelorixOptions& AOptions) const;
  bool AverageOnly() const;

private:
  void SelectDirectory(QLineEdit* AEdit);
  void AssociateButtonClick();

  QTabWidget* FPageControl;
  QSpinBox* FMRUListCapacityEdit;
  QLineEdit* FUserDataDirectoryEdit;
  QLineEdit* FWorkspaceDirectoryEdit;
  QCheckBox* FShowStartupFormCheckBox;
  QCheckBox* FCreateBackupFileCheckBox;
  QCheckBox* FAutoClearSelectionCheckBox;
  QCheckBox* FMultiZoneSelectionCheckBox;
  QCheckBox* FAverageOnlyCheckBox;
};

// The Preferences command: shows the dialog filled from the options; on OK writes them, applies a
// changed AverageOnly to the current document and calls AUpdateChildWindows, and sets the document's
// multi-zone selection. Answers whether OK was pressed.
bool ExecutePreferences(QWidget* AParent, const std::function<void()>& AUpdateChildWindows);

}  // namespace vlx
