/*
 * Builds the main window: its actions, menus and tool bars, the four MDI child forms, and the
 * document session that owns the open data file. The session's signals set the undo, redo and
 * import actions and reach every child form. Most commands run their work inside Guarded. Child
 * forms ask for updates through a queued TIdleCall that folds repeated requests into one pass. The
 * workspace layout kept by the options as XML is applied to the children once the MDI viewport has
 * a size, and a child's entry is rewritten whenever its bounds change.
 */
#include "UMainForm.h"

#include "UAlgParamFrames.h"
#include "UAlgorithmsForm.h"
#include "UAtomicFile.h"
#include "UCharterForm.h"
#include "UCurveTreeForm.h"
#include "UDataStore.h"
#include "UExportWizard.h"
#include "UHelp.h"
#include "UImportWizard.h"
#include "UPreferencesDlg.h"
#include "UPrompter.h"
#include "UPropForm.h"
#include "UQtUtils.h"
#include "UStartupForm.h"
#include "UTablesForm.h"
#include "UUndoManager.h"
#include "UVelorixChildForm.h"
#include "UVelorixOptions.h"
#include "UVersion.h"
#include "UWorkspace.h"

#include <libxml/xmlversion.h>
#include <libxslt/xsltconfig.h>
#include <zlib.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vlx {

namespace {

// The property that files an action under its category, as the action list groups them.
inline constexpr const char* SCategoryProperty = "category";

// Passes the text through as UTF-8, with no translation lookup.
QString Tr(const char* AText) { return QString::fromUtf8(AText); }

}  // namespace

// FArmed folds every Arm made before the queued Run into one call.
void TIdleCall::Arm() {
  if (FArmed) return;
  FArmed = true;
  QMetaObject::invokeMethod(this, &TIdleCall::Run, Qt::QueuedConnection);
}

void TIdleCall::Run() {
  if (!FArmed) return;
  // Cleared before the work runs, so the work can arm a further pass.
  FArmed = false;
  if (FWork) FWork();
}

TMainForm::TMainForm(const QString& AFileName, QWidget* AParent) : QMainWindow(AParent) {
  setObjectName(QStringLiteral("MainForm"));
  FApplicationTitle = QLatin1String(SApplicationTitle);
  setWindowTitle(QLatin1String(SProductTitle));
  setMinimumSize(400, 300);

  FMdiArea = new QMdiArea(this);
  FMdiArea->setObjectName(QStringLiteral("MdiArea"));
  // The viewport's size is the workspace; it is known only once the area has laid it out.
  FMdiArea->viewport()->installEventFilter(this);
  setCentralWidget(FMdiArea);
  // The idle call is parented to the window, so it goes away with it.
  FIdleCall = new TIdleCall([this] { RunIdle(); }, this);

  // Menus and tool bars look actions up by object name, so the actions must exist first; otherwise
  // Action answers null.
  CreateActions();
  CreateMenus();
  CreateToolBars();
  statusBar()->setObjectName(QStringLiteral("StatusBar"));

  // The session installs a new undo manager and reports its state at once.
  FSession = new TDocumentSession(this);
  connect(FSession, &TDocumentSession::undoStateChanged, this, [this](bool ACanUndo, bool ACanRedo) {
    Action("UndoAction")->setEnabled(ACanUndo);
    Action("RedoAction")->setEnabled(ACanRedo);
    for (TVelorixChildForm* Form : FChildForms) {
      Form->UndoMenuItem()->setEnabled(ACanUndo);
      Form->RedoMenuItem()->setEnabled(ACanRedo);
    }
  });
  // Both stay disabled until the session first reports its undo state.
  Action("UndoAction")->setEnabled(false);
  Action("RedoAction")->setEnabled(false);
  connect(FSession, &TDocumentSession::dataFileNameChanged, this, [this](const QString& ACaption) {
    setWindowTitle(ACaption);
    FApplicationTitle = ACaption;
  });
  connect(FSession, &TDocumentSession::aboutToReplace, this, [this] {
    // The child forms drop their hold on the old document before the session replaces it.
    for (TVelorixChildForm* Form : FChildForms) Form->DetachDocument();
  });
  connect(FSession, &TDocumentSession::installed, this, [this] {
    // Import is possible only while a data store exists.
    Action("ImportAction")->setEnabled(CurrentDataStore() != nullptr);
    UpdateChildWindows();
  });
  connect(FSession, &TDocumentSession::mruListChanged, this, [this] { LoadMRUList(); });

  // Created after the session so that their links meet a document from the start.
  CreateChildWindows();
  // Loads the recent-file list and then starts a blank document, so a document exists before any
  // file is opened.
  FSession->LoadMRUList();
  Guarded([this] { FSession->NewFile(); });

  TVelorixOptions& Options = TVelorixOptions::Instance();
  // Queued, so it runs from the event loop. If the viewport still has no size by then, the resize
  // filter applies the layout later.
  QMetaObject::invokeMethod(this, &TMainForm::ChangeWorkspaceFileName, Qt::QueuedConnection);
  if (!AFileName.isEmpty()) {
    // A file named on the command line takes the place of the startup form.
    OpenDataFile(AFileName);
  } else {
    const QString DataDir = Options.UserDataDirectory();
    // The current directory becomes the user data folder, but only when that folder exists.
    if (QDir(DataDir).exists()) QDir::setCurrent(DataDir);
    if (Options.ShowStartupForm()) QMetaObject::invokeMethod(this, &TMainForm::ShowStartup, Qt::QueuedConnection);
  }
  // The options call back into this window; the destructor clears this callback, and the one
  // below, before the window goes.
  Options.OnChangeWorkspaceFileName = [this] { ChangeWorkspaceFileName(); };
  // The document dialog's Help button opens the manual.
  TPropForm::OnHelp = [] { ShowHelpContents(); };
}

