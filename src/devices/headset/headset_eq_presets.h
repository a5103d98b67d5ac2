#pragma once
// The headset's twelve equaliser presets: gains in whole dB of bands 1-10,
// written to "EQ_Slider1" ... "EQ_Slider10". Preset 13 is the custom curve.

#include <array>

namespace headset {

inline constexpr int kEqBandCount = 10;
inline constexpr int kEqPresetCount = 12;
inline constexpr int kCustomEqType = 13;
inline constexpr int kMaxCustomCurves = 20;

using EqBands = std::array<int, kEqBandCount>;

inline constexpr std::array<EqBands, kEqPresetCount> kEqPresets = {{
    {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},
    {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
    {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},
    {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
    {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},
    {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
    {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},
    {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
    {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},
    {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
}};

// The bands of preset n (1-12); nullptr for any other n.
constexpr const EqBands* EqPreset(int n) {
  return (n >= 1 && n <= kEqPresetCount) ? &kEqPresets[static_cast<size_t>(n - 1)] : nullptr;
}

}  // namespace headset
