#pragma once
// The headset's per-LED records ("LightList", one per LED): an LED whose
// record is present plays its own effect over the global one, once per
// pass of the effect thread.
//
// Effects: 0 breathing (phase += speed + 4; when it passes 127 it wraps and
// the hue moves on by 1, up to 191), 1 static, 2 blink (toggles every blink
// period of the speed, the hue moving on by 14 per toggle, dark while off),
// 3 colour cycle (hue + 1 every period[speed] passes), 4 off. Colour: the
// wheel at the LED's hue when the record's multicolour flag is set, else
// the record's colour; brightness from the record's level. A record that is
// not present leaves its LED to the global effect.

#include <cstdint>
#include <span>

#include "devices/effects/preview_effects.h"

namespace headset {

enum LedRecordEffect : uint8_t {
  kLedBreathing = 0,
  kLedStatic = 1,
  kLedBlink = 2,
  kLedColorCycle = 3,
  kLedOff = 4,
};

// Whether any record is present (then the pass must run on every tick).
bool AnyLedRecord(std::span<const effects::LedRecord> records);

// Every LED's own effect starts over.
void RestartLedEffects(std::span<effects::LedEffectState> states);

// One pass over the records; LEDs beyond the shortest of the three spans
// are left alone.
void RunLedRecords(std::span<const effects::LedRecord> records, std::span<effects::LedEffectState> states,
                   std::span<effects::LedEntry> frame, uint32_t nowMs);

}  // namespace headset
