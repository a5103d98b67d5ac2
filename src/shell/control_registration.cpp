/*
 * Registers the program's control classes with the shared dui control factory and builds device
 * controls by element name. RegisterCustomControls appends the USB device, headset and update-list
 * item to the panels' classes before handing the list to the controls library. CreateDeviceObject
 * compares the name, ignoring case, with the mouse, mouse-pad and keyboard class names.
 */
#include "shell/control_registration.h"

#include "controls/custom_controls.h"
#include "devices/base/tessaron_usb_device.h"
#include "devices/headset/hs6533_device.h"
#include "devices/keyboard/tessaron_keyboard_device.h"
#include "devices/mouse/tessaron_mouse_device.h"
#include "devices/pad/tessaron_mouse_pad_device.h"
#include "panels/panel_classes.h"
#include "platform/dui/control_factory.h"
#include "shell/set_wnd/update_info_list_item_ui.h"

namespace shell {

QStringList RegisterCustomControls() {
  // The controls library keeps the program's order; the panels and device
  // pages hand their classes in here.
  std::vector<controls::ControlClass> classes = panels::PanelControlClasses();
  // Each class is registered under this string, which skin files use to name the control.
  classes.push_back({"CTessaronUSBDevice", [] { return new devices::CTessaronUSBDevice(); }});
  classes.push_back({"CTessaronHS6533Device", [] { return new headset::CTessaronHS6533Device(); }});
  classes.push_back({"CUpdateInfoListItemUI", [] { return new CUpdateInfoListItemUI(); }});
  return controls::RegisterCustomControls(*dui::CControlFactory::GetInstance(), classes);
}

dui::CControlUI* CreateDeviceObject(const QString& element) {
  if (element.compare(QLatin1String(devices::CTessaronMouseDevice::kClassName), Qt::CaseInsensitive) == 0)
    return new devices::CTessaronMouseDevice();
  if (element.compare(QLatin1String(devices::CTessaronMousePadDevice::kClassName), Qt::CaseInsensitive) == 0)
    return new devices::CTessaronMousePadDevice();
  if (element.compare(QLatin1String(devices::CTessaronKeyboardDevice::kClassName), Qt::CaseInsensitive) == 0)
    return new devices::CTessaronKeyboardDevice();
  // An unknown name gives nullptr, so the caller can try other sources.
  return nullptr;
}

}  // namespace shell
