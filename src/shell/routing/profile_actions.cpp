#include "shell/routing/profile_actions.h"

#include "controls/device_profile_ui.h"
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
  if (index < 0) return;
  bar->SelectProfile(index, /*triggerEvent=*/false);
  ProfileChanged(window, *bar);
}

void ProfileChanged(CMainWnd&, controls::CDeviceProfileUI& bar) {
  // Loading the profile into the device and writing it to the hardware is the
  // device object's part; pages without one keep their files only.
  sys::DebugOutF("current profile is now %s", bar.GetCurrentProfileId().toUtf8().constData());
}

void ShowFeaturePage(CMainWnd&, controls::CDeviceProfileUI&, int tab) {
  sys::DebugOutF("feature tab %d chosen", tab);
}

}  // namespace shell::routing
