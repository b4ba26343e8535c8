/*
 * Implements the default prompter on Qt's message box, file, folder, input and menu dialogs, and
 * keeps the one installed prompter in a function-local static that Prompter and SetPrompter share.
 * It converts the system's "Text|patterns" filter strings into Qt name filters and back into a
 * default extension, which FileDialog uses to add a missing extension on save. Guarded wraps a
 * handler so that any exception ends as an error box. The last two functions adapt number text to
 * the user's decimal separator.
 */
#include "UPrompter.h"

#include "UNumberFormat.h"
#include "UQtUtils.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>

namespace vlx {

namespace {

// "\r\n" is replaced first, because the other order would turn each such pair into two line
// breaks.
QString DisplayText(QString AText) {
  AText.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  AText.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return AText;
}

class TQtPrompter : public TPrompter {
public:
  int MessageDlg(const QString& AText, TMsgDlgType AType, int AButtons) override {
    QMessageBox Box(QApplication::activeWindow());
    Box.setWindowTitle(QApplication::applicationDisplayName());
    Box.setText(DisplayText(AText));
    switch (AType) {
      case TMsgDlgType::mtWarning: Box.setIcon(QMessageBox::Warning); break;
      case TMsgDlgType::mtError: Box.setIcon(QMessageBox::Critical); break;
      case TMsgDlgType::mtInformation: Box.setIcon(QMessageBox::Information); break;
      case TMsgDlgType::mtConfirmation: Box.setIcon(QMessageBox::Question); break;
    }
    // Flags map one to one onto Qt buttons. With no flag set, the box gets OK alone, so it always
    // has a button. Any result not mapped below answers mrCancel.
    QMessageBox::StandardButtons Buttons;
    if (AButtons & mbYes) Buttons |= QMessageBox::Yes;
    if (AButtons & mbNo) Buttons |= QMessageBox::No;
    if (AButtons & mbOK) Buttons |= QMessageBox::Ok;
    if (AButtons & mbCancel) Buttons |= QMessageBox::Cancel;
    Box.setStandardButtons(Buttons ? Buttons : QMessageBox::Ok);
    switch (Box.exec()) {
      case QMessageBox::Yes: return mrYes;
      case QMessageBox::No: return mrNo;
      case QMessageBox::Ok: return mrOk;
      default: return mrCancel;
    }
  }

