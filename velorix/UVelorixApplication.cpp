#include "UVelorixApplication.h"

#include "UClassDictionary.h"
#include "UDataStore.h"
#include "UDocumentSession.h"
#include "UMainForm.h"
#include "UPrompter.h"
#include "UQtUtils.h"
#include "UUndoManager.h"
#include "UVelorixOptions.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>

namespace vlx {

namespace {

inline constexpr const char* SUnexpectedError = "Unexpected error: %1";

// The last net: an exception that escaped every handler is reported, and the program goes on.
class TVelorixApplication : public QApplication {
public:
  using QApplication::QApplication;

  bool notify(QObject* AReceiver, QEvent* AEvent) override {
    try {
      return QApplication::notify(AReceiver, AEvent);
    } catch (const std::exception& E) {
      ShowErrorMessage(QString::fromLatin1(SUnexpectedError).arg(QString::fromUtf8(E.what())));
    } catch (...) {
      ShowErrorMessage(QString::fromLatin1(SUnexpectedError).arg(QStringLiteral("unknown")));
    }
    return false;
  }
};

}  // namespace

int RunVelorix(int argc, char** argv) {
  TVelorixApplication App(argc, argv);
  QApplication::setOrganizationName(QLatin1String(SOptionsOrganization));
  QApplication::setApplicationName(QLatin1String(SOptionsApplication));
  RegisterDataClasses();
  ApplyUserNumberFormat(QLocale());
  int Result = 0;
  {
    TVelorixOptions::Instance();
    const QStringList Arguments = QApplication::arguments();
    TMainForm Main(Arguments.size() > 1 ? Arguments[1] : QString());
    // The size it returns to from maximized, and the size where nothing maximizes (no window manager).
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
      Main.resize(Screen->availableGeometry().size() * 4 / 5);
    Main.showMaximized();
    Result = QApplication::exec();
  }
  // The document and its history go before the options and the application.
  SetDataStore(nullptr);
  SetUndoManager(nullptr);
  TVelorixOptions::Release();
  return Result;
}

}  // namespace vlx
