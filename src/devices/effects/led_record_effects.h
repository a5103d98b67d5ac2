#pragma once
// Per-LED (area) effects: LEDs whose record is enabled (the record's present
// flag) play the record's own effect instead of the device's global effect.
// Used by the devices with per-LED records (mouse pad, headset, keyboard).
//
// Record types (byte 0 of the record):
//   0 breathing     step += speed + 4; on reaching 128 the step restarts at 0
//                   and the colour index advances by 1 (kept at most 191);
//                   brightness = curve[step] x level / 256
//   1 static        colour at the level
//   2 blink         toggles every BlinkPeriods[speed] x 200 ms, the colour
//                   index advancing by 14 per toggle (back to 0 above 191);
//                   off: all 0; on: colour at the level
//   3 colour cycle  a counter runs to BlinkPeriods[speed] passes, then the
//                   colour index advances by 1 (back to 0 above 191);
//                   wheel colour at the level
//   4 off           all 0
// "Colour" is the wheel colour at the LED's colour index when the record is
// colourful, else the record's colour. Speeds and brightness levels above 4
// act as 4. Other types leave the LED to the global effect.

#include <cstdint>
#include <span>

#include "devices/effects/preview_effects.h"

namespace effects {

enum LedRecordType : uint8_t {
  kLedBreathing = 0,
  kLedStatic = 1,
  kLedBlink = 2,
  kLedColorCycle = 3,
  kLedOff = 4,
};

// Whether the record takes its LED over.
constexpr bool LedRecordEnabled(const LedRecord& r) { return r.present != 0 && r.selectItem <= kLedOff; }
// Whether its LED changes from pass to pass (a thread must keep stepping).
constexpr bool LedRecordAnimates(const LedRecord& r) {
  return r.present != 0 && (r.selectItem == kLedBreathing || r.selectItem == kLedBlink ||
                            r.selectItem == kLedColorCycle);
}
bool AnyLedRecordAnimates(std::span<const LedRecord> records);

// Restarts every LED's own effect: steps and colour indexes 0, blink off
// since nowMs, period from the record's speed.
void RestartLedRecords(std::span<const LedRecord> records, std::span<LedEffectState> states, uint32_t nowMs);

// One pass over the records: each enabled record steps its state and writes
// its LED's entry; the other entries are left as the global effect drew them.
// The spans are used up to the shortest of the three.
void RunLedRecords(std::span<const LedRecord> records, std::span<LedEffectState> states, std::span<LedEntry> frame,
                   uint32_t nowMs);

}  // namespace effects
