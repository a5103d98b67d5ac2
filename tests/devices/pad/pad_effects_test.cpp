// The pad's own effects (wave, ripples on LED pairs and on single LEDs) and
// the per-LED record effects, with the expected frames worked out by hand
// from the colour wheel, the wave curve and the fade ladder.

#include <gtest/gtest.h>

#include <vector>

#include "devices/effects/led_record_effects.h"
#include "devices/pad/pad_effects.h"

namespace {

using effects::LedEntry;
using effects::LedRecord;
using effects::PreviewState;

// Sets mode, level, direction, colour flag and colour before SeedEffectBuffers runs, so the
// seeding sees the final state; the ripple checks below start from the cell this seeding places.
PreviewState State(uint8_t mode, uint8_t level, uint8_t direction, bool colourful, effects::Rgb colour = {10, 20, 30}) {
  PreviewState s;
  s.mode = mode;
  s.brightnessLevel = level;
  s.direction = direction;
  s.colorful = colourful ? 1 : 0;
  s.color = colour;
  pad::SeedEffectBuffers(s);
  return s;
}

// Colourful wave in direction 1: one call moves the step from 0 to 1, and LED i shows hue 2 + 7i,
// so LED 14 lands on 2 + 98 = 100.
TEST(PadEffects, WaveRunsRoundTheLedsSevenHuesApart) {
  std::vector<LedEntry> frame(15);
  PreviewState s = State(0, 4, 1, true);
  pad::StepWave(s, frame);
  EXPECT_EQ(s.step, 1);
  EXPECT_EQ(frame[0], (LedEntry{255, 5, 0, 255}));    // hue 2
  EXPECT_EQ(frame[1], (LedEntry{255, 32, 0, 255}));   // hue 9
  EXPECT_EQ(frame[14], (LedEntry{0, 194, 255, 255}));  // hue 100

  // Fixed colour, counting down from 0: step 95; LED i at curve (7i) mod 96.
  PreviewState f = State(0, 2, 0, false);
  pad::StepWave(f, frame);
  EXPECT_EQ(f.step, 95);
  // Brightness is truncated, not rounded: 22 x 135 / 256 is 11.6 and gives 11.
  EXPECT_EQ(frame[0], (LedEntry{10, 20, 30, 11}));   // 22 x 135 / 256
  EXPECT_EQ(frame[1], (LedEntry{10, 20, 30, 22}));   // 42 x 135 / 256
  // LED 14 reads curve entry 7 x 14 = 98, which is 2 mod 96; 27 x 135 / 256 = 14.2 gives 14.
  EXPECT_EQ(frame[14], (LedEntry{10, 20, 30, 14}));  // curve[2] = 27
}

// Both directions with both colour settings run 300 steps, checking after each that LED 0 keeps
// its marker and that the two LEDs of every pair match.
TEST(PadEffects, RippleOnPairsLightsFacingLedsAndNeverLedZero) {
  for (uint8_t direction : {0, 1}) {
    for (bool colourful : {false, true}) {
      SCOPED_TRACE(testing::Message() << "direction " << int{direction} << " colourful " << colourful);
      // The marker shows that LED 0 is never written at all, not merely written dark.
      std::vector<LedEntry> frame(15, LedEntry{1, 2, 3, 4});
      PreviewState s = State(7, 4, direction, colourful);
      uint32_t pass = 0;
      for (int i = 0; i < 300; ++i) {
        pad::StepRipplePairs(s, frame, pass);
        ASSERT_EQ(frame[0], (LedEntry{1, 2, 3, 4})) << "step " << i;
        for (size_t g = 0; g < pad::kPairCount; ++g) {
          ASSERT_EQ(frame[pad::PairFirst(g)], frame[pad::PairSecond(g)]) << "pair " << g << " step " << i;
        }
      }
    }
  }
  // The seeded cell lights pair 0 (LEDs 1 and 14) on the second step:
  // fade 255, one rung down the ladder to 215, x 255 / 256 = 214.
  std::vector<LedEntry> frame(15);
  PreviewState s = State(7, 4, 0, false);
  uint32_t pass = 0;
  pad::StepRipplePairs(s, frame, pass);
  // The first step leaves pair 0 dark; the seeded cell shows only from the second step on.
  EXPECT_EQ(frame[1].brightness, 0);
  pad::StepRipplePairs(s, frame, pass);
  EXPECT_EQ(frame[1], (LedEntry{10, 20, 30, 214}));
  EXPECT_EQ(frame[14], (LedEntry{10, 20, 30, 214}));
  EXPECT_EQ(frame[2].brightness, 0);
  // Direction 0 carries the cell towards the end: pair 1 (LEDs 2 and 13) next.
  pad::StepRipplePairs(s, frame, pass);
  pad::StepRipplePairs(s, frame, pass);
  // Pair 1 reaches the same 214 at the fourth step, two steps after pair 0.
  EXPECT_EQ(frame[2], (LedEntry{10, 20, 30, 214}));
  EXPECT_EQ(frame[13], (LedEntry{10, 20, 30, 214}));
}

// Same rhythm as the pairs: the cell lights LED 0 at step 2 and, wrapping below index 0, LED 14 at
// step 4.
TEST(PadEffects, RippleOnSingleLedsTravelsRoundAllFifteen) {
  std::vector<LedEntry> frame(15);
  PreviewState s = State(6, 4, 0, false);
  uint32_t pass = 0;
  pad::StepRippleSingles(s, frame, pass);
  pad::StepRippleSingles(s, frame, pass);
  EXPECT_EQ(frame[0], (LedEntry{10, 20, 30, 214}));
  // Direction 0 moves the cell towards index 0: from cell 0 round to cell 14.
  pad::StepRippleSingles(s, frame, pass);
  pad::StepRippleSingles(s, frame, pass);
  EXPECT_EQ(frame[14], (LedEntry{10, 20, 30, 214}));
  // Every LED lights once the cell has gone round.
  std::vector<bool> lit(15, false);
  // An LED counts as lit only when it reaches 214, the level-4 value one rung down the ladder.
  for (int i = 0; i < 40; ++i) {
    pad::StepRippleSingles(s, frame, pass);
    for (size_t k = 0; k < 15; ++k) lit[k] = lit[k] || frame[k].brightness == 214;
  }
  for (size_t k = 0; k < 15; ++k) EXPECT_TRUE(lit[k]) << "LED " << k;
}

// --- per-LED records --------------------------------------------------------------

LedRecord Record(uint8_t type, uint8_t light, uint8_t speed, bool colourful = false, bool enabled = true) {
  LedRecord r;
  // Every record shares the colour 40, 50, 60, so a record's output can be told apart from the 7,
  // 7, 7, 7 marker.
  r.selectItem = type, r.light = light, r.speed = speed, r.multiColor = colourful ? 1 : 0;
  r.red = 40, r.green = 50, r.blue = 60;
  // present carries the enabled flag; 0 leaves the LED with whatever the frame already holds.
  r.present = enabled ? 1 : 0;
  return r;
}

struct OneLed {
  // The frame starts at 7, 7, 7, 7 so an LED the records leave alone shows up unchanged;
  // RestartLedRecords takes now as the start the blink period is measured from.
  explicit OneLed(const LedRecord& r, uint32_t now = 1000) : records{r}, states(1), frame(1, LedEntry{7, 7, 7, 7}) {
    effects::RestartLedRecords(records, states, now);
  }
  void Pass(uint32_t now = 1000) { effects::RunLedRecords(records, states, frame, now); }
  std::vector<LedRecord> records;
  std::vector<effects::LedEffectState> states;
  std::vector<LedEntry> frame;
};

// Types 0 to 4 disabled, and an enabled type 9, all leave the marker in place.
TEST(LedRecordEffects, DisabledRecordLeavesTheLedToTheGlobalEffect) {
  for (uint8_t type : {0, 1, 2, 3, 4}) {
    OneLed led(Record(type, 4, 2, false, /*enabled=*/false));
    led.Pass(5000);
    EXPECT_EQ(led.frame[0], (LedEntry{7, 7, 7, 7})) << "type " << int{type};
  }
  OneLed unknown(Record(9, 4, 2));
  unknown.Pass();
  EXPECT_EQ(unknown.frame[0], (LedEntry{7, 7, 7, 7}));
}

TEST(LedRecordEffects, BreathingRestartsAt128AndAdvancesTheHueUpTo191) {
  struct Case {
    uint8_t step, index;
    uint8_t nextStep, nextIndex;
  };
  // Speed 1: step + 5.
  const Case cases[] = {{0, 0, 5, 0}, {122, 3, 127, 3}, {123, 3, 0, 4}, {125, 7, 0, 8}, {125, 191, 0, 191}};
  // Speed 1 adds 5 to the step; a sum above 127 resets the step to 0 and moves the hue index on by
  // one, except that index 191 stays put.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << int{c.step} << " index " << int{c.index});
    OneLed led(Record(0, 4, 1, /*colourful=*/true));
    led.states[0].step = c.step;
    led.states[0].colorIndex = c.index;
    led.Pass();
    EXPECT_EQ(led.states[0].step, c.nextStep);
    EXPECT_EQ(led.states[0].colorIndex, c.nextIndex);
  }
  // Colour and brightness: the record's colour at curve[5] = 5 x 255 / 256 = 4.
  OneLed fixed(Record(0, 4, 1));
  fixed.Pass();
  EXPECT_EQ(fixed.frame[0], (LedEntry{40, 50, 60, 4}));
  // Wheel colour at the index when colourful: index 32 is (248, 255, 0); step 70 + 5 = 75 -> curve 182
  // (falling half), level 2 (135): 182 x 135 / 256 = 95.
  OneLed wheel(Record(0, 2, 1, true));
  wheel.states[0].step = 70;
  wheel.states[0].colorIndex = 32;
  wheel.Pass();
  EXPECT_EQ(wheel.frame[0], (LedEntry{248, 255, 0, 95}));
}

