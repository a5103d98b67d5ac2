// One effect step per lighting mode.

#include <algorithm>

#include "devices/keyboard/engine/keyboard_engine.h"

namespace keyboard::engine {

namespace {

using effects::HueWheel;
using effects::LedEntry;
using effects::PreviewState;
using effects::Rgb;

// Computes one animation frame for the keyboard's current lighting mode. StepMode picks a per-mode
// step by s.mode and writes the first 170 frame entries. PreviewState carries the shared phase
// (step), per-LED fade levels, colour and direction. KeyboardEffects carries per-LED hues and
// phases, the lane bytes, and the counters of multi-stage modes. Lane modes seed lanes with
// LightLanes, move them with ShiftLanes or SpreadLanes, then render fades through FadeDisplay.
// Each call advances the state by one step, so the caller must keep the same state objects between
// calls.
constexpr uint8_t kHues = static_cast<uint8_t>(effects::kWheelHues);  // 192

// Colour and brightness are stored apart, and the brightness scales the RGB later, when the frame
// is sent.
void Put(std::span<LedEntry> frame, size_t led, Rgb c, uint8_t brightness) {
  frame[led] = {c.red, c.green, c.blue, brightness};
}

// Takes the level first, so call sites read as Scale(level, curve value).
uint8_t Scale(uint8_t level, uint8_t value) { return effects::ScaleBrightness(value, level); }

// The modulo keeps the result a valid index into the 192-hue wheel.
uint8_t RandomHue(RandomSource& random) { return static_cast<uint8_t>(random.Next() % kHues); }

// Hue + step, 0 once it passes 191.
uint8_t NextHue(uint8_t hue, int step) {
  const int next = hue + step;
  // Example: 189 + 7 = 196 becomes 0.
  return next >= kHues ? 0 : static_cast<uint8_t>(next);
}

// Walks the column top to bottom and skips matrix cells that hold no LED.
template <typename F>
void ForColumnCells(size_t c, F&& f) {
  for (size_t r = 0; r < kMatrixRows; ++r) {
    const uint8_t led = kLedMatrix[r][c];
    if (led != kNoLed) f(led);
  }
}

template <typename F>
void ForRowCells(size_t r, F&& f) {
  for (size_t c = 0; c < kMatrixColumns; ++c) {
    const uint8_t led = kLedMatrix[r][c];
    if (led != kNoLed) f(led);
  }
}

// ORs the column's byte from all four lanes. Bit r set means some lane has row r of column c
// active.
uint8_t LanesColumn(const KeyboardEffects& k, size_t c) {
  return static_cast<uint8_t>(k.lanes[0][c] | k.lanes[1][c] | k.lanes[2][c] | k.lanes[3][c]);
}

// Writes the bit into every lane, so it stays set even if one lane shifts it out.
void SetLanesBit(KeyboardEffects& k, size_t c, uint8_t bit) {
  for (Lane& lane : k.lanes) lane[c] |= bit;
}

bool LanesEmpty(const KeyboardEffects& k) {
  for (const Lane& lane : k.lanes) {
    for (uint8_t v : lane) {
      if (v != 0) return false;
    }
  }
  return true;
}

void LightLed(PreviewState& s, KeyboardEffects& k, RandomSource& random, uint8_t led, bool randomHue) {
  // Out-of-range LED numbers, such as table padding, are ignored.
  if (led >= kLedCount) return;
  // Full fade makes the LED start at its brightest, and FadeDisplay then dims it step by step.
  s.fade[led] = 255;
  if (randomHue) k.hue[led] = RandomHue(random);
}

void FillAll(std::span<LedEntry> frame, Rgb c, uint8_t brightness) {
  effects::FillFrame(frame.first(kLedCount), c, brightness);
}

// --- the modes ------------------------------------------------------------------------

void StepColumnWave(PreviewState& s, std::span<LedEntry> frame, uint8_t level) {
  if (s.colorful) {
    // Each column sits 7 hues further along the wheel. With a = 0, column 3 shows hue 22, so the
    // colours roll sideways as a advances.
    const uint8_t a = AdvanceStepA(s, kHues);
    for (size_t c = 0; c < kMatrixColumns; ++c) {
      const Rgb colour = HueWheel[(a + 1 + 7 * c) % kHues];
      ForColumnCells(c, [&](uint8_t led) { Put(frame, led, colour, level); });
    }
    return;
  }
  // The single-colour form cycles a 96-entry brightness curve with the same 7-per-column offset.
  const uint8_t a = AdvanceStepA(s, 96);
  for (size_t c = 0; c < kMatrixColumns; ++c) {
    const uint8_t b = Scale(level, effects::Curve96[(a + 1 + 7 * c) % 96]);
    ForColumnCells(c, [&](uint8_t led) { Put(frame, led, s.color, b); });
  }
}

void StepColumnFlash(PreviewState& s, std::span<LedEntry> frame, uint8_t level) {
  if (s.colorful) {
    const uint8_t a = AdvanceStepA(s, kHues);
    for (size_t c = 0; c < kMatrixColumns; ++c) {
      // A 2-hue offset per column gives a wider, slower-varying band than the wave's 7.
      const Rgb colour = HueWheel[(a + 2 * c) % kHues];
      ForColumnCells(c, [&](uint8_t led) { Put(frame, led, colour, level); });
    }
    return;
  }
  const uint8_t a = AdvanceStepA(s, 128);
  for (size_t c = 0; c < kMatrixColumns; ++c) {
    const uint8_t b = Scale(level, kFlashCurve[(a + 7 * c) % 128]);
    ForColumnCells(c, [&](uint8_t led) { Put(frame, led, s.color, b); });
  }
}

void StepSnakeWave(PreviewState& s, std::span<LedEntry> frame, uint8_t level) {
  if (s.colorful) {
    const uint8_t a = AdvanceStepA(s, kHues);
    // The offset follows positions along kSnakeOrder rather than matrix columns, so the wave
    // travels the snake path.
    for (size_t n = 0; n < kSnakeLength; ++n) Put(frame, kSnakeOrder[n], HueWheel[(a + 5 * n) % kHues], level);
    return;
  }
  const uint8_t a = AdvanceStepA(s, 96);
  for (size_t n = 0; n < kSnakeLength; ++n) {
    Put(frame, kSnakeOrder[n], s.color, Scale(level, effects::Curve96[(a + 5 * n) % 96]));
  }
}

void StepBreathing(PreviewState& s, std::span<LedEntry> frame, uint8_t level) {
  const uint8_t a = AdvanceStepA(s, 128);
  // One brightness for the whole board. In the colourful form each column keeps a fixed hue (7 ×
  // column, at most 154), and only the brightness breathes.
  const uint8_t b = Scale(level, effects::BreathCurve[a]);
  if (!s.colorful) {
    FillAll(frame, s.color, b);
    return;
  }
  for (size_t c = 0; c < kMatrixColumns; ++c) {
    const Rgb colour = HueWheel[(7 * c) % 256];
    ForColumnCells(c, [&](uint8_t led) { Put(frame, led, colour, b); });
  }
}

void StepStaticColours(const PreviewState& s, const KeyboardEffects& k, std::span<LedEntry> frame,
                       uint8_t level) {
  for (size_t led = 0; led < kLedCount; ++led) Put(frame, led, LedColour(s, k, led), level);
}

void StepKeyGlow(PreviewState& s, const KeyboardEffects& k, std::span<LedEntry> frame, uint8_t level) {
  for (size_t led = 0; led < kLedCount; ++led) {
    uint8_t& f = s.fade[led];
    // A pressed key brightens by 15 and a released one dims by 5. From dark it takes 17 steps to
    // reach 255 and 51 steps to fade out again.
    f = k.keyState[led] != 0 ? static_cast<uint8_t>(std::min(255, f + 15)) : static_cast<uint8_t>(std::max(0, f - 5));
    Put(frame, led, LedColour(s, k, led), Scale(level, f));
  }
}

void StepRippleTrail(PreviewState& s, KeyboardEffects& k, std::span<LedEntry> frame, RandomSource& random,
                     uint8_t level) {
  LightLanes(s, k, random, s.colorful != 0);
  ShiftLanes(k);
  const FadeLadder& ladder = FadeLadderOf(kModeRippleTrail);
  for (size_t led = 0; led < kLedCount; ++led) {
    // The mode's fade ladder maps each fade level to the next one, so the decay shape comes from
    // the table, not from arithmetic.
    const uint8_t f = ladder[s.fade[led]];
    s.fade[led] = f;
    // Every LED's hue drifts 7 steps per frame, so trails change colour as they fade.
    k.hue[led] = NextHue(k.hue[led], 7);
    Put(frame, led, LedColour(s, k, led), Scale(level, f));
  }
}

void StepSparkle(PreviewState& s, KeyboardEffects& k, std::span<LedEntry> frame, RandomSource& random) {
  // Six random draws per step. Draws that land on positions off the snake are skipped, so fewer
  // than six LEDs may light.
  for (int i = 0; i < 6; ++i) {
    const uint8_t position = kSparklePositions[random.Next() % kSparkleCount];
    if (position >= kSnakeLength) continue;
    LightLed(s, k, random, kSnakeOrder[position], true);
  }
  FadeDisplayAll(s, k, frame, kModeSparkle);
}

void StepHueDrift(KeyboardEffects& k, std::span<LedEntry> frame, uint8_t level) {
  for (size_t led = 0; led < kLedCount; ++led) {
    k.hue[led] = NextHue(k.hue[led], 1);
    Put(frame, led, HueWheel[k.hue[led]], level);
  }
}

void StepRowWave(PreviewState& s, std::span<LedEntry> frame, uint8_t level) {
  // Rows are 24 hues apart, so the six rows span 144 of the 192 hues.
  const uint8_t a = AdvanceStepA(s, kHues);
  for (size_t r = 0; r < kMatrixRows; ++r) {
    const Rgb colour = HueWheel[(a + 1 + 24 * r) % kHues];
    ForRowCells(r, [&](uint8_t led) { Put(frame, led, colour, level); });
  }
}

void StepFountain(PreviewState& s, KeyboardEffects& k, std::span<LedEntry> frame, RandomSource& random) {
  constexpr size_t kColumn = 9;
  const uint8_t bits = LanesColumn(k, kColumn);
  // If column 9 holds only the top-row bit, it is written into every lane, which keeps the
  // fountain's source alive.
  if (bits == 0x01) SetLanesBit(k, kColumn, 0x01);
  if (bits == kHiddenRowBit) SetLanesBit(k, kColumn, kHiddenRowBit);
  ++k.laneCounter;
  // Lanes move on every second step only, but fading runs each step, so trails look longer than
  // the movement rate.
  if ((k.laneCounter & 1) == 0) {
    LightLanes(s, k, random, s.colorful != 0);
    ShiftLanes(k);
  }
  FadeDisplayAll(s, k, frame, kModeFountain);
}

void StepShow(PreviewState& s, KeyboardEffects& k, std::span<LedEntry> frame, RandomSource& random) {
  const bool randomHue = s.colorful != 0;
  switch (k.showPhase) {
    case 0:  // sweep rows 0-19
      if (k.stepB < kSweepRowCount) {
        for (uint8_t led : kSweepRows[k.stepB]) LightLed(s, k, random, led, randomHue);
        ++k.stepB;
      }
      if (k.stepB >= kSweepRowCount) {
        k.showPhase = 1;
        k.stepB = 0;
      }
      break;
    case 1:  // 31 pairs, then wait for LED 72 to go dark
      // stepB runs 0..30, which lights 31 pairs. Once pairs run out, the show waits until LED 72
      // has faded.
      if (k.stepB <= 30) {
        for (uint8_t led : kPairs[k.stepB % kPairCount]) LightLed(s, k, random, led, randomHue);
        ++k.stepB;
      } else if (s.fade[72] == 0) {
        k.showPhase = 2;
      }
      break;
    case 2:
      TriggerRipple(k, 52);
      k.showPhase = 3;
      break;
    case 3:
      // Until the ripple reaches the bottom-left LED; lanes that ran empty
      // can never reach it, so the show goes on then too.
      if (s.fade[124] != 0 || LanesEmpty(k)) {
        k.showPhase = 4;
      } else {
        LightLanes(s, k, random, randomHue);
        ShiftLanes(k);
      }
      break;
    case 4:
      // Restarts from the row sweep only once LED 124 has fully faded.
      if (s.fade[124] == 0) {
        k.showPhase = 0;
        k.stepB = 0;
      }
      break;
    default:
      // An unknown phase restarts the show from the sweep.
      k.showPhase = 0;
      k.stepB = 0;
      break;
  }
  FadeDisplayAll(s, k, frame, kModeShow);
}

void StepSnakeFlash(PreviewState& s, KeyboardEffects& k, std::span<LedEntry> frame, RandomSource& random,
                    uint8_t level) {
  for (uint8_t led : kSnakeOrder) {
    uint8_t& f = s.fade[led];
    f = static_cast<uint8_t>(std::min(255, f + 2));
    // The fade climbs by 2 to 192, so each LED's flash lasts 96 steps. At the end it restarts at 0
    // with a new random hue.
    if (f >= kHues) {
      f = 0;
      k.hue[led] = RandomHue(random);
    }
    Put(frame, led, LedColour(s, k, led), Scale(level, kFlashCurve[f]));
  }
}

void StepSnakeRipple(PreviewState& s, KeyboardEffects& k, std::span<LedEntry> frame, RandomSource& random) {
  // Re-seeds column 1 from row 0 and column 22 from the hidden row, so both ends keep feeding
  // ripples.
  if (LanesColumn(k, 1) == 0x01) SetLanesBit(k, 1, 0x01);
  if (LanesColumn(k, 22) == kHiddenRowBit) SetLanesBit(k, 22, kHiddenRowBit);
  LightLanes(s, k, random, s.colorful != 0);
  ShiftLanes(k);
  FadeDisplay(s, k, frame, kSnakeOrder, kModeSnakeRipple);
}

Rgb FixedHueColour(uint8_t zzccMode) {
  switch (zzccMode) {
    case 1: return HueWheel[25];
    case 2: return HueWheel[70];
    case 3: return HueWheel[95];
    // zzccMode values other than 1..3 fall back to this entry.
    default: return HueWheel[174];
  }
}

void StepRings(PreviewState& s, std::span<LedEntry> frame, uint8_t level) {
  const uint8_t a = AdvanceStepA(s, kHues);
  for (size_t ring = 0; ring < kRingCount; ++ring) {
    const Rgb colour = HueWheel[(a + 7 * (ring + 1)) % kHues];
    for (uint8_t led : kRings[ring]) {
      // Ring entries for LEDs without a snake position are not drawn.
      if (kSnakePosition[led] != kNoLed) Put(frame, led, colour, level);
    }
  }
}

void StepFill(PreviewState& s, KeyboardEffects& k, std::span<LedEntry> frame) {
  auto light = [&](size_t position) {
    const uint8_t led = kFillOrder[position];
    // Fill sets 254 rather than 255.
    if (led != kNoLed) s.fade[led] = 254;
  };
  if (s.direction != 0) {  // forward: 0 ... 169, one dark step, again
    if (k.stepB < kFillLength) {
      light(k.stepB);
      ++k.stepB;
    } else {
      k.stepB = 0;
    }
  } else {  // backward: one dark step, 169 ... 1, again
    // An index of 0, or one outside the fill, takes a dark step and restarts at the last position.
    // Example: stepB 1 lights position 1 and becomes 0, and the next call only jumps back to the
    // end, so position 0 is never lit in this direction.
    if (k.stepB == 0 || k.stepB >= kFillLength) {
      k.stepB = static_cast<uint8_t>(kFillLength - 1);
    } else {
      light(k.stepB);
      --k.stepB;
    }
  }
  FadeDisplay(s, k, frame, kSnakeOrder, kModeFill);
}

void StepSnakePhaseFlash(PreviewState& s, KeyboardEffects& k, std::span<LedEntry> frame, RandomSource& random,
                      uint8_t level) {
  for (uint8_t led : kSnakeOrder) {
    // Keeps its own per-LED phase, incremented by 1 with a 192-step cycle, and leaves s.fade
    // untouched.
    uint8_t& p = k.phase[led];
    p = static_cast<uint8_t>(std::min(255, p + 1));
    if (p >= kHues) {
      p = 0;
      k.hue[led] = RandomHue(random);
    }
    Put(frame, led, LedColour(s, k, led), Scale(level, kFlashCurve[p]));
  }
}

void StepPath(PreviewState& s, KeyboardEffects& k, std::span<LedEntry> frame, uint8_t level) {
  const uint8_t a = AdvanceStepA(s, static_cast<uint8_t>(kPathLength));
  for (uint8_t led : kPath[a]) {
    // The LEDs at the current path step restart at full fade with hue 0. The loop below then dims
    // each by 5 and moves its hue by 3 per step.
    s.fade[led] = 255;
    k.hue[led] = 0;
  }
  for (size_t led = 0; led < kLedCount; ++led) {
    uint8_t& f = s.fade[led];
    f = static_cast<uint8_t>(std::max(0, f - 5));
    k.hue[led] = static_cast<uint8_t>(std::min(255, k.hue[led] + 3));
    if (s.colorful) {
      Put(frame, led, HueWheel[k.hue[led]], level);
    } else {
      Put(frame, led, s.color, Scale(level, f));
    }
  }
}

void StepHostColour(const KeyboardEffects& k, std::span<LedEntry> frame, uint8_t level) {
  // The first three host-sent bytes are used as RGB for every LED.
  FillAll(frame, {k.audioBytes[0], k.audioBytes[1], k.audioBytes[2]}, level);
}

}  // namespace

uint8_t AdvanceStepA(PreviewState& s, uint8_t limit) {
  // A step left over from a mode with a larger range restarts at 0 before StepValue moves it.
  // Example: 150 with limit 128 becomes 0.
  s.step = effects::StepValue(s.direction, limit, s.step < limit ? s.step : 0, 1);
  return s.step;
}

void StepMode(PreviewState& s, KeyboardEffects& k, std::span<LedEntry> frame, const StepInputs& in) {
  // Frames shorter than the LED count are left untouched.
  if (frame.size() < kLedCount) return;
  const uint8_t level = effects::LevelValue(s.brightnessLevel);
  const std::span<LedEntry> leds = frame.first(kLedCount);
  switch (s.mode) {
    case kModeColumnWave: StepColumnWave(s, leds, level); return;
    case kModeColumnFlash: StepColumnFlash(s, leds, level); return;
    case kModeSnakeWave: StepSnakeWave(s, leds, level); return;
    case kModeColourCycle: effects::StepColorCycle(s, leds); return;
    case kModeBreathing: StepBreathing(s, leds, level); return;
    case kModeStatic: StepStaticColours(s, k, leds, level); return;
    case kModeKeyGlow:
    case kModeKeyGlow2: StepKeyGlow(s, k, leds, level); return;
    case kModeRippleTrail: StepRippleTrail(s, k, leds, in.random, level); return;
    case kModeRippleSpread:
      LightLanes(s, k, in.random, s.colorful != 0);
      SpreadLanes(k);
      FadeDisplayAll(s, k, leds, kModeRippleSpread);
      return;
    case kModeSparkle: StepSparkle(s, k, leds, in.random); return;
    case kModeHueDrift: StepHueDrift(k, leds, level); return;
    case kModeRowWave: StepRowWave(s, leds, level); return;
    case kModeFountain: StepFountain(s, k, leds, in.random); return;
    case kModeShow: StepShow(s, k, leds, in.random); return;
    case kModeSnakeFlash: StepSnakeFlash(s, k, leds, in.random, level); return;
    case kModeSnakeRipple: StepSnakeRipple(s, k, leds, in.random); return;
    case kModeFixedHue: FillAll(leds, FixedHueColour(k.zzccMode), level); return;
    case kModeRings: StepRings(s, leds, level); return;
    case kModeCustomColours:
      // Keeps whatever RGB the frame already holds and sets only the brightness.
      for (LedEntry& e : leds) e.brightness = level;
      return;
    case kModeFill: StepFill(s, k, leds); return;
    case kModeSnakePhaseFlash: StepSnakePhaseFlash(s, k, leds, in.random, level); return;
    case kModeBlink: effects::StepBlinkCycle(s, leds, in.nowMs); return;
    case kModePath: StepPath(s, k, leds, level); return;
    case kModeBreathPalette: effects::StepBreathPalette(s, leds); return;
    case kModeBlinkPalette: effects::StepBlinkPalette(s, leds, in.nowMs); return;
    case kModeAudio: StepAudio(s, k, leds, in.random); return;
    case kModeHostColour: StepHostColour(k, leds, level); return;
    default:  // 0, 19, 28 and any mode outside the list: dark
      effects::StepOff(leds);
      return;
  }
}

}  // namespace keyboard::engine
