/*
 * Implements the byte streams declared in UStreams.h. The base class turns the virtual Read and
 * Write into exact-count transfers and copies between streams through a 16 KiB buffer. The memory
 * stream keeps a vector whose length is its capacity, with FSize bytes of real content and a
 * position that may lie past the end. The file stream wraps a stdio FILE, using fseeko and ftello
 * for 64-bit positions and ftruncate for resizing.
 */
#include "UStreams.h"

#include "UFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vlx {

void TStream::ReadBuffer(void* ABuffer, int64_t ACount) {
  // A negative count always raises. A zero count succeeds without calling Read, so an empty read
  // never fails on a stream that is at its end.
  if (ACount < 0 || (ACount > 0 && Read(ABuffer, ACount) != ACount)) throw EStreamError(SStreamReadError);
}

void TStream::WriteBuffer(const void* ABuffer, int64_t ACount) {
  if (ACount < 0 || (ACount > 0 && Write(ABuffer, ACount) != ACount)) throw EStreamError(SStreamWriteError);
}

int64_t TStream::CopyFrom(TStream& ASource, int64_t ACount) {
  // With a count of 0 the size is taken as the bytes from the source's position to its end.
  if (ACount == 0) ACount = ASource.Size() - ASource.Position();
  char Buf[16384];
  int64_t Left = ACount;
  while (Left > 0) {
    // The copy moves in chunks of at most the buffer's size. For example, 40000 bytes go as 16384,
    // 16384 and 7232, and any short chunk raises through ReadBuffer or WriteBuffer.
    int64_t N = std::min<int64_t>(Left, sizeof Buf);
    ASource.ReadBuffer(Buf, N);
    WriteBuffer(Buf, N);
    Left -= N;
  }
  return ACount;
}

// ---- TMemoryStream ----

int64_t TMemoryStream::Read(void* ABuffer, int64_t ACount) {
  // A position at or past the end, which Seek allows, reads nothing rather than failing.
  if (ACount <= 0 || FPos >= FSize) return 0;
  size_t N = std::min(static_cast<size_t>(ACount), FSize - FPos);
  std::memcpy(ABuffer, FData.data() + FPos, N);
  FPos += N;
  return static_cast<int64_t>(N);
}

void TMemoryStream::Reserve(size_t ACapacity) {
  // FData's length serves as the capacity, so growing it here never changes Size().
  if (ACapacity <= FData.size()) return;
  // Geometric growth: a stream written in small pieces reallocates a logarithmic number of times.
  FData.resize(std::max(ACapacity, FData.size() + FData.size() / 2));
}

int64_t TMemoryStream::Write(const void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  size_t End = FPos + static_cast<size_t>(ACount);
  Reserve(End);
  // Writing after a seek past the end zero-fills the gap. For example, with FSize 10 and FPos 14,
  // writing 2 bytes zeroes bytes 10 to 13 and gives FSize 16.
  if (FPos > FSize) std::memset(FData.data() + FSize, 0, FPos - FSize);
  std::memcpy(FData.data() + FPos, ABuffer, static_cast<size_t>(ACount));
  FPos = End;
  FSize = std::max(FSize, End);
  return ACount;
}

int64_t TMemoryStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  int64_t Base = AOrigin == TSeekOrigin::soBeginning ? 0
                 : AOrigin == TSeekOrigin::soCurrent ? static_cast<int64_t>(FPos)
                                                     : static_cast<int64_t>(FSize);
  int64_t P = Base + AOffset;
  // Only a negative target raises. A position beyond Size() is accepted and the gap is filled on
  // the next Write.
  if (P < 0) throw EStreamError(SStreamSeekError);
  FPos = static_cast<size_t>(P);
  return P;
}

void TMemoryStream::SetSize(int64_t ASize) {
  if (ASize < 0) throw EStreamError(SStreamSizeError);
  size_t N = static_cast<size_t>(ASize);
  if (N > FData.size()) FData.resize(N);
  // Bytes between the old and new size are zeroed, because FData may still hold stale content from
  // before a shrink.
  if (N > FSize) std::memset(FData.data() + FSize, 0, N - FSize);
  FSize = N;
  if (FPos > FSize) FPos = FSize;
}

// ---- TFileStream ----

TFileStream::TFileStream(const std::string& AFileName, TMode AMode) : FFileName(AFileName) {
  // fmCreate opens with w+b, which truncates an existing file.
  const char* Mode = AMode == fmOpenRead ? "rb" : AMode == fmOpenReadWrite ? "r+b" : "w+b";
  FFile = std::fopen(AFileName.c_str(), Mode);
  if (!FFile)
    throw EStreamError(Format(AMode == fmCreate ? SFileCreateError : SFileOpenError, AFileName, std::strerror(errno)));
}

TFileStream::~TFileStream() {
  if (FFile) std::fclose(FFile);
}

int64_t TFileStream::Read(void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  return static_cast<int64_t>(std::fread(ABuffer, 1, static_cast<size_t>(ACount), FFile));
}

int64_t TFileStream::Write(const void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  return static_cast<int64_t>(std::fwrite(ABuffer, 1, static_cast<size_t>(ACount), FFile));
}

int64_t TFileStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  int Whence = AOrigin == TSeekOrigin::soBeginning ? SEEK_SET : AOrigin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  // A Position() query skips fseeko and only calls ftello, so asking for the position does not
  // reposition the stdio stream.
  if (!(AOffset == 0 && Whence == SEEK_CUR) && fseeko(FFile, AOffset, Whence) != 0)
    throw EStreamError(SStreamSeekError);
  off_t P = ftello(FFile);
  if (P < 0) throw EStreamError(SStreamSeekError);
  return P;
}

int64_t TFileStream::Size() {
  off_t Cur = ftello(FFile);
  // Size is measured by seeking to the end and then restoring the saved position, so callers see
  // no change in position.
  if (Cur < 0 || fseeko(FFile, 0, SEEK_END) != 0) throw EStreamError(SStreamSeekError);
  off_t End = ftello(FFile);
  if (fseeko(FFile, Cur, SEEK_SET) != 0) throw EStreamError(SStreamSeekError);
  return End;
}

void TFileStream::SetSize(int64_t ASize) {
  if (ASize < 0) throw EStreamError(SStreamSizeError);
  int64_t Pos = Position();
  // Buffered writes are flushed before ftruncate so that they land before the file length is
  // changed. The position is then clamped to the new end.
  if (std::fflush(FFile) != 0 || ftruncate(fileno(FFile), ASize) != 0) throw EStreamError(SStreamSizeError);
  SetPosition(std::min(Pos, ASize));
}

void TFileStream::Flush() {
  // fsync follows fflush so the data reaches the disk and not just the operating system.
  if (std::fflush(FFile) != 0 || fsync(fileno(FFile)) != 0) throw EStreamError(SStreamWriteError);
}

}  // namespace vlx
