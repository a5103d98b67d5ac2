#pragma once
// What the main window keeps about attached devices: the interface slot
// table (a run-time copy of the supported-interface table that the detection
// thread fills), the device objects in four lists (mice, keyboards, mouse
// pads, headsets) with their list entries and power displays, and the rules
// that tie a slot to the one physical device it belongs to. A mouse shows up
// under two identities (cable and receiver) and each identity has a command
// and an event interface; all of them lead to one device, whose identity is
// its command interface's row under the cable identity.
//
// Device objects, entries and power displays belong to the window's layouts
// ("device_switch", "device_select_layout", "device_power_switch"); the
// registry only points at them, and they live as long as the window.

#include <QPointer>

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "device_link/interface_table.h"
#include "devices/base/tessaron_usb_device.h"
#include "panels/device_list/device_option_ui.h"
#include "panels/device_list/mp_device_power_ui.h"
#include "platform/sys/device_type.h"

namespace shell {

// Equal in vendor, product, interface number, collection, type, role, usage
// page and usage (path and attached flag are not compared).
bool SameIdentity(const devlink::InterfaceEntry& a, const devlink::InterfaceEntry& b);

// The slot whose row stands for the physical device of slot s: s itself; for
// a receiver slot whose twin points back to it, the twin (the cable
// identity); for an event slot (role 255), the command row of the same
// vendor, product and type, or for a receiver with a twin that row's twin.
// -1 when s is outside the table or no such row exists.
int IdentitySlot(std::span<const devlink::InterfaceEntry> table, size_t s);

// The other link of the same device is live: slot s has a twin that is
// attached with a path and whose twin points back to s.
bool TwinIsLive(std::span<const devlink::InterfaceEntry> table, size_t s);

// One physical device.
struct DeviceRecord {
  int identitySlot = -1;  // the slot row that stands for it (IdentitySlot)
  int deviceClass = -1;   // row of the device tables
  uint16_t familyType = 0;
  QPointer<devices::CTessaronUSBDevice> device;
  QPointer<panels::CDeviceOptionUI> entry;
  QPointer<panels::CMpDevicePowerUI> power;
  // Its interface is bound but this user may not open it (udev rules missing).
  bool accessDenied = false;
};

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

  // Appends the record, and its device to its family's list and its power
  // display to the list of power displays.
  DeviceRecord& Add(const DeviceRecord& record);
  DeviceRecord* FindByIdentity(int identitySlot);
  DeviceRecord* FindByEntry(const panels::CDeviceOptionUI* entry);
  DeviceRecord* FindByDevice(const devices::CTessaronUSBDevice* device);
  // The device of slot s (through IdentitySlot), or null.
  DeviceRecord* FindForSlot(size_t s);
  std::vector<DeviceRecord>& Records() { return records_; }
  const std::vector<DeviceRecord>& Records() const { return records_; }

  // In creation order.
  const std::vector<devices::CTessaronUSBDevice*>& Mice() const { return mice_; }
  const std::vector<devices::CTessaronUSBDevice*>& Keyboards() const { return keyboards_; }
  const std::vector<devices::CTessaronUSBDevice*>& MousePads() const { return pads_; }
  const std::vector<devices::CTessaronUSBDevice*>& Headsets() const { return headsets_; }
  const std::vector<panels::CMpDevicePowerUI*>& PowerDisplays() const { return powers_; }
  // Every device that still exists, in creation order.
  std::vector<devices::CTessaronUSBDevice*> AllDevices() const;
  // Copies of the keyboard, mouse, mouse pad and headset lists (in that
  // order), taken under the lists' lock: the one read other threads make
  // (the UI thread appends to the lists under the same lock).
  std::array<std::vector<devices::CTessaronUSBDevice*>, 4> FamilySnapshot() const;
  // The same copies into `out`, whose vectors keep their storage: a thread
  // that takes a snapshot at every pass allocates nothing once they are big
  // enough.
  void FamilySnapshotInto(std::array<std::vector<devices::CTessaronUSBDevice*>, 4>& out) const;

 private:
  std::vector<devlink::InterfaceEntry> slots_;
  std::vector<DeviceRecord> records_;
  mutable std::mutex listsLock_;  // guards appending to the four family lists
  std::vector<devices::CTessaronUSBDevice*> mice_;
  std::vector<devices::CTessaronUSBDevice*> keyboards_;
  std::vector<devices::CTessaronUSBDevice*> pads_;
  std::vector<devices::CTessaronUSBDevice*> headsets_;
  std::vector<panels::CMpDevicePowerUI*> powers_;
};

}  // namespace shell
