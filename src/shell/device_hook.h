#pragma once
// CDeviceHook: the program's global input hook, owned by the main window.
//
//   hook.SetHook(HOOK_MODE_KBMACRO, window, /*keyboardHook=*/true, /*libraryHook=*/true);
//   ...   // the window receives the mode's messages (hook_modes.h)
//   hook.RemoveHooks();
//
// Keyboard hook: every key, wherever the focus is, goes to the window as the
// mode's key message: wParam = WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or
// WM_SYSKEYUP, lParam = const input::KeyHookRecord* (virtual key, scan code,
// flags with LLKHF_EXTENDED, time; see platform/input/key_translation.h for
// the codes). While it is installed no key reaches any program, this one
// included, except Caps Lock, Num Lock and Scroll Lock, which still toggle.
//
// Library (mouse) hook: mouse buttons and wheels go to the window as the
// mode's mouse message: wParam = WM_LBUTTONDOWN ... WM_XBUTTONUP,
// WM_MOUSEWHEEL, WM_MOUSEHWHEEL, lParam = const input::MouseHookRecord*
// (pointer x, y on the screen; mouseData high word XBUTTON1 = back,
// XBUTTON2 = forward, or the wheel delta). Buttons are not swallowed.
//
// Both records are valid only during the call. Messages are sent on the UI
// thread in the order of the events; none arrives after RemoveHooks or after
// the next SetHook has returned (events of a previous installation are
// dropped). The hook state is process-wide: one set for the whole program.
// Everything here runs on the UI thread.
//
// When no backend can read input (Wayland without access to /dev/input),
// SetHook with the keyboard hook returns false and LastError() says why;
// TellUserNoInputAccess shows the user how to grant access.

#include <string>

#include "platform/dui/types.h"
#include "shell/hook_modes.h"

namespace shell {

class CDeviceHook {
 public:
  CDeviceHook() = default;
  // Removes the hooks.
  virtual ~CDeviceHook();
  CDeviceHook(const CDeviceHook&) = delete;
  CDeviceHook& operator=(const CDeviceHook&) = delete;

  // Removes any installed hooks, then installs the keyboard hook and/or the
  // library hook for `mode`, sending to `window`. False only when the
  // keyboard hook was asked for and could not be installed (the library
  // hook is then not installed either).
  bool SetHook(int mode, dui::HWND window, bool keyboardHook, bool libraryHook);

  // 1 when a keyboard hook was removed, 0 when there was none.
  int RemoveHooks();

  bool IsKeyboardHookInstalled() const;
  bool IsLibraryHookInstalled() const;
  int Mode() const;
  dui::HWND Window() const;
  // Which backend reads input ("x11", "evdev"), or empty without hooks.
  std::string BackendName() const;
  // Why the last SetHook failed (empty after a success).
  std::string LastError() const;

  // Shows the message box that explains how to get read access to input
  // devices, over `owner`. For key capture (mode 1, installed whenever the
  // key field gains the focus) it is shown once per run, so it cannot keep
  // coming back; for the other modes every time.
  void TellUserNoInputAccess(dui::HWND owner, int mode);
};

// Language key of that message.
inline constexpr const char* kNoInputAccessTextId = "message_text_input_access";

}  // namespace shell
