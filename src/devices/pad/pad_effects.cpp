/*
 * Draws the mouse pad's wave and two ripples into a frame of LED entries, changing the shared
 * PreviewState as it goes (step, wave cells and fade ladder). The ripples share a pass counter
 * that the caller owns. The wave cells move only on every second call, while the hue step and the
 * fades advance on every call. A mode change must go through SeedEffectBuffers, so that a ripple
 * starts with a lit cell.
 */
#include "devices/pad/pad_effects.h"

#include <algorithm>

namespace pad {
namespace {

using effects::LedEntry;
using effects::PreviewState;
using effects::Rgb;

constexpr uint8_t kHues = 192;
constexpr uint8_t kCurveLength = 96;

// Every second step moves the cells.
bool MovesThisStep(uint32_t& pass) { return (pass++ & 1u) == 1u; }

LedEntry Entry(Rgb c, uint8_t brightness) { return {c.red, c.green, c.blue, brightness}; }

}  // namespace

// LED i reads 7 places past LED 0. For example, at step 0 in the colourful case, LED 14 gets hue
// (0 + 1 + 98) % 192 = 99.
void StepWave(PreviewState& s, std::span<LedEntry> frame) {
  const uint8_t level = effects::LevelValue(s.brightnessLevel);
  if (s.colorful) {
    s.step = effects::StepValue(s.direction, kHues, s.step, 1);
    for (size_t i = 0; i < frame.size(); ++i) {
      frame[i] = Entry(effects::HueWheel[(s.step + 1 + 7 * i) % kHues], level);
    }
  } else {
    s.step = effects::StepValue(s.direction, kCurveLength, s.step, 1);
    for (size_t i = 0; i < frame.size(); ++i) {
      frame[i] = Entry(s.color, effects::ScaleBrightness(effects::Curve96[(s.step + 1 + 7 * i) % kCurveLength], level));
    }
  }
}

// The hue step advances every call, and the cells move every second call. Each pair shows one fade
// level on both of its LEDs.
void StepRipplePairs(PreviewState& s, std::span<LedEntry> frame, uint32_t& pass) {
  s.step = effects::StepValue(s.direction, kHues, s.step, 1);
  if (MovesThisStep(pass)) {
    effects::LightWaveLeds(s);
    // Towards index 0 while the direction is set, else towards the end.
    effects::RotateWave(s, s.direction != 0 ? 0 : 1, kPairWaveCells);
  }
  const uint8_t level = effects::LevelValue(s.brightnessLevel);
  // keepColours makes every colourful pair take its first LED's current colour instead of the next
  // wheel colour.
  const bool keepColours = s.direction == 0 ? s.fade[14] != 0 : s.fade[0] != 0;
  uint8_t hue = s.step;
  for (size_t g = 0; g < kPairCount; ++g) {
    effects::FadeLed(s, g, s.mode);
    const size_t a = PairFirst(g), b = PairSecond(g);
    // Pairs whose second LED lies past the frame are skipped. With a 10-LED frame, pairs 0-4
    // (second LEDs 14-10) are skipped, and only pairs 5 and 6 (LEDs 6/9 and 7/8) are drawn.
    if (b >= frame.size()) continue;
    Rgb c = s.color;
    if (s.colorful) {
      hue = static_cast<uint8_t>((hue + kRippleHueStep) % kHues);
      c = keepColours ? Rgb{frame[a].red, frame[a].green, frame[a].blue} : effects::HueWheel[hue];
    }
    const uint8_t brightness = effects::ScaleBrightness(s.fade[g], level);
    frame[a] = Entry(c, brightness);
    frame[b] = Entry(c, brightness);
  }
}

void StepRippleSingles(PreviewState& s, std::span<LedEntry> frame, uint32_t& pass) {
  s.step = effects::StepValue(s.direction, kHues, s.step, 1);
  if (MovesThisStep(pass)) {
    // Over all of the pad's LEDs (the base's nine would leave six of them
    // dark for good).
    const size_t cells = std::min(frame.size(), effects::kWaveCellCount);
    effects::LightWaveLeds(s, cells);
    effects::RotateWave(s, s.direction != 0 ? 1 : 0, cells);
  }
  const uint8_t level = effects::LevelValue(s.brightnessLevel);
  const size_t n = std::min(frame.size(), effects::kFadeLevelCount);
  const bool keepColours = n > 0 && (s.direction != 0 ? s.fade[0] != 0 : s.fade[n - 1] != 0);
  uint8_t hue = s.step;
  for (size_t i = 0; i < n; ++i) {
    effects::FadeLed(s, i, s.mode);
    Rgb c = s.color;
    if (s.colorful) {
      hue = static_cast<uint8_t>((hue + kRippleHueStep) % kHues);
      c = keepColours ? Rgb{frame[i].red, frame[i].green, frame[i].blue} : effects::HueWheel[hue];
    }
    frame[i] = Entry(c, effects::ScaleBrightness(s.fade[i], level));
  }
}

void SeedEffectBuffers(PreviewState& s) {
  effects::ResetEffectBuffers(s);
  // Once the buffers are cleared, cell 0 is lit so that the ladder has something to carry.
  s.wave[0] = 1;
}

}  // namespace pad
