#pragma once
// What an emulated device is: its kind, the values of its information block,
// the sizes of its memories and its power state at start.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devsim {

enum class DeviceKind { Mouse, Keyboard, Pad, Headset };

// "mouse", "keyboard", "pad", "headset".
std::string_view DeviceKindName(DeviceKind kind);
std::optional<DeviceKind> ParseDeviceKind(std::string_view name);

// The way a frame reached the device.
enum class Link { Cable, Receiver };

// Power report byte 1.
enum class PowerState : uint8_t { Full = 0, Charging = 1, OnBattery = 2 };

inline constexpr int kMaxKeySlots = 170;  // 3 bytes each, and a key table holds at most 512 bytes
inline constexpr int kMaxProfiles = 16;   // profile events carry the number in 4 bits
inline constexpr int kMaxColorBanks = 127;  // bank × 512 + position must fit the 16-bit offset

struct FirmwareConfig {
  DeviceKind kind = DeviceKind::Mouse;
  int keySlots = 0;            // information byte 5
  int macroUnits = 0;          // information byte 6: macro memory in 128-byte units
  uint16_t sensor = 0;         // information bytes 9..10
  uint8_t dpiStep = 0;         // information byte 11
  uint16_t dpiMin = 0;         // information bytes 14..15
  int profiles = 1;            // on-board profiles (settings blocks)
  int colorBanks = 0;          // per-key colour tables (keyboard)
  size_t shootCapacity = 0;    // shooting-pattern memory in bytes (mouse)
  uint16_t firmwareVersion = 0x0105;
  uint32_t seed = 1;           // slot order of the key table and the key index
  uint8_t battery = 100;       // percent
  PowerState powerState = PowerState::Full;
  uint8_t phoneKind = 0;       // pad: 1 iPhone, 2 Samsung, 3 other, else none
};

// The values each device has unless told otherwise.
FirmwareConfig DefaultFirmwareConfig(DeviceKind kind);

// Empty when the configuration can be served; else what is wrong with it.
std::string ValidateFirmwareConfig(const FirmwareConfig& config);

// Sets one value by name ("slots", "macro", "sensor", "step", "min",
// "profiles", "banks", "shoot", "seed", "battery", "phone", "version");
// numbers in decimal or 0x-hex. False with a reason on a bad name or value.
bool SetFirmwareOption(FirmwareConfig& config, std::string_view name, std::string_view value, std::string* error);

// Decimal or 0x-prefixed hexadecimal, whole text.
bool ParseNumber(std::string_view text, uint64_t* out);

}  // namespace devsim
