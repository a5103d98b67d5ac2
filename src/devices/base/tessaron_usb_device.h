#pragma once
// CTessaronUSBDevice ("TessaronUSBDevice"): one attached device. The object
// is at once the device's page (a container built from the device's layout)
// and the owner of everything that talks to the device: the command
// transport, the event link and its reader thread, the light preview and its
// thread, the page's key and light buttons and the profile folder. The mouse,
// keyboard, mouse pad and headset classes derive from it and override the
// virtual operations below.
//
// Set-up (the main window, once, after building the page), in this order:
//   SetLayoutName, SetMainWindow, SetKeyCount, SetLedCount, SetDeviceClass,
//   SetPowerDisplay, SetMirroredLed, SetDeviceName, SetPowerControl,
//   SetIdentity, SetDefaultLightIndex, SetLightConfigName, InitControls.
// SetUpFromTables(deviceClass, ...) runs the whole sequence from the device
// tables. Then SetListItem binds the device list entry.
//
// Life (UI thread; detection, sleep and shutdown drive every device kind
// through the same calls):
//   AttachLink(slot)   probe: open the command link of a bound interface
//                      slot (receiver for types 6 and 9, else cable), set
//                      the link mode, remember the slot. RESULT_OK or
//                      RESULT_NOT_DONE.
//   OnAttached()       first contact, from the entry's attach timer
//                      (virtual; derived classes read the device, load the
//                      profile and start the preview thread).
//   LoadProfile()      the default profile (virtual).
//   Commit()           write the current profile into the device.
//   Suspend()/Resume() the system sleeps / woke: host lighting off / back,
//                      threads idle while asleep.
//   DetachLink()       the interface went away: the open flag is cleared
//                      first, then the links close; the object, its page
//                      and its entry stay (hidden) for the next attach.
//   Remove()           the object goes: stops and joins both threads, then
//                      closes the links. The destructor calls it; a derived
//                      class whose preview or event hooks use its own members
//                      calls it first thing in its own destructor.
//
// Threads. The light-preview thread steps the preview engine; the event
// thread reads the event link. Each loop's body is a public function a test
// can call one pass at a time (PreviewPass, EventPass). Neither thread wakes
// while it has nothing to do: the preview sleeps until its next step is due,
// and not at all while the transport is closed, the effect holds, the effect
// is static or the window is hidden; the event thread blocks in its read.
// Stopping signals the thread's exit event and waits at most 1000 ms; a
// thread never gets killed (every wait it makes can be woken), a late one is
// joined before the object lets its links go.
//
// Locks: the transport's I/O lock guards opening and closing links (command
// and event link); the preview lock guards the preview engine's state and
// the per-LED records. Lock order: preview lock, then I/O lock (the preview
// never sends while holding the preview lock; it is listed for derived
// classes that might).

#include <QPointer>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "controls/device_key_button_ui.h"
#include "controls/select_panel_ui.h"
#include "device_link/command_transport.h"
#include "device_link/interface_table.h"
#include "devices/base/device_tables.h"
#include "devices/effects/preview_engine.h"
#include "panels/device_list/device_entry_target.h"
#include "panels/device_list/device_option_ui.h"
#include "panels/device_list/mp_device_power_ui.h"
#include "panels/keyset/key_set_control_ui.h"
#include "platform/dui/container.h"
#include "platform/dui/notify.h"
#include "platform/dui/types.h"
#include "platform/sys/event.h"
#include "platform/sys/worker_thread.h"


