#include "UGzip.h"

#include "UFormat.h"

#include <zlib.h>

#include <algorithm>
#include <ctime>

namespace vlx {

namespace {

constexpr size_t BlockSize = 4096;
// Input handed to deflate at a time: its counters are 32-bit.
constexpr size_t CompressChunk = size_t(1) << 20;

constexpr uint8_t Magic1 = 0x1F, Magic2 = 0x8B, MethodDeflate = 8;
constexpr uint8_t FlagHeaderCrc = 0x02, FlagExtra = 0x04, FlagName = 0x08, FlagComment = 0x10;
constexpr uint8_t FlagsReserved = 0xE0;
constexpr uint8_t OsUnix = 3;
constexpr int RawDeflate = -MAX_WBITS;  // the gzip header and trailer are our own

// Ends the zlib stream on every exit.
struct TInflater {
  z_stream Z{};
  TInflater() {
    if (int R = inflateInit2(&Z, RawDeflate); R != Z_OK) throw EGzipError(Format(SGzipLibraryError, R));
  }
  ~TInflater() { inflateEnd(&Z); }
};

struct TDeflater {
  z_stream Z{};
  TDeflater() {
    if (int R = deflateInit2(&Z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, RawDeflate, 8, Z_DEFAULT_STRATEGY); R != Z_OK)
      throw EGzipError(Format(SGzipLibraryError, R));
  }
  ~TDeflater() { deflateEnd(&Z); }
};

// The source read in blocks; what deflate did not consume is given back to the stream at the end,
// so that the source stands right after the member.
class TGzipInput {
public:
  explicit TGzipInput(TStream& AStream) : FStream(AStream) {}

  // Reads the next block when the current one is used up; false at the end of the source.
  bool Fill() {
    if (FPos < FEnd) return true;
    FPos = 0;
    FEnd = static_cast<size_t>(std::max<int64_t>(FStream.Read(FBuf, BlockSize), 0));
    return FEnd > 0;
  }
  uint8_t Byte() {
    if (!Fill()) throw EGzipError(SGzipUnexpectedEnd);
    uint8_t B = FBuf[FPos++];
    if (FTrackCrc) FHeaderCrc = crc32(FHeaderCrc, &B, 1);
    return B;
  }
  uint32_t Word32() {
    uint32_t V = 0;
    for (int I = 0; I < 4; ++I) V |= uint32_t(Byte()) << (8 * I);
    return V;
  }
  uint8_t* Data() { return FBuf + FPos; }
  size_t Available() const { return FEnd - FPos; }
  void Consume(size_t ACount) { FPos += ACount; }
  void Release() {
    if (FEnd > FPos) FStream.Seek(-static_cast<int64_t>(FEnd - FPos), TSeekOrigin::soCurrent);
    FPos = FEnd = 0;
  }

