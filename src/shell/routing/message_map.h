#pragma once
// The main window's message-map entries: handlers for one notification type
// from one control that run in the window's own handling, after the routing
// table (notify_router.h).

namespace shell {
class CMainWnd;
}

namespace shell::routing {

// Layout of the macro editor's event menu.
inline constexpr const char* kMacroActionMenu = "XML\\Menus\\macro_action_menu.xml";

// Adds the entries to the window's notify pump: "itemactivate" from
// "macro_action" opens the macro action menu at the pointer (replacing one
// still open). Its commands come back as menu commands.
void InstallMessageMap(CMainWnd& window);

}  // namespace shell::routing
