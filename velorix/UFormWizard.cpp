/*
 * Runs a wizard whose steps come from a porter. Execute creates the porter, wires its events to
 * the window, enters the first step and then runs the window modally. The buttons call the
 * porter's Next and Prev, and the porter answers through events that relabel the buttons, swap the
 * page widget or end the dialog. Each porter call runs through Guarded, which shows a failure and
 * returns false, so the wizard then ends as cancelled. FFinished keeps the end from being handled
 * twice, and FBusyCursor tracks the wait cursor set on entering the work step.
 */
#include "UFormWizard.h"

#include "UImporter.h"
#include "UPrompter.h"
#include "UQtUtils.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vlx {

QWidget* CreateSummaryMemo(const TFrameSummary& ASummary) {
  auto* Memo = new QPlainTextEdit;
  Memo->setObjectName(QStringLiteral("MemoSummary"));
  Memo->setReadOnly(true);
  // The summary text uses CR LF line ends; the plain text edit gets bare line feeds.
  Memo->setPlainText(ToQ(ASummary.MemoSummary()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  Memo->setMinimumSize(420, 260);
  return Memo;
}

namespace {

// The wait cursor shown while the last step works goes when the call that entered the step returns,
// or fails (before the failure is shown).
class TBusyCursorScope {
public:
  explicit TBusyCursorScope(bool& ABusy) : FBusy(ABusy) {}
  ~TBusyCursorScope() {
    // The cursor is restored only when FrameChange set it, so a step that does not reach the work
    // step leaves the cursor stack as it was.
    if (!FBusy) return;
    QApplication::restoreOverrideCursor();
    FBusy = false;
  }
  TBusyCursorScope(const TBusyCursorScope&) = delete;
  TBusyCursorScope& operator=(const TBusyCursorScope&) = delete;

private:
  bool& FBusy;
};

}  // namespace

TFormWizard::TFormWizard(QWidget* AParent) : QDialog(AParent) {
  auto* Main = new QVBoxLayout(this);
  FPageArea = new QVBoxLayout;
  Main->addLayout(FPageArea, 1);
  auto* Line = new QFrame(this);
  Line->setFrameShape(QFrame::HLine);
  Line->setFrameShadow(QFrame::Sunken);
  Main->addWidget(Line);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  FButtonPrev = new QPushButton(QString::fromUtf8(SWizardPrevCaption), this);
  FButtonNext = new QPushButton(QString::fromUtf8(SWizardNextCaption), this);
  FButtonCancel = new QPushButton(QString::fromUtf8(SWizardCancelCaption), this);
  FButtonPrev->setAutoDefault(false);
  FButtonCancel->setAutoDefault(false);
  FButtonNext->setDefault(true);
  Buttons->addWidget(FButtonPrev);
  Buttons->addWidget(FButtonNext);
  Buttons->addSpacing(12);
  Buttons->addWidget(FButtonCancel);
  Main->addLayout(Buttons);
  connect(FButtonPrev, &QPushButton::clicked, this, [this] { ClickPrev(); });
  connect(FButtonNext, &QPushButton::clicked, this, [this] { ClickNext(); });
  connect(FButtonCancel, &QPushButton::clicked, this, [this] { ClickCancel(); });
  // In the default factory, a frame that already is a widget is shown as it is and not owned. A
  // summary frame gets a read-only memo and any other frame gets a label with its caption; both of
  // these belong to the window.
  FPageFactory = [](TFrameWizard& AFrame, bool& AOwned) -> QWidget* {
    if (auto* W = dynamic_cast<QWidget*>(&AFrame)) {
      AOwned = false;
      return W;
    }
    AOwned = true;
    if (auto* Summary = dynamic_cast<TFrameSummary*>(&AFrame)) return CreateSummaryMemo(*Summary);
    return new QLabel(ToQ(AFrame.Caption()));
  };
}

TFormWizard::~TFormWizard() {
  // The pages the porter owns may sit in the page area: they go with the porter, before Qt would
  // delete them as children of the window.
  DropPageWidget();
  FPorter.reset();
}

void TFormWizard::BindPorter() {
  FPorter->OnButtonNextChange = [this](bool E, bool F, const std::string& C) { ButtonChange(FButtonNext, E, F, C); };
  FPorter->OnButtonPrevChange = [this](bool E, bool F, const std::string& C) { ButtonChange(FButtonPrev, E, F, C); };
  FPorter->OnFrameChange = [this] { FrameChange(); };
  FPorter->OnExit = [this](bool C) { PorterExit(C); };
  // The window stays visible under the porter's file dialogs: hiding a modal window would end its
  // modal run.
  FPorter->OnMkVisible = [this](bool AValue) {
    if (AValue && isVisible()) raise();
  };
}

bool TFormWizard::Execute() {
  FFinished = false;
  FCompleted = false;
  // A second Execute first drops the previous run's page and porter, so the old porter's events
  // cannot reach the new run.
  DropPageWidget();
  FPorter.reset();
  bool Ok = Guarded([this] {
    FPorter = CreatePorter();
    BindPorter();
    // The scope is declared inside the guarded call, so a cursor set while entering the work step
    // is restored before Guarded shows any failure.
    TBusyCursorScope Busy(FBusyCursor);
    FPorter->Next();
  });
  if (!Ok) {
    FFinished = true;
    FCompleted = false;
    return false;
  }
  // The first step can end the wizard through OnExit; the window is then never shown.
  if (FFinished) return FCompleted;
  FRunning = true;
  Prompter().ExecDialog(*this);
  FRunning = false;
  if (!FFinished) {
    // Closed some other way than through the porter.
    FFinished = true;
    FCompleted = false;
  }
  return FCompleted;
}

void TFormWizard::Guard(const std::function<void()>& AWork) {
  // PorterExit returns at once once the wizard has ended, so a failure after the end does not
  // change the result.
  if (!Guarded(AWork)) PorterExit(false);
}

void TFormWizard::ClickNext() {
  // Clicks before a porter exists, or after the end, do nothing.
  if (FPorter && !FFinished) Guard([this] {
    TBusyCursorScope Busy(FBusyCursor);
    FPorter->Next();
  });
}

void TFormWizard::ClickPrev() {
  if (FPorter && !FFinished) Guard([this] {
    TBusyCursorScope Busy(FBusyCursor);
    FPorter->Prev();
  });
}

void TFormWizard::ClickCancel() { PorterExit(false); }

void TFormWizard::reject() { ClickCancel(); }

void TFormWizard::PorterExit(bool ACompleted) {
  // Only the first end counts: a cancel after completion, or a second exit from a failing call,
  // leaves FCompleted as it was.
  if (FFinished) return;
  FFinished = true;
  FCompleted = ACompleted;
  // done ends the modal run started in Execute.
  done(ACompleted ? QDialog::Accepted : QDialog::Rejected);
}

void TFormWizard::ButtonChange(QPushButton* AButton, bool AEnabled, bool AFocus, const std::string& ACaption) {
  AButton->setText(ToQ(ACaption));
  AButton->setEnabled(AEnabled);
  if (AFocus && AEnabled) {
    AButton->setFocus();
    // Focusing Next also makes it the default again, so Enter goes on to the next step; the other
    // buttons have auto-default turned off.
    if (AButton == FButtonNext) FButtonNext->setDefault(true);
  }
}

void TFormWizard::DropPageWidget() {
  // The QPointer is null when the logic has already deleted its page widget.
  QWidget* W = FPageWidget.data();
  FPageWidget = nullptr;
  if (!W) return;
  FPageArea->removeWidget(W);
  if (FPageOwned) delete W;
  else {
    W->hide();
    // A page of the logic is hidden and unparented so that the window's destruction never deletes
    // what the logic owns.
    W->setParent(nullptr);
  }
  FPageOwned = false;
}

void TFormWizard::FrameChange() {
  DropPageWidget();
  TFrameWizard* Frame = FPorter ? FPorter->FrameDialog() : nullptr;
  if (!Frame) return;
  // The last step does the work.
  if (FPorter->Step() == WizardWorkStep && !FBusyCursor) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FBusyCursor = true;
  }
  bool Owned = false;
  QWidget* W = FPageFactory ? FPageFactory(*Frame, Owned) : nullptr;
  // The title follows the frame even when the factory makes no widget.
  setWindowTitle(ToQ(Frame->Caption()));
  if (!W) return;
  FPageWidget = W;
  FPageOwned = Owned;
  FPageArea->addWidget(W);
  W->show();
  // The window grows or shrinks to fit the new page.
  adjustSize();
}

}  // namespace vlx
