/*
 * Drives the main window end to end on an offscreen display. The test class clears options and
 * settings, and routes every modal dialog through a scripted prompter that records the dialog's
 * title and answers Cancel. It then builds the window, optionally with a file to open. Tests
 * trigger actions by object name and check menus, toolbars, the recent-file list, undo and redo,
 * chart zone locking, workspace geometry and help links. The shared document and undo manager are
 * cleared in TearDown, after the window is gone, since tests reach them through CurrentDataStore
 * and UndoManager.
 */
#include "UMainForm.h"

#include "DocFixture.h"
#include "EnvScope.h"
#include "FileFixture.h"
#include "ScriptedPrompter.h"
#include "UCharterForm.h"
#include "UCurveTreeForm.h"
#include "UDataExps.h"
#include "UDataFiler.h"
#include "UDataStore.h"
#include "UUndoManager.h"
#include "UVelorixChildForm.h"
#include "UVelorixOptions.h"
#include "UWorkspace.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QListWidget>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTabBar>
#include <QToolBar>

#include <gtest/gtest.h>

namespace vlx {
namespace {

using test::TPrompterScope;
using test::TTempDir;

// Sets the binary format on the document's file info before writing, so every file these tests
// prepare is written in that one format; the document is freed on return.
void WriteDoc(std::unique_ptr<TDataStore> ADoc, const std::string& AFileName) {
  ADoc->FileInfo()->SetFormatType(TFileFormatType::fftBIN);
  ADoc->WriteToFile(AFileName);
}

// A main window as a user gets it on a fresh profile, shown offscreen at a known size. The welcome
// dialog it offers at start is declined unless a test says otherwise.
class MainFormTest : public ::testing::Test {
protected:
  // Options are released and settings cleared before each window is built, so a value stored
  // earlier, such as the show-startup flag, cannot change what Start sees. The dialog hook records
  // only titles; tests that must click inside a dialog replace it.
  void SetUp() override {
    TVelorixOptions::Release();
    QSettings().clear();
    Prompter->OnExecDialog = [this](QDialog& ADialog) {
      Dialogs.push_back(ADialog.windowTitle());
      return int(mrCancel);
    };
  }
  // The window is destroyed before the shared document and undo manager are cleared, and options
  // and settings are reset again so nothing carries into the next test.
  void TearDown() override {
    Main.reset();
    SetDataStore(nullptr);
    SetUndoManager(nullptr);
    TVelorixOptions::Release();
    QSettings().clear();
  }
  // An empty name starts an untitled document, while a named file is opened at start. The fixed
  // size keeps the workspace arithmetic in the geometry tests repeatable.
  void Start(const QString& AFileName = {}) {
    Main = std::make_unique<TMainForm>(AFileName);
    Main->resize(1000, 700);
    Main->show();
    Settle();
  }
  // Several rounds of event processing let posted events and armed idle calls run before the
  // checks.
  static void Settle() {
    for (int I = 0; I < 5; ++I) QCoreApplication::processEvents();
  }
  // Looks an action up by object name and records a failure naming it when it is missing, while
  // still returning null so the caller can skip it.
  QAction* A(const char* AName) const {
    QAction* Found = Main->Action(AName);
    EXPECT_NE(Found, nullptr) << AName;
    return Found;
  }
  // Separators become "-", so the menu's layout is compared and not just its captions.
  static QStringList Texts(const QMenu* AMenu) {
    QStringList Out;
    for (const QAction* Item : AMenu->actions()) Out << (Item->isSeparator() ? QStringLiteral("-") : Item->text());
    return Out;
  }
  // Matches the exact caption, ampersand included, and returns null when no top-level menu has
  // that title.
  QMenu* TopMenu(const QString& ATitle) const {
    for (QAction* Item : Main->menuBar()->actions())
      if (Item->menu() && Item->text() == ATitle) return Item->menu();
    return nullptr;
  }

