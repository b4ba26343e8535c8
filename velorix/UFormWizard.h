// The window of a wizard: a page area and the Prev / Next / Cancel buttons. Everything it shows and
// does comes from its porter's events; the window only forwards the buttons to the porter.
#pragma once

#include "UPorter.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QPushButton;
class QVBoxLayout;

namespace vlx {

inline constexpr const char* SWizardPrevCaption = "<< &Prev ";
inline constexpr const char* SWizardNextCaption = "&Next >>";
inline constexpr const char* SWizardCancelCaption = "&Cancel";
// The step that does a wizard's work: its page comes with the wait cursor.
inline constexpr int WizardWorkStep = 254;

// The widget that shows a page of the logic. Null: the page shows nothing but its caption. A page
// that is itself a widget is returned as it is (the logic keeps owning it); a widget made for the
// page belongs to the window.
using TWizardPageFactory = std::function<QWidget*(TFrameWizard& AFrame, bool& AOwnedByWindow)>;

class TFrameSummary;

// The summary page's widget: its text read-only ("MemoSummary").
QWidget* CreateSummaryMemo(const TFrameSummary& ASummary);

class TFormWizard : public QDialog {
  Q_OBJECT

public:
  explicit TFormWizard(QWidget* AParent = nullptr);
  ~TFormWizard() override;

  // Creates the porter, enters its first step and runs the window modally (through the prompter)
  // unless the first step already ended the wizard. True when the wizard completed. A failure of the
  // first step is shown and ends the wizard without a window.
  bool Execute();

  TPorter* Porter() const { return FPorter.get(); }
  QPushButton* ButtonPrev() const { return FButtonPrev; }
  QPushButton* ButtonNext() const { return FButtonNext; }
  QPushButton* ButtonCancel() const { return FButtonCancel; }
  // The widget of the page shown; null without one.
  QWidget* PageWidget() const { return FPageWidget.data(); }

  void SetPageFactory(TWizardPageFactory AFactory) { FPageFactory = std::move(AFactory); }

  // What the buttons do (also for tests); a failure is shown and cancels the wizard.
  void ClickNext();
  void ClickPrev();
  void ClickCancel();
  // Escape and the window's close box cancel like the Cancel button.
  void reject() override;

  // Set once the porter ended the wizard: true for completed.
  bool Finished() const { return FFinished; }
  bool Completed() const { return FCompleted; }

protected:
  virtual std::unique_ptr<TPorter> CreatePorter() = 0;


private:
  void BindPorter();
  void FrameChange();
  void PorterExit(bool ACompleted);
  void ButtonChange(QPushButton* AButton, bool AEnabled, bool AFocus, const std::string& ACaption);
  void DropPageWidget();
  // Runs a porter call; a failure is shown and ends the wizard as cancelled.
  void Guard(const std::function<void()>& AWork);

  std::unique_ptr<TPorter> FPorter;
  TWizardPageFactory FPageFactory;
  QVBoxLayout* FPageArea = nullptr;
  // A page that is a widget of the logic may go without the window hearing of it.
  QPointer<QWidget> FPageWidget;
  bool FPageOwned = false;
  QPushButton* FButtonPrev = nullptr;
  QPushButton* FButtonNext = nullptr;
  QPushButton* FButtonCancel = nullptr;
  bool FFinished = false;
  bool FCompleted = false;
  bool FRunning = false;
  bool FBusyCursor = false;
};

}  // namespace vlx