TMainForm::~TMainForm() {
  TVelorixOptions::Instance().OnChangeWorkspaceFileName = nullptr;
  TPropForm::OnHelp = nullptr;
  // Tearing the windows down activates and hides sub-windows: nothing of that reaches a main window
  // that is half gone.
  disconnect(FMdiArea, nullptr, this, nullptr);
  FMdiArea->viewport()->removeEventFilter(this);
  // The windows let go of the document before it goes.
  for (TVelorixChildForm* Form : FChildForms) Form->DetachDocument();
}

QAction* TMainForm::NewAction(const char* AName, const char* ACategory, const QString& ACaption, const QString& AHint,
                              const QKeySequence& AShortcut) {
  // Each action is owned by the window, and Action finds it by the object name set next.
  auto* A = new QAction(ACaption, this);
  A->setObjectName(QLatin1String(AName));
  A->setProperty(SCategoryProperty, QLatin1String(ACategory));
  // "Tool tip|status text"; a hint without "|" is both.
  const qsizetype Bar = AHint.indexOf(QLatin1Char('|'));
  A->setToolTip(Bar < 0 ? AHint : AHint.left(Bar));
  A->setStatusTip(Bar < 0 ? AHint : AHint.mid(Bar + 1));
  if (!AShortcut.isEmpty()) A->setShortcut(AShortcut);
  // Shortcuts work whichever menu shows the action.
  addAction(A);
  return A;
}

// Answers null for an unknown name, and callers dereference the result directly.
QAction* TMainForm::Action(const char* AName) const { return findChild<QAction*>(QLatin1String(AName)); }

