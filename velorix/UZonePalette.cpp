/*
 * Keeps a fixed table of thirteen colours that are handed out to zones in table order, with a
 * bitset recording which entries are taken. Colours outside the table are ignored by the marking
 * calls.
 */
#include "UZonePalette.h"

#include <cmath>

namespace vlx {

namespace {

// Packs red into the low byte, the layout the document uses.
constexpr int32_t Rgb(int ARed, int AGreen, int ABlue) { return ARed | (AGreen << 8) | (ABlue << 16); }

constexpr int32_t PaletteColors[TZonePalette::Count] = {
    Rgb(255, 0, 0),     Rgb(0, 128, 0),   Rgb(255, 255, 0), Rgb(0, 0, 255),   Rgb(255, 0, 255),
    Rgb(0, 128, 128),   Rgb(0, 0, 128),   Rgb(128, 0, 0),   Rgb(0, 255, 0),   Rgb(128, 128, 0),
    Rgb(128, 0, 128),   Rgb(192, 192, 192), Rgb(0, 255, 255)};

}  // namespace

// Indices are 1-based, which leaves 0 free to mean "not a palette colour".
int32_t TZonePalette::Color(int AIndex) { return AIndex >= 1 && AIndex <= Count ? PaletteColors[AIndex - 1] : 0; }

int TZonePalette::IndexOf(int32_t AColor) {
  for (int I = 0; I < Count; ++I)
    if (PaletteColors[I] == AColor) return I + 1;
  return 0;
}

void TZonePalette::MarkUsed(int32_t AColor) {
  if (const int Index = IndexOf(AColor)) FUsed.set(size_t(Index - 1));
}

void TZonePalette::Free(int32_t AColor) {
  if (const int Index = IndexOf(AColor)) FUsed.reset(size_t(Index - 1));
}

int32_t TZonePalette::NewZoneColor() {
  for (int I = 0; I < Count; ++I)
    if (!FUsed[size_t(I)]) {
      FUsed.set(size_t(I));
      return PaletteColors[I];
    }
  // Every other mark is dropped, so colours still on zones can be handed out again.
  FUsed.reset();
  FUsed.set(0);
  return PaletteColors[0];
}

double ShownVertPos(double AVertPos) {
  // NaN must be tested on its own, since it fails both comparisons.
  if (std::isnan(AVertPos) || AVertPos < 0) return 10;
  if (AVertPos > 100) return 90;
  return AVertPos;
}

}  // namespace vlx
