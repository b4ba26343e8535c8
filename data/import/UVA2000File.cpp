/*
 * Reads the plain VALab archive into the TValab2000Data model. After the 22-byte header picks the
 * archive type, the file is a run of tag-and-size records: TValab2000Data reads the top level and
 * hands each cell record's span to TValab2000Cell, which hands each curve record's span to
 * TValab2000Curve. Every level builds its own TVAReader over the same stream, so the stream
 * position is the state they share, and a nested loader starts exactly where its caller stopped
 * reading. Unknown tags are skipped by seeking to the record's end, and ReadValab2000Stream turns
 * failures into EValab2000DataError.
 */
#include "UVA2000File.h"

#include "UCodePages.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vlx {

// One header per archive type, indexed by type and compared byte for byte with the file's first 22
// bytes.
const std::array<std::array<uint8_t, ValabHeaderSize>, ValabArchiveTypeCount> ValabHeaders = {{
    {0x0D, 0x0A, 0xD2, 0xC5, 0xD5, 0xCD, 0xCE, 0xC0, 0xCD, 0xC0, 0xCB, 0xC8, 0xD2, 0x20, 0x3A, 0x20, 0xC0, 0xD0, 0xD5, 0xC8, 0xC2, 0x20},
    {0x0D, 0x0A, 0xD2, 0xC5, 0xD5, 0xCD, 0xCE, 0xC0, 0xCD, 0xC0, 0xCB, 0xC8, 0xD2, 0x20, 0x2D, 0x20, 0xC0, 0xD0, 0xD5, 0xC8, 0xC2, 0x20},
    {0x0D, 0x0A, 0xD2, 0xCE, 0xCC, 0xDC, 0xC0, 0xCD, 0xC0, 0xCB, 0xC8, 0xD2, 0x20, 0x20, 0x3A, 0x20, 0xC0, 0xD0, 0xD5, 0xC8, 0xC2, 0x20},
    {0x0D, 0x0A, 0x56, 0x41, 0x4C, 0x61, 0x62, 0x20, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x20, 0xC0, 0xD0, 0xD5, 0xC8, 0xC2, 0x20},
}};

// Answers the index of the first header equal to AHeader; AHeader must hold at least
// ValabHeaderSize readable bytes.
int ValabArchiveType(const uint8_t* AHeader) {
  for (int T = 0; T < ValabArchiveTypeCount; ++T)
    if (std::equal(ValabHeaders[T].begin(), ValabHeaders[T].end(), AHeader)) return T;
  return -1;
}

namespace {

// Little-endian fields at a stream's position. A field the stream does not hold raises the stream's
// read error; a record whose payload would pass the end of the record around it is a format error,
// so that no count or text is sized beyond the bytes present.
class TVAReader {
public:
  // The size is taken once, here; the top-level loop compares positions against it.
  explicit TVAReader(TStream& AStream) : FStream(AStream), FSize(AStream.Size()) {}

  int64_t Pos() { return FStream.Position(); }
  int64_t Size() const { return FSize; }
  void Bytes(void* ABuffer, int64_t ACount) { FStream.ReadBuffer(ABuffer, ACount); }
  uint8_t U8() {
    uint8_t B;
    Bytes(&B, 1);
    return B;
  }
  uint32_t U32() {
    uint8_t B[4];
    Bytes(B, 4);
    // Built byte by byte, so the result does not depend on the host's byte order.
    return uint32_t(B[0]) | uint32_t(B[1]) << 8 | uint32_t(B[2]) << 16 | uint32_t(B[3]) << 24;
  }
  // A 4-byte IEEE float widened to double; the widening is exact.
  double Single() { return static_cast<double>(std::bit_cast<float>(U32())); }
  double Double() {
    uint64_t Lo = U32();
    uint64_t Hi = U32();
    // The low word comes first: bytes 0 to 3 give bits 0 to 31, bytes 4 to 7 bits 32 to 63.
    return std::bit_cast<double>(Lo | Hi << 32);
  }
  template <size_t N>
  void Doubles(std::array<double, N>& AOut) {
    for (double& D : AOut) D = Double();
  }
  // ACount bytes of single-byte text, as UTF-8.
  std::string Text(int64_t ACount) {
    std::string Raw(static_cast<size_t>(ACount), '\0');
    Bytes(Raw.data(), ACount);
    return Cp1251ToUtf8(Raw);
  }
  // A length byte and up to ACapacity characters: ACapacity + 1 bytes in all.
  std::string ShortString(int ACapacity) {
    std::string Raw(static_cast<size_t>(ACapacity) + 1, '\0');
    Bytes(Raw.data(), ACapacity + 1);
    // The length byte is clamped to ACapacity: a length of 200 with capacity 10 yields 10
    // characters, and all ACapacity + 1 bytes are consumed either way.
    return Cp1251ToUtf8(Raw.substr(1, std::min<size_t>(uint8_t(Raw[0]), ACapacity)));
  }
  void SkipTo(int64_t APos) { FStream.SetPosition(APos); }

