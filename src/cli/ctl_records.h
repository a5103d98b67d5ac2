#pragma once
// What talvo-qm640ctl reports and asks for, independent of the way it
// reaches the devices (itself, or through the running program over D-Bus).
// Plain records; ctl_output.h turns them into text or JSON.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Exit codes of the tool.
enum ExitCode : int {
  kExitOk = 0,
  kExitDeviceError = 1,  // a device or a file failed; one line on standard error says why
  kExitUsage = 2,        // bad usage or a value outside the device's range
  kExitNoDevice = 3,     // no such device attached
};

// The outcome of one operation: 0 and no message, or an exit code and the
// one-line reason.
struct Status {
  int code = kExitOk;
  std::string message;
  bool ok() const { return code == kExitOk; }
  static Status Ok() { return {}; }
  static Status Fail(int code, std::string message) { return {code, std::move(message)}; }
};

// The four device kinds, in the order the tool lists them.
enum class Kind { kMouse, kKeyboard, kPad, kHeadset };
inline constexpr std::array<Kind, 4> kAllKinds = {Kind::kMouse, Kind::kKeyboard, Kind::kPad, Kind::kHeadset};

// "mouse", "keyboard", "pad", "headset".
std::string_view KindName(Kind kind);
std::optional<Kind> KindFromName(std::string_view name);
// The family device type of a kind (2 mouse, 1 keyboard, 3 pad, 7 headset).
uint16_t KindFamily(Kind kind);
std::optional<Kind> KindFromDeviceType(uint16_t deviceType);
// The device's profile folder name ("mouse", "keyboard", "MousePad", "HD").
std::string_view KindFolder(Kind kind);

// Power state as the device reports it.
enum PowerState : int { kPowerUnknown = -1, kPowerFull = 0, kPowerCharging = 1, kPowerOnBattery = 2 };
std::string_view PowerStateName(int state);

// One attached device.
struct DeviceRow {
  int index = 0;  // 1-based position in the list
  Kind kind = Kind::kMouse;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  std::string link;        // "cable" or "receiver"
  bool answering = true;   // false: its receiver is there but the device does not answer
  int firmware = -1;       // version number from the information block, -1 unknown
  int battery = -1;        // percent, -1 unknown or none
  int powerState = kPowerUnknown;
  int onboardProfile = -1; // active on-board profile, -1 unknown
  std::string profileName; // the profile selected in the profile list; empty when none yet
};

// The decoded information block and the device's limits.
struct InfoRecord {
  DeviceRow device;
  std::vector<uint8_t> block;  // the 34 bytes as read
  int keySlots = 0;
  int macroBytes = 0;
  int onboardProfiles = 0;
  // DPI (mouse only; zero otherwise)
  int sensor = 0;
  int dpiStep = 0;
  int dpiMin = 0;
  int dpiMax = 0;
  int dpiStages = 0;
};

struct DpiStageRow {
  int stage = 0;  // 1-based
  bool enabled = false;
  bool active = false;
  int dpiX = 0;
  int dpiY = 0;
  uint32_t colour = 0;  // 0xRRGGBB
};

struct DpiRecord {
  int onboardProfile = 0;
  int activeStage = 0;  // 1-based
  int dpiMin = 0;
  int dpiMax = 0;
  int dpiStep = 0;
  std::vector<DpiStageRow> stages;
};

struct BatteryRecord {
  Kind kind = Kind::kMouse;
  std::string link;
  int percent = -1;
  int powerState = kPowerUnknown;
};

struct ProfileListRecord {
  Kind kind = Kind::kMouse;
  std::vector<std::string> names;
  int selected = -1;
};

// A lighting request; fields left empty keep what the device has.
struct LightRequest {
  int mode = 0;
  std::optional<uint32_t> colour;  // 0xRRGGBB
  std::optional<int> brightness;   // 0-4
  std::optional<int> speed;        // 0-4
  std::optional<int> direction;    // 0-1
};

// A device named on the command line: a kind, or a 1-based index from `list`.
struct DeviceRef {
  std::optional<Kind> kind;
  int index = 0;
  std::string text;  // as typed, for messages
};

}  // namespace cli
