#pragma once
// The mouse pad's settings block and preview table as plain functions.
//
// Pad memory: address 0 holds the number of the active on-board profile
// (byte 0 of block 0); profile p's settings block is read at p x 28 (28
// bytes) and written at p x 64 (21 bytes; the program always writes p = 0).
//
// The block as written:
//   0      as read (profile number)
//   1      the pad's code of the light mode (the mode-code list of
//          "default_light.json"; mode numbers above 8 count as 0)
//   2      brightness level 0-4
//   3      4 - speed
//   4      as read (the pad's direction is its own)
//   5      colourful flag
//   6-8    red, green, blue
//   9-20   as read
//
// The object keeps a copy of the block in host form: byte 1 the mode number,
// byte 3 the speed (not 4 - speed), so that writing it twice, or writing
// after a read-back, sends the same bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "config_store/light_name_lists.h"
#include "config_store/profile_records.h"

namespace pad {

inline constexpr int kPadLedCount = 15;
inline constexpr size_t kBlockSize = 21;
inline constexpr size_t kReadSize = 28;
inline constexpr uint32_t kProfileAddress = 0;
inline constexpr uint32_t kReadStride = 28;
inline constexpr uint32_t kWriteStride = 64;
inline constexpr uint8_t kMaxMode = 8;
inline constexpr uint8_t kMaxLevel = 4;  // speeds and brightness levels

enum BlockByte : size_t {
  kByteProfile = 0,
  kByteMode = 1,
  kByteBrightness = 2,
  kByteSpeed = 3,
  kByteDirection = 4,
  kByteColourful = 5,
  kByteRed = 6,
  kByteGreen = 7,
  kByteBlue = 8,
};

using Block = std::array<uint8_t, kBlockSize>;

constexpr uint8_t ClampLevel(uint8_t v) { return v > kMaxLevel ? kMaxLevel : v; }

// The profile's light information into the copy (bytes 1-3 and 5-8; never
// the direction): mode number, brightness, speed, colourful flag, colour.
// Brightness and speed above 4 are kept as 4.
void ApplyLightToCopy(Block& copy, const config_store::LightSetting& light);

// The block to write from the copy: the mode's code into byte 1 (a mode
// above 8 as mode 0) and 4 - speed into byte 3. None when the mode has no
// code in the list (a short or missing "default_light.json").
std::optional<Block> BuildWriteBlock(const Block& copy, const config_store::DefaultLightModes& modes);

// What a read-back gives: the copy in host form, the mode number and speed.
struct ReadBack {
  Block copy{};
  uint8_t mode = 0;
  uint8_t speed = 0;
};
// The first 21 of the bytes read at profile x 28: byte 1 from the pad's
// code to the mode's position in the list (left as it is when no mode has
// that code), byte 3 to the speed 4 - byte 3 (0 when the pad's byte is above
// 4), byte 2 kept to 0-4.
ReadBack TranslateReadBack(std::span<const uint8_t, kReadSize> read, const config_store::DefaultLightModes& modes);

// Preview passes between two steps of a mode at a speed: every mode's row is
// 8, 6, 4, 2, 1 for speeds 0-4 (higher speeds as 4).
uint32_t StepThreshold(int mode, int speed);

// Preview modes.
enum PreviewMode : int {
  kModeWave = 0,
  kModeColorCycle = 1,
  kModeBreathing = 2,
  kModeStatic = 3,
  kModeBlink = 4,
  kModeCustom = 5,
  kModeRippleSingles = 6,
  kModeRipplePairs = 7,
  kModeOff = 8,
};
// Mode 5 and anything above 8 play the custom effect list.
constexpr bool IsCustomMode(int mode) { return mode == kModeCustom || mode > kModeOff || mode < 0; }

}  // namespace pad
