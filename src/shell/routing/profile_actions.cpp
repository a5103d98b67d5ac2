/*
 * Carries a profile change from a device page's profile bar to its device. It finds the bar or
 * device through the selected device, then has the device commit the profile or show a feature
 * tab.
 */
#include "shell/routing/profile_actions.h"

#include "controls/device_profile_ui.h"
#include "devices/base/tessaron_usb_device.h"
#include "platform/sys/debug_output.h"
#include "shell/main_wnd.h"
#include "shell/routing/route_device.h"

namespace shell::routing {

void ApplyChosenProfile(CMainWnd& window) {
  const RouteDevice device = SelectedDevice(window);
  controls::CDeviceProfileUI* bar = device ? ProfileBarIn(device.page) : nullptr;
  if (!bar) {
    sys::DebugOut("profile switch: no device selected");
    return;
  }
  const int index = bar->GetSelectedIndex();
  // A negative index means nothing is chosen in the drop-down, so the current profile is left
  // alone.
  if (index < 0) return;
  // With triggerEvent false, the commit comes only from the ProfileChanged call below.
  bar->SelectProfile(index, /*triggerEvent=*/false);
  ProfileChanged(window, *bar);
}

devices::CTessaronUSBDevice* DeviceOfBar(CMainWnd& window, controls::CDeviceProfileUI& bar) {
  const RouteDevice selected = SelectedDevice(window);
  // A bar on another device's page yields null, so that page's device is never committed from
  // here.
  if (!selected || !IsInside(&bar, selected.page)) return nullptr;
  return dynamic_cast<devices::CTessaronUSBDevice*>(selected.device);
}

void ProfileChanged(CMainWnd& window, controls::CDeviceProfileUI& bar) {
  sys::DebugOutF("current profile is now %s", bar.GetCurrentProfileId().toUtf8().constData());
  // The device loads the profile and writes it into the hardware.
  if (devices::CTessaronUSBDevice* device = DeviceOfBar(window, bar)) device->Commit();
}

void ShowFeaturePage(CMainWnd& window, controls::CDeviceProfileUI& bar, int tab) {
  if (devices::CTessaronUSBDevice* device = DeviceOfBar(window, bar)) device->SetFunctionTab(tab);
}

}  // namespace shell::routing
