#pragma once
// Macro recording as the main window runs it: the macro page's editor is
// locked (CMacroControlUI::StartRecording), the input hook is installed in
// the recording's hook mode and its messages go to that editor; while it
// records, the device list and the profile bar are disabled. Ending it
// removes the hook, unlocks the editor, saves the macro and enables the
// window's controls again.

#include "platform/dui/types.h"

namespace devices {
class CTessaronUSBDevice;
}

namespace panels {
class CMacroControlUI;
}

namespace shell {
class CMainWnd;
}

namespace shell::routing {

// Starts recording into panel with delay mode `delayMode` (1, 2, 3) and hook
// mode `hookMode` (4 append, 8 before, 16 after, 32 replace). False when the
// panel has no macro selected or the input cannot be read (the user is told
// how to grant access; the editor stays unlocked).
bool StartMacroRecording(CMainWnd& window, panels::CMacroControlUI& panel, int delayMode, int hookMode);

// Ends every recording in the window (removing the input hook first when one
// runs); nothing happens when none runs. The window calls it whenever the
// hook is about to go or change for another reason (hidden to the tray, the
// selected device lost, key capture).
void EndMacroRecording(CMainWnd& window);

// The macro page of a device's page (mouse, keyboard) gets the device's user
// data folder and shows its library, unless the device bound it already.
// Nothing happens for a page without one.
void BindMacroPanel(devices::CTessaronUSBDevice& device);

// The recording panel of the window, or null.
panels::CMacroControlUI* RecordingMacroPanel(CMainWnd& window);

// A message of the input hook: a key or mouse event of a recording goes to
// the recording panel. False when the message is not a recording message or
// no panel records.
bool RouteMacroHookMessage(CMainWnd& window, dui::UINT message, dui::WPARAM wParam, dui::LPARAM lParam);

}  // namespace shell::routing
