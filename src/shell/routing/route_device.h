#pragma once
// The selected device as the routing sees it, and lookups of controls near
// the control that raised a notification. Device pages share control names
// ("key_1", "DPI_slider_2", the profile bar's buttons), so a handler finds
// what it works on inside the sender's own page, never window-wide.

#include <QString>

namespace dui {
class CControlUI;
class CContainerUI;
}  // namespace dui

namespace controls {
class CDeviceProfileUI;
}

namespace panels {
class CDeviceOptionUI;
class IDeviceEntryTarget;
}  // namespace panels

namespace shell {
class CMainWnd;
}

namespace shell::routing {

// Device kinds as the device objects report them (1 keyboard, 2 mouse);
// mouse pads and headsets are kOther.
enum class DeviceKind { kNone = 0, kKeyboard = 1, kMouse = 2, kOther = 3 };

// Family of a device type code: 1 and 9 keyboard, 2 and 6 mouse, any other
// known code kOther, 0 or unknown kNone.
DeviceKind KindOfDeviceType(int deviceType);

struct RouteDevice {
  dui::CContainerUI* page = nullptr;  // the device's page in "device_switch"
  DeviceKind kind = DeviceKind::kNone;
  panels::CDeviceOptionUI* entry = nullptr;   // its device list entry
  panels::IDeviceEntryTarget* device = nullptr;
  explicit operator bool() const { return page != nullptr; }
};

// The selected device: the device of the first entry of
// "device_select_layout" that is both connected and selected, with its page
// and kind (from the entry's device type); none when there is no such entry.
RouteDevice SelectedDevice(CMainWnd& window);

// True when control is page or lies inside it.
bool IsInside(const dui::CControlUI* control, const dui::CControlUI* page);

// The profile bar that holds control (its nearest ancestor of that class that
// its device has set up), or the first such bar inside a container; null
// when there is none.
controls::CDeviceProfileUI* ProfileBarAround(dui::CControlUI* control);
controls::CDeviceProfileUI* ProfileBarIn(dui::CControlUI* container);

// The control called name (any case) closest to from: searched inside each
// ancestor of from in turn, nearest first, so a sibling on the same page wins
// over a namesake on another page.
dui::CControlUI* FindNear(dui::CControlUI* from, const QString& name);

}  // namespace shell::routing
