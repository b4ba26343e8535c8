// An ordered list of text lines, the value type of string-list properties.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vlx {

class TStringList {
public:
  TStringList() = default;

  int Count() const { return static_cast<int>(FLines.size()); }
  const std::string& operator[](int Index) const { return FLines.at(static_cast<size_t>(Index)); }
  std::string& operator[](int Index) { return FLines.at(static_cast<size_t>(Index)); }
  void Add(std::string ALine) { FLines.push_back(std::move(ALine)); }
  void Clear() { FLines.clear(); }
  const std::vector<std::string>& Lines() const { return FLines; }
  void Assign(const TStringList& ASource) { FLines = ASource.FLines; }

  // Every line followed by CR LF; empty for an empty list.
  std::string Text() const;
  // Splits at CR LF, LF or CR; a final line break does not start another line.
  void SetText(std::string_view AText);

  bool operator==(const TStringList& AOther) const = default;

private:
  std::vector<std::string> FLines;
};

}  // namespace vlx
