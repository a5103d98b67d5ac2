#pragma once
// CMainWnd: the program's one top-level window. It owns the tray icon and
// its menu, the twenty worker-thread slots (device detection in slot 0, host
// lighting in slot 8), the interface slot table the detection thread fills,
// the language, and the orderly shutdown. Outside programs reach it through
// the D-Bus service (it is the service's handler); other windows and the
// workers reach it through its messages (main_messages.h,
// registered_messages.h).
//
// The close button hides the window to the tray; only "exit" in the tray
// menu (or closing it through the window manager) ends the program.

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config_store/audio_style_file.h"
#include "platform/dui/menu.h"
#include "platform/dui/tray_icon.h"
#include "platform/dui/window.h"
#include "platform/hid/hotplug_monitor.h"
#include "platform/ipc/device_requests.h"
#include "platform/ipc/program_handler.h"
#include "shell/device_hook.h"
#include "shell/device_registry.h"
#include "shell/light_sync/same_mode.h"
#include "shell/skin/root_background.h"
#include "shell/thread_slots.h"
#include "shell/update/update_service.h"

namespace ipc {
class ProgramService;
}
namespace devices {
class IStageColourPicker;
}

namespace shell {

class CAboutWnd;
class CColorSelectWnd;
class CSetWnd;
class MusicWnd;
namespace routing {
struct WindowAccess;
}

class CMainWnd : public dui::WindowImplBase, public ipc::ProgramMessageHandler, public ipc::DeviceRequestHandler {
 public:
  // service: where the light state is announced and the companion told to
  // stop; may be null (no bus, screenshots, tests).
  explicit CMainWnd(ipc::ProgramService* service = nullptr);
  ~CMainWnd() override;

  // Creates the window with the program's creation parameters and centres it.
  dui::HWND CreateMainWindow();

  // --- calls of the D-Bus service (UI thread) -------------------------------
  void OnShowRequest() override;
  void OnLightControl(bool on) override;
  std::vector<ipc::DeviceTypeRow> OnDeviceQuery() override;
  void OnGameEvent(ipc::GameEvent event, uint32_t kind, uint32_t value) override;
  void OnAudioLevels(ipc::AudioLevelSpan levels) override;
  void OnAudioBytes(const ipc::AudioBytes& bytes) override;
  void OnOpenUpdates() override;
  void OnInstallerReport(uint32_t code, int32_t value) override;

  // --- device requests of the command-line tool (main_wnd_requests.cpp) ------
  std::vector<ipc::DeviceListRecord> ListDevices() override;
  ipc::RequestResult DeviceInfo(const std::string& kind, std::vector<uint8_t>* block) override;
  ipc::RequestResult Battery(const std::string& kind, std::vector<uint8_t>* power) override;
  ipc::RequestResult Dpi(const std::string& kind, int stage, int dpi, std::vector<uint8_t>* info,
                         std::vector<uint8_t>* settings, int* profile) override;
  ipc::RequestResult Light(const std::string& kind, int mode, int colour, int brightness, int speed,
                           int direction) override;
  ipc::RequestResult Profiles(const std::string& kind, std::vector<std::string>* names, int* selected) override;
  ipc::RequestResult SelectProfile(const std::string& kind, const std::string& name) override;
  ipc::RequestResult ExportProfile(const std::string& kind, const std::string& name, std::string* document) override;
  ipc::RequestResult ImportProfile(const std::string& kind, const std::string& title, const std::string& document,
                                   std::string* added) override;
  ipc::RequestResult ApplyProfile(const std::string& kind, const std::string& name, const std::string& document,
                                  std::string* applied) override;