  TTempDir Dir;
  TPrompterScope Prompter;
  // Titles of every dialog the prompter ran, in order.
  std::vector<QString> Dialogs;
  std::unique_ptr<TMainForm> Main;
};

// Each row names an action and the category property, caption, tips and shortcut it must carry. A
// null tip leaves that tip unchecked, while an empty shortcut requires that no key is bound.
TEST_F(MainFormTest, ActionsAsListed) {
  Start();
  struct TRow {
    const char* Name;
    const char* Category;
    const char* Caption;
    const char* ToolTip;
    const char* StatusTip;
    const char* Shortcut;
  };
  const TRow Rows[] = {
      {"NewFileAction", "File", "New", "New", "Create new data file", "Ctrl+N"},
      {"OpenFileAction", "File", "Open...", "Open", "Open data file", "Ctrl+O"},
      {"SaveFileAction", "File", "Save", "Save", "Save data file", "Ctrl+S"},
      {"SaveFileAsAction", "File", "Save as...", "Save as", "Save data file as...", ""},
      {"PropertiesAction", "File", "Properties...", "Properties", "Edit properties", ""},
      {"ExitAction", "File", "Exit", "Exit", "Leave velorix", "Alt+X"},
      {"UndoAction", "Edit", "&Undo", "Undo", "Undo the last change", "Alt+Backspace"},
      {"RedoAction", "Edit", "&Redo", "Redo", "Redo the last change", "Alt+Shift+Backspace"},
      {"PreferencesAction", "Tools", "Preferences...", "Preferences...", "Preferences...", ""},
      {"EngLangAction", "Lang", "English", "Switch to English language", "Switch to English language", ""},
      {"RussianLangAction", "Lang", "Russian", "Switch to Russian language", "Switch to Russian language", ""},
      {"WindowCascade1", "Window", "&Cascade", nullptr, nullptr, ""},
      {"WindowTileHorizontal1", "Window", "Tile &Horizontally", nullptr, nullptr, ""},
      {"WindowTileVertical1", "Window", "&Tile Vertically", nullptr, nullptr, ""},
      {"SaveWorkspaceAction", "Workspace", "Save Workspace...", nullptr, nullptr, ""},
      {"LoadWorkspaceAction", "Workspace", "Load Workspace...", nullptr, nullptr, ""},
      {"DefaultWorkspaceAction", "Workspace", "Default", nullptr, nullptr, ""},
      {"HelpContents", "Help", "&Contents", "Help Contents", "Help Contents", "F1"},
      {"VisitWebSiteAction", "Help", "&Visit Velorix's Web Site", "Visit Velorix's Web Site", "Visit Velorix's Web Site", ""},
      {"BugReportAction", "Help", "&Bug Report",
       "If you think you have found a new bug in Velorix, please report it to the bug tracker.", nullptr, ""},
      {"AboutAction", "Help", "About...", "About", "Information about Velorix", ""},
      {"FatalErrorSimulationAction", "", "Action", nullptr, nullptr, "Ctrl+Shift+F11"},
      {"AlgInspectorAction", "Window", "Algorithm Inspector", nullptr, nullptr, "F11"},
      {"CurvesTreeAction", "Window", "Curves Structure Tree", nullptr, nullptr, ""},
      {"ImportAction", "File", "Import...", nullptr, "Import data", ""},
      {"ExportAction", "File", "Export...", nullptr, "Export data", ""},
  };
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    QAction* Item = A(R.Name);
    // A missing action has already failed inside A, so its row is skipped rather than
    // dereferenced.
    if (!Item) continue;
    EXPECT_EQ(Item->property("category").toString(), R.Category);
    EXPECT_EQ(Item->text(), R.Caption);
    if (R.ToolTip) {
      EXPECT_EQ(Item->toolTip(), R.ToolTip);
    }
    if (R.StatusTip) {
      EXPECT_EQ(Item->statusTip(), R.StatusTip);
    }
    EXPECT_EQ(Item->shortcut().toString(), R.Shortcut);
  }
  // English is the checked language on a fresh profile.
  EXPECT_TRUE(A("EngLangAction")->isChecked());
  // Every child window exists: its toggle is on and says what it does.
  for (const auto& [Name, Hint] : {std::pair{"CharterAction", "Hide Charter"}, std::pair{"TablesAction", "Hide Tables"},
                                   std::pair{"AlgInspectorAction", "Hide Algorithm Inspector"}}) {
    EXPECT_TRUE(A(Name)->isEnabled()) << Name;
    EXPECT_TRUE(A(Name)->isChecked()) << Name;
    EXPECT_EQ(A(Name)->toolTip(), Hint) << Name;
  }
  EXPECT_EQ(A("CurvesTreeAction")->data().toInt(), 3);
  EXPECT_TRUE(A("CurvesTreeAction")->isChecked());
  EXPECT_EQ(A("CurvesTreeAction")->toolTip(), "Hide Curves structure tree");
}

TEST_F(MainFormTest, MenusAndToolBarsAsListed) {
  Start();
  ASSERT_NE(TopMenu("&File"), nullptr);
  EXPECT_EQ(Texts(TopMenu("&File")), QStringList({"New", "-", "Open...", "&Reopen", "Import...", "-", "Save", "Save as...",
                                                  "Export...", "-", "Properties...", "-", "Exit"}));
  EXPECT_EQ(Texts(TopMenu("&Tools")), QStringList({"&Language", "Preferences..."}));
  EXPECT_EQ(Texts(TopMenu("&Window")),
            QStringList({"Workspace", "&Tile Vertically", "Tile &Horizontally", "&Cascade", "-", "Algorithm Inspector",
                         "Charter", "Curves Structure Tree", "Tables"}));
  EXPECT_EQ(Texts(TopMenu("&Help")),
            QStringList({"&Contents", "&Visit Velorix's Web Site", "&Bug Report", "About..."}));
  // The active child's Edit and View menus sit between File and Tools, Undo and Redo first.
  Main->CurveTreeForm()->SubWindow()->setFocus();
  Main->findChild<QMdiArea*>("MdiArea")->setActiveSubWindow(Main->CurveTreeForm()->SubWindow());
  Settle();
  QStringList Titles;
  for (QAction* Item : Main->menuBar()->actions())
    if (Item->isVisible()) Titles << Item->text();
  EXPECT_EQ(Titles, QStringList({"&File", "&Edit", "&View", "&Tools", "&Window", "&Help"}));
  ASSERT_NE(TopMenu("&Edit"), nullptr);
  EXPECT_EQ(Texts(TopMenu("&Edit")).mid(0, 2), QStringList({"Undo", "Redo"}));
  QStringList Bars;
  // The main window's own bars (the child windows have theirs).
  for (QToolBar* Bar : Main->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
    QStringList Names;
    for (QAction* Item : Bar->actions()) Names << (Item->isSeparator() ? QStringLiteral("-") : Item->objectName());
    Bars << Names.join(' ');
  }
  EXPECT_EQ(Bars, QStringList({"NewFileAction OpenFileAction SaveFileAction - ImportAction ExportAction",
                               "UndoAction RedoAction",
                               "AlgInspectorAction CharterAction CurvesTreeAction TablesAction"}));
}

// With empty settings, the welcome dialog is the only dialog run at start, the title shows the
// untitled document and both undo actions start disabled.
TEST_F(MainFormTest, FreshProfileOffersTheWelcomeDialog) {
  Start();
  EXPECT_EQ(Dialogs, std::vector<QString>{"Welcome"});
  EXPECT_EQ(Main->windowTitle(), "Velorix - untitled");
  EXPECT_FALSE(A("UndoAction")->isEnabled());
  EXPECT_FALSE(A("RedoAction")->isEnabled());
  // Not again once the user said so.
  Main.reset();
  Dialogs.clear();
  // The flag is set on the live options instance before the second window is built, and that
  // window then runs no dialog.
  TVelorixOptions::Instance().SetShowStartupForm(false);
  Start();
  EXPECT_TRUE(Dialogs.empty());
}

// A file named at start is opened and titled by its base name without offering the welcome dialog;
// the document written here reads back with one experiment.
TEST_F(MainFormTest, CommandLineFileIsOpenedWithoutTheWelcomeDialog) {
  const std::string Name = Dir.File("start.vlx");
  WriteDoc(test::MakeDocument({2}, 10, {{1, 5}}), Name);
  Start(QString::fromStdString(Name));
  EXPECT_TRUE(Dialogs.empty());
  EXPECT_EQ(Main->DataFileName().toStdString(), Name);
  EXPECT_EQ(Main->windowTitle(), "Velorix - start.vlx");
  EXPECT_EQ(Main->ApplicationTitle(), "Velorix - start.vlx");
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Count(), 1);
}

