#pragma once
// The program's registered window messages (group A): how a second start, the
// settings window, outside programs and the audio-recorder companion reach the
// main window. The values are written once on the UI thread before the main
// window exists and are read-only afterwards.
//
// The hook and game-event messages (group B) are in hook_messages.h.

#include "platform/dui/types.h"

namespace shell {

// Bring the running copy's window to the front (wParam 0; lParam 1 from a
// second start, 0 from the detection thread after its first pass).
inline dui::UINT UWM_PRODUCT_MSG = 0;
// Re-posted unchanged to the settings window while it exists.
inline dui::UINT UWM_FORWARD_SETWND_MSG = 0;
// Host lighting control changed (wParam 1, lParam the new state).
inline dui::UINT UWM_LIGHT_STATE_MSG = 0;
// From outside: wParam 1, lParam 0/1 switches host lighting control off/on.
inline dui::UINT UWM_LIGHT_CONTROL_MSG = 0;
// From outside: asks for the device-type report.
inline dui::UINT UWM_DEVICE_QUERY_MSG = 0;
// To the audio-recorder companion: wParam is a command code.
inline dui::UINT UWM_AUDIO_RECORD_MSG = 0;

inline constexpr const char* kProductMessageName = "TALVO QM640";
inline constexpr const char* kForwardSetWndMessageName = "{4695579F-999A-41d4-9FAF-EFFCE93EBF15}";
inline constexpr const char* kLightStateMessageName = "{4695579F-999A-41d4-9FAF-EFFCE93EBF16}";
inline constexpr const char* kLightControlMessageName = "{4695579F-999A-41d4-9FAF-EFFCE93EBF17}";
inline constexpr const char* kDeviceQueryMessageName = "{4695579F-999A-41d4-9FAF-EFFCE93EBF18}";
inline constexpr const char* kAudioRecordMessageName = "{4695579F-999A-41d4-9FAF-EFFCE93EBE19}";

// Registers UWM_PRODUCT_MSG. False when the number is not a registered
// message (the program then ends quietly).
bool RegisterProductMessage();

// Registers the five GUID messages, in the order of the declarations above.
void RegisterGuidMessages();

}  // namespace shell
