// The key capture field of the key assignment panel: the global input hook
// runs only while it has the focus. Gaining the focus is a message-map entry
// of the window ("setfocus"); losing it is routed here.

#include "shell/main_messages.h"
#include "shell/main_wnd.h"
#include "shell/routing/panel_rows.h"

namespace shell::routing {

namespace {

constexpr const char* kKeySetPanel = "XML\\CustomControlXML\\KeySetControl.xml";

void RemoveInputHook(RouteCall& c) { c.window.SendMessage(WM_HOOK_ENABLE, 0, 0); }

}  // namespace

std::vector<RouteRow> KeyCaptureRows() {
  return {
      Exact("killfocus", "keyset_keyboard_text_edit", Gate::kNone, RemoveInputHook, kKeySetPanel),
  };
}

}  // namespace shell::routing
