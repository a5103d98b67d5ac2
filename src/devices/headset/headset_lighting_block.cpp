/*
 * Converts the panel's lighting settings to and from the 21-byte block the headset keeps per
 * profile. StoreLightState and LightStateOf copy bytes 1-8 in the stored form. BlockForWrite and
 * BlockFromDevice convert between the stored and device forms through the mode map, and both
 * compute speed as 4 minus speed, so the two undo each other for mapped modes at speeds 0-4.
 */
#include "devices/headset/headset_lighting_block.h"

#include <algorithm>

namespace headset {

void StoreLightState(LightingBlock& stored, const HeadsetLightState& state) {
  stored[kBlockEffect] = state.mode;
  stored[kBlockBrightness] = state.brightness;
  stored[kBlockSpeed] = state.speed;
  stored[kBlockDirection] = state.direction;
  stored[kBlockColorful] = state.colorful;
  stored[kBlockRed] = state.color.red;
  stored[kBlockGreen] = state.color.green;
  stored[kBlockBlue] = state.color.blue;
}

std::optional<LightingBlock> BlockForWrite(const LightingBlock& stored, std::span<const int> modeMap, int profile) {
  const uint8_t mode = stored[kBlockEffect];
  // The mode must index the map and its code must fit in a byte. With the map {0x10, -1}, mode 1
  // and mode 2 both give nothing.
  if (mode >= modeMap.size() || modeMap[mode] < 0 || modeMap[mode] > 0xFF) return std::nullopt;
  LightingBlock out = stored;
  out[kBlockProfile] = static_cast<uint8_t>(profile);
  out[kBlockEffect] = static_cast<uint8_t>(modeMap[mode]);
  // Speeds above 4 are clamped first: a stored 1 goes out as 3, and a stored 7 goes out as 0.
  out[kBlockSpeed] = static_cast<uint8_t>(4 - std::min<uint8_t>(stored[kBlockSpeed], 4));
  return out;
}

LightingBlock BlockFromDevice(std::span<const uint8_t> read, std::span<const int> modeMap, uint8_t currentMode) {
  LightingBlock out{};
  // A short read leaves the remaining bytes zero. A 28-byte read only fills the first 21.
  std::copy_n(read.begin(), std::min(read.size(), out.size()), out.begin());
  uint8_t mode = currentMode;
  // The first matching index wins. With codes {0x10, 0x20}, a read code of 0x20 gives mode 1.
  for (size_t m = 0; m < modeMap.size(); ++m) {
    if (modeMap[m] == out[kBlockEffect]) {
      mode = static_cast<uint8_t>(m);
      break;
    }
  }
  out[kBlockEffect] = mode;
  out[kBlockSpeed] = static_cast<uint8_t>(4 - std::min<uint8_t>(out[kBlockSpeed], 4));
  return out;
}

HeadsetLightState LightStateOf(const LightingBlock& stored) {
  return {stored[kBlockEffect],
          stored[kBlockBrightness],
          stored[kBlockSpeed],
          stored[kBlockDirection],
          stored[kBlockColorful],
          {stored[kBlockRed], stored[kBlockGreen], stored[kBlockBlue]}};
}

}  // namespace headset
