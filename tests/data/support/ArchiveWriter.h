// Instrument archives built byte by byte from their documented layouts, independently of the
// readers: VALab plain archives and their packed containers, and STA archives. Used by the tests and
// by the fuzz seed generators.
#pragma once

#include <zlib.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vlx::test {

// Little-endian values as bytes.
inline std::string LE(uint64_t AValue, int ACount) {
  std::string S;
  for (int I = 0; I < ACount; ++I) S += static_cast<char>((AValue >> (8 * I)) & 0xFF);
  return S;
}
inline std::string LESingle(float AValue) { return LE(std::bit_cast<uint32_t>(AValue), 4); }
inline std::string LEDouble(double AValue) { return LE(std::bit_cast<uint64_t>(AValue), 8); }
// A length byte and the text, padded with zeros to ACapacity characters.
inline std::string ShortStr(const std::string& AText, size_t ACapacity) {
  std::string S = static_cast<char>(AText.size()) + AText;
  S.resize(ACapacity + 1, '\0');
  return S;
}

// ---- VALab plain archives ----------------------------------------------------------------------

inline std::string ValabHeader(int AType) {
  static const char* const Headers[4] = {
      "\x0D\x0A\xD2\xC5\xD5\xCD\xCE\xC0\xCD\xC0\xCB\xC8\xD2\x20\x3A\x20\xC0\xD0\xD5\xC8\xC2\x20",
      "\x0D\x0A\xD2\xC5\xD5\xCD\xCE\xC0\xCD\xC0\xCB\xC8\xD2\x20\x2D\x20\xC0\xD0\xD5\xC8\xC2\x20",
      "\x0D\x0A\xD2\xCE\xCC\xDC\xC0\xCD\xC0\xCB\xC8\xD2\x20\x20\x3A\x20\xC0\xD0\xD5\xC8\xC2\x20",
      "\x0D\x0A\x56\x41\x4C\x61\x62\x20\x2D\x2D\x2D\x2D\x2D\x2D\x2D\x20\xC0\xD0\xD5\xC8\xC2\x20"};
  return std::string(Headers[AType], 22);
}

// A record: u32 tag, u32 size (the payload's unless given), payload.
inline std::string Rec(uint32_t ATag, const std::string& APayload, std::optional<uint32_t> ASize = {}) {
  return LE(ATag, 4) + LE(ASize.value_or(static_cast<uint32_t>(APayload.size())), 4) + APayload;
}

using TPoints = std::vector<std::pair<float, float>>;

// The points record of a curve: tag 7 with 8-byte points (type 0) or 12-byte ones (types 2, 3), tag 1
// with 8-byte points for type 1.
inline std::string ValabPointsRec(int AType, const TPoints& APoints) {
  std::string P;
  for (const auto& [X, Y] : APoints) {
    P += LESingle(X) + LESingle(Y);
    if (AType == 2 || AType == 3) P += LE(0xDEADBEEF, 4);
  }
  return Rec(AType == 1 ? 1 : 7, P);
}

// A peak table record (tag 6, or tag 4 of type 1): six peaks, long (56 bytes) or short (52) each.
inline std::string ValabPeaksRec(int AType, bool ALong, const std::string& AFirstName, double AFirstE) {
  std::string P;
  for (int K = 0; K < 6; ++K) {
    P += ShortStr(K == 0 ? AFirstName : "", 10) + std::string(ALong ? 5 : 1, '\0');
    P += LEDouble(K == 0 ? AFirstE : 0) + LEDouble(K) + LEDouble(0) + LEDouble(0) + LEDouble(0);
  }
  return Rec(AType == 1 ? 4 : 6, P);
}

// A curve record of a cell: 9 unused bytes, the kind and a digit, then the curve's records.
inline std::string ValabCurve(char AKind, const std::string& ARecords, char ADigit = '0') {
  return Rec(1, std::string(9, 'c') + AKind + ADigit + ARecords);
}

// A cell record: 8 unused bytes, the cell number, then the cell's records.
inline std::string ValabCell(char ANumber, const std::string& ARecords) {
  return Rec(1, std::string(8, 'n') + ANumber + ARecords);
}

inline std::string ValabArchive(int AType, const std::string& ARecords) { return ValabHeader(AType) + ARecords; }

// ---- VALab containers --------------------------------------------------------------------------

inline std::string ZlibCompress(const std::string& AData) {
  uLongf Size = compressBound(AData.size());
  std::string Out(Size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(Out.data()), &Size, reinterpret_cast<const Bytef*>(AData.data()), AData.size(),
                Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("compress2 failed");
  Out.resize(Size);
  return Out;
}

// A zlib stream of AMebibytes MiB of zero bytes, built without compressing them all: one MiB deflated
// after a full flush (byte-aligned, no reference before it) repeated, then a final empty block.
inline std::string ZlibZeros(uint32_t AMebibytes) {
  const std::string Zeros(1 << 20, '\0');
  z_stream Z{};
  if (deflateInit2(&Z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  std::string Chunk(compressBound(Zeros.size()) + 64, '\0'), Tail(64, '\0');
  Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Zeros.data()));
  Z.avail_in = static_cast<uInt>(Zeros.size());
  Z.next_out = reinterpret_cast<Bytef*>(Chunk.data());
  Z.avail_out = static_cast<uInt>(Chunk.size());
  deflate(&Z, Z_FULL_FLUSH);
  Chunk.resize(Chunk.size() - Z.avail_out);
  Z.next_out = reinterpret_cast<Bytef*>(Tail.data());
  Z.avail_out = static_cast<uInt>(Tail.size());
  deflate(&Z, Z_FINISH);
  Tail.resize(Tail.size() - Z.avail_out);
  deflateEnd(&Z);
  const uLong AdlerMiB = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(Zeros.data()),
                                 static_cast<uInt>(Zeros.size()));
  uLong Adler = adler32(0, nullptr, 0);
  std::string S = "\x78\xDA";
  for (uint32_t I = 0; I < AMebibytes; ++I) {
    S += Chunk;
    Adler = adler32_combine(Adler, AdlerMiB, static_cast<z_off_t>(Zeros.size()));
  }
  S += Tail;
  for (int Shift = 24; Shift >= 0; Shift -= 8) S += static_cast<char>((Adler >> Shift) & 0xFF);
  return S;
}

