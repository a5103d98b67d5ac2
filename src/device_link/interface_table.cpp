/*
 * Holds the fixed table of supported HID interfaces and the slot operations that run on a copy of
 * it. IdentityFromPath turns a path into an identity, and IsCandidate screens it on vendor,
 * product, interface and collection. BindSlot then needs the usage page and usage as well, which
 * IdentityFromPath leaves zero; no row has page 0, so an unfilled identity never binds. Binding
 * marks the first free matching slot attached and stores the path in it. A slot counts as free
 * only while it has neither the flag nor a path.
 */
#include "device_link/interface_table.h"

#include "platform/hid/device_path.h"

namespace devlink {
namespace {

// Compares the four values a path can supply; SameSix adds usage page and usage.
bool SameFour(const InterfaceEntry& a, const InterfaceEntry& b) {
  return a.vendorId == b.vendorId && a.productId == b.productId && a.interfaceNumber == b.interfaceNumber &&
         a.collection == b.collection;
}

bool SameSix(const InterfaceEntry& a, const InterfaceEntry& b) {
  return SameFour(a, b) && a.usagePage == b.usagePage && a.usage == b.usage;
}

bool IsFree(const InterfaceEntry& slot) { return !slot.attached && slot.path.empty(); }

InterfaceEntry Row(uint16_t vid, uint16_t pid, uint16_t mi, uint16_t col, uint16_t type, uint16_t role,
                   uint16_t page, uint16_t usage, uint16_t hasTwin, uint16_t twin) {
  InterfaceEntry e;
  e.vendorId = vid;
  e.productId = pid;
  e.interfaceNumber = mi;
  e.collection = col;
  e.deviceType = type;
  e.role = role;
  e.usagePage = page;
  e.usage = usage;
  e.hasTwin = hasTwin;
  e.twinRow = twin;
  return e;
}

}  // namespace

const char* DeviceTypeName(uint16_t deviceType) {
  switch (deviceType) {
    case DEVICE_KEYBOARD_CABLE: return "keyboard by cable";
    case DEVICE_MOUSE_CABLE: return "mouse by cable";
    case DEVICE_MOUSE_PAD: return "mouse pad";
    case DEVICE_MOUSE_RECEIVER: return "mouse through its receiver";
    case DEVICE_HEADSET: return "headset";
    case DEVICE_KEYBOARD_RECEIVER: return "keyboard through its receiver";
  }
  return "unknown";
}

// Built once on first call and returned by reference; slot lists are copies, so marking a slot
// never changes a row. Twin rows point at each other in pairs with the same role: 0 and 2, 1 and
// 3, 4 and 6, 5 and 7; rows 8 to 10 have none.
const std::array<InterfaceEntry, kInterfaceTableSize>& InterfaceTable() {
  // The keyboard's cable identity is all zeros: rows 0 and 1 never match, the
  // keyboard is found through its receiver (rows 2 and 3).
  static const std::array<InterfaceEntry, kInterfaceTableSize> table = {
      Row(0x0000, 0x0000, 1, 4, DEVICE_KEYBOARD_CABLE, kRoleCommand, 0xFF1C, 0x0092, 1, 2),
      Row(0x0000, 0x0000, 1, 3, DEVICE_KEYBOARD_CABLE, kRoleEvent, 0x000C, 0x0001, 1, 3),
      Row(0x320F, 0x50A9, 1, 4, DEVICE_KEYBOARD_RECEIVER, kRoleCommand, 0xFF1C, 0x0092, 1, 0),
      Row(0x320F, 0x50A9, 1, 3, DEVICE_KEYBOARD_RECEIVER, kRoleEvent, 0x000C, 0x0001, 1, 1),
      Row(0x320F, 0x222E, 1, 4, DEVICE_MOUSE_CABLE, kRoleCommand, 0xFF1C, 0x0092, 1, 6),
      Row(0x320F, 0x222E, 1, 3, DEVICE_MOUSE_CABLE, kRoleEvent, 0x000C, 0x0001, 1, 7),
      Row(0x320F, 0x222F, 1, 4, DEVICE_MOUSE_RECEIVER, kRoleCommand, 0xFF1C, 0x0092, 1, 4),
      Row(0x320F, 0x222F, 1, 3, DEVICE_MOUSE_RECEIVER, kRoleEvent, 0x000C, 0x0001, 1, 5),
      Row(0x320F, 0x1004, 1, 4, DEVICE_MOUSE_PAD, kRoleCommand, 0xFF1C, 0x0092, 0, 0),
      Row(0x320F, 0x1004, 1, 3, DEVICE_MOUSE_PAD, kRoleEvent, 0x000C, 0x0001, 0, 0),
      Row(0x0C76, 0x1630, 3, 0, DEVICE_HEADSET, kRoleCommand, 0x000C, 0x0001, 0, 0),
  };
  return table;
}

std::vector<InterfaceEntry> MakeSlotList() {
  const auto& t = InterfaceTable();
  return std::vector<InterfaceEntry>(t.begin(), t.end());
}

InterfaceEntry IdentityFromPath(std::string_view path) {
  InterfaceEntry e;
  e.vendorId = hid::ParseVendorId(path);
  e.productId = hid::ParseProductId(path);
  e.interfaceNumber = hid::ParseInterfaceNumber(path);
  e.collection = hid::ParseCollection(path);
  e.path = std::string(path);
  return e;
}

// Only four values are compared, so a path whose collection is in the table can pass here and
// still fail in BindSlot if its usage differs.
bool IsCandidate(const InterfaceEntry& identity, std::span<const InterfaceEntry> slots) {
  bool inTable = false;
  for (const InterfaceEntry& row : InterfaceTable()) inTable = inTable || SameFour(row, identity);
  if (!inTable) return false;
  for (const InterfaceEntry& slot : slots) {
    if (SameFour(slot, identity) && IsFree(slot)) return true;
  }
  return false;
}

// An empty slot list counts as all attached.
bool AllSlotsAttached(std::span<const InterfaceEntry> slots) {
  for (const InterfaceEntry& slot : slots) {
    if (IsFree(slot)) return false;
  }
  return true;
}

// The row lookup and the slot lookup are separate. When a row matches but every matching slot is
// taken, type and role have already been copied into identity, and false is returned with
// slotIndex untouched.
bool BindSlot(InterfaceEntry& identity, std::span<InterfaceEntry> slots, int* slotIndex) {
  const auto& table = InterfaceTable();
  bool hit = false;
  for (const InterfaceEntry& row : table) {
    if (SameSix(row, identity)) {
      identity.deviceType = row.deviceType;
      identity.role = row.role;
      hit = true;
      break;
    }
  }
  if (!hit) return false;
  for (size_t i = 0; i < slots.size(); ++i) {
    InterfaceEntry& slot = slots[i];
    if (SameSix(slot, identity) && IsFree(slot)) {
      slot.attached = 1;
      slot.path = identity.path;
      if (slotIndex) *slotIndex = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

// The first match wins. Each vendor and product has at most one row per role, so the mouse by
// cable with kRoleEvent gives 5.
int FindRow(uint16_t vendorId, uint16_t productId, uint16_t deviceType, uint16_t role) {
  const auto& table = InterfaceTable();
  for (size_t i = 0; i < table.size(); ++i) {
    const InterfaceEntry& r = table[i];
    if (r.vendorId == vendorId && r.productId == productId && r.deviceType == deviceType && r.role == role)
      return static_cast<int>(i);
  }
  return -1;
}

// The same six-value test as BindSlot, without slots: the mouse through its receiver on interface
// 1, collection 4, page FF1C, usage 0092 gives row 6.
int MatchRow(uint16_t vendorId, uint16_t productId, uint16_t interfaceNumber, uint16_t collection,
             uint16_t usagePage, uint16_t usage) {
  InterfaceEntry probe;
  probe.vendorId = vendorId;
  probe.productId = productId;
  probe.interfaceNumber = interfaceNumber;
  probe.collection = collection;
  probe.usagePage = usagePage;
  probe.usage = usage;
  const auto& table = InterfaceTable();
  for (size_t i = 0; i < table.size(); ++i) {
    if (SameSix(table[i], probe)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace devlink