void TMainForm::CreateActions() {
  QStyle* S = style();
  auto Icon = [S](QStyle::StandardPixmap P) { return S->standardIcon(P); };

  QAction* A = NewAction("NewFileAction", "File", Tr("New"), Tr("New|Create new data file"), QKeySequence(Qt::CTRL | Qt::Key_N));
  A->setIcon(Icon(QStyle::SP_FileIcon));
  connect(A, &QAction::triggered, this, [this] { Guarded([this] { FSession->NewFile(); }); });
  A = NewAction("OpenFileAction", "File", Tr("Open..."), Tr("Open|Open data file"), QKeySequence(Qt::CTRL | Qt::Key_O));
  A->setIcon(Icon(QStyle::SP_DialogOpenButton));
  connect(A, &QAction::triggered, this, [this] { Guarded([this] { FSession->OpenFileWithDialog(this); }); });
  A = NewAction("SaveFileAction", "File", Tr("Save"), Tr("Save|Save data file"), QKeySequence(Qt::CTRL | Qt::Key_S));
  A->setIcon(Icon(QStyle::SP_DialogSaveButton));
  connect(A, &QAction::triggered, this, [this] { Guarded([this] { FSession->SaveDataFile(this); }); });
  A = NewAction("SaveFileAsAction", "File", Tr("Save as..."), Tr("Save as|Save data file as..."));
  connect(A, &QAction::triggered, this, [this] { Guarded([this] { FSession->SaveDataFileAs(this); }); });

  // Imported curves go into the current document: without one there is nothing to import into.
  A = NewAction("ImportAction", "File", Tr("Import..."), Tr("Import...|Import data"));
  A->setIcon(Icon(QStyle::SP_ArrowRight));
  A->setEnabled(false);
  connect(A, &QAction::triggered, this, [this] {
    Guarded([this] {
      // Unaccepted edits of the document are settled first: the import's undo state must hold them.
      if (!CurrentDataStore() || !FSession->QueryEndEditing()) return;
      TFormImportWizard Wizard(this);
      // The children are updated only when the wizard reports success.
      if (Wizard.Execute()) UpdateChildWindows();
    });
  });
  A = NewAction("ExportAction", "File", Tr("Export..."), Tr("Export...|Export data"));
  A->setIcon(Icon(QStyle::SP_ArrowLeft));
  connect(A, &QAction::triggered, this, [this] {
    Guarded([this] {
      TFormExportWizard Wizard(this);
      Wizard.SetDataFileName(FSession->DataFileName());
      Wizard.Execute();
    });
  });

  A = NewAction("PropertiesAction", "File", Tr("Properties..."), Tr("Properties|Edit properties"));
  connect(A, &QAction::triggered, this, [this] { Guarded([this] { ShowPropForm(this, CurrentDataStore()); }); });
  A = NewAction("ExitAction", "File", Tr("Exit"), Tr("Exit|Leave velorix"), QKeySequence(Qt::ALT | Qt::Key_X));
  connect(A, &QAction::triggered, this, &QWidget::close);

  A = NewAction("UndoAction", "Edit", Tr("&Undo"), Tr("Undo|Undo the last change"), QKeySequence(Qt::ALT | Qt::Key_Backspace));
  A->setIcon(Icon(QStyle::SP_ArrowBack));
  // Unlike most commands, undo and redo are called without Guarded.
  connect(A, &QAction::triggered, this, [this] { FSession->Undo(); });
  A = NewAction("RedoAction", "Edit", Tr("&Redo"), Tr("Redo|Redo the last change"),
                QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Backspace));
  A->setIcon(Icon(QStyle::SP_ArrowForward));
  connect(A, &QAction::triggered, this, [this] { FSession->Redo(); });

  A = NewAction("PreferencesAction", "Tools", Tr("Preferences..."), Tr("Preferences..."));
  connect(A, &QAction::triggered, this,
          [this] { Guarded([this] { ExecutePreferences(this, [this] { UpdateChildWindows(); }); }); });

  // Switching the language is not offered yet: the entries exist and do nothing.
  auto* Lang = new QActionGroup(this);
  A = NewAction("EngLangAction", "Lang", Tr("English"), Tr("Switch to English language"));
  A->setCheckable(true);
  A->setChecked(true);
  Lang->addAction(A);
  A = NewAction("RussianLangAction", "Lang", Tr("Russian"), Tr("Switch to Russian language"));
  A->setCheckable(true);
  Lang->addAction(A);

  A = NewAction("WindowCascade1", "Window", Tr("&Cascade"), Tr("&Cascade"));
  connect(A, &QAction::triggered, this, [this] { FMdiArea->cascadeSubWindows(); });
  A = NewAction("WindowTileHorizontal1", "Window", Tr("Tile &Horizontally"), Tr("Tile &Horizontally"));
  connect(A, &QAction::triggered, this, [this] { TileWindows(Qt::Horizontal); });
  A = NewAction("WindowTileVertical1", "Window", Tr("&Tile Vertically"), Tr("&Tile Vertically"));
  connect(A, &QAction::triggered, this, [this] { TileWindows(Qt::Vertical); });

  struct TWindowToggle {
    const char* Name;
    const char* Caption;
    int Tag;
    QKeySequence Shortcut;
    QStyle::StandardPixmap Icon;
  };
  const TWindowToggle Toggles[] = {
      {"AlgInspectorAction", "Algorithm Inspector", 1, QKeySequence(Qt::Key_F11), QStyle::SP_FileDialogDetailedView},
      {"CharterAction", "Charter", 2, QKeySequence(), QStyle::SP_DesktopIcon},
      {"CurvesTreeAction", "Curves Structure Tree", 3, QKeySequence(), QStyle::SP_DirIcon},
      {"TablesAction", "Tables", 4, QKeySequence(), QStyle::SP_FileDialogListView},
  };
  for (const TWindowToggle& T : Toggles) {
    A = NewAction(T.Name, "Window", Tr(T.Caption), Tr(T.Caption), T.Shortcut);
    // The tag pairs the action with a child form: ChildWindowActionExecute matches it against the
    // data of each form's own action.
    A->setData(T.Tag);
    A->setIcon(Icon(T.Icon));
    A->setCheckable(true);
    A->setChecked(true);
    // Qt has already toggled the action when triggered arrives: the handler reads the new state.
    connect(A, &QAction::triggered, this, [this, A] { ChildWindowActionExecute(A); });
  }

  A = NewAction("SaveWorkspaceAction", "Workspace", Tr("Save Workspace..."), Tr("Save Workspace..."));
  connect(A, &QAction::triggered, this, [this] { Guarded([this] { SaveWorkspaceActionExecute(); }); });
  A = NewAction("LoadWorkspaceAction", "Workspace", Tr("Load Workspace..."), Tr("Load Workspace..."));
  connect(A, &QAction::triggered, this, [this] { Guarded([this] { LoadWorkspaceActionExecute(); }); });
  A = NewAction("DefaultWorkspaceAction", "Workspace", Tr("Default"), Tr("Default"));
  connect(A, &QAction::triggered, this,
          [] { Guarded([] { TVelorixOptions::Instance().SetWorkspaceFileName(QString()); }); });

  A = NewAction("HelpContents", "Help", Tr("&Contents"), Tr("Help Contents|Help Contents"), QKeySequence(Qt::Key_F1));
  A->setIcon(Icon(QStyle::SP_DialogHelpButton));
  connect(A, &QAction::triggered, this, [this] {
    Guarded([] { ShowHelpContents(); });
  });
  A = NewAction("VisitWebSiteAction", "Help", Tr("&Visit Velorix's Web Site"), Tr("Visit Velorix's Web Site"));
  connect(A, &QAction::triggered, this, [this] {
    // The address comes from the settings key, and the built-in address is used when the key is
    // absent.
    Guarded([] { OpenAddress(QSettings().value(SWebSiteAddressKey, SDefaultWebSiteAddress).toString()); });
  });
  A = NewAction("BugReportAction", "Help", Tr("&Bug Report"),
                Tr("If you think you have found a new bug in Velorix, please report it to the bug tracker."));
  connect(A, &QAction::triggered, this, [this] {
    Guarded([] { OpenAddress(QSettings().value(SBugReportAddressKey, SDefaultBugReportAddress).toString()); });
  });
  A = NewAction("AboutAction", "Help", Tr("About..."), Tr("About|Information about Velorix"));
  connect(A, &QAction::triggered, this, [this] { Guarded([this] { ShowAbout(); }); });

  // Raises past every handler on purpose: the application's last net reports it.
  A = NewAction("FatalErrorSimulationAction", "", Tr("Action"), QString(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F11));
  // Connected directly, without Guarded, so the exception leaves the slot.
  connect(A, &QAction::triggered, this, &TMainForm::FatalErrorSimulationActionExecute);
}

