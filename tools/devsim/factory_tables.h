#pragma once
// Factory contents of the emulated devices: the functions their keys carry,
// the information block, the key table in the device's own (shuffled) slot
// order, the key index and the settings blocks of every on-board profile.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "device_link/command_set.h"
#include "firmware_config.h"

namespace devsim {

// A key slot: function type and two parameters.
struct KeyCode {
  uint8_t type;
  uint8_t p1;
  uint8_t p2;
  friend bool operator==(const KeyCode&, const KeyCode&) = default;
};

inline constexpr int kMouseKeyCount = 11;
inline constexpr int kKeyboardLayoutSize = 170;
inline constexpr int kKeyboardKeyCount = 126;  // layout indices 0..125 are keys
inline constexpr KeyCode kNoKeyCode = {0x20, 0x00, 0x00};  // layout places without a key

// Factory function of mouse key k (0..10), by which the host finds its slot.
std::span<const KeyCode, kMouseKeyCount> MouseFactoryFunctions();
// Factory function code of every keyboard layout index 0..169.
std::span<const KeyCode, kKeyboardLayoutSize> KeyboardLayoutCodes();

// The functions a device's key table holds, in key order, each once.
std::vector<KeyCode> FactoryKeyFunctions(DeviceKind kind);

// Information block: the fields the host reads are the program's own
// (device_link/command_set.h); the others are the emulator's.
using devlink::kInfoBlockSize;
using devlink::kInfoDpiStep;
using devlink::kInfoKeySlots;
using devlink::kInfoMacroUnits;
inline constexpr size_t kInfoSensor = devlink::kInfoSensorCode;  // 9..10 LE
inline constexpr size_t kInfoDpiMin = devlink::kInfoLowestDpi;   // 14..15 LE
inline constexpr size_t kInfoVersion = 0;    // 0..1 firmware version, LE (not read by the host)
inline constexpr size_t kInfoKind = 2;       // 1 keyboard, 2 mouse, 3 pad, 7 headset (not read by the host)
inline constexpr size_t kInfoProfiles = 16;  // not read by the host

std::array<uint8_t, kInfoBlockSize> BuildInfoBlock(const FirmwareConfig& config);

// 3 bytes per slot: the functions of FactoryKeyFunctions spread over the
// slots in an order drawn from the seed (never the identity order); spare
// slots are zero. With fewer slots than functions, the later keys are left
// out.
std::vector<uint8_t> BuildKeyTable(std::span<const KeyCode> functions, int slots, uint32_t seed);
// One byte per slot: the slot's position in the colour tables, a permutation
// of 0..slots-1 drawn from the seed.
std::vector<uint8_t> BuildKeyIndex(int slots, uint32_t seed);

// Settings blocks: stride between blocks and the size of one block.
size_t SettingsBlockStride(DeviceKind kind);  // mouse 128, others 28
size_t SettingsBlockSize(DeviceKind kind);    // mouse 78, others 28

// Mouse settings block fields.
inline constexpr size_t kMouseActiveDpiStage = 12;
inline constexpr size_t kMouseDpiStages = 14;  // 5 stages of 9 bytes: active, XY, X LE, Y LE, R, G, B
inline constexpr size_t kMouseDpiStageSize = 9;
inline constexpr int kMouseDpiStageCount = 5;

// The DPI index of a value as the mouse counts it (the sensor 0x3325 runs
// in 200-DPI steps above 5000).
int MouseDpiIndex(const FirmwareConfig& config, int dpi);

// The whole settings memory as it leaves the factory. Bytes the host keeps
// "as read" carry a recognisable pattern (0xA0 + position) instead of
// zeros, so a host that clears them is noticed.
std::vector<uint8_t> FactoryMemory(const FirmwareConfig& config);

}  // namespace devsim
