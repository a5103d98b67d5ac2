// The headset's effect table and its own effects, values worked out by hand
// from the wheel, the breathing curve and the fade ladder.

#include "devices/headset/headset_effects.h"

#include <gtest/gtest.h>

#include <vector>

namespace headset {
namespace {

using effects::LedEntry;
using effects::PreviewState;

TEST(HeadsetEffects, ThresholdsBySpeedForEveryMode) {
  // The threshold depends only on the speed, the same for modes 0-8. A speed past 4, such as 200,
  // gives 1.
  const uint8_t expected[5] = {8, 6, 4, 2, 1};
  for (uint8_t mode = 0; mode <= 8; ++mode) {
    for (uint8_t speed = 0; speed <= 4; ++speed) EXPECT_EQ(StepThreshold(mode, speed), expected[speed]);
  }
  EXPECT_EQ(StepThreshold(0, 200), 1);
}

TEST(HeadsetEffects, CounterStepsOnTheThresholdPass) {
  StepCounter c;
  // Speed 0 gives threshold 8, so the first seven passes are false, the eighth true, and the count
  // then restarts. After Reset, speed 4's threshold of 1 makes every pass true.
  for (int i = 1; i < 8; ++i) EXPECT_FALSE(c.Pass(0, 0)) << i;
  EXPECT_TRUE(c.Pass(0, 0));
  EXPECT_FALSE(c.Pass(0, 0));
  c.Reset();
  EXPECT_TRUE(c.Pass(3, 4));
  EXPECT_TRUE(c.Pass(3, 4));
}

TEST(HeadsetEffects, Curve96RisesFrom22To255AndFallsBack) {
  EXPECT_EQ(Curve96[0], 22);
  EXPECT_EQ(Curve96[1], 24);
  EXPECT_EQ(Curve96[2], 27);
  EXPECT_EQ(Curve96[46], 248);
  EXPECT_EQ(Curve96[47], 255);
  EXPECT_EQ(Curve96[48], 255);
  EXPECT_EQ(Curve96[94], 24);
  EXPECT_EQ(Curve96[95], 22);
}

TEST(HeadsetEffects, ColourfulWaveSpreadsTheWheel16Apart) {
  // One step leaves step at 1. LED i takes wheel hue 2 + 16 x i, so LED 12 reads hue 194, which
  // the wheel's repeated tail makes equal to hue 2. Level 4 gives brightness 255.
  PreviewState s;
  s.mode = 0;
  s.colorful = 1;
  s.direction = 1;
  s.brightnessLevel = 4;
  std::vector<LedEntry> frame(13);
  StepWave(s, frame);
  EXPECT_EQ(s.step, 1);
  EXPECT_EQ(frame[0], (LedEntry{255, 5, 0, 255}));    // wheel 2
  EXPECT_EQ(frame[1], (LedEntry{255, 99, 0, 255}));   // wheel 18
  EXPECT_EQ(frame[2], (LedEntry{220, 255, 0, 255}));  // wheel 34
  EXPECT_EQ(frame[12], (LedEntry{255, 5, 0, 255}));   // wheel 194 = 2
}

TEST(HeadsetEffects, SingleColourWaveRunsOverCurve96InStepsOfThree) {
  // Forward motion moves step by 3 from 0 to 3. Backward motion wraps over the 96 entries from 0
  // to 93. Brightness is the level value times the curve value divided by 256, truncated: 135 x 30
  // = 4050, and 4050 / 256 = 15.8, giving 15.
  PreviewState s;
  s.mode = 0;
  s.color = {0, 0, 255};
  s.brightnessLevel = 2;  // 135
  s.direction = 1;
  std::vector<LedEntry> frame(13);
  StepWave(s, frame);
  EXPECT_EQ(s.step, 3);
  EXPECT_EQ(frame[0], (LedEntry{0, 0, 255, 15}));  // 135 x 30 / 256
  EXPECT_EQ(frame[1], (LedEntry{0, 0, 255, 34}));  // 135 x 65 / 256
  PreviewState back;
  back.color = {0, 0, 255};
  back.brightnessLevel = 2;
  back.direction = 0;
  StepWave(back, frame);
  EXPECT_EQ(back.step, 93);
  EXPECT_EQ(frame[0].brightness, 14);  // 135 x 27 / 256
}

TEST(HeadsetEffects, ChaseLightsOneLedThatFadesAndMovesEverySecondStep) {
  // The lit LED shows 255 x 255 / 256 = 254 and moves one cell every second step. The cell it
  // leaves fades by 40 per step: 215 gives 214, then 175 gives 174.
  PreviewState s;
  s.mode = 6;
  s.color = {255, 0, 0};
  s.brightnessLevel = 4;
  std::vector<LedEntry> frame(13);
  StepChaseWheel(s, frame);
  EXPECT_EQ(frame[0], (LedEntry{255, 0, 0, 254}));  // 255 x 255 / 256
  for (size_t i = 1; i < 13; ++i) EXPECT_EQ(frame[i].brightness, 0) << i;
  StepChaseWheel(s, frame);
  EXPECT_EQ(frame[0].brightness, 254);  // still on its cell
  StepChaseWheel(s, frame);
  EXPECT_EQ(frame[1].brightness, 254);  // moved on
  EXPECT_EQ(frame[0].brightness, 214);  // fading: 255 x 215 / 256
  StepChaseWheel(s, frame);
  EXPECT_EQ(frame[0].brightness, 174);  // 255 x 175 / 256
}

TEST(HeadsetEffects, PairChaseLightsTwoLedsTogether) {
  // Two neighbouring LEDs share the colour of wheel hue 0. After two more steps the pair has moved
  // on to LEDs 2 and 3.
  PreviewState s;
  s.mode = 7;
  s.colorful = 1;
  s.brightnessLevel = 4;
  std::vector<LedEntry> frame(13);
  StepChasePairs(s, frame);
  EXPECT_EQ(frame[0], (LedEntry{255, 1, 0, 254}));  // wheel 0
  EXPECT_EQ(frame[1], frame[0]);
  EXPECT_EQ(frame[2].brightness, 0);
  StepChasePairs(s, frame);
  StepChasePairs(s, frame);
  EXPECT_EQ(frame[2].brightness, 254);
  EXPECT_EQ(frame[3].brightness, 254);
  EXPECT_EQ(frame[2].red, frame[3].red);
}

TEST(HeadsetEffects, ModeFiveAndUnknownModesTurnTheLedsOff) {
  // Mode 5 and modes past 7 overwrite every entry, even prefilled ones, with all zeros.
  for (uint8_t mode : {5, 8, 9, 200}) {
    PreviewState s;
    s.mode = mode;
    s.brightnessLevel = 4;
    s.color = {255, 255, 255};
    std::vector<LedEntry> frame(13, {1, 2, 3, 4});
    StepHeadsetEffect(s, frame, 0);
    for (const LedEntry& e : frame) EXPECT_EQ(e, (LedEntry{})) << int{mode};
  }
}

TEST(HeadsetEffects, StaticModeShowsTheColourAtTheLevel) {
  // Static mode 3 keeps the colour as set and takes brightness 80 from level 1.
  PreviewState s;
  s.mode = 3;
  s.brightnessLevel = 1;
  s.color = {10, 20, 30};
  std::vector<LedEntry> frame(13);
  StepHeadsetEffect(s, frame, 0);
  for (const LedEntry& e : frame) EXPECT_EQ(e, (LedEntry{10, 20, 30, 80}));
}

}  // namespace
}  // namespace headset
