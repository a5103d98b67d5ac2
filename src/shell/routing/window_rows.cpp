// The window's own rows: initialisation and layout, the caption buttons, the
// no-device page, the host lighting switch and the menu commands.

#include "platform/dui/messages.h"
#include "shell/main_wnd.h"
#include "shell/routing/message_map.h"
#include "shell/routing/panel_rows.h"
#include "shell/routing/window_access.h"

namespace shell::routing {

namespace {

constexpr const char* kMain = "XML\\main.xml";
constexpr const char* kMenu = "menu.xml";

void WindowInit(RouteCall& c) {
  if (!c.window.IsWindowInitDone()) InstallMessageMap(c.window);
  WindowAccess::WindowInit(c.window);
}
void LayoutSetUp(RouteCall& c) { c.window.SetUpLayout(); }

// The window goes to the tray; the program and its devices keep running.
void HideToTray(RouteCall& c) { c.window.HideToTray(); }

void ToggleHostLighting(RouteCall& c) { c.window.SetHostLightControl(!c.window.IsHostLightControl()); }

void CaptionButton(RouteCall& c) { WindowAccess::CaptionButton(c.window, c.name); }

// Beside the main window from its caption, centred from the tray menu.
void OpenSettingsBeside(RouteCall& c) { WindowAccess::OpenSettings(c.window, false); }
void OpenSettingsCentred(RouteCall& c) { WindowAccess::OpenSettings(c.window, true); }

void StartDemo(RouteCall& c) { WindowAccess::StartDemo(c.window); }

void Exit(RouteCall& c) { c.window.ExitProgram(); }

void OpenAbout(RouteCall& c) { c.window.OpenAboutWindow(); }

}  // namespace

std::vector<RouteRow> WindowRows() {
  return {
      RouteRow{"windowinit", nullptr, Match::kExact, false, Gate::kNone, WindowInit, nullptr},
      Exact("windowsize", "root", Gate::kNone, LayoutSetUp, kMain),
      Exact("click", "closebtn", Gate::kNone, HideToTray, kMain),
      Exact("click", "nodevice_ok_btn", Gate::kNone, HideToTray, kMain),
      Exact("click", "nodevice_demo_btn", Gate::kNone, StartDemo, kMain),
      Exact("click", "control_light_status", Gate::kNone, ToggleHostLighting, kMain),
      Exact("click", "minbtn", Gate::kNone, CaptionButton, kMain),
      Exact("click", "maxbtn", Gate::kNone, CaptionButton, kMain),
      Exact("click", "restorebtn", Gate::kNone, CaptionButton, kMain),
      Exact("click", "setbtn", Gate::kNone, OpenSettingsBeside, kMain),
      Exact(kMenuType, "exit", Gate::kNone, Exit, kMenu),
      Exact(kMenuType, "about_menu", Gate::kNone, OpenAbout, kMenu),
      Exact(kMenuType, "setwnd_menu", Gate::kNone, OpenSettingsCentred, kMenu),
  };
}

}  // namespace shell::routing
