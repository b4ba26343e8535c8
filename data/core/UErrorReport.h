// Errors the document logic shows to the user itself, where no caller is left to raise them to (a
// snapshot of the undo history that could not be taken). The desktop program binds the channel to
// its message box; until then the text goes to standard error.
#pragma once

#include <functional>
#include <string>

namespace vlx {

using TErrorReportProc = std::function<void(const std::string& AText)>;

// Shows AText as an error message with an OK button.
void ShowErrorMessage(const std::string& AText);

// Installs the channel; an empty function restores standard error. Answers the one installed before
// (empty for the default), so that a caller can put it back.
TErrorReportProc SetErrorReportProc(TErrorReportProc AProc);

}  // namespace vlx
