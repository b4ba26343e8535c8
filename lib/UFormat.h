// Message formatting with the placeholders the system's message texts use.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vlx {

// Placeholders: %s, %d, %u, %x, %g and the indexed form %N:s (argument N, counting from 0; the
// following plain placeholders continue from N+1); %% is a percent sign. Every argument is turned
// into text first, so the type letter only documents intent. A missing argument leaves nothing.
std::string FormatArgs(std::string_view AFormat, const std::vector<std::string>& AArgs);

inline std::string FormatArg(std::string_view AValue) { return std::string(AValue); }
inline std::string FormatArg(const char* AValue) { return AValue ? std::string(AValue) : std::string(); }
inline std::string FormatArg(const std::string& AValue) { return AValue; }
template <std::integral T>
std::string FormatArg(T AValue) { return std::to_string(AValue); }
std::string FormatArg(double AValue);

template <typename... Args>
std::string Format(std::string_view AFormat, const Args&... AArgs) {
  return FormatArgs(AFormat, std::vector<std::string>{FormatArg(AArgs)...});
}

}  // namespace vlx