namespace devices {

// The lighting panel's view of the audio-light setting (the panel implements
// it; a device without one keeps the setting to itself).
class IAudioLightView {
 public:
  virtual ~IAudioLightView() = default;
  virtual void SetAudioLightInfo(const std::array<uint32_t, 3>& words) = 0;
  // False when the panel cannot give it (a missing control).
  virtual bool GetAudioLightInfo(bool takeColour, std::array<uint32_t, 3>* words) = 0;
};

// The debug lines of a stopped thread.
inline constexpr const char* kThreadEndedText = "线程退出：：对象处于激发状态\n";
inline constexpr const char* kThreadTimedOutText = "线程退出：：对象处于非激发状态，超时\n";
inline constexpr const char* kLightThreadExitText = "MS灯光线程设定退出";
inline constexpr const char* kEventThreadExitText = "MS设备同步线程设定退出";
inline constexpr const char* kSyncRequestText = "接收到自动添加设备的同步信息要求";

inline constexpr uint16_t kUsageSyncRequest = 0x401;
inline constexpr uint32_t kThreadStopBoundMs = 1000;
// While the preview has nothing to draw it still looks again this often, in
// case a flag it cannot be told about (the transport's open or effect-hold
// flag set by other code) changed.
inline constexpr uint32_t kPreviewIdleRecheckMs = 500;
// Thresholds rows: 15 entries per mode; speeds 0-4 use the first five.
inline constexpr int kThresholdRowLength = 15;

// The companion's audio data as the main window hands it to the devices.
inline constexpr size_t kKeyboardAudioBands = 25;
inline constexpr size_t kMouseAudioBands = 10;
inline constexpr size_t kAudioByteCount = 6;

// What one preview pass decided.
struct PreviewPassResult {
  enum class State {
    Closed,     // the transport is not open
    Held,       // the transport's effect-hold flag is set
    Hidden,     // the window is hidden (or the device is suspended)
    Counting,   // counted a pass, the step is not due yet
    Stepped,    // ran the mode's step
    Static,     // ran a static step; nothing changes until a setting does
    Synced,     // synchronised lighting owns the frame; nothing to step
  };
  State state = State::Closed;
  uint32_t waitMs = 0;  // how long the thread may sleep (sys::kInfinite: until woken)
};

class CTessaronUSBDevice : public dui::CHorizontalLayoutUI,
                           public dui::INotifyUI,
                           public panels::IDeviceEntryTarget {
 public:
  static constexpr const char* kClassName = "TessaronUSBDevice";

  CTessaronUSBDevice();
  ~CTessaronUSBDevice() override;

  QString GetClass() const override;
  // Pages do not handle notifications themselves: the main window routes
  // them to the device whose page raised them.
  void Notify(dui::TNotifyUI& msg) override;

  // --- set-up --------------------------------------------------------------
  void SetLayoutName(const QString& name) { layoutName_ = name; }
  QString GetLayoutName() const { return layoutName_; }
  void SetMainWindow(dui::HWND hwnd) { mainWnd_ = hwnd; }
  dui::HWND GetMainWindow() const { return mainWnd_; }
  // A count outside 0..170 is clamped (and logged).
  void SetKeyCount(int n);
  int GetKeyCount() const { return static_cast<int>(keyButtons_.size()); }
  // A different count resizes the light buttons, the LED frame and the
  // per-LED records, and zeroes every record and LED entry.
  void SetLedCount(int n);
  int GetLedCount() const { return ledCount_.load(); }
  void SetDeviceClass(int index) { deviceClass_ = index; }
  int GetDeviceClass() const { return deviceClass_; }
  void SetPowerDisplay(bool on) { powerDisplay_ = on; }
  void SetMirroredLed(int index) { mirroredLed_ = index; }
  int GetMirroredLed() const { return mirroredLed_; }
  // Also the profile folder name; must be a plain folder name.
  void SetDeviceName(const std::string& name) { deviceName_ = name; }
  const std::string& GetDeviceName() const { return deviceName_; }
  void SetPowerControl(panels::CMpDevicePowerUI* power);
  panels::CMpDevicePowerUI* GetPowerControl() const;
  // Copies the interface entry and takes its device type and role.
  void SetIdentity(const devlink::InterfaceEntry& entry);
  const devlink::InterfaceEntry& GetIdentity() const { return identity_; }
  uint16_t GetDeviceType() const { return deviceType_; }
  uint16_t GetRole() const { return role_; }
  void SetLightConfigName(const std::string& name) { lightConfigName_ = name; }
  const std::string& GetLightConfigName() const { return lightConfigName_; }
  void SetListItem(panels::CDeviceOptionUI* item);
  panels::CDeviceOptionUI* GetListItem() const;
  void SetAudioLightView(IAudioLightView* view) { audioLightView_ = view; }

  // The whole set-up sequence from row `deviceClass` of the device tables.
  // False (nothing changed) for a class outside the tables.
  bool SetUpFromTables(int deviceClass, const QString& layoutName, dui::HWND mainWnd,
                       const devlink::InterfaceEntry& identity, panels::CMpDevicePowerUI* power);

  // --- life -----------------------------------------------------------------
  int AttachLink(const devlink::InterfaceEntry& slot);
  virtual int Commit();
  void Suspend();
  void Resume(bool hostLighting);
  bool IsSuspended() const { return suspended_.load(); }
  void DetachLink();
  void Remove();

  // --- links ----------------------------------------------------------------
  devlink::CCommandTransport& Transport() { return transport_; }
  devlink::CCommandTransport& EventTransport() { return eventTransport_; }
  // Every device operation tests this first.
  bool IsOpen() const { return transport_.IsOpen(); }
  // Opens the event link (read and write, shared) under the I/O lock and
  // starts the event thread; the thread also runs (idle) when the open fails.
  // Without startThread the caller reads the link itself with EventPass.
  bool OpenEventLink(const std::string& path, bool startThread = true);
  // Stops the event thread and closes the event link under the I/O lock.
  void CloseEventLink();
  bool IsEventLinkOpen() const { return eventLinkOpen_.load(); }
  // The main window's calls for the event interface of a device type. A
  // device with one event link ignores the type; the mouse keeps one link
  // per type (cable and receiver).
  virtual bool OpenEventLinkOf(const std::string& path, uint16_t deviceType) {
    (void)deviceType;
    return OpenEventLink(path);
  }
  virtual void CloseEventLinkOf(uint16_t deviceType) {
    (void)deviceType;
    CloseEventLink();
  }
  const devlink::InterfaceEntry& GetBoundSlot() const { return boundSlot_; }

  // --- flags ----------------------------------------------------------------
  // Stores the flag; on a keyboard (device type 1) switching it on also sends
  // CMD_HOST_LIGHTING. Returns the command's result, RESULT_OK when nothing
  // had to be sent, RESULT_NOT_DONE when the transport is closed.
  int SetHostLighting(bool on);
  bool GetHostLighting() const { return hostLighting_.load(); }
  void SetWindowActive(bool active) { windowActive_ = active; }
  bool IsWindowActive() const { return windowActive_; }
  // The main window hides to the tray: the preview is invisible then.
  void SetWindowHidden(bool hidden);
  bool IsWindowHidden() const { return windowHidden_.load(); }

  // --- synchronised lighting ------------------------------------------------
  // While the flag is set the main window's synchronisation thread owns the
  // device's LED frame: the preview pass neither steps the device's own
  // effect nor runs its per-LED pass, so the page (and a device that streams
  // its frame) shows the frames the thread pushes. Clearing the flag hands
  // the frame back to the device's own effect. Any thread.
  void SetSyncLighting(bool on);
  bool IsSyncLighting() const { return syncLighting_.load(std::memory_order_acquire); }
  // The number of light zones the synchronisation thread colours: one per LED.
  virtual int LightZoneCount() const { return GetLedCount(); }
  // Zone `zone` gets the packed colour (red | green << 8 | blue << 16 |
  // brightness << 24): its LED entry is stored and shown. A zone outside
  // 0 .. LightZoneCount() - 1 is ignored. Any thread.
  virtual void SetZoneColour(int zone, uint32_t packed);
  // Every zone gets the packed colour: the same as SetZoneColour for each
  // zone, in one step (one lock, one published frame), followed by
  // AfterSyncFrame. A class that overrides SetZoneColour overrides this too.
  virtual void SetAllZoneColours(uint32_t packed);
  // Audio data of the companion program, passed on by the main window on
  // the UI thread: 25 keyboard band means, 10 mouse band means, six bytes.
  // The base has no use for them.
  virtual void ReceiveAudioLevels(std::span<const int32_t, kKeyboardAudioBands> bands) { (void)bands; }
  virtual void ReceiveMouseBands(std::span<const int32_t, kMouseAudioBands> bands) { (void)bands; }
  virtual void ReceiveAudioBytes(std::span<const uint8_t, kAudioByteCount> bytes) { (void)bytes; }

  // --- folders --------------------------------------------------------------
  // The user data folder / device name / (each level created), with a
  // trailing separator. Empty when the device name is not a plain name.
  std::filesystem::path ProfileFolder() const;
  // The program's data folder / "DefaultData" /.
  static std::filesystem::path DefaultDataFolder();
  // DefaultDataFolder() / device name + ".Json".
  std::filesystem::path DefaultProfilePath() const;

  // --- page -----------------------------------------------------------------
  controls::CDeviceKeyButtonUI* KeyButton(int index) const;
  controls::CDeviceKeyButtonUI* LightButton(int index) const;
  controls::CSelectPanelUI* SelectPanel() const;

  // --- preview engine -------------------------------------------------------
  // The cyclic byte counter of the effects (the shared engine's StepValue).
  static uint8_t StepValue(int direction, uint8_t limit, uint8_t value, uint8_t step) {
    return effects::StepValue(direction, limit, value, step);
  }
  // The effect settings; each wakes the preview thread.
  void SetPreviewEffect(uint8_t mode, uint8_t brightnessLevel, uint8_t speed, uint8_t direction, bool colourful,
                        effects::Rgb colour);
  effects::PreviewState PreviewStateCopy() const;
  std::vector<effects::LedEntry> PreviewFrame() const { return exchange_.Snapshot(); }
  effects::LedRecord LedRecordAt(int index) const;
  void SetLedRecord(int index, const effects::LedRecord& record);

  // One pass of the light-preview loop; the thread calls it with the clock,
  // tests with a clock of their own.
  PreviewPassResult PreviewPass(uint64_t nowMs);
  // One pass of the event loop: one read with the given time-out (the
  // thread uses sys::kInfinite; closing the link ends the read). Returns the
  // usage handled, or -1 when nothing was read.
  int EventPass(uint32_t readTimeoutMs);

  bool IsLightThreadRunning() const { return lightThread_.IsRunning(); }
  bool IsEventThreadRunning() const { return eventThread_.IsRunning(); }
  sys::StopOutcome LastLightStop() const { return lastLightStop_; }
  sys::StopOutcome LastEventStop() const { return lastEventStop_; }
  // Passes the preview thread made since it started (for tests and the bench).
  uint64_t PreviewPasses() const { return previewPasses_.load(); }

  void StartLightThread();
  void StopLightThread();

  // --- virtual operations ---------------------------------------------------
  // The Step* effects, FadeLed, LightWaveLeds, RotateWave and
  // ResetEffectBuffers work on the preview engine and expect the preview
  // lock held by the caller (the preview thread holds it while it runs a
  // step; PreviewLock() gives it to others).
  virtual void InitControls();
  virtual int SyncLightState() { return 0; }
  virtual void StepBreathCycle();
  virtual void StepBreathPalette();
  virtual void StepStatic();
  virtual void StepColorCycle();
  virtual void StepBlinkCycle();
  virtual void StepBlinkPalette();
  virtual void StepOff();
  void RefreshPreview() override;
  // The preview's light buttons repaint themselves when their colour
  // changes: nothing else of the page needs repainting on the preview timer.
  dui::CControlUI* PreviewArea() override { return nullptr; }
  virtual void SetLedWord(int index, uint32_t value);
  virtual uint32_t GetLedWord(int index) const;
  void OnAttached() override {}
  void OnSyncRequest() override {}
  void HookTimerA() override {}
  void HookTimerB() override {}
  void ReadPowerStatus() override {}
  bool CheckLink() override { return true; }
  virtual int ReloadFromProfile() { return 0; }
  virtual void RefreshUi() {}
  virtual void PruneMacroKeys() {}
  virtual void LoadProfile() {}
  virtual std::vector<int> GetUsedMacroIds() { return {}; }
  virtual int WriteKeyTable(const std::vector<uint8_t>& keys) { (void)keys; return 0; }
  virtual int WriteKeysFromProfile(int index) { (void)index; return 0; }
  virtual int WriteMacroImage(const std::vector<uint8_t>& macros) { (void)macros; return 0; }
  virtual int WriteSettingsBlock(int profile, int a, int b, int screenWidth, int screenHeight) {
    (void)profile, (void)a, (void)b, (void)screenWidth, (void)screenHeight;
    return 0;
  }
  virtual void LoadLightAndMacroNames() {}
  virtual void SetKeyNameMap(const std::map<int, std::string>& map) { keyNames_ = map; }
  const std::map<int, std::string>& KeyNameMap() const { return keyNames_; }
  virtual void FadeLed(int index, int mode);
  virtual void LightWaveLeds();
  virtual void RotateWave(int direction);
  virtual void ResetEffectBuffers();
  virtual void SetFunctionTab(int tab);
  virtual int GetFunctionTab() const { return lastFunctionTab_; }
  virtual void SetProfilePaths() {}
  virtual std::string GetProfileName() const { return {}; }
  virtual void SaveProfile() {}
  virtual void SetDefaultLightIndex(int index) { defaultLightIndex_ = index; }
  virtual int GetDefaultLightIndex() const { return defaultLightIndex_; }
  virtual void SetLightInfo(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3);
  std::array<uint32_t, 4> GetLightInfoWords() const { return lightInfo_; }
  virtual void SetAudioLightSetting(uint32_t w0, uint32_t w1, uint32_t w2);
  virtual std::array<uint32_t, 3> GetAudioLightSetting(bool takeColour);
  virtual void SetFunctionFlags(uint32_t value) { functionFlags_ = value; }
  uint32_t GetFunctionFlags() const { return functionFlags_; }

  // --- key assignment -------------------------------------------------------
  // The page's key assignment panel ("KeySetControlItem"), or null on a page
  // without one.
  panels::CKeySetControlUI* KeySetPanel() const;
  // Sets the panel up for this device: its controls, the device kind (1
  // keyboard, 2 mouse), the editor hidden until a key is chosen, the macro
  // names. The base InitControls calls it; SelectKey calls it when it has not
  // run. Nothing happens on a device that is neither mouse nor keyboard.
  void SetUpKeySetPanel();
  // Names of the device's macros ("macro.config" in its profile folder), in
  // macro-number order.
  virtual std::vector<std::wstring> MacroLibraryNames() const;
  // Key `index` was chosen on the picture: it becomes the selected key and
  // the panel shows its entry (with the macro list read again, so the panel
  // follows the macro library). Nothing happens when GetKeyEntry has no
  // entry for the key.
  virtual void SelectKey(int index);
  int GetSelectedKey() const { return selectedKey_; }
  // The entry (current, then default) of key `index` from the profile's key
  // list; false when there is none. Mouse and keyboard override it.
  virtual bool GetKeyEntry(int index, config_store::KeyAssignmentEntry* entry) const {
    (void)index, (void)entry;
    return false;
  }
  // The panel's "apply": stores the entry at the selected key and writes the
  // profile's key list. False when the device keeps no key list or no key
  // is selected.
  virtual bool SetKeyAssignment(const config_store::KeyAssignmentEntry& entry) {
    (void)entry;
    return false;
  }
  // Marks on the picture the keys whose function differs from their default.
  virtual void RefreshKeyLabels() {}

  // --- entry target ---------------------------------------------------------
  bool IsLinkOpen() const override { return transport_.IsOpen(); }
  bool IsOnReceiver() const override { return transport_.IsWireless(); }
  bool HasPowerDisplay() const override { return powerDisplay_; }
  dui::CControlUI* PageControl() override { return this; }

 protected:
  // Preview hooks of the derived classes. The base maps the base effects:
  // 0 breathing, 1 colour cycle, 2 static, 3 off, 4 blink, 7 breathing
  // palette, 8 blink palette; other modes show nothing new.
  virtual uint32_t PreviewThreshold(int mode, int speed) const;
  // Runs the step of a mode; false when the mode has no step here.
  virtual bool RunPreviewStep(int mode);
  // A static mode draws the same frame every step: after one step the
  // preview sleeps until a setting changes.
  virtual bool IsStaticMode(int mode) const;
  // After every pass that did something (per-LED effects, the light
  // stream). Runs under the preview lock.
  virtual void AfterPreviewPass() {}
  // Whether AfterPreviewPass must run on every tick (per-LED effects that
  // animate on their own); then the preview never sleeps longer than a tick
  // while it is shown.
  virtual bool NeedsEveryPass() const { return false; }
  // After SetAllZoneColours put a synchronised frame into the LED frame, on
  // the pushing thread, under the preview lock (a device that streams its
  // frame sends it here).
  virtual void AfterSyncFrame() {}
  // An event usage read from the event link (event thread).
  virtual void OnEventUsage(uint16_t usage);

  // Wakes the preview thread (a setting, the link or the window changed).
  void WakePreview() { previewWake_.Set(); }
  // The engine, for derived classes; hold PreviewLock() while touching it.
  std::mutex& PreviewLock() { return previewLock_; }
  effects::PreviewState& Engine() { return engine_; }
  effects::PreviewLeds& Leds() { return leds_; }
  effects::LedFrameExchange& Exchange() { return exchange_; }
  // Publishes the working frame (call under the preview lock).
  void PublishFrame() { exchange_.Publish(leds_.frame); }
  // The window the device lives in is hidden, or the system sleeps. A
  // device whose frames light the device itself may keep running while
  // only the window is hidden.
  virtual bool PreviewInvisible() const { return windowHidden_.load() || suspended_.load(); }
  // The clock (milliseconds, 32 bits) of the preview pass running now; for
  // the hooks, under the preview lock.
  uint32_t PassNowMs() const { return passNowMs_; }
  // Binds light button `index` (a derived page keeps its LEDs elsewhere than
  // the selection panel); an index outside the LED count is ignored.
  void BindLightButton(int index, controls::CDeviceKeyButtonUI* button);

 private:
  void LightThreadBody(sys::Event& exitEvent);
  void EventThreadBody(sys::Event& exitEvent);
  void StartEventThread();
  void StopEventThread();
  void LogStop(sys::StopOutcome outcome);
  uint32_t NowMs32() const;

  // links
  devlink::CCommandTransport transport_;
  devlink::CCommandTransport eventTransport_;
  std::atomic<bool> eventLinkOpen_{false};
  devlink::InterfaceEntry boundSlot_;

  // identity
  devlink::InterfaceEntry identity_;
  uint16_t deviceType_ = 0;
  uint16_t role_ = 0;
  int deviceClass_ = -1;
  int defaultLightIndex_ = 0;

  // names
  QString layoutName_;
  std::string deviceName_;
  std::string lightConfigName_;
  std::string profileName_;

  // page
  std::vector<QPointer<controls::CDeviceKeyButtonUI>> keyButtons_;
  std::vector<QPointer<controls::CDeviceKeyButtonUI>> lightButtons_;
  QPointer<controls::CSelectPanelUI> selectPanel_;
  QPointer<dui::CTabLayoutUI> functionSwitch_;
  QPointer<dui::CTabLayoutUI> keyFunctionSwitch_;
  bool functionSwitchesLooked_ = false;
  QPointer<panels::CDeviceOptionUI> listItem_;
  std::atomic<panels::CDeviceOptionUI*> listItemForThreads_{nullptr};  // the event thread's copy
  QPointer<panels::CMpDevicePowerUI> powerControl_;
  dui::HWND mainWnd_ = nullptr;
  IAudioLightView* audioLightView_ = nullptr;

  // flags
  std::atomic<bool> hostLighting_{true};
  bool powerDisplay_ = false;
  bool windowActive_ = true;
  std::atomic<bool> windowHidden_{false};
  std::atomic<bool> suspended_{false};
  std::atomic<bool> syncLighting_{false};
  int lastFunctionTab_ = 1;
  int selectedKey_ = -1;
  bool keySetPanelSetUp_ = false;
  int mirroredLed_ = -1;
  uint32_t functionFlags_ = 0;

  // light info and audio light
  std::array<uint32_t, 4> lightInfo_{};
  std::array<uint32_t, 3> audioLight_{};
  std::map<int, std::string> keyNames_;

  // preview engine; engine_ and leds_ under previewLock_
  mutable std::mutex previewLock_;
  effects::PreviewState engine_;
  effects::PreviewLeds leds_;
  effects::LedFrameExchange exchange_;
  std::atomic<int> ledCount_{0};
  effects::PreviewPacer pacer_;  // preview thread (or a test calling PreviewPass)
  bool paceFresh_ = true;        // restart the pacer at the next counted pass
  bool staticDrawn_ = false;     // a static mode's frame is up; guarded by previewLock_
  uint32_t passNowMs_ = 0;       // guarded by previewLock_
  uint64_t seenFrameVersion_ = 0;                  // UI thread
  std::vector<effects::LedEntry> shownFrame_;      // UI thread
  bool shownWhileVisible_ = false;                 // UI thread: the last refresh reached visible buttons

  // threads
  sys::WorkerThread lightThread_;
  sys::WorkerThread eventThread_;
  sys::Event previewWake_{sys::Event::ResetMode::Auto, false};
  sys::Event eventWake_{sys::Event::ResetMode::Auto, false};
  std::atomic<uint64_t> previewPasses_{0};
  sys::StopOutcome lastLightStop_ = sys::StopOutcome::NotRunning;
  sys::StopOutcome lastEventStop_ = sys::StopOutcome::NotRunning;
};

}  // namespace devices
