/*
 * Turns arguments into text and substitutes them into a format string. A running index advances
 * past each placeholder, and an indexed placeholder resets it.
 */
#include "UFormat.h"

#include <charconv>
#include <cctype>

namespace vlx {

std::string FormatArg(double AValue) {
  char Buf[64];
  // std::to_chars writes the shortest text that reads back to the same double.
  auto Res = std::to_chars(Buf, Buf + sizeof Buf, AValue);
  return std::string(Buf, Res.ptr);
}

std::string FormatArgs(std::string_view AFormat, const std::vector<std::string>& AArgs) {
  std::string Out;
  Out.reserve(AFormat.size() + 16);
  size_t Next = 0;
  for (size_t I = 0; I < AFormat.size(); ++I) {
    char C = AFormat[I];
    // A '%' as the last character is copied as it stands.
    if (C != '%' || I + 1 >= AFormat.size()) {
      Out += C;
      continue;
    }
    if (AFormat[I + 1] == '%') {
      Out += '%';
      ++I;
      continue;
    }
    size_t J = I + 1;
    size_t Index = Next;
    size_t DigitsEnd = J;
    while (DigitsEnd < AFormat.size() && std::isdigit(static_cast<unsigned char>(AFormat[DigitsEnd]))) ++DigitsEnd;
    // Digits count as an index only when a colon follows. In "%5d" the check below sees '5'
    // instead of a letter, so the text is kept.
    if (DigitsEnd > J && DigitsEnd < AFormat.size() && AFormat[DigitsEnd] == ':') {
      Index = std::stoul(std::string(AFormat.substr(J, DigitsEnd - J)));
      J = DigitsEnd + 1;
    }
    if (J < AFormat.size() && std::isalpha(static_cast<unsigned char>(AFormat[J]))) {
      if (Index < AArgs.size()) Out += AArgs[Index];
      Next = Index + 1;
      I = J;
    } else {
      Out += C;  // not a placeholder: keep the text as it stands
    }
  }
  return Out;
}

}  // namespace vlx
