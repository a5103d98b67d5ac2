#pragma once
// CTessaronMouseDevice ("TessaronMouseDevice"): the mouse, on its cable
// (device type 2) or behind its receiver (device type 6); one object, the
// main window moves its command link between the two. It reads the mouse's
// information block, key table and settings at attach, turns the profile
// document into the mouse's memory images (the plain functions of
// mouse_images.h, written through MouseMemory), listens on both event links,
// reads the battery, and runs the mouse's own preview effects.
//
// The page ("XML\DeviceXml\mousedevice.xml") holds the picture of the mouse
// with its 11 key buttons and 15 LEDs, the profile bar, the lighting, key,
// macro and shooting panels, the DPI stages, the polling rates and the
// pointer, scroll and double-click settings. Every control is looked up
// inside this page once, when it is built (InitDeviceControls).
//
// Threads: writes run on the UI thread; the two event threads only set flags,
// arm the entry's timers and post profile reports to the UI thread; the
// preview thread steps the effects under the preview lock.

#include <QPointer>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "config_store/mouse_profile_data.h"
#include "controls/device_profile_ui.h"
#include "devices/base/light_panel_audio_view.h"
#include "devices/base/tessaron_usb_device.h"
#include "devices/mouse/mouse_images.h"
#include "devices/mouse/mouse_memory.h"
#include "devices/mouse/mouse_profile_write.h"
#include "devices/mouse/write_pacer.h"

class QTimer;

namespace dui {
class CSliderUI;
class CEditUI;
class COptionUI;
class CLabelUI;
class CContainerUI;
class CTabLayoutUI;
class CButtonUI;
}  // namespace dui

namespace devices {

// Picks the stage colour of a DPI stage (the colour picker window). The
// picker lives in the shell; the mouse only asks through this.
class IStageColourPicker {
 public:
  virtual ~IStageColourPicker() = default;
  // Shows the picker starting at `current` (0xAARRGGBB); true with the chosen
  // colour when the user confirmed.
  virtual bool PickColour(uint32_t current, uint32_t* chosen) = 0;
};

// The preview of the mouse's custom effect list (mode 9): which entry plays
// and since when. Plain, so that a test can drive it with its own clock.
struct CustomEffectPlayer {
  size_t entry = 0;
  uint64_t entryStartMs = 0;
  bool started = false;
  // The entry to draw at nowMs for the list (advancing over entries whose
  // time has passed); -1 for an empty list.
  int EntryAt(const std::vector<config_store::LightEffectStep>& list, uint64_t nowMs);
};

class CTessaronMouseDevice : public CTessaronUSBDevice {
 public:
  static constexpr const char* kClassName = "TessaronMouseDevice";
  static constexpr const char* kLayout = "XML\\DeviceXml\\mousedevice.xml";
  static constexpr int kLedCount = 15;

  CTessaronMouseDevice();
  ~CTessaronMouseDevice() override;
  QString GetClass() const override;

  // --- overrides of the device base ----------------------------------------
  void InitControls() override;
  int SyncLightState() override;
  void OnAttached() override;
  void OnSyncRequest() override;
  void ReadPowerStatus() override;
  bool CheckLink() override;
  int ReloadFromProfile() override;
  // A profile switch or reset: the profile is loaded, written whole into the
  // mouse (WriteWholeProfile) and shown.
  int Commit() override;
  void RefreshUi() override;
  void PruneMacroKeys() override;
  void LoadProfile() override;
  std::vector<int> GetUsedMacroIds() override;
  int WriteKeyTable(const std::vector<uint8_t>& keys) override;
  int WriteKeysFromProfile(int index) override;
  int WriteMacroImage(const std::vector<uint8_t>& macros) override;
  int WriteSettingsBlock(int profile, int value, int flag, int screenWidth, int screenHeight) override;
  void LoadLightAndMacroNames() override;
  void SetProfilePaths() override;
  void SaveProfile() override;
  std::string GetProfileName() const override;
  void SetLightInfo(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) override;
  void RefreshPreview() override;
  // Nothing: the picture's LED buttons repaint themselves when their light
  // changes, which is all the preview changes on the page.
  dui::CControlUI* PreviewArea() override { return nullptr; }
  void StepEffectA();
  void StepEffectB();
  void StepEffectC();

  // --- the key assignment panel ----------------------------------------------
  // The entry of key `index` (0-10) from the profile's key list.
  bool GetKeyEntry(int index, config_store::KeyAssignmentEntry* entry) const override;
  // Apply: the selected key takes the entry's current function (its default
  // stays), the profile keeps it. The mouse gets it with the next key-table
  // write.
  bool SetKeyAssignment(const config_store::KeyAssignmentEntry& entry) override;
  // The picture's marks and the key list: each changed key by its function's name.
  void RefreshKeyLabels() override;

