// Single-byte code pages of older documents and instrument archives, converted to UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vlx {

// Windows-1251 (Cyrillic), the code page of the instrument archives and of older documents.
std::string Cp1251ToUtf8(std::string_view AText);
// Characters with no place in Windows-1251 become '?'.
std::string Utf8ToCp1251(std::string_view AText);

}  // namespace vlx
