/*
 * Maps device kinds to and from their text names, fills the starting configuration of each kind,
 * checks a whole configuration against its limits and sets one named option from text. ParseNumber
 * turns decimal or 0x-hex text into a number for SetFirmwareOption. SetFirmwareOption first
 * rejects anything wider than 32 bits, then checks each option's own upper bound. Lower bounds,
 * such as at least one profile, are left to ValidateFirmwareConfig.
 */
#include "firmware_config.h"

#include <charconv>
#include <limits>
#include <optional>

#include "platform/sys/hex.h"

namespace devsim {

std::string_view DeviceKindName(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Mouse: return "mouse";
    case DeviceKind::Keyboard: return "keyboard";
    case DeviceKind::Pad: return "pad";
    case DeviceKind::Headset: return "headset";
  }
  // Reached only for a value outside the four enumerators, since each listed kind returns inside
  // the switch.
  return "?";
}

std::optional<DeviceKind> ParseDeviceKind(std::string_view name) {
  // Matching against DeviceKindName keeps the names in one place; the match is exact and
  // case-sensitive, and an unknown name gives nullopt.
  for (DeviceKind k : {DeviceKind::Mouse, DeviceKind::Keyboard, DeviceKind::Pad, DeviceKind::Headset}) {
    if (DeviceKindName(k) == name) return k;
  }
  return std::nullopt;
}

FirmwareConfig DefaultFirmwareConfig(DeviceKind kind) {
  FirmwareConfig c;
  c.kind = kind;
  switch (kind) {
    case DeviceKind::Mouse:
      c.keySlots = 16;  // the eleven buttons and five spare slots
      c.macroUnits = 16;
      c.sensor = 0x3325;
      c.dpiStep = 100;
      c.dpiMin = 200;
      c.profiles = 5;
      c.shootCapacity = 4096;
      c.battery = 80;
      c.powerState = PowerState::OnBattery;
      break;
    case DeviceKind::Keyboard:
      c.keySlots = 132;  // 122 keys and ten spare slots
      c.macroUnits = 32;
      c.profiles = 4;
      c.colorBanks = 8;
      c.battery = 65;
      c.powerState = PowerState::OnBattery;
      break;
    case DeviceKind::Pad:
    // Pad and headset change only the profile count, so their key slots, macro units, colour banks
    // and shooting memory stay 0, and battery and power state keep the struct defaults (100
    // percent, Full).
    case DeviceKind::Headset:
      c.profiles = 4;
      break;
  }
  return c;
}

std::string ValidateFirmwareConfig(const FirmwareConfig& c) {
  // The limits in these messages are written out by hand and match kMaxKeySlots, kMaxProfiles and
  // kMaxColorBanks.
  if (c.keySlots < 0 || c.keySlots > kMaxKeySlots) return "key slots must be 0..170";
  if (c.macroUnits < 0 || c.macroUnits > 255) return "macro units must be 0..255";
  if (c.profiles < 1 || c.profiles > kMaxProfiles) return "profiles must be 1..16";
  if (c.colorBanks < 0 || c.colorBanks > kMaxColorBanks) return "colour banks must be 0..127";
  // shootCapacity is unsigned, so only its upper bound needs a check.
  if (c.shootCapacity > 0xFFFF) return "shooting-pattern memory must be at most 65535 bytes";
  if (c.battery > 100) return "battery must be 0..100 percent";
  // A zero DPI step is refused only for a mouse; other kinds never use the step.
  if (c.kind == DeviceKind::Mouse && c.dpiStep == 0) return "the DPI step must not be 0";
  return {};
}

bool ParseNumber(std::string_view text, uint64_t* out) {
  std::optional<uint64_t> n;
  // Text that is exactly "0x" fails the length test, goes to the decimal branch and fails there,
  // because 'x' is not a digit; "0x1F" parses the hex digits "1F" as 31.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    n = sys::ParseHex<uint64_t>(text.substr(2));
  } else if (!text.empty()) {
    uint64_t v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    // The whole text must be consumed, so "12a" or " 12" fail, and a value too large for 64 bits
    // comes back as an error.
    if (error == std::errc() && end == text.data() + text.size()) n = v;
  }
  if (!n) return false;
  *out = *n;
  return true;
}

bool SetFirmwareOption(FirmwareConfig& c, std::string_view name, std::string_view value, std::string* error) {
  uint64_t n = 0;
  // Values above 32 bits are refused before any option is chosen, so narrowing casts such as the
  // seed's can never lose bits.
  if (!ParseNumber(value, &n) || n > 0xFFFFFFFFu) {
    if (error) *error = "not a number: " + std::string(value);
    return false;
  }
  // Records the limit in the error text, e.g. battery=150 gives "battery is at most 100".
  auto fits = [&](uint64_t max) {
    if (n <= max) return true;
    if (error) *error = std::string(name) + " is at most " + std::to_string(max);
    return false;
  };
  if (name == "slots") {
    if (!fits(kMaxKeySlots)) return false;
    c.keySlots = static_cast<int>(n);
  } else if (name == "macro") {
    if (!fits(255)) return false;
    c.macroUnits = static_cast<int>(n);
  } else if (name == "sensor") {
    if (!fits(0xFFFF)) return false;
    c.sensor = static_cast<uint16_t>(n);
  } else if (name == "step") {
    if (!fits(255)) return false;
    c.dpiStep = static_cast<uint8_t>(n);
  } else if (name == "min") {
    if (!fits(0xFFFF)) return false;
    c.dpiMin = static_cast<uint16_t>(n);
  } else if (name == "profiles") {
    // profiles=0 passes here, since fits checks only the upper bound; ValidateFirmwareConfig
    // rejects it.
    if (!fits(kMaxProfiles)) return false;
    c.profiles = static_cast<int>(n);
  } else if (name == "banks") {
    if (!fits(kMaxColorBanks)) return false;
    c.colorBanks = static_cast<int>(n);
  } else if (name == "shoot") {
    if (!fits(0xFFFF)) return false;
    c.shootCapacity = static_cast<size_t>(n);
  } else if (name == "seed") {
    c.seed = static_cast<uint32_t>(n);
  } else if (name == "battery") {
    if (!fits(100)) return false;
    c.battery = static_cast<uint8_t>(n);
  } else if (name == "phone") {
    if (!fits(255)) return false;
    c.phoneKind = static_cast<uint8_t>(n);
  } else if (name == "version") {
    if (!fits(0xFFFF)) return false;
    c.firmwareVersion = static_cast<uint16_t>(n);
  } else {
    if (error) *error = "unknown option: " + std::string(name);
    return false;
  }
  return true;
}

}  // namespace devsim