TEST_F(MainFormTest, LifecycleThroughTheActions) {
  TVelorixOptions::Instance().SetShowStartupForm(false);
  Start();
  CurrentDataStore()->ExpSource()->AddNew();
  // Remember records a step after the direct edit, and that is what enables Undo; the child form's
  // own undo item follows the same state.
  UndoManager()->Remember("added");
  EXPECT_TRUE(A("UndoAction")->isEnabled());
  EXPECT_TRUE(Main->CurveTreeForm()->UndoMenuItem()->isEnabled());
  // Undo removes the added experiment, leaving nothing to undo and one step to redo.
  A("UndoAction")->trigger();
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Count(), 0);
  EXPECT_FALSE(A("UndoAction")->isEnabled());
  EXPECT_TRUE(A("RedoAction")->isEnabled());
  // The child's own Redo item does what the main one does.
  Main->CurveTreeForm()->RedoMenuItem()->trigger();
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Count(), 1);

  const QString Name = QString::fromStdString(Dir.File("a.vlx"));
  // Saving an untitled document asks for a file name; the scripted answer gives the path with
  // filter index 1. After the save, Undo is disabled.
  Prompter->FileAnswers.push_back({Name, 1});
  A("SaveFileAction")->trigger();
  EXPECT_EQ(Main->DataFileName(), Name);
  EXPECT_FALSE(A("UndoAction")->isEnabled());
  // The recent-file menus: the saved file first.
  EXPECT_TRUE(Main->ReopenMenu()->menuAction()->isVisible());
  EXPECT_EQ(Main->MRUMenuItems()[0]->text(), "&1 " + Name);
  EXPECT_TRUE(Main->MRUMenuItems()[0]->isVisible());
  EXPECT_FALSE(Main->MRUMenuItems()[1]->isVisible());
  EXPECT_EQ(Main->MRUDropDownMenuItems()[0]->text(), "&1 " + Name);

  // New gives the untitled name, and the first recent item then reopens the saved file with its
  // one experiment.
  A("NewFileAction")->trigger();
  EXPECT_EQ(Main->DataFileName(), "untitled");
  // Reopen from the recent-file menu.
  Main->MRUMenuItems()[0]->trigger();
  EXPECT_EQ(Main->DataFileName(), Name);
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Count(), 1);
  // An unreadable recent file: the error is shown, the document stays.
  test::SetFileBytes(Dir.File("a.vlx"), {'x'});
  TDataStore* Before = CurrentDataStore();
  Main->MRUMenuItems()[0]->trigger();
  EXPECT_EQ(CurrentDataStore(), Before);
  ASSERT_FALSE(Prompter->Messages.empty());
  EXPECT_EQ(Prompter->Messages.back().Type, TMsgDlgType::mtError);

  // Opening through the dialog: the readers' filter, the current folder.
  const std::string Other = Dir.File("b.vlx");
  WriteDoc(test::MakeDocument({1, 1}, 5, {}), Other);
  Prompter->FileAnswers.push_back({QString::fromStdString(Other), 1});
  A("OpenFileAction")->trigger();
  EXPECT_EQ(Main->DataFileName().toStdString(), Other);
  EXPECT_EQ(Prompter->FileRequests.back().Filter.toStdString(), TDataStore().ReadersFilter());
  EXPECT_FALSE(Prompter->FileRequests.back().Save);
  EXPECT_EQ(Main->MRUMenuItems()[1]->text(), "&2 " + Name);
}

