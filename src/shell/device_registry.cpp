#include "shell/device_registry.h"

namespace shell {

DeviceFamily FamilyOf(uint16_t deviceType) {
  switch (deviceType) {
    case devlink::DEVICE_KEYBOARD_CABLE:
    case devlink::DEVICE_KEYBOARD_RECEIVER: return DeviceFamily::Keyboard;
    case devlink::DEVICE_MOUSE_CABLE:
    case devlink::DEVICE_MOUSE_RECEIVER: return DeviceFamily::Mouse;
    case devlink::DEVICE_MOUSE_PAD: return DeviceFamily::MousePad;
    case devlink::DEVICE_HEADSET: return DeviceFamily::Headset;
    default: return DeviceFamily::None;
  }
}

uint16_t FamilyType(DeviceFamily family) {
  switch (family) {
    case DeviceFamily::Keyboard: return devlink::DEVICE_KEYBOARD_CABLE;
    case DeviceFamily::Mouse: return devlink::DEVICE_MOUSE_CABLE;
    case DeviceFamily::MousePad: return devlink::DEVICE_MOUSE_PAD;
    case DeviceFamily::Headset: return devlink::DEVICE_HEADSET;
    case DeviceFamily::None: break;
  }
  return 0;
}

bool IsReceiverType(uint16_t deviceType) {
  return deviceType == devlink::DEVICE_MOUSE_RECEIVER || deviceType == devlink::DEVICE_KEYBOARD_RECEIVER;
}

bool SameIdentity(const devlink::InterfaceEntry& a, const devlink::InterfaceEntry& b) {
  return a.vendorId == b.vendorId && a.productId == b.productId && a.interfaceNumber == b.interfaceNumber &&
         a.collection == b.collection && a.deviceType == b.deviceType && a.role == b.role &&
         a.usagePage == b.usagePage && a.usage == b.usage;
}

namespace {

// The twin of row r when it points back to r, else -1.
int MutualTwin(std::span<const devlink::InterfaceEntry> slots, size_t r) {
  const devlink::InterfaceEntry& e = slots[r];
  if (!e.hasTwin || e.twinRow >= slots.size()) return -1;
  const devlink::InterfaceEntry& t = slots[e.twinRow];
  return t.hasTwin && t.twinRow == r ? static_cast<int>(e.twinRow) : -1;
}

}  // namespace

int IdentitySlot(std::span<const devlink::InterfaceEntry> slots, size_t s) {
  if (s >= slots.size()) return -1;
  const devlink::InterfaceEntry& e = slots[s];
  size_t command = s;
  if (e.role == devlink::kRoleEvent) {
    int r = -1;
    for (size_t i = 0; i < slots.size() && r < 0; ++i) {
      const devlink::InterfaceEntry& c = slots[i];
      if (c.role == devlink::kRoleCommand && c.vendorId == e.vendorId && c.productId == e.productId &&
          c.deviceType == e.deviceType)
        r = static_cast<int>(i);
    }
    if (r < 0) return -1;
    command = static_cast<size_t>(r);
  }
  if (IsReceiverType(slots[command].deviceType)) {
    const int twin = MutualTwin(slots, command);
    if (twin >= 0) return twin;
  }
  return static_cast<int>(command);
}

bool TwinIsLive(std::span<const devlink::InterfaceEntry> slots, size_t s) {
  if (s >= slots.size()) return false;
  const int twin = MutualTwin(slots, s);
  return twin >= 0 && slots[twin].attached && !slots[twin].path.empty();
}

}  // namespace shell
