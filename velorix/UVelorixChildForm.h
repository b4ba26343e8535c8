// The base of the program's child windows. Each is a widget inside a sub-window of the main window's
// MDI area, created once at start-up and only hidden and shown afterwards. A window never rebuilds
// itself inside a document notification: it sets NeedUpdate, and the main window's idle call runs
// every child's IdleHandler once the event loop has nothing else to do.
#pragma once

#include <QWidget>

#include <libxml/tree.h>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace vlx {

class TVelorixChildForm : public QWidget {
  Q_OBJECT

public:
  // AComponentName names the window in workspace files ("CurveTreeForm").
  TVelorixChildForm(const QString& AComponentName, QWidget* AParent = nullptr);
  ~TVelorixChildForm() override;

  // Drops everything shown and rebuilds it from the current document.
  virtual void GlobalUpdate() = 0;
  // Rebuilds once when NeedUpdate is set.
  virtual void IdleHandler();
  // Lets go of everything that points into the current document: it is about to be freed.
  virtual void DetachDocument() {}
  // Asked before the window is hidden (its toggle action or its close button); false keeps it shown.
  // A window with unaccepted edits asks the user here.
  virtual bool QueryHide() { return true; }
  // The window's geometry as the six workspace items under ANode (relative to the workspace size).
  virtual void SaveWorkspace(xmlNode* ANode, int AWorkspaceWidth, int AWorkspaceHeight);
  // Applies the items found under ANode; a missing item leaves that property as it is.
  virtual void LoadWorkspace(xmlNode* ANode, int AWorkspaceWidth, int AWorkspaceHeight);

  bool NeedUpdate() const { return FNeedUpdate; }
  // Setting it asks the main window for an idle run (updateRequested).
  void SetNeedUpdate(bool AValue);

  bool MDIChildVisible() const { return FMDIChildVisible; }
  void SetMDIChildVisible(bool AValue);
  QAction* FormAction() const { return FFormAction; }
  void SetFormAction(QAction* AValue);

  int MinTrackSizeWidth() const { return FMinTrackSizeWidth; }
  int MinTrackSizeHeight() const { return FMinTrackSizeHeight; }
  int MaxTrackSizeWidth() const { return FMaxTrackSizeWidth; }
  int MaxTrackSizeHeight() const { return FMaxTrackSizeHeight; }
  // 0 = no limit.
  void SetMinTrackSize(int AWidth, int AHeight);
  void SetMaxTrackSize(int AWidth, int AHeight);

  bool UpdatingBounds() const { return FUpdatingBounds; }

  // The window's own "&Edit" and "&View" menus, shown in the main menu while the window is active.
  QMenu* EditMenu() const { return FEditMenu; }
  QMenu* ViewMenu() const { return FViewMenu; }
  QAction* UndoMenuItem() const { return FUndoMenuItem; }
  QAction* RedoMenuItem() const { return FRedoMenuItem; }

  // Puts the window into AArea in a sub-window of its own (hidden until MDIChildVisible shows it).
  void AttachTo(QMdiArea* AArea);
  QMdiSubWindow* SubWindow() const { return FSubWindow; }

  // The caption shown in the sub-window's title and in the toggle action's hint.
  QString Caption() const { return windowTitle(); }

signals:
  void updateRequested();
  // The window holds edits of its own that the document does not have yet: the other windows and
  // their toggle actions are disabled while ALocked is true, so the document cannot change under them.
  void exclusiveModeChanged(vlx::TVelorixChildForm* AForm, bool ALocked);
  // The user moved or resized the window (not the program applying a workspace).
  void boundsChanged(vlx::TVelorixChildForm* AForm);

protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
  void UpdateFormActionState();
  void ApplySizeLimits();

  bool FNeedUpdate = true;
  bool FMDIChildVisible = true;
  QAction* FFormAction = nullptr;
  int FMinTrackSizeWidth = 200;
  int FMinTrackSizeHeight = 150;
  int FMaxTrackSizeWidth = 0;
  int FMaxTrackSizeHeight = 0;
  bool FUpdatingBounds = true;
  QMenu* FEditMenu = nullptr;
  QMenu* FViewMenu = nullptr;
  QAction* FUndoMenuItem = nullptr;
  QAction* FRedoMenuItem = nullptr;
  QMdiSubWindow* FSubWindow = nullptr;
};

}  // namespace vlx