// An unsaved edit makes close ask first. Cancel vetoes it, so close returns false and the window
// stays; No discards the edit and the window closes.
TEST_F(MainFormTest, CloseAsksForUnsavedChanges) {
  TVelorixOptions::Instance().SetShowStartupForm(false);
  Start();
  CurrentDataStore()->ExpSource()->AddNew();
  Prompter->Answers = {mrCancel};
  EXPECT_FALSE(Main->close());
  EXPECT_TRUE(Main->isVisible());
  Prompter->Answers = {mrNo};
  EXPECT_TRUE(Main->close());
}

// Each trigger flips the child's visible flag, its subwindow, the check mark and the tooltip
// between Show and Hide.
TEST_F(MainFormTest, WindowToggleShowsAndHidesOnce) {
  TVelorixOptions::Instance().SetShowStartupForm(false);
  Start();
  TVelorixChildForm* Tree = Main->CurveTreeForm();
  QAction* Toggle = A("CurvesTreeAction");
  Toggle->trigger();
  EXPECT_FALSE(Tree->MDIChildVisible());
  EXPECT_FALSE(Tree->SubWindow()->isVisible());
  EXPECT_FALSE(Toggle->isChecked());
  EXPECT_EQ(Toggle->toolTip(), "Show Curves structure tree");
  Toggle->trigger();
  EXPECT_TRUE(Tree->MDIChildVisible());
  EXPECT_TRUE(Tree->SubWindow()->isVisible());
  EXPECT_EQ(Toggle->toolTip(), "Hide Curves structure tree");
  // The close button only hides, and the toggle follows.
  Tree->SubWindow()->close();
  EXPECT_FALSE(Tree->MDIChildVisible());
  EXPECT_FALSE(Toggle->isChecked());
}

