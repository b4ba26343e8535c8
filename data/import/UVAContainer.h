// The packed form of the VALab archive: entries of zlib-compressed files (a relative folder, a name,
// the unpacked and packed sizes, the zlib stream) following each other to the end of the file. Only
// the one entry the reader asks for is unpacked, in memory; no entry name ever becomes a path.
#pragma once

#include "UErrors.h"
#include "UStreams.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vlx {

class EVAContainerError : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SContainerBadEntryName = "The packed archive holds an entry outside its folder (\"%s\")";
inline constexpr const char* SContainerEntryTooLarge = "The packed entry \"%s\" is larger than %d bytes";
inline constexpr const char* SContainerEntrySizeMismatch = "The packed entry \"%s\" does not unpack to its declared size";
inline constexpr const char* SContainerEntryDamaged = "The packed entry \"%s\" is damaged (%s)";
inline constexpr const char* SContainerNoSuchFile = "No such file or directory";

// The most an entry may unpack to: a plain archive is read into memory whole.
inline constexpr int64_t ContainerMaxEntrySize = int64_t(64) << 20;
// The most deflate can expand (runs of 258 bytes in 2 bits), with room for the zlib header and trailer.
inline constexpr int64_t DeflateMaxRatio = 1032;

// The unpacked content of the last entry named AName (compared without regard to ASCII case) that
// lies directly in the container's top folder, reading AStream from its position to its end.
// Raises EVAContainerError: SStreamReadError for an entry cut short, SContainerBadEntryName for an
// entry whose folder or name leads elsewhere (a parent step, a root, a drive, a control character),
// SFileOpenError when there is no such entry, and the size and damage errors for the entry itself
// (its zlib stream must end exactly at its packed size, after exactly its unpacked size).
std::vector<uint8_t> ReadContainerEntry(TStream& AStream, std::string_view AName);

}  // namespace vlx
