// The windows as a user sees them, rendered offscreen to PNG files under the build folder
// (screenshots/) for people to look at. The test checks only that each picture shows something.
#include "UMainForm.h"

#include "PropDialogsSupport.h"
#include "ScreenshotSupport.h"
#include "ScriptedPrompter.h"
#include "UCurveTreeForm.h"
#include "UDataExps.h"
#include "UDataStore.h"
#include "UDataTables.h"
#include "UExpPropForm.h"
#include "UExperimentsPropertiesForm.h"
#include "UPreferencesDlg.h"
#include "UPropForm.h"
#include "UStartupForm.h"
#include "UUndoManager.h"
#include "UVelorixOptions.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <set>

namespace vlx {
namespace {

using test::ScreenshotFile;
using test::Shoot;
using test::TPrompterScope;

TEST(ScreenshotTest, MainWindowAndDialogs) {
  // The options are released and the settings cleared so the run starts from defaults rather than
  // from settings left behind. The startup form is switched off before the main window is built.
  TVelorixOptions::Release();
  QSettings().clear();
  TVelorixOptions::Instance().SetShowStartupForm(false);
  TVelorixOptions::Instance().SetAverageOnly(false);
  TPrompterScope Prompter;
  QString Current;
  // Every dialog run through the prompter is saved under the name held in Current and then
  // cancelled. Each assignment to Current below must therefore come before the call that opens its
  // dialog.
  Prompter->OnExecDialog = [&Current](QDialog& ADialog) {
    Shoot(ADialog, Current);
    return int(mrCancel);
  };
  {
    TMainForm Main(QStringLiteral(VLX_SOURCE_DIR "/examples/example.vlx"));
    Main.resize(1280, 800);
    Main.show();
    // Several event rounds let layout and pending paints finish before the store is checked.
    for (int I = 0; I < 5; ++I) QCoreApplication::processEvents();
    ASSERT_NE(CurrentDataStore(), nullptr);
    ASSERT_GT(CurrentDataStore()->ExpSource()->Count(), 0);
    // Parameters as a chemist declares them, so that the property dialogs show real tables.
    TDataStore& Doc = *CurrentDataStore();
    // The two declarations are appended to the example document's list. Items 0 and 1 of each
    // experiment's value list are then written as these two parameters.
    test::AddDecls(Doc, {{"CdAdded", "Cd added", "ug/L", vtFloat, "0"},
                         {"Electrode", "Working electrode", "", vtString, "HMDE"}});
    for (int E = 0; E < Doc.ExpSource()->Count(); ++E) {
      TDataParamValueList* Values = Doc.ExpSource()->Items(E)->ParamValueList();
      // The first experiment gets 0 and the others 10.5, so the property tables show differing
      // values.
      Values->Items(0)->Value()->SetAsString(E == 0 ? "0" : "10.5");
      Values->Items(1)->Value()->SetAsString("HMDE");
    }
    // The tree is expanded before the main window picture is taken.
    Main.CurveTreeForm()->findChild<QAction*>("AExpandAll")->trigger();
    Shoot(Main, "main-window");

    Current = "preferences";
    ExecutePreferences(&Main, [] {});
    Current = "document-properties";
    ShowPropForm(&Main, CurrentDataStore());
    Current = "experiment-properties";
    ShowExpProperties(&Main, *CurrentDataStore()->ExpSource()->Items(0));
    Current = "experiments-properties";
    ShowExperimentsProperties(&Main, CurrentDataStore()->ExpSource());
    Current = "welcome";
    TStartupForm Welcome(&Main);
    Welcome.SetMRUList({QStringLiteral("/home/chemist/velorix/2026-11-30 Cd Pb.vlx")});
    Prompter->ExecDialog(Welcome);
    Current = "about";
    Main.Action("AboutAction")->trigger();
  }
  // No message box was raised during the whole run.
  EXPECT_TRUE(Prompter->Messages.empty());
  for (const char* Name : {"main-window", "preferences", "document-properties", "experiment-properties",
                           "experiments-properties", "welcome", "about"})
    EXPECT_TRUE(QFileInfo::exists(ScreenshotFile(Name))) << Name;
  // The global store and undo manager are cleared only after the main window's scope has ended, so
  // later tests start without them.
  SetDataStore(nullptr);
  SetUndoManager(nullptr);
  TVelorixOptions::Release();
  QSettings().clear();
}

}  // namespace
}  // namespace vlx