void TMainForm::CreateMenus() {
  QMenuBar* Bar = menuBar();
  FFileMenu = Bar->addMenu(Tr("&File"));
  FFileMenu->setObjectName(QStringLiteral("FileMenu"));
  FFileMenu->addAction(Action("NewFileAction"));
  FFileMenu->addSeparator();
  FFileMenu->addAction(Action("OpenFileAction"));
  FReopenMenu = FFileMenu->addMenu(Tr("&Reopen"));
  FReopenMenu->setObjectName(QStringLiteral("ReopenMenu"));
  FOpenDropDown = new QMenu(this);
  FOpenDropDown->setObjectName(QStringLiteral("OpenDropDownMenu"));
  // Ten fixed slots are made once, in both the Reopen menu and the Open button's drop-down.
  // LoadMRUList only changes their text and visibility. The index is captured by value for each
  // slot.
  for (int I = 0; I < MRUMaxCount; ++I) {
    FMRUMenuItems[size_t(I)] = FReopenMenu->addAction(QString());
    FMRUMenuItems[size_t(I)]->setData(I);
    connect(FMRUMenuItems[size_t(I)], &QAction::triggered, this, [this, I] { FMRUClick(I); });
    FMRUDropDownMenuItems[size_t(I)] = FOpenDropDown->addAction(QString());
    FMRUDropDownMenuItems[size_t(I)]->setData(I);
    connect(FMRUDropDownMenuItems[size_t(I)], &QAction::triggered, this, [this, I] { FMRUClick(I); });
  }
  FFileMenu->addAction(Action("ImportAction"));
  FFileMenu->addSeparator();
  FFileMenu->addAction(Action("SaveFileAction"));
  FFileMenu->addAction(Action("SaveFileAsAction"));
  FFileMenu->addAction(Action("ExportAction"));
  FFileMenu->addSeparator();
  FFileMenu->addAction(Action("PropertiesAction"));
  FFileMenu->addSeparator();
  FFileMenu->addAction(Action("ExitAction"));

  FToolsMenu = Bar->addMenu(Tr("&Tools"));
  FToolsMenu->setObjectName(QStringLiteral("ToolsMenu"));
  // The Tools menu's action is the anchor that child forms' menus are inserted before.
  FToolsMenuAction = FToolsMenu->menuAction();
  QMenu* Language = FToolsMenu->addMenu(Tr("&Language"));
  Language->setObjectName(QStringLiteral("LanguageMenu"));
  Language->addAction(Action("EngLangAction"));
  Language->addAction(Action("RussianLangAction"));
  FToolsMenu->addAction(Action("PreferencesAction"));

  QMenu* Window = Bar->addMenu(Tr("&Window"));
  Window->setObjectName(QStringLiteral("WindowMenu"));
  QMenu* Workspace = Window->addMenu(Tr("Workspace"));
  Workspace->setObjectName(QStringLiteral("WorkspaceMenu"));
  Workspace->addAction(Action("SaveWorkspaceAction"));
  Workspace->addAction(Action("LoadWorkspaceAction"));
  Workspace->addAction(Action("DefaultWorkspaceAction"));
  Workspace->addSeparator();
  Window->addAction(Action("WindowTileVertical1"));
  Window->addAction(Action("WindowTileHorizontal1"));
  Window->addAction(Action("WindowCascade1"));
  Window->addSeparator();
  for (const char* Name : {"AlgInspectorAction", "CharterAction", "CurvesTreeAction", "TablesAction"})
    Window->addAction(Action(Name));

  QMenu* Help = Bar->addMenu(Tr("&Help"));
  Help->setObjectName(QStringLiteral("HelpMenu"));
  Help->addAction(Action("HelpContents"));
  Help->addAction(Action("VisitWebSiteAction"));
  Help->addAction(Action("BugReportAction"));
  Help->addAction(Action("AboutAction"));
}

