// The program's version, as the version information of both programs gives it.
#pragma once

#include <string>

namespace vlx {

// The fixed version numbers as "%d.%d.%d.%d" ("0.1.0.0").
std::string ProductVersion();

// The marks of this build's version information.
struct TVersionMarks {
  bool Debug = false;
  bool PreRelease = false;
  bool PrivateBuild = false;
};
TVersionMarks ProductVersionMarks();

}  // namespace vlx
