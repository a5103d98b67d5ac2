#pragma once
// The headset's lighting effects on the shared preview engine: the step
// table of its effect thread and its three own effects (wave, chase with
// wheel colours, chase over LED pairs) for its 13 LEDs.
//
// Modes: 0 wave, 1 colour cycle, 2 breathing, 3 static, 4 blink, 6 chase
// with wheel colours, 7 chase over LED pairs, 8 off; 5 and any other mode
// turn the LEDs off.

#include <array>
#include <cstdint>
#include <span>

#include "devices/effects/preview_engine.h"

namespace headset {

inline constexpr std::array<uint8_t, 5> kStepThresholds = {8, 6, 4, 2, 1};
inline constexpr uint8_t kMaxHeadsetMode = 8;
inline constexpr size_t kHeadsetLeds = 13;

// The wave's 96-value curve is the shared engine's.
using effects::Curve96;

// Passes of the effect thread between two steps of a mode at a speed
// (speeds above 4 act as 4; every mode has the same row).
constexpr uint8_t StepThreshold(uint8_t /*mode*/, uint8_t speed) {
  return kStepThresholds[speed > 4 ? 4 : speed];
}

// Counts the effect thread's passes; Pass() says when the mode's step is due.
class StepCounter {
 public:
  bool Pass(uint8_t mode, uint8_t speed) {
    if (++count_ < StepThreshold(mode, speed)) return false;
    count_ = 0;
    return true;
  }
  void Reset() { count_ = 0; }

 private:
  uint8_t count_ = 0;
};

// Mode 0: colourful, the counter runs over 192 by 1 in the panel's direction
// and LED i gets wheel[(A + 1 + 16i) mod 192] at the level; otherwise it runs
// over 96 by 3 and LED i gets the fixed colour at level x curve96[(A + 10i)
// mod 96] / 256.
void StepWave(effects::PreviewState& s, std::span<effects::LedEntry> frame);

// Mode 6: a lit LED runs round the 13 LEDs (cells set in the wave buffer
// light their LED at fade 255, every second step the cells move one place
// against the panel's direction, lit LEDs fade down the ladder); LED i takes
// wheel colour (colour index + 12i) when colourful, else the fixed colour,
// at level x fade / 256.
void StepChaseWheel(effects::PreviewState& s, std::span<effects::LedEntry> frame);

// Mode 7: the same chase over seven pairs of LEDs (0-1, 2-3, ..., 12 alone):
// a pair lights and moves together and shares its colour.
void StepChasePairs(effects::PreviewState& s, std::span<effects::LedEntry> frame);

// One step of the state's mode.
void StepHeadsetEffect(effects::PreviewState& s, std::span<effects::LedEntry> frame, uint32_t nowMs);

}  // namespace headset
