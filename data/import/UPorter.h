// The step machine of the import and export wizards, independent of any window.
#pragma once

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

}  // namespace vlx
