/*
 * A base for child windows that each live in an MDI sub-window for the whole run. Visibility, the
 * toggle action's checked state and hint, and the size limits are kept in fields. They are pushed
 * to the sub-window once AttachTo has made it, and to the widget itself before that. Closing the
 * sub-window is caught by the event filter and turned into hiding once QueryHide agrees.
 * SaveWorkspace and LoadWorkspace convert the frame's geometry to and from workspace units through
 * the UWorkspace helpers, and LoadWorkspace holds FUpdatingBounds for its whole run so that its
 * own moves raise no boundsChanged.
 */
#include "UVelorixChildForm.h"

#include "UWorkspace.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace vlx {

namespace {

// "%1" is filled with Caption(); the hide text is used while the window is visible, the show text
// while it is hidden.
inline constexpr const char* SShowForm = "Show %1";
inline constexpr const char* SHideForm = "Hide %1";

}  // namespace

TVelorixChildForm::TVelorixChildForm(const QString& AComponentName, QWidget* AParent) : QWidget(AParent) {
  setObjectName(AComponentName);
  FEditMenu = new QMenu(QStringLiteral("&Edit"), this);
  FViewMenu = new QMenu(QStringLiteral("&View"), this);
  FUndoMenuItem = FEditMenu->addAction(QStringLiteral("Undo"));
  FUndoMenuItem->setObjectName(QStringLiteral("UndoMenuItem"));
  FRedoMenuItem = FEditMenu->addAction(QStringLiteral("Redo"));
  FRedoMenuItem->setObjectName(QStringLiteral("RedoMenuItem"));
}

TVelorixChildForm::~TVelorixChildForm() = default;

// The flag is cleared only after GlobalUpdate returns, so a rebuild that throws is tried again on
// the next idle call.
void TVelorixChildForm::IdleHandler() {
  if (!FNeedUpdate) return;
  GlobalUpdate();
  FNeedUpdate = false;
}

// Setting false emits nothing; only a request for a rebuild wakes the main window's idle run.
void TVelorixChildForm::SetNeedUpdate(bool AValue) {
  FNeedUpdate = AValue;
  if (AValue) emit updateRequested();
}

void TVelorixChildForm::SetMDIChildVisible(bool AValue) {
  if (AValue != FMDIChildVisible) {
    FMDIChildVisible = AValue;
    // Before AttachTo only the field changes; AttachTo applies it to the new sub-window later.
    if (FSubWindow) {
      FSubWindow->setVisible(AValue);
      if (AValue) {
        FSubWindow->raise();
        if (FSubWindow->mdiArea()) FSubWindow->mdiArea()->setActiveSubWindow(FSubWindow);
        setFocus();
      }
    }
  }
  // This runs even when the value did not change, so the action is brought back in line with
  // FMDIChildVisible on every call.
  UpdateFormActionState();
}

void TVelorixChildForm::SetFormAction(QAction* AValue) {
  FFormAction = AValue;
  UpdateFormActionState();
}

void TVelorixChildForm::UpdateFormActionState() {
  if (!FFormAction) return;
  const QString Hint = QString::fromLatin1(FMDIChildVisible ? SHideForm : SShowForm).arg(Caption());
  FFormAction->setToolTip(Hint);
  FFormAction->setStatusTip(Hint);
  // Keeps the toggle's checked state without running its handler again.
  const bool Blocked = FFormAction->blockSignals(true);
  FFormAction->setChecked(FMDIChildVisible);
  FFormAction->blockSignals(Blocked);
}

void TVelorixChildForm::SetMinTrackSize(int AWidth, int AHeight) {
  FMinTrackSizeWidth = AWidth;
  FMinTrackSizeHeight = AHeight;
  ApplySizeLimits();
}

void TVelorixChildForm::SetMaxTrackSize(int AWidth, int AHeight) {
  FMaxTrackSizeWidth = AWidth;
  FMaxTrackSizeHeight = AHeight;
  ApplySizeLimits();
}

void TVelorixChildForm::ApplySizeLimits() {
  // Once attached, the limits go on the sub-window, since that is the frame the user resizes.
  QWidget* Target = FSubWindow ? static_cast<QWidget*>(FSubWindow) : this;
  Target->setMinimumSize(FMinTrackSizeWidth, FMinTrackSizeHeight);
  // A limit of 0 or less means unlimited: SetMaxTrackSize(0, 400) leaves the width free and caps
  // the height at 400.
  Target->setMaximumSize(FMaxTrackSizeWidth > 0 ? FMaxTrackSizeWidth : QWIDGETSIZE_MAX,
                         FMaxTrackSizeHeight > 0 ? FMaxTrackSizeHeight : QWIDGETSIZE_MAX);
}

