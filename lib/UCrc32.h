// CRC-32 of ISO-HDLC / zlib: reflected polynomial 0xEDB88320, initial value 0xFFFFFFFF, result
// complemented. Table-driven; the table is built once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vlx {

class TStream;

inline constexpr uint32_t Crc32Start = 0xFFFFFFFFu;

// Builds the table; called on first use as well, so calling it is optional.
void Crc32Initialization();
// Folds ALen bytes into the running value ACrc (start with Crc32Start).
uint32_t Crc32Next(uint32_t ACrc, const void* AData, size_t ALen);
// The finished CRC of a running value.
inline uint32_t Crc32Done(uint32_t ACrc) { return ~ACrc; }
// The finished CRC of the next ASize bytes of the stream, or of everything to its end when ASize is
// 0; leaves the stream after the covered bytes. Bytes a stream holds in memory are checksummed in
// place; others are read in blocks of at most 16384 bytes. Too few bytes raise EStreamError.
uint32_t Crc32Stream(TStream& AStream, int64_t ASize);
inline uint32_t Crc32(std::string_view AData) { return Crc32Done(Crc32Next(Crc32Start, AData.data(), AData.size())); }

}  // namespace vlx
