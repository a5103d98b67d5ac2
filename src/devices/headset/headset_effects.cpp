/*
 * Steps the headset's own lighting effects one frame at a time on the shared preview state.
 * StepHeadsetEffect picks the step by mode. The wave is computed here, and both chases share
 * StepChase, differing only in LED group size and the mode handed to the fade. State such as step,
 * colour index, wave cells and fades carries over between calls, and each step writes at most
 * kHeadsetLeds entries.
 */
#include "devices/headset/headset_effects.h"

#include <algorithm>

namespace headset {
namespace {

using effects::LedEntry;
using effects::PreviewState;

void Put(LedEntry& e, effects::Rgb c, uint8_t brightness) { e = {c.red, c.green, c.blue, brightness}; }

// Shared by both chases; `group` is how many neighbouring LEDs move as one.
void StepChase(PreviewState& s, std::span<LedEntry> frame, size_t group, uint8_t mode) {
  const size_t leds = std::min(frame.size(), kHeadsetLeds);
  // When no wave cell over the 13 LEDs is set, one group at the start is seeded, so the chase
  // begins on a fresh state or after it dies out.
  const bool anyCell = std::any_of(s.wave.begin(), s.wave.begin() + kHeadsetLeds, [](uint8_t c) { return c != 0; });
  if (!anyCell) {
    for (size_t i = 0; i < group; ++i) s.wave[i] = 1;
  }
  effects::LightWaveLeds(s, kHeadsetLeds);
  const uint8_t level = effects::LevelValue(s.brightnessLevel);
  for (size_t i = 0; i < leds; ++i) {
    // LEDs of one group share a hue. With group 2, LEDs 4 and 5 both get g = 2 and so colour index
    // + 24.
    const size_t g = i / group;
    const effects::Rgb colour =
        s.colorful ? effects::HueWheel[(s.colorIndex + 12 * g) % effects::kWheelHues] : s.color;
    // The brightness is level x fade / 256; fade 255 at level 255 gives 254.
    Put(frame[i], colour, static_cast<uint8_t>(unsigned{level} * s.fade[i] / 256));
    effects::FadeLed(s, i, mode);
  }
  // Every second step the chase moves on, against the panel's direction.
  s.step = static_cast<uint8_t>(s.step + 1);
  if (s.step % 2 == 0) {
    // The wave rotates once per LED in the group, so a pair moves two places and stays aligned.
    for (size_t k = 0; k < group; ++k) effects::RotateWave(s, s.direction == 0 ? 1 : 0, kHeadsetLeds);
    if (s.colorful) s.colorIndex = effects::StepValue(1, effects::kWheelHues, s.colorIndex, 1);
  }
}

}  // namespace

void StepWave(PreviewState& s, std::span<LedEntry> frame) {
  const uint8_t level = effects::LevelValue(s.brightnessLevel);
  const size_t leds = std::min(frame.size(), kHeadsetLeds);
  if (s.colorful) {
    // A step left out of range is reset before stepping. For example, LED 2 at step 5 gets
    // wheel[(5 + 1 + 32) % 192] = wheel[38].
    if (s.step >= effects::kWheelHues) s.step = 0;
    s.step = effects::StepValue(s.direction, effects::kWheelHues, s.step, 1);
    for (size_t i = 0; i < leds; ++i) Put(frame[i], effects::HueWheel[(s.step + 1 + 16 * i) % effects::kWheelHues], level);
  } else {
    // The plain wave steps by 3, so a step past the curve or not a multiple of 3 restarts at 0.
    // LED 3 at step 9 reads Curve96[(9 + 30) % 96] = Curve96[39].
    if (s.step >= Curve96.size() || s.step % 3 != 0) s.step = 0;
    s.step = effects::StepValue(s.direction, Curve96.size(), s.step, 3);
    for (size_t i = 0; i < leds; ++i) {
      Put(frame[i], s.color, static_cast<uint8_t>(unsigned{level} * Curve96[(s.step + 10 * i) % 96] / 256));
    }
  }
}

void StepChaseWheel(PreviewState& s, std::span<LedEntry> frame) { StepChase(s, frame, 1, 6); }

void StepChasePairs(PreviewState& s, std::span<LedEntry> frame) { StepChase(s, frame, 2, 7); }

void StepHeadsetEffect(PreviewState& s, std::span<LedEntry> frame, uint32_t nowMs) {
  switch (s.mode) {
    case 0: StepWave(s, frame); break;
    case 1: effects::StepColorCycle(s, frame); break;
    case 2: effects::StepBreathCycle(s, frame); break;
    case 3: effects::StepStatic(s, frame); break;
    case 4: effects::StepBlinkCycle(s, frame, nowMs); break;
    case 6: StepChaseWheel(s, frame); break;
    case 7: StepChasePairs(s, frame); break;
    // Mode 5, mode 8 and any other value turn the LEDs off.
    default: effects::StepOff(frame); break;
  }
}

}  // namespace headset
