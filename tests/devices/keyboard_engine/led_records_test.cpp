// The per-LED records over the mode's frame.

#include <gtest/gtest.h>

#include <vector>

#include "devices/keyboard/engine/keyboard_engine.h"
#include "engine_test_util.h"

namespace keyboard::engine {
namespace {

using effects::LedEffectState;
using effects::LedEntry;
using effects::LedRecord;
using testing::E;

// The frame starts at (9, 9, 9, 9), so any LED the records leave alone is easy to tell from one
// they wrote.
struct Leds {
  std::vector<LedRecord> records = std::vector<LedRecord>(kLedCount);
  std::vector<LedEffectState> states = std::vector<LedEffectState>(kLedCount);
  std::vector<LedEntry> frame = std::vector<LedEntry>(kLedCount, E(9, 9, 9, 9));

  // Stores a present record: the effect goes in selectItem and the brightness level in light.
  void Set(size_t led, uint8_t effect, uint8_t level, uint8_t speed, bool multicolour, effects::Rgb c = {}) {
    LedRecord r;
    r.selectItem = effect;
    r.light = level;
    r.speed = speed;
    r.multiColor = multicolour ? 1 : 0;
    r.red = c.red;
    r.green = c.green;
    r.blue = c.blue;
    r.present = 1;
    records[led] = r;
  }
  void Pass(uint32_t nowMs = 0) { RunLedRecords(records, states, frame, nowMs); }
};

// With no record present, the pass leaves every frame entry as it was.
TEST(KeyboardLedRecords, AbsentRecordsLeaveTheModesFrame) {
  Leds l;
  EXPECT_FALSE(AnyLedRecordPresent(l.records));
  l.Pass();
  for (const LedEntry& e : l.frame) ASSERT_EQ(e, E(9, 9, 9, 9));
  l.Set(3, 1, 4, 0, false, {1, 2, 3});
  EXPECT_TRUE(AnyLedRecordPresent(l.records));
}

// Breathing at speed 4 moves the phase by 8 per pass, so the first pass shows phase 8. Setting
// step to 120 makes the next pass reach 128, which wraps to 0 and advances the hue by one. From
// 191 the hue wraps to 0.
TEST(KeyboardLedRecords, BreathingPhaseAndHue) {
  Leds l;
  l.Set(0, 0, 4, 4, false, {10, 20, 30});
  l.Set(1, 0, 4, 9, true);  // speed above 4 acts as 4
  l.Pass();
  EXPECT_EQ(l.frame[0], E(10, 20, 30, 7));  // phase 8: curve 8 x 255 / 256
  EXPECT_EQ(l.frame[1], E(255, 1, 0, 7));   // hue 0
  l.states[1].step = 120;
  l.Pass();
  EXPECT_EQ(l.states[1].step, 0) << "128 wraps to 0";
  EXPECT_EQ(l.states[1].colorIndex, 1);
  EXPECT_EQ(l.frame[1], E(255, 3, 0, 0));
  l.states[1].colorIndex = 191;
  l.states[1].step = 125;
  l.Pass();
  EXPECT_EQ(l.states[1].colorIndex, 0) << "hue wraps after 191";
}

// Effect 1 is static at the record's level, and level 2 gives brightness 135. Effect 4 writes an
// all-zero entry, and effect 7 leaves the frame alone.
TEST(KeyboardLedRecords, StaticOffAndUnknownEffect) {
  Leds l;
  l.Set(0, 1, 2, 0, false, {10, 20, 30});
  l.Set(1, 4, 4, 0, false, {10, 20, 30});
  l.Set(2, 7, 4, 0, false, {10, 20, 30});
  l.Pass();
  EXPECT_EQ(l.frame[0], E(10, 20, 30, 135));
  EXPECT_EQ(l.frame[1], LedEntry{});
  EXPECT_EQ(l.frame[2], E(9, 9, 9, 9));
}

// At speed 4 the LED toggles every 200 ms from the restart time: it is still off 100 ms in, on at
// 200 ms, and off again at 400 ms.
TEST(KeyboardLedRecords, BlinkTogglesEveryPeriodAndAdvancesTheHue) {
  Leds l;
  l.Set(5, 2, 4, 4, true);  // 200 ms
  RestartLedRecords(l.states, 1000);
  l.Pass(1100);
  EXPECT_EQ(l.frame[5], LedEntry{});
  l.Pass(1200);
  EXPECT_EQ(l.frame[5], E(255, 65, 0, 255));  // hue 14: (255, R14, 0)
  l.Pass(1399);
  EXPECT_EQ(l.frame[5], E(255, 65, 0, 255));
  l.Pass(1400);
  EXPECT_EQ(l.frame[5], LedEntry{});
  // Across the wrap of the 32-bit clock.
  RestartLedRecords(l.states, 0xFFFFFF00u);
  l.Pass(0x00000010u);
  EXPECT_EQ(l.frame[5], E(255, 65, 0, 255));
}

// Level 3 gives brightness 195. The colour has moved by the second pass and again by the fourth.
TEST(KeyboardLedRecords, ColourCycleCountsPasses) {
  Leds l;
  l.Set(7, 3, 3, 3, false);  // period 2 passes
  l.Pass();
  EXPECT_EQ(l.frame[7], E(255, 1, 0, 195));
  l.Pass();
  EXPECT_EQ(l.frame[7], E(255, 3, 0, 195));
  l.Pass();
  l.Pass();
  EXPECT_EQ(l.frame[7], E(255, 5, 0, 195));
}

// There are 3 records but only 2 states, so only LEDs 0 and 1 are run. Record 2 would light static
// at level 4, yet its entry stays all zero.
TEST(KeyboardLedRecords, ShortSpansAreCut) {
  std::vector<LedRecord> records(3);
  records[2].present = 1;
  records[2].selectItem = 1;
  records[2].light = 4;
  std::vector<LedEffectState> states(2);
  std::vector<LedEntry> frame(3);
  RunLedRecords(records, states, frame, 0);
  EXPECT_EQ(frame[2], LedEntry{});
}

}  // namespace
}  // namespace keyboard::engine
