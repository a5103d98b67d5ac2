#pragma once
// The four emulated devices in a fresh folder, this process's HID layer
// pointed at them, and the interface slot table bound the way detection
// binds it (enumerate, open read-only for the usages, BindSlot).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "device_link/interface_table.h"
#include "devsim/simulator.h"
#include "platform/hid/hid_interface.h"
#include "platform/hid/virtual_device.h"

namespace talvo::test {

// Rows of the supported-interface table.
inline constexpr int kRowKeyboardReceiver = 2;
inline constexpr int kRowKeyboardReceiverEvent = 3;
inline constexpr int kRowMouseCable = 4;
inline constexpr int kRowMouseCableEvent = 5;
inline constexpr int kRowMouseReceiver = 6;
inline constexpr int kRowPad = 8;
inline constexpr int kRowPadEvent = 9;
inline constexpr int kRowHeadset = 10;

class EmulatedDevices {
 public:
  bool Start(const std::filesystem::path& dir, std::string* error) {
    sim_ = devsim::Simulator::Start(
        dir, {devsim::DeviceKind::Mouse, devsim::DeviceKind::Keyboard, devsim::DeviceKind::Pad,
              devsim::DeviceKind::Headset},
        error);
    if (!sim_) return false;
    hid::SetVirtualHidDirOverride(dir);
    slots_ = devlink::MakeSlotList();
    hid::CHidInterface enumerator;
    if (!enumerator.BeginEnumeration()) {
      *error = "enumeration failed";
      return false;
    }
    while (const std::string* path = enumerator.NextPath()) {
      devlink::InterfaceEntry identity = devlink::IdentityFromPath(*path);
      if (!devlink::IsCandidate(identity, slots_)) continue;
      hid::CHidInterface iface;
      if (!iface.Open(*path, true, false, true, false)) continue;
      identity.vendorId = iface.Attributes().vendorId;
      identity.productId = iface.Attributes().productId;
      identity.usagePage = iface.Capabilities().usagePage;
      identity.usage = iface.Capabilities().usage;
      iface.Close();
      int slot = -1;
      devlink::BindSlot(identity, slots_, &slot);
    }
    enumerator.FreePathList();
    return true;
  }
  ~EmulatedDevices() { Stop(); }
  void Stop() {
    if (!sim_) return;
    sim_.reset();
    hid::SetVirtualHidDirOverride(std::nullopt);
  }

  devsim::Simulator& Sim() { return *sim_; }
  devsim::SimDevice& Device(devsim::DeviceKind kind) { return *sim_->Device(kind); }
  // The bound slot of a table row (its path empty when nothing was bound).
  const devlink::InterfaceEntry& Slot(int row) const { return slots_[static_cast<size_t>(row)]; }
  // The table row (role 0) a device object of the class is bound to.
  static const devlink::InterfaceEntry& IdentityRow(int row) {
    return devlink::InterfaceTable()[static_cast<size_t>(row)];
  }

 private:
  std::unique_ptr<devsim::Simulator> sim_;
  std::vector<devlink::InterfaceEntry> slots_;
};

}  // namespace talvo::test
