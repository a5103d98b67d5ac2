#pragma once
// The headset's lighting block: 21 bytes at memory address 64 x profile.
// The device object keeps the block as last read with the panel's values in
// it (panel mode and speed); the bytes that go out are made from a copy.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "devices/effects/preview_tables.h"

namespace headset {

inline constexpr size_t kLightingBlockSize = 21;
inline constexpr uint32_t kLightingBlockStride = 64;
// The device reads back a block of this size (the keyboard's block layout).
inline constexpr size_t kLightingReadSize = 28;

// Byte offsets of the block.
enum LightingBlockByte : size_t {
  kBlockProfile = 0,     // active profile (read); written as the caller gives it
  kBlockEffect = 1,      // device effect code (stored copy: the panel mode)
  kBlockBrightness = 2,  // brightness level 0-4
  kBlockSpeed = 3,       // device: 4 - speed (stored copy: the panel speed)
  kBlockDirection = 4,
  kBlockColorful = 5,    // multicolour flag
  kBlockRed = 6,
  kBlockGreen = 7,
  kBlockBlue = 8,
  // 9-20: whatever the headset last gave us, written back unchanged.
};

using LightingBlock = std::array<uint8_t, kLightingBlockSize>;

// The panel's lighting settings.
struct HeadsetLightState {
  uint8_t mode = 0;
  uint8_t brightness = 0;
  uint8_t speed = 0;
  uint8_t direction = 0;
  uint8_t colorful = 0;
  effects::Rgb color;

  bool operator==(const HeadsetLightState&) const = default;
};

inline constexpr uint32_t LightingBlockAddress(int profile) {
  return kLightingBlockStride * static_cast<uint32_t>(profile);
}

// Puts the panel's settings into the stored block (bytes 1-8).
void StoreLightState(LightingBlock& stored, const HeadsetLightState& state);

// The bytes to write: a copy of the stored block with byte 0 = profile, the
// panel mode turned into its device effect code through the mode map, and
// byte 3 = 4 - speed. Nothing when the mode has no code in the map.
std::optional<LightingBlock> BlockForWrite(const LightingBlock& stored, std::span<const int> modeMap, int profile);

// A block read from the headset (at least 21 bytes) turned back into the
// stored form: the effect code back into a panel mode through the mode map
// (a code not in the map keeps currentMode), speed = 4 - byte 3. Bytes 9-20
// are kept as read.
LightingBlock BlockFromDevice(std::span<const uint8_t> read, std::span<const int> modeMap, uint8_t currentMode);

// The panel settings held in a stored block.
HeadsetLightState LightStateOf(const LightingBlock& stored);

}  // namespace headset
