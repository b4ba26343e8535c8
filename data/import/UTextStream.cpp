/*
 * Reads a byte stream as lines of UTF-8 text. The constructor takes the first 64 KiB chunk,
 * settles the encoding from a byte order mark or, when guessing, from whether the chunk is valid
 * UTF-8, and drops the mark. Fill appends decoded chunks to a buffer, keeping undecodable tail
 * bytes for the next chunk. GetLine cuts lines out of that buffer at LF, CR or CRLF and answers
 * views into it, which the next call may invalidate.
 */
#include "UTextStream.h"

#include "UCodePages.h"
#include "UFormat.h"

#include <cstring>

namespace vlx {

namespace {

constexpr size_t ChunkSize = 1u << 16;

// Writes a code point as one to four bytes; U+00E9 becomes C3 A9.
void AppendUtf8(std::string& AOut, uint32_t ACode) {
  if (ACode < 0x80) {
    AOut += static_cast<char>(ACode);
  } else if (ACode < 0x800) {
    AOut += static_cast<char>(0xC0 | (ACode >> 6));
    AOut += static_cast<char>(0x80 | (ACode & 0x3F));
  } else if (ACode < 0x10000) {
    AOut += static_cast<char>(0xE0 | (ACode >> 12));
    AOut += static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
    AOut += static_cast<char>(0x80 | (ACode & 0x3F));
  } else {
    AOut += static_cast<char>(0xF0 | (ACode >> 18));
    AOut += static_cast<char>(0x80 | ((ACode >> 12) & 0x3F));
    AOut += static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
    AOut += static_cast<char>(0x80 | (ACode & 0x3F));
  }
}

// The length of the valid UTF-8 sequence at AText[APos]; 0 when it is not valid, -1 when it is the
// valid beginning of a sequence cut off by the end of AText.
int Utf8SequenceLength(std::string_view AText, size_t APos) {
  const auto B = [&](size_t I) { return static_cast<unsigned char>(AText[I]); };
  const unsigned char C = B(APos);
  if (C < 0x80) return 1;
  int Len = 0;
  uint32_t Min = 0;
  if ((C & 0xE0) == 0xC0) Len = 2, Min = 0x80;
  else if ((C & 0xF0) == 0xE0) Len = 3, Min = 0x800;
  else if ((C & 0xF8) == 0xF0) Len = 4, Min = 0x10000;
  else return 0;
  // 0x7F >> Len keeps the lead byte's payload bits: 5 for two bytes, 4 for three, 3 for four.
  uint32_t Code = C & (0x7F >> Len);
  for (int I = 1; I < Len; ++I) {
    if (APos + static_cast<size_t>(I) >= AText.size()) return -1;
    const unsigned char N = B(APos + static_cast<size_t>(I));
    if ((N & 0xC0) != 0x80) return 0;
    Code = (Code << 6) | (N & 0x3F);
  }
  // Overlong forms, values above U+10FFFF and surrogates are invalid; C0 80 decodes to 0, below
  // its minimum 0x80, and gives 0.
  if (Code < Min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return 0;
  return Len;
}

}  // namespace

size_t BomLength(std::span<const uint8_t> APrefix, TTextEncoding AEncoding) {
  auto Starts = [&](std::initializer_list<uint8_t> ABom) {
    return APrefix.size() >= ABom.size() && std::equal(ABom.begin(), ABom.end(), APrefix.begin());
  };
  switch (AEncoding) {
    case teUTF8: return Starts({0xEF, 0xBB, 0xBF}) ? 3 : 0;
    case teUTF16LE: return Starts({0xFF, 0xFE}) ? 2 : 0;
    case teUTF16BE: return Starts({0xFE, 0xFF}) ? 2 : 0;
    default: return 0;
  }
}

TTextEncoding GuessEncoding(std::span<const uint8_t> APrefix, size_t& ABomLength) {
  // Marks are checked in this order. With none, the first invalid sequence means Cp1251, while a
  // sequence cut by the end of the prefix ends the scan as UTF-8, since the chunk may split a
  // character. An empty prefix is UTF-8.
  for (TTextEncoding E : {teUTF8, teUTF16LE, teUTF16BE}) {
    ABomLength = BomLength(APrefix, E);
    if (ABomLength) return E;
  }
  const std::string_view Text(reinterpret_cast<const char*>(APrefix.data()), APrefix.size());
  for (size_t I = 0; I < Text.size();) {
    const int Len = Utf8SequenceLength(Text, I);
    if (Len < 0) break;
    if (Len == 0) return teCp1251;
    I += static_cast<size_t>(Len);
  }
  return teUTF8;
}

std::string SanitizeUtf8(std::string_view AText) {
  std::string Out;
  Out.reserve(AText.size());
  for (size_t I = 0; I < AText.size();) {
    const int Len = Utf8SequenceLength(AText, I);
    if (Len <= 0) {
      // Each byte that starts no valid complete sequence becomes one U+FFFD, and scanning resumes
      // at the next byte.
      Out += "\xEF\xBF\xBD";
      ++I;
    } else {
      Out.append(AText.substr(I, static_cast<size_t>(Len)));
      I += static_cast<size_t>(Len);
    }
  }
  return Out;
}

TTextStream::TTextStream(TStream& AStream, TTextEncoding AEncoding, size_t AMaxLineLength)
    : FStream(AStream), FEncoding(AEncoding), FMaxLineLength(AMaxLineLength) {
  // The first bytes decide the encoding and hold the mark; they are decoded like any later chunk.
  FRaw.resize(ChunkSize);
  FRaw.resize(static_cast<size_t>(FStream.Read(FRaw.data(), static_cast<int64_t>(FRaw.size()))));
  const std::span<const uint8_t> Prefix(reinterpret_cast<const uint8_t*>(FRaw.data()), FRaw.size());
  size_t Bom = 0;
  if (FEncoding == teAuto) FEncoding = GuessEncoding(Prefix, Bom);
  else Bom = BomLength(Prefix, FEncoding);
  // Only the mark is dropped; the rest of the first chunk stays in FRaw for Fill to decode.
  FRaw.erase(0, Bom);
}

bool TTextStream::Fill() {
  if (FEof && FRaw.empty()) return false;
  // Keep only the part not yet returned.
  if (FPos > 0) {
    // Dropping returned text here is why views from GetLine last only until the next fill; FScan
    // shifts by the same amount.
    FBuf.erase(0, FPos);
    FScan -= FPos;
    FPos = 0;
  }
  if (!FEof) {
    const size_t Old = FRaw.size();
    FRaw.resize(Old + ChunkSize);
    const auto Got = static_cast<size_t>(FStream.Read(FRaw.data() + Old, static_cast<int64_t>(ChunkSize)));
    FRaw.resize(Old + Got);
    if (Got == 0) FEof = true;
  }
  // FRaw can be empty here only after a read returned nothing, so this answers false at the end of
  // the stream.
  if (FRaw.empty()) return !FEof;
  size_t Used = FRaw.size();
  switch (FEncoding) {
    // Cp1251 chunks are converted whole; UTF-8 and other chunks are appended byte for byte without
    // checking.
    case teCp1251: FBuf += Cp1251ToUtf8(FRaw); break;
    case teUTF16LE:
    case teUTF16BE: {
      const bool LE = FEncoding == teUTF16LE;
      auto Unit = [&](size_t I) {
        const auto A = static_cast<unsigned char>(FRaw[I]), B = static_cast<unsigned char>(FRaw[I + 1]);
        return static_cast<uint32_t>(LE ? A | (B << 8) : (A << 8) | B);
      };
      size_t I = 0;
      while (I + 1 < FRaw.size()) {
        uint32_t U = Unit(I);
        if (U >= 0xD800 && U <= 0xDBFF) {
          // A high surrogate whose low half is not yet read waits for the next chunk; at the end
          // of the stream it becomes U+FFFD. D83D followed by DE00 gives 0x10000 + (0x3D << 10) +
          // 0x200 = 0x1F600.
          if (I + 3 >= FRaw.size() && !FEof) break;  // the pair's second half comes with the next chunk
          const uint32_t L = I + 3 < FRaw.size() ? Unit(I + 2) : 0;
          if (L >= 0xDC00 && L <= 0xDFFF) {
            AppendUtf8(FBuf, 0x10000 + ((U - 0xD800) << 10) + (L - 0xDC00));
            I += 4;
            continue;
          }
          U = 0xFFFD;
        } else if (U >= 0xDC00 && U <= 0xDFFF) {
          U = 0xFFFD;
        }
        AppendUtf8(FBuf, U);
        I += 2;
      }
      // A last odd byte at the end of the stream is dropped.
      Used = FEof ? FRaw.size() : I;
      break;
    }
    default: FBuf += FRaw; break;
  }
  FRaw.erase(0, Used);
  return true;
}

bool TTextStream::GetLine(std::string_view& ALine) {
  for (;;) {
    const char* Base = FBuf.data();
    const size_t Size = FBuf.size();
    // The line ends at the first LF or at the first CR before it, searching only from FScan so
    // text already scanned is not searched again.
    const void* LF = FScan < Size ? std::memchr(Base + FScan, '\n', Size - FScan) : nullptr;
    const size_t End = LF ? static_cast<size_t>(static_cast<const char*>(LF) - Base) : Size;
    const void* CR = FScan < End ? std::memchr(Base + FScan, '\r', End - FScan) : nullptr;
    size_t Eol = CR ? static_cast<size_t>(static_cast<const char*>(CR) - Base) : End;
    if (Eol < Size) {
      size_t Next = Eol + 1;
      if (Base[Eol] == '\r') {
        // FScan stays on the CR so the search finds it again after the fill; a CRLF split between
        // chunks still ends one line.
        if (Next == Size && !FEof) {
          // Whether an LF follows is known only with the next chunk.
          FScan = Eol;
          Fill();
          continue;
        }
        // A CR followed by LF is one break, and a lone CR is a break too; "a\r\nb" yields "a" then
        // "b".
        if (Next < Size && Base[Next] == '\n') ++Next;
      }
      // The length excludes the break; exceeding FMaxLineLength raises with the 1-based line
      // number.
      if (Eol - FPos > FMaxLineLength)
        throw ETextStream(Format(STextLineTooLong, FLineCount + 1, static_cast<int64_t>(FMaxLineLength)));
      ALine = std::string_view(Base + FPos, Eol - FPos);
      FPos = FScan = Next;
      ++FLineCount;
      return true;
    }
    FScan = Size;
    // Checking before reading more bounds the buffer when a line has no break.
    if (Size - FPos > FMaxLineLength)
      throw ETextStream(Format(STextLineTooLong, FLineCount + 1, static_cast<int64_t>(FMaxLineLength)));
    if (!Fill()) {
      // A text ending in a break yields no extra empty line; otherwise the unterminated rest is
      // the last line.
      if (FPos >= FBuf.size()) return false;
      ALine = std::string_view(FBuf.data() + FPos, FBuf.size() - FPos);
      FPos = FScan = FBuf.size();
      ++FLineCount;
      return true;
    }
  }
}

}  // namespace vlx
