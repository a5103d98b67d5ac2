#pragma once
// CTessaronKeyboardDevice ("TessaronKeyboardDevice"): the keyboard, on its
// cable (device type 1) or behind its receiver (9). It reads the keyboard's
// information block, key table and key index at attach (keeping the last
// complete slot map per keyboard in its profile folder), turns the profile
// into the keyboard's memory images (the plain functions of
// keyboard_images.h, written through KeyboardMemory), keeps the per-key
// colours of the custom groups, and runs the keyboard's lighting engine
// (engine/keyboard_engine.h) on the device base's light thread. In modes 29
// and 30 the frames also go to the keyboard: a stream worker sends the
// newest one, so the light thread and the UI thread never wait on the link.
//
// The page ("XML\DeviceXml\keyboarddevice.xml") holds the picture
// "keyboard_device_key_light" (a SelectPanel with 170 key buttons "key_n",
// user data "light_n"), the profile bar, the lighting, key assignment and
// macro panels and the system settings. Every control is looked up inside
// this page once, when it is built (InitDeviceControls); a missing one makes
// what uses it do nothing.
//
// Threads: writes run on the UI thread; the event thread only sets flags and
// arms the entry's timers; the light thread steps the engine under the
// preview lock and hands stream frames to the stream worker.

#include <QPointer>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "config_store/keyboard_profile_data.h"
#include "config_store/light_name_lists.h"
#include "controls/device_profile_ui.h"
#include "devices/base/light_panel_audio_view.h"
#include "devices/base/tessaron_usb_device.h"
#include "devices/keyboard/engine/keyboard_engine.h"
#include "devices/keyboard/keyboard_images.h"
#include "devices/keyboard/keyboard_memory.h"
#include "devices/keyboard/keyboard_stream_worker.h"

namespace dui {
class CComboUI;
class CLabelUI;
class COptionUI;
class CSliderUI;
class CEditUI;
}  // namespace dui

namespace panels {
class CLightControlUI;
}

namespace devices {

// The keyboard reports its battery level to the main window (wParam = level).
inline constexpr dui::UINT WM_KEYBOARD_POWER_REPORT = 0x0D01;
inline constexpr const char* kKeyboardLightArea = "keyboard_device_key_light";
inline constexpr const char* kKeyboardSelectPanel = "device_key_light";
// Custom groups offered when the light configuration names none.
inline constexpr int kDefaultCustomGroups = 4;

class CTessaronKeyboardDevice : public CTessaronUSBDevice {
 public:
  static constexpr const char* kClassName = "TessaronKeyboardDevice";
  static constexpr const char* kLayout = "XML\\DeviceXml\\keyboarddevice.xml";

  CTessaronKeyboardDevice();
  ~CTessaronKeyboardDevice() override;
  QString GetClass() const override;

  // --- overrides of the device base ----------------------------------------
  void InitControls() override;
  int SyncLightState() override;
  void OnAttached() override;
  void OnSyncRequest() override;
  // The profile just chosen goes into the keyboard as a whole: macros, key
  // table, settings block (all built first; nothing is written when the
  // macros do not fit). RESULT_OK when all three were written.
  int Commit() override;
  void ReadPowerStatus() override;
  bool CheckLink() override;
  int ReloadFromProfile() override;
  void RefreshUi() override;
  void PruneMacroKeys() override;
  void LoadProfile() override;
  std::vector<int> GetUsedMacroIds() override;
  // The key table from the profile's key list (the argument is not used).
  // 1 written; 0 with the link closed; -1 when the keyboard did not take it
  // (no attach read, another slot count, a failed frame).
  int WriteKeyTable(const std::vector<uint8_t>& keys) override;
  int WriteKeysFromProfile(int index) override;
  // The macros of the used-macro list. 0 written (or nothing to write);
  // the events to remove when they do not fit; -1 when it could not be
  // built or sent.
  int WriteMacroImage(const std::vector<uint8_t>& macros) override;
  // profile: block number (callers pass 0); value: byte 0. 1 written, 0 not.
  int WriteSettingsBlock(int profile, int value, int a, int screenWidth, int screenHeight) override;
  void LoadLightAndMacroNames() override;
  // Texts the page composes itself (group names, the delay label, the try
  // field's tip) follow a language switch.
  void OnLanguageChanged() override;
  void SetFunctionTab(int tab) override;
  void SetProfilePaths() override;
  std::string GetProfileName() const override;
  void SaveProfile() override;
  void SetLightInfo(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) override;
  void SetAudioLightSetting(uint32_t w0, uint32_t w1, uint32_t w2) override;
  std::array<uint32_t, 3> GetAudioLightSetting(bool takeColour) override;
  void ResetEffectBuffers() override;
  // The picture shows the lights on the lighting tab only; elsewhere its keys
  // are dark, so their marks stand out.
  void RefreshPreview() override;
  dui::CControlUI* PreviewArea() override { return nullptr; }

