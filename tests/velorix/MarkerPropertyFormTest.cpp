/*
 * These tests drive the marker property dialog through a scripted prompter. Each one builds a
 * document with one zone and runs ShowModal on that zone, with a script that plays the user.
 * Afterwards it checks the marker, the undo manager's comments and the prompter's messages. The
 * script receives the dialog where ShowModal would execute it and returns the modal result. SetUp
 * and TearDown install and remove the undo manager and the data store, so the undo list starts
 * empty in each test.
 */
#include "UMarkerPropertyForm.h"

#include "DocFixture.h"
#include "ScriptedPrompter.h"
#include "UDataMarkers.h"
#include "UDataZones.h"
#include "UUndoManager.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Readable failures.
static void PrintTo(const QString& AText, std::ostream* AOut) { *AOut << '"' << AText.toStdString() << '"'; }

namespace vlx::test {
namespace {

// Zone 1 from 1 to 9 over two experiments (two curves and one); the second curve of the first
// experiment is selected, and the marker "Top" has bounds that need more than four digits.
class MarkerPropertyFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The undo manager is installed before the document is built, so that the document's later
    // changes have somewhere to be recorded.
    SetUndoManager(std::make_unique<TUndoManager>());
    SetDataStore(MakeDocument({2, 1}, 11, {{1, 9}}));
    Zone = CurrentDataStore()->Zones()->Items(0);
    // Item 1 of the first experiment is the curve that the first test expects to see ticked as
    // "Experiment 1 Curve 1 [x]".
    Zone->ExpZoneList()->Items(0)->CurvesZone()->Items(1)->SetSelected(true);
    // The stored bounds keep six decimals while the edits show three, so a test can tell the
    // stored value from the rounded text shown to the user.
    Zone->Marker()->SetBounds(2.123456, 7.654321);
    Zone->Marker()->SetName("Top");
  }
  void TearDown() override {
    SetDataStore(nullptr);
    SetUndoManager(nullptr);
  }

  std::vector<std::string> UndoComments() const {
    std::vector<std::string> Out;
    // Comments are read by index from 0 to Count-1, so the vector keeps the undo manager's own
    // order.
    for (int I = 0; I < UndoManager()->Count(); ++I) Out.push_back(UndoManager()->GetComment(I));
    return Out;
  }

  // Runs the dialog on the zone with AScript as the user; answers ShowModal's result.
  int Run(const std::function<int(TMarkerPropertyForm&)>& AScript) {
    // The script is captured by reference, which holds because ShowModal runs and returns inside
    // this call. The cast assumes that the executed dialog is the form created just below.
    Prompter->OnExecDialog = [&](QDialog& ADialog) { return AScript(static_cast<TMarkerPropertyForm&>(ADialog)); };
    TMarkerPropertyForm Form;
    return Form.ShowModal(Zone);
  }

  TPrompterScope Prompter;
  TDataZone* Zone = nullptr;
};

// Bounds are shown with three decimals, so 2.123456 appears as "2.123". The limit labels show the
// zone's 1 and 9, and the edits carry Tags 1 and 2. Every curve item is disabled, so the list only
// displays the selection, and cancelling leaves no undo comment.
TEST_F(MarkerPropertyFormTest, ShowsTheZoneTheMarkerAndTheCurves) {
  const int Result = Run([&](TMarkerPropertyForm& F) {
    EXPECT_EQ(F.windowTitle(), QStringLiteral("Marker Property"));
    EXPECT_EQ(F.ZoneNameLabel->text(), QStringLiteral("Zone 1"));
    EXPECT_EQ(F.MarkerNameEdit->text(), QStringLiteral("Top"));
    EXPECT_EQ(F.MarkerLeftBoundEdit->text(), QStringLiteral("2.123"));
    EXPECT_EQ(F.MarkerRightBoundEdit->text(), QStringLiteral("7.654"));
    EXPECT_EQ(F.MarkerLeftBoundEdit->property("Tag").toInt(), 1);
    EXPECT_EQ(F.MarkerRightBoundEdit->property("Tag").toInt(), 2);
    EXPECT_EQ(F.MinLeftLabel->text(), QStringLiteral("> 1"));
    EXPECT_EQ(F.MaxLeftLabel->text(), QStringLiteral("< 9"));
    std::vector<std::string> Items;
    for (int I = 0; I < F.CurvesCheckListBox->count(); ++I) {
      QListWidgetItem* Item = F.CurvesCheckListBox->item(I);
      Items.push_back(Item->text().toStdString() + (Item->checkState() == Qt::Checked ? " [x]" : " [ ]"));
      EXPECT_FALSE(Item->flags() & Qt::ItemIsEnabled);
    }
    EXPECT_EQ(Items, (std::vector<std::string>{"Experiment 1 Curve 0 [ ]", "Experiment 1 Curve 1 [x]",
                                               "Experiment 2 Curve 0 [ ]"}));
    return int(mrCancel);
  });
  EXPECT_EQ(Result, mrCancel);
  EXPECT_TRUE(UndoComments().empty());
}

