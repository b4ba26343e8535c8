#include "UTextUtils.h"

namespace vlx {

namespace {

// The lower-case code point of a Latin or Cyrillic capital letter; others unchanged.
char32_t LowerCodePoint(char32_t C) {
  if (C >= U'A' && C <= U'Z') return C + 32;
  if ((C >= 0xC0 && C <= 0xDE && C != 0xD7)) return C + 32;  // Latin-1 capitals
  if (C >= 0x410 && C <= 0x42F) return C + 32;                // А..Я
  if (C >= 0x400 && C <= 0x40F) return C + 80;                // Ѐ..Џ (Ё among them)
  return C;
}

void AppendUTF8(std::string& AOut, char32_t C) {
  if (C < 0x80) {
    AOut += static_cast<char>(C);
  } else if (C < 0x800) {
    AOut += static_cast<char>(0xC0 | (C >> 6));
    AOut += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    AOut += static_cast<char>(0xE0 | (C >> 12));
    AOut += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    AOut += static_cast<char>(0x80 | (C & 0x3F));
  }
}

}  // namespace

std::string LowerCaseText(std::string_view AText) {
  std::string Out;
  Out.reserve(AText.size());
  for (size_t I = 0; I < AText.size();) {
    auto B0 = static_cast<unsigned char>(AText[I]);
    // Two-byte sequences cover every letter that has a case here.
    if (B0 >= 0xC2 && B0 <= 0xDF && I + 1 < AText.size() && (static_cast<unsigned char>(AText[I + 1]) & 0xC0) == 0x80) {
      char32_t C = ((B0 & 0x1F) << 6) | (static_cast<unsigned char>(AText[I + 1]) & 0x3F);
      AppendUTF8(Out, LowerCodePoint(C));
      I += 2;
    } else {
      Out += static_cast<char>(B0 < 0x80 ? LowerCodePoint(B0) : B0);
      ++I;
    }
  }
  return Out;
}

bool SameText(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;  // case pairs here have equal lengths in UTF-8
  // Plain ASCII compares in place; only other letters need the full folding.
  for (size_t I = 0; I < A.size(); ++I) {
    auto CA = static_cast<unsigned char>(A[I]), CB = static_cast<unsigned char>(B[I]);
    if ((CA | CB) >= 0x80) return LowerCaseText(A.substr(I)) == LowerCaseText(B.substr(I));
    if (CA != CB && static_cast<char32_t>(LowerCodePoint(CA)) != LowerCodePoint(CB)) return false;
  }
  return true;
}

}  // namespace vlx
