/*
 * Converts between the line list and a single text, joining each line with a CR LF after it and
 * splitting at any line break.
 */
#include "UStringList.h"

namespace vlx {

std::string TStringList::Text() const {
  std::string Out;
  for (const auto& L : FLines) {
    Out += L;
    Out += "\r\n";
  }
  return Out;
}

void TStringList::SetText(std::string_view AText) {
  FLines.clear();
  size_t Start = 0;
  size_t I = 0;
  while (I < AText.size()) {
    char C = AText[I];
    if (C == '\r' || C == '\n') {
      FLines.emplace_back(AText.substr(Start, I - Start));
      // A CR LF pair counts as one break, while a lone CR or LF each ends a line. For example,
      // "a\n\nb" gives "a", "", "b".
      if (C == '\r' && I + 1 < AText.size() && AText[I + 1] == '\n') ++I;
      Start = I + 1;
    }
    ++I;
  }
  // Text after the last break becomes a final line, so "a\n" yields only "a".
  if (Start < AText.size()) FLines.emplace_back(AText.substr(Start));
}

}  // namespace vlx
