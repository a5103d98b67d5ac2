#pragma once
// The headset's live light stream: the 13-LED frame as twelve 17-byte
// output reports, one per target chip half, colour and LED group.

#include <array>
#include <cstdint>
#include <span>

#include "devices/effects/preview_effects.h"

namespace headset {

inline constexpr size_t kHeadsetLedCount = 13;
inline constexpr size_t kLightReportSize = 17;
inline constexpr size_t kLightReportCount = 12;
inline constexpr uint8_t kMaxChannelValue = 247;

// Report layout: byte 0 report marker, 1 target, 2 register, 3 zero,
// 4-10 channel values (7 for LEDs 0-6, 6 for LEDs 7-12), the rest zero.
inline constexpr uint8_t kLightReportMarker = 0xFF;
inline constexpr uint8_t kTargetA = 0x22;
inline constexpr uint8_t kTargetB = 0x44;
// Registers: red, green, blue of LEDs 0-6, then of LEDs 7-12.
inline constexpr uint8_t kRegRedLow = 0xAA, kRegGreenLow = 0xAB, kRegBlueLow = 0xAC;
inline constexpr uint8_t kRegRedHigh = 0xAD, kRegGreenHigh = 0xAE, kRegBlueHigh = 0xAF;
inline constexpr size_t kLowGroupLeds = 7;

using LightReport = std::array<uint8_t, kLightReportSize>;
using LightStream = std::array<LightReport, kLightReportCount>;

// (channel x brightness) >> 8, at most 247.
constexpr uint8_t ChannelValue(uint8_t channel, uint8_t brightness) {
  const unsigned v = (unsigned{channel} * brightness) >> 8;
  return static_cast<uint8_t>(v > kMaxChannelValue ? kMaxChannelValue : v);
}

// The twelve reports of a frame, in sending order: per colour (red, green,
// blue), target 0x22 low and high group, then target 0x44 low and high.
// LEDs missing from a short frame are dark.
LightStream BuildLightStream(std::span<const effects::LedEntry> frame);

}  // namespace headset
