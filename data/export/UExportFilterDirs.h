// Where export filter definitions are looked up, in order: "xsl/export" beside the executable, the
// installation's "share/velorix/xsl/export", and the user's "velorix/xsl/export" under
// $XDG_DATA_HOME (~/.local/share when unset).
#pragma once

#include <string>
#include <vector>

namespace vlx {

inline constexpr const char* ExportFilterSubDir = "xsl/export";

// What the folders are computed from; an empty member contributes no folder.
struct TExportFilterDirsSource {
  std::string ExeDir;       // the folder of the running program
  std::string Prefix;       // the installation prefix
  std::string XdgDataHome;  // $XDG_DATA_HOME; ignored unless absolute
  std::string Home;         // $HOME, for the default of XDG_DATA_HOME
};

// The folders in look-up order, each once.
std::vector<std::string> ExportFilterDirectories(const TExportFilterDirsSource& ASource);
// The same for this process: the program's folder from /proc/self/exe, the prefix the build was
// configured with (else the program's parent folder), the environment.
std::vector<std::string> ExportFilterDirectories();

// The definition file a filter given on its own refers to: AName itself when it names a folder
// too or exists as given; otherwise AName (with ".vxf" added when it has no extension) in the first
// of ADirs that holds it; empty when none does.
std::string ResolveExportFilter(const std::string& AName, const std::vector<std::string>& ADirs);

}  // namespace vlx