// Zone edits not yet accepted in the chart: the other windows are disabled meanwhile, and the
// chart's toggle, Undo and New ask first (Cancel keeps everything, No drops the edits, Yes keeps them).
TEST_F(MainFormTest, ChartZoneEditsAreAskedAboutFirst) {
  const std::string Name = Dir.File("zones.vlx");
  WriteDoc(test::MakeDocument({2}, 101, {{10, 40}}), Name);
  TVelorixOptions::Instance().SetShowStartupForm(false);
  Start(QString::fromStdString(Name));
  // The rename is recorded as an undo step, so Undo has something to revert, and the "Cd" name
  // shows whether that undo ran.
  CurrentDataStore()->Zones()->Items(0)->SetName("Cd");
  UndoManager()->Remember("renamed");
  TCharterForm* Chart = Main->CharterForm();
  ASSERT_NE(Chart, nullptr);
  // Adding a zone locks the chart until its edits are accepted or dropped. Meanwhile the other
  // windows and their toggles are disabled, and only the chart's toggle stays enabled.
  Chart->AddZoneAction->trigger();
  ASSERT_TRUE(Chart->Locked());
  EXPECT_FALSE(A("CurvesTreeAction")->isEnabled());
  EXPECT_FALSE(Main->CurveTreeForm()->SubWindow()->isEnabled());
  EXPECT_TRUE(A("CharterAction")->isEnabled());

  // The three Cancels answer the toggle, Undo and New in turn. Each leaves the document, the chart
  // and the lock unchanged, and each asks the same question, three messages in all.
  Prompter->Answers = {mrCancel, mrCancel, mrCancel};
  A("CharterAction")->trigger();
  EXPECT_TRUE(Chart->MDIChildVisible());
  EXPECT_TRUE(A("CharterAction")->isChecked());
  A("UndoAction")->trigger();
  EXPECT_EQ(CurrentDataStore()->Zones()->Items(0)->Name(), "Cd");
  A("NewFileAction")->trigger();
  EXPECT_EQ(Main->DataFileName().toStdString(), Name);
  EXPECT_TRUE(Chart->Locked());
  ASSERT_EQ(Prompter->Messages.size(), 3u);
  for (const auto& M : Prompter->Messages) EXPECT_EQ(M.Text, "Zones bounds have changed. Save?");

  // No: the edits go and the undo runs.
  Prompter->Answers = {mrNo};
  // After No, the chart unlocks and the other windows are enabled again; the undo then reverts the
  // rename, restoring the zone's earlier name.
  A("UndoAction")->trigger();
  EXPECT_FALSE(Chart->Locked());
  EXPECT_TRUE(A("CurvesTreeAction")->isEnabled());
  EXPECT_TRUE(Main->CurveTreeForm()->SubWindow()->isEnabled());
  EXPECT_EQ(CurrentDataStore()->Zones()->Count(), 1);
  EXPECT_EQ(CurrentDataStore()->Zones()->Items(0)->Name(), "Zone 1");

  // Yes before an undo: the edits are kept as the newest step, and that is all.
  CurrentDataStore()->Zones()->Items(0)->SetName("Pb");
  UndoManager()->Remember("renamed again");
  // The pending zone makes two zones once accepted. The next Undo removes exactly that accepted
  // step, so the rename to Pb survives it.
  Chart->AddZoneAction->trigger();
  Prompter->Answers = {mrYes};
  A("UndoAction")->trigger();
  EXPECT_FALSE(Chart->Locked());
  EXPECT_EQ(CurrentDataStore()->Zones()->Count(), 2);
  EXPECT_EQ(UndoManager()->GetComment(UndoManager()->Count() - 1), "Zones bounds changed");
  A("UndoAction")->trigger();
  EXPECT_EQ(CurrentDataStore()->Zones()->Count(), 1);
  EXPECT_EQ(CurrentDataStore()->Zones()->Items(0)->Name(), "Pb");

  // Yes: the edits are accepted, then the window hides.
  Chart->AddZoneAction->trigger();
  Prompter->Answers = {mrYes};
  // Accepting through the toggle records the zone as the newest step and then hides the chart.
  A("CharterAction")->trigger();
  EXPECT_FALSE(Chart->MDIChildVisible());
  EXPECT_EQ(CurrentDataStore()->Zones()->Count(), 2);
  EXPECT_EQ(UndoManager()->GetComment(UndoManager()->Count() - 1), "Zones bounds changed");
  // Undone, the chart shows the restored document's zones.
  A("UndoAction")->trigger();
  EXPECT_EQ(CurrentDataStore()->Zones()->Count(), 1);
  // The zone tool holds the one restored zone, and the chart's series reads from the current
  // store's experiment list rather than the one in place before the undo.
  EXPECT_EQ(Chart->ZoneTabs->count(), 2);
  EXPECT_EQ(Chart->ZonesTool->Count(), 1);
  EXPECT_EQ(Chart->DataExpListSeries.DataSource(), CurrentDataStore()->ExpSource());
}

// Export opens the export wizard on the current document; without any filter it says where it
// looked and opens no window.
TEST_F(MainFormTest, ExportActionRunsTheExportWizard) {
  TVelorixOptions::Instance().SetShowStartupForm(false);
  // XDG_DATA_HOME points at an empty temporary folder for this test only, so the search finds no
  // filter there. The message is checked only by its constant start and end, because the folder
  // list between them depends on the environment.
  test::TEnvScope Data("XDG_DATA_HOME", QByteArray::fromStdString(Dir.File("data")));
  Start();
  ASSERT_TRUE(A("ExportAction")->isEnabled());
  A("ExportAction")->trigger();
  ASSERT_EQ(Prompter->Messages.size(), 1u);
  EXPECT_TRUE(Prompter->Messages[0].Text.startsWith("Export filter files not found (")) << Prompter->Messages[0].Text.toStdString();
  EXPECT_TRUE(Prompter->Messages[0].Text.endsWith("). Export aborted.")) << Prompter->Messages[0].Text.toStdString();
  EXPECT_TRUE(Dialogs.empty());
}