  // Key assignment panel: keys 0-125 that exist on the keyboard.
  void SelectKey(int index) override;
  bool GetKeyEntry(int index, config_store::KeyAssignmentEntry* entry) const override;
  bool SetKeyAssignment(const config_store::KeyAssignmentEntry& entry) override;
  void RefreshKeyLabels() override;

  // --- the keyboard's own --------------------------------------------------
  void InitDeviceControls();
  // Information block, key table and key index; the slot maps. False when
  // nothing usable was read (closed, failed, or a table over 512 bytes).
  bool AttachRead();
  // The active profile's block: adopted as the lighting state and the flags
  // (saved in the profile). False, with nothing changed, when it could not
  // be read.
  bool ReadActiveBlock();

  // Custom groups (mode 20). Groups not offered by the page (or above 127)
  // are refused.
  void SelectCustomGroup(int group);
  void SetCustomKeyColour(int index);
  // Every LED of `indices` takes `colour`; stored and written once.
  void SetCustomKeyColours(std::span<const int> indices, effects::Rgb colour);
  // "custom_bright_color_btn" (1) / "custom_off_color_btn" (0): what a
  // selection on the picture paints with.
  void SetCustomEditMode(int mode) { customEditMode_ = mode ? 1 : 0; }
  int CustomEditMode() const { return customEditMode_; }
  // A finished selection on the picture: in mode 20 the selected keys take
  // the colour (black in off mode); the buttons are deselected.
  void ApplyKeySelection();
  int CustomGroupsOffered() const;

  // System settings.
  void SetPollingRate(int option);
  void SetWinLock(bool on);
  void SetWFlag(bool on);
  void SetKey6Flag(bool on);
  void SetRepeatRate(int value);
  void SetRepeatDelay(int option);
  void ResetRepeatField();

  // Audio from the companion (UI thread): the main window hands the first
  // keyboard the band means and the six bytes.
  void ReceiveAudioLevels(std::span<const int32_t, kKeyboardAudioBands> bands) override { TakeAudioLevels(bands); }
  void ReceiveAudioBytes(std::span<const uint8_t, kAudioByteCount> bytes) override { TakeAudioBytes(bytes); }
  void TakeAudioLevels(std::span<const int32_t> levels);
  void TakeAudioBytes(std::span<const uint8_t> bytes);

  // --- state, for the page and the tests -----------------------------------
  const keyboard::KeyboardMemory& Memory() const { return memory_; }
  const keyboard::SlotMap& Slots() const { return slots_; }
  const keyboard::SlotMap& ColourSlotMap() const { return colourSlots_; }
  keyboard::SettingsBlock BlockCopy() const;
  bool HasReadBlock() const { return blockRead_; }
  int ActiveProfileNumber() const { return activeProfile_; }
  const config_store::KeyboardSystemStages& SystemStages() const { return system_; }
  const std::vector<config_store::KeyAssignmentEntry>& KeyAssignments() const { return keys_; }
  config_store::CKeyboardProfiledata& Profile() { return profile_; }
  const config_store::DefaultLightModes& LightModes() const { return modes_; }
  int ReportedState() const { return reportedState_.load(); }
  uint32_t IgnoredReports() const { return ignoredReports_.load(); }
  bool ProfileChangedOnKeyboard() const { return changedOnKeyboard_.load(); }
  keyboard::engine::KeyboardEffects EffectsCopy() const;
  KeyboardStreamWorker& StreamWorker() { return stream_; }
  // Frames the light thread handed to the stream worker.
  uint64_t StreamFramesOffered() const { return streamOffered_.load(); }
  controls::CDeviceProfileUI* ProfileBar() const { return profileBar_; }
  panels::CLightControlUI* LightPanel() const;

