#include "UCrc32.h"

#include "UStreams.h"

#include <algorithm>
#include <array>

namespace vlx {

namespace {

std::array<uint32_t, 256> BuildTable() {
  std::array<uint32_t, 256> T{};
  for (uint32_t I = 0; I < 256; ++I) {
    uint32_t C = I;
    for (int K = 0; K < 8; ++K) C = (C & 1) ? 0xEDB88320u ^ (C >> 1) : C >> 1;
    T[I] = C;
  }
  return T;
}

const std::array<uint32_t, 256>& Table() {
  static const std::array<uint32_t, 256> T = BuildTable();
  return T;
}

}  // namespace

void Crc32Initialization() { (void)Table(); }

uint32_t Crc32Next(uint32_t ACrc, const void* AData, size_t ALen) {
  const auto& T = Table();
  const auto* P = static_cast<const uint8_t*>(AData);
  for (size_t I = 0; I < ALen; ++I) ACrc = T[(ACrc ^ P[I]) & 0xFF] ^ (ACrc >> 8);
  return ACrc;
}

uint32_t Crc32Stream(TStream& AStream, int64_t ASize) {
  constexpr int64_t BlockSize = 16384;
  uint8_t Buf[BlockSize];
  int64_t Left = ASize == 0 ? AStream.Size() - AStream.Position() : ASize;
  uint32_t Crc = Crc32Start;
  while (Left > 0) {
    int64_t N = std::min(Left, BlockSize);
    AStream.ReadBuffer(Buf, N);
    Crc = Crc32Next(Crc, Buf, static_cast<size_t>(N));
    Left -= N;
  }
  return Crc32Done(Crc);
}

}  // namespace vlx