void TMainForm::CreateToolBars() {
  QToolBar* File = addToolBar(Tr("File"));
  File->setObjectName(QStringLiteral("FileToolBar"));
  File->addAction(Action("NewFileAction"));
  File->addAction(Action("OpenFileAction"));
  // The Open tool button gets the recent-file drop-down: clicking the button opens, and its arrow
  // shows the list.
  if (auto* Open = qobject_cast<QToolButton*>(File->widgetForAction(Action("OpenFileAction")))) {
    Open->setMenu(FOpenDropDown);
    Open->setPopupMode(QToolButton::MenuButtonPopup);
  }
  File->addAction(Action("SaveFileAction"));
  File->addSeparator();
  File->addAction(Action("ImportAction"));
  File->addAction(Action("ExportAction"));
  QToolBar* Edit = addToolBar(Tr("Edit"));
  Edit->setObjectName(QStringLiteral("EditToolBar"));
  Edit->addAction(Action("UndoAction"));
  Edit->addAction(Action("RedoAction"));
  QToolBar* Windows = addToolBar(Tr("Window"));
  Windows->setObjectName(QStringLiteral("WindowToolBar"));
  for (const char* Name : {"AlgInspectorAction", "CharterAction", "CurvesTreeAction", "TablesAction"})
    Windows->addAction(Action(Name));
}

void TMainForm::CreateChildWindows() {
  // The algorithms' parameter editors are the program's Qt frames.
  InstallAlgParamFrames();
  FAlgorithmInspectorForm = new TAlgorithmInspectorForm;
  AddChildForm(FAlgorithmInspectorForm, Action("AlgInspectorAction"));
  FCharterForm = new TCharterForm;
  AddChildForm(FCharterForm, Action("CharterAction"));
  // Zone edits not yet accepted are asked about before anything replaces the document.
  FSession->SetEditGuard(FCharterForm, [Form = FCharterForm] { return Form->QueryEndZoneEditing(); });
  FCurveTreeForm = new TCurveTreeForm;
  AddChildForm(FCurveTreeForm, Action("CurvesTreeAction"));
  FTablesForm = new TTablesForm;
  AddChildForm(FTablesForm, Action("TablesAction"));
  connect(FMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* ASub) {
    // Qt passes null when no sub-window is active, which removes the child menus.
    ActivateChildMenus(ASub ? qobject_cast<TVelorixChildForm*>(ASub->widget()) : nullptr);
  });
}

void TMainForm::AddChildForm(TVelorixChildForm* AForm, QAction* AFormAction) {
  AForm->AttachTo(FMdiArea);
  AForm->SetFormAction(AFormAction);
  // A child's own undo and redo items fire the main window's actions, so both routes reach the
  // session.
  connect(AForm->UndoMenuItem(), &QAction::triggered, Action("UndoAction"), &QAction::trigger);
  connect(AForm->RedoMenuItem(), &QAction::triggered, Action("RedoAction"), &QAction::trigger);
  // The children take over the current enabled state, because the session's signal only reaches
  // forms that are already listed.
  AForm->UndoMenuItem()->setEnabled(Action("UndoAction")->isEnabled());
  AForm->RedoMenuItem()->setEnabled(Action("RedoAction")->isEnabled());
  connect(AForm, &TVelorixChildForm::updateRequested, FIdleCall, &TIdleCall::Arm);
  connect(AForm, &TVelorixChildForm::exclusiveModeChanged, this, &TMainForm::ChildExclusiveModeChanged);
  // Queued, so the layout is saved after the event that moved the window has been handled.
  connect(AForm, &TVelorixChildForm::boundsChanged, this, &TMainForm::ChildBoundsChanged, Qt::QueuedConnection);
  FChildForms.push_back(AForm);
  // A form that already wants an update gets an idle pass without waiting for a request.
  if (AForm->NeedUpdate()) FIdleCall->Arm();
}

