#pragma once
// The main window's notification routing: which notification types are
// looked at, in which order, and the table (panel_rows.h) that says where
// each one goes.
//
// Every notification other than "timer" is written to the debug output with
// its sender's name. Types with rows ("windowinit", "windowsize",
// "colorchanged", "click", "selectchanged", "valuechanged",
// "movevaluechanged", "itemselect", "killfocus", "click_select_end", and the
// panels' own "macrolistchanged") go to the first matching row; a
// notification of such a type that no row takes is written to the debug
// output once per type and name, so a missing row shows up. "msleave", "msenter", "itemclick", "textchanged", "click_wpadd" and
// "click_wpselect" are deliberately left alone. A row that needs a device
// does nothing (and says so in the debug output) while no device is
// selected, while the selected device is of another kind, while its link has
// gone, or when the sender lies on another device's page. Afterwards the window's own
// handling (its notify pump) runs, except for "click_wpremove" and
// "click_wpedit", which stop at once.

#include <QString>

#include <vector>

#include "shell/routing/route_table.h"

namespace dui {
struct TNotifyUI;
}

namespace shell {
class CMainWnd;
}

namespace shell::routing {

// Routes one notification; false when the window's own handling must not run.
bool RouteNotify(CMainWnd& window, dui::TNotifyUI& msg);

// Routes a menu command by the chosen item's name; false when no row takes it.
bool RouteMenuCommand(CMainWnd& window, const QString& item);

// The table, assembled once.
const std::vector<RouteRow>& MainWindowRoutes();

// Whether rows of `type` exist in the routing (the types listed above).
bool IsRoutedType(const QString& type);

}  // namespace shell::routing
