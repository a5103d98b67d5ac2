#pragma once
// Device-type codes, the one definition every layer uses: the interface
// table, detection, the device objects, the device list, the profile list,
// the device query report and the emulator.
//
// A device type names one interface identity; a family groups the identities
// of one physical kind of device (a mouse by cable and through its receiver
// are one family). Types 4 and 5 never come from our interface table but the
// device list still knows icons for them.

#include <cstdint>

namespace sys {

enum DeviceType : uint16_t {
  DEVICE_UNKNOWN = 0,
  DEVICE_KEYBOARD_CABLE = 1,
  DEVICE_MOUSE_CABLE = 2,
  DEVICE_MOUSE_PAD = 3,
  DEVICE_HEADSET_OTHER = 4,  // listed only: a second headset type with the headset's icons
  DEVICE_HUB = 5,            // listed only: the hub icons
  DEVICE_MOUSE_RECEIVER = 6,
  DEVICE_HEADSET = 7,
  DEVICE_KEYBOARD_RECEIVER = 9,
};

// Family types: the cable type of each family.
inline constexpr uint16_t kFamilyKeyboard = DEVICE_KEYBOARD_CABLE;
inline constexpr uint16_t kFamilyMouse = DEVICE_MOUSE_CABLE;
inline constexpr uint16_t kFamilyMousePad = DEVICE_MOUSE_PAD;
inline constexpr uint16_t kFamilyHeadset = DEVICE_HEADSET;

// The family of a device type: keyboard 1 and 9, mouse 2 and 6, pad 3,
// headset 7; any other type is its own family.
constexpr uint16_t DeviceFamily(uint16_t type) {
  switch (type) {
    case DEVICE_KEYBOARD_RECEIVER: return kFamilyKeyboard;
    case DEVICE_MOUSE_RECEIVER: return kFamilyMouse;
    default: return type;
  }
}

// Types 6 and 9 are receiver interfaces; every other type is a cable interface.
constexpr bool IsReceiverType(uint16_t type) {
  return type == DEVICE_MOUSE_RECEIVER || type == DEVICE_KEYBOARD_RECEIVER;
}

// The receiver type of a family that has one, else the type itself.
constexpr uint16_t ReceiverTypeOf(uint16_t family) {
  switch (family) {
    case kFamilyKeyboard: return DEVICE_KEYBOARD_RECEIVER;
    case kFamilyMouse: return DEVICE_MOUSE_RECEIVER;
    default: return family;
  }
}

}  // namespace sys
