#pragma once
// Constant tables of the light-preview engine, shared by every device's
// preview and by the synchronised lighting.

#include <array>
#include <cstddef>
#include <cstdint>

namespace effects {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  bool operator==(const Rgb&) const = default;
};

// Brightness value of each brightness level 0-4.
inline constexpr std::array<uint8_t, 5> BrightnessLevels = {0, 80, 135, 195, 255};
inline constexpr uint8_t kMaxBrightnessLevel = 4;

// Blink period per speed 0-4, in units of kBlinkUnitMs.
inline constexpr std::array<uint8_t, 5> BlinkPeriods = {8, 6, 4, 2, 1};
inline constexpr uint32_t kBlinkUnitMs = 200;
inline constexpr uint8_t kMaxSpeed = 4;

// The four colours of the palette effects.
inline constexpr std::array<Rgb, 4> Palette = {{
    {0, 255, 180},
    {0, 255, 0},
    {255, 255, 255},
    {255, 0, 0},
}};

// Breathing curve: 64 rising values, then the same values falling.
inline constexpr std::array<uint8_t, 64> kBreathRise = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  12,  14,  16,  18,  20,
    22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,  61,  65,  69,  73,
    77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129, 134, 140, 146, 152,
    158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255,
};

namespace detail {
constexpr std::array<uint8_t, 128> MakeBreathCurve() {
  std::array<uint8_t, 128> curve{};
  for (size_t i = 0; i < 64; ++i) {
    curve[i] = kBreathRise[i];
    curve[127 - i] = kBreathRise[i];
  }
  return curve;
}
}  // namespace detail

inline constexpr std::array<uint8_t, 128> BreathCurve = detail::MakeBreathCurve();

namespace detail {
constexpr std::array<uint8_t, 96> MakeCurve96() {
  std::array<uint8_t, 96> curve{};
  for (size_t i = 0; i < 48; ++i) {
    curve[i] = kBreathRise[16 + i];
    curve[95 - i] = kBreathRise[16 + i];
  }
  return curve;
}
}  // namespace detail

// The wave effects' brightness curve: the breathing curve's rising values
// from 22 (its entries 16-63), then the same 48 values falling.
inline constexpr std::array<uint8_t, 96> Curve96 = detail::MakeCurve96();

// Colour wheel: 192 hues in six runs of 32 built from a rising and a falling
// ramp. It is stored with 256 entries, 192-255 repeating 0-63, so that any
// byte is a valid hue.
inline constexpr size_t kWheelHues = 192;

inline constexpr std::array<uint8_t, 32> kWheelRise = {
    1,  3,  5,  7,  10, 14, 18,  22,  26,  32,  38,  44,  50,  57,  65,  73,
    81, 89, 99, 109, 119, 129, 140, 152, 164, 176, 188, 200, 213, 227, 241, 255,
};
inline constexpr std::array<uint8_t, 32> kWheelFall = {
    248, 234, 220, 206, 194, 182, 170, 158, 146, 134, 124, 114, 104, 94, 85, 77,
    69,  61,  53,  47,  41,  35,  29,  24,  20,  16,  12,  8,   6,   4,  2,  0,
};

namespace detail {
constexpr std::array<Rgb, 256> MakeHueWheel() {
  std::array<Rgb, 256> wheel{};
  for (size_t k = 0; k < 32; ++k) {
    const uint8_t r = kWheelRise[k];
    const uint8_t f = kWheelFall[k];
    wheel[k] = {255, r, 0};
    wheel[32 + k] = {f, 255, 0};
    wheel[64 + k] = {0, 255, r};
    wheel[96 + k] = {0, f, 255};
    wheel[128 + k] = {r, 0, 255};
    wheel[160 + k] = {255, 0, f};
  }
  for (size_t i = kWheelHues; i < 256; ++i) wheel[i] = wheel[i - kWheelHues];
  return wheel;
}
}  // namespace detail

inline constexpr std::array<Rgb, 256> HueWheel = detail::MakeHueWheel();

// Sizes of the effect buffers every device carries.
inline constexpr size_t kFadeLevelCount = 170;
inline constexpr size_t kWaveCellCount = 23;
// The base wave lighting lights this many LEDs from the wave cells.
inline constexpr size_t kBaseWaveLeds = 9;

}  // namespace effects