TEST(LedRecordEffects, BlinkTogglesAfterItsPeriodAndSteps14Hues) {
  // Speed 0 gives a period of 8 x 200 ms = 1600 ms; each toggle adds 14 to the hue index, 0 to 14
  // to 28, and level 3 shows as brightness 195.
  OneLed led(Record(2, 3, 0), /*now=*/1000);
  led.Pass(1000 + 1599);
  EXPECT_EQ(led.frame[0], (LedEntry{0, 0, 0, 0})) << "off until 8 x 200 ms have passed";
  led.Pass(1000 + 1600);
  EXPECT_EQ(led.frame[0], (LedEntry{40, 50, 60, 195}));
  EXPECT_EQ(led.states[0].colorIndex, 14);
  led.Pass(1000 + 3199);
  EXPECT_EQ(led.frame[0].brightness, 195);
  led.Pass(1000 + 3200);
  EXPECT_EQ(led.frame[0], (LedEntry{0, 0, 0, 0}));
  EXPECT_EQ(led.states[0].colorIndex, 28);

  // At speed 4 the period is 200 ms, so the pass at 200 toggles the LED on.
  OneLed wrap(Record(2, 3, 4, true), 0);
  wrap.states[0].colorIndex = 182;
  wrap.Pass(200);
  EXPECT_EQ(wrap.states[0].colorIndex, 0) << "182 + 14 is past 191";
  EXPECT_EQ(wrap.frame[0], (LedEntry{255, 1, 0, 195})) << "on, wheel colour 0";

  // The 32-bit tick wraps between two toggles.
  OneLed late(Record(2, 3, 4), 0xFFFFFF00u);
  // From 0xFFFFFF00 to 0x100 the unsigned difference is 0x200, 512 ms, past the 200 ms period, so
  // the LED turns on.
  late.Pass(0x00000100u);
  EXPECT_EQ(late.frame[0].brightness, 195);
}