  struct TRecord {
    uint32_t Tag;
    int64_t Size;
    int64_t Stop;  // the position after the payload
  };
  // A record header; its payload must lie before AStop.
  TRecord Record(int64_t AStop) {
    TRecord R;
    R.Tag = U32();
    R.Size = U32();
    if (R.Size > AStop - Pos()) throw EValab2000DataError(SWrongDatFormat);
    R.Stop = Pos() + R.Size;
    return R;
  }

private:
  TStream& FStream;
  int64_t FSize;
};

// A peak is 11 name bytes, 5 (long form) or 1 padding bytes, then five doubles: 56 or 52 bytes, so
// six peaks fill 336 or 312.
TPeakDataRec ReadPeak(TVAReader& AReader, bool ALong) {
  TPeakDataRec P;
  P.Name = AReader.ShortString(10);
  uint8_t Pad[5];
  AReader.Bytes(Pad, ALong ? 5 : 1);
  P.E = AReader.Double();
  P.I = AReader.Double();
  P.Q = AReader.Double();
  P.LCrop = AReader.Double();
  P.RCrop = AReader.Double();
  return P;
}

// Points of APointSize bytes (Single X, Single Y, the rest unused), as many as ACount.
void ReadPoints(TVAReader& AReader, int64_t ACount, int APointSize, std::vector<double>& AX, std::vector<double>& AY) {
  // All points are read in one call; a short stream raises before AX and AY are resized.
  std::vector<uint8_t> Raw(static_cast<size_t>(ACount * APointSize));
  AReader.Bytes(Raw.data(), static_cast<int64_t>(Raw.size()));
  AX.resize(static_cast<size_t>(ACount));
  AY.resize(static_cast<size_t>(ACount));
  auto Single = [](const uint8_t* P) {
    return static_cast<double>(
        std::bit_cast<float>(uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24));
  };
  // Only the first 8 bytes of each point are decoded; with 12-byte points the last 4 of each are
  // passed over.
  for (size_t I = 0; I < AX.size(); ++I) {
    AX[I] = Single(&Raw[I * APointSize]);
    AY[I] = Single(&Raw[I * APointSize + 4]);
  }
}

}  // namespace

std::string TMethodRec::MethodName() const {
  // The first byte is the length, clamped to 50, and the text follows from offset 1.
  return Cp1251ToUtf8(std::string(reinterpret_cast<const char*>(&Bytes[1]), std::min<size_t>(Bytes[0], 50)));
}

std::string TMethodRec::ManualFile() const {
  // The length sits at offset 51, clamped to 52, and the text follows from offset 52.
  return Cp1251ToUtf8(std::string(reinterpret_cast<const char*>(&Bytes[52]), std::min<size_t>(Bytes[51], 52)));
}

// A little-endian signed 32-bit value; the callers' offsets 104 and 112 stay within the 672 bytes.
static int32_t IntegerAt(const std::array<uint8_t, TMethodRec::Size>& ABytes, size_t AOffset) {
  return static_cast<int32_t>(uint32_t(ABytes[AOffset]) | uint32_t(ABytes[AOffset + 1]) << 8 |
                              uint32_t(ABytes[AOffset + 2]) << 16 | uint32_t(ABytes[AOffset + 3]) << 24);
}