  // --- operations other parts of the program use ----------------------------
  // Brings the window up and to the front (a second start, a new device).
  void ShowAndRaise();
  // Hides the window to the tray (or minimises it where the desktop shows no
  // tray icons, so it can still be found).
  void HideToTray();
  // 1000 x 640, centred, at 100 %; visibility unchanged.
  void SetUpLayout();
  // Switches the user interface to language index `index` of "Language.config".
  void ApplyLanguage(int index);
  void SetHostLightControl(bool on);
  // Closes the windows that close together (settings, colour, styles).
  void CloseAuxiliaryWindows();
  void OpenAboutWindow();
  // --- devices (main_wnd_devices.cpp) ----------------------------------------
  // Number of device list entries whose device is connected; `first` gets
  // the index of the first of them (-1 when none).
  int CountConnectedDevices(int* first = nullptr) const;
  // The device of the first entry that is both connected and selected.
  devices::CTessaronUSBDevice* SelectedDevice() const;
  // Shows or hides entry `index`; with `select` also switches to its page
  // and power display. Then keeps the no-device page, the devices'
  // several-devices flags and the synchro marks in step.
  void SelectDeviceOption(int index, bool visible, bool select);
  // Selects the connected device of that family (sys::kFamily*) and shows
  // its page; false when none is connected.
  bool SelectDevicePage(uint16_t familyType);
  // The device list entry at index, or null.
  panels::CDeviceOptionUI* EntryAt(int index) const;
  // Shows the no-device page instead of the device list and pages, or back.
  void ShowNoDeviceLink(bool show);
  // What "exit" in the tray menu does: closes the auxiliary windows and the
  // main window, which ends the message loop.
  void ExitProgram();
  // Asks the detection thread for a pass now (the device source changed).
  void RequestDetectionPass() { hotplug_.Wake(); }

  // --- same mode and the companion's audio data (main_wnd_sync.cpp) ---------
  // "deng_same_mode": every connected device shows the selected device's
  // effect, driven frame by frame from here. False when the selected
  // device's effect has no synchronised counterpart (nothing changes).
  bool StartSameMode();
  const light_sync::SyncParamsStore& SyncParams() const { return syncParams_; }
  const light_sync::LightSyncLoop& SyncLoop() const { return syncLoop_; }
  const light_sync::AudioDispatch& Audio() const { return audio_; }
  // A colour level slider moved: channel 0 red, 1 green, 2 blue goes to the
  // companion (codes 6, 7, 8). A broadcast: the companion need not be known.
  void SendCompanionLevel(int channel, int level);

  // --- colour picker and audio-light styles (main_wnd_colour.cpp) -----------
  // Runs the colour picker modally over this window, showing `initial`; the
  // colour the user chose, or nothing when they closed it without choosing
  // or a picker is open already. The overload runs a given picker (tests).
  std::optional<dui::ARGB> PickColour(dui::ARGB initial);
  std::optional<dui::ARGB> PickColour(CColorSelectWnd& picker, dui::ARGB initial);
  bool IsColourPickerOpen() const { return colorWnd_ != nullptr; }
  // PickColour for the mouse's DPI stage colours.
  devices::IStageColourPicker* StageColourPicker();
  // "music_setting_btn": the audio-light style window; after "okbtn" the
  // styles go to the companion and into "AudioFile.json". Nothing while one
  // is open. The overload runs a given window (tests).
  void OpenStyleWindow();
  void OpenStyleWindow(MusicWnd& window);
  bool IsStyleWindowOpen() const { return styleWnd_ != nullptr; }
  // After a profile reset: the default styles replace the user's file (the
  // companion is not told).
  void RestoreDefaultAudioStyles();
  // The current style's levels to the companion (CompanionStyle signal).
  void SendStyleToCompanion(const config_store::AudioStyleSet& set);
  config_store::AudioStyleKeeper& AudioStyles() { return audioStyles_; }

  // --- demo devices ---------------------------------------------------------
  // The title bar and the tray tooltip say "Demo".
  void SetDemoMode(bool on);
  bool IsDemoMode() const { return demo_; }
  // What "Try the demo devices" on the no-device page runs; false with a
  // reason for the user. Without a starter the button stays hidden.
  using DemoStarter = std::function<bool(std::string* error)>;
  void SetDemoStarter(DemoStarter starter);

