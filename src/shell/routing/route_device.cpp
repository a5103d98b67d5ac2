/*
 * Finds the selected device from the device list and answers where controls sit relative to pages
 * and profile bars. SelectedDevice reads the list's entries and maps each entry's device type
 * through KindOfDeviceType. The other functions walk the control tree, up through parents or down
 * through children, so that handlers work on the sender's own page.
 */
#include "shell/routing/route_device.h"

#include "controls/device_profile_ui.h"
#include "panels/device_list/device_option_ui.h"
#include "platform/dui/container.h"
#include "platform/dui/control.h"
#include "platform/sys/device_type.h"
#include "shell/main_wnd.h"

namespace shell::routing {

DeviceKind KindOfDeviceType(int deviceType) {
  // Only the low 16 bits of the code reach the family lookup.
  switch (sys::DeviceFamily(static_cast<uint16_t>(deviceType))) {
    case sys::kFamilyKeyboard: return DeviceKind::kKeyboard;
    case sys::kFamilyMouse: return DeviceKind::kMouse;
    case sys::kFamilyMousePad:
    case sys::kFamilyHeadset: return DeviceKind::kOther;
    default: return DeviceKind::kNone;
  }
}

RouteDevice SelectedDevice(CMainWnd& window) {
  auto* list = dynamic_cast<dui::CContainerUI*>(window.GetPaintManager()->FindControl(QStringLiteral("device_select_layout")));
  if (!list) return {};
  // The first entry that is both connected and selected.
  for (dui::CControlUI* child : list->GetChildControls()) {
    auto* entry = dynamic_cast<panels::CDeviceOptionUI*>(child);
    if (!entry || !entry->IsConnected() || !entry->IsSelected()) continue;
    panels::IDeviceEntryTarget* device = entry->GetDevice();
    auto* page = device ? dynamic_cast<dui::CContainerUI*>(device->PageControl()) : nullptr;
    const DeviceKind kind = KindOfDeviceType(entry->GetDeviceType());
    // A matching entry without a page or of unknown kind ends the search with no device; later
    // entries are not tried.
    if (!page || kind == DeviceKind::kNone) return {};
    return {page, kind, entry, device};
  }
  return {};
}

bool IsInside(const dui::CControlUI* control, const dui::CControlUI* page) {
  // Starts at control itself and climbs through its parents, so a null control, or a page that is
  // not an ancestor, gives false.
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
    // A bar that is not set up is skipped, and the walk keeps climbing to the set-up bar around
    // it.
    if (bar && IsSetUp(bar)) return bar;
  }
  return nullptr;
}

controls::CDeviceProfileUI* ProfileBarIn(dui::CControlUI* container) {
  // Depth-first, parent before children: the container itself is tested first, then each child's
  // subtree in order.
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
    // At each level the ancestor's own name is tested before its subtree is searched, and the
    // first level that yields a hit wins.
    if (c->GetName().compare(name, Qt::CaseInsensitive) == 0) return c;
    if (auto* container = dynamic_cast<dui::CContainerUI*>(c)) {
      if (dui::CControlUI* found = container->FindSubControl(name)) return found;
    }
  }
  return nullptr;
}

}  // namespace shell::routing
