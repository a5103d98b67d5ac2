#pragma once
// The HID report descriptors our four devices present, in one place: the
// device emulator serves them and the tests parse them.
//
// Keyboard, mouse and mouse pad share their interface 1: collection 1 keys
// for macros, collection 2 system control, collection 3 the event collection
// (consumer page, usage 0001: an array of the event usages 0x401-0x405 and
// 0x1000-0x11FF, report 3), collection 4 the command collection (FF1C/0092,
// report 4 with 63 data bytes in and out, 64 with the ID byte). The headset's
// interface 3 is a single consumer-page collection: volume keys (report 1),
// command frames (report 4, in and out) and the 17-byte light-stream output
// report (report 0xFF).

#include <cstdint>
#include <span>
#include <string_view>

#include "device_link/command_frame.h"

namespace devlink {

inline constexpr uint8_t kEventReportId = 3;
inline constexpr uint8_t kHeadsetVolumeReportId = 1;
inline constexpr uint8_t kHeadsetLightReportId = 0xFF;
inline constexpr size_t kEventReportSize = 3;        // ID byte + one 16-bit usage
inline constexpr size_t kHeadsetLightReportSize = 17;

inline constexpr int kVendorInterfaceNumber = 1;
inline constexpr int kBootInterfaceNumber = 0;
inline constexpr int kHeadsetInterfaceNumber = 3;

// Interface 1 of the keyboard, mouse and mouse pad.
std::span<const uint8_t> VendorInterfaceDescriptor();
// Interface 0 of the mouse: five buttons, 16-bit X/Y, wheel.
std::span<const uint8_t> MouseBootInterfaceDescriptor();
// Interface 0 of the keyboard: the boot keyboard.
std::span<const uint8_t> KeyboardBootInterfaceDescriptor();
// Interface 3 of the headset.
std::span<const uint8_t> HeadsetInterfaceDescriptor();

// The HID interfaces each identity presents, for the emulator.
struct DeviceInterface {
  int interfaceNumber;
  std::span<const uint8_t> (*descriptor)();
};

struct DeviceIdentity {
  std::string_view key;   // short name: "mouse-cable", "mouse-receiver", ...
  std::string_view name;  // product text
  uint16_t vendorId;
  uint16_t productId;
  uint16_t deviceType;
  std::span<const DeviceInterface> interfaces;
};

std::span<const DeviceIdentity> DeviceIdentities();
const DeviceIdentity* FindDeviceIdentity(std::string_view key);

// An event report of the event collection carrying one usage.
inline void MakeEventReport(uint16_t usage, uint8_t out[kEventReportSize]) {
  out[0] = kEventReportId;
  out[1] = static_cast<uint8_t>(usage & 0xFF);
  out[2] = static_cast<uint8_t>(usage >> 8);
}

}  // namespace devlink
