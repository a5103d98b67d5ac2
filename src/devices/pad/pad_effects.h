#pragma once
// The mouse pad's own preview effects for its 15 LEDs, on the shared preview
// engine. The LEDs run round the pad's edge: LED 0 at the top centre, 1-7
// down one side, 8-14 up the other, so LED k faces LED 15 - k.
//
//   wave (mode 0)           LED i: colourful, wheel colour (step + 1 + 7i)
//                           mod 192 at the level; else the fixed colour at
//                           level x curve96[(step + 1 + 7i) mod 96] / 256.
//   ripple on pairs (7)     the lit wave cells travel over the first eight
//                           cells; pair g = (g + 1, 14 - g), g = 0-6, shows
//                           fade level g. LED 0 is not part of it.
//   ripple on LEDs (6)      the same over single LEDs, the cells travelling
//                           round all 15: LED i shows fade level i.
// The ripples move their cells every second step; a colourful ripple gives
// each pair (LED) the wheel colour 12 further on, except while the cell at
// the far end is lit, when every pair keeps the colour it shows.

#include <cstdint>
#include <span>

#include "devices/effects/preview_engine.h"

namespace pad {

inline constexpr size_t kPairCount = 7;
inline constexpr size_t kPairWaveCells = 8;
inline constexpr uint8_t kRippleHueStep = 12;

// The two LEDs of pair g (g = 0-6): g + 1 and 14 - g.
constexpr size_t PairFirst(size_t g) { return g + 1; }
constexpr size_t PairSecond(size_t g) { return 14 - g; }

void StepWave(effects::PreviewState& s, std::span<effects::LedEntry> frame);
// pass: the pad's pass counter of the two ripples; the cells move on every
// second step.
void StepRipplePairs(effects::PreviewState& s, std::span<effects::LedEntry> frame, uint32_t& pass);
void StepRippleSingles(effects::PreviewState& s, std::span<effects::LedEntry> frame, uint32_t& pass);

// A mode change: the ripples start from an empty ladder with one lit cell
// (without it they would stay dark).
void SeedEffectBuffers(effects::PreviewState& s);

}  // namespace pad
