#include "shell/detection_thread.h"

#include <filesystem>

#include "platform/dui/messages.h"
#include "platform/hid/device_path.h"
#include "platform/hid/hid_enumeration.h"
#include "platform/hid/hid_interface.h"
#include "platform/hid/virtual_device.h"
#include "platform/sys/debug_output.h"
#include "shell/main_messages.h"
#include "shell/registered_messages.h"

namespace shell {

bool IsSlotPresent(const devlink::InterfaceEntry& slot) {
  const auto loc = hid::SplitDevicePath(slot.path);
  if (!loc) return false;
  const auto folder = hid::VirtualHidDir();
  if ((loc->backend == hid::Backend::Virtual) != folder.has_value()) return false;
  if (folder && std::filesystem::path(loc->location).parent_path() != *folder) return false;
  return hid::IsInterfacePresent(slot.path);
}

bool RunDetectionPass(dui::HWND window, std::vector<devlink::InterfaceEntry>& table, bool first) {
  bool enumerated = true;
  if (!devlink::AllSlotsAttached(table)) {
    hid::CHidInterface enumerator;
    if (!enumerator.BeginEnumeration()) {
      enumerated = false;
    } else {
      while (const std::string* path = enumerator.NextPath()) {
        devlink::InterfaceEntry identity = devlink::IdentityFromPath(*path);
        if (!devlink::IsCandidate(identity, table)) continue;
        hid::CHidInterface iface;
        // Identity and capabilities only: they come from sysfs (or the
        // virtual device's description) without access to the node, so an
        // interface the user may not open still binds; the window then says
        // how to install the udev rules instead of showing nothing.
        if (!iface.Open(*path, /*read=*/false, /*write=*/false, /*overlapped=*/true, /*exclusive=*/false)) continue;
        identity.vendorId = iface.Attributes().vendorId;
        identity.productId = iface.Attributes().productId;
        identity.usagePage = iface.Capabilities().usagePage;
        identity.usage = iface.Capabilities().usage;
        iface.Close();
        int slot = -1;
        if (devlink::BindSlot(identity, table, &slot)) dui::SendMessage(window, WM_DEVICE_ATTACHED, slot, 0);
      }
      enumerator.FreePathList();
    }
  }
  // Also after a failed enumeration: the window must come up even when no
  // device can ever be found.
  if (first) dui::PostMessage(window, UWM_PRODUCT_MSG, 0, 0);

  for (size_t s = 0; s < table.size(); ++s) {
    devlink::InterfaceEntry& slot = table[s];
    if (!slot.attached || slot.path.empty()) continue;
    if (IsSlotPresent(slot)) continue;
    slot.attached = 0;
    slot.path.clear();
    dui::SendMessage(window, WM_DEVICE_DETACHED, s, 0);
  }
  return enumerated;
}

void DetectionThread(dui::HWND window, std::vector<devlink::InterfaceEntry>& table, sys::Event& exitEvent,
                     hid::HotplugMonitor& monitor, unsigned safetyPassMs) {
  // Setting the exit event ends the monitor's sleep at once.
  exitEvent.SetOnSet([&monitor] { monitor.Wake(); });
  // Listening starts before the first pass looks at the devices, so a device
  // plugged in while that pass runs is announced to the first Wait().
  monitor.Start();
  bool first = true;
  bool failing = false;
  while (!exitEvent.IsSet()) {
    if (RunDetectionPass(window, table, first)) {
      failing = false;
    } else if (!failing) {
      // Said once per run of failures; the next pass tries again.
      failing = true;
      sys::DebugDeviceFault("device detection: the HID interfaces cannot be enumerated; trying again on the next pass");
    }
    first = false;
    // Changed, woken (exit, or a pass asked for) or the safety pass: the
    // loop condition tells exit apart.
    monitor.Wait(safetyPassMs);
  }
  exitEvent.SetOnSet({});
  sys::DebugOut("抓取设备线程设定退出");
}

void DetectionThread(dui::HWND window, std::vector<devlink::InterfaceEntry>& table, sys::Event& exitEvent) {
  hid::HotplugMonitor monitor;
  DetectionThread(window, table, exitEvent, monitor);
}

}  // namespace shell
