/*
 * Tests the zone palette. NewZoneColor hands out the first colour not marked used and marks it.
 * MarkUsed and Free set and clear marks by colour value. ShownVertPos holds a stored caption
 * height inside the band.
 */
#include "UZonePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vlx {
namespace {

TEST(ZonePaletteTest, FourteenZonesWithoutColourGoRoundThePaletteOnce) {
  TZonePalette Palette;
  std::vector<int32_t> Given;
  // Thirteen distinct colours come out before the fourteenth call wraps to the first.
  for (int I = 0; I < 14; ++I) Given.push_back(Palette.NewZoneColor());
  const std::vector<int32_t> Expected = {255,      32768,   65535, 16711680, 16711935, 8421376,  8388608,
                                         128,      65280,   32896, 8388736,  12632256, 16776960, 255};
  EXPECT_EQ(Given, Expected);
  // After the wrap only red counts as used: the next zone gets green again.
  for (int I = 2; I <= TZonePalette::Count; ++I) EXPECT_FALSE(Palette.Used(I)) << I;
  EXPECT_TRUE(Palette.Used(1));
  EXPECT_EQ(Palette.NewZoneColor(), 32768);
}

TEST(ZonePaletteTest, UsedAndFreedColoursAreSkippedAndGivenBack) {
  TZonePalette Palette;
  Palette.MarkUsed(255);       // red: index 1
  Palette.MarkUsed(65535);     // yellow: index 3
  Palette.MarkUsed(0x123456);  // not a palette colour: marks nothing
  EXPECT_EQ(Palette.NewZoneColor(), 32768);
  EXPECT_EQ(Palette.NewZoneColor(), 16711680);
  Palette.Free(255);
  EXPECT_EQ(Palette.NewZoneColor(), 255);
  Palette.Clear();
  EXPECT_EQ(Palette.NewZoneColor(), 255);
  // A value outside the palette has index 0, and Color gives 0 for indexes 0 and 14.
  EXPECT_EQ(TZonePalette::IndexOf(0x123456), 0);
  EXPECT_EQ(TZonePalette::Color(0), 0);
  EXPECT_EQ(TZonePalette::Color(14), 0);
  // Both -1 and 0 count as no colour.
  EXPECT_TRUE(TZonePalette::IsNoColor(-1));
  EXPECT_TRUE(TZonePalette::IsNoColor(0));
  EXPECT_FALSE(TZonePalette::IsNoColor(255));
}

TEST(ZonePaletteTest, CaptionHeightIsKeptInsideTheBand) {
  const struct {
    double Stored, Shown;
  } Cases[] = {{150, 90}, {100, 100}, {50, 50}, {0, 0}, {-5, 10}, {NAN, 10}, {INFINITY, 90}, {-INFINITY, 10}};
  for (const auto& C : Cases) EXPECT_EQ(ShownVertPos(C.Stored), C.Shown) << C.Stored;
}

}  // namespace
}  // namespace vlx
