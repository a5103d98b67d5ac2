#include "shell/detection_thread.h"

#include "platform/dui/messages.h"
#include "platform/hid/hid_enumeration.h"
#include "platform/hid/hid_interface.h"
#include "platform/sys/debug_output.h"
#include "shell/main_messages.h"
#include "shell/registered_messages.h"

namespace shell {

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
        // Read access only: the device object opens its own links later.
        if (!iface.Open(*path, /*read=*/true, /*write=*/false, /*overlapped=*/true, /*exclusive=*/false)) continue;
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
    if (hid::IsInterfacePresent(slot.path)) continue;
    slot.attached = 0;
    slot.path.clear();
    dui::SendMessage(window, WM_DEVICE_DETACHED, s, 0);
  }
  return enumerated;
}

void DetectionThread(dui::HWND window, std::vector<devlink::InterfaceEntry>& table, sys::Event& exitEvent) {
  bool first = true;
  for (;;) {
    if (exitEvent.Wait(1)) {
      sys::DebugOut("抓取设备线程设定退出");
      return;
    }
    if (!RunDetectionPass(window, table, first)) {
      sys::DebugOut("device detection: the HID interfaces cannot be enumerated; detection stops");
      return;
    }
    first = false;
    // Waiting on the exit event instead of sleeping lets shutdown end the
    // thread at once.
    if (exitEvent.Wait(kDetectionPeriodMs)) {
      sys::DebugOut("抓取设备线程设定退出");
      return;
    }
  }
}

}  // namespace shell