void TMainForm::ChildExclusiveModeChanged(TVelorixChildForm* AForm, bool ALocked) {
  // Every other form's sub-window and action is disabled while ALocked is set. The requesting form
  // itself stays usable.
  for (TVelorixChildForm* Form : FChildForms) {
    if (Form == AForm) continue;
    if (Form->SubWindow()) Form->SubWindow()->setEnabled(!ALocked);
    if (Form->FormAction()) Form->FormAction()->setEnabled(!ALocked);
  }
}

void TMainForm::ActivateChildMenus(TVelorixChildForm* AForm) {
  // The active child's "&Edit" and "&View" menus sit between "&File" and "&Tools".
  QMenuBar* Bar = menuBar();
  // The previous child's menus are taken off the bar before the new ones are put in.
  if (FChildEditMenu) Bar->removeAction(FChildEditMenu->menuAction());
  if (FChildViewMenu) Bar->removeAction(FChildViewMenu->menuAction());
  FChildEditMenu = nullptr;
  FChildViewMenu = nullptr;
  if (!AForm) return;
  FChildEditMenu = AForm->EditMenu();
  FChildViewMenu = AForm->ViewMenu();
  // Both are inserted before Tools, in this order, so the bar reads File, Edit, View, Tools.
  Bar->insertMenu(FToolsMenuAction, FChildEditMenu);
  Bar->insertMenu(FToolsMenuAction, FChildViewMenu);
}

void TMainForm::OpenDataFile(const QString& AFileName) {
  Guarded([&] { FSession->OpenDataFile(AFileName); });
}

void TMainForm::UpdateChildWindows() {
  for (TVelorixChildForm* Form : FChildForms) {
    // Each form is guarded on its own, so one failing form does not stop the rest. NeedUpdate is
    // cleared even after a failure.
    Guarded([Form] { Form->GlobalUpdate(); });
    Form->SetNeedUpdate(false);
  }
}

void TMainForm::RunIdle() {
  for (TVelorixChildForm* Form : FChildForms) Guarded([Form] { Form->IdleHandler(); });
}

void TMainForm::LoadMRUList() {
  const QStringList& Items = FSession->MRUList().Items();
  const int Count = int(Items.size());
  FReopenMenu->menuAction()->setVisible(Count > 0);
  // The Reopen menu shows every entry, while the drop-down is limited to the capacity option. With
  // a capacity of 4 and 7 entries, the menu shows 7 and the drop-down 4.
  const int DropDownCount = std::min(TVelorixOptions::Instance().MRUListCapacity(), MRUMaxCount);
  for (int I = 0; I < MRUMaxCount; ++I) {
    const QString Caption = I < Count ? TMRUList::Caption(I, Items[I]) : QString();
    FMRUMenuItems[size_t(I)]->setText(Caption);
    FMRUMenuItems[size_t(I)]->setVisible(I < Count);
    FMRUDropDownMenuItems[size_t(I)]->setText(Caption);
    FMRUDropDownMenuItems[size_t(I)]->setVisible(I < DropDownCount && I < Count);
  }
}

void TMainForm::FMRUClick(int AIndex) {
  Guarded([this, AIndex] {
    // A copy, because opening a file changes the session's list.
    const QStringList Items = FSession->MRUList().Items();
    // A slot past the current count is ignored. Pending edits and unsaved changes are settled
    // before the file is replaced.
    if (AIndex >= Items.size() || !FSession->QueryEndEditing() || !FSession->QuerySaveChanges(this)) return;
    FSession->OpenDataFile(Items[AIndex]);
  });
}

int TMainForm::WorkspaceWidth() const { return FMdiArea->viewport()->width(); }

// The MDI area already leaves out the tool bars and the status bar.
int TMainForm::GetHeight() const { return FMdiArea->viewport()->height(); }

void TMainForm::ChangeWorkspaceFileName() {
  const int W = WorkspaceWidth(), H = GetHeight();
  // Nothing to fit into (a minimised or not yet shown main window): the next resize applies it.
  if (W <= 0 || H <= 0) return;
  // Set only for this loop. ChildBoundsChanged checks it, together with the form's own
  // UpdatingBounds.
  FApplyingWorkspace = true;
  xmlDoc* Workspace = TVelorixOptions::Instance().WorkspaceXML();
  for (TVelorixChildForm* Form : FChildForms) {
    xmlNode* Node = WorkspaceWindowNode(Workspace, FromQ(Form->objectName()));
    // A form with no entry in the workspace keeps its current place.
    if (Node) Guarded([&] { Form->LoadWorkspace(Node, W, H); });
  }
  FApplyingWorkspace = false;
}

