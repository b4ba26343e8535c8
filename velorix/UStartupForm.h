// The dialog offered at start-up: a new empty document, a new one through the import wizard, or an
// existing file (the examples, any file, or one of the recent files).
#pragma once

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vlx {

inline constexpr const char* SStartupFormCaption = "Welcome";
inline constexpr const char* SStartupNewFileGroup = " New file ";
inline constexpr const char* SStartupEmptyFile = "Create a new &empty data file";
inline constexpr const char* SStartupWizard = "Create a new data file using the &Import Wizard";
inline constexpr const char* SStartupOpenFileGroup = " Open file ";
inline constexpr const char* SStartupOpenFile = "Open an e&xisting data file";
inline constexpr const char* SStartupExampleFiles = "Example files...";
inline constexpr const char* SStartupMoreFiles = "More files...";
inline constexpr const char* SStartupDontShow = "&Don't show this dialog again";
inline constexpr const char* SStartupOK = "OK";
inline constexpr const char* SStartupCancel = "Cancel";

enum TStartupFormResult { srNone, srEmpty, srWizard, srOpenFile, srOpenDialog, srOpenDialogExamples };

// The radio button checked when OK is pressed.
enum class TStartupChoice { scNone, scEmpty, scWizard, scOpen };

// The list's fixed items before the recent files.
inline constexpr int StartupExamplesItem = 0;
inline constexpr int StartupMoreFilesItem = 1;
inline constexpr int StartupFirstRecentItem = 2;

struct TStartupOutcome {
  TStartupFormResult Result = srNone;
  // The recent file chosen (srOpenFile only).
  QString FileName;
};

// What OK means: the new-file buttons decide alone; otherwise the list's selected item (-1 = none)
// does: the examples item, none or the "More files..." item, or a recent file (AItemText).
TStartupOutcome StartupFormOutcome(TStartupChoice AChoice, int ASelectedItem, const QString& AItemText);

class TStartupForm : public QDialog {
  Q_OBJECT

public:
  explicit TStartupForm(QWidget* AParent = nullptr);

  // The recent files, shown after the two fixed items; the first item is selected again.
  void SetMRUList(const QStringList& AFiles);

  // srNone until the dialog closes with OK.
  TStartupFormResult Result() const { return FResult; }
  QString ResultFileName() const { return FResultFileName; }
  bool DontShowAgain() const;

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  // Centred on the screen, not on the main window.
  void showEvent(QShowEvent* AEvent) override;

private:
  void RadioButtonClick(QRadioButton* AButton);
  void ListBoxClick();
  void PressOK();
  void OKButtonClick();
  TStartupChoice Choice() const;

  QRadioButton* FEmptyFileRadio;
  QRadioButton* FWizardRadio;
  QRadioButton* FOpenFileRadio;
  QButtonGroup* FRadioGroup;
  QListWidget* FFilesList;
  QCheckBox* FDontShowCheckBox;
  QPushButton* FOKButton;
  QPushButton* FCancelButton;

  TStartupFormResult FResult = srNone;
  QString FResultFileName;
};

}  // namespace vlx
