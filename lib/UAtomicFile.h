// Replacing a file the user owns without ever leaving it half written: the new content goes to a
// private temporary file in the same folder, which is flushed to the disk and then renamed over the
// target in one step. Until Commit the target is untouched; without Commit (an error, an exception
// on the way) the temporary file is removed again.
#pragma once

#include "UStreams.h"

#include <memory>
#include <string>

namespace vlx {

class TAtomicFileWriter {
public:
  // Creates the temporary file beside AFileName (beside the file a symbolic link points to, so that
  // the link stays a link). Raises EStreamError "Cannot create file ..." naming AFileName, also when
  // the file exists and the user may not write it.
  explicit TAtomicFileWriter(const std::string& AFileName);
  ~TAtomicFileWriter();
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

  // Where the content is written; read back as well when a writer needs to.
  TStream& Stream() { return *FStream; }
  // Flushes the content to the disk and puts it in the target's place (with the permissions the
  // target had, or those a newly created file would get). Raises EStreamError on failure, and the
  // target keeps its old content.
  void Commit();

  const std::string& TempFileName() const { return FTempName; }

private:
  std::string FTarget;
  std::string FTempName;
  std::unique_ptr<TFileStream> FStream;
  bool FCommitted = false;
};

}  // namespace vlx
