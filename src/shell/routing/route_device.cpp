#include "shell/routing/route_device.h"

#include "controls/device_profile_ui.h"
#include "device_link/interface_table.h"
#include "platform/dui/container.h"
#include "platform/dui/control.h"
#include "shell/main_wnd.h"

namespace shell::routing {

DeviceKind KindOfDeviceType(int deviceType) {
  switch (deviceType) {
    case devlink::DEVICE_KEYBOARD_CABLE:
    case devlink::DEVICE_KEYBOARD_RECEIVER: return DeviceKind::kKeyboard;
    case devlink::DEVICE_MOUSE_CABLE:
    case devlink::DEVICE_MOUSE_RECEIVER: return DeviceKind::kMouse;
    case devlink::DEVICE_MOUSE_PAD:
    case devlink::DEVICE_HEADSET: return DeviceKind::kOther;
    default: return DeviceKind::kNone;
  }
}

RouteDevice SelectedDevice(CMainWnd& window) {
  if (window.CountConnectedDevices() == 0) return {};
  auto* pages = dynamic_cast<dui::CTabLayoutUI*>(window.GetPaintManager()->FindControl(QStringLiteral("device_switch")));
  if (!pages) return {};
  auto* page = dynamic_cast<dui::CContainerUI*>(pages->GetItemAt(pages->GetCurSel()));
  if (!page) return {};
  // The page's profile bar knows the device type it was set up with.
  const controls::CDeviceProfileUI* bar = ProfileBarIn(page);
  const DeviceKind kind = bar ? KindOfDeviceType(bar->GetDeviceType()) : DeviceKind::kNone;
  if (kind == DeviceKind::kNone) return {};
  return {page, kind};
}

bool IsInside(const dui::CControlUI* control, const dui::CControlUI* page) {
  for (const dui::CControlUI* c = control; c; c = c->GetParent()) {
    if (c == page) return true;
  }
  return false;
}

namespace {

// A page layout may nest a bare bar inside the one its device sets up (the
// bar's contents element resolves to the bar class as well); the one that
// counts is the one with folders.
bool IsSetUp(const controls::CDeviceProfileUI* bar) { return !bar->GetProfileList().GetFolder().empty(); }

}  // namespace

controls::CDeviceProfileUI* ProfileBarAround(dui::CControlUI* control) {
  for (dui::CControlUI* c = control; c; c = c->GetParent()) {
    auto* bar = dynamic_cast<controls::CDeviceProfileUI*>(c);
    if (bar && IsSetUp(bar)) return bar;
  }
  return nullptr;
}

controls::CDeviceProfileUI* ProfileBarIn(dui::CControlUI* container) {
  if (auto* bar = dynamic_cast<controls::CDeviceProfileUI*>(container); bar && IsSetUp(bar)) return bar;
  auto* c = dynamic_cast<dui::CContainerUI*>(container);
  if (!c) return nullptr;
  for (dui::CControlUI* child : c->GetChildControls()) {
    if (controls::CDeviceProfileUI* bar = ProfileBarIn(child)) return bar;
  }
  return nullptr;
}

dui::CControlUI* FindNear(dui::CControlUI* from, const QString& name) {
  for (dui::CControlUI* c = from; c; c = c->GetParent()) {
    if (c->GetName().compare(name, Qt::CaseInsensitive) == 0) return c;
    if (auto* container = dynamic_cast<dui::CContainerUI*>(c)) {
      if (dui::CControlUI* found = container->FindSubControl(name)) return found;
    }
  }
  return nullptr;
}

}  // namespace shell::routing
