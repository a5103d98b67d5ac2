#pragma once
// What the main window keeps about attached devices: the interface slot
// table (a run-time copy of the supported-interface table that the detection
// thread fills) and the rules that tie a slot to the one physical device it
// belongs to. A mouse shows up under two identities (cable and receiver) and
// each identity has a command and an event interface; all of them lead to
// one device, whose identity is its command interface's row under the cable
// identity.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "device_link/interface_table.h"

namespace shell {

enum class DeviceFamily { None, Keyboard, Mouse, MousePad, Headset };

// Keyboard 1 and 9, mouse 2 and 6, mouse pad 3, headset 7.
DeviceFamily FamilyOf(uint16_t deviceType);
// The family's cable type: 1, 2, 3 or 7 (0 for None).
uint16_t FamilyType(DeviceFamily family);
// Types 6 and 9 are receiver interfaces; every other type is a cable one.
bool IsReceiverType(uint16_t deviceType);

// Equal in vendor, product, interface number, collection, type, role, usage
// page and usage (path and attached flag are not compared).
bool SameIdentity(const devlink::InterfaceEntry& a, const devlink::InterfaceEntry& b);

// The slot whose row stands for the physical device of slot s: s itself; for
// a receiver slot whose twin points back to it, the twin (the cable
// identity); for an event slot (role 255), the command row of the same
// vendor, product and type, or for a receiver with a twin that row's twin.
// -1 when s is outside the table or no such row exists.
int IdentitySlot(std::span<const devlink::InterfaceEntry> slots, size_t s);

// The other link of the same device is live: slot s has a twin that is
// attached with a path and whose twin points back to s.
bool TwinIsLive(std::span<const devlink::InterfaceEntry> slots, size_t s);

class CDeviceRegistry {
 public:
  CDeviceRegistry() = default;
  CDeviceRegistry(const CDeviceRegistry&) = delete;
  CDeviceRegistry& operator=(const CDeviceRegistry&) = delete;

  // A fresh copy of the supported-interface table, every slot free.
  void ResetSlots() { slots_ = devlink::MakeSlotList(); }
  std::vector<devlink::InterfaceEntry>& Slots() { return slots_; }
  const std::vector<devlink::InterfaceEntry>& Slots() const { return slots_; }
  bool HasSlot(size_t s) const { return s < slots_.size(); }

 private:
  std::vector<devlink::InterfaceEntry> slots_;
};

}  // namespace shell
