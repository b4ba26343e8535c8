// Every modal question, message box, file or folder dialog and modal dialog run of the program goes
// through the installed prompter, so that the widget tests answer them by script instead of waiting
// on a modal loop. The default prompter uses the ordinary Qt dialogs.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace vlx {

inline constexpr const char* SReplaceQuestion = "%1 already exists.\rDo you want to replace it?";

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Buttons of a message box, combined as flags.
enum TMsgDlgBtn : int { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };

// Results of modal windows and message boxes.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// A file dialog's request: the filter in the system's own "Text|*.a;*.b|Text|*.c" form, the
// 1-based index of the preselected entry, the folder and the proposed name.
struct TFileDialogRequest {
  QString Caption;
  QString Filter;
  int FilterIndex = 1;
  QString InitialDir;
  QString FileName;
  // Save dialogs: the extension of the chosen entry is added to a name typed without one, and an
  // existing file needs the dialog's own confirmation.
  bool Save = false;
};

// The answer: an empty FileName means the user cancelled.
struct TFileDialogResult {
  QString FileName;
  int FilterIndex = 1;
};

class TPrompter {
public:
  virtual ~TPrompter() = default;
  // Shows AText (a "\r" or "\r\n" in the system's texts is a line break) and answers the button
  // pressed as a TModalResult.
  virtual int MessageDlg(const QString& AText, TMsgDlgType AType, int AButtons) = 0;
  virtual TFileDialogResult FileDialog(QWidget* AParent, const TFileDialogRequest& ARequest) = 0;
  // Empty when cancelled.
  virtual QString SelectDirectory(QWidget* AParent, const QString& ACaption, const QString& AStartDir) = 0;
  // Runs a prepared modal dialog and answers its result (QDialog::Accepted = mrOk, else mrCancel
  // unless the dialog set another).
  virtual int ExecDialog(QDialog& ADialog) = 0;
  // Opens a file or web address with the desktop's default handler; false when that failed.
  virtual bool OpenUrl(const QString& AUrl) = 0;
  // Shows a pop-up menu at AGlobalPos until the user chooses (the chosen action is triggered) or
  // dismisses it; answers the chosen action or null.
  virtual QAction* ExecMenu(QMenu& AMenu, const QPoint& AGlobalPos) = 0;
  // Asks for one line of text, starting from AValue; false when cancelled (AValue unchanged).
  virtual bool InputQuery(const QString& ACaption, const QString& APrompt, QString& AValue) = 0;
};

// The installed prompter (the Qt one until another is installed).
TPrompter& Prompter();
// Installs a prompter and answers the one it replaces.
std::unique_ptr<TPrompter> SetPrompter(std::unique_ptr<TPrompter> APrompter);

// The shortcuts the windows use.
void ShowErrorMessage(const QString& AText);
void ShowErrorMessage(const std::exception& AError);

// The Qt form of a filter "Text|*.a;*.b|Any file (*.*)|*.*": one entry per pair, the patterns
// separated by blanks ("*.*" becomes "*"), the text kept whole when it already names them.
QStringList FilterToQt(const QString& AFilter);
// The first extension of entry AIndex (1-based) of such a filter, with its dot: ".vlx"; empty for
// "*.*" or an index out of range.
QString FilterDefaultExt(const QString& AFilter, int AIndex);

}  // namespace vlx
