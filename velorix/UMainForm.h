// The main window: one MDI frame that owns the current document through its session, the child
// windows that show it, the actions, menus and tool bars, the workspace and the idle processing.
#pragma once

#include "UDocumentSession.h"
#include "UMRUList.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <vector>

class QAction;
class QActionGroup;
class QMdiArea;
class QMenu;
class QToolButton;

namespace vlx {

class TVelorixChildForm;
class TAlgorithmInspectorForm;
class TCharterForm;
class TCurveTreeForm;
class TTablesForm;

inline constexpr const char* SFatalErrorSimulation = "Fatal error simulation";
inline constexpr const char* SSaveWorkspaceCaption = "Save Workspace";
inline constexpr const char* SLoadWorkspaceCaption = "Load Workspace";
inline constexpr const char* SAboutCaption = "About Velorix";
inline constexpr const char* SExamplesFolder = "examples";
// The addresses of the web site and the bug tracker: settings values that a site may change.
inline constexpr const char* SWebSiteAddressKey = "Help/WebSiteAddress";
inline constexpr const char* SBugReportAddressKey = "Help/BugReportAddress";
inline constexpr const char* SDefaultWebSiteAddress = "https://velorix.org/";
inline constexpr const char* SDefaultBugReportAddress = "https://velorix.org/bugs/";

// A deferred call armed by a change and run once when the event loop has handled what was already
// queued, however often it was armed before.
class TIdleCall : public QObject {
  Q_OBJECT

public:
  explicit TIdleCall(std::function<void()> AWork, QObject* AParent = nullptr)
      : QObject(AParent), FWork(std::move(AWork)) {}
  void Arm();
  bool Armed() const { return FArmed; }

private:
  void Run();

  std::function<void()> FWork;
  bool FArmed = false;
};

class TMainForm : public QMainWindow {
  Q_OBJECT

public:
  // AFileName: the document named on the command line, or empty.
  explicit TMainForm(const QString& AFileName = {}, QWidget* AParent = nullptr);
  ~TMainForm() override;

  TDocumentSession& Session() { return *FSession; }
  QString DataFileName() const { return FSession->DataFileName(); }
  // The title the application shows for itself ("VELORIX" until a document is named).
  const QString& ApplicationTitle() const { return FApplicationTitle; }

  // The child windows in their order (the ones that exist).
  const std::vector<TVelorixChildForm*>& ChildForms() const { return FChildForms; }
  TCurveTreeForm* CurveTreeForm() const { return FCurveTreeForm; }
  TCharterForm* CharterForm() const { return FCharterForm; }
  TTablesForm* TablesForm() const { return FTablesForm; }
  TAlgorithmInspectorForm* AlgorithmInspectorForm() const { return FAlgorithmInspectorForm; }

  // Document lifecycle, as the actions run it.
  void OpenDataFile(const QString& AFileName);
  void UpdateChildWindows();
  void RunIdle();

  // Workspace: applies the one in force; writes the current arrangement to a file.
  void ChangeWorkspaceFileName();
  void SaveWorkspace(const QString& AFileName);
  int WorkspaceWidth() const;
  int GetHeight() const;

  void ShowStartup();
  void LoadMRUList();
  // Raises an error past every handler when the option allows it, so that the application's last
  // net can be seen at work.
  void FatalErrorSimulationActionExecute();

  // The actions by the names the windows and tests use.
  QAction* Action(const char* AName) const;
  QMenu* ReopenMenu() const { return FReopenMenu; }
  QMenu* OpenDropDownMenu() const { return FOpenDropDown; }
  const std::array<QAction*, MRUMaxCount>& MRUMenuItems() const { return FMRUMenuItems; }
  const std::array<QAction*, MRUMaxCount>& MRUDropDownMenuItems() const { return FMRUDropDownMenuItems; }

protected:
  void closeEvent(QCloseEvent* AEvent) override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
  QAction* NewAction(const char* AName, const char* ACategory, const QString& ACaption, const QString& AHint,
                     const QKeySequence& AShortcut = {});
  void CreateActions();
  void CreateMenus();
  void CreateToolBars();
  void CreateChildWindows();
  void AddChildForm(TVelorixChildForm* AForm, QAction* AFormAction);
  void ChildExclusiveModeChanged(TVelorixChildForm* AForm, bool ALocked);
  void ActivateChildMenus(TVelorixChildForm* AForm);
  void FMRUClick(int AIndex);
  void ChildBoundsChanged(TVelorixChildForm* AForm);
  void ChildWindowActionExecute(QAction* AAction);
  void TileWindows(Qt::Orientation AOrientation);
  void SaveWorkspaceActionExecute();
  void LoadWorkspaceActionExecute();
  void ShowAbout();

  TDocumentSession* FSession = nullptr;
  QMdiArea* FMdiArea = nullptr;
  TIdleCall* FIdleCall = nullptr;
  QString FApplicationTitle;
  std::vector<TVelorixChildForm*> FChildForms;
  TCurveTreeForm* FCurveTreeForm = nullptr;
  TCharterForm* FCharterForm = nullptr;
  TTablesForm* FTablesForm = nullptr;
  TAlgorithmInspectorForm* FAlgorithmInspectorForm = nullptr;
  std::array<QAction*, MRUMaxCount> FMRUMenuItems{};
  std::array<QAction*, MRUMaxCount> FMRUDropDownMenuItems{};
  QMenu* FFileMenu = nullptr;
  QMenu* FReopenMenu = nullptr;
  QMenu* FOpenDropDown = nullptr;
  QMenu* FToolsMenu = nullptr;
  QAction* FToolsMenuAction = nullptr;
  QPointer<QMenu> FChildEditMenu;
  QPointer<QMenu> FChildViewMenu;
  bool FApplyingWorkspace = false;
};

}  // namespace vlx
