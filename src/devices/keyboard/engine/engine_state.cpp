// The engine's state: mode map look-ups, timing, mode initialisation, the
// lane operations and the fade display.

#include <algorithm>

#include "devices/keyboard/engine/keyboard_engine.h"

namespace keyboard::engine {

// The setting's field order maps directly onto AudioLight's: audio mode, then the bk* colour as
// background and the fg* colour as foreground; any non-zero sevenColorFlags value turns
// multicolour on.
AudioLight AudioLight::FromSetting(const config_store::AudioLightSetting& a) {
  return {a.audioMode, {a.bkRed, a.bkGreen, a.bkBlue}, {a.fgRed, a.fgGreen, a.fgBlue}, a.sevenColorFlags != 0};
}

// --- settings and tables ------------------------------------------------------------

int DeviceCodeForMode(std::span<const int> modeMap, int mode) {
  // This returns early so that the modeMap[0] fallback below never reads an empty span.
  if (modeMap.empty()) return 0;
  // Both a negative mode and a mode past the map's end get mode 0's code; for example, mode 31 in
  // a 31-entry map returns modeMap[0].
  if (mode < 0 || static_cast<size_t>(mode) >= modeMap.size()) return modeMap[0];
  return modeMap[static_cast<size_t>(mode)];
}

std::optional<int> ModeForDeviceCode(std::span<const int> modeMap, int code) {
  // The first match wins, so when two modes share a code the lower mode number is returned.
  const auto it = std::find(modeMap.begin(), modeMap.end(), code);
  if (it == modeMap.end()) return std::nullopt;
  return static_cast<int>(it - modeMap.begin());
}

// --- timing ---------------------------------------------------------------------------

uint8_t Threshold(int mode, int speed) {
  // Clamping keeps the row index within 0-4, so speed 9 reads the same column as speed 4.
  const size_t sp = ClampSetting(speed);
  switch (mode) {
    case kModeColumnFlash: return kMode2Thresholds[sp];
    case kModeFixedHue: return kMode17Thresholds[sp];
    case kModeAudio: return 2;  // steps once the counter exceeds 1
    default: return kDefaultThresholds[sp];  // 26 and 27 share the rows of 5 and 23
  }
}

uint32_t StepPasses(int mode, int speed) {
  // Mode 29's counter is compared as given; the other thresholds get one
  // pass more, so threshold 0 (every loop pass) stays apart from 1.
  if (mode == kModeAudio) return Threshold(mode, speed);
  // For example, mode 2 at speed 0 has threshold 12, which gives 13 passes, or 208 ms at the 16 ms
  // tick.
  return uint32_t{Threshold(mode, speed)} + 1;
}

uint32_t MsUntilStepDue(const effects::PreviewPacer& pacer, uint64_t nowMs, const effects::PreviewState& s) {
  // The pacer is handed a count of passes rather than milliseconds, so a change of mode or speed
  // takes effect the next time this is asked.
  return pacer.MsUntilStep(nowMs, StepPasses(s.mode, s.speed));
}

// --- mode initialisation ------------------------------------------------------------------

void ResetEffectState(effects::PreviewState& s, KeyboardEffects& k) {
  // Only running state is cleared: zzccMode, the audio setting and audioBytes (mode 30's host
  // colour) survive a mode change.
  s.step = 0;
  s.colorIndex = 0;
  s.blinkOn = false;
  effects::ResetEffectBuffers(s);
  k.stepB = 0;
  k.laneCounter = 0;
  k.showPhase = 0;
  k.hue.fill(0);
  k.phase.fill(0);
  k.keyState.fill(0);
  for (Lane& lane : k.lanes) lane.fill(0);
  k.receivedLevels.fill(0);
  k.levels.fill(0);
  k.beatSum = 0;
  k.audioSteps = 0;
}

void SeedHues(KeyboardEffects& k) {
  uint8_t s = 0;
  for (uint8_t& h : k.hue) {
    // Trace: 33, 66, 99, 132, 165; then 165 lies in 160-222, so 165 + 97 = 262 wraps to 6, and the
    // sequence continues 39, 72 and so on.
    s = static_cast<uint8_t>(s >= 160 && s <= 222 ? s + 97 : s + 33);
    h = s;
  }
}

void ZeroHues(KeyboardEffects& k) { k.hue.fill(0); }

void InitialiseMode(effects::PreviewState& s, KeyboardEffects& k) {
  ResetEffectState(s, k);
  switch (s.mode) {
    case kModeFountain:
      // The bit starts in the hidden row of column 9 in all four lanes; LightLanes masks it out
      // until a shift moves it into a visible row.
      for (Lane& lane : k.lanes) lane[9] |= kHiddenRowBit;
      return;
    case kModeSnakeFlash:
      for (size_t c = 0; c < kMatrixColumns; ++c) {
        for (size_t j = 0; j < kColumnEntries; ++j) {
          const uint8_t led = kColumnTable[c][j];
          if (led == kNoLed) continue;
          // Column 22, entry 6, reads index 138, the table's last value; hues run 0, 7, … 154
          // across the columns.
          s.fade[led] = kPhaseTable[6 * c + j];
          k.hue[led] = static_cast<uint8_t>(7 * c);
        }
      }
      return;
    case kModeSnakeRipple:
      // Bit 0 marks the top row of column 1, set in every lane so the ripple can leave it in all
      // four directions.
      for (Lane& lane : k.lanes) lane[1] |= 0x01;
      return;
    case kModeSnakePhaseFlash:
      for (size_t c = 0; c < kMatrixColumns; ++c) {
        int v = 192 - 8 * static_cast<int>(c);
        for (size_t j = 0; j < kColumnEntries; ++j) {
          // v stays within 0-192: subtracting 35 never goes below 0, and wrapping adds 158 to at
          // most 34. It advances even for empty entries, so each row keeps its offset; for column
          // 0 the values are 157, 122, 87, 52, 17, then 175.
          v = v < 35 ? v + 158 : v - 35;
          const uint8_t led = kColumnTable[c][j];
          if (led == kNoLed) continue;
          k.phase[led] = static_cast<uint8_t>(v);
          k.hue[led] = static_cast<uint8_t>(7 * c);
        }
      }
      return;
    default:
      // Modes 15 and 22 leave LEDs off the column table at hue 0 from the reset instead of seeding
      // them.
      SeedHues(k);
      return;
  }
}

// --- lanes ---------------------------------------------------------------------------------

namespace {

// Up moves row r to r - 1, and row 0's bit drops off; Down moves toward the hidden row, and bit 7
// is lost.
constexpr uint8_t Up(uint8_t bits) { return static_cast<uint8_t>(bits >> 1); }
constexpr uint8_t Down(uint8_t bits) { return static_cast<uint8_t>(bits << 1); }

}  // namespace

void LightLanes(effects::PreviewState& s, KeyboardEffects& k, RandomSource& random, bool randomHue) {
  for (size_t c = 0; c < kMatrixColumns; ++c) {
    const uint8_t bits = static_cast<uint8_t>(k.lanes[0][c] | k.lanes[1][c] | k.lanes[2][c] | k.lanes[3][c]);
    // A column whose only bits are the hidden row or above lights nothing.
    if ((bits & 0x3F) == 0) continue;
    for (size_t r = 0; r < kMatrixRows; ++r) {
      if ((bits & (1u << r)) == 0) continue;
      const uint8_t led = kLedMatrix[r][c];
      if (led == kNoLed) continue;
      s.fade[led] = 255;
      // Random numbers are drawn only for lit LEDs, in column-then-row order, which is the order a
      // scripted source must follow.
      if (randomHue) k.hue[led] = static_cast<uint8_t>(random.Next() % effects::kWheelHues);
    }
  }
}

void ShiftLanes(KeyboardEffects& k) {
  // Neighbours must be read from the unshifted copy; updating in place would let column c's new
  // bits leak into column c + 1 in the same step.
  const Lanes old = k.lanes;
  constexpr size_t n = kMatrixColumns;
  for (size_t c = 0; c < n; ++c) {
    // Edge columns take 0 in place of a neighbour beyond the edge.
    const uint8_t right1 = c + 1 < n ? old[0][c + 1] : 0;
    const uint8_t left2 = c > 0 ? old[1][c - 1] : 0;
    const uint8_t left3 = c > 0 ? old[2][c - 1] : 0;
    const uint8_t right4 = c + 1 < n ? old[3][c + 1] : 0;
    k.lanes[0][c] = static_cast<uint8_t>(Up(old[0][c]) | right1);
    k.lanes[1][c] = static_cast<uint8_t>(Up(old[1][c]) | left2);
    k.lanes[2][c] = static_cast<uint8_t>(Down(old[2][c]) | left3);
    k.lanes[3][c] = static_cast<uint8_t>(Down(old[3][c]) | right4);
  }
}

void SpreadLanes(KeyboardEffects& k) {
  constexpr size_t n = kMatrixColumns;
  k.lanes[0].fill(0);
  k.lanes[2].fill(0);
  // Lane 4 to the left, lane 2 to the right.
  std::copy(k.lanes[3].begin() + 1, k.lanes[3].end(), k.lanes[3].begin());
  k.lanes[3][n - 1] = 0;
  // The ranges overlap when shifting right, so copy_backward is needed to avoid overwriting values
  // before they are moved.
  std::copy_backward(k.lanes[1].begin(), k.lanes[1].end() - 1, k.lanes[1].end());
  k.lanes[1][0] = 0;
}

void TriggerRipple(KeyboardEffects& k, int led) {
  const std::optional<MatrixCell> cell = CellOfLed(led);
  if (!cell) return;
  // Setting the same bit in every lane lets ShiftLanes carry it up, down, left and right.
  for (Lane& lane : k.lanes) lane[static_cast<size_t>(cell->column)] |= static_cast<uint8_t>(1u << cell->row);
}

void SetKeyState(KeyboardEffects& k, int led, bool pressed) {
  if (led < 0 || static_cast<size_t>(led) >= kLedCount) return;
  k.keyState[static_cast<size_t>(led)] = pressed ? 1 : 0;
}

// --- colours and the fade display ------------------------------------------------------------

const FadeLadder& FadeLadderOf(uint8_t fadeMode) {
  // The modes' ladders (0-30), built once; the ladder of any other mode value
  // is built on each call (nothing steps with one).
  constexpr size_t kTabled = 31;
  // This function-local static is initialised once (thread-safe under C++ rules) and holds 31 ×
  // 256 bytes.
  static const std::array<FadeLadder, kTabled> tables = [] {
    std::array<FadeLadder, kTabled> t{};
    for (size_t m = 0; m < kTabled; ++m) {
      for (size_t v = 0; v < 256; ++v) {
        t[m][v] = effects::FadeStep(static_cast<uint8_t>(v), static_cast<uint8_t>(m));
      }
    }
    return t;
  }();
  if (fadeMode < kTabled) return tables[fadeMode];
  // The returned reference is valid only until this thread's next call with an untabled mode.
  thread_local FadeLadder other{};
  for (size_t v = 0; v < 256; ++v) other[v] = effects::FadeStep(static_cast<uint8_t>(v), fadeMode);
  return other;
}

namespace {

void FadeOne(effects::PreviewState& s, const KeyboardEffects& k, std::span<effects::LedEntry> frame, size_t led,
             const FadeLadder& ladder, uint8_t level) {
  // The fade advances one rung before drawing, so the stored level and the displayed level match.
  const uint8_t f = ladder[s.fade[led]];
  s.fade[led] = f;
  const effects::Rgb c = LedColour(s, k, led);
  frame[led] = {c.red, c.green, c.blue, effects::ScaleBrightness(level, f)};
}

}  // namespace

void FadeDisplay(effects::PreviewState& s, const KeyboardEffects& k, std::span<effects::LedEntry> frame,
                 std::span<const uint8_t> leds, uint8_t fadeMode) {
  // A short frame leaves the fade levels unadvanced as well as the frame untouched.
  if (frame.size() < kLedCount) return;
  const uint8_t level = effects::LevelValue(s.brightnessLevel);
  const FadeLadder& ladder = FadeLadderOf(fadeMode);
  for (uint8_t led : leds) {
    // Numbers of kLedCount or more, such as kNoLed, are skipped, so padded tables can be passed
    // directly.
    if (led < kLedCount) FadeOne(s, k, frame, led, ladder, level);
  }
}

void FadeDisplayAll(effects::PreviewState& s, const KeyboardEffects& k, std::span<effects::LedEntry> frame,
                    uint8_t fadeMode) {
  if (frame.size() < kLedCount) return;
  const uint8_t level = effects::LevelValue(s.brightnessLevel);
  const FadeLadder& ladder = FadeLadderOf(fadeMode);
  // Every LED fades, including those already dark, each reading its colour at its own new level.
  for (size_t led = 0; led < kLedCount; ++led) FadeOne(s, k, frame, led, ladder, level);
}

}  // namespace keyboard::engine
