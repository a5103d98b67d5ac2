// A second source file with its own copies of the hook and game messages,
// as every file that uses them keeps.

#include <vector>

#include "shell/hook_messages.h"

std::vector<dui::UINT> HookMessagesOfOtherUnit() {
  using namespace shell;
  return {WM_HOOK_KEY_SINGLEKEY_MSG, WM_HOOK_KEY_HITKEY_MSG,        WM_HOOK_KEY_KBMACRO_MSG,
          WM_HOOK_KEY_MSMACRO_MSG,   WM_HOOK_KEY_KBMACROSINGLE_MSG, WM_HOOK_KEY_KBMACROPREVIOUS_MSG,
          WM_HOOK_KEY_KBMACROLATER_MSG, WM_HOOK_MOU_SINGLEKEY_MSG,  WM_HOOK_MOU_HITKEY_MSG,
          WM_HOOK_MOU_KBMACRO_MSG,   WM_HOOK_MOU_MSMACRO_MSG,       WM_HOOK_KEY_MSMACROSINGLE_MSG,
          WM_HOOK_KEY_MSMACROPREVIOUS_MSG, WM_HOOK_KEY_MSMACROLATER_MSG, UWM_MOUSERBUTTONDOWN_USER_MSG,
          UWM_MOUSELBUTTONUP_USER_MSG, UWM_MOUSELBUTTONDOWN_USER_MSG, UWM_MOUSERBUTTONUP_USER_MSG,
          UWM_MOUSEMOVE_USER_MSG,    WM_GAME_START_MSG,             WM_GAME_END_MSG,
          WM_GAME_KILL_MSG,          WM_GAME_DEATH_MSG};
}
