#pragma once
// The input hook's modes: what the hook is installed for, and so which
// registered message (hook_messages.h) carries each key or mouse event to
// the window.
//
// | mode | key events                        | mouse events                      |
// |------|-----------------------------------|-----------------------------------|
// | 1    | WM_HOOK_KEY_SINGLEKEY_MSG         | -                                 |
// | 2    | WM_HOOK_KEY_HITKEY_MSG            | -                                 |
// | 4    | WM_HOOK_KEY_KBMACRO_MSG           | WM_HOOK_KEY_MSMACRO_MSG           |
// | 8    | WM_HOOK_KEY_KBMACROPREVIOUS_MSG   | WM_HOOK_KEY_MSMACROPREVIOUS_MSG   |
// | 16   | WM_HOOK_KEY_KBMACROLATER_MSG      | WM_HOOK_KEY_MSMACROLATER_MSG      |
// | 32   | WM_HOOK_KEY_KBMACROSINGLE_MSG     | WM_HOOK_KEY_MSMACROSINGLE_MSG     |
// | 256  | WM_HOOK_MOU_SINGLEKEY_MSG         | -                                 |
// | 512  | WM_HOOK_MOU_HITKEY_MSG            | -                                 |
// | 1024 | WM_HOOK_MOU_KBMACRO_MSG           | -                                 |
// Any other mode sends nothing; its keyboard hook still swallows keys.

#include "platform/dui/types.h"

namespace shell {

enum HookMode : int {
  HOOK_MODE_SINGLEKEY = 1,         // capture one key for a key assignment
  HOOK_MODE_HITKEY = 2,
  HOOK_MODE_KBMACRO = 4,           // recording, append
  HOOK_MODE_KBMACROPREVIOUS = 8,   // recording, insert before the selected row
  HOOK_MODE_KBMACROLATER = 16,     // recording, insert after the selected row
  HOOK_MODE_KBMACROSINGLE = 32,    // recording, replace the selected row's key
  HOOK_MODE_MOU_SINGLEKEY = 256,
  HOOK_MODE_MOU_HITKEY = 512,
  HOOK_MODE_MOU_KBMACRO = 1024,
};

// The message of the table above, or 0.
dui::UINT KeyHookMessageForMode(int mode);
dui::UINT MouseHookMessageForMode(int mode);

}  // namespace shell
