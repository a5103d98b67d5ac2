/*
 * Converts between the pad's settings block and the host-form copy. A profile light setting fills
 * the copy. The copy becomes the bytes to write once the mode code is put in and the speed
 * inverted. A read-back is turned back into host form. The same DefaultLightModes lists must serve
 * both directions, so that a mode number survives the round trip.
 */
#include "devices/pad/pad_settings.h"

#include <algorithm>

namespace pad {
namespace {
constexpr std::array<uint32_t, 5> kThresholds = {8, 6, 4, 2, 1};
}

void ApplyLightToCopy(Block& copy, const config_store::LightSetting& light) {
  copy[kByteMode] = light.selectItem;
  copy[kByteBrightness] = ClampLevel(light.light);
  copy[kByteSpeed] = ClampLevel(light.speed);
  copy[kByteColourful] = light.multiColor;
  copy[kByteRed] = light.red;
  copy[kByteGreen] = light.green;
  copy[kByteBlue] = light.blue;
}

std::optional<Block> BuildWriteBlock(const Block& copy, const config_store::DefaultLightModes& modes) {
  // A mode code outside a byte means no block at all.
  const uint8_t mode = copy[kByteMode] > kMaxMode ? 0 : copy[kByteMode];
  const int code = modes.CodeForMode(mode);
  if (code < 0 || code > 0xFF) return std::nullopt;
  Block block = copy;
  block[kByteMode] = static_cast<uint8_t>(code);
  block[kByteBrightness] = ClampLevel(copy[kByteBrightness]);
  // The pad counts speed the other way round: host speed 1 is written as 3.
  block[kByteSpeed] = static_cast<uint8_t>(kMaxLevel - ClampLevel(copy[kByteSpeed]));
  return block;
}

ReadBack TranslateReadBack(std::span<const uint8_t, kReadSize> read, const config_store::DefaultLightModes& modes) {
  ReadBack r;
  std::copy_n(read.begin(), kBlockSize, r.copy.begin());
  const int mode = modes.ModeForCode(read[kByteMode]);
  // A code with no mode is left as the pad's byte.
  if (mode >= 0 && mode <= 0xFF) r.copy[kByteMode] = static_cast<uint8_t>(mode);
  r.copy[kByteBrightness] = ClampLevel(read[kByteBrightness]);
  // Pad byte 4, and any byte above it (clamped to 4), read back as speed 0.
  r.copy[kByteSpeed] = static_cast<uint8_t>(kMaxLevel - ClampLevel(read[kByteSpeed]));
  r.mode = r.copy[kByteMode];
  r.speed = r.copy[kByteSpeed];
  return r;
}

// The mode does not change the threshold; only the speed picks the entry.
uint32_t StepThreshold(int mode, int speed) {
  (void)mode;
  return kThresholds[static_cast<size_t>(std::clamp(speed, 0, 4))];
}

}  // namespace pad
