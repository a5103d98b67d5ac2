/*
 * Maps each device Kind to its command-line name, its device family type and its profile folder
 * name. Name and device-type lookups go the other way by walking kAllKinds against the forward
 * mapping, so a name or family maps back to the kind that produced it. A power state the device
 * reports is given a printable name.
 */
#include "cli/ctl_records.h"

#include "config_store/device_folders.h"
#include "platform/sys/device_type.h"

namespace cli {

// After the switch, the return is reached only for a value outside the four enumerators, and such
// a value is named "mouse".
std::string_view KindName(Kind kind) {
  switch (kind) {
    case Kind::kMouse: return "mouse";
    case Kind::kKeyboard: return "keyboard";
    case Kind::kPad: return "pad";
    case Kind::kHeadset: return "headset";
  }
  return "mouse";
}

std::optional<Kind> KindFromName(std::string_view name) {
  for (Kind k : kAllKinds) {
    if (KindName(k) == name) return k;
  }
  return std::nullopt;
}

uint16_t KindFamily(Kind kind) {
  switch (kind) {
    case Kind::kMouse: return sys::kFamilyMouse;
    case Kind::kKeyboard: return sys::kFamilyKeyboard;
    case Kind::kPad: return sys::kFamilyMousePad;
    case Kind::kHeadset: return sys::kFamilyHeadset;
  }
  return 0;
}

// The type is first reduced to its family with sys::DeviceFamily, so every type within a family
// maps to the same kind. A family that matches none of the four kinds gives nullopt.
std::optional<Kind> KindFromDeviceType(uint16_t deviceType) {
  const uint16_t family = sys::DeviceFamily(deviceType);
  for (Kind k : kAllKinds) {
    if (KindFamily(k) == family) return k;
  }
  return std::nullopt;
}

std::string_view KindFolder(Kind kind) {
  switch (kind) {
    case Kind::kMouse: return config_store::kMouseFolder;
    case Kind::kKeyboard: return config_store::kKeyboardFolder;
    case Kind::kPad: return config_store::kMousePadFolder;
    case Kind::kHeadset: return config_store::kHeadsetFolder;
  }
  return config_store::kMouseFolder;
}

// Any value other than 0, 1 or 2, including kPowerUnknown (-1), prints as "unknown".
std::string_view PowerStateName(int state) {
  switch (state) {
    case kPowerFull: return "full";
    case kPowerCharging: return "charging";
    case kPowerOnBattery: return "on battery";
  }
  return "unknown";
}

}  // namespace cli
