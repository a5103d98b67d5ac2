#pragma once
// The supported-interface table: the HID interfaces (vendor, product, USB
// interface, top-level collection, usage page, usage) that the program
// drives, which device type and role each stands for, and how a device's
// cable identity pairs with its receiver identity. At run time the detector
// keeps a copy of every row as its slot list.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/device_type.h"

namespace devlink {

// Device-type codes live in platform/sys/device_type.h; the names are
// available here too, so that callers of the table can write devlink::DEVICE_*.
using sys::DeviceType;
using sys::DEVICE_KEYBOARD_CABLE;
using sys::DEVICE_MOUSE_CABLE;
using sys::DEVICE_MOUSE_PAD;
using sys::DEVICE_MOUSE_RECEIVER;
using sys::DEVICE_HEADSET;
using sys::DEVICE_KEYBOARD_RECEIVER;

const char* DeviceTypeName(uint16_t deviceType);

inline constexpr uint16_t kRoleCommand = 0;  // 64-byte command frames
inline constexpr uint16_t kRoleEvent = 255;  // device-to-host notifications

struct InterfaceEntry {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t interfaceNumber = 0;  // &mi_
  uint16_t collection = 0;       // &col; 0 for an interface with one collection
  uint16_t deviceType = 0;
  uint16_t role = 0;
  uint16_t attached = 0;  // run time: bound to a present interface
  uint16_t usagePage = 0;
  uint16_t usage = 0;
  uint16_t hasTwin = 0;  // the device also appears under its other identity (cable/receiver)
  uint16_t twinRow = 0;  // row of the same role under the other identity
  std::string path;      // run time: path of the bound interface
};

inline constexpr size_t kInterfaceTableSize = 11;

const std::array<InterfaceEntry, kInterfaceTableSize>& InterfaceTable();

// A fresh slot list: a copy of every row, in table order.
std::vector<InterfaceEntry> MakeSlotList();

// Vendor, product, interface and collection read from a device path; the path
// itself kept; usage page, usage, type and role zero.
InterfaceEntry IdentityFromPath(std::string_view path);

// Some row has the identity's vendor, product, interface and collection, and
// some slot with those four values is free (not attached, no path).
bool IsCandidate(const InterfaceEntry& identity, std::span<const InterfaceEntry> slots);

// Every slot is attached or holds a path (the detector then skips enumeration).
bool AllSlotsAttached(std::span<const InterfaceEntry> slots);

// Matches all six identity values (vendor, product, interface, collection,
// usage page, usage) against the table: on a hit the row's type and role are
// copied into the identity, and the first free slot with the same six values
// is marked attached, given the identity's path, and its index returned.
bool BindSlot(InterfaceEntry& identity, std::span<InterfaceEntry> slots, int* slotIndex);

// Index of the row with this vendor, product, type and role, or -1.
int FindRow(uint16_t vendorId, uint16_t productId, uint16_t deviceType, uint16_t role);

// Index of the row matching all six identity values, or -1 (for listings).
int MatchRow(uint16_t vendorId, uint16_t productId, uint16_t interfaceNumber, uint16_t collection,
             uint16_t usagePage, uint16_t usage);

}  // namespace devlink
