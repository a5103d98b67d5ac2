#pragma once
// Where the main window's notifications go: a table of rows, each naming a
// notification type, a control (an exact name, or a prefix followed by a
// decimal number), which device must be selected for it to act, and the
// handler. Each panel keeps its rows in a file of its own under this folder
// and lists them through a function declared in panel_rows.h; the table is
// put together in one place (panel_rows.cpp), so a new panel adds a file and
// a line there and touches neither the dispatch nor another panel's rows.
//
// Matching rules:
//  - names are compared without regard to case unless a row says otherwise;
//  - a prefix row matches a name that splits (SplitIndexedName) into exactly
//    that prefix and a number with at least one digit and nothing after it;
//    the number becomes the handler's index. "key_" or "key_x" match no
//    prefix row, only fixed names;
//  - within a type the rows are tried in table order and the first match
//    runs.

#include <QString>

#include <vector>

#include "shell/routing/route_device.h"

namespace dui {
struct TNotifyUI;
}

namespace shell {
class CMainWnd;
}

namespace shell::routing {

// Which device a row needs. kAnyDevice rows do nothing while no device is
// selected; kMouse and kKeyboard rows also do nothing while a device of
// another kind is selected.
enum class Gate { kNone, kAnyDevice, kMouse, kKeyboard };

enum class Match { kExact, kPrefix };

// Pseudo type of the menu commands (the menu-click message carries the name
// of the chosen item, not a control).
inline constexpr const char* kMenuType = "menu";

// What a handler gets.
struct RouteCall {
  CMainWnd& window;
  dui::TNotifyUI* msg;  // null for menu commands
  QString name;         // the sender's name, or the menu item's
  int index;            // the number of a prefixed name; -1 for a fixed name
  RouteDevice device;   // the selected device when the row is gated; empty otherwise
};

using RouteHandler = void (*)(RouteCall& call);

struct RouteRow {
  const char* type;         // notification type ("click", "killfocus", ...), or kMenuType
  const char* name;         // fixed name, prefix, or null for any sender
  Match match;
  bool caseSensitive;
  Gate gate;
  RouteHandler handler;
  // The layout file that holds the control (for the layout check); null for
  // rows whose sender is not a layout control (menu items, any sender).
  const char* hostLayout;
};

// Row builders, so the panel files read as tables.
constexpr RouteRow Exact(const char* type, const char* name, Gate gate, RouteHandler handler, const char* hostLayout) {
  return RouteRow{type, name, Match::kExact, false, gate, handler, hostLayout};
}
constexpr RouteRow ExactCase(const char* type, const char* name, Gate gate, RouteHandler handler,
                             const char* hostLayout) {
  return RouteRow{type, name, Match::kExact, true, gate, handler, hostLayout};
}
constexpr RouteRow Prefix(const char* type, const char* prefix, Gate gate, RouteHandler handler,
                          const char* hostLayout) {
  return RouteRow{type, prefix, Match::kPrefix, false, gate, handler, hostLayout};
}

// Splits name into a prefix and the number that follows it: true only when
// SplitIndexedName succeeds and the part after the last underscore is a
// non-empty run of decimal digits.
bool SplitRouteName(const QString& name, QString& prefix, int& number);

// The first row of `type` that matches `name`, with the index of a prefixed
// name; null when none matches.
struct RouteMatch {
  const RouteRow* row = nullptr;
  int index = -1;
};
RouteMatch FindRoute(const std::vector<RouteRow>& rows, const QString& type, const QString& name);

// Whether a device of `kind` (kNone: no device) lets a row with `gate` act.
bool GatePasses(Gate gate, DeviceKind kind);

}  // namespace shell::routing