  TFileDialogResult FileDialog(QWidget* AParent, const TFileDialogRequest& ARequest) override {
    QFileDialog Dialog(AParent, ARequest.Caption, ARequest.InitialDir);
    const QStringList Filters = FilterToQt(ARequest.Filter);
    Dialog.setNameFilters(Filters);
    // FilterIndex is 1-based, and an index outside 1..entries preselects nothing.
    if (ARequest.FilterIndex >= 1 && ARequest.FilterIndex <= Filters.size())
      Dialog.selectNameFilter(Filters[ARequest.FilterIndex - 1]);
    if (ARequest.Save) {
      Dialog.setAcceptMode(QFileDialog::AcceptSave);
      Dialog.setFileMode(QFileDialog::AnyFile);
    } else {
      Dialog.setAcceptMode(QFileDialog::AcceptOpen);
      Dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (ARequest.Save) {
      // The dialog adds the chosen entry's extension itself, so that its own overwrite question
      // is about the file that will be written.
      const auto SetSuffix = [&Dialog, &ARequest](int AIndex) {
        // mid(1) drops the dot, so ".vlx" becomes "vlx".
        Dialog.setDefaultSuffix(FilterDefaultExt(ARequest.Filter, AIndex).mid(1));
      };
      SetSuffix(ARequest.FilterIndex);
      // Picking another entry changes the suffix. indexOf answers -1 for an unknown text, which
      // gives index 0 and therefore no suffix.
      QObject::connect(&Dialog, &QFileDialog::filterSelected, &Dialog,
                       [&Filters, SetSuffix](const QString& AFilter) { SetSuffix(int(Filters.indexOf(AFilter)) + 1); });
    }
    if (!ARequest.FileName.isEmpty()) Dialog.selectFile(ARequest.FileName);
    TFileDialogResult Result;
    // If the dialog is rejected or nothing is selected, the empty default result means cancelled.
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return Result;
    Result.FileName = Dialog.selectedFiles().first();
    Result.FilterIndex = int(Filters.indexOf(Dialog.selectedNameFilter())) + 1;
    // A selected filter that is not found in the list falls back to the first entry.
    if (Result.FilterIndex < 1) Result.FilterIndex = 1;
    if (ARequest.Save && QFileInfo(Result.FileName).suffix().isEmpty()) {
      // A dialog of the desktop's that left the extension out: the question is asked here.
      const QString Ext = FilterDefaultExt(ARequest.Filter, Result.FilterIndex);
      // For example, "report" with entry ".vlx" becomes "report.vlx". If that file exists and the
      // user does not answer Yes, an empty result reports a cancel.
      if (!Ext.isEmpty() && QFileInfo::exists(Result.FileName + Ext) &&
          MessageDlg(QString::fromLatin1(SReplaceQuestion).arg(Result.FileName + Ext), TMsgDlgType::mtWarning,
                     mbYes | mbNo) != mrYes)
        return {};
      Result.FileName += Ext;
    }
    return Result;
  }

  QString SelectDirectory(QWidget* AParent, const QString& ACaption, const QString& AStartDir) override {
    return QFileDialog::getExistingDirectory(AParent, ACaption, AStartDir);
  }

  int ExecDialog(QDialog& ADialog) override {
    const int Result = ADialog.exec();
    // QDialog::Accepted is 1 and Rejected is 0, so a dialog ending with done(mrOk) counts as
    // accepted, and other codes pass through unchanged.
    return Result == QDialog::Accepted ? mrOk : Result == QDialog::Rejected ? mrCancel : Result;
  }

  bool OpenUrl(const QString& AUrl) override {
    // Text without a scheme is read as a local file path.
    const QUrl Url = QUrl::fromUserInput(AUrl, QString(), QUrl::AssumeLocalFile);
    return QDesktopServices::openUrl(Url);
  }

  QAction* ExecMenu(QMenu& AMenu, const QPoint& AGlobalPos) override { return AMenu.exec(AGlobalPos); }

  bool InputQuery(const QString& ACaption, const QString& APrompt, QString& AValue) override {
    bool Ok = false;
    const QString Text =
        QInputDialog::getText(QApplication::activeWindow(), ACaption, APrompt, QLineEdit::Normal, AValue, &Ok);
    // AValue changes only on OK.
    if (Ok) AValue = Text;
    return Ok;
  }
};

std::unique_ptr<TPrompter>& Installed() {
  // Built on first use, and the same pointer is shared by Prompter and SetPrompter.
  static std::unique_ptr<TPrompter> Instance = std::make_unique<TQtPrompter>();
  return Instance;
}

// "Text (*.a)" already names its patterns; "Text" gets them appended.
QString QtEntry(const QString& AText, const QString& APatterns) {
  // ("Any file (*.*)", "*.*") gives "Any file (*)", and ("Documents", "*.vlx;*.vlz") gives
  // "Documents (*.vlx *.vlz)".
  QString Patterns = APatterns;
  Patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  // A lone "*.*" becomes "*", so names without an extension match too.
  if (Patterns.trimmed() == QLatin1String("*.*")) Patterns = QStringLiteral("*");
  if (AText.contains(QLatin1Char('('))) {
    // Qt reads the patterns from the last parentheses: give it the real ones.
    QString Text = AText;
    const qsizetype Open = Text.lastIndexOf(QLatin1Char('('));
    // The text before the last '(' is kept, and the converted patterns replace whatever followed
    // it.
    return Text.left(Open).trimmed() + QStringLiteral(" (") + Patterns + QLatin1Char(')');
  }
  return AText + QStringLiteral(" (") + Patterns + QLatin1Char(')');
}

}  // namespace

TPrompter& Prompter() { return *Installed(); }

std::unique_ptr<TPrompter> SetPrompter(std::unique_ptr<TPrompter> APrompter) {
  std::unique_ptr<TPrompter> Old = std::move(Installed());
  // A null argument reinstalls a fresh Qt prompter, so Prompter always has one to dereference. The
  // caller gets the old one back and can restore it later.
  Installed() = APrompter ? std::move(APrompter) : std::make_unique<TQtPrompter>();
  return Old;
}

void ShowErrorMessage(const QString& AText) { Prompter().MessageDlg(AText, TMsgDlgType::mtError, mbOK); }

void ShowErrorMessage(const std::exception& AError) { ShowErrorMessage(QString::fromUtf8(AError.what())); }

QStringList FilterToQt(const QString& AFilter) {
  const QStringList Parts = AFilter.split(QLatin1Char('|'));
  QStringList Result;
  // Parts pair up as text and patterns, and a trailing text without patterns is dropped: "A|*.a|B"
  // gives one entry.
  for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) Result << QtEntry(Parts[I], Parts[I + 1]);
  return Result;
}

QString FilterDefaultExt(const QString& AFilter, int AIndex) {
  const QStringList Parts = AFilter.split(QLatin1Char('|'));
  // Entry N's patterns sit at part 2N-1, so index 2 reads part 3. The first pattern of
  // "*.vlx;*.vlz" gives ".vlx", while "*" or "*.*" give empty.
  const qsizetype PatternIndex = qsizetype(AIndex) * 2 - 1;
  if (AIndex < 1 || PatternIndex >= Parts.size()) return {};
  const QString First = Parts[PatternIndex].split(QLatin1Char(';')).first().trimmed();
  if (!First.startsWith(QLatin1String("*.")) || First == QLatin1String("*.*")) return {};
  return First.mid(1);
}

// Answers true when AWork ran through. Otherwise it shows the exception's text, or "Unknown error"
// for a non-standard exception, and answers false.
bool Guarded(const std::function<void()>& AWork) {
  try {
    AWork();
    return true;
  } catch (const std::exception& E) {
    ShowErrorMessage(E);
  } catch (...) {
    ShowErrorMessage(QStringLiteral("Unknown error"));
  }
  return false;
}

void ApplyUserNumberFormat(const QLocale& ALocale) {
  const QString Sep = ALocale.decimalPoint();
  // A separator that is not a single ASCII character, or one the number format rejects, falls back
  // to '.'.
  const char C = Sep.size() == 1 && Sep[0].unicode() < 0x80 ? char(Sep[0].unicode()) : '.';
  CurrentNumberFormat().SetDecimalSeparator(TNumberFormat::IsValidDecimalSeparator(C) ? C : '.');
}

QString WithUserDecimalSeparator(const QString& AText) {
  const QString Sep = QLocale().decimalPoint();
  if (Sep == QLatin1String(".")) return AText;
  QString Out = AText;
  // Only a point between digits is a decimal point; "..." stays three dots.
  static const QRegularExpression Point(QStringLiteral("(?<=\\d)\\.(?=\\d)"));
  Out.replace(Point, Sep);
  return Out;
}

}  // namespace vlx
