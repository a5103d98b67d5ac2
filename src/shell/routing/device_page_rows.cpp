// Rows every device page has, whatever the device: restoring the factory
// settings.

#include "devices/base/tessaron_usb_device.h"
#include "platform/sys/debug_output.h"
#include "shell/routing/panel_rows.h"
#include "shell/routing/route_dialogs.h"

namespace shell::routing {

namespace {

constexpr const char* kMousePage = "XML\\DeviceXml\\mousedevice.xml";

// The device loads its default profile and shows it.
void RestoreDefaults(RouteCall& c) {
  auto* device = dynamic_cast<devices::CTessaronUSBDevice*>(c.device.device);
  if (!device) {
    sys::DebugOutF("%s: the selected device has no device object", c.name.toUtf8().constData());
    return;
  }
  if (!Confirm(c.window, "message_text_22")) return;
  device->LoadProfile();
  device->RefreshUi();
}

}  // namespace

std::vector<RouteRow> DevicePageRows() {
  return {
      Exact("click", "default_btn", Gate::kAnyDevice, RestoreDefaults, kMousePage),
  };
}

}  // namespace shell::routing
