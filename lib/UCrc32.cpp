#include "UCrc32.h"

#include "UStreams.h"

#include <algorithm>
#include <zlib.h>

namespace vlx {

// zlib's crc32 does the arithmetic (table-driven, several bytes a step); it works on finished values,
// so the running value is complemented on the way in and out.
void Crc32Initialization() { (void)get_crc_table(); }

uint32_t Crc32Next(uint32_t ACrc, const void* AData, size_t ALen) {
  const auto* P = static_cast<const Bytef*>(AData);
  uLong Crc = ~ACrc;
  while (ALen > 0) {
    uInt N = static_cast<uInt>(std::min<size_t>(ALen, 1u << 30));
    Crc = crc32(Crc, P, N);
    P += N;
    ALen -= N;
  }
  return ~static_cast<uint32_t>(Crc);
}

uint32_t Crc32Stream(TStream& AStream, int64_t ASize) {
  constexpr int64_t BlockSize = 16384;
  int64_t Pos = AStream.Position();
  int64_t Left = ASize == 0 ? AStream.Size() - Pos : ASize;
  uint32_t Crc = Crc32Start;
  if (const uint8_t* Bytes = AStream.DirectBytes(); Bytes && Left > 0) {
    // In memory: checksummed where the bytes lie, with the error a short read would give.
    if (Left > AStream.Size() - Pos) throw EStreamError(SStreamReadError);
    Crc = Crc32Next(Crc, Bytes + Pos, static_cast<size_t>(Left));
    AStream.SetPosition(Pos + Left);
    return Crc32Done(Crc);
  }
  uint8_t Buf[BlockSize];
  while (Left > 0) {
    int64_t N = std::min(Left, BlockSize);
    AStream.ReadBuffer(Buf, N);
    Crc = Crc32Next(Crc, Buf, static_cast<size_t>(N));
    Left -= N;
  }
  return Crc32Done(Crc);
}

}  // namespace vlx
