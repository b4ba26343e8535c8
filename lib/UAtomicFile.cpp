#include "UAtomicFile.h"

#include "UFormat.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vlx {

namespace {

// The file a name finally stands for: a link is followed so that the link itself survives, also to
// a file that does not exist yet (which the save then creates where the link points).
std::string ResolvedTarget(const std::string& AFileName) {
  std::error_code Error;
  std::filesystem::path Path(AFileName);
  // As many links as the system follows in one name.
  for (int K = 0; K < 40 && std::filesystem::is_symlink(std::filesystem::symlink_status(Path, Error)); ++K) {
    const std::filesystem::path Link = std::filesystem::read_symlink(Path, Error);
    if (Error) return AFileName;
    Path = Link.is_absolute() ? Link : Path.parent_path() / Link;
  }
  return Path.string();
}

// The permissions the replacement gets: those of the file it replaces, else those of a new file.
mode_t TargetMode(const std::string& ATarget) {
  struct stat Info {};
  if (::stat(ATarget.c_str(), &Info) == 0) return Info.st_mode & 07777;
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  return 0666 & ~Mask;
}

[[noreturn]] void RaiseCreate(const std::string& AFileName, int AErrno) {
  throw EStreamError(Format(SFileCreateError, AFileName, std::strerror(AErrno)));
}

}  // namespace

TAtomicFileWriter::TAtomicFileWriter(const std::string& AFileName) : FTarget(ResolvedTarget(AFileName)) {
  // Renaming needs only the folder's permission: a file the user may not write is refused here, as
  // writing it in place would be.
  if (::faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) RaiseCreate(AFileName, errno);
  const std::filesystem::path Target(FTarget);
  const std::filesystem::path Folder = Target.has_parent_path() ? Target.parent_path() : std::filesystem::path(".");
  // The temporary name ("." + name + ".XXXXXX") stays within the longest name a folder takes.
  const std::string Stem = Target.filename().string().substr(0, NAME_MAX - 8);
  std::string Pattern = (Folder / ("." + Stem + ".XXXXXX")).string();
  const int Fd = ::mkstemp(Pattern.data());
  if (Fd < 0) RaiseCreate(AFileName, errno);
  FTempName = Pattern;
  if (::fchmod(Fd, TargetMode(FTarget)) != 0) {
    const int Error = errno;
    ::close(Fd);
    ::unlink(FTempName.c_str());
    RaiseCreate(AFileName, Error);
  }
  std::FILE* File = ::fdopen(Fd, "w+b");
  if (!File) {
    const int Error = errno;
    ::close(Fd);
    ::unlink(FTempName.c_str());
    RaiseCreate(AFileName, Error);
  }
  FStream = std::make_unique<TFileStream>(File, FTempName);
}

TAtomicFileWriter::~TAtomicFileWriter() {
  FStream.reset();
  if (!FCommitted) ::unlink(FTempName.c_str());
}

void TAtomicFileWriter::Commit() {
  if (FCommitted) return;
  FStream->Flush();
  FStream.reset();
  if (::rename(FTempName.c_str(), FTarget.c_str()) != 0)
    throw EStreamError(Format(SFileCreateError, FTarget, std::strerror(errno)));
  FCommitted = true;
  // The rename itself reaches the disk with the folder's entry; a failure here changes nothing the
  // user could act on, the file is in place.
  const std::filesystem::path Target(FTarget);
  const std::string Folder = Target.has_parent_path() ? Target.parent_path().string() : std::string(".");
  const int Dir = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (Dir >= 0) {
    ::fsync(Dir);
    ::close(Dir);
  }
}

}  // namespace vlx
