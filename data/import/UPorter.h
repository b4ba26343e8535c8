// The step machine of the import and export wizards, independent of any window.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vlx {

// A page of a wizard as the logic sees it: the window shows it and takes its caption as its title.
// The desktop program gives every kind of page its widgets; the logic only creates, keeps and
// forgets pages.
class TFrameWizard {
public:
  virtual ~TFrameWizard() = default;
  virtual std::string Caption() const = 0;
};

enum TStepDirection : uint8_t { sdForward, sdBackward };
// Step numbers 0-255.
using TWizardStepSet = std::bitset<256>;

using TButtonChangeEvent = std::function<void(bool AEnabl, bool AFocus, const std::string& ANewCaption)>;
using TOnFrameChange = std::function<void()>;
using TOnExit = std::function<void(bool AExCode)>;
using TOnMkVisible = std::function<void(bool AValue)>;

// A wizard's logic. Next and Prev move to the nearest reachable step in their direction; a step that
// has nothing to show moves on with SkipStep. The window hears of everything through the events.
class TPorter {
public:
  TPorter() = default;
  virtual ~TPorter() = default;
  TPorter(const TPorter&) = delete;
  TPorter& operator=(const TPorter&) = delete;

  virtual void Next();
  virtual void Prev();

  // 0 before the first step.
  uint8_t Step() const { return FStep; }
  // The step the move in progress leads to; -1 when there is none.
  int NextShowStep() const { return FNextShowStep; }
  TFrameWizard* FrameDialog() const { return FFrameDialog; }

  TButtonChangeEvent OnButtonNextChange;
  TButtonChangeEvent OnButtonPrevChange;
  TOnFrameChange OnFrameChange;
  TOnExit OnExit;
  TOnMkVisible OnMkVisible;

protected:
  // Leave the current step / enter the (new) current step.
  virtual void StepDone() = 0;
  virtual void StepShow() = 0;

  // Moves on in the direction of the move in progress.
  void SkipStep();
  // Destroys the previous page (when owned), keeps the new one and tells the window.
  void SetFrame(std::unique_ptr<TFrameWizard> AFrame);
  // The same with a page that belongs to someone else: it is only forgotten later.
  void SetFrame(TFrameWizard* AFrame);
  // Forgets the current page (destroying it when owned) without telling the window.
  void ReleaseFrame();
  void SetNextButton(bool AEnabled, bool AFocus, const std::string& ACaption);
  void SetPrevButton(bool AEnabled, bool AFocus, const std::string& ACaption);
  void Finish(bool ACompleted);
  void MakeVisible(bool AValue);

  TStepDirection FStepDirection = sdForward;
  TWizardStepSet FNextSteps;
  TWizardStepSet FPrevSteps;

private:
  // The nearest member of the set in the direction, or -1.
  int Target(TStepDirection ADirection) const;
  void Move(TStepDirection ADirection);

  uint8_t FStep = 0;
  int FNextShowStep = -1;
  TFrameWizard* FFrameDialog = nullptr;
  std::unique_ptr<TFrameWizard> FOwnedFrame;
};

}  // namespace vlx