  bool FTrackCrc = false;
  uLong FHeaderCrc = crc32(0, nullptr, 0);

private:
  TStream& FStream;
  uint8_t FBuf[BlockSize];
  size_t FPos = 0, FEnd = 0;
};

void SkipZeroTerminated(TGzipInput& AIn) {
  while (AIn.Byte() != 0) {
  }
}

void ReadHeader(TGzipInput& AIn) {
  AIn.FTrackCrc = true;
  uint8_t Id1 = AIn.Byte();
  uint8_t Id2 = AIn.Byte();
  if (Id1 != Magic1 || Id2 != Magic2) throw EGzipError(SGzipNotGzip);
  uint8_t Method = AIn.Byte();
  uint8_t Flags = AIn.Byte();
  if (Method != MethodDeflate || (Flags & FlagsReserved) != 0) throw EGzipError(SGzipBadHeader);
  for (int I = 0; I < 6; ++I) AIn.Byte();  // modification time, extra flags, operating system
  if (Flags & FlagExtra) {
    unsigned Len = AIn.Byte();
    Len |= unsigned(AIn.Byte()) << 8;
    for (unsigned I = 0; I < Len; ++I) AIn.Byte();
  }
  if (Flags & FlagName) SkipZeroTerminated(AIn);
  if (Flags & FlagComment) SkipZeroTerminated(AIn);
  AIn.FTrackCrc = false;
  if (Flags & FlagHeaderCrc) {
    unsigned Stored = AIn.Byte();
    Stored |= unsigned(AIn.Byte()) << 8;
    if (Stored != (AIn.FHeaderCrc & 0xFFFF)) throw EGzipError(SGzipBadHeader);
  }
}

void PutWord32(uint8_t* AOut, uint32_t AValue) {
  for (int I = 0; I < 4; ++I) AOut[I] = static_cast<uint8_t>(AValue >> (8 * I));
}

}  // namespace

int64_t GzipCompress(const uint8_t* AData, size_t ASize, TStream& ADest) {
  const int64_t Start = ADest.Position();
  uint8_t Header[10] = {Magic1, Magic2, MethodDeflate, 0, 0, 0, 0, 0, 0, OsUnix};
  PutWord32(Header + 4, static_cast<uint32_t>(std::time(nullptr)));
  ADest.WriteBuffer(Header, sizeof Header);

  TDeflater D;
  uLong Crc = crc32(0, nullptr, 0);
  uint8_t Out[BlockSize];
  size_t Left = ASize;
  const uint8_t* In = AData;
  int Flush;
  do {
    size_t N = std::min(Left, CompressChunk);
    Crc = crc32(Crc, In, static_cast<uInt>(N));
    D.Z.next_in = const_cast<Bytef*>(In);
    D.Z.avail_in = static_cast<uInt>(N);
    In += N;
    Left -= N;
    Flush = Left == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      D.Z.next_out = Out;
      D.Z.avail_out = sizeof Out;
      int R = deflate(&D.Z, Flush);
      if (R == Z_STREAM_ERROR) throw EGzipError(Format(SGzipLibraryError, R));
      ADest.WriteBuffer(Out, static_cast<int64_t>(sizeof Out - D.Z.avail_out));
    } while (D.Z.avail_out == 0);
  } while (Flush != Z_FINISH);

  uint8_t Trailer[8];
  PutWord32(Trailer, static_cast<uint32_t>(Crc));
  PutWord32(Trailer + 4, static_cast<uint32_t>(ASize));  // the length modulo 2^32
  ADest.WriteBuffer(Trailer, sizeof Trailer);
  return ADest.Position() - Start;
}

int64_t GzipDecompress(TStream& ASource, TStream& ADest, int64_t AMaxSize) {
  TGzipInput In(ASource);
  ReadHeader(In);

  TInflater Inf;
  uLong Crc = crc32(0, nullptr, 0);
  int64_t Total = 0;
  uint8_t Out[BlockSize];
  for (;;) {
    In.Fill();  // at the end of the source nothing is available; inflate may still have output
    const size_t Given = In.Available();
    Inf.Z.next_in = In.Data();
    Inf.Z.avail_in = static_cast<uInt>(Given);
    Inf.Z.next_out = Out;
    Inf.Z.avail_out = sizeof Out;
    int R = inflate(&Inf.Z, Z_NO_FLUSH);
    In.Consume(Given - Inf.Z.avail_in);
    if (R == Z_DATA_ERROR) throw EGzipError(Format(SGzipDataError, Inf.Z.msg ? Inf.Z.msg : "invalid deflate data"));
    // With a fresh output block, no progress means the input ran out before the end of the data.
    if (R == Z_BUF_ERROR) throw EGzipError(SGzipUnexpectedEnd);
    if (R != Z_OK && R != Z_STREAM_END) throw EGzipError(Format(SGzipLibraryError, R));
    const int64_t Got = static_cast<int64_t>(sizeof Out - Inf.Z.avail_out);
    if (Got > AMaxSize - Total) throw EGzipError(Format(SGzipTooLarge, AMaxSize));
    Crc = crc32(Crc, Out, static_cast<uInt>(Got));
    ADest.WriteBuffer(Out, Got);
    Total += Got;
    if (R == Z_STREAM_END) break;
  }

  const uint32_t StoredCrc = In.Word32();
  const uint32_t StoredSize = In.Word32();
  if (StoredCrc != static_cast<uint32_t>(Crc)) throw EGzipError(SGzipCrcFailed);
  if (StoredSize != static_cast<uint32_t>(Total)) throw EGzipError(SGzipLengthFailed);
  In.Release();
  return Total;
}

}  // namespace vlx