TEST_F(MainFormTest, WorkspaceFollowsTheUserAndScales) {
  TVelorixOptions::Instance().SetShowStartupForm(false);
  Start();
  TVelorixChildForm* Tree = Main->CurveTreeForm();
  const int W = Main->WorkspaceWidth(), H = Main->GetHeight();
  ASSERT_GT(W, 0);
  // The default arrangement, scaled to the workspace.
  const QRect Default = Tree->SubWindow()->geometry();
  // Window geometry is stored in workspace units and converted by WorkspaceToPixels, against the
  // workspace width for horizontal values and the main window height for vertical ones. Per the
  // checks below, a left of W/4 is stored near 2500 and a width of W/2 near 5000, so the full
  // width spans 10000 units.
  EXPECT_EQ(Default.left(), WorkspaceToPixels(6943, W));
  EXPECT_EQ(Default.width(), WorkspaceToPixels(3017, W));
  EXPECT_EQ(Default.height(), WorkspaceToPixels(3773, H));

  // The user moves the window; the workspace in memory follows, and a larger main window puts it at
  // the same proportional place.
  Tree->SubWindow()->setGeometry(W / 4, H / 5, W / 2, H / 2);
  Settle();
  const TWorkspaceItems Items =
      ReadWorkspaceItems(WorkspaceWindowNode(TVelorixOptions::Instance().WorkspaceXML(), "CurveTreeForm"));
  EXPECT_NEAR(double(*Items.Left), 2500, 10);
  EXPECT_NEAR(double(*Items.Width), 5000, 10);
  // Resizing reapplies the stored units, so the tree keeps a quarter, a fifth and a half of the
  // new size within two pixels of rounding.
  Main->resize(1400, 900);
  Settle();
  const int W2 = Main->WorkspaceWidth(), H2 = Main->GetHeight();
  ASSERT_NE(W2, W);
  EXPECT_NEAR(Tree->SubWindow()->geometry().left(), W2 / 4, 2);
  EXPECT_NEAR(Tree->SubWindow()->geometry().top(), H2 / 5, 2);
  EXPECT_NEAR(Tree->SubWindow()->geometry().width(), W2 / 2, 2);

  // Saved to a file: every window's element from the window as it stands.
  const QString File = QString::fromStdString(Dir.File("mine.vlw"));
  Prompter->FileAnswers.push_back({File, 1});
  A("SaveWorkspaceAction")->trigger();
  EXPECT_EQ(TVelorixOptions::Instance().WorkspaceFileName(), File);
  // The saved file holds an element for each of the four child windows. The chart's element still
  // has the default left, 2714, because only the tree was moved.
  TXmlDocument Saved = LoadDOMDocument(File.toStdString());
  for (const char* Name : {"CurveTreeForm", "CharterForm", "TablesForm", "AlgorithmInspectorForm"})
    EXPECT_NE(WorkspaceWindowNode(Saved.get(), Name), nullptr) << Name;
  EXPECT_NEAR(double(*ReadWorkspaceItems(WorkspaceWindowNode(Saved.get(), "CurveTreeForm")).Left), 2500, 10);
  EXPECT_EQ(ReadWorkspaceItems(WorkspaceWindowNode(Saved.get(), "CharterForm")).Left, 2714);

  // Default puts the window back; loading the saved file moves it again.
  A("DefaultWorkspaceAction")->trigger();
  // Default clears the workspace file name and puts the tree back at its default left. Loading the
  // saved file reapplies the quarter-width left without any message.
  EXPECT_EQ(TVelorixOptions::Instance().WorkspaceFileName(), "");
  EXPECT_EQ(Tree->SubWindow()->geometry().left(), WorkspaceToPixels(6943, W2));
  Prompter->FileAnswers.push_back({File, 1});
  A("LoadWorkspaceAction")->trigger();
  EXPECT_NEAR(Tree->SubWindow()->geometry().left(), W2 / 4, 2);
  EXPECT_TRUE(Prompter->Messages.empty());
}

// Setting the workspace file name applies the file at once. A zero Left is applied as 0, while a
// zero Width keeps the current width. Top and Height are absent for the tree, so they keep their
// values.
TEST_F(MainFormTest, WorkspaceItemsMissingOrZeroKeepThePlace) {
  TVelorixOptions::Instance().SetShowStartupForm(false);
  Start();
  TVelorixChildForm* Tree = Main->CurveTreeForm();
  const QRect Before = Tree->SubWindow()->geometry();
  const std::string File = Dir.File("partial.vlw");
  const std::string Text =
      "<velorix-workspace><CurveTreeForm><Left>0</Left><Width>0</Width></CurveTreeForm>"
      "<UnknownForm><Top>5000</Top></UnknownForm></velorix-workspace>";
  test::SetFileBytes(File, std::vector<uint8_t>(Text.begin(), Text.end()));
  TVelorixOptions::Instance().SetWorkspaceFileName(QString::fromStdString(File));
  const QRect After = Tree->SubWindow()->geometry();
  EXPECT_EQ(After.left(), 0);
  EXPECT_EQ(After.top(), Before.top());
  EXPECT_EQ(After.width(), Before.width());
  EXPECT_EQ(After.height(), Before.height());
}

