// The wizard window driven by a porter of the test's own: titles, buttons, page widgets, ending and
// failures.
#include "UFormWizard.h"

#include "ScriptedPrompter.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace vlx {
namespace {

using test::TPrompterScope;

// A page whose caption is a fixed string; the tests see it as the wizard's window title and as the
// QLabel page widget.
class TCaptionFrame : public TFrameWizard {
public:
  explicit TCaptionFrame(std::string ACaption) : FCaption(std::move(ACaption)) {}
  std::string Caption() const override { return FCaption; }

private:
  std::string FCaption;
};

// Steps 1..3 show pages "Page 1".."Page 3"; step 4 completes. A step listed in FailOn raises when it
// is entered; step 1 with FinishAtOnce ends the wizard straight away.
class TTestPorter : public TPorter {
public:
  TTestPorter() {
    // Steps 1 to 4 are marked in FNextSteps and 1 to 3 in FPrevSteps.
    for (int S : {1, 2, 3, 4}) FNextSteps.set(S);
    for (int S : {1, 2, 3}) FPrevSteps.set(S);
  }
  int FailOn = 0;
  bool FinishAtOnce = false;

protected:
  void StepDone() override {}
  void StepShow() override {
    // The throw happens before any page is set, so a failing step leaves the previous page shown.
    if (Step() == FailOn) throw std::runtime_error("step failed");
    if (Step() == 1 && FinishAtOnce) {
      // Finish(false) ends the wizard without completing it, so Execute returns false.
      Finish(false);
      return;
    }
    if (Step() == 4) {
      Finish(true);
      return;
    }
    SetFrame(std::make_unique<TCaptionFrame>("Page " + std::to_string(Step())));
    // Prev is enabled from step 2 on; the Next caption becomes "&Finish" on step 3, the last step
    // that shows a page.
    SetPrevButton(Step() > 1, false, "<< &Prev ");
    SetNextButton(true, true, Step() == 3 ? "&Finish" : "&Next >>");
  }
};

class TTestWizard : public TFormWizard {
public:
  int FailOn = 0;
  bool FinishAtOnce = false;

protected:
  std::unique_ptr<TPorter> CreatePorter() override {
    // Each new porter copies the wizard's flags, so they must be set before Execute.
    auto P = std::make_unique<TTestPorter>();
    P->FailOn = FailOn;
    P->FinishAtOnce = FinishAtOnce;
    return P;
  }
};

TEST(FormWizardTest, ButtonsAndTitlesFollowThePorter) {
  TPrompterScope Prompter;
  TTestWizard Wizard;
  EXPECT_EQ(Wizard.ButtonPrev()->text(), QStringLiteral("<< &Prev "));
  EXPECT_EQ(Wizard.ButtonNext()->text(), QStringLiteral("&Next >>"));
  EXPECT_EQ(Wizard.ButtonCancel()->text(), QStringLiteral("&Cancel"));
  EXPECT_TRUE(Wizard.ButtonNext()->isDefault());
  std::vector<QString> Titles;
  // The prompter runs this callback in place of the modal loop; the callback drives the buttons
  // and its return value becomes the dialog's result.
  Prompter->OnExecDialog = [&](QDialog& ADialog) {
    EXPECT_EQ(&ADialog, &Wizard);
    Titles.push_back(Wizard.windowTitle());
    EXPECT_FALSE(Wizard.ButtonPrev()->isEnabled());
    Wizard.ButtonNext()->click();
    Titles.push_back(Wizard.windowTitle());
    EXPECT_TRUE(Wizard.ButtonPrev()->isEnabled());
    Wizard.ButtonPrev()->click();
    Titles.push_back(Wizard.windowTitle());
    // Two clicks from page 1 lead through page 2 to page 3.
    Wizard.ClickNext();
    Wizard.ClickNext();
    Titles.push_back(Wizard.windowTitle());
    EXPECT_EQ(Wizard.ButtonNext()->text(), QStringLiteral("&Finish"));
    auto* Label = qobject_cast<QLabel*>(Wizard.PageWidget());
    EXPECT_TRUE(Label && Label->text() == QStringLiteral("Page 3"));
    // Next on step 3 enters step 4, which calls Finish(true).
    Wizard.ClickNext();
    EXPECT_TRUE(Wizard.Finished());
    return Wizard.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
  };
  EXPECT_TRUE(Wizard.Execute());
  EXPECT_EQ(Titles, (std::vector<QString>{"Page 1", "Page 2", "Page 1", "Page 3"}));
  EXPECT_TRUE(Prompter->Messages.empty());
}

TEST(FormWizardTest, CancelAndEscapeEndTheWizardCancelled) {
  for (bool Escape : {false, true}) {
    TPrompterScope Prompter;
    TTestWizard Wizard;
    Prompter->OnExecDialog = [&](QDialog&) {
      Wizard.ClickNext();
      // reject() is what the Escape key calls on a QDialog.
      if (Escape) Wizard.reject();
      else Wizard.ButtonCancel()->click();
      EXPECT_TRUE(Wizard.Finished());
      // A button pressed after the end does nothing.
      Wizard.ClickNext();
      return int(mrCancel);
    };
    EXPECT_FALSE(Wizard.Execute()) << Escape;
    EXPECT_FALSE(Wizard.Completed());
    EXPECT_EQ(Wizard.windowTitle(), QStringLiteral("Page 2"));
  }
}

TEST(FormWizardTest, FailuresAreShownAndCancel) {
  struct TCase {
    int FailOn;
    bool WindowShown;
  };
  // When step 1 fails, the window never opens; when step 3 fails, it fails after two clicks on an
  // open window. Either way the error is shown once and the wizard ends cancelled.
  for (const TCase& C : {TCase{1, false}, TCase{3, true}}) {
    TPrompterScope Prompter;
    TTestWizard Wizard;
    Wizard.FailOn = C.FailOn;
    bool Shown = false;
    Prompter->OnExecDialog = [&](QDialog&) {
      Shown = true;
      Wizard.ClickNext();
      // The first click only reaches step 2.
      EXPECT_FALSE(Wizard.Finished());
      Wizard.ClickNext();
      EXPECT_TRUE(Wizard.Finished());
      return int(mrCancel);
    };
    EXPECT_FALSE(Wizard.Execute());
    EXPECT_EQ(Shown, C.WindowShown);
    EXPECT_EQ(Prompter->Texts(), std::vector<QString>{QStringLiteral("step failed")});
  }
}

TEST(FormWizardTest, AWizardEndedByItsFirstStepShowsNoWindow) {
  TPrompterScope Prompter;
  TTestWizard Wizard;
  Wizard.FinishAtOnce = true;
  // The first step ends the wizard before any window is shown, with no message.
  EXPECT_FALSE(Wizard.Execute());
  EXPECT_TRUE(Wizard.Finished());
  EXPECT_TRUE(Prompter->Messages.empty());
}

// Step 1 shows a page; the work step shows its page, notes the cursor and completes, or fails.
class TWorkPorter : public TPorter {
public:
  TWorkPorter(bool AFail, std::optional<Qt::CursorShape>& ACursor) : FFail(AFail), FCursor(ACursor) {
    // Only step 1 and WizardWorkStep are marked in the two sets.
    for (int S : {1, WizardWorkStep}) FNextSteps.set(S), FPrevSteps.set(S);
  }

protected:
  void StepDone() override {}
  void StepShow() override {
    // The page is set before the cursor is read, so the work step still has a page when it fails.
    SetFrame(std::make_unique<TCaptionFrame>(Step() == 1 ? "Page 1" : "Working"));
    if (Step() == 1) return;
    const QCursor* Cursor = QApplication::overrideCursor();
    // The shape of the override cursor active during the step is recorded, or nullopt if there is
    // none.
    FCursor = Cursor ? std::optional(Cursor->shape()) : std::nullopt;
    if (FFail) throw std::runtime_error("work failed");
    Finish(true);
  }

private:
  bool FFail;
  std::optional<Qt::CursorShape>& FCursor;
};

class TWorkWizard : public TFormWizard {
public:
  bool Fail = false;
  std::optional<Qt::CursorShape> Cursor;

protected:
  // The porter writes into the wizard's own Cursor field through a reference, so it must not
  // outlive the wizard.
  std::unique_ptr<TPorter> CreatePorter() override { return std::make_unique<TWorkPorter>(Fail, Cursor); }
};

// The work step's page comes with the wait cursor, which goes when the step ends, also by a failure.
TEST(FormWizardTest, TheWorkStepShowsTheWaitCursorWhileItWorks) {
  for (const bool Fail : {false, true}) {
    TPrompterScope Prompter;
    TWorkWizard Wizard;
    Wizard.Fail = Fail;
    Prompter->OnExecDialog = [&](QDialog&) {
      // Step 1 is not the work step, so no override cursor is active while it shows.
      EXPECT_EQ(QApplication::overrideCursor(), nullptr);
      Wizard.ClickNext();
      return Wizard.Completed() ? int(mrOk) : int(mrCancel);
    };
    EXPECT_EQ(Wizard.Execute(), !Fail);
    EXPECT_EQ(Wizard.Cursor, std::optional(Qt::WaitCursor)) << Fail;
    // The wait cursor is removed even when the work step throws.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << Fail;
    EXPECT_EQ(Prompter->Messages.size(), Fail ? 1u : 0u);
  }
}

}  // namespace
}  // namespace vlx