TEST_F(MarkerPropertyFormTest, WithoutAZoneNothingIsShown) {
  TMarkerPropertyForm Form;
  // No script is set, so this also checks that a null zone returns mrCancel without executing the
  // dialog.
  EXPECT_EQ(Form.ShowModal(nullptr), mrCancel);
}

// Each case types into zero, one or both bound edits and presses OK. An accepted entry writes the
// marker. A refused one shows "Value out of range", restores the edit's earlier text and focuses
// that edit, and the script then gives up with mrCancel.
TEST_F(MarkerPropertyFormTest, BoundEntries) {
  struct TCase {
    const char* Name;
    std::optional<QString> Left, Right;  // nothing: left as shown
    bool Accepted;
    double NewLeft, NewRight;
  };
  const double L0 = 2.123456, R0 = 7.654321;
  const TCase Cases[] = {
      {"inside", "3", std::nullopt, true, 3, R0},
      {"both inside", "3", "6.5", true, 3, 6.5},
      {"at the zone's bounds", "1", "9", true, 1, 9},
      {"untouched rounded texts", std::nullopt, std::nullopt, true, L0, R0},
      {"the shown text typed again", "2.123", std::nullopt, true, L0, R0},
      {"below the zone's left bound", "0.5", std::nullopt, false, L0, R0},
      {"above the zone's right bound", std::nullopt, "9.5", false, L0, R0},
      {"left above the right bound", "8", std::nullopt, false, L0, R0},
      {"inverted pair", "6", "5", false, L0, R0},
      {"not a number", "2,5x", std::nullopt, false, L0, R0},
  };
  // Every case shares one fixture, so the loop repeats SetUp and TearDown itself and clears the
  // prompter's messages, which would otherwise pile up across cases.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetUp();
    QString LeftAfter, RightAfter;
    bool Focused = false;
    const int Result = Run([&](TMarkerPropertyForm& F) {
      if (C.Left) F.MarkerLeftBoundEdit->setText(*C.Left);
      if (C.Right) F.MarkerRightBoundEdit->setText(*C.Right);
      F.OKBtnClick();
      LeftAfter = F.MarkerLeftBoundEdit->text();
      RightAfter = F.MarkerRightBoundEdit->text();
      // A case that typed a left bound expects the focus on the left edit; otherwise it expects
      // the right edit.
      Focused = F.focusWidget() == (C.Left ? F.MarkerLeftBoundEdit : F.MarkerRightBoundEdit);
      // A refused entry keeps the dialog open: the user gives up.
      return F.result() == QDialog::Accepted ? F.result() : int(mrCancel);
    });
    EXPECT_EQ(Result, C.Accepted ? mrOk : mrCancel);
    EXPECT_EQ(Zone->Marker()->BoundLeft(), C.NewLeft);
    EXPECT_EQ(Zone->Marker()->BoundRight(), C.NewRight);
    // "untouched rounded texts" and "the shown text typed again" both end at 2.123456. Text that
    // still equals the shown "2.123" keeps the stored value, so these cases add no undo comment
    // even though they are accepted.
    const bool BoundsChanged = C.NewLeft != L0 || C.NewRight != R0;
    EXPECT_EQ(UndoComments(),
              BoundsChanged ? std::vector<std::string>{"Zone 1 marker bounds changed"} : std::vector<std::string>{});
    if (C.Accepted) {
      EXPECT_TRUE(Prompter->Messages.empty());
    } else {
      EXPECT_EQ(Prompter->Texts(), std::vector<QString>{QStringLiteral("Value out of range")});
      // The refused edit shows its text from before and has the focus.
      EXPECT_EQ(C.Left ? LeftAfter : RightAfter, C.Left ? QStringLiteral("2.123") : QStringLiteral("7.654"));
      EXPECT_TRUE(Focused);
    }
    TearDown();
    Prompter->Messages.clear();
  }
}

