#pragma once
// The hook and game-event messages (group B). Every source file that includes
// this header registers them from its own static initialiser and keeps its
// own copies; a number depends only on the name, so the copies agree across
// files (and with any library that registers the same names itself).
//
// Order of registration: the order below.

#include "platform/dui/messages.h"

namespace shell {
namespace {

// The input hook (key assignment, macro recording, key capture).
const dui::UINT WM_HOOK_KEY_SINGLEKEY_MSG = dui::RegisterWindowMessage("WM_HOOK_KEY_SINGLEKEY_MSG");
const dui::UINT WM_HOOK_KEY_HITKEY_MSG = dui::RegisterWindowMessage("WM_HOOK_KEY_HITKEY_MSG");
const dui::UINT WM_HOOK_KEY_KBMACRO_MSG = dui::RegisterWindowMessage("WM_HOOK_KEY_KBMACRO_MSG");
const dui::UINT WM_HOOK_KEY_MSMACRO_MSG = dui::RegisterWindowMessage("WM_HOOK_KEY_MSMACRO_MSG");
const dui::UINT WM_HOOK_KEY_KBMACROSINGLE_MSG = dui::RegisterWindowMessage("WM_HOOK_KEY_KBMACROSINGLE_MSG");
const dui::UINT WM_HOOK_KEY_KBMACROPREVIOUS_MSG = dui::RegisterWindowMessage("WM_HOOK_KEY_KBMACROPREVIOUS_MSG");
const dui::UINT WM_HOOK_KEY_KBMACROLATER_MSG = dui::RegisterWindowMessage("WM_HOOK_KEY_KBMACROLATER_MSG");
const dui::UINT WM_HOOK_MOU_SINGLEKEY_MSG = dui::RegisterWindowMessage("WM_HOOK_MOU_SINGLEKEY_MSG");
const dui::UINT WM_HOOK_MOU_HITKEY_MSG = dui::RegisterWindowMessage("WM_HOOK_MOU_HITKEY_MSG");
const dui::UINT WM_HOOK_MOU_KBMACRO_MSG = dui::RegisterWindowMessage("WM_HOOK_MOU_KBMACRO_MSG");
const dui::UINT WM_HOOK_MOU_MSMACRO_MSG = dui::RegisterWindowMessage("WM_HOOK_MOU_MSMACRO_MSG");
const dui::UINT WM_HOOK_KEY_MSMACROSINGLE_MSG = dui::RegisterWindowMessage("WM_HOOK_KEY_MSMACROSINGLE_MSG");
const dui::UINT WM_HOOK_KEY_MSMACROPREVIOUS_MSG = dui::RegisterWindowMessage("WM_HOOK_KEY_MSMACROPREVIOUS_MSG");
const dui::UINT WM_HOOK_KEY_MSMACROLATER_MSG = dui::RegisterWindowMessage("WM_HOOK_KEY_MSMACROLATER_MSG");
const dui::UINT UWM_MOUSERBUTTONDOWN_USER_MSG = dui::RegisterWindowMessage("UWM_MOUSERBUTTONDOWN_USER_MSG");
const dui::UINT UWM_MOUSELBUTTONUP_USER_MSG = dui::RegisterWindowMessage("UWM_MOUSELBUTTONUP_USER_MSG");
const dui::UINT UWM_MOUSELBUTTONDOWN_USER_MSG = dui::RegisterWindowMessage("UWM_MOUSELBUTTONDOWN_USER_MSG");
const dui::UINT UWM_MOUSERBUTTONUP_USER_MSG = dui::RegisterWindowMessage("UWM_MOUSERBUTTONUP_USER_MSG");
const dui::UINT UWM_MOUSEMOVE_USER_MSG = dui::RegisterWindowMessage("UWM_MOUSEMOVE_USER_MSG");

// Game events from outside programs.
const dui::UINT WM_GAME_START_MSG = dui::RegisterWindowMessage("Game_Start");
const dui::UINT WM_GAME_END_MSG = dui::RegisterWindowMessage("Game_End");
const dui::UINT WM_GAME_KILL_MSG = dui::RegisterWindowMessage("Game_Kill");
const dui::UINT WM_GAME_DEATH_MSG = dui::RegisterWindowMessage("Game_Death");

}  // namespace
}  // namespace shell
