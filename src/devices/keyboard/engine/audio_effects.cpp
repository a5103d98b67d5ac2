// Mode 29's audio visualisations, the audio beat and the audio inputs.

#include <algorithm>

#include "devices/keyboard/engine/keyboard_engine.h"

namespace keyboard::engine {

namespace {

using effects::HueWheel;
using effects::LedEntry;
using effects::PreviewState;
using effects::Rgb;

constexpr uint8_t kHues = static_cast<uint8_t>(effects::kWheelHues);
constexpr uint8_t kAudioFadeMode = kModeAudio;
constexpr uint8_t kBeatLed = 51;
constexpr int64_t kBeatSumLimit = 71;
// A cell shows the foreground while its fade level is above this.
constexpr uint8_t kShownFade = 9;

// Band groups of the row visualisations 5 and 6, top row first.
constexpr std::array<uint8_t, kMatrixRows> kGroupsWide = {2, 3, 3, 4, 5, 7};
constexpr std::array<uint8_t, kMatrixRows> kGroupsNarrow = {2, 2, 3, 4, 5, 5};
// Visualisation 4 moves its band assignment by one band every this many steps.
constexpr uint32_t kRotateEverySteps = 32;

struct Painter {
  PreviewState& s;
  const KeyboardEffects& k;
  std::span<LedEntry> frame;
  uint8_t level;

  Rgb Foreground(uint8_t hue) const { return k.audio.multicolour ? HueWheel[hue] : k.audio.foreground; }

  // A lit cell: full fade, the foreground at level.
  void Lit(uint8_t led, uint8_t hue) {
    s.fade[led] = 255;
    const Rgb c = Foreground(hue);
    frame[led] = {c.red, c.green, c.blue, level};
  }
  // An unlit cell: the fading foreground while it is still bright enough,
  // then the background at level.
  void Unlit(uint8_t led, uint8_t hue) {
    const uint8_t f = s.fade[led];
    const Rgb c = f > kShownFade ? Foreground(hue) : k.audio.background;
    const uint8_t b = f > kShownFade ? effects::ScaleBrightness(level, f) : level;
    frame[led] = {c.red, c.green, c.blue, b};
  }