// A tab focus-out checks the edit at once. A refused value restores the last accepted text ("3"
// here, not the marker's "2.123") and shows one message. Focus moving to another window triggers
// no check, so "0.5" stays and no message appears.
TEST_F(MarkerPropertyFormTest, LeavingABoundEditChecksItAndRevertsToTheLastAcceptedText) {
  Run([&](TMarkerPropertyForm& F) {
    auto Leave = [&](QLineEdit* AEdit, const QString& AText, Qt::FocusReason AReason = Qt::TabFocusReason) {
      AEdit->setText(AText);
      QFocusEvent Out(QEvent::FocusOut, AReason);
      // The focus-out event is sent synchronously, so the edit's text can be read straight after
      // the call.
      QApplication::sendEvent(AEdit, &Out);
      return AEdit->text();
    };
    EXPECT_EQ(Leave(F.MarkerLeftBoundEdit, "3"), QStringLiteral("3"));
    EXPECT_TRUE(Prompter->Messages.empty());
    EXPECT_EQ(Leave(F.MarkerLeftBoundEdit, "0.5"), QStringLiteral("3"));
    EXPECT_EQ(Prompter->Messages.size(), 1u);
    // The right bound is checked against the left edit's value (3), not the marker's.
    EXPECT_EQ(Leave(F.MarkerRightBoundEdit, "2.5"), QStringLiteral("7.654"));
    EXPECT_EQ(Leave(F.MarkerRightBoundEdit, "3.5"), QStringLiteral("3.5"));
    EXPECT_EQ(Prompter->Messages.size(), 2u);
    // Another window taking the focus is no leaving.
    EXPECT_EQ(Leave(F.MarkerLeftBoundEdit, "0.5", Qt::ActiveWindowFocusReason), QStringLiteral("0.5"));
    EXPECT_EQ(Prompter->Messages.size(), 2u);
    return int(mrCancel);
  });
  // The script cancels, so none of the accepted edits reach the marker.
  EXPECT_EQ(Zone->Marker()->BoundLeft(), 2.123456);
}

TEST_F(MarkerPropertyFormTest, RenamingRemembersTheOldAndTheNewName) {
  const int Result = Run([&](TMarkerPropertyForm& F) {
    F.MarkerNameEdit->setText("Peak");
    F.MarkerRightBoundEdit->setText("6");
    F.OKBtnClick();
    return F.result();
  });
  EXPECT_EQ(Result, mrOk);
  EXPECT_EQ(Zone->Marker()->Name(), "Peak");
  EXPECT_EQ(Zone->Marker()->BoundRight(), 6);
  // One OK that renames the marker and changes a bound gives two undo states, with the name first
  // and the bounds after it.
  EXPECT_EQ(UndoComments(), (std::vector<std::string>{"Zone 1 marker name changed from \"Top\" to \"Peak\"",
                                                      "Zone 1 marker bounds changed"}));
}

TEST_F(MarkerPropertyFormTest, AFailureWhileWritingAborts) {
  // An observer of the marker that fails when it hears of a change.
  TDataLinkMarker Failing;
  // The observer throws from both the end-update and the name-change handler, so both the bounds
  // write and the rename reach a failure.
  Failing.OnEndUpdate = [](TDataLink*) { throw EVelorixError("observer failed"); };
  Failing.OnNameChange = Failing.OnEndUpdate;
  Failing.SetDataSource(Zone->Marker());
  // The first pass sets the left bound to 3. The second renames the marker to "Peak 1", since
  // QString::number(true) is "1". Each pass must return mrAbort with one error message and leave
  // no undo state.
  for (bool Rename : {false, true}) {
    SCOPED_TRACE(Rename ? "rename" : "bounds");
    Prompter->Messages.clear();
    const int Result = Run([&](TMarkerPropertyForm& F) {
      if (Rename) F.MarkerNameEdit->setText("Peak " + QString::number(Rename));
      else F.MarkerLeftBoundEdit->setText("3");
      F.OKBtnClick();
      return F.result();
    });
    EXPECT_EQ(Result, TMarkerPropertyForm::mrAbort);
    EXPECT_EQ(Prompter->Texts(), std::vector<QString>{QStringLiteral("Cannot set marker properties")});
    EXPECT_TRUE(UndoComments().empty());
  }
}

TEST_F(MarkerPropertyFormTest, NumbersInTheUsersDecimalSeparator) {
  // The current default locale is copied before switching to German and restored after Run, so
  // later tests see the old separator.
  const QLocale Previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const int Result = Run([&](TMarkerPropertyForm& F) {
    // Under German the shown text uses a comma ("2,123"), and "3,5" typed back is read as 3.5.
    EXPECT_EQ(F.MarkerLeftBoundEdit->text(), QStringLiteral("2,123"));
    F.MarkerLeftBoundEdit->setText("3,5");
    F.OKBtnClick();
    return F.result();
  });
  QLocale::setDefault(Previous);
  EXPECT_EQ(Result, mrOk);
  EXPECT_EQ(Zone->Marker()->BoundLeft(), 3.5);
}

}  // namespace
}  // namespace vlx::test
