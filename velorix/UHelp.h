// The user manual that ships with the program, opened in the desktop's browser.
#pragma once

#include <QString>

namespace vlx {

inline constexpr const char* SHelpNotFound = "The user manual was not found: %1";
inline constexpr const char* SUnableToOpen = "Unable to open %1";
inline constexpr const char* SHelpIndexFile = "index.html";

// Where the manual is: the installed documentation folder (share/doc/velorix beside the program's
// bin folder) first, then the copy in the build tree, then the source tree's; empty when none.
QString HelpFileName();
// Opens AAddress with the desktop's default handler; raises when that fails.
void OpenAddress(const QString& AAddress);
// Opens the manual's contents; raises SHelpNotFound when there is no manual.
void ShowHelpContents();

}  // namespace vlx
