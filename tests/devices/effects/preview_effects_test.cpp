// The cyclic counter and the first frames of the seven base effects.
// Expected entries are worked out by hand from the tables.

#include <gtest/gtest.h>

#include <vector>

#include "devices/effects/preview_effects.h"

namespace effects {
namespace {

struct StepValueCase {
  int direction;
  uint8_t limit;
  uint8_t value;
  uint8_t step;
  uint8_t expected;
};

// Counting up wraps to 0 once value + step reaches the limit. Counting down wraps to limit - step
// once it would go below 0. For example, (0, 192, 3, 16) gives 176, and 250 + 10 is compared with
// 255 as 260, not as the byte 4.
TEST(StepValue, CountsAndWrapsBothWays) {
  const StepValueCase cases[] = {
      {1, 128, 127, 1, 0},    // reaching the limit wraps to 0
      {0, 128, 0, 1, 127},    // going below 0 wraps to limit - step
      {1, 128, 0, 1, 1},
      {0, 128, 5, 1, 4},
      {7, 128, 10, 1, 11},    // any non-zero direction counts up
      {1, 192, 175, 16, 191},
      {1, 192, 176, 16, 0},
      {0, 192, 16, 16, 0},
      {0, 192, 3, 16, 176},   // limit - step, not limit - (step - value)
      {1, 255, 250, 10, 0},   // the sum is not cut to a byte before the test
      {1, 4, 3, 1, 0},
      {0, 4, 0, 1, 3},
      {0, 3, 0, 16, 0},       // a step larger than the limit stops at 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StepValue(c.direction, c.limit, c.value, c.step), c.expected)
        << "StepValue(" << c.direction << ", " << int{c.limit} << ", " << int{c.value} << ", " << int{c.step} << ")";
  }
}

// Red is the low byte, then green and blue, and the fourth field is the top byte: {0x0A, 0x14,
// 0x1E, 0x3C} gives 0x3C1E140A.
TEST(LedEntry, WordFormHasRedInTheLowByte) {
  EXPECT_EQ(ToWord({0x0A, 0x14, 0x1E, 0x3C}), 0x3C1E140Au);
  EXPECT_EQ(FromWord(0x500001FFu), (LedEntry{0xFF, 0x01, 0x00, 0x50}));
}

// Three LEDs are enough to show that every effect fills the frame uniformly.
constexpr size_t kLeds = 3;

std::vector<LedEntry> Uniform(LedEntry e) { return std::vector<LedEntry>(kLeds, e); }

// The fixed colour {10, 20, 30} is distinct from any hue on the wheel, so a frame shows which
// source gave its colour.
PreviewState Settings(uint8_t level, uint8_t direction, uint8_t colorful) {
  PreviewState s;
  s.brightnessLevel = level;
  s.direction = direction;
  s.colorful = colorful;
  s.color = {10, 20, 30};
  return s;
}

// The step advances by one and the fourth field is the curve value scaled by the level: 255 at
// level 4 and 135 at level 2, over 256. Without `colorful`, the hue index stays 0.
TEST(StepBreathCycle, FixedColourFollowsTheCurve) {
  PreviewState s = Settings(4, 1, 0);
  s.step = 39;
  std::vector<LedEntry> frame(kLeds);
  StepBreathCycle(s, frame);
  EXPECT_EQ(s.step, 40);
  EXPECT_EQ(frame, Uniform({10, 20, 30, 113}));  // 114 * 255 / 256
  StepBreathCycle(s, frame);
  EXPECT_EQ(frame, Uniform({10, 20, 30, 118}));  // 119 * 255 / 256
  s.brightnessLevel = 2;
  StepBreathCycle(s, frame);
  EXPECT_EQ(frame, Uniform({10, 20, 30, 65}));  // 124 * 135 / 256
  EXPECT_EQ(s.colorIndex, 0);
}

// Going from step 126 to 127 leaves the hue at 0 with a curve value of 0. Only the wrap from 127
// to 0 moves the hue index by 16, which gives {255, 81, 0}.
TEST(StepBreathCycle, ColourfulChangesHueOnlyWhenTheStepWrapsToZero) {
  PreviewState s = Settings(4, 1, 1);
  s.step = 126;
  std::vector<LedEntry> frame(kLeds);
  StepBreathCycle(s, frame);
  EXPECT_EQ(s.colorIndex, 0);
  EXPECT_EQ(frame, Uniform({255, 1, 0, 0}));  // step 127: curve 1 -> 0
  StepBreathCycle(s, frame);
  EXPECT_EQ(s.step, 0);
  EXPECT_EQ(s.colorIndex, 16);
  EXPECT_EQ(frame, Uniform({255, 81, 0, 0}));
  s.step = 10;
  StepBreathCycle(s, frame);
  EXPECT_EQ(s.colorIndex, 16);
  EXPECT_EQ(frame, Uniform({255, 81, 0, 11}));  // curve[11] = 12 -> 12 * 255 / 256
}

// Counting down, the hue moves when the step reaches 0: 176 becomes 192, and 192 is kept since it
// is not above 192. Going from 0 to 127 leaves the hue alone. At the next wrap, 192 + 16 = 208 is
// above 192, so the hue returns to 0.
TEST(StepBreathCycle, CountingDownTheHueIndexPassesTheWheelEndThenWraps) {
  PreviewState s = Settings(4, 0, 1);
  s.step = 1;
  s.colorIndex = 176;
  std::vector<LedEntry> frame(kLeds);
  StepBreathCycle(s, frame);
  EXPECT_EQ(s.step, 0);
  EXPECT_EQ(s.colorIndex, 192);  // not above 192 yet: hue 192 is hue 0 again
  EXPECT_EQ(frame, Uniform({255, 1, 0, 0}));
  StepBreathCycle(s, frame);
  EXPECT_EQ(s.step, 127);
  EXPECT_EQ(s.colorIndex, 192);
  s.step = 1;
  StepBreathCycle(s, frame);
  EXPECT_EQ(s.colorIndex, 0);  // 208 is above 192
}

// The palette index moves when the step wraps from 127 to 0, whether or not `colorful` is set.
// Level 3 scales by 195, and index 3 wraps to 0, which is {0, 255, 180}.
TEST(StepBreathPalette, AdvancesThroughTheFourColoursWhateverTheColourfulFlag) {
  for (uint8_t colorful : {0, 1}) {
    PreviewState s = Settings(3, 1, colorful);
    s.step = 127;
    std::vector<LedEntry> frame(kLeds);
    StepBreathPalette(s, frame);
    EXPECT_EQ(s.colorIndex, 1);
    EXPECT_EQ(frame, Uniform({0, 255, 0, 0}));
    s.step = 49;
    StepBreathPalette(s, frame);
    EXPECT_EQ(frame, Uniform({0, 255, 0, 129}));  // curve[50] = 170 -> 170 * 195 / 256
    s.colorIndex = 3;
    s.step = 127;
    StepBreathPalette(s, frame);
    EXPECT_EQ(s.colorIndex, 0);
    EXPECT_EQ(frame, Uniform({0, 255, 180, 0}));
  }
}

// A hue index of 176 is outside the four-colour palette, so the palette restarts at colour 0 on
// the very next step.
TEST(StepBreathPalette, AHueIndexLeftByAnotherEffectStartsThePaletteOver) {
  PreviewState s = Settings(3, 1, 1);
  s.colorIndex = 176;
  s.step = 49;
  std::vector<LedEntry> frame(kLeds);
  StepBreathPalette(s, frame);
  EXPECT_EQ(s.colorIndex, 0);
  EXPECT_EQ(frame, Uniform({0, 255, 180, 129}));
}

// Level 1 gives 80 in the fourth field. With `colorful` set, the colour comes from `colorIndex`
// 100, not the fixed colour.
TEST(StepStatic, ColourAtTheLevel) {
  std::vector<LedEntry> frame(kLeds);
  PreviewState s = Settings(1, 1, 0);
  StepStatic(s, frame);
  EXPECT_EQ(frame, Uniform({10, 20, 30, 80}));
  s.colorful = 1;
  s.colorIndex = 100;
  StepStatic(s, frame);
  EXPECT_EQ(frame, Uniform({0, 194, 255, 80}));
  s.brightnessLevel = 9;  // out of range acts as the top level
  StepStatic(s, frame);
  EXPECT_EQ(frame, Uniform({0, 194, 255, 255}));
}

// Counting up from step 0 gives the hue at step 1. Step 191 wraps to 0 because the wheel has 192
// places. Counting down from 0 goes to 191.
TEST(StepColorCycle, WalksTheWheelInTheDirection) {
  for (uint8_t colorful : {0, 1}) {
    std::vector<LedEntry> frame(kLeds);
    PreviewState up = Settings(1, 1, colorful);
    StepColorCycle(up, frame);
    EXPECT_EQ(frame, Uniform({255, 3, 0, 80}));
    up.step = 191;
    StepColorCycle(up, frame);
    EXPECT_EQ(up.step, 0);
    EXPECT_EQ(ToWord(frame[0]), 0x500001FFu);

    PreviewState down = Settings(4, 0, colorful);
    StepColorCycle(down, frame);
    EXPECT_EQ(down.step, 191);
    EXPECT_EQ(frame, Uniform({255, 0, 0, 255}));
    StepColorCycle(down, frame);
    EXPECT_EQ(frame, Uniform({255, 0, 2, 255}));  // hue 190: falling ramp's 30th value
  }
}

// Speed 0 gives a period of 1600 ms. Before the period has passed, the light stays off and the
// frame is zeroed. Each toggle adds 16 to the step, and the colourful hue follows the step: step
// 16 gives {255, 81, 0}.
TEST(StepBlinkCycle, TogglesWhenThePeriodHasPassed) {
  for (uint8_t colorful : {0, 1}) {
    PreviewState s = Settings(4, 1, colorful);
    s.speed = 0;  // 8 x 200 ms
    std::vector<LedEntry> frame(kLeds, LedEntry{9, 9, 9, 9});
    StepBlinkCycle(s, frame, 1599);
    EXPECT_FALSE(s.blinkOn);
    EXPECT_EQ(frame, Uniform({}));
    StepBlinkCycle(s, frame, 1600);
    EXPECT_TRUE(s.blinkOn);
    EXPECT_EQ(s.step, 16);
    const LedEntry on = colorful ? LedEntry{255, 81, 0, 255} : LedEntry{10, 20, 30, 255};
    EXPECT_EQ(frame, Uniform(on));
    StepBlinkCycle(s, frame, 3199);
    EXPECT_EQ(frame, Uniform(on));
    StepBlinkCycle(s, frame, 3200);
    EXPECT_FALSE(s.blinkOn);
    EXPECT_EQ(s.step, 32);
    EXPECT_EQ(frame, Uniform({}));
  }
}

// 176 + 16 = 192 wraps the step to 0. Speed 4 gives 200 ms, and speed 200 also toggles 200 ms
// later.
TEST(StepBlinkCycle, HueWrapsAtTheWheelEndAndFastSpeedsBlinkFaster) {
  PreviewState s = Settings(2, 1, 1);
  s.speed = 4;  // 1 x 200 ms
  s.step = 176;
  std::vector<LedEntry> frame(kLeds);
  StepBlinkCycle(s, frame, 200);
  EXPECT_EQ(s.step, 0);
  EXPECT_EQ(frame, Uniform({255, 1, 0, 135}));
  s.speed = 200;  // out of range acts as speed 4
  StepBlinkCycle(s, frame, 400);
  EXPECT_FALSE(s.blinkOn);
  EXPECT_EQ(s.step, 16);
}

// The elapsed time is an unsigned difference, so 0x00000007 - 0xFFFFFF00 = 0x107 = 263 ms, which
// is past the 200 ms period.
TEST(StepBlinkCycle, TheTickCountWrapDoesNotStopTheBlink) {
  PreviewState s = Settings(4, 1, 0);
  s.speed = 4;
  s.lastBlinkMs = 0xFFFFFF00u;
  std::vector<LedEntry> frame(kLeds);
  StepBlinkCycle(s, frame, 0x00000007u);  // 263 ms later
  EXPECT_TRUE(s.blinkOn);
}

// Speed 1 gives a period of 1200 ms. Turning on advances the palette position. Turning off from
// step 3 sets the position back to 0, so the next turn-on shows green again.
TEST(StepBlinkPalette, StepsThroughThePalette) {
  for (uint8_t colorful : {0, 1}) {
    PreviewState s = Settings(1, 1, colorful);
    s.speed = 1;  // 6 x 200 ms
    std::vector<LedEntry> frame(kLeds);
    StepBlinkPalette(s, frame, 1199);
    EXPECT_EQ(frame, Uniform({}));
    StepBlinkPalette(s, frame, 1200);
    EXPECT_EQ(s.step, 1);
    EXPECT_EQ(frame, Uniform({0, 255, 0, 80}));
    s.step = 3;
    StepBlinkPalette(s, frame, 2400);  // turns off, position 0
    EXPECT_EQ(frame, Uniform({}));
    StepBlinkPalette(s, frame, 3600);
    EXPECT_EQ(s.step, 1);
    EXPECT_EQ(frame, Uniform({0, 255, 0, 80}));
    s.step = 2;
    s.blinkOn = false;
    StepBlinkPalette(s, frame, 4800);
    EXPECT_EQ(frame, Uniform({255, 0, 0, 80}));
  }
}

// Step 150 is outside the palette, so it is reset to 0 at once. Colour 0 shows even though only 1
// ms of the period has passed.
TEST(StepBlinkPalette, AStepLeftByAnotherEffectStartsThePaletteOver) {
  PreviewState s = Settings(1, 1, 0);
  s.step = 150;
  s.blinkOn = true;
  s.lastBlinkMs = 1000;
  std::vector<LedEntry> frame(kLeds);
  StepBlinkPalette(s, frame, 1001);
  EXPECT_EQ(s.step, 0);
  EXPECT_EQ(frame, Uniform({0, 255, 180, 80}));
}

TEST(StepOff, EveryEntryZero) {
  std::vector<LedEntry> frame(kLeds, LedEntry{1, 2, 3, 4});
  StepOff(frame);
  EXPECT_EQ(frame, Uniform({}));
}

// Dispatching ColorCycle must match a direct `StepColorCycle` call on an equal copy of the state.
TEST(RunBaseEffect, PicksTheNamedStep) {
  PreviewState a = Settings(4, 1, 0);
  PreviewState b = a;
  std::vector<LedEntry> fa(kLeds), fb(kLeds);
  RunBaseEffect(BaseEffect::ColorCycle, a, fa, 0);
  StepColorCycle(b, fb);
  EXPECT_EQ(fa, fb);
  RunBaseEffect(BaseEffect::Off, a, fa, 0);
  EXPECT_EQ(fa, Uniform({}));
}

// `SetCount` returns true and clears the frame, records and states only when the count changes.
// Setting the same count keeps what was stored.
TEST(PreviewLeds, SetCountZeroesOnlyOnAChange) {
  PreviewLeds leds;
  EXPECT_TRUE(leds.SetCount(15));
  leds.frame[3] = {1, 2, 3, 4};
  leds.records[3].selectItem = 2;
  leds.states[3].step = 7;
  EXPECT_FALSE(leds.SetCount(15));
  EXPECT_EQ(leds.frame[3], (LedEntry{1, 2, 3, 4}));
  EXPECT_EQ(leds.records[3].selectItem, 2);
  EXPECT_TRUE(leds.SetCount(13));
  EXPECT_EQ(leds.Count(), 13u);
  ASSERT_EQ(leds.records.size(), 13u);
  ASSERT_EQ(leds.states.size(), 13u);
  EXPECT_EQ(leds.frame[3], LedEntry{});
  EXPECT_EQ(leds.records[3], LedRecord{});
  EXPECT_EQ(leds.states[3], LedEffectState{});
}

}  // namespace
}  // namespace effects