void TMainForm::ChildBoundsChanged(TVelorixChildForm* AForm) {
  const int W = WorkspaceWidth(), H = GetHeight();
  // Bounds are recorded only while no workspace is being applied, the viewport has a size, and the
  // form is not moving itself.
  if (FApplyingWorkspace || W <= 0 || H <= 0 || AForm->UpdatingBounds()) return;
  xmlNode* Node = WorkspaceWindowNode(TVelorixOptions::Instance().WorkspaceXML(), FromQ(AForm->objectName()));
  if (!Node) return;
  // All of the entry's old children are unlinked and freed before the form writes them again, so
  // the entry holds only the newest layout.
  while (xmlNode* Child = Node->children) {
    xmlUnlinkNode(Child);
    xmlFreeNode(Child);
  }
  AForm->SaveWorkspace(Node, W, H);
}

void TMainForm::SaveWorkspace(const QString& AFileName) {
  TXmlDocument Doc = NewWorkspace();
  xmlNode* Root = DocumentElement(Doc.get());
  const int W = WorkspaceWidth(), H = GetHeight();
  for (TVelorixChildForm* Form : FChildForms) {
    // Each form's entry is an element named after the form's object name, which is how
    // WorkspaceWindowNode finds it again.
    xmlNode* Node = xmlNewChild(Root, nullptr, BAD_CAST FromQ(Form->objectName()).c_str(), nullptr);
    Form->SaveWorkspace(Node, W, H);
  }
  {
    TAtomicFileWriter File(FromQ(AFileName));
    // Commit is reached only when the whole document was written without raising.
    SaveDOMDocumentToStream(Doc.get(), File.Stream());
    File.Commit();
  }
  // The options are told of the new file only after the writer is closed.
  TVelorixOptions::Instance().SetWorkspaceFileName(AFileName);
}

void TMainForm::SaveWorkspaceActionExecute() {
  TVelorixOptions& Options = TVelorixOptions::Instance();
  TFileDialogRequest Request;
  Request.Caption = QLatin1String(SSaveWorkspaceCaption);
  Request.Filter = QLatin1String(SWorkspaceFilter);
  Request.InitialDir = Options.WorkspaceDirectory();
  Request.FileName = Options.WorkspaceFileName();
  Request.Save = true;
  // The workspace folder is created so the dialog can start in it.
  QDir().mkpath(Request.InitialDir);
  const TFileDialogResult Answer = Prompter().FileDialog(this, Request);
  // An empty name means the dialog was cancelled, and nothing is written.
  if (!Answer.FileName.isEmpty()) SaveWorkspace(Answer.FileName);
}

void TMainForm::LoadWorkspaceActionExecute() {
  TFileDialogRequest Request;
  Request.Caption = QLatin1String(SLoadWorkspaceCaption);
  Request.Filter = QLatin1String(SWorkspaceFilter);
  Request.InitialDir = TVelorixOptions::Instance().WorkspaceDirectory();
  const TFileDialogResult Answer = Prompter().FileDialog(this, Request);
  if (!Answer.FileName.isEmpty()) TVelorixOptions::Instance().SetWorkspaceFileName(Answer.FileName);
}

void TMainForm::ChildWindowActionExecute(QAction* AAction) {
  // Every form whose action carries this tag is shown or hidden.
  const int Tag = AAction->data().toInt();
  for (TVelorixChildForm* Form : FChildForms)
    if (Form->FormAction() && Form->FormAction()->data().toInt() == Tag) {
      // Qt has checked the action already: a window that refuses to hide gets its check back.
      if (!AAction->isChecked() && Form->MDIChildVisible() && !Form->QueryHide()) {
        const bool Blocked = AAction->blockSignals(true);
        AAction->setChecked(true);
        AAction->blockSignals(Blocked);
        continue;
      }
      Form->SetMDIChildVisible(AAction->isChecked());
    }
}

void TMainForm::TileWindows(Qt::Orientation AOrientation) {
  QList<QMdiSubWindow*> Windows;
  for (QMdiSubWindow* W : FMdiArea->subWindowList())
    if (W->isVisible()) Windows << W;
  // Only visible sub-windows share the area; when there are none, nothing happens.
  if (Windows.isEmpty()) return;
  const QRect Area = FMdiArea->viewport()->rect();
  const int N = int(Windows.size());
  for (int I = 0; I < N; ++I) {
    QMdiSubWindow* W = Windows[I];
    // Restored first, so the geometry set next is the window's normal one.
    if (W->isMaximized() || W->isMinimized()) W->showNormal();
    // Horizontally: one above the other, full width; vertically: side by side, full height.
    if (AOrientation == Qt::Horizontal)
      W->setGeometry(0, Area.height() * I / N, Area.width(), Area.height() * (I + 1) / N - Area.height() * I / N);
    else
      W->setGeometry(Area.width() * I / N, 0, Area.width() * (I + 1) / N - Area.width() * I / N, Area.height());
  }
}

