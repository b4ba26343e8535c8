/*
 * Reads an ".arh" archive from a stream through a bounds-checked reader, in one fixed order:
 * version byte, settings record, marks record, a length-prefixed block that is skipped, three
 * stage records, then one flag byte per curve slot with a graph record after each nonzero flag.
 * The reader throws EARHFile as soon as any read would pass the stream's end. Load then requires
 * the stream to end exactly after the last slot. Each graph becomes a TVACurve added to its cell's
 * experiment for that kind.
 */
#include "UARHFile.h"

#include "UCodePages.h"
#include "UFormat.h"

#include <algorithm>
#include <bit>

namespace vlx {

namespace {

uint32_t LE32(const uint8_t* P) { return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24; }

// P[0] is the length byte, clipped to ACapacity so a bad length cannot read past the field; the
// text is converted from code page 1251 to UTF-8.
std::string ShortStringAt(const uint8_t* P, size_t ACapacity) {
  return Cp1251ToUtf8(std::string(reinterpret_cast<const char*>(P + 1), std::min<size_t>(P[0], ACapacity)));
}

// The stream from its position to its end; every field must lie wholly inside it.
class TARHReader {
public:
  explicit TARHReader(TStream& AStream) : FStream(AStream), FEnd(AStream.Size()) {}

  void Need(int64_t ACount) {
    // A negative count, possible from a length read by I32, is rejected along with any count
    // running past the end.
    if (ACount < 0 || ACount > FEnd - FStream.Position()) throw EARHFile(SARHWrongFormat);
  }
  void Bytes(void* ABuffer, int64_t ACount) {
    Need(ACount);
    FStream.ReadBuffer(ABuffer, ACount);
  }
  void Skip(int64_t ACount) {
    Need(ACount);
    FStream.Seek(ACount, TSeekOrigin::soCurrent);
  }
  uint8_t U8() {
    uint8_t B;
    Bytes(&B, 1);
    return B;
  }
  int32_t I32() {
    uint8_t B[4];
    Bytes(B, 4);
    return static_cast<int32_t>(LE32(B));
  }
  // A length field that must hold AExpected.
  void Length(int32_t AExpected) {
    if (I32() != AExpected) throw EARHFile(SARHWrongFormat);
  }
  bool AtEnd() { return FStream.Position() == FEnd; }

private:
  TStream& FStream;
  int64_t FEnd;
};

std::unique_ptr<TVACurve> ReadGraph(TARHReader& AReader) {
  std::vector<uint8_t> G(static_cast<size_t>(ARHGraphSize));
  AReader.Bytes(G.data(), ARHGraphSize);
  // The samples fill bytes 0 to 7999; Step sits at 8001, Start at 8002 and the 16-bit sample count
  // at 8010.
  const uint8_t Step = G[8001];
  const int32_t Start = static_cast<int32_t>(LE32(&G[8002]));
  const int LenGr = G[8010] | G[8011] << 8;
  // Capping LenGr at 2000 keeps every sample read inside the 8000 sample bytes.
  if (LenGr > ARHMaxSamples) throw EARHFile(SARHWrongFormat);
  std::vector<double> Y(static_cast<size_t>(LenGr));
  for (int I = 0; I < LenGr; ++I) Y[static_cast<size_t>(I)] = static_cast<int32_t>(LE32(&G[static_cast<size_t>(I) * 4]));
  return std::make_unique<TVACurve>(std::move(Y), Step, Start);
}

}  // namespace

double TVACurve::GetX(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= GetCount()) throw EARHFile(Format(SARHPointIndex, AIndex));
  // In 64 bits: a Start near the Integer limits must not wrap.
  return static_cast<double>(int64_t(AIndex) * FStep + FStart) / 1000.0;
}

double TVACurve::GetY(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= GetCount()) throw EARHFile(Format(SARHPointIndex, AIndex));
  return FY[static_cast<size_t>(AIndex)];
}

std::string TCombiTras::NameRaz() const { return ShortStringAt(Bytes.data(), 60); }

std::string TCombiTras::RegistrNumber(int AColich) const {
  // The per-unit records are 221 bytes apart, starting at byte 213.
  return ShortStringAt(&Bytes.at(213 + 221 * static_cast<size_t>(AColich)), 20);
}

double TCombiTras::MassaNav(int AColich) const {
  const uint8_t* P = &Bytes.at(213 + 221 * static_cast<size_t>(AColich) + 21);
  // Byte 21 of the record holds a little-endian 8-byte double, rebuilt from two 32-bit halves.
  return std::bit_cast<double>(uint64_t(LE32(P)) | uint64_t(LE32(P + 4)) << 32);
}

TARHDataStore::TARHDataStore(TStream& AStream) { Load(AStream); }

TARHDataStore::TARHDataStore(const std::string& AFileName) {
  TFileStream S(AFileName, TFileStream::fmOpenRead);
  Load(S);
}

void TARHDataStore::SetCell(int32_t AIndex, std::unique_ptr<TVACell> AValue) {
  // A null value is replaced by an empty cell, so GetCell never dereferences null.
  FCellList.at(static_cast<size_t>(AIndex) - 1) = AValue ? std::move(AValue) : std::make_unique<TVACell>();
}

void TARHDataStore::Load(TStream& AStream) {
  TARHReader R(AStream);
  FVersion = R.U8();
  if (FVersion != ARHVersion) throw EARHFile(SARHWrongVersion);
  R.Length(ARHCombiTrasSize);
  R.Bytes(FCombiTras.Bytes.data(), ARHCombiTrasSize);
  R.Length(ARHRazmetkaSize);
  R.Bytes(FRazmetka.data(), ARHRazmetkaSize);
  R.Skip(R.I32());
  for (int Stage = 0; Stage < 3; ++Stage) {
    R.Skip(1);
    R.Length(ARHStageHeadSize);
    R.Skip(ARHStageHeadSize);
    R.Length(ARHStageDataSize);
    uint8_t Dropped[ARHStageDataSize];
    // The stage data must be present but is read into a local buffer and dropped.
    R.Bytes(Dropped, ARHStageDataSize);
    R.Skip(R.I32());
  }
  // One size field precedes all slots and must equal the graph record size.
  R.Length(ARHGraphSize);
  for (int Cell = 0; Cell < ARHCellCount; ++Cell) {
    auto C = std::make_unique<TVACell>();
    for (int Kind = 0; Kind < ARHKindCount; ++Kind)
      for (int Slot = 0; Slot < ARHSlotCount; ++Slot)
        if (R.U8() != 0) C->GetExperiment(Kind).AddCurve(ReadGraph(R));
    FCellList.push_back(std::move(C));
  }
  if (!R.AtEnd()) throw EARHFile(SARHWrongFormat);
}

std::unique_ptr<TARHDataStore> ReadARHFile(const std::string& AFileName) {
  return std::make_unique<TARHDataStore>(AFileName);
}

}  // namespace vlx
