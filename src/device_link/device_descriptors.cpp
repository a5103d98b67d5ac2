#include "device_link/device_descriptors.h"

#include <array>

#include "device_link/interface_table.h"

namespace devlink {
namespace {

constexpr uint8_t kVendorInterface[] = {
    // Collection 1: keys that macros and key assignments send (report 1).
    0x05, 0x01,        // Usage Page (Generic Desktop)
    0x09, 0x06,        // Usage (Keyboard)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x01,        //   Report ID (1)
    0x05, 0x07,        //   Usage Page (Keyboard/Keypad)
    0x19, 0xE0,        //   Usage Minimum (Left Control)
    0x29, 0xE7,        //   Usage Maximum (Right GUI)
    0x15, 0x00,        //   Logical Minimum (0)
    0x25, 0x01,        //   Logical Maximum (1)
    0x75, 0x01,        //   Report Size (1)
    0x95, 0x08,        //   Report Count (8)
    0x81, 0x02,        //   Input (Data, Variable, Absolute): modifiers
    0x19, 0x00,        //   Usage Minimum (0)
    0x29, 0x77,        //   Usage Maximum (0x77)
    0x95, 0x78,        //   Report Count (120)
    0x81, 0x02,        //   Input (Data, Variable, Absolute): one bit per key
    0xC0,              // End Collection
    // Collection 2: system control (report 2).
    0x05, 0x01,        // Usage Page (Generic Desktop)
    0x09, 0x80,        // Usage (System Control)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x02,        //   Report ID (2)
    0x19, 0x81,        //   Usage Minimum (System Power Down)
    0x29, 0x83,        //   Usage Maximum (System Wake Up)
    0x15, 0x01,        //   Logical Minimum (1)
    0x25, 0x03,        //   Logical Maximum (3)
    0x75, 0x02,        //   Report Size (2)
    0x95, 0x01,        //   Report Count (1)
    0x81, 0x00,        //   Input (Data, Array, Absolute)
    0x75, 0x06,        //   Report Size (6)
    0x81, 0x03,        //   Input (Constant): padding
    0xC0,              // End Collection
    // Collection 3: the event collection (report 3).
    0x05, 0x0C,        // Usage Page (Consumer)
    0x09, 0x01,        // Usage (Consumer Control)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x03,        //   Report ID (3)
    0x19, 0x01,        //   Usage Minimum (1)
    0x2A, 0xFF, 0x11,  //   Usage Maximum (0x11FF)
    0x15, 0x01,        //   Logical Minimum (1)
    0x26, 0xFF, 0x11,  //   Logical Maximum (0x11FF)
    0x75, 0x10,        //   Report Size (16)
    0x95, 0x01,        //   Report Count (1)
    0x81, 0x00,        //   Input (Data, Array, Absolute): the usage, 0 for none
    0xC0,              // End Collection
    // Collection 4: the command collection (report 4).
    0x06, 0x1C, 0xFF,  // Usage Page (Vendor 0xFF1C)
    0x09, 0x92,        // Usage (0x92)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x04,        //   Report ID (4)
    0x09, 0x01,        //   Usage (1)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x3F,        //   Report Count (63)
    0x81, 0x02,        //   Input (Data, Variable, Absolute): reply frame
    0x09, 0x02,        //   Usage (2)
    0x95, 0x3F,        //   Report Count (63)
    0x91, 0x02,        //   Output (Data, Variable, Absolute): request frame
    0xC0,              // End Collection
};

constexpr uint8_t kMouseBoot[] = {
    0x05, 0x01,        // Usage Page (Generic Desktop)
    0x09, 0x02,        // Usage (Mouse)
    0xA1, 0x01,        // Collection (Application)
    0x09, 0x01,        //   Usage (Pointer)
    0xA1, 0x00,        //   Collection (Physical)
    0x05, 0x09,        //     Usage Page (Button)
    0x19, 0x01,        //     Usage Minimum (1)
    0x29, 0x05,        //     Usage Maximum (5)
    0x15, 0x00,        //     Logical Minimum (0)
    0x25, 0x01,        //     Logical Maximum (1)
    0x75, 0x01,        //     Report Size (1)
    0x95, 0x05,        //     Report Count (5)
    0x81, 0x02,        //     Input (Data, Variable, Absolute)
    0x75, 0x03,        //     Report Size (3)
    0x95, 0x01,        //     Report Count (1)
    0x81, 0x03,        //     Input (Constant)
    0x05, 0x01,        //     Usage Page (Generic Desktop)
    0x09, 0x30,        //     Usage (X)
    0x09, 0x31,        //     Usage (Y)
    0x16, 0x01, 0x80,  //     Logical Minimum (-32767)
    0x26, 0xFF, 0x7F,  //     Logical Maximum (32767)
    0x75, 0x10,        //     Report Size (16)
    0x95, 0x02,        //     Report Count (2)
    0x81, 0x06,        //     Input (Data, Variable, Relative)
    0x09, 0x38,        //     Usage (Wheel)
    0x15, 0x81,        //     Logical Minimum (-127)
    0x25, 0x7F,        //     Logical Maximum (127)
    0x75, 0x08,        //     Report Size (8)
    0x95, 0x01,        //     Report Count (1)
    0x81, 0x06,        //     Input (Data, Variable, Relative)
    0xC0,              //   End Collection
    0xC0,              // End Collection
};

constexpr uint8_t kKeyboardBoot[] = {
    0x05, 0x01,  // Usage Page (Generic Desktop)
    0x09, 0x06,  // Usage (Keyboard)
    0xA1, 0x01,  // Collection (Application)
    0x05, 0x07,  //   Usage Page (Keyboard/Keypad)
    0x19, 0xE0,  //   Usage Minimum (Left Control)
    0x29, 0xE7,  //   Usage Maximum (Right GUI)
    0x15, 0x00,  //   Logical Minimum (0)
    0x25, 0x01,  //   Logical Maximum (1)
    0x75, 0x01,  //   Report Size (1)
    0x95, 0x08,  //   Report Count (8)
    0x81, 0x02,  //   Input (Data, Variable, Absolute): modifiers
    0x95, 0x01,  //   Report Count (1)
    0x75, 0x08,  //   Report Size (8)
    0x81, 0x01,  //   Input (Constant): reserved byte
    0x95, 0x05,  //   Report Count (5)
    0x75, 0x01,  //   Report Size (1)
    0x05, 0x08,  //   Usage Page (LEDs)
    0x19, 0x01,  //   Usage Minimum (Num Lock)
    0x29, 0x05,  //   Usage Maximum (Kana)
    0x91, 0x02,  //   Output (Data, Variable, Absolute): LEDs
    0x95, 0x01,  //   Report Count (1)
    0x75, 0x03,  //   Report Size (3)
    0x91, 0x01,  //   Output (Constant): padding
    0x95, 0x06,  //   Report Count (6)
    0x75, 0x08,  //   Report Size (8)
    0x15, 0x00,  //   Logical Minimum (0)
    0x25, 0x65,  //   Logical Maximum (101)
    0x05, 0x07,  //   Usage Page (Keyboard/Keypad)
    0x19, 0x00,  //   Usage Minimum (0)
    0x29, 0x65,  //   Usage Maximum (101)
    0x81, 0x00,  //   Input (Data, Array, Absolute): key codes
    0xC0,        // End Collection
};

constexpr uint8_t kHeadset[] = {
    0x05, 0x0C,        // Usage Page (Consumer)
    0x09, 0x01,        // Usage (Consumer Control)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x01,        //   Report ID (1)
    0x09, 0xE9,        //   Usage (Volume Increment)
    0x09, 0xEA,        //   Usage (Volume Decrement)
    0x09, 0xE2,        //   Usage (Mute)
    0x15, 0x00,        //   Logical Minimum (0)
    0x25, 0x01,        //   Logical Maximum (1)
    0x75, 0x01,        //   Report Size (1)
    0x95, 0x03,        //   Report Count (3)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0x75, 0x05,        //   Report Size (5)
    0x95, 0x01,        //   Report Count (1)
    0x81, 0x03,        //   Input (Constant): padding
    0x85, 0x04,        //   Report ID (4)
    0x06, 0x00, 0xFF,  //   Usage Page (Vendor 0xFF00)
    0x09, 0x01,        //   Usage (1)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x3F,        //   Report Count (63)
    0x81, 0x02,        //   Input (Data, Variable, Absolute): reply frame
    0x09, 0x02,        //   Usage (2)
    0x91, 0x02,        //   Output (Data, Variable, Absolute): request frame
    0x85, 0xFF,        //   Report ID (0xFF)
    0x09, 0x03,        //   Usage (3)
    0x95, 0x10,        //   Report Count (16)
    0x91, 0x02,        //   Output (Data, Variable, Absolute): light-stream register write
    0xC0,              // End Collection
};

constexpr DeviceInterface kMouseInterfaces[] = {
    {kBootInterfaceNumber, MouseBootInterfaceDescriptor},
    {kVendorInterfaceNumber, VendorInterfaceDescriptor},
};
constexpr DeviceInterface kKeyboardInterfaces[] = {
    {kBootInterfaceNumber, KeyboardBootInterfaceDescriptor},
    {kVendorInterfaceNumber, VendorInterfaceDescriptor},
};
constexpr DeviceInterface kPadInterfaces[] = {
    {kVendorInterfaceNumber, VendorInterfaceDescriptor},
};
constexpr DeviceInterface kHeadsetInterfaces[] = {
    {kHeadsetInterfaceNumber, HeadsetInterfaceDescriptor},
};

constexpr DeviceIdentity kIdentities[] = {
    {"mouse-cable", "TALVO QM640 mouse", 0x320F, 0x222E, DEVICE_MOUSE_CABLE, kMouseInterfaces},
    {"mouse-receiver", "TALVO QM640 mouse receiver", 0x320F, 0x222F, DEVICE_MOUSE_RECEIVER, kMouseInterfaces},
    {"keyboard-receiver", "TALVO QM640 keyboard receiver", 0x320F, 0x50A9, DEVICE_KEYBOARD_RECEIVER,
     kKeyboardInterfaces},
    {"pad", "TALVO QM640 mouse pad", 0x320F, 0x1004, DEVICE_MOUSE_PAD, kPadInterfaces},
    {"headset", "TALVO QM640 headset", 0x0C76, 0x1630, DEVICE_HEADSET, kHeadsetInterfaces},
};

}  // namespace

std::span<const uint8_t> VendorInterfaceDescriptor() { return kVendorInterface; }
std::span<const uint8_t> MouseBootInterfaceDescriptor() { return kMouseBoot; }
std::span<const uint8_t> KeyboardBootInterfaceDescriptor() { return kKeyboardBoot; }
std::span<const uint8_t> HeadsetInterfaceDescriptor() { return kHeadset; }

std::span<const DeviceIdentity> DeviceIdentities() { return kIdentities; }

const DeviceIdentity* FindDeviceIdentity(std::string_view key) {
  for (const DeviceIdentity& d : kIdentities) {
    if (d.key == key) return &d;
  }
  return nullptr;
}

}  // namespace devlink
