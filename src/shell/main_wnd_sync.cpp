// Same mode on the main window: starting it from the selected device, ending
// it for every device when fewer than two are connected, and the
// companion's audio data handed to the devices.

#include "config_store/light_record_words.h"
#include "devices/base/tessaron_usb_device.h"
#include "panels/light/light_control_ui.h"
#include "platform/ipc/program_service.h"
#include "platform/sys/debug_output.h"
#include "shell/main_wnd.h"

namespace shell {
namespace {

panels::CLightControlUI* LightPanelOf(devices::CTessaronUSBDevice& device) {
  return dynamic_cast<panels::CLightControlUI*>(
      device.FindSubControl(QString::fromLatin1(panels::CLightControlUI::kItemName)));
}

bool AnyOpen(const std::vector<devices::CTessaronUSBDevice*>& list) {
  for (devices::CTessaronUSBDevice* d : list) {
    if (d && d->IsOpen()) return true;
  }
  return false;
}

}  // namespace

bool CMainWnd::StartSameMode() {
  const QSize screen = screenSize_;
  const bool started = light_sync::StartSameMode(
      SelectedDevice(), registry_.FamilySnapshot(), syncParams_,
      [screen](devices::CTessaronUSBDevice& d, light_sync::DeviceFamily, const config_store::LightSetting& setting) {
        // The steps of a lighting edit, without ending same mode.
        if (panels::CLightControlUI* panel = LightPanelOf(d)) panel->ShowLightSetting(setting);
        const std::array<uint32_t, 4> w = config_store::LightSettingToWords(setting);
        d.SetLightInfo(w[0], w[1], w[2], w[3]);
        d.SaveProfile();
        d.ReloadFromProfile();
        d.WriteSettingsBlock(0, 0, 1, screen.width(), screen.height());
      });
  if (started) syncLoop_.Wake();
  return started;
}

void CMainWnd::SendCompanionLevel(int channel, int level) {
  static constexpr ipc::CompanionCode kCodes[3] = {ipc::CompanionCode::RedLevel, ipc::CompanionCode::GreenLevel,
                                                   ipc::CompanionCode::BlueLevel};
  if (channel < 0 || channel > 2 || level < 0 || !service_) return;
  service_->SendCompanionLevel(kCodes[channel], static_cast<uint32_t>(level));
}

void CMainWnd::ClearSyncLighting(devices::CTessaronUSBDevice* device) {
  if (device) device->SetSyncLighting(false);
}

void CMainWnd::OnConnectedCount(int connected) {
  if (connected == lastConnectedCount_) return;
  lastConnectedCount_ = connected;
  const bool several = connected >= 2;
  for (devices::CTessaronUSBDevice* d : registry_.AllDevices()) {
    if (!several) d->SetSyncLighting(false);
    if (panels::CLightControlUI* panel = LightPanelOf(*d)) panel->SetSameModeAvailable(several);
  }
}

void CMainWnd::OnCopyData(const dui::COPYDATASTRUCT* data) {
  // Empty data is not a frame.
  if (!data || data->cbData == 0 || !data->lpData) return;
  const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(data->lpData), data->cbData);
  const light_sync::FamilyLists lists = registry_.FamilySnapshot();
  if (data->dwData == 1) {
    // The bands of a family are kept while some device of it is attached.
    const bool keyboard = AnyOpen(lists[static_cast<size_t>(light_sync::DeviceFamily::Keyboard)]);
    const bool mouse = AnyOpen(lists[static_cast<size_t>(light_sync::DeviceFamily::Mouse)]);
    audio_.OnLevels(bytes, lists, keyboard, mouse);
  } else if (data->dwData == 2) {
    audio_.OnBytes(bytes, lists);
  }
}

}  // namespace shell