int32_t TMethodRec::Rep() const { return IntegerAt(Bytes, 104); }
int32_t TMethodRec::Ti() const { return IntegerAt(Bytes, 112); }

void TValab2000Curve::SetCount(int32_t AValue) {
  // A negative count is taken as 0; both arrays are resized together, so X and Y keep equal
  // lengths.
  const size_t N = static_cast<size_t>(std::max<int32_t>(AValue, 0));
  FX.resize(N);
  FY.resize(N);
}

void TValab2000Curve::LoadFromStream(TStream& AStream, int AArchiveType, int64_t AStopPos) {
  TVAReader R(AStream);
  while (R.Pos() < AStopPos) {
    const TVAReader::TRecord Rec = R.Record(AStopPos);
    // Archive type 1 numbers its tags differently and is handled wholly here, before the common
    // layout of types 0, 2 and 3.
    if (AArchiveType == 1) {
      switch (Rec.Tag) {
        case 1: ReadPoints(R, Rec.Size / 8, 8, FX, FY); break;
        case 2: Grayed = R.U8() != 0; break;
        case 3: Shift = R.Single(); break;
        case 4:
          // The record's size is not consulted: six long-form peaks, 336 bytes, are read.
          for (TPeakDataRec& P : FPeaks) P = ReadPeak(R, true);
          break;
        default: R.SkipTo(Rec.Stop);
      }
      continue;
    }
    switch (Rec.Tag) {
      case 1: BackSweep = R.U8() != 0; break;
      case 2: Grayed = R.U8() != 0; break;
      case 3: ShowFone = R.U8() != 0; break;
      case 4: ShowDiff = R.U8() != 0; break;
      case 5: Visible = R.U8() != 0; break;
      case 6:
        // 336 bytes are six long-form peaks, 312 six short-form ones; any other size is a format
        // error.
        if (Rec.Size != 336 && Rec.Size != 312) throw EValab2000DataError(SWrongDatFormat);
        for (TPeakDataRec& P : FPeaks) P = ReadPeak(R, Rec.Size == 336);
        break;
      case 7:
        // Type 0 stores 8-byte points; types 2 and 3 12-byte ones (the last 4 bytes unused), and the
        // record holds exactly its points.
        if (AArchiveType == 0)
          ReadPoints(R, Rec.Size / 8, 8, FX, FY);
        else
          ReadPoints(R, Rec.Size / 12, 12, FX, FY);
        break;
      // Only whole 8-byte units of the payload are skipped: for a size of 20 the position advances
      // by 16.
      case 8: R.SkipTo(R.Pos() + Rec.Size / 8 * 8); break;
      default: R.SkipTo(Rec.Stop);
    }
  }
}

