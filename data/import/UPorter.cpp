/*
 * Moves a wizard between step numbers kept in two bit sets, one for forward and one for backward
 * moves. A move finds the nearest set step, lets the subclass leave the current step, searches
 * again because leaving may change the sets, then enters the found step; with no target nothing
 * changes. Pages, buttons and visibility reach the window only through the optional callbacks.
 */
#include "UPorter.h"

namespace vlx {

int TPorter::Target(TStepDirection ADirection) const {
  if (ADirection == sdForward) {
    // Forward searches FStep+1 to 255 in the next set; backward searches down to 1 in the previous
    // set. At step 5 with a previous set of 1, 2 and 6, backward answers 2.
    for (int S = FStep + 1; S < 256; ++S)
      if (FNextSteps.test(static_cast<size_t>(S))) return S;
  } else {
    for (int S = FStep - 1; S > 0; --S)  // step 0 is never a target
      if (FPrevSteps.test(static_cast<size_t>(S))) return S;
  }
  return -1;
}

void TPorter::Move(TStepDirection ADirection) {
  FStepDirection = ADirection;
  FNextShowStep = Target(ADirection);
  if (FNextShowStep < 0) return;
  StepDone();
  // Leaving a step may change the sets (a handler's page joins or leaves them).
  FNextShowStep = Target(ADirection);
  if (FNextShowStep < 0) return;
  FStep = static_cast<uint8_t>(FNextShowStep);
  StepShow();
}

void TPorter::Next() { Move(sdForward); }
void TPorter::Prev() { Move(sdBackward); }

void TPorter::SkipStep() {
  if (FStepDirection == sdForward) Next();
  else Prev();
}

void TPorter::SetFrame(std::unique_ptr<TFrameWizard> AFrame) {
  // The raw pointer is taken before the move assignment, which destroys any page owned before.
  FFrameDialog = AFrame.get();
  FOwnedFrame = std::move(AFrame);
  if (OnFrameChange) OnFrameChange();
}

void TPorter::SetFrame(TFrameWizard* AFrame) {
  FOwnedFrame.reset();
  FFrameDialog = AFrame;
  if (OnFrameChange) OnFrameChange();
}

void TPorter::ReleaseFrame() {
  FFrameDialog = nullptr;
  FOwnedFrame.reset();
}

void TPorter::SetNextButton(bool AEnabled, bool AFocus, const std::string& ACaption) {
  if (OnButtonNextChange) OnButtonNextChange(AEnabled, AFocus, ACaption);
}

void TPorter::SetPrevButton(bool AEnabled, bool AFocus, const std::string& ACaption) {
  if (OnButtonPrevChange) OnButtonPrevChange(AEnabled, AFocus, ACaption);
}

void TPorter::Finish(bool ACompleted) {
  if (OnExit) OnExit(ACompleted);
}

void TPorter::MakeVisible(bool AValue) {
  if (OnMkVisible) OnMkVisible(AValue);
}

}  // namespace vlx