  // --minimized: the start leaves the window in the tray (minimised where
  // the desktop has no tray). Devices found by the first detection pass do
  // not bring it up; a show request or a device plugged in later does.
  void SetStartHidden(bool on) { startHidden_ = on; }
  bool IsStartHidden() const { return startHidden_; }

  // Routes the notifications of the window's controls (shell/routing).
  void Notify(dui::TNotifyUI& msg) override;
  // The program's own elements of the layouts (control classes, or panels
  // built from their own layouts); null for any other name.
  dui::CControlUI* CreateControl(const QString& className) override;

  // --- state ----------------------------------------------------------------
  bool IsHostLightControl() const { return hostLightControl_; }
  bool IsAwake() const { return awake_; }
  bool IsActiveWindow() const { return active_; }
  bool IsWindowInitDone() const { return windowInitDone_; }
  // The layout set-up of the start has run.
  bool IsLayoutSetUp() const { return layoutSetUp_; }
  int CurrentLanguage() const { return currentLanguage_; }
  const CThreadSlots& ThreadSlots() const { return threads_; }
  const CDeviceRegistry& Registry() const { return registry_; }
  dui::CTrayIcon& TrayIcon() { return tray_; }
  dui::CMenuWnd* TrayMenu() const { return trayMenu_.get(); }
  CAboutWnd* AboutWindow() const;
  // The open settings window, or null.
  CSetWnd* SettingsWindow() const;
  // What the device list tells about the devices' versions, entry by entry.
  std::vector<update::DeviceVersionSource> UpdateVersionSources() const;
  QSize ScreenSize() const { return screenSize_; }
  CDeviceHook& InputHook() { return hook_; }

 protected:
  QString GetWindowClassName() const override { return QStringLiteral("MainWnd"); }
  QString GetSkinFile() override { return QStringLiteral("XML_MAIN"); }
  void InitWindow() override;
  dui::LRESULT HandleCustomMessage(dui::UINT message, dui::WPARAM wParam, dui::LPARAM lParam, bool& handled) override;
  dui::LRESULT OnDestroy(dui::WPARAM wParam, dui::LPARAM lParam, bool& handled) override;
  // The window has a fixed size: no maximise or restore buttons to flip.
  void OnHostStateChanged() override {}

  // Whether the desktop shows tray icons.
  virtual bool TrayAvailable() const;
  // Key capture could not get the input hook: tells the user how to grant
  // access to the input devices.
  virtual void OnNoInputAccess();
  // Whether the settings window can be opened in this build.
  virtual bool SettingsWindowAvailable() const { return true; }
  // The settings window the next opening runs (tests give it their options).
  virtual std::unique_ptr<CSetWnd> CreateSettingsWindow();

 private:
  using Handler = std::function<dui::LRESULT(dui::WPARAM, dui::LPARAM, bool&)>;
  struct MessageRow {
    dui::UINT message;
    Handler handler;
  };
  // The notification routing's rows reach the window's inner operations.
  friend struct routing::WindowAccess;

