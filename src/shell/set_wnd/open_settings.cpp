// The main window's side of the settings window: opening it over the main
// window with the update targets of the attached devices.

#include <QRect>

#include "devices/base/tessaron_usb_device.h"
#include "panels/device_list/device_option_ui.h"
#include "platform/dui/container.h"
#include "platform/dui/messages.h"
#include "platform/sys/debug_output.h"
#include "shell/main_wnd.h"
#include "shell/set_wnd/set_wnd.h"

namespace shell {
namespace {

// The container in the main layout whose items are the device entries.
constexpr const char* kDeviceList = "device_select_layout";

// Forgets the window's handles when the modal run ends, however it ends.
class SettingsSlots {
 public:
  // Stores the new handle in both referenced slots; the destructor clears both. While the modal
  // run lasts, settingsWnd_ is therefore non-null and a second OpenSettingsWindow returns at once.
  SettingsSlots(dui::HWND& window, dui::HWND& forward, dui::HWND handle) : window_(window), forward_(forward) {
    window_ = forward_ = handle;
  }
  ~SettingsSlots() { window_ = forward_ = nullptr; }
  SettingsSlots(const SettingsSlots&) = delete;
  SettingsSlots& operator=(const SettingsSlots&) = delete;

 private:
  dui::HWND& window_;
  dui::HWND& forward_;
};

}  // namespace

std::unique_ptr<CSetWnd> CMainWnd::CreateSettingsWindow() { return std::make_unique<CSetWnd>(); }

CSetWnd* CMainWnd::SettingsWindow() const {
  // Null when no settings window is open or the handle does not belong to a CSetWnd.
  return settingsWnd_ ? dynamic_cast<CSetWnd*>(dui::WindowFromHandle(settingsWnd_)) : nullptr;
}

// Gives one source per list item, in list order. Items that are not USB devices stay as
// constructed, with hasDevice false.
std::vector<update::DeviceVersionSource> CMainWnd::UpdateVersionSources() const {
  std::vector<update::DeviceVersionSource> sources;
  auto* list = dynamic_cast<dui::CContainerUI*>(m_pm.FindControl(QString::fromLatin1(kDeviceList)));
  for (int i = 0; list && i < list->GetCount(); ++i) {
    update::DeviceVersionSource s;
    auto* entry = dynamic_cast<panels::CDeviceOptionUI*>(list->GetItemAt(i));
    auto* device = entry ? dynamic_cast<devices::CTessaronUSBDevice*>(entry->GetDevice()) : nullptr;
    if (device) {
      s.hasDevice = true;
      s.linkOpen = device->IsLinkOpen();
      s.usingReceiver = device->IsOnReceiver();
      s.connected = entry->IsConnected();
      s.cableVersion = device->Transport().CableLink().Attributes().versionNumber;
      s.receiverVersion = device->Transport().ReceiverLink().Attributes().versionNumber;
    }
    sources.push_back(s);
  }
  return sources;
}

void CMainWnd::OpenSettingsWindow(bool centred) {
  if (settingsWnd_) return;
  std::unique_ptr<CSetWnd> window = CreateSettingsWindow();
  if (!window->Create(GetHWND(), QStringLiteral("SetWnd"), dui::WS_POPUP, dui::WS_EX_TOOLWINDOW, 0, 0,
                      CSetWnd::kWidth, CSetWnd::kHeight)) {
    // Returns before the handles are stored, so a later call can try again.
    sys::DebugInternalBug("the settings window cannot be created");
    return;
  }
  window->SetWindowDpi(m_pm.GetDPI());
  window->SetOwner(GetHWND(), currentLanguage_);
  // Beside the main window's right edge, a little below its top.
  const QRect main = GetWindowRect();
  const QRect own = window->GetWindowRect();
  // Example: main at x 100 and width 1000, settings width 400, Scale(30) of 30 gives 100 + 1000 -
  // 400 - 30 = 670. The position is unused when centred.
  const int x = main.x() + main.width() - own.width() - m_pm.Scale(30);
  const int y = main.y() + m_pm.Scale(60);

  std::vector<update::UpdateTarget> offered;
  const std::vector<update::DeviceVersionSource> sources = UpdateVersionSources();
  for (const update::UpdateTarget& target : update::FillUpdateVersions(sources)) {
    // Targets with version 0 are not offered.
    if (target.version != 0) offered.push_back(target);
  }
  window->SetTargets(std::move(offered));

  // The handles are set only after the targets and before showing; they are cleared when this
  // function returns after ShowModal.
  SettingsSlots open(settingsWnd_, forwardWnd_, window->GetHWND());
  if (centred) {
    window->CenterWindow();
  } else {
    window->MoveWindow(x, y, own.width(), own.height());
  }
  window->ShowModal();
}

}  // namespace shell
