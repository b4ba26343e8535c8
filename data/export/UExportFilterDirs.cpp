/*
 * Builds the ordered, duplicate-free list of folders to search for filter definitions, either from
 * given inputs or from this process. It also resolves a bare filter name against those folders.
 */
#include "UExportFilterDirs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace vlx {

namespace fs = std::filesystem;

std::vector<std::string> ExportFilterDirectories(const TExportFilterDirsSource& ASource) {
  std::vector<std::string> Dirs;
  auto Add = [&](const fs::path& ADir) {
    // Paths are normalised before the duplicate check, so "/opt/v/bin/../share" and "/opt/v/share"
    // count once, at the first place they appear.
    std::string Dir = ADir.lexically_normal().string();
    if (std::find(Dirs.begin(), Dirs.end(), Dir) == Dirs.end()) Dirs.push_back(std::move(Dir));
  };
  if (!ASource.ExeDir.empty()) Add(fs::path(ASource.ExeDir) / ExportFilterSubDir);
  if (!ASource.Prefix.empty()) Add(fs::path(ASource.Prefix) / "share/velorix" / ExportFilterSubDir);
  fs::path Data;
  // A relative XDG_DATA_HOME falls back to HOME/.local/share; with neither set, no user folder is
  // added.
  if (!ASource.XdgDataHome.empty() && fs::path(ASource.XdgDataHome).is_absolute()) Data = ASource.XdgDataHome;
  else if (!ASource.Home.empty()) Data = fs::path(ASource.Home) / ".local/share";
  if (!Data.empty()) Add(Data / "velorix" / ExportFilterSubDir);
  return Dirs;
}

std::vector<std::string> ExportFilterDirectories() {
  TExportFilterDirsSource Source;
  std::error_code Ec;
  const fs::path Exe = fs::read_symlink("/proc/self/exe", Ec);
  if (!Ec) Source.ExeDir = Exe.parent_path().string();
#ifdef VLX_INSTALL_PREFIX
  Source.Prefix = VLX_INSTALL_PREFIX;
#else
  // Without a configured prefix, a program in "/opt/v/bin" gives the prefix "/opt/v".
  if (!Source.ExeDir.empty()) Source.Prefix = fs::path(Source.ExeDir).parent_path().string();
#endif
  if (const char* Xdg = std::getenv("XDG_DATA_HOME")) Source.XdgDataHome = Xdg;
  if (const char* Home = std::getenv("HOME")) Source.Home = Home;
  return ExportFilterDirectories(Source);
}

std::string ResolveExportFilter(const std::string& AName, const std::vector<std::string>& ADirs) {
  if (AName.empty()) return {};
  const fs::path Name(AName);
  std::error_code Ec;
  // A name with a folder part is returned even when no such file exists.
  if (Name.has_parent_path() || fs::is_regular_file(Name, Ec)) return AName;
  fs::path File = Name;
  // "csv" becomes "csv.vxf", while "csv.xml" is searched as it is.
  if (!File.has_extension()) File += std::string(".vxf");
  for (const std::string& Dir : ADirs) {
    const fs::path Candidate = fs::path(Dir) / File;
    // An error from is_regular_file counts as not found, and the search goes on.
    if (fs::is_regular_file(Candidate, Ec)) return Candidate.string();
  }
  return {};
}

}  // namespace vlx