 protected:
  uint32_t PreviewThreshold(int mode, int speed) const override;
  bool RunPreviewStep(int mode) override;
  bool IsStaticMode(int mode) const override;
  void AfterPreviewPass() override;
  bool NeedsEveryPass() const override;
  bool PreviewInvisible() const override;
  // A synchronised frame goes to the keyboard itself through the stream.
  void AfterSyncFrame() override;
  void OnEventUsage(uint16_t usage) override;

 private:
  bool EnsureProfileBar();
  keyboard::BlockSource Source() const;
  int MacroCount() const;
  // The lighting state into the engine: a changed mode (or mode 20) starts
  // the mode over; mode 20 reads the group's colours first.
  void ApplyLightToEngine(const config_store::LightSetting& light, bool forceInit);
  // Mode 20: the group's colours from the keyboard (stored in the profile and
  // written back), or from the profile when the keyboard gives none.
  std::vector<config_store::KeyColor> CustomColoursForMode20(int group);
  std::vector<config_store::KeyColor> FrameColours();
  void ShowColoursInFrame(const std::vector<config_store::KeyColor>& colours);
  // Builds and writes the colour table of the group; RESULT_OK or the failure.
  int WriteGroupColours(int group, const std::vector<config_store::KeyColor>& colours);
  void StoreSystem();
  void ShowSystemSettings();
  void ShowCustomGroups();
  void ShowRepeatDelayLabel();
  void ShowRepeatFieldTip();
  static bool IsStreamedMode(int mode) { return mode == 29 || mode == 30; }
  // Hands the working frame to the stream worker (preview lock held).
  void OfferStreamFrame();

  // profile and names
  config_store::CKeyboardProfiledata profile_;
  std::vector<config_store::KeyAssignmentEntry> keys_;
  config_store::KeyboardSystemStages system_;
  config_store::DefaultLightModes modes_;
  std::vector<std::wstring> customNames_;
  std::vector<std::wstring> macroNames_;
  int customEditMode_ = 1;

  // the keyboard (UI thread)
  keyboard::KeyboardMemory memory_;
  keyboard::SlotMap slots_{};
  keyboard::SlotMap colourSlots_{};
  mutable std::mutex copyLock_;  // the block copy: UI thread and event thread
  keyboard::SettingsBlock copy_{};
  bool blockRead_ = false;
  int activeProfile_ = 0;
  std::atomic<bool> changedOnKeyboard_{false};
  std::atomic<int> reportedState_{0};
  std::atomic<uint32_t> ignoredReports_{0};

  // engine (under PreviewLock())
  keyboard::engine::KeyboardEffects kb_;
  keyboard::engine::EffectRandom random_;
  int engineMode_ = -1;
  bool recordsPresent_ = false;
  keyboard::SlotMap streamSlots_{};  // copy of colourSlots_ for the light thread
  int streamSlotCount_ = 0;
  std::vector<uint8_t> streamFrame_;
  std::atomic<uint64_t> streamOffered_{0};

  // the stream worker (after the engine: it is stopped first)
  KeyboardStreamWorker stream_;

  // page
  bool darkShown_ = false;  // the light buttons show black (not the lighting tab)
  LightPanelAudioView audioView_;
  QPointer<controls::CDeviceProfileUI> profileBar_;
  bool profileBarReady_ = false;
  QPointer<dui::CControlUI> lightPanel_;
  std::array<QPointer<dui::COptionUI>, keyboard::kPollingOptions> pollingOptions_;
  std::array<QPointer<dui::COptionUI>, keyboard::kRepeatDelayOptions> repeatDelayOptions_;
  QPointer<dui::COptionUI> winLockOption_, wFlagOption_, key6Option_;
  QPointer<dui::CSliderUI> repeatSlider_;
  QPointer<dui::CLabelUI> repeatDelayLabel_;
  QPointer<dui::CEditUI> repeatField_;
};

}  // namespace devices