  void BuildMessageTables();
  void OnWindowInit();
  void ShutDown();
  void OnTimer(dui::UINT id);
  void OnTrayIcon(dui::LPARAM mouseMessage);
  void OpenTrayMenu();
  void OnMenuCommand(const QString& item);
  void OnDpiChanged(dui::WPARAM wParam, dui::LPARAM lParam);
  void OnDeviceAttached(dui::WPARAM slot);
  void OnDeviceDetached(dui::WPARAM slot);
  void OnGameEventMessage(dui::UINT message, dui::WPARAM kind, dui::LPARAM value);
  // "setbtn" opens it beside the main window, the tray menu and
  // WM_OPEN_SETWND_UPDATE centred; nothing while one is open.
  void OpenSettingsWindow(bool centred);
  void UpdateNoDeviceLink();
  void FlipTopMost();
  void ResolveCaptionControls();
  void ReadScreenSize();
  void StartDemo();
  // Devices (main_wnd_devices.cpp).
  DeviceRecord* CreateDevice(int identitySlot);
  devices::CTessaronUSBDevice* BuildDevicePage(int deviceClass);
  void AttachCommandSlot(DeviceRecord& record, size_t slot);
  void SwitchLink(DeviceRecord& record, size_t toSlot);
  void CheckReceiverLink(DeviceRecord& record);
  void OnEntryState(int index, bool shown);
  void LoseEntry(int index);
  void SetDevicesWindowHidden(bool hidden);
  void UpdateAccessNotice();
  QString TitleText() const;
  // Same mode (main_wnd_sync.cpp).
  void OnCopyData(const dui::COPYDATASTRUCT* data);
  // The number of connected devices changed: same mode is offered on every
  // lighting panel from two devices on, and ends below two.
  void OnConnectedCount(int connected);
  void ClearSyncLighting(devices::CTessaronUSBDevice* device);

  ipc::ProgramService* service_;
  std::vector<MessageRow> beforeAwakeGate_;  // tested first, also while asleep
  std::vector<MessageRow> afterAwakeGate_;

  dui::CTrayIcon tray_;
  std::unique_ptr<dui::CMenuWnd> trayMenu_;
  // Declared before the workers that use them, so they outlive them.
  CDeviceRegistry registry_;
  hid::HotplugMonitor hotplug_;
  // Same mode: the parameters the UI thread sets and the loop of thread
  // slot 8 reads; the companion's audio data.
  light_sync::SyncParamsStore syncParams_;
  light_sync::LightSyncLoop syncLoop_{syncParams_,
                                      [this](light_sync::FamilyLists& out) { registry_.FamilySnapshotInto(out); }};
  light_sync::AudioDispatch audio_;
  int lastConnectedCount_ = -1;
  CThreadSlots threads_;
  // Key capture and macro recording; removed when the window hides or goes.
  CDeviceHook hook_;

  // The nine caption controls (any may be missing from a layout).
  dui::CControlUI* closeBtn_ = nullptr;
  dui::CControlUI* maxBtn_ = nullptr;
  dui::CControlUI* restoreBtn_ = nullptr;
  dui::CControlUI* minBtn_ = nullptr;
  dui::CControlUI* skinBtn_ = nullptr;
  dui::CControlUI* gameModeBtn_ = nullptr;
  dui::CControlUI* cloudBtn_ = nullptr;
  dui::CControlUI* smartEyesBtn_ = nullptr;
  dui::CControlUI* setBtn_ = nullptr;

  // Windows that close together, and where UWM_FORWARD_SETWND_MSG goes.
  dui::HWND settingsWnd_ = nullptr;
  dui::HWND colorWnd_ = nullptr;
  dui::HWND styleWnd_ = nullptr;
  dui::HWND audioStyleWnd_ = nullptr;
  dui::HWND forwardWnd_ = nullptr;
  dui::HWND aboutWnd_ = nullptr;

  // "root" takes the skin window's choices while the window exists.
  skin::CRootBackground skinBackground_{&m_pm};

  // The audio-light styles: the style document and the current set.
  config_store::AudioStyleKeeper audioStyles_ = config_store::AudioStyleKeeper::Standard();
  std::shared_ptr<devices::IStageColourPicker> stagePicker_;

  bool hostLightControl_ = true;
  bool active_ = false;
  bool awake_ = true;
  bool windowInitDone_ = false;
  bool layoutSetUp_ = false;
  bool shutDown_ = false;
  int currentLanguage_ = -1;
  QSize screenSize_;
  bool demo_ = false;
  DemoStarter demoStarter_;
  bool startHidden_ = false;
};

}  // namespace shell
