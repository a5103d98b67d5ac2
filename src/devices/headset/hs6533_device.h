#pragma once
// CTessaronHS6533Device ("TessaronHS6533Device"): the headset's device object
// (device class 3, device type 7, 13 LEDs, no keys). Two halves:
//
// Audio: HeadsetAudio over the shared audio configuration library (started
// once in InitControls: pick the render and capture devices, probe every
// property with its neutral value, read); at attach the sound card is picked
// again (it can appear after the HID interface) and the library's
// microphone, monitoring and voice-changer state wins over the profile's.
// A profile switch or reset (Commit) sends the profile's audio state to the
// library. The panels "Voice6533ControlItem" and "MagicControlItem" are
// driven by HeadsetAudioUi, which the routing reaches through
// IHeadsetAudioOwner.
//
// Lighting: the lighting block (21 bytes at 64 x profile) is read from the
// headset before it is first written, so that bytes 9-20 go back as the
// headset gave them. The effect thread (the base's preview thread with this
// device's table: thresholds 8, 6, 4, 2, 1 by speed; modes 0 wave, 1 colour
// cycle, 2 breathing, 3 static, 4 blink, 6 chase with wheel colours, 7 chase
// over LED pairs, 8 and others off) steps the frame, plays the per-LED
// records over it and, while host lighting is on, hands every changed frame
// to the light writer thread, which sends the twelve stream reports. The
// stream keeps running while the window is hidden: the LEDs of the headset
// show it, not just the page.

#include <QPointer>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "config_store/headset_profile_data.h"
#include "config_store/profile_list.h"
#include "controls/device_profile_ui.h"
#include "devices/base/light_panel_audio_view.h"
#include "devices/base/tessaron_usb_device.h"
#include "devices/headset/headset_audio.h"
#include "devices/headset/headset_audio_owner.h"
#include "devices/headset/headset_audio_ui.h"
#include "devices/headset/headset_light_io.h"
#include "devices/headset/headset_lighting_block.h"
#include "panels/headset_audio/magic_control_ui.h"
#include "panels/headset_audio/voice6533_control_ui.h"
#include "panels/light/light_control_ui.h"

namespace headset {

// Messages to the main window.
inline constexpr dui::UINT WM_HEADSET_ACTIVE_PROFILE = 0x0D00;  // wParam = the headset's active profile
inline constexpr dui::UINT WM_HEADSET_POWER = 0x0D01;           // wParam = power byte 4

class CTessaronHS6533Device : public devices::CTessaronUSBDevice, public IHeadsetAudioOwner {
 public:
  static constexpr const char* kClassName = "TessaronHS6533Device";
  // Page controls.
  static constexpr const char* kPictureName = "hs6533_device_key_light";
  static constexpr const char* kProfileItem = "DeviceProfileItem";
  static constexpr const char* kLightItem = "LightControlItem";
  static constexpr const char* kVoiceItem = "MagicControlItem";
  static constexpr const char* kAudioItem = "Voice6533ControlItem";
  // The macro list in the profile folder.
  static constexpr const char* kMacroListFile = "vorne_macro.config";

  // Takes the program's audio library (AudioLibrary()).
  CTessaronHS6533Device();
  explicit CTessaronHS6533Device(std::shared_ptr<audio::CConfLib> library);
  ~CTessaronHS6533Device() override;

  QString GetClass() const override;
  // Sets up the profile bar once the page belongs to the window.
  void DoInit() override;

  // --- virtual operations ---------------------------------------------------
  void InitControls() override;
  int SyncLightState() override;
  void OnAttached() override;
  void OnSyncRequest() override;
  void ReadPowerStatus() override;
  int ReloadFromProfile() override;
  void RefreshUi() override;
  void LoadProfile() override;
  int Commit() override;
  int WriteSettingsBlock(int profile, int a, int b, int screenWidth, int screenHeight) override;
  void LoadLightAndMacroNames() override;
  void LightWaveLeds() override;
  void SetProfilePaths() override;
  std::string GetProfileName() const override;
  void SaveProfile() override;
  void SetLightInfo(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) override;

  // The slots every device class adds.
  virtual void InitDeviceControls();
  virtual std::array<uint32_t, 4> GetLightInfo() const { return GetLightInfoWords(); }
  // Wave (mode 0), chase over LED pairs (mode 7), chase with wheel colours
  // (mode 6). Preview lock held by the caller.
  virtual void StepEffectA();
  virtual void StepEffectB();
  virtual void StepEffectC();

  // --- audio ----------------------------------------------------------------
  HeadsetAudioUi* AudioUi() override;
  HeadsetAudio& Audio() { return audio_; }
  audio::CConfLib& Library() { return *library_; }
  // Whether the audio start-up ran (InitControls, once).
  bool AudioStarted() const { return audioStarted_; }

  // --- lighting -------------------------------------------------------------
  // The block as last read, with the panel's settings in it.
  LightingBlock StoredBlock() const { return block_; }
  bool BlockWasRead() const { return blockRead_; }
  // The mode map of the light configuration (device effect code per mode).
  const std::vector<int>& ModeMap() const { return modeCodes_; }
  const std::vector<std::wstring>& MacroNames() const { return macroNames_; }
  const std::vector<std::wstring>& CustomLightNames() const { return customLightNames_; }
  HeadsetLightWriter& LightWriter() { return writer_; }
  // Frames handed to the writer so far.
  uint64_t FramesSubmitted() const { return framesSubmitted_.load(); }

  config_store::CHs6533Profiledata& Profile() { return profile_; }

 protected:
  uint32_t PreviewThreshold(int mode, int speed) const override;
  bool RunPreviewStep(int mode) override;
  bool IsStaticMode(int mode) const override;
  void AfterPreviewPass() override;
  // A synchronised frame goes out on the light stream like the headset's own.
  void AfterSyncFrame() override;
  bool NeedsEveryPass() const override;
  // The headset shows the stream itself: only sleep stops it.
  bool PreviewInvisible() const override { return IsSuspended(); }

 private:
  void StartAudio();
  void SetUpProfileBar();
  // Reads the lighting block when it was not read yet (or force); false when
  // the headset did not answer.
  bool ReadBlock(bool force, int* activeProfile = nullptr);
  void ShowLightPanel();

  std::shared_ptr<audio::CConfLib> library_;
  config_store::CHs6533Profiledata profile_;
  config_store::ProfileList ownList_;  // used when the page has no profile bar
  HeadsetAudio audio_;
  HeadsetAudioUi audioUi_;
  bool audioStarted_ = false;
  bool audioPanelsBound_ = false;

  QPointer<controls::CDeviceProfileUI> profileBar_;
  bool profileBarReady_ = false;
  QPointer<panels::CLightControlUI> lightPanel_;
  QPointer<panels::CVoice6533ControlUI> audioPanel_;
  QPointer<panels::CMagicControlUI> voicePanel_;
  devices::LightPanelAudioView audioView_;

  // UI thread.
  LightingBlock block_{};
  bool blockRead_ = false;
  std::vector<int> modeCodes_;
  std::vector<std::wstring> modeNames_;
  std::vector<bool> modeVisible_;
  std::vector<std::wstring> macroNames_;
  std::vector<std::wstring> customLightNames_;
  int lastMode_ = -1;

  // Effect thread (under the preview lock).
  std::vector<effects::LedEntry> lastSent_;
  bool anyLedRecord_ = false;  // also read by NeedsEveryPass under the lock
  HeadsetLightWriter writer_;
  std::atomic<uint64_t> framesSubmitted_{0};
};

}  // namespace headset
