#pragma once
// Private messages and timers of the main window. The values are fixed:
// other windows of the program and the device list entries send them.

#include "panels/device_list/device_option_timers.h"
#include "platform/dui/types.h"

namespace shell {

inline constexpr dui::UINT WM_HOOK_ENABLE = 0x41E;               // wParam 1 installs the input hook, 0 removes it
inline constexpr dui::UINT WM_SHOW_SETTING_PROGRESS = 0xC00;     // show "setting_progress"
inline constexpr dui::UINT WM_APPLY_LANGUAGE = 0xC11;            // wParam = language index
inline constexpr dui::UINT WM_DEVICE_ATTACHED = 0xC12;           // wParam = interface slot just bound
inline constexpr dui::UINT WM_DEVICE_DETACHED = 0xC13;           // wParam = interface slot whose device vanished
inline constexpr dui::UINT WM_OPEN_SETWND_UPDATE = 0xC15;        // open the settings window on its update page
inline constexpr dui::UINT WM_SOFTWARE_CURRENT = 0xC16;          // clear the update badge of "setbtn"
using panels::WM_DEVICE_OPTION_STATE;                           // from the device list entries (0xD03)

// Timers of the main window; each is one-shot (killed when it fires).
inline constexpr dui::UINT TIMER_LAYOUT = 1011;          // 100 ms after "windowinit"
inline constexpr dui::UINT TIMER_TRAY_MENU = 1032;       // 10 ms after a right click on the tray icon
inline constexpr dui::UINT TIMER_PROFILE_SWITCH = 1055;  // 400 ms after a profile was chosen
inline constexpr dui::UINT TIMER_GAME_EVENT_END = 1066;  // 5000 ms after a game event

inline constexpr dui::UINT kLayoutDelayMs = 100;
inline constexpr dui::UINT kTrayMenuDelayMs = 10;
inline constexpr dui::UINT kProfileSwitchDelayMs = 400;
inline constexpr dui::UINT kGameEventEndDelayMs = 5000;

// The main window's fixed client size after the layout set-up.
inline constexpr int kMainWidth = 1000;
inline constexpr int kMainHeight = 640;

}  // namespace shell