// Arming many times before the event loop runs queues a single call. It runs once per processing
// pass, and a later Arm schedules it again.
TEST_F(MainFormTest, IdleCallRunsOnceAfterManyArms) {
  int Runs = 0;
  TIdleCall Call([&Runs] { ++Runs; });
  for (int I = 0; I < 10; ++I) Call.Arm();
  EXPECT_EQ(Runs, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(Runs, 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(Runs, 1);
  Call.Arm();
  QCoreApplication::processEvents();
  EXPECT_EQ(Runs, 2);
}

TEST_F(MainFormTest, HelpWebSiteBugTrackerAbout) {
  TVelorixOptions::Instance().SetShowStartupForm(false);
  Start();
  A("HelpContents")->trigger();
  ASSERT_EQ(Prompter->OpenedUrls.size(), 1u);
  // The manual opens as a local file URL ending in index.html, and each opened address is recorded
  // by the prompter.
  EXPECT_TRUE(Prompter->OpenedUrls[0].startsWith("file:///"));
  EXPECT_TRUE(Prompter->OpenedUrls[0].endsWith("/index.html"));
  // The document dialog's Help button opens the same manual.
  Prompter->OnExecDialog = [](QDialog& ADialog) {
    ADialog.findChild<QPushButton*>("HelpBtn")->click();
    return int(mrCancel);
  };
  A("PropertiesAction")->trigger();
  ASSERT_EQ(Prompter->OpenedUrls.size(), 2u);
  EXPECT_EQ(Prompter->OpenedUrls[1], Prompter->OpenedUrls[0]);
  // Visit Web Site reads its address from the SWebSiteAddressKey setting, so the value stored just
  // before the trigger is the one opened.
  QSettings().setValue(SWebSiteAddressKey, "https://lab.example/velorix");
  A("VisitWebSiteAction")->trigger();
  EXPECT_EQ(Prompter->OpenedUrls.back(), "https://lab.example/velorix");
  A("BugReportAction")->trigger();
  EXPECT_EQ(Prompter->OpenedUrls.back(), SDefaultBugReportAddress);
  // A handler that cannot open the address: the user is told.
  Prompter->OpenUrlResult = false;
  A("BugReportAction")->trigger();
  ASSERT_EQ(Prompter->Messages.size(), 1u);
  EXPECT_EQ(Prompter->Messages[0].Text, QString("Unable to open ") + SDefaultBugReportAddress);

  QString Version, Libraries;
  // The About dialog's labels are read inside the hook, while the dialog still exists.
  Prompter->OnExecDialog = [&](QDialog& ADialog) {
    Version = ADialog.findChild<QLabel*>("VersionLabel")->text();
    Libraries = ADialog.findChild<QLabel*>("LibrariesLabel")->text();
    return int(mrOk);
  };
  A("AboutAction")->trigger();
  EXPECT_TRUE(Version.contains("Velorix 0.1"));
  for (const char* Library : {"Qt", "libxml2", "libxslt", "zlib"}) EXPECT_TRUE(Libraries.contains(Library)) << Library;
}

TEST_F(MainFormTest, FatalErrorSimulationOnlyWhenEnabled) {
  TVelorixOptions::Instance().SetShowStartupForm(false);
  Start();
  // While the option is off, neither the action nor the direct call throws; once it is enabled,
  // the direct call throws EVelorixError.
  EXPECT_NO_THROW(A("FatalErrorSimulationAction")->trigger());
  EXPECT_NO_THROW(Main->FatalErrorSimulationActionExecute());
  TVelorixOptions::Instance().SetFatalErrorSimulationEnable(true);
  // Past every handler: the application's last net reports it. (Called directly: an exception
  // unwinding through Qt's own frames leaks what they hold.)
  EXPECT_THROW(Main->FatalErrorSimulationActionExecute(), EVelorixError);
}

TEST_F(MainFormTest, WelcomeDialogChoicesAreActedOn) {
  const std::string Name = Dir.File("recent.vlx");
  WriteDoc(test::MakeDocument({3}, 10, {}), Name);
  {
    // Add stores the list in settings, so the welcome dialog built by Start lists this file among
    // the recent ones.
    TMRUList List;
    List.Add(QString::fromStdString(Name), 10);
  }
  Prompter->OnExecDialog = [&](QDialog& ADialog) {
    Dialogs.push_back(ADialog.windowTitle());
    // The first recent file (after the two fixed items), "don't show again" ticked.
    auto* List = ADialog.findChild<QListWidget*>();
    EXPECT_NE(List, nullptr);
    if (List) List->setCurrentRow(2);
    for (QCheckBox* Box : ADialog.findChildren<QCheckBox*>()) Box->setChecked(true);
    for (QPushButton* Button : ADialog.findChildren<QPushButton*>())
      if (Button->text() == "OK") Button->click();
    // The hook returns OK only if clicking the OK button accepted the dialog. The window then
    // opens the chosen file and stores the ticked box as ShowStartupForm off.
    return int(ADialog.result() == QDialog::Accepted ? mrOk : mrCancel);
  };
  Start();
  EXPECT_EQ(Dialogs, std::vector<QString>{"Welcome"});
  EXPECT_EQ(Main->DataFileName().toStdString(), Name);
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Count(), 1);
  EXPECT_FALSE(TVelorixOptions::Instance().ShowStartupForm());
}

}  // namespace
}  // namespace vlx