namespace {

// The folder "examples" beside the program; installed, the shared data folder's; from the build
// tree, the source tree's.
QString ExamplesFolder() {
  const QString AppDir = QCoreApplication::applicationDirPath();
  // The candidates are tried in order; the first existing folder wins.
  for (const QString& Candidate : {AppDir + QStringLiteral("/examples"), AppDir + QStringLiteral("/../share/velorix/examples"),
                                   QStringLiteral(VLX_SOURCE_DIR "/examples")})
    if (QFileInfo(Candidate).isDir()) return QDir(Candidate).absolutePath();
  // When none exists, the path beside the program is answered anyway.
  return AppDir + QStringLiteral("/examples");
}

}  // namespace

void TMainForm::FatalErrorSimulationActionExecute() {
  // Raises only when the option allows it; otherwise the shortcut does nothing.
  if (TVelorixOptions::Instance().FatalErrorSimulationEnable()) throw EVelorixError(SFatalErrorSimulation);
}

void TMainForm::ShowStartup() {
  Guarded([this] {
    TStartupForm Form(this);
    Form.SetMRUList(FSession->MRUList().Items());
    // A cancelled startup form changes nothing, not even the "don't show again" option.
    if (Prompter().ExecDialog(Form) != mrOk) return;
    TVelorixOptions::Instance().SetShowStartupForm(!Form.DontShowAgain());
    switch (Form.Result()) {
      // The wizard starts through the Import action, so it goes through the same checks as the
      // menu item.
      case srWizard: Action("ImportAction")->trigger(); break;
      case srOpenFile: FSession->OpenDataFile(Form.ResultFileName()); break;
      case srOpenDialog: FSession->OpenFileWithDialog(this); break;
      case srOpenDialogExamples:
        // The current directory is switched to the examples folder before the dialog opens.
        QDir::setCurrent(ExamplesFolder());
        FSession->OpenFileWithDialog(this);
        break;
      default: break;
    }
  });
}

void TMainForm::ShowAbout() {
  QDialog Box(this);
  Box.setObjectName(QStringLiteral("AboutBox"));
  Box.setWindowTitle(QLatin1String(SAboutCaption));
  auto* Layout = new QVBoxLayout(&Box);
  // The version line, followed by the versions of Qt, libxml2, libxslt and zlib, both built
  // against and running.
  auto* Title = new QLabel(QStringLiteral("<h2>Velorix %1</h2>").arg(ToQ(ProductVersion())), &Box);
  Title->setObjectName(QStringLiteral("VersionLabel"));
  Layout->addWidget(Title);
  Layout->addWidget(new QLabel(QStringLiteral("Analysis of the shape of voltammetric curves."), &Box));
  auto* Libraries = new QLabel(QStringLiteral("Built with Qt %1 (running %2), libxml2 %3, libxslt %4, zlib %5.")
                                   .arg(QLatin1String(QT_VERSION_STR), QLatin1String(qVersion()),
                                        QLatin1String(LIBXML_DOTTED_VERSION), QLatin1String(LIBXSLT_DOTTED_VERSION),
                                        QLatin1String(zlibVersion())),
                               &Box);
  Libraries->setObjectName(QStringLiteral("LibrariesLabel"));
  Libraries->setWordWrap(true);
  Layout->addWidget(Libraries);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &Box);
  connect(Buttons, &QDialogButtonBox::accepted, &Box, &QDialog::accept);
  Layout->addWidget(Buttons);
  Prompter().ExecDialog(Box);
}

void TMainForm::closeEvent(QCloseEvent* AEvent) {
  bool MayClose = false;
  // The window closes only when edits are ended and the save question is answered. A failure
  // inside Guarded also keeps it open.
  if (!Guarded([&] { MayClose = FSession->QueryEndEditing() && FSession->QuerySaveChanges(this); })) MayClose = false;
  if (MayClose) AEvent->accept();
  else AEvent->ignore();
}

bool TMainForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // A new size of the main window fits the workspace in force to it again.
  if (AWatched == FMdiArea->viewport() && AEvent->type() == QEvent::Resize) ChangeWorkspaceFileName();
  return QMainWindow::eventFilter(AWatched, AEvent);
}

}  // namespace vlx
