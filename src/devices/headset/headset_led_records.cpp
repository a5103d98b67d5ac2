/*
 * Plays each present per-LED record's own effect into that LED's frame entry. One LedEffectState
 * per LED carries phase, hue, period count and blink timing from pass to pass. Entries whose
 * record is not present are left untouched, and the hue stays within 0-191.
 */
#include "devices/headset/headset_led_records.h"

#include <algorithm>

namespace headset {
namespace {

constexpr uint8_t kLastHue = 191;

uint8_t NextHue(uint8_t hue, unsigned by) {
  const unsigned h = unsigned{hue} + by;
  // With hue 185 moved on by 14, h = 199 wraps to 199 - 192 = 7; one subtraction suffices while by
  // stays below 192.
  return static_cast<uint8_t>(h > kLastHue ? h - (kLastHue + 1) : h);
}

effects::Rgb ColourOf(const effects::LedRecord& r, const effects::LedEffectState& s) {
  // The multicolour flag takes the LED's own running hue instead of the record's colour.
  if (r.multiColor) return effects::HueWheel[s.colorIndex];
  return {r.red, r.green, r.blue};
}

}  // namespace

bool AnyLedRecord(std::span<const effects::LedRecord> records) {
  return std::any_of(records.begin(), records.end(), [](const effects::LedRecord& r) { return r.present != 0; });
}

void RestartLedEffects(std::span<effects::LedEffectState> states) {
  std::fill(states.begin(), states.end(), effects::LedEffectState{});
}

void RunLedRecords(std::span<const effects::LedRecord> records, std::span<effects::LedEffectState> states,
                   std::span<effects::LedEntry> frame, uint32_t nowMs) {
  // Only the first n LEDs are run, n being the shortest of the three spans.
  const size_t n = std::min({records.size(), states.size(), frame.size()});
  for (size_t i = 0; i < n; ++i) {
    const effects::LedRecord& r = records[i];
    if (!r.present) continue;
    effects::LedEffectState& s = states[i];
    const uint8_t level = effects::LevelValue(r.light);
    effects::LedEntry& e = frame[i];
    switch (r.selectItem) {
      case kLedBreathing: {
        // Speed is capped at 4, so the phase moves on by 4 to 8 per pass. From 125 at speed 2 it
        // reaches 131; bit 7 is set, so it wraps to 3 and the hue moves on.
        unsigned phase = unsigned{s.step} + std::min<unsigned>(r.speed, 4) + 4;
        if (phase & 0x80) {
          phase &= 0x7F;
          s.colorIndex = NextHue(s.colorIndex, 1);
        }
        s.step = static_cast<uint8_t>(phase);
        const effects::Rgb c = ColourOf(r, s);
        e = {c.red, c.green, c.blue, effects::ScaleBrightness(effects::BreathCurve[s.step], level)};
        break;
      }
      case kLedStatic: {
        const effects::Rgb c = ColourOf(r, s);
        e = {c.red, c.green, c.blue, level};
        break;
      }
      case kLedBlink: {
        // lastToggleMs 0 means never toggled, so the first pass toggles at once; a now of 0 is
        // stored as 1 to keep that meaning. The unsigned difference still holds across a wrap of
        // the millisecond counter.
        if (s.lastToggleMs == 0 || nowMs - s.lastToggleMs >= effects::BlinkPeriodMs(r.speed)) {
          s.blinkOn = !s.blinkOn;
          s.lastToggleMs = nowMs == 0 ? 1 : nowMs;
          s.colorIndex = NextHue(s.colorIndex, 14);
        }
        const effects::Rgb c = ColourOf(r, s);
        e = s.blinkOn ? effects::LedEntry{c.red, c.green, c.blue, level} : effects::LedEntry{};
        break;
      }
      case kLedColorCycle: {
        const uint8_t period = effects::BlinkPeriods[std::min<size_t>(r.speed, 4)];
        // The hue moves on by 1 once every period[speed] passes, with speed capped at 4.
        if (++s.period >= period) {
          s.period = 0;
          s.colorIndex = NextHue(s.colorIndex, 1);
        }
        const effects::Rgb c = effects::HueWheel[s.colorIndex];
        e = {c.red, c.green, c.blue, level};
        break;
      }
      default:
        // Off and any unknown effect darken the LED.
        e = {};
        break;
    }
  }
}

}  // namespace headset