  // --- non-virtual operations ----------------------------------------------
  void InitDeviceControls();
  // The settings read-back: 1 with the profile number, 0 on any failure.
  int ReadSettingsBlock(int* profileNumber = nullptr);
  bool AttachRead();
  // Every image of the current profile into the mouse, through the shared
  // whole-profile write (mouse_profile_write.h): the build status (with the
  // events too many) and the write step that failed.
  struct WholeWrite {
    mouse::ProfileBuild::Status build = mouse::ProfileBuild::kNotAttached;
    int overflowEvents = 0;
    mouse::ProfileStep failed = mouse::ProfileStep::kNone;
    bool ok() const { return build == mouse::ProfileBuild::kReady && failed == mouse::ProfileStep::kNone; }
  };
  WholeWrite WriteWholeProfile();
  // Event links: device type 2 is the cable's (the base's event link), 6 the
  // receiver's; each has its own lock and thread.
  bool OpenEventLinkOf(const std::string& path, uint16_t deviceType) override;
  void CloseEventLinkOf(uint16_t deviceType) override;
  bool IsEventLinkOpenFor(uint16_t deviceType) const;
  // One read of the receiver's event link (the cable's is the base's
  // EventPass); the usage handled or -1.
  int ReceiverEventPass(uint32_t readTimeoutMs);
  int DpiFromIndex(int index) const { return mouse::DpiFromIndex(memory_.Info(), index); }
  int IndexFromDpi(int value) const { return mouse::IndexFromDpi(memory_.Info(), value); }

  // --- what the page's controls do (the routing calls these) ---------------
  // Slider of stage n moved (live: no save; writes paced to one per 50 ms
  // with the last value always sent) or released (stored, saved, written).
  void SetStageDpiLive(int stage, int index);
  void SetStageDpi(int stage, int index);
  // The edit of stage n lost the focus: its DPI becomes the stage's index.
  void SetStageDpiFromEdit(int stage);
  void SetStageEnabled(int stage, bool on);
  void SelectStage(int stage);
  // Stage colour: the picker when one is set; the colour is stored in the
  // stage (the list lengthened to n + 1 stages when shorter), saved and
  // written.
  void OpenStageColourPicker(int stage);
  void SetStageColour(int stage, uint32_t argb);
  void SetStageColourPicker(IStageColourPicker* picker) { colourPicker_ = picker; }
  void SetPollingRate(int option);
  void SetPointerPrecision(bool on);
  void SetScrollByPage(bool on);
  // "pointer_speed_slider", "scroll_speed_slider", "double_click_slider":
  // stored in the profile only.
  void SetPointerSpeed(int value);
  void SetWheelLines(int value);
  void SetDoubleClickTime(int value);
  // "mouse_device_seting_option_" + n: which panel the key page shows
  // (0 key assignment, 1 shooting patterns).
  void ShowSettingOption(int option);
  // The screen size the settings block carries (the main window's metrics).
  void SetScreenSize(int width, int height) { screenWidth_ = width, screenHeight_ = height; }

  // --- state, for the page and the tests -----------------------------------
  int ProfileNumber() const { return profileNumber_.load(); }
  int ActiveStage() const { return activeStage_; }
  const std::vector<config_store::DpiStage>& Stages() const { return stages_; }
  const config_store::MouseSystemStages& SystemStages() const { return system_; }
  const std::vector<config_store::KeyAssignmentEntry>& KeyAssignments() const { return keys_; }
  const mouse::MouseMemory& Memory() const { return memory_; }
  config_store::CMouseProfiledata& Profile() { return profile_; }
  bool SyncPending() const { return syncPending_.load(); }
  bool PowerReadHeld() const { return powerHold_.load(); }
  // Settings writes that went to the mouse since the object was made.
  uint64_t SettingsWrites() const { return settingsWrites_; }
  controls::CDeviceProfileUI* ProfileBar() const { return profileBar_; }
  std::vector<config_store::LightEffectStep> CustomEffects() const;

  // Page controls (null when the layout lacks them).
  dui::CSliderUI* DpiSlider(int n) const;
  dui::CEditUI* DpiEdit(int n) const;
  dui::COptionUI* DpiSelectCheck(int n) const;
  dui::COptionUI* DpiEnableCheck(int n) const;
  dui::CControlUI* DpiColourOption(int n) const;
  dui::COptionUI* PollingOption(int n) const;