void TVelorixChildForm::AttachTo(QMdiArea* AArea) {
  FSubWindow = new QMdiSubWindow;
  FSubWindow->setWidget(this);
  // The sub-window is kept alive when closed, because the event filter turns closing into hiding.
  FSubWindow->setAttribute(Qt::WA_DeleteOnClose, false);
  FSubWindow->setWindowTitle(windowTitle());
  AArea->addSubWindow(FSubWindow);
  // From here on, the frame's Close, Move and Resize events reach eventFilter.
  FSubWindow->installEventFilter(this);
  ApplySizeLimits();
  // This applies a visibility set earlier, so a window hidden before it is attached stays hidden.
  FSubWindow->setVisible(FMDIChildVisible);
}

bool TVelorixChildForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == FSubWindow) {
    switch (AEvent->type()) {
      case QEvent::Close:
        // Closing only hides: the window lives as long as the program.
        AEvent->ignore();
        if (QueryHide()) SetMDIChildVisible(false);
        return true;
      case QEvent::Move:
      case QEvent::Resize:
        // FUpdatingBounds starts true and is cleared only when LoadWorkspace ends, so no
        // boundsChanged is emitted before the first workspace load.
        if (!FUpdatingBounds && FSubWindow->isVisible()) emit boundsChanged(this);
        break;
      default: break;
    }
  }
  return QWidget::eventFilter(AWatched, AEvent);
}

void TVelorixChildForm::SaveWorkspace(xmlNode* ANode, int AWorkspaceWidth, int AWorkspaceHeight) {
  const QWidget* Frame = FSubWindow ? static_cast<const QWidget*>(FSubWindow) : this;
  // A minimised or maximised window is stored with the place it returns to.
  const QRect Bounds = Frame->isMaximized() || Frame->isMinimized() ? Frame->normalGeometry() : Frame->geometry();
  // normalGeometry can be invalid, for example for a window never shown in normal state; the
  // current geometry is used then.
  const QRect Used = Bounds.isValid() ? Bounds : Frame->geometry();
  int64_t State = wsNormal;
  if (Frame->isMinimized()) State = wsMinimized;
  else if (Frame->isMaximized()) State = wsMaximized;
  // Each value is relative to the workspace area: a left edge of 300 px in an area 1200 px wide is
  // stored as 2500.
  WriteWorkspaceItems(ANode, FMDIChildVisible, PixelsToWorkspace(Used.top(), AWorkspaceHeight),
                      PixelsToWorkspace(Used.left(), AWorkspaceWidth), PixelsToWorkspace(Used.width(), AWorkspaceWidth),
                      PixelsToWorkspace(Used.height(), AWorkspaceHeight), State);
}

void TVelorixChildForm::LoadWorkspace(xmlNode* ANode, int AWorkspaceWidth, int AWorkspaceHeight) {
  const TWorkspaceItems Items = ReadWorkspaceItems(ANode);
  // The TRestore guard clears the flag on every exit, including when a conversion below throws.
  FUpdatingBounds = true;
  struct TRestore {
    bool& Flag;
    ~TRestore() { Flag = false; }
  } Restore{FUpdatingBounds};
  // Visibility is set first, because the minimise or maximise step at the end depends on it.
  if (Items.MDIChildVisible) SetMDIChildVisible(*Items.MDIChildVisible);
  QWidget* Frame = FSubWindow ? static_cast<QWidget*>(FSubWindow) : this;
  // Returning to normal before setGeometry makes the stored bounds apply to the normal frame and
  // not to the maximised one.
  if (Items.WindowState && *Items.WindowState == wsNormal && (Frame->isMaximized() || Frame->isMinimized()))
    Frame->showNormal();
  QRect Bounds = Frame->geometry();
  if (Items.Top) Bounds.moveTop(WorkspaceToPixels(*Items.Top, AWorkspaceHeight));
  if (Items.Left) Bounds.moveLeft(WorkspaceToPixels(*Items.Left, AWorkspaceWidth));
  // A stored extent of 0 would make the window vanish: it is skipped.
  if (Items.Width && *Items.Width != 0) Bounds.setWidth(WorkspaceToPixels(*Items.Width, AWorkspaceWidth));
  if (Items.Height && *Items.Height != 0) Bounds.setHeight(WorkspaceToPixels(*Items.Height, AWorkspaceHeight));
  // The bounds are kept within the track limits, with a maximum of 0 meaning none: a width of 150
  // with a minimum of 200 becomes 200.
  if (FMaxTrackSizeWidth > 0 && Bounds.width() > FMaxTrackSizeWidth) Bounds.setWidth(FMaxTrackSizeWidth);
  if (Bounds.width() < FMinTrackSizeWidth) Bounds.setWidth(FMinTrackSizeWidth);
  if (Bounds.height() < FMinTrackSizeHeight) Bounds.setHeight(FMinTrackSizeHeight);
  Frame->setGeometry(Bounds);
  // A hidden window is left in normal state; minimising or maximising comes last so that it acts
  // on the geometry just set.
  if (Items.WindowState && FMDIChildVisible) {
    if (*Items.WindowState == wsMinimized) Frame->showMinimized();
    else if (*Items.WindowState == wsMaximized) Frame->showMaximized();
  }
}

}  // namespace vlx