namespace vlx {
namespace {

// A user's session end to end, for the sanitizers: open the example, edit in the tree (a box, a
// rename, a delete), undo, redo, save in every format, reopen each file.
TEST_F(MainFormTest, ScriptedUseOpenEditUndoRedoSaveReopen) {
  TVelorixOptions::Instance().SetShowStartupForm(false);
  TVelorixOptions::Instance().SetAverageOnly(false);
  // The path is built at compile time by joining the VLX_SOURCE_DIR literal with the example's
  // relative path.
  Start(QStringLiteral(VLX_SOURCE_DIR "/examples/example.vlx"));
  TCurveTreeForm* Tree = Main->CurveTreeForm();
  TDataExpList* Exps = CurrentDataStore()->ExpSource();
  ASSERT_GE(Exps->Count(), 2);
  const int ExpCount = Exps->Count();
  const std::string FirstName = Exps->Items(0)->Name();

  // Processed off for the first experiment through its box.
  auto* ExpNode = Tree->FindNode<TTreeNodeExp>(Exps->Items(0));
  ASSERT_NE(ExpNode, nullptr);
  // Clicking box 1 of the first experiment's node makes an undoable edit.
  ExpNode->CheckBoxClick(1);
  Settle();
  EXPECT_TRUE(A("UndoAction")->isEnabled());

  // Rename through the tree's edit box.
  ExpNode = Tree->FindNode<TTreeNodeExp>(CurrentDataStore()->ExpSource()->Items(0));
  ASSERT_NE(ExpNode, nullptr);
  Tree->CurveTreeView->setCurrentItem(ExpNode);
  Tree->ARename->trigger();
  Settle();
  // The inline editor is the tree view's QLineEdit child, which exists once the rename action
  // starts editing; Return commits the text.
  auto* Editor = Tree->CurveTreeView->findChild<QLineEdit*>();
  ASSERT_NE(Editor, nullptr);
  Editor->setText("Renamed");
  QTest::keyClick(Editor, Qt::Key_Return);
  Settle();
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Items(0)->Name(), "Renamed");

  // Delete the second experiment, confirmed.
  auto* Second = Tree->FindNode<TTreeNodeExp>(CurrentDataStore()->ExpSource()->Items(1));
  ASSERT_NE(Second, nullptr);
  Tree->CurveTreeView->setCurrentItem(Second);
  // The delete asks for confirmation, and the scripted Yes answers it; this is the one message the
  // final check allows.
  Prompter->Answers = {mrYes};
  Tree->ADelete->trigger();
  Settle();
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Count(), ExpCount - 1);

  // Back to the start and forward again; every window follows the replaced document.
  for (int I = 0; I < 3; ++I) A("UndoAction")->trigger();
  Settle();
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Count(), ExpCount);
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Items(0)->Name(), FirstName);
  EXPECT_NE(Tree->FindNode<TTreeNodeExp>(CurrentDataStore()->ExpSource()->Items(0)), nullptr);
  for (int I = 0; I < 3; ++I) A("RedoAction")->trigger();
  Settle();
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Count(), ExpCount - 1);
  EXPECT_EQ(CurrentDataStore()->ExpSource()->Items(0)->Name(), "Renamed");

  // Every writer's format, then each file reopened with the same content.
  const QStringList Filter = FilterToQt(QString::fromStdString(CurrentDataStore()->WritersFilter()));
  // The writers filter, converted to Qt's list form, must hold four entries. Each save answers
  // with filter index 1 to 4 plus that filter's default extension, and every save leaves Undo
  // disabled.
  ASSERT_EQ(Filter.size(), 4);
  QStringList Saved;
  for (int Index = 1; Index <= Filter.size(); ++Index) {
    const QString Name = QString::fromStdString(Dir.File("saved" + std::to_string(Index)));
    Prompter->FileAnswers.push_back({Name + FilterDefaultExt(QString::fromStdString(CurrentDataStore()->WritersFilter()), Index), Index});
    A("SaveFileAsAction")->trigger();
    Saved << Main->DataFileName();
    EXPECT_FALSE(A("UndoAction")->isEnabled());
  }
  for (const QString& Name : Saved) {
    SCOPED_TRACE(Name.toStdString());
    // Each file is opened after New, so a matching name shows the file was really reopened and not
    // kept from before.
    A("NewFileAction")->trigger();
    Main->OpenDataFile(Name);
    Settle();
    ASSERT_EQ(Main->DataFileName(), Name);
    EXPECT_EQ(CurrentDataStore()->ExpSource()->Count(), ExpCount - 1);
    EXPECT_EQ(CurrentDataStore()->ExpSource()->Items(0)->Name(), "Renamed");
    EXPECT_NE(Tree->FindNode<TTreeNodeExp>(CurrentDataStore()->ExpSource()->Items(0)), nullptr);
  }
  EXPECT_EQ(Prompter->Messages.size(), 1u);  // the delete question only
}

}  // namespace
}  // namespace vlx
