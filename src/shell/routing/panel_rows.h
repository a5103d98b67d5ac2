#pragma once
// The rows of each panel, one function per panel file. A panel that joins
// the main window adds its file here and its function to AssembleRoutes
// (panel_rows.cpp); nothing else changes.

#include <vector>

#include "platform/dui/types.h"
#include "shell/routing/route_table.h"

namespace panels {
class CDeviceOptionUI;
}

namespace shell::routing {

// The window itself: initialisation, layout, caption buttons, host lighting
// control, the no-device page, the menu commands.
std::vector<RouteRow> WindowRows();
// The profile bar of each device page.
std::vector<RouteRow> ProfileBarRows();
// Every device page: restoring the factory settings.
std::vector<RouteRow> DevicePageRows();
// The device list: choosing an entry; its synchronisation mark.
std::vector<RouteRow> DeviceListRows();
// Shows the page and the power display an entry is bound to.
void ShowEntryPages(CMainWnd& window, panels::CDeviceOptionUI& entry);
// The key capture field: the input hook goes when it loses the focus.
std::vector<RouteRow> KeyCaptureRows();
// The DPI edit and slider pairs whose edit is clamped to the sensor's range.
std::vector<RouteRow> DpiEditRows();
// The shooting panel of the mouse page.
std::vector<RouteRow> ShootRows();
// The headset's audio pages (equaliser, microphone, voice changer).
std::vector<RouteRow> HeadsetAudioRows();
// The mouse page's own rows (shooting patterns into the mouse, the
// desktop's mouse settings).
std::vector<RouteRow> MouseRows();
// The lighting panel of every device page.
std::vector<RouteRow> LightRows();
// The key assignment panel and the key buttons of the mouse and keyboard pages.
std::vector<RouteRow> KeySetRows();
// A key pressed while the key assignment panel captures keys (the input
// hook's key message: wParam the key message, lParam the key record). False
// when no mouse or keyboard page with the panel is selected to take it.
bool OnCapturedKey(CMainWnd& window, dui::WPARAM message, dui::LPARAM record);
// The macro page of the mouse and the keyboard (macro_rows.cpp).
std::vector<RouteRow> MacroRows();

// The caption's skin button (shell/skin/skin_rows.cpp).
std::vector<RouteRow> SkinRows();

// The keyboard page's own rows (keyboard_rows.cpp).
std::vector<RouteRow> KeyboardRows();

// Same mode and the companion's colour level sliders (sync_rows.cpp).
std::vector<RouteRow> SyncRows();

// Every panel's rows, in the order they are tried.
std::vector<RouteRow> AssembleRoutes();

}  // namespace shell::routing
