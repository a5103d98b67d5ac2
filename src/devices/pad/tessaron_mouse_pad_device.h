#pragma once
// CTessaronMousePadDevice ("TessaronMousePadDevice"): the lit mouse pad
// (device type 3, cable only; 15 LEDs, no keys, no power display). It reads
// the pad's settings block, writes it from the profile, reports the pad's
// on-board profile to the main window and animates the page's picture of the
// pad, including the per-LED (area) effects that take single LEDs over.
//
// The pad's page ("XML\DeviceXml\mousepaddevice.xml") holds the picture's
// light buttons inside "mousepad_device_key_light", the profile bar
// "DeviceProfileItem" and the lighting panel "LightControlItem".
//
// Writing needs the pad's own bytes (direction, profile number, bytes
// 9-20): nothing is written before a read of the block succeeded.

#include <QPointer>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config_store/basic_profile_data.h"
#include "config_store/light_name_lists.h"
#include "controls/device_profile_ui.h"
#include "devices/base/tessaron_usb_device.h"
#include "devices/pad/pad_settings.h"
#include "panels/light/light_control_ui.h"

namespace devices {

// The pad reports its on-board profile to the main window (wParam = number).
inline constexpr dui::UINT WM_PAD_PROFILE_REPORT = 3328;
inline constexpr const char* kPadLightArea = "mousepad_device_key_light";
inline constexpr const char* kPadMacroNamesFile = "vorne_macro.config";

class CTessaronMousePadDevice : public CTessaronUSBDevice {
 public:
  static constexpr const char* kClassName = "TessaronMousePadDevice";

  CTessaronMousePadDevice();
  ~CTessaronMousePadDevice() override;

  QString GetClass() const override;

  // --- operations of the base -------------------------------------------------
  void InitControls() override;
  int SyncLightState() override;
  void OnAttached() override;
  void OnSyncRequest() override;
  int Commit() override;
  int ReloadFromProfile() override;
  void RefreshUi() override;
  // profile: the on-board profile (always 0); the other arguments are
  // ignored. 1 when the pad took the block; 0 when nothing was written (the
  // link is closed, no read of the block succeeded yet, or the mode has no
  // code in "default_light.json"); a failed write's result.
  int WriteSettingsBlock(int profile, int a, int b, int screenWidth, int screenHeight) override;
  void RefreshPreview() override;
  void SetProfilePaths() override;
  void SaveProfile() override;
  std::string GetProfileName() const override;
  void SetLightInfo(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) override;
  void LoadLightAndMacroNames() override;

  // --- the pad's own ----------------------------------------------------------
  virtual void InitDeviceControls();
  std::array<uint32_t, 4> GetLightInfo() const { return GetLightInfoWords(); }
  // Preview effects (preview lock held): wave, ripple on LED pairs, ripple
  // on single LEDs.
  virtual void StepEffectA();
  virtual void StepEffectB();
  virtual void StepEffectC();

  // Reads the active profile's block from the pad into the copy (the link
  // must be open; a failed read keeps the copy). RESULT_OK or the failure.
  int ReadSettingsBlock();

  int ProfileNumber() const { return profileNumber_; }
  pad::Block SettingsCopy() const;
  bool HasReadBlock() const { return blockRead_; }
  const config_store::DefaultLightModes& LightModes() const { return modes_; }
  const std::vector<std::wstring>& MacroNames() const { return macroNames_; }
  const std::vector<std::wstring>& CustomLightNames() const { return customNames_; }
  config_store::CBasicProfiledata& ProfileData() { return profile_; }
  controls::CDeviceProfileUI* ProfileBar() const { return profileBar_; }
  panels::CLightControlUI* LightPanel() const { return lightPanel_; }

 protected:
  uint32_t PreviewThreshold(int mode, int speed) const override;
  bool RunPreviewStep(int mode) override;
  bool IsStaticMode(int mode) const override;
  void AfterPreviewPass() override;
  bool NeedsEveryPass() const override;

 private:
  // The custom effect list: each entry's effect for the entry's time, in turn.
  void StepCustomList();
  void StartCustomEntry(size_t index, uint32_t nowMs);
  static void RunPadMode(int mode, effects::PreviewState& s, std::span<effects::LedEntry> frame, uint32_t& pass,
                         uint32_t nowMs);
  void ShowLightInPanel();
  // Sets the profile bar up once its controls exist; whether it is.
  bool EnsureProfileBar();

  config_store::CBasicProfiledata profile_;
  config_store::DefaultLightModes modes_;
  std::vector<std::wstring> macroNames_;
  std::vector<std::wstring> customNames_;
  QPointer<controls::CDeviceProfileUI> profileBar_;
  QPointer<panels::CLightControlUI> lightPanel_;
  bool profileBarReady_ = false;

  // Under the I/O of the UI thread only.
  int profileNumber_ = 0;
  bool blockRead_ = false;
  mutable std::mutex copyLock_;  // the copy is read by tests and the sync thread
  pad::Block copy_{};

  // Preview state of the pad's own (under the preview lock).
  uint32_t passCounter_ = 0;
  bool animatedRecords_ = false;
  std::vector<config_store::LightEffectStep> customSteps_;
  size_t customIndex_ = 0;
  uint32_t customStartMs_ = 0;
  uint32_t customPasses_ = 0;
  uint32_t customPassCounter_ = 0;
  bool customStarted_ = false;
  effects::PreviewState customState_;
};

}  // namespace devices
