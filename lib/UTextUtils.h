// Text comparison as names are compared: without regard to letter case, for Latin and Cyrillic
// letters in UTF-8 (names come from instruments that write Cyrillic).
#pragma once

#include <string>
#include <string_view>

namespace vlx {

// Lower case of ASCII, Latin-1 and Cyrillic letters; every other byte sequence stays as it is.
std::string LowerCaseText(std::string_view AText);
bool SameText(std::string_view A, std::string_view B);

}  // namespace vlx