TEST(LedRecordEffects, ColourCycleStepsTheWheelEveryPeriodOfPasses) {
  // Speed 4 steps one hue per pass and 191 wraps to 0; level 1 shows as brightness 80.
  OneLed fast(Record(3, 1, 4));
  fast.states[0].colorIndex = 190;
  fast.Pass();
  EXPECT_EQ(fast.states[0].colorIndex, 191);
  EXPECT_EQ(fast.frame[0], (LedEntry{255, 0, 0, 80}));  // hue 191, level 1
  fast.Pass();
  EXPECT_EQ(fast.states[0].colorIndex, 0);
  EXPECT_EQ(fast.frame[0], (LedEntry{255, 1, 0, 80}));

  OneLed slow(Record(3, 4, 0));  // period 8 passes
  // Seven passes leave index 0; the eighth steps it to 1.
  for (int i = 0; i < 7; ++i) slow.Pass();
  EXPECT_EQ(slow.states[0].colorIndex, 0);
  slow.Pass();
  EXPECT_EQ(slow.states[0].colorIndex, 1);
}

TEST(LedRecordEffects, SpeedAndBrightnessAbove4ActAs4) {
  // Over five passes, speed 9 with brightness 7 must match speed 4 with brightness 4 in both frame
  // and state.
  OneLed big(Record(3, 7, 9));
  OneLed four(Record(3, 4, 4));
  for (int i = 0; i < 5; ++i) {
    big.Pass();
    four.Pass();
  }
  EXPECT_EQ(big.frame[0], four.frame[0]);
  EXPECT_EQ(big.states[0], four.states[0]);
  EXPECT_EQ(big.frame[0].brightness, 255);

  OneLed breath(Record(0, 7, 9));
  breath.Pass();
  EXPECT_EQ(breath.states[0].step, 8) << "speed 4: step + 8";
}

TEST(LedRecordEffects, StaticAndOffAndWhichRecordsAnimate) {
  // Level 2 shows as 135; across these tests levels 1 to 4 give 80, 135, 195 and 255.
  OneLed stat(Record(1, 2, 0));
  stat.Pass();
  EXPECT_EQ(stat.frame[0], (LedEntry{40, 50, 60, 135}));
  OneLed off(Record(4, 4, 0));
  off.Pass();
  EXPECT_EQ(off.frame[0], (LedEntry{0, 0, 0, 0}));

  // Static, off and a disabled breathing record animate nothing; adding one enabled breathing,
  // blink or colour-cycle record changes the answer.
  std::vector<LedRecord> still = {Record(1, 4, 0), Record(4, 4, 0), Record(0, 4, 0, false, false)};
  EXPECT_FALSE(effects::AnyLedRecordAnimates(still));
  for (uint8_t type : {0, 2, 3}) {
    std::vector<LedRecord> moving = still;
    moving.push_back(Record(type, 4, 0));
    EXPECT_TRUE(effects::AnyLedRecordAnimates(moving)) << "type " << int{type};
  }
}

}  // namespace
