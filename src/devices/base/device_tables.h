#pragma once
// The fixed tables from which the main window builds a device object: one
// row per device class (0 mouse, 1 keyboard, 2 mouse pad, 3 headset) in the
// device option table (list entry layout, control names, identity, default
// light row) and in the device layout table (LED and key counts, power
// display, mirrored LED, page layout, light configuration name).

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/sys/device_type.h"

namespace devices {

enum DeviceClass : int {
  kClassMouse = 0,
  kClassKeyboard = 1,
  kClassMousePad = 2,
  kClassHeadset = 3,
};
inline constexpr int kDeviceClassCount = 4;

// Upper bounds of the per-class counts; a count from anywhere else is clamped to them.
inline constexpr int kMaxLedCount = 170;
inline constexpr int kMaxKeyCount = 170;

struct DeviceOptionRow {
  std::string_view optionLayout;     // layout of the device list entry
  std::string_view tabHeaderName;    // tab header control
  std::string_view powerSwitchName;  // tab layout of the power displays
  std::string_view deviceName;       // also the profile folder name
  uint16_t vendorId;
  uint16_t productId;
  uint16_t deviceType;  // family type
  uint16_t role;
  int defaultLightRow;
};

struct DeviceLayoutRow {
  int ledCount;
  int keyCount;
  bool powerDisplay;
  int mirroredLed;  // -1: none
  std::string_view pageLayout;
  std::string_view lightConfigName;
};

inline constexpr std::string_view kDeviceOptionLayout = "XML\\CustomControlXML\\DeviceOption.xml";
inline constexpr std::string_view kPowerDisplayLayout = "XML\\CustomControlXML\\MpDevicePower.xml";

inline constexpr std::array<DeviceOptionRow, kDeviceClassCount> kDeviceOptionTable = {{
    {kDeviceOptionLayout, "tab_header_device", "device_power_switch", "mouse", 0x320F, 0x222E,
     sys::DEVICE_MOUSE_CABLE, 0, 1},
    {kDeviceOptionLayout, "tab_header_device", "device_power_switch", "keyboard", 0x0000, 0x0000,
     sys::DEVICE_KEYBOARD_CABLE, 0, 0},
    {kDeviceOptionLayout, "tab_header_device", "device_power_switch", "MousePad", 0x320F, 0x1004,
     sys::DEVICE_MOUSE_PAD, 0, 2},
    {kDeviceOptionLayout, "tab_header_device", "device_power_switch", "HD", 0x0C76, 0x1630, sys::DEVICE_HEADSET, 0,
     3},
}};

inline constexpr std::array<DeviceLayoutRow, kDeviceClassCount> kDeviceLayoutTable = {{
    {15, 11, true, -1, "XML\\DeviceXml\\mousedevice.xml", "vorne_light"},
    {170, 170, false, -1, "XML\\DeviceXml\\keyboarddevice.xml", "vorne_light"},
    {15, 0, false, -1, "XML\\DeviceXml\\mousepaddevice.xml", "vorne_light"},
    {13, 0, false, -1, "XML\\DeviceXml\\hs6533device.xml", "vorne_light"},
}};

// The device class of an identity, or -1. A receiver identity (type 6 or 9)
// is looked up under its cable twin's vendor, product and family type, which
// the caller passes (the interface table's twin row gives them).
int FindDeviceClass(uint16_t vendorId, uint16_t productId, uint16_t deviceType, uint16_t role);

// The class of a bound interface slot: receivers through their twin row of
// the supported-interface table. -1 when no class matches.
int DeviceClassOfSlot(uint16_t vendorId, uint16_t productId, uint16_t deviceType, uint16_t role, bool hasTwin,
                      uint16_t twinRow);

}  // namespace devices
