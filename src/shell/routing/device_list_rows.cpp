// The device list: choosing an entry shows its device's page and power
// display; the synchronisation mark keeps its own state.

#include "panels/device_list/device_option_ui.h"
#include "platform/dui/button.h"
#include "platform/dui/container.h"
#include "platform/sys/debug_output.h"
#include "shell/main_wnd.h"
#include "shell/routing/panel_rows.h"

namespace shell::routing {

namespace {

// The layout file passed with both rows of DeviceListRows.
constexpr const char* kEntry = "XML\\CustomControlXML\\DeviceOption.xml";

// Walks up from the sender itself through its parents, so a control inside an entry still finds
// that entry. Returns null when no ancestor is a device entry.
panels::CDeviceOptionUI* EntryAround(dui::CControlUI* control) {
  for (dui::CControlUI* c = control; c; c = c->GetParent()) {
    if (auto* entry = dynamic_cast<panels::CDeviceOptionUI*>(c)) return entry;
  }
  return nullptr;
}

void DeviceChosen(RouteCall& c) {
  auto* option = dynamic_cast<dui::COptionUI*>(c.msg->pSender);
  if (!option || !option->IsSelected()) return;  // the entry that lost the selection
  panels::CDeviceOptionUI* entry = EntryAround(option);
  // Choosing a disconnected entry leaves the pages as they are.
  if (!entry || !entry->IsConnected()) return;
  ShowEntryPages(c.window, *entry);
}

void Nothing(RouteCall&) {}

}  // namespace

void ShowEntryPages(CMainWnd& window, panels::CDeviceOptionUI& entry) {
  dui::CPaintManagerUI* pm = window.GetPaintManager();
  if (auto* pages = dynamic_cast<dui::CTabLayoutUI*>(pm->FindControl(entry.GetBindTabName()))) {
    // A missing page layout is only logged; the power display is still updated below.
    pages->SelectItem(entry.GetBindTabIndex());
  } else {
    sys::DebugOutF("device entry %d: no page layout \"%s\"", entry.EntryIndex(),
                   entry.GetBindTabName().toUtf8().constData());
  }
  // An entry without its own power layout name uses "device_power_switch".
  const QString powerName = entry.GetBindPowerTabName().isEmpty() ? QStringLiteral("device_power_switch")
                                                                  : entry.GetBindPowerTabName();
  if (auto* power = dynamic_cast<dui::CTabLayoutUI*>(pm->FindControl(powerName))) {
    // A negative power index, such as -1, hides the power display. An index of 0 or more selects
    // that page and shows it.
    const bool hasPower = entry.GetBindPowerTabIndex() >= 0;
    if (hasPower) power->SelectItem(entry.GetBindPowerTabIndex());
    power->SetVisible(hasPower);
  }
}

// Both rows react to selectchanged. The select option shows the entry's pages, while the synchro
// option is matched with Nothing, so its selection change does no routing work here.
std::vector<RouteRow> DeviceListRows() {
  return {
      Exact("selectchanged", panels::CDeviceOptionUI::kSelectOption, Gate::kNone, DeviceChosen, kEntry),
      Exact("selectchanged", panels::CDeviceOptionUI::kSynchroOption, Gate::kNone, Nothing, kEntry),
  };
}

}  // namespace shell::routing
