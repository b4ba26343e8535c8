// Document classes through the binary filer, and binary records built by hand from readable parts.
#pragma once

#include "UBINFiler.h"
#include "UStreams.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace vlx::test {

// The whole stream WriteRoot produces for ARoot.
inline std::vector<uint8_t> WriteBinary(TDataObject& ARoot) {
  TMemoryStream S;
  TBINWriter W(&S);
  W.WriteRoot(&ARoot);
  return S.Bytes();
}

inline void ReadBinary(const std::vector<uint8_t>& ABytes, TDataObject& ARoot) {
  TMemoryStream S(ABytes);
  TBINReader R(&S);
  R.ReadRoot(&ARoot, false);
}

// What follows the root header's signature and CRC: the size of the root's records, then the records.
inline std::vector<uint8_t> RootRecords(const std::vector<uint8_t>& AStream) {
  return {AStream.begin() + 23, AStream.end()};
}

// Little-endian bytes built up piece by piece.
struct TLEBytes {
  std::vector<uint8_t> Bytes;

  TLEBytes& U(uint64_t AValue, int ACount) {
    for (int I = 0; I < ACount; ++I) Bytes.push_back(static_cast<uint8_t>(AValue >> (8 * I)));
    return *this;
  }
  TLEBytes& U16(uint16_t AValue) { return U(AValue, 2); }
  TLEBytes& I32(int32_t AValue) { return U(static_cast<uint32_t>(AValue), 4); }
  TLEBytes& F64(double AValue) {
    uint64_t Bits;
    std::memcpy(&Bits, &AValue, 8);
    return U(Bits, 8);
  }
  // A record header: 6 bytes for types up to 10, else 10 with the payload size.
  TLEBytes& Header(uint16_t AStatID, uint16_t APropertyID, uint16_t AType, int32_t ASize = -1) {
    U16(AStatID).U16(APropertyID).U16(AType);
    if (AType > 10) I32(ASize);
    return *this;
  }
};

}  // namespace vlx::test
