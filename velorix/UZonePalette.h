// The thirteen colours the chart gives zones that have none. Colours are kept as the document
// stores them, 0x00BBGGRR (red in the low byte); -1 and 0 mean "no colour".
#pragma once

#include <bitset>
#include <cstdint>

namespace vlx {

class TZonePalette {
public:
  static constexpr int Count = 13;
  // Colour of palette index 1..Count; 0 for any other index.
  static int32_t Color(int AIndex);
  // Palette index of AColor, or 0 when it is not a palette colour.
  static int IndexOf(int32_t AColor);
  // A colour the document uses as "none".
  static bool IsNoColor(int32_t AColor) { return AColor == -1 || AColor == 0; }

  void Clear() { FUsed.reset(); }
  // Marks the palette entry of AColor used (colours outside the palette mark nothing).
  void MarkUsed(int32_t AColor);
  // Gives the entry of AColor back.
  void Free(int32_t AColor);
  bool Used(int AIndex) const { return AIndex >= 1 && AIndex <= Count && FUsed[size_t(AIndex - 1)]; }
  // The first unused palette colour, now marked used; with all used the set starts again with red
  // alone.
  int32_t NewZoneColor();

private:
  std::bitset<Count> FUsed;
};

// The caption height a zone is shown with: above 100 -> 90, below 0 or not a number -> 10.
double ShownVertPos(double AVertPos);

}  // namespace vlx
