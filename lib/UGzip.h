// Gzip members (deflate inside the gzip header and trailer) between streams: one member written from a
// whole buffer, one member read back into a stream in blocks with its CRC-32 and length checked.
#pragma once

#include "UErrors.h"
#include "UStreams.h"

#include <cstddef>
#include <cstdint>

namespace vlx {

class EGzipError : public EVelorixError {
  using EVelorixError::EVelorixError;
};

inline constexpr const char* SGzipUnexpectedEnd = "gzip: unexpected end of data";
inline constexpr const char* SGzipNotGzip = "gzip: not in gzip format";
inline constexpr const char* SGzipBadHeader = "gzip: damaged header";
inline constexpr const char* SGzipDataError = "gzip: data error, %s";
inline constexpr const char* SGzipCrcFailed = "gzip: CRC failed, data are damaged";
inline constexpr const char* SGzipLengthFailed = "gzip: length check failed, data are damaged";
inline constexpr const char* SGzipTooLarge = "gzip: decompressed data exceed %d bytes";
inline constexpr const char* SGzipLibraryError = "gzip: compression library error %d";

// The most a member may decompress to: documents are decompressed into memory whole.
inline constexpr int64_t GzipMaxDecompressed = int64_t(2) << 30;

// Writes AData as one gzip member (deflate at the default level, modification time now) at ADest's
// position; answers the bytes written. Raises EGzipError or the stream's error.
int64_t GzipCompress(const uint8_t* AData, size_t ASize, TStream& ADest);

// Reads one gzip member from ASource's position and appends its content to ADest; ASource is left
// right after the member's trailer. Answers the decompressed size. Raises EGzipError when the data
// are not a whole, intact member or would decompress to more than AMaxSize bytes.
int64_t GzipDecompress(TStream& ASource, TStream& ADest, int64_t AMaxSize = GzipMaxDecompressed);

}  // namespace vlx
