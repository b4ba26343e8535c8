/*
 * Converts text between Windows-1251 bytes and UTF-8, one character at a time. Bytes below 0x80
 * pass through unchanged. Bytes 0x80..0xBF are looked up in the 64-entry table, and 0xC0..0xFF map
 * by arithmetic onto U+0410..U+044F. The reverse direction decodes each UTF-8 sequence to a code
 * point and maps it back by the same three rules, searching the table linearly.
 */
#include "UCodePages.h"

#include <cstdint>

namespace vlx {

namespace {

// Code points of bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr uint16_t Cp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// For example, byte 0xC0 gives U+0410 and byte 0xFF gives 0x0410 + 0x3F = U+044F.
uint32_t CodePointOf(uint8_t AByte) {
  if (AByte < 0x80) return AByte;
  if (AByte < 0xC0) return Cp1251High[AByte - 0x80];
  return 0x0410 + (AByte - 0xC0);
}

// Three bytes at most suffice, since every code point CodePointOf returns is below 0x10000; for
// example U+0410 becomes 0xD0 0x90.
void AppendUtf8(std::string& AOut, uint32_t ACode) {
  if (ACode < 0x80) {
    AOut += static_cast<char>(ACode);
  } else if (ACode < 0x800) {
    AOut += static_cast<char>(0xC0 | (ACode >> 6));
    AOut += static_cast<char>(0x80 | (ACode & 0x3F));
  } else {
    AOut += static_cast<char>(0xE0 | (ACode >> 12));
    AOut += static_cast<char>(0x80 | ((ACode >> 6) & 0x3F));
    AOut += static_cast<char>(0x80 | (ACode & 0x3F));
  }
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view AText) {
  std::string Out;
  // Two output bytes per input byte cover the Cyrillic letters; table entries such as U+2026 take
  // three bytes and make the string grow beyond this.
  Out.reserve(AText.size() * 2);
  for (char C : AText) AppendUtf8(Out, CodePointOf(static_cast<uint8_t>(C)));
  return Out;
}

std::string Utf8ToCp1251(std::string_view AText) {
  std::string Out;
  size_t I = 0;
  while (I < AText.size()) {
    auto B = static_cast<uint8_t>(AText[I]);
    uint32_t Code;
    size_t Len;
    // The lead byte decides the length; a truncated sequence at the end or a stray byte yields
    // 0xFFFD over one position, while a four-byte lead covers four positions.
    if (B < 0x80) Code = B, Len = 1;
    else if ((B & 0xE0) == 0xC0 && I + 1 < AText.size()) Code = ((B & 0x1F) << 6) | (AText[I + 1] & 0x3F), Len = 2;
    else if ((B & 0xF0) == 0xE0 && I + 2 < AText.size())
      Code = ((B & 0x0F) << 12) | ((AText[I + 1] & 0x3F) << 6) | (AText[I + 2] & 0x3F), Len = 3;
    else if ((B & 0xF8) == 0xF0) Code = 0xFFFD, Len = 4;
    else Code = 0xFFFD, Len = 1;
    I += Len;
    // Anything the three rules do not find, including 0xFFFD, stays '?'; a table match overwrites
    // it with 0x80 plus the index.
    char Mapped = '?';
    if (Code < 0x80) Mapped = static_cast<char>(Code);
    else if (Code >= 0x0410 && Code <= 0x044F) Mapped = static_cast<char>(0xC0 + (Code - 0x0410));
    else
      for (int K = 0; K < 64; ++K)
        if (Cp1251High[K] == Code) Mapped = static_cast<char>(0x80 + K);
    Out += Mapped;
  }
  return Out;
}

}  // namespace vlx
