/*
 * Steps per-LED effects alongside the global effect. Each LED pairs a record (type, colour, speed,
 * level) with an LedEffectState holding its step, colour index and blink timing. RunLedRecords
 * overwrites only the frame entries whose record is enabled and leaves the rest as drawn.
 * RestartLedRecords zeroes the states, starts blink timing at the given time, and sets each period
 * from the record's speed.
 */
#include "devices/effects/led_record_effects.h"

#include <algorithm>

namespace effects {
namespace {

constexpr uint8_t kBreathSteps = 128;
constexpr uint8_t kLastHue = 191;
constexpr uint8_t kBlinkHueStep = 14;

// Speeds above 4 act as 4, which keeps BlinkPeriods indexes within 0..4.
uint8_t Clamp4(uint8_t v) { return std::min<uint8_t>(v, kMaxSpeed); }

Rgb RecordColour(const LedRecord& r, const LedEffectState& st) {
  return r.multiColor ? HueWheel[st.colorIndex] : Rgb{r.red, r.green, r.blue};
}

// Advances a colour index by n, back to 0 past the last hue.
uint8_t NextHue(uint8_t index, uint8_t n) {
  // The sum is taken in unsigned so it cannot wrap in 8 bits. For example, 180 + 14 = 194 is past
  // 191, so the result is 0.
  const unsigned next = unsigned{index} + n;
  return next > kLastHue ? 0 : static_cast<uint8_t>(next);
}

}  // namespace

bool AnyLedRecordAnimates(std::span<const LedRecord> records) {
  return std::any_of(records.begin(), records.end(), [](const LedRecord& r) { return LedRecordAnimates(r); });
}

void RestartLedRecords(std::span<const LedRecord> records, std::span<LedEffectState> states, uint32_t nowMs) {
  const size_t n = std::min(records.size(), states.size());
  for (size_t i = 0; i < n; ++i) {
    LedEffectState& st = states[i];
    st = LedEffectState{};
    st.lastToggleMs = nowMs;
    st.period = BlinkPeriods[Clamp4(records[i].speed)];
  }
}

void RunLedRecords(std::span<const LedRecord> records, std::span<LedEffectState> states, std::span<LedEntry> frame,
                   uint32_t nowMs) {
  const size_t n = std::min({records.size(), states.size(), frame.size()});
  for (size_t i = 0; i < n; ++i) {
    const LedRecord& r = records[i];
    if (!LedRecordEnabled(r)) continue;
    LedEffectState& st = states[i];
    const uint8_t level = LevelValue(r.light);
    const uint8_t speed = Clamp4(r.speed);
    // A step or index left out of range (another type before) starts over.
    if (st.step >= kBreathSteps) st.step = 0;
    if (st.colorIndex > kLastHue) st.colorIndex = 0;
    LedEntry& e = frame[i];
    switch (r.selectItem) {
      case kLedBreathing: {
        // For example, at speed 2 the step advances by 6 per pass: 126 becomes 132, which is at
        // least 128, so the step returns to 0 and the colour index rises by 1. At 191 the index
        // stays put instead of wrapping.
        const unsigned next = unsigned{st.step} + speed + 4;
        if (next >= kBreathSteps) {
          st.step = 0;
          st.colorIndex = std::min<uint8_t>(static_cast<uint8_t>(st.colorIndex + 1), kLastHue);
        } else {
          st.step = static_cast<uint8_t>(next);
        }
        const Rgb c = RecordColour(r, st);
        e = {c.red, c.green, c.blue, ScaleBrightness(BreathCurve[st.step], level)};
        break;
      }
      case kLedStatic: {
        const Rgb c = RecordColour(r, st);
        e = {c.red, c.green, c.blue, level};
        break;
      }
      case kLedBlink: {
        // The delay between toggles comes from the clamped speed, so a speed change applies at the
        // next toggle without a restart.
        const uint32_t periodMs = uint32_t{BlinkPeriods[speed]} * kBlinkUnitMs;
        if (nowMs - st.lastToggleMs >= periodMs) {  // unsigned: survives the tick wrap
          st.blinkOn = !st.blinkOn;
          st.lastToggleMs = nowMs;
          st.colorIndex = NextHue(st.colorIndex, kBlinkHueStep);
        }
        if (st.blinkOn) {
          const Rgb c = RecordColour(r, st);
          e = {c.red, c.green, c.blue, level};
        } else {
          e = {};
        }
        break;
      }
      case kLedColorCycle: {
        // The period is reloaded each pass, so a speed change takes effect at once. Here step
        // counts passes, and the colour advances by 1 each time it reaches the period.
        st.period = BlinkPeriods[speed];
        if (++st.step >= st.period) {
          st.step = 0;
          st.colorIndex = NextHue(st.colorIndex, 1);
        }
        const Rgb c = HueWheel[st.colorIndex];
        e = {c.red, c.green, c.blue, level};
        break;
      }
      case kLedOff: e = {}; break;
      // LedRecordEnabled admits only types 0..4, so an enabled record never reaches this case.
      default: break;
    }
  }
}

}  // namespace effects
