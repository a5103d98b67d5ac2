// Invariants and hand-checked entries of the preview engine's tables.

#include <gtest/gtest.h>

#include "devices/effects/preview_tables.h"

namespace effects {
namespace {

// BrightnessLevels and BlinkPeriods share one 0-4 index. A higher index gives a larger level and a
// shorter period, counted in kBlinkUnitMs units. For example, index 3 gives level 195 and period
// 2.
TEST(PreviewTables, BrightnessLevelsPaletteAndBlinkPeriods) {
  EXPECT_EQ(BrightnessLevels, (std::array<uint8_t, 5>{0, 80, 135, 195, 255}));
  EXPECT_EQ(BlinkPeriods, (std::array<uint8_t, 5>{8, 6, 4, 2, 1}));
  EXPECT_EQ(kBlinkUnitMs, 200u);
  EXPECT_EQ(Palette[0], (Rgb{0, 255, 180}));
  EXPECT_EQ(Palette[1], (Rgb{0, 255, 0}));
  EXPECT_EQ(Palette[2], (Rgb{255, 255, 255}));
  EXPECT_EQ(Palette[3], (Rgb{255, 0, 0}));
}

// BreathCurve holds 128 entries. It rises strictly over the first 64, and entry i equals entry 127
// - i. For example, 40 and 87 both hold 114, and 63 and 64 both hold the peak of 255.
TEST(PreviewTables, BreathCurveRisesThenFallsSymmetrically) {
  EXPECT_EQ(BreathCurve[0], 0);
  EXPECT_EQ(BreathCurve[10], 10);
  EXPECT_EQ(BreathCurve[11], 12);
  EXPECT_EQ(BreathCurve[40], 114);
  EXPECT_EQ(BreathCurve[63], 255);
  EXPECT_EQ(BreathCurve[64], 255);
  EXPECT_EQ(BreathCurve[87], 114);
  EXPECT_EQ(BreathCurve[126], 1);
  EXPECT_EQ(BreathCurve[127], 0);
  for (size_t i = 0; i < 64; ++i) {
    EXPECT_EQ(BreathCurve[i], BreathCurve[127 - i]) << i;
    if (i > 0) {
      EXPECT_LT(BreathCurve[i - 1], BreathCurve[i]) << i;
    }
  }
}

// Curve96 is the 96-entry slice of BreathCurve starting at index 16, so it never drops below 22.
// For example, Curve96[0] is BreathCurve[16] = 22, and Curve96[24] is BreathCurve[40] = 114. It
// mirrors about its middle, just as BreathCurve does.
TEST(PreviewTables, WaveCurveIsTheUpperBreathingCurve) {
  EXPECT_EQ(Curve96[0], 22);
  EXPECT_EQ(Curve96[1], 24);
  EXPECT_EQ(Curve96[24], 114);
  EXPECT_EQ(Curve96[47], 255);
  EXPECT_EQ(Curve96[48], 255);
  EXPECT_EQ(Curve96[94], 24);
  EXPECT_EQ(Curve96[95], 22);
  for (size_t i = 0; i < 48; ++i) {
    EXPECT_EQ(Curve96[i], BreathCurve[16 + i]) << i;
    EXPECT_EQ(Curve96[95 - i], Curve96[i]) << i;
  }
}

struct WheelCase {
  size_t hue;
  Rgb color;
};

// Each case sits at the start or end of a run where one channel holds 255 and another moves. Hues
// 0-31 keep red at 255 while green rises to 255. From 32, red falls while green stays full.
// Entries 192 and 255 lie past the 192 hues and equal hues 0 and 63.
TEST(PreviewTables, HueWheelRunBoundaries) {
  const WheelCase cases[] = {
      {0, {255, 1, 0}},    {16, {255, 81, 0}},  {31, {255, 255, 0}}, {32, {248, 255, 0}},
      {63, {0, 255, 0}},   {64, {0, 255, 1}},   {95, {0, 255, 255}}, {96, {0, 248, 255}},
      {100, {0, 194, 255}}, {127, {0, 0, 255}}, {128, {1, 0, 255}},  {159, {255, 0, 255}},
      {160, {255, 0, 248}}, {191, {255, 0, 0}}, {192, {255, 1, 0}},  {255, {0, 255, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(HueWheel[c.hue], c.color) << "hue " << c.hue;
}

// Every entry, tail included, must have at least one channel at 255 and at least one at 0.
TEST(PreviewTables, HueWheelEveryColourIsSaturatedAndTheTailRepeatsTheStart) {
  for (size_t h = 0; h < HueWheel.size(); ++h) {
    const Rgb c = HueWheel[h];
    const int full = (c.red == 255) + (c.green == 255) + (c.blue == 255);
    const int dark = (c.red == 0) + (c.green == 0) + (c.blue == 0);
    EXPECT_GE(full, 1) << h;
    EXPECT_GE(dark, 1) << h;
  }
  // An index h at or past kWheelHues must read the same colour as h - kWheelHues.
  for (size_t h = kWheelHues; h < HueWheel.size(); ++h) EXPECT_EQ(HueWheel[h], HueWheel[h - kWheelHues]) << h;
  // No two neighbouring hues of the 192 are equal: the wheel never stalls.
  for (size_t h = 1; h < kWheelHues; ++h) EXPECT_NE(HueWheel[h], HueWheel[h - 1]) << h;
}

// The base wave's LED count must fit inside the wave cell buffer.
TEST(PreviewTables, BufferSizes) {
  EXPECT_EQ(kFadeLevelCount, 170u);
  EXPECT_EQ(kWaveCellCount, 23u);
  EXPECT_EQ(kBaseWaveLeds, 9u);
  EXPECT_LE(kBaseWaveLeds, kWaveCellCount);
}

}  // namespace
}  // namespace effects
