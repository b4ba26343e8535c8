// Document classes through the binary filer, and binary records built by hand from readable parts.
#pragma once

#include "UBINFiler.h"
#include "UCrc32.h"
#include "UStreams.h"

#include <cstdint>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vlx::test {

// The whole stream WriteRoot produces for ARoot.
inline std::vector<uint8_t> WriteBinary(TDataObject& ARoot) {
  TMemoryStream S;
  TBINWriter W(&S);
  W.WriteRoot(&ARoot);
  return S.Bytes();
}

inline void ReadBinary(const std::vector<uint8_t>& ABytes, TDataObject& ARoot, bool AIgnoreCRC = false) {
  TMemoryStream S(ABytes);
  TBINReader R(&S);
  R.ReadRoot(&ARoot, AIgnoreCRC);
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

// Binary fixtures from readable parts: records, nested objects and the root header.
struct TBin {
  std::string Bytes;

  static std::string LE(uint64_t V, int N) {
    std::string S;
    for (int I = 0; I < N; ++I) S += static_cast<char>((V >> (8 * I)) & 0xFF);
    return S;
  }
  TBin& Fixed(uint16_t AStat, uint16_t AProp, const std::string& APayload) {
    Bytes += LE(AStat, 2) + LE(AProp, 2) + LE(APayload.size(), 2) + APayload;
    return *this;
  }
  TBin& Sized(uint16_t AStat, uint16_t AProp, uint16_t AType, const std::string& APayload,
              std::optional<int32_t> ASize = {}) {
    int32_t Size = ASize.value_or(static_cast<int32_t>(APayload.size()));
    Bytes += LE(AStat, 2) + LE(AProp, 2) + LE(AType, 2) + LE(static_cast<uint32_t>(Size), 4) + APayload;
    return *this;
  }
  TBin& Object(uint16_t AStat, uint16_t AProp, uint16_t AClassID, const TBin& AInner, std::optional<int32_t> ASize = {}) {
    return Sized(AStat, AProp, AClassID, AInner.Bytes, ASize);
  }
  // The whole stream: header (signature, CRC or 0, data size) and these records.
  std::vector<uint8_t> Root(bool ACrc = true, std::optional<int32_t> ADataSize = {},
                            const std::string& ASignature = "DATASTORE BINFile#") const {
    std::string Tail = LE(static_cast<uint32_t>(ADataSize.value_or(static_cast<int32_t>(Bytes.size()))), 4) + Bytes;
    uint32_t Crc = ACrc ? Crc32(Tail) : 0;
    std::string All = std::string(1, static_cast<char>(ASignature.size())) + ASignature + LE(Crc, 4) + Tail;
    return {All.begin(), All.end()};
  }
};

inline std::string D(double V) { return TBin::LE(std::bit_cast<uint64_t>(V), 8); }

}  // namespace vlx::test
