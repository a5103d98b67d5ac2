#include "shell/device_registry.h"

#include "platform/sys/device_type.h"

namespace shell {

bool SameIdentity(const devlink::InterfaceEntry& a, const devlink::InterfaceEntry& b) {
  return a.vendorId == b.vendorId && a.productId == b.productId && a.interfaceNumber == b.interfaceNumber &&
         a.collection == b.collection && a.deviceType == b.deviceType && a.role == b.role &&
         a.usagePage == b.usagePage && a.usage == b.usage;
}

namespace {

// The twin of row r when it points back to r, else -1.
int MutualTwin(std::span<const devlink::InterfaceEntry> table, size_t r) {
  const devlink::InterfaceEntry& e = table[r];
  if (!e.hasTwin || e.twinRow >= table.size()) return -1;
  const devlink::InterfaceEntry& t = table[e.twinRow];
  return t.hasTwin && t.twinRow == r ? static_cast<int>(e.twinRow) : -1;
}

}  // namespace

int IdentitySlot(std::span<const devlink::InterfaceEntry> table, size_t s) {
  if (s >= table.size()) return -1;
  const devlink::InterfaceEntry& e = table[s];
  size_t command = s;
  if (e.role == devlink::kRoleEvent) {
    int r = -1;
    for (size_t i = 0; i < table.size() && r < 0; ++i) {
      const devlink::InterfaceEntry& c = table[i];
      if (c.role == devlink::kRoleCommand && c.vendorId == e.vendorId && c.productId == e.productId &&
          c.deviceType == e.deviceType)
        r = static_cast<int>(i);
    }
    if (r < 0) return -1;
    command = static_cast<size_t>(r);
  }
  if (sys::IsReceiverType(table[command].deviceType)) {
    const int twin = MutualTwin(table, command);
    if (twin >= 0) return twin;
  }
  return static_cast<int>(command);
}

bool TwinIsLive(std::span<const devlink::InterfaceEntry> table, size_t s) {
  if (s >= table.size()) return false;
  const int twin = MutualTwin(table, s);
  return twin >= 0 && table[twin].attached && !table[twin].path.empty();
}

DeviceRecord& CDeviceRegistry::Add(const DeviceRecord& record) {
  records_.push_back(record);
  devices::CTessaronUSBDevice* device = record.device.data();
  std::lock_guard lock(listsLock_);
  switch (record.familyType) {
    case sys::kFamilyMouse: mice_.push_back(device); break;
    case sys::kFamilyKeyboard: keyboards_.push_back(device); break;
    case sys::kFamilyMousePad: pads_.push_back(device); break;
    case sys::kFamilyHeadset: headsets_.push_back(device); break;
    default: break;
  }
  if (record.power) powers_.push_back(record.power.data());
  return records_.back();
}

DeviceRecord* CDeviceRegistry::FindByIdentity(int identitySlot) {
  for (DeviceRecord& r : records_) {
    if (r.identitySlot == identitySlot && r.device) return &r;
  }
  return nullptr;
}

DeviceRecord* CDeviceRegistry::FindByEntry(const panels::CDeviceOptionUI* entry) {
  for (DeviceRecord& r : records_) {
    if (entry && r.entry == entry && r.device) return &r;
  }
  return nullptr;
}

DeviceRecord* CDeviceRegistry::FindByDevice(const devices::CTessaronUSBDevice* device) {
  for (DeviceRecord& r : records_) {
    if (device && r.device == device) return &r;
  }
  return nullptr;
}

DeviceRecord* CDeviceRegistry::FindForSlot(size_t s) {
  const int id = IdentitySlot(slots_, s);
  return id < 0 ? nullptr : FindByIdentity(id);
}

std::array<std::vector<devices::CTessaronUSBDevice*>, 4> CDeviceRegistry::FamilySnapshot() const {
  std::lock_guard lock(listsLock_);
  return {keyboards_, mice_, pads_, headsets_};
}

void CDeviceRegistry::FamilySnapshotInto(std::array<std::vector<devices::CTessaronUSBDevice*>, 4>& out) const {
  std::lock_guard lock(listsLock_);
  out[0] = keyboards_;
  out[1] = mice_;
  out[2] = pads_;
  out[3] = headsets_;
}

std::vector<devices::CTessaronUSBDevice*> CDeviceRegistry::AllDevices() const {
  std::vector<devices::CTessaronUSBDevice*> out;
  for (const DeviceRecord& r : records_) {
    if (r.device) out.push_back(r.device.data());
  }
  return out;
}

}  // namespace shell
