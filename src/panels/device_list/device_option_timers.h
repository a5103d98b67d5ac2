#pragma once
// The device list entry's message to the main window and its timers, with
// their periods. Only plain values: the main window includes this too.

#include "platform/dui/types.h"

namespace panels {

// Sent to the main window: wParam = entry index in the device list, lParam 0
// hides the entry (device lost), 1 shows it (device back).
inline constexpr dui::UINT WM_DEVICE_OPTION_STATE = 0xD03;

enum EntryTimer : dui::UINT {
  kTimerPreview = 1000,
  kTimerAttach = 1001,
  kTimerSync = 1002,
  kTimerHookA = 1003,
  kTimerHookB = 1004,
  kTimerPower = 1005,
  kTimerReceiverWatch = 1007,
};

inline constexpr dui::UINT kAttachDelayMs = 500;
inline constexpr dui::UINT kAttachDelayReceiverMs = 2000;
inline constexpr dui::UINT kAttachRetryMs = 3000;
inline constexpr dui::UINT kPreviewFirstMs = 5;
inline constexpr dui::UINT kPreviewCableMs = 10;
inline constexpr dui::UINT kPreviewReceiverMs = 50;
// While the device's page is not on screen (another device's page is shown,
// or the window is hidden to the tray) nobody sees the preview: it is
// refreshed this rarely, which keeps an idle program idle.
inline constexpr dui::UINT kPreviewOffScreenMs = 250;
inline constexpr dui::UINT kSyncDelayMs = 500;
inline constexpr dui::UINT kPowerFirstMs = 50;
inline constexpr dui::UINT kPowerPeriodMs = 5000;
inline constexpr dui::UINT kReceiverWatchFirstMs = 2000;
inline constexpr dui::UINT kReceiverWatchMs = 3000;
// CheckLink failures on the attach timer are counted modulo this.
inline constexpr int kLinkFailureWrap = 20;

}  // namespace panels