 protected:
  uint32_t PreviewThreshold(int mode, int speed) const override;
  bool RunPreviewStep(int mode) override;
  bool IsStaticMode(int mode) const override;
  bool NeedsEveryPass() const override;
  void OnEventUsage(uint16_t usage) override;

 private:
  // What a usage on one of the links asks for (both event threads).
  void HandleEvent(uint16_t usage, mouse::Link link);
  void ReceiverEventThreadBody(sys::Event& exitEvent);
  void StopReceiverEventThread();
  // UI thread: a profile report from the mouse.
  void ApplyProfileReport(int profile, int stage);

  void EnsureProfileBar();
  mouse::SettingsSource Source();
  // Builds the block from the copy and the profile and writes it; 1 when
  // written.
  int WriteSettingsNow();
  void ShowStages();
  void ShowStage(int n);
  void ShowPolling();
  void ShowSystemSliders();
  void ShowKeyInfo();
  void MarkChangedKeys();
  // Keys, DPI stages, system stages and light from the loaded document.
  void TakeFromProfile();
  void StoreStages();
  void StoreSystem();
  int MacroCount() const;
  void StartReactive();
  void StepCustomEffect(uint64_t nowMs);

  // profile
  config_store::CMouseProfiledata profile_;
  std::vector<config_store::KeyAssignmentEntry> keys_;
  std::vector<config_store::DpiStage> stages_;
  int activeStage_ = 0;
  config_store::MouseSystemStages system_;
  std::vector<int> modeCodes_;
  std::vector<std::wstring> modeNames_;
  std::vector<bool> modeVisible_;
  std::vector<std::wstring> areaNames_;
  std::vector<std::wstring> customNames_;
  std::vector<std::wstring> macroNames_;
  int screenWidth_ = 0;
  int screenHeight_ = 0;

  // the mouse
  mouse::MouseMemory memory_;
  std::atomic<int> profileNumber_{0};
  std::atomic<bool> syncPending_{false};
  std::atomic<bool> powerHold_{false};
  uint64_t settingsWrites_ = 0;

  // the receiver's event link (the cable's is the base's)
  devlink::CCommandTransport receiverEvent_;
  mutable std::mutex receiverEventLock_;
  std::atomic<bool> receiverEventOpen_{false};
  sys::WorkerThread receiverEventThread_;
  sys::Event receiverEventWake_{sys::Event::ResetMode::Auto, false};

  // preview (under PreviewLock())
  std::vector<config_store::LightEffectStep> customEffects_;
  CustomEffectPlayer customPlayer_;
  uint32_t customPasses_ = 0;
  std::array<uint8_t, kLedCount> reactivePhase_{};
  std::array<uint8_t, kLedCount> reactiveColour_{};
  std::array<uint8_t, kLedCount> reactiveFade_{};
  int lastPreviewMode_ = -1;

  // slider pacing (UI thread)
  mouse::WritePacer pacer_;
  QTimer* paceTimer_ = nullptr;

  // page
  LightPanelAudioView audioView_;
  IStageColourPicker* colourPicker_ = nullptr;
  QPointer<controls::CDeviceProfileUI> profileBar_;
  std::array<QPointer<dui::CSliderUI>, mouse::kDpiStageCount> dpiSliders_;
  std::array<QPointer<dui::CEditUI>, mouse::kDpiStageCount> dpiEdits_;
  std::array<QPointer<dui::COptionUI>, mouse::kDpiStageCount> dpiSelect_;
  std::array<QPointer<dui::COptionUI>, mouse::kDpiStageCount> dpiEnable_;
  std::array<QPointer<dui::CControlUI>, mouse::kDpiStageCount> dpiLayouts_;
  std::array<QPointer<dui::CControlUI>, mouse::kDpiStageCount> dpiColours_;
  std::array<QPointer<dui::COptionUI>, mouse::kPollingOptionCount> pollingOptions_;
  std::array<QPointer<dui::COptionUI>, 2> settingOptions_;
  QPointer<dui::CSliderUI> pointerSpeed_, scrollSpeed_, doubleClick_;
  QPointer<dui::COptionUI> pointerPrecision_, scrollsPage_;
  QPointer<dui::CLabelUI> hint_;
  QPointer<dui::CContainerUI> keyInfoList_;
  QPointer<dui::CContainerUI> settingLayout_;
  QPointer<dui::CControlUI> optionLayout_;
  QPointer<dui::CTabLayoutUI> keyFunctionSwitch_;
  QPointer<dui::CControlUI> lightPanel_;
};

}  // namespace devices
