// The per-LED records: a LED whose record is present plays its own effect
// over whatever the mode's step drew there.

#include <algorithm>

#include "devices/keyboard/engine/keyboard_engine.h"

namespace keyboard::engine {

namespace {

using effects::LedEffectState;
using effects::LedEntry;
using effects::LedRecord;
using effects::Rgb;

// Draws per-LED override effects on top of a frame the mode step has already filled. RunLedRecords
// walks the records, their persistent states and the frame in parallel by LED index. It rewrites
// only the entries whose record is present and leaves the rest as the mode drew them. The states
// carry hue, breathing phase, blink and period counters from one call to the next, and
// RestartLedRecords resets them together. AnyLedRecordPresent lets a caller skip the pass when no
// LED has a record.
enum LedEffect : uint8_t {
  kLedBreathing = 0,
  kLedStatic = 1,
  kLedBlink = 2,
  kLedColourCycle = 3,
  kLedOff = 4,
};

constexpr uint8_t kLastHue = static_cast<uint8_t>(effects::kWheelHues - 1);  // 191
constexpr uint8_t kBlinkHueStep = 14;

// A hue that passes 191 restarts at 0 instead of wrapping the remainder: 180 + 14 = 194 gives 0,
// not 2.
uint8_t NextHue(uint8_t hue, int step) {
  const int next = hue + step;
  return next > kLastHue ? 0 : static_cast<uint8_t>(next);
}

// A multi-colour record takes its colour from the hue wheel at the state's current index, so the
// effect's hue changes show. Otherwise the record's fixed RGB is used.
Rgb RecordColour(const LedRecord& r, const LedEffectState& st) {
  return r.multiColor != 0 ? effects::HueWheel[st.colorIndex] : Rgb{r.red, r.green, r.blue};
}

void Put(LedEntry& e, Rgb c, uint8_t brightness) { e = {c.red, c.green, c.blue, brightness}; }

}  // namespace

bool AnyLedRecordPresent(std::span<const LedRecord> records) {
  return std::any_of(records.begin(), records.end(), [](const LedRecord& r) { return r.present != 0; });
}

// Every state starts afresh, with nowMs as its time stamp.
void RestartLedRecords(std::span<LedEffectState> states, uint32_t nowMs) {
  for (LedEffectState& st : states) st = {0, 0, false, nowMs, 0};
}

void RunLedRecords(std::span<const LedRecord> records, std::span<LedEffectState> states,
                   std::span<LedEntry> frame, uint32_t nowMs) {
  // Only indices present in all three spans are touched, so spans of unequal length cannot be
  // overrun.
  const size_t n = std::min({records.size(), states.size(), frame.size()});
  for (size_t i = 0; i < n; ++i) {
    const LedRecord& r = records[i];
    if (r.present == 0) continue;  // the LED follows the mode
    LedEffectState& st = states[i];
    const uint8_t level = effects::LevelValue(r.light);
    const uint8_t speed = ClampSetting(r.speed);
    // Keeps the index inside the 192-entry wheel before any effect reads it.
    if (st.colorIndex > kLastHue) st.colorIndex = 0;
    switch (r.selectItem) {
      case kLedBreathing: {
        if (st.step > 127) st.step = 0;
        // The phase runs over 0..127, and bit 7 marks a lap. Example: step 120 with speed 10 gives
        // 134 (0x86), which masks to 6 and advances the hue by one.
        int phase = st.step + speed + 4;
        if (phase & 0x80) {
          phase &= 0x7F;
          st.colorIndex = NextHue(st.colorIndex, 1);
        }
        st.step = static_cast<uint8_t>(phase);
        Put(frame[i], RecordColour(r, st), effects::ScaleBrightness(effects::BreathCurve[st.step], level));
        break;
      }
      case kLedStatic:
        Put(frame[i], RecordColour(r, st), level);
        break;
      case kLedBlink:
        // Unsigned difference: blinking goes on across the wrap of the clock.
        if (nowMs - st.lastToggleMs >= effects::BlinkPeriodMs(speed)) {
          st.blinkOn = !st.blinkOn;
          st.lastToggleMs = nowMs;
          st.colorIndex = NextHue(st.colorIndex, kBlinkHueStep);
        }
        if (st.blinkOn) {
          Put(frame[i], RecordColour(r, st), level);
        } else {
          frame[i] = {};
        }
        break;
      case kLedColourCycle:
        // Counts calls, not milliseconds. The hue moves one wheel step each time the count reaches
        // the speed's period, and this effect always uses the wheel, whatever multiColor says.
        if (++st.period >= effects::BlinkPeriods[speed]) {
          st.period = 0;
          st.colorIndex = NextHue(st.colorIndex, 1);
        }
        Put(frame[i], effects::HueWheel[st.colorIndex], level);
        break;
      case kLedOff:
        frame[i] = {};
        break;
      default:
        break;  // an effect this keyboard does not know leaves the LED to the mode
    }
  }
}

}  // namespace keyboard::engine
