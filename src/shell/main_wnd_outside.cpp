// Calls from other programs over the D-Bus service: each becomes the
// registered message it stands for, handled by the window's message table;
// the device query is answered from the attached devices.

#include "devices/base/device_tables.h"
#include "platform/dui/messages.h"
#include "shell/main_messages.h"
#include "shell/main_wnd.h"
#include "shell/registered_messages.h"

namespace shell {

void CMainWnd::OnShowRequest() { SendMessage(UWM_PRODUCT_MSG, 0, 1); }

void CMainWnd::OnLightControl(bool on) { SendMessage(UWM_LIGHT_CONTROL_MSG, 1, on ? 1 : 0); }

void CMainWnd::OnGameEvent(ipc::GameEvent event, uint32_t kind, uint32_t value) {
  const std::string_view name = ipc::GameEventMessageName(event);
  SendMessage(dui::RegisterWindowMessage(name), kind, static_cast<dui::LPARAM>(value));
}

void CMainWnd::OnAudioLevels(ipc::AudioLevelSpan levels) {
  dui::COPYDATASTRUCT data{1, static_cast<dui::DWORD>(levels.size_bytes()), levels.data()};
  SendMessage(dui::WM_COPYDATA, reinterpret_cast<dui::WPARAM>(GetHWND()), reinterpret_cast<dui::LPARAM>(&data));
}

void CMainWnd::OnAudioBytes(const ipc::AudioBytes& bytes) {
  dui::COPYDATASTRUCT data{2, static_cast<dui::DWORD>(bytes.size()), bytes.data()};
  SendMessage(dui::WM_COPYDATA, reinterpret_cast<dui::WPARAM>(GetHWND()), reinterpret_cast<dui::LPARAM>(&data));
}

// Posted: the settings window runs modally, and the caller gets its answer
// without waiting for the user to close it.
void CMainWnd::OnOpenUpdates() { PostMessage(WM_OPEN_SETWND_UPDATE, 0, 0); }

void CMainWnd::OnInstallerReport(uint32_t code, int32_t value) {
  SendMessage(UWM_FORWARD_SETWND_MSG, code, static_cast<dui::LPARAM>(value));
}

std::vector<ipc::DeviceTypeRow> CMainWnd::OnDeviceQuery() {
  std::vector<ipc::DeviceTypeRow> rows;
  for (const DeviceRecord& r : registry_.Records()) {
    if (!r.entry || !r.entry->IsConnected() || r.deviceClass < 0) continue;
    const devices::DeviceOptionRow& option = devices::kDeviceOptionTable[static_cast<size_t>(r.deviceClass)];
    rows.push_back({option.vendorId, option.productId, option.deviceType});
  }
  return rows;
}

}  // namespace shell
