// Byte streams with a position and a size: memory and file streams. Short reads and failed writes
// raise EStreamError rather than going unnoticed.
#pragma once

#include "UErrors.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vlx {

class EStreamError : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SStreamReadError = "Stream read error";
inline constexpr const char* SStreamWriteError = "Stream write error";
inline constexpr const char* SStreamSeekError = "Stream seek error";
inline constexpr const char* SStreamSizeError = "Stream size error";
inline constexpr const char* SFileOpenError = "Cannot open file \"%s\". %s";
inline constexpr const char* SFileCreateError = "Cannot create file \"%s\". %s";

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
  virtual ~TStream() = default;

  // Read/Write move up to ACount bytes and answer how many moved.
  virtual int64_t Read(void* ABuffer, int64_t ACount) = 0;
  virtual int64_t Write(const void* ABuffer, int64_t ACount) = 0;
  // Answers the new position.
  virtual int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) = 0;
  virtual int64_t Size() = 0;
  // Truncates or extends (with zero bytes); the position is kept unless it lies past the new end.
  virtual void SetSize(int64_t ASize) = 0;

  // All Size() bytes of the stream when it holds them in memory, else null: callers may then work on
  // them in place rather than on copies read out. Valid until the stream next changes.
  virtual const uint8_t* DirectBytes() { return nullptr; }

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t APosition) { Seek(APosition, TSeekOrigin::soBeginning); }
  int64_t Remaining() { return Size() - Position(); }

  // Exactly ACount bytes or EStreamError.
  void ReadBuffer(void* ABuffer, int64_t ACount);
  void WriteBuffer(const void* ABuffer, int64_t ACount);
  // Copies ACount bytes from ASource's position (everything to its end when ACount is 0).
  int64_t CopyFrom(TStream& ASource, int64_t ACount);
};

class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> AData) : FData(std::move(AData)), FSize(FData.size()) {}

  int64_t Read(void* ABuffer, int64_t ACount) override;
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t Size() override { return static_cast<int64_t>(FSize); }
  void SetSize(int64_t ASize) override;
  const uint8_t* DirectBytes() override { return FData.data(); }

  const uint8_t* Memory() const { return FData.data(); }
  uint8_t* Memory() { return FData.data(); }
  // The stream's bytes, exactly Size() of them.
  std::vector<uint8_t> Bytes() const { return {FData.begin(), FData.begin() + static_cast<ptrdiff_t>(FSize)}; }
  void Clear() { FData.clear(), FSize = 0, FPos = 0; }

private:
  void Reserve(size_t ACapacity);

  std::vector<uint8_t> FData;  // capacity; only the first FSize bytes belong to the stream
  size_t FSize = 0;
  size_t FPos = 0;
};

class TFileStream : public TStream {
public:
  enum TMode { fmOpenRead, fmOpenReadWrite, fmCreate };
  // Raises EStreamError naming the file and the reason when it cannot be opened.
  TFileStream(const std::string& AFileName, TMode AMode);
  // Takes over a file opened elsewhere (AFile must not be null); closes it when destroyed.
  TFileStream(std::FILE* AFile, std::string AFileName) : FFile(AFile), FFileName(std::move(AFileName)) {}
  ~TFileStream() override;

  int64_t Read(void* ABuffer, int64_t ACount) override;
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t Size() override;
  void SetSize(int64_t ASize) override;
  // Pushes buffered bytes to the operating system and the disk; raises on failure.
  void Flush();
  const std::string& FileName() const { return FFileName; }

private:
  std::FILE* FFile = nullptr;
  std::string FFileName;
};

}  // namespace vlx