// One entry: folder and name with their length bytes, the unpacked and packed sizes (the true ones
// unless given), the packed data (AContent compressed unless given).
struct TContainerEntry {
  TContainerEntry(std::string AFolder, std::string AName, std::string AContent, std::optional<uint32_t> AUnpacked = {},
                  std::optional<uint32_t> APacked = {}, std::optional<std::string> AData = {})
      : Folder(std::move(AFolder)), Name(std::move(AName)), Content(std::move(AContent)), Unpacked(AUnpacked),
        Packed(APacked), Data(std::move(AData)) {}

  std::string Folder;
  std::string Name;
  std::string Content;
  std::optional<uint32_t> Unpacked;
  std::optional<uint32_t> Packed;
  std::optional<std::string> Data;

  std::string Bytes() const {
    const std::string D = Data ? *Data : ZlibCompress(Content);
    return static_cast<char>(Folder.size()) + Folder + static_cast<char>(Name.size()) + Name +
           LE(Unpacked.value_or(static_cast<uint32_t>(Content.size())), 4) +
           LE(Packed.value_or(static_cast<uint32_t>(D.size())), 4) + D;
  }
};

inline std::string Container(const std::vector<TContainerEntry>& AEntries) {
  std::string S;
  for (const TContainerEntry& E : AEntries) S += E.Bytes();
  return S;
}

// ---- STA archives ------------------------------------------------------------------------------

struct TARHSlotSpec {
  int Cell;  // 1 to 3
  int Kind;  // 0 to 3
  int Slot;  // 1 to 8
  std::vector<int32_t> Samples;
  uint8_t Step = 1;
  int32_t Start = 0;
  std::optional<uint16_t> LenGr;  // the samples' count unless given
};

struct TARHSpec {
  uint8_t Version = 2;
  std::string NameRaz;        // single-byte text
  std::string RegistrNumber;  // of the first TColich
  double MassaNav = 0;        // of the first TColich
  std::string Block = "blk";  // the skipped block after the marks
  std::string StageTail[3] = {"", "s", "tail"};
  std::vector<TARHSlotSpec> Slots;
  // Length fields in file order: settings, marks, the three stages' 17 and 10, the slots' 8012.
  uint32_t Lengths[9] = {876, 5400, 17, 10, 17, 10, 17, 10, 8012};
};

inline TARHSlotSpec ARHSlot(int ACell, int AKind, int ASlot, std::vector<int32_t> ASamples, uint8_t AStep = 1,
                            int32_t AStart = 0) {
  TARHSlotSpec S;
  S.Cell = ACell, S.Kind = AKind, S.Slot = ASlot, S.Samples = std::move(ASamples), S.Step = AStep, S.Start = AStart;
  return S;
}

inline TARHSpec ARHWithSlots(std::vector<TARHSlotSpec> ASlots) {
  TARHSpec A;
  A.Slots = std::move(ASlots);
  return A;
}

inline std::string ARHGraph(const TARHSlotSpec& ASlot) {
  std::string G;
  for (int I = 0; I < 2000; ++I)
    G += LE(static_cast<uint32_t>(I < static_cast<int>(ASlot.Samples.size()) ? ASlot.Samples[I] : 0), 4);
  G += '\x01';
  G += static_cast<char>(ASlot.Step);
  G += LE(static_cast<uint32_t>(ASlot.Start), 4) + LE(0, 4);
  G += LE(ASlot.LenGr.value_or(static_cast<uint16_t>(ASlot.Samples.size())), 2);
  return G;
}

inline std::string ARHArchive(const TARHSpec& A) {
  std::string Settings = ShortStr(A.NameRaz, 60);
  Settings.resize(213, '\x07');
  std::string Colich = ShortStr(A.RegistrNumber, 20) + LEDouble(A.MassaNav);
  Colich.resize(221, '\0');
  Settings += Colich + std::string(2 * 221, '\0');
  std::string S;
  S += static_cast<char>(A.Version);
  S += LE(A.Lengths[0], 4) + Settings;
  S += LE(A.Lengths[1], 4) + std::string(5400, 'r');
  S += LE(A.Block.size(), 4) + A.Block;
  for (int K = 0; K < 3; ++K) {
    S += '\x05';
    S += LE(A.Lengths[2 + 2 * K], 4) + std::string(17, 'h');
    S += LE(A.Lengths[3 + 2 * K], 4) + std::string(10, 'd');
    S += LE(A.StageTail[K].size(), 4) + A.StageTail[K];
  }
  S += LE(A.Lengths[8], 4);
  for (int Cell = 1; Cell <= 3; ++Cell)
    for (int Kind = 0; Kind < 4; ++Kind)
      for (int Slot = 1; Slot <= 8; ++Slot) {
        const TARHSlotSpec* Found = nullptr;
        for (const TARHSlotSpec& P : A.Slots)
          if (P.Cell == Cell && P.Kind == Kind && P.Slot == Slot) Found = &P;
        S += Found ? '\x01' + ARHGraph(*Found) : std::string(1, '\0');
      }
  return S;
}

}  // namespace vlx::test
