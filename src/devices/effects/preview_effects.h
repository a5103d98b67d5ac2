#pragma once
// The light-preview engine's data and steps as plain functions: the LED
// entry, the preview state of one device, the seven base effects, the
// cyclic counter, the fade ladder and the wave cells. See preview_engine.h
// for an overview.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "config_store/profile_records.h"
#include "devices/effects/preview_tables.h"

namespace effects {

// One LED of a frame: colour and brightness (0-255).
struct LedEntry {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t brightness = 0;

  bool operator==(const LedEntry&) const = default;
};
static_assert(sizeof(LedEntry) == 4);

// The 32-bit form of an entry: red in the low byte, then green, blue and
// brightness in the high byte.
constexpr uint32_t ToWord(LedEntry e) {
  return uint32_t{e.red} | (uint32_t{e.green} << 8) | (uint32_t{e.blue} << 16) |
         (uint32_t{e.brightness} << 24);
}
constexpr LedEntry FromWord(uint32_t w) {
  return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w >> 16),
          static_cast<uint8_t>(w >> 24)};
}

// Per-LED record of the profile's per-LED lighting (14 bytes).
using LedRecord = config_store::LightSetting;

// Running state of one LED's own effect (the per-LED effects of the pad,
// keyboard and headset).
struct LedEffectState {
  uint8_t step = 0;
  uint8_t colorIndex = 0;
  bool blinkOn = false;
  uint32_t lastToggleMs = 0;
  uint8_t period = 0;

  bool operator==(const LedEffectState&) const = default;
};

// The LED frame and the per-LED data of one device, sized together.
struct PreviewLeds {
  std::vector<LedEntry> frame;
  std::vector<LedRecord> records;
  std::vector<LedEffectState> states;

  size_t Count() const { return frame.size(); }

  // A different count resizes everything and zeroes every entry, record and
  // state; the current count changes nothing. Returns whether it changed.
  bool SetCount(size_t count);
};

// The preview state of one device: the current effect's settings and its
// running counters and buffers.
struct PreviewState {
  // Settings of the current effect.
  uint8_t mode = 0;
  uint8_t brightnessLevel = 0;  // 0-4; higher values act as 4
  uint8_t speed = 0;            // 0-4; higher values act as 4
  uint8_t direction = 0;        // 0 counts down, anything else up
  uint8_t colorful = 0;         // non-zero: colours come from the wheel
  Rgb color;                    // the fixed colour

  // Running state.
  uint8_t step = 0;
  uint8_t colorIndex = 0;
  bool blinkOn = false;
  uint32_t lastBlinkMs = 0;  // steady-clock milliseconds of the last blink toggle
  std::array<uint8_t, kFadeLevelCount> fade{};
  std::array<uint8_t, kWaveCellCount> wave{};
};

// A light setting's effect (mode, brightness, speed, direction, colourful
// flag, colour) becomes the state's settings; the running state stays.
void TakeSettings(PreviewState& s, const config_store::LightSetting& light);

// Cyclic byte counter. direction != 0: value + step, or 0 when that reaches
// limit. direction 0: value - step, or limit - step when that goes below 0
// (0 when step is larger than limit).
uint8_t StepValue(int direction, uint8_t limit, uint8_t value, uint8_t step);

// Brightness value of a level; levels above 4 act as 4.
uint8_t LevelValue(uint8_t brightnessLevel);
// Blink period of a speed in milliseconds; speeds above 4 act as 4.
uint32_t BlinkPeriodMs(uint8_t speed);
// value x level / 256, rounded down.
constexpr uint8_t ScaleBrightness(uint8_t value, uint8_t level) {
  return static_cast<uint8_t>(uint32_t{value} * level / 256);
}

// The wheel colour at the colour index when the colourful flag is set, else
// the fixed colour.
Rgb EffectColor(const PreviewState& s);

// Every entry of the frame becomes the colour at the brightness.
void FillFrame(std::span<LedEntry> frame, Rgb color, uint8_t brightness);

// The seven base effects. Each advances the state by one step and writes
// every entry of the frame.
void StepBreathCycle(PreviewState& s, std::span<LedEntry> frame);
void StepBreathPalette(PreviewState& s, std::span<LedEntry> frame);
void StepStatic(const PreviewState& s, std::span<LedEntry> frame);
void StepColorCycle(PreviewState& s, std::span<LedEntry> frame);
void StepBlinkCycle(PreviewState& s, std::span<LedEntry> frame, uint32_t nowMs);
void StepBlinkPalette(PreviewState& s, std::span<LedEntry> frame, uint32_t nowMs);
void StepOff(std::span<LedEntry> frame);

enum class BaseEffect : uint8_t {
  BreathCycle,
  BreathPalette,
  Static,
  ColorCycle,
  BlinkCycle,
  BlinkPalette,
  Off,
};
void RunBaseEffect(BaseEffect effect, PreviewState& s, std::span<LedEntry> frame, uint32_t nowMs);

// One rung down the fade ladder of `mode` from level v (never below 0).
uint8_t FadeStep(uint8_t v, uint8_t mode);
// Fades one LED's level; an index beyond the fade levels is ignored.
void FadeLed(PreviewState& s, size_t index, uint8_t mode);

// For the first `leds` LEDs (the base lights 9), a set wave cell at the
// same index sets the LED's fade level to 255.
void LightWaveLeds(PreviewState& s, size_t leds = kBaseWaveLeds);
// Rotates the first `cells` wave cells: direction 0 moves each cell one
// place towards index 0 and the first to the end; any other direction the
// opposite way.
void RotateWave(PreviewState& s, int direction, size_t cells = kWaveCellCount);
// Zeroes the fade levels and the wave cells.
void ResetEffectBuffers(PreviewState& s);

}  // namespace effects