void TValab2000Cell::LoadFromStream(TStream& AStream, int AArchiveType, int64_t AStopPos) {
  TVAReader R(AStream);
  while (R.Pos() < AStopPos) {
    const TVAReader::TRecord Rec = R.Record(AStopPos);
    switch (Rec.Tag) {
      case 1: {
        uint8_t Head[11];
        R.Bytes(Head, sizeof Head);
        // Bytes 9 and 10 of the curve head must be ASCII characters, a kind from '0' to '3' and a
        // digit.
        const uint8_t Kind = Head[9], Digit = Head[10];
        // A curve of an unknown kind is skipped whole.
        if (Kind < '0' || Kind > '3' || Digit < '0' || Digit > '9') {
          R.SkipTo(Rec.Stop);
          break;
        }
        auto Curve = std::make_unique<TValab2000Curve>();
        // The curve reads on from the shared stream, after the 11 head bytes, up to this record's
        // end.
        Curve->LoadFromStream(AStream, AArchiveType, Rec.Stop);
        // Kind '0' to '3' becomes experiment 0 to 3, which TVACellBase creates with the cell.
        GetExperiment(Kind - '0').AddCurve(std::move(Curve));
        break;
      }
      case 2: {
        // A leading byte of 6 or more makes the whole marker record be skipped.
        if (R.U8() >= 6) {
          R.SkipTo(Rec.Stop);
          break;
        }
        TMarker M;
        // The marker's payload is itself a run of records, each bounded by the outer record's end.
        while (R.Pos() < Rec.Stop) {
          const TVAReader::TRecord MRec = R.Record(Rec.Stop);
          switch (MRec.Tag) {
            case 1:
              M.LeftCrop = static_cast<float>(R.Single());
              M.RightCrop = static_cast<float>(R.Single());
              break;
            case 2: M.Name = R.Text(MRec.Size); break;
            // Only the low byte of the 32-bit field decides the flag.
            case 3: M.Centered = (R.U32() & 0xFF) != 0; break;
            default: R.SkipTo(MRec.Stop);
          }
        }
        AddMarker(std::move(M));
        break;
      }
      case 3: {
        Valc = R.Double();
        Vmnt = R.Double();
        Mas = R.Double();
        uint8_t Name[256];
        // A length byte and that many name bytes are consumed and discarded; the buffer fits the
        // largest length, 255.
        R.Bytes(Name, R.U8());
        break;
      }
      case 4:
        R.Doubles(Vadd);
        R.Doubles(Cadd);
        break;
      case 5:
        Vstd = R.Double();
        R.Doubles(Cstd);
        break;
      case 6: {
        uint8_t Dropped[16];
        // The 16 bytes are consumed so the loop resumes at the next record; they are not stored.
        R.Bytes(Dropped, sizeof Dropped);
        break;
      }
      default: R.SkipTo(Rec.Stop);
    }
  }
}

void TValab2000Data::LoadFromStream(TStream& AStream) {
  TVAReader R(AStream);
  uint8_t Header[ValabHeaderSize];
  R.Bytes(Header, ValabHeaderSize);
  FArchiveType = ValabArchiveType(Header);
  if (FArchiveType < 0) throw EValab2000DataError(SWrongDatFormat);
  // More than 8 bytes must remain for another record header (a 4-byte tag and a 4-byte size); a
  // tail of 8 bytes or fewer is ignored.
  while (R.Size() - R.Pos() > 8) {
    const TVAReader::TRecord Rec = R.Record(R.Size());
    switch (Rec.Tag) {
      case 1: {
        uint8_t Head[9];
        R.Bytes(Head, sizeof Head);
        // A cell of an unknown number is skipped whole.
        if (Head[8] < '1' || Head[8] > '3') {
          R.SkipTo(Rec.Stop);
          break;
        }
        auto Cell = std::make_unique<TValab2000Cell>();
        // The cell continues after its 9 head bytes, up to the record's end.
        Cell->LoadFromStream(AStream, FArchiveType, Rec.Stop);
        FCells.push_back(std::move(Cell));
        break;
      }
      case 2: Comments = R.Text(Rec.Size); break;
      case 3:
        // Zeroed first, so a shorter record leaves zeros in the unread tail and an oversized one
        // leaves the whole record zero.
        MethodRec.Bytes.fill(0);
        if (Rec.Size <= static_cast<int64_t>(TMethodRec::Size))
          R.Bytes(MethodRec.Bytes.data(), Rec.Size);
        else
          R.SkipTo(Rec.Stop);
        break;
      default: R.SkipTo(Rec.Stop);
    }
  }
}

// EValab2000DataError passes unchanged; any other std::exception is raised again as
// EValab2000DataError carrying its what() text, while exceptions not derived from std::exception
// pass through.
std::unique_ptr<TValab2000Data> ReadValab2000Stream(TStream& AStream) {
  auto Data = std::make_unique<TValab2000Data>();
  try {
    Data->LoadFromStream(AStream);
  } catch (const EValab2000DataError&) {
    throw;
  } catch (const std::exception& E) {
    throw EValab2000DataError(E.what());
  }
  return Data;
}

std::unique_ptr<TValab2000Data> ReadValab2000File(const std::string& AFileName) {
  // The file is opened outside ReadValab2000Stream's try, so an open error is not converted.
  TFileStream S(AFileName, TFileStream::fmOpenRead);
  return ReadValab2000Stream(S);
}

}  // namespace vlx
