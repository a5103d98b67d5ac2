/*
 * Implements the global light effects on a PreviewState and a span of LED entries. Each Step
 * function advances the state's shared counters (step, colour index, blink state) and fills the
 * whole frame with one colour and brightness. RunBaseEffect picks the step function by BaseEffect.
 * The state's fade and wave buffers are handled separately: FadeLed decays them, LightWaveLeds
 * lights them, RotateWave shifts them, and ResetEffectBuffers clears them.
 */
#include "devices/effects/preview_effects.h"

#include <algorithm>

namespace effects {

namespace {

constexpr uint8_t kBreathSteps = 128;
constexpr uint8_t kCycleSteps = static_cast<uint8_t>(kWheelHues);
constexpr uint8_t kLastPaletteIndex = static_cast<uint8_t>(Palette.size() - 1);

// Counters are shared by all effects of a device; when the mode changes a
// counter may hold a value beyond what the new effect indexes with. Such a
// value starts the effect over instead of reading past its table.
uint8_t InRange(uint8_t value, uint8_t limit) { return value < limit ? value : 0; }

uint8_t NextPaletteIndex(uint8_t index) { return index >= kLastPaletteIndex ? 0 : index + 1; }

// Flips the blink state when its period has passed; returns whether it did.
bool BlinkToggleDue(PreviewState& s, uint32_t nowMs) {
  // Unsigned difference: correct across the wrap of a 32-bit tick count.
  if (nowMs - s.lastBlinkMs < BlinkPeriodMs(s.speed)) return false;
  s.blinkOn = !s.blinkOn;
  s.lastBlinkMs = nowMs;
  return true;
}

}  // namespace

// Returns false, keeping every record, when all three vectors already have the count. Otherwise
// all three are resized and reset to zeroed entries.
bool PreviewLeds::SetCount(size_t count) {
  if (count == frame.size() && count == records.size() && count == states.size()) return false;
  frame.assign(count, LedEntry{});
  records.assign(count, LedRecord{});
  states.assign(count, LedEffectState{});
  return true;
}

// Wraps in both directions. Counting up with limit 128, 127 + 1 gives 0; counting down, 0 - 1
// gives 127. A step larger than the limit gives 0.
uint8_t StepValue(int direction, uint8_t limit, uint8_t value, uint8_t step) {
  if (direction != 0) {
    const int sum = int{value} + int{step};
    return sum >= int{limit} ? 0 : static_cast<uint8_t>(sum);
  }
  const int difference = int{value} - int{step};
  if (difference >= 0) return static_cast<uint8_t>(difference);
  return step > limit ? 0 : static_cast<uint8_t>(limit - step);
}

uint8_t LevelValue(uint8_t brightnessLevel) {
  return BrightnessLevels[std::min(brightnessLevel, kMaxBrightnessLevel)];
}

uint32_t BlinkPeriodMs(uint8_t speed) {
  return uint32_t{BlinkPeriods[std::min(speed, kMaxSpeed)]} * kBlinkUnitMs;
}

void TakeSettings(PreviewState& s, const config_store::LightSetting& light) {
  s.mode = light.selectItem;
  s.brightnessLevel = light.light;
  s.speed = light.speed;
  s.direction = light.fx;
  s.colorful = light.multiColor ? 1 : 0;
  s.color = {light.red, light.green, light.blue};
}

Rgb EffectColor(const PreviewState& s) { return s.colorful ? HueWheel[s.colorIndex] : s.color; }

void FillFrame(std::span<LedEntry> frame, Rgb color, uint8_t brightness) {
  std::fill(frame.begin(), frame.end(), LedEntry{color.red, color.green, color.blue, brightness});
}

void StepBreathCycle(PreviewState& s, std::span<LedEntry> frame) {
  // The step returns to 0 once per 128 steps, and only then does the colour index advance by 16.
  s.step = StepValue(s.direction, kBreathSteps, InRange(s.step, kBreathSteps), 1);
  if (s.step == 0) {
    const int next = s.colorIndex + 16;
    s.colorIndex = next > static_cast<int>(kWheelHues) ? 0 : static_cast<uint8_t>(next);
  }
  FillFrame(frame, EffectColor(s), ScaleBrightness(BreathCurve[s.step], LevelValue(s.brightnessLevel)));
}

void StepBreathPalette(PreviewState& s, std::span<LedEntry> frame) {
  s.step = StepValue(s.direction, kBreathSteps, InRange(s.step, kBreathSteps), 1);
  // An index left by another mode past the palette's last entry starts over at 0 before it is
  // used.
  if (s.colorIndex > kLastPaletteIndex) s.colorIndex = 0;
  if (s.step == 0) s.colorIndex = NextPaletteIndex(s.colorIndex);
  FillFrame(frame, Palette[s.colorIndex], ScaleBrightness(BreathCurve[s.step], LevelValue(s.brightnessLevel)));
}

void StepStatic(const PreviewState& s, std::span<LedEntry> frame) {
  FillFrame(frame, EffectColor(s), LevelValue(s.brightnessLevel));
}

void StepColorCycle(PreviewState& s, std::span<LedEntry> frame) {
  s.step = StepValue(s.direction, kCycleSteps, InRange(s.step, kCycleSteps), 1);
  // The step itself is the hue index, so one full cycle takes kWheelHues steps.
  FillFrame(frame, HueWheel[s.step], LevelValue(s.brightnessLevel));
}

void StepBlinkCycle(PreviewState& s, std::span<LedEntry> frame, uint32_t nowMs) {
  if (BlinkToggleDue(s, nowMs)) {
    // Here step serves as the hue index and advances by 16 on each toggle, both on and off,
    // returning to 0 at kWheelHues.
    const int next = s.step + 16;
    s.step = next >= static_cast<int>(kWheelHues) ? 0 : static_cast<uint8_t>(next);
  }
  if (!s.blinkOn) {
    StepOff(frame);
    return;
  }
  FillFrame(frame, s.colorful ? HueWheel[s.step] : s.color, LevelValue(s.brightnessLevel));
}

void StepBlinkPalette(PreviewState& s, std::span<LedEntry> frame, uint32_t nowMs) {
  // Step serves as the palette index here; a value left by another effect that is past the palette
  // restarts at 0.
  if (s.step > kLastPaletteIndex) s.step = 0;
  if (BlinkToggleDue(s, nowMs)) s.step = NextPaletteIndex(s.step);
  if (!s.blinkOn) {
    StepOff(frame);
    return;
  }
  FillFrame(frame, Palette[s.step], LevelValue(s.brightnessLevel));
}

void StepOff(std::span<LedEntry> frame) { std::fill(frame.begin(), frame.end(), LedEntry{}); }

void RunBaseEffect(BaseEffect effect, PreviewState& s, std::span<LedEntry> frame, uint32_t nowMs) {
  switch (effect) {
    case BaseEffect::BreathCycle: StepBreathCycle(s, frame); return;
    case BaseEffect::BreathPalette: StepBreathPalette(s, frame); return;
    case BaseEffect::Static: StepStatic(s, frame); return;
    case BaseEffect::ColorCycle: StepColorCycle(s, frame); return;
    case BaseEffect::BlinkCycle: StepBlinkCycle(s, frame, nowMs); return;
    case BaseEffect::BlinkPalette: StepBlinkPalette(s, frame, nowMs); return;
    case BaseEffect::Off: StepOff(frame); return;
  }
}

// The rung is picked by the value's high bits. In mode 0, 200 becomes 160, 100 (bit 0x40) becomes
// 70, 40 becomes 25, 20 becomes 12 and 10 becomes 9. In mode 29, 20 has bit 0x10 set, so it drops
// by 45 and stops at 0.
uint8_t FadeStep(uint8_t v, uint8_t mode) {
  // Rungs that would go below 0 stop at 0 (the audio ladder's first rungs
  // would otherwise wrap a dim LED round to nearly full brightness).
  auto down = [v](int by) { return static_cast<uint8_t>(std::max(0, int{v} - by)); };
  if (mode == 0) {
    if (v >= 128) return down(40);
    if (v & 0x40) return down(30);
    if (v & 0x20) return down(15);
    if (v > 16) return down(8);
    return v != 0 ? down(1) : 0;
  }
  if (mode == 29) {
    if (v & 0x90) return down(45);
    if (v & 0x70) return down(35);
    if (v > 16) return down(5);
    return v != 0 ? down(1) : 0;
  }
  if (v >= 128) return down(40);
  if (v & 0x40) return down(30);
  if (v & 0x20) return down(10);
  if (v > 16) return down(8);
  return v != 0 ? down(1) : 0;
}

// An index past the fade buffer is ignored.
void FadeLed(PreviewState& s, size_t index, uint8_t mode) {
  if (index >= s.fade.size()) return;
  s.fade[index] = FadeStep(s.fade[index], mode);
}

// Every LED whose wave cell is nonzero gets a fade value of 255, which FadeLed then decays pass by
// pass.
void LightWaveLeds(PreviewState& s, size_t leds) {
  const size_t n = std::min({leds, s.wave.size(), s.fade.size()});
  for (size_t i = 0; i < n; ++i) {
    if (s.wave[i] != 0) s.fade[i] = 255;
  }
}

// Direction 0 shifts the first n cells one place toward the start, with cell 0 moving to the end;
// any other direction shifts them the other way. Fewer than 2 cells leaves the buffer as it is.
void RotateWave(PreviewState& s, int direction, size_t cells) {
  const size_t n = std::min(cells, s.wave.size());
  if (n < 2) return;
  const auto first = s.wave.begin();
  const auto last = first + static_cast<std::ptrdiff_t>(n);
  if (direction == 0) {
    std::rotate(first, first + 1, last);
  } else {
    std::rotate(first, last - 1, last);
  }
}

// Both buffers are zeroed, so fade and wave start from dark.
void ResetEffectBuffers(PreviewState& s) {
  s.fade.fill(0);
  s.wave.fill(0);
}

}  // namespace effects
