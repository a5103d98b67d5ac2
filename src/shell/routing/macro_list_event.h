#pragma once
// The macro page tells its device page that the device's macro library
// changed, so that the other panels there that list macros follow at once.
// A notification of type kMacroListChanged whose sender is the page's macro
// panel ("MacroControlItem"); wParam says what changed (MacroListChange),
// lParam the number of the macro concerned (for a removal the number it had).
// It goes through the routing table like any other notification: the macro
// rows raise it and the panels that list macros have rows for it.

namespace shell::routing {

inline constexpr const char* kMacroListChanged = "macrolistchanged";

enum MacroListChange : int {
  kMacroAdded = 1,    // a new or imported macro, appended to the list
  kMacroRenamed = 2,
  kMacroRemoved = 3,  // the macros after it moved up one place
};

}  // namespace shell::routing