  // One bar: cells from its far end (index 0) to its base; the last `lit`
  // cells are lit. A cell fades when it is the far end, or when the cell
  // beyond it has no LED or has faded below 10, so a falling bar empties
  // from its far end.
  template <size_t N>
  void Bar(const std::array<uint8_t, N>& cells, size_t n, int lit, uint8_t hue) {
    const size_t firstLit = n - static_cast<size_t>(std::clamp(lit, 0, static_cast<int>(n)));
    for (size_t i = 0; i < n; ++i) {
      const uint8_t led = cells[i];
      if (led == kNoLed) continue;
      const bool fades = i == 0 || cells[i - 1] == kNoLed || s.fade[cells[i - 1]] < 10;
      if (fades) effects::FadeLed(s, led, kAudioFadeMode);
      if (i >= firstLit) {
        Lit(led, hue);
      } else {
        Unlit(led, hue);
      }
    }
  }
};

std::array<uint8_t, kMatrixRows> ColumnTopDown(size_t c) {
  std::array<uint8_t, kMatrixRows> cells{};
  for (size_t r = 0; r < kMatrixRows; ++r) cells[r] = kLedMatrix[r][c];
  return cells;
}

// Row r's cells from column `from` to column `to` (either way round).
std::array<uint8_t, kMatrixColumns> RowCells(size_t r, size_t from, size_t to, size_t& n) {
  std::array<uint8_t, kMatrixColumns> cells{};
  n = 0;
  if (from <= to) {
    for (size_t c = from; c <= to; ++c) cells[n++] = kLedMatrix[r][c];
  } else {
    for (size_t c = from + 1; c-- > to;) cells[n++] = kLedMatrix[r][c];
  }
  return cells;
}

int64_t Mean(std::span<const int32_t> levels) {
  int64_t sum = 0;
  for (int32_t v : levels) sum += v;
  return levels.empty() ? 0 : sum / static_cast<int64_t>(levels.size());
}

void VerticalBars(Painter& p, const KeyboardEffects& k, uint8_t a, uint32_t rotation) {
  for (size_t c = 0; c < kMatrixColumns; ++c) {
    const int32_t level = k.levels[(c + rotation) % kBandCount];
    const uint8_t hue = static_cast<uint8_t>((a + 10 * (c + 1)) % kHues);
    p.Bar(ColumnTopDown(c), kMatrixRows, BarCells(level, kMatrixRows), hue);
  }
}

// Per row a bar from the left edge over columns 0-8 and one from the right
// edge over columns 22-9.
void TwoSidedRows(Painter& p, const KeyboardEffects& k, uint8_t a) {
  constexpr size_t kSplit = 9;
  for (size_t r = 0; r < kMatrixRows; ++r) {
    const uint8_t hue = static_cast<uint8_t>((a + 32 * r) % kHues);
    size_t n = 0;
    const auto left = RowCells(r, kSplit - 1, 0, n);
    p.Bar(left, n, BarCells(k.levels[2 * r], static_cast<int>(n)), hue);
    const auto right = RowCells(r, kSplit, kMatrixColumns - 1, n);
    p.Bar(right, n, BarCells(k.levels[2 * r + 1], static_cast<int>(n)), hue);
  }
}

// Per row one bar over the whole row, driven by a group of bands (their
// mean, so a row of seven bands is as tall as a row of two at equal
// loudness); `fromLeft` grows it from column 0, else from column 22.
void GroupedRows(Painter& p, const KeyboardEffects& k, uint8_t a, const std::array<uint8_t, kMatrixRows>& groups,
                 bool fromLeft) {
  size_t band = 0;
  for (size_t r = 0; r < kMatrixRows; ++r) {
    const size_t size = std::min<size_t>(groups[r], kBandCount - band);
    const int64_t level = Mean(std::span<const int32_t>(k.levels).subspan(band, size));
    band += size;
    const uint8_t hue = static_cast<uint8_t>((a + 32 * r) % kHues);
    size_t n = 0;
    const auto cells = fromLeft ? RowCells(r, kMatrixColumns - 1, 0, n) : RowCells(r, 0, kMatrixColumns - 1, n);
    p.Bar(cells, n, BarCells(level, static_cast<int>(n)), hue);
  }
}

// Rings lit from the centre outwards as far as the mean level reaches.
void RingsOfLevel(Painter& p, PreviewState& s, const KeyboardEffects& k, uint8_t a) {
  const int lit = BarCells(Mean(k.levels), static_cast<int>(kRingCount));
  for (size_t ring = 0; ring < kRingCount; ++ring) {
    const uint8_t hue = static_cast<uint8_t>((a + 16 * ring) % kHues);
    for (uint8_t led : kRings[ring]) {
      if (static_cast<int>(ring) < lit) {
        p.Lit(led, hue);
      } else {
        effects::FadeLed(s, led, kAudioFadeMode);
        p.Unlit(led, hue);
      }
    }
  }
}

// Ripples started by the beat, in the foreground over the background.
void Ripples(Painter& p, PreviewState& s, KeyboardEffects& k, RandomSource& random) {
  LightLanes(s, k, random, k.audio.multicolour);
  ShiftLanes(k);
  for (size_t r = 0; r < kMatrixRows; ++r) {
    for (size_t c = 0; c < kMatrixColumns; ++c) {
      const uint8_t led = kLedMatrix[r][c];
      if (led == kNoLed) continue;
      effects::FadeLed(s, led, kAudioFadeMode);
      p.Unlit(led, k.hue[led]);
    }
  }
}

}  // namespace

int64_t AudioValue(int64_t level) { return 600 - level * 600 / 2000; }

int BarCells(int64_t level, int n) {
  if (n <= 0) return 0;
  const int64_t start = (AudioValue(level) + 100) * n / 600;
  return n - static_cast<int>(std::clamp<int64_t>(start, 0, n));
}

void StepAudio(PreviewState& s, KeyboardEffects& k, std::span<LedEntry> frame, RandomSource& random) {
  if (frame.size() < kLedCount) return;
  k.levels = k.receivedLevels;
  k.receivedLevels.fill(0);
  Painter p{s, k, frame, effects::LevelValue(s.brightnessLevel)};
  const uint32_t steps = k.audioSteps++;
  switch (k.audio.audioMode) {
    case 0: VerticalBars(p, k, AdvanceStepA(s, kHues), 0); return;
    case 1: TwoSidedRows(p, k, AdvanceStepA(s, kHues)); return;
    case 2: Ripples(p, s, k, random); return;
    case 3: RingsOfLevel(p, s, k, AdvanceStepA(s, kHues)); return;
    case 4: VerticalBars(p, k, AdvanceStepA(s, kHues), (steps / kRotateEverySteps) % kBandCount); return;
    case 5: GroupedRows(p, k, AdvanceStepA(s, kHues), kGroupsWide, true); return;
    case 6: GroupedRows(p, k, AdvanceStepA(s, kHues), kGroupsNarrow, false); return;
    default: return;
  }
}

void ReceiveAudioLevels(const PreviewState& s, KeyboardEffects& k, std::span<const int32_t> levels) {
  const size_t n = std::min(levels.size(), kBandCount);
  std::copy_n(levels.begin(), n, k.receivedLevels.begin());
  std::fill(k.receivedLevels.begin() + static_cast<std::ptrdiff_t>(n), k.receivedLevels.end(), 0);
  if (s.mode != kModeAudio || k.audio.audioMode != 2) return;
  int64_t sum = 0;
  for (int32_t level : k.receivedLevels) {
    const int64_t v = AudioValue(level);
    sum += v > 600 ? 500 : v;
  }
  const int64_t mean = sum / static_cast<int64_t>(kBandCount);
  k.beatSum += 25 - mean * 25 / 600;
  if (k.beatSum >= kBeatSumLimit) {
    k.beatSum = 0;
    TriggerRipple(k, kBeatLed);
  }
}

void ReceiveAudioBytes(KeyboardEffects& k, std::span<const uint8_t> bytes) {
  std::copy_n(bytes.begin(), std::min(bytes.size(), kAudioByteCount), k.audioBytes.begin());
}

}  // namespace keyboard::engine
