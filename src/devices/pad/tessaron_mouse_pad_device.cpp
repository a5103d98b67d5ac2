/*
 * Runs the mouse pad. It binds the page's light buttons and profile bar, loads the profile and
 * light config into the preview, and reads and writes the pad's settings block over the command
 * transport. A write sends the host copy, which keeps the pad's own bytes, so the block must have
 * been read first (OnAttached does this when the device is open). copyLock_ guards that copy, and
 * PreviewLock guards the preview state. The preview thread steps modes through RunPreviewStep,
 * runs custom entries on a separate PreviewState, and lays the per-LED records over each pass.
 */
#include "devices/pad/tessaron_mouse_pad_device.h"

#include <algorithm>

#include "config_store/json_file_util.h"
#include "config_store/light_record_words.h"
#include "config_store/text_util.h"
#include "controls/device_profile_ui.h"
#include "device_link/command_set.h"
#include "devices/effects/led_record_effects.h"
#include "devices/pad/pad_effects.h"
#include "panels/light/light_control_ui.h"
#include "platform/dui/messages.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/device_type.h"
#include "platform/sys/tick.h"

namespace devices {
namespace {

constexpr const char* kLightPrefix = "light_";
constexpr const char* kProfileBarName = "DeviceProfileItem";
constexpr int kLightLayoutKind = 3;  // the lighting panel's layout for a pad

// The number after "light_" in a button's name or user data; -1 when neither has it.
int LightIndexOf(const controls::CDeviceKeyButtonUI& button) {
  // The name is tried before the user data, and the first one that splits with the "light_" prefix
  // gives the index.
  for (const QString& text : {button.GetName(), button.GetUserData()}) {
    std::string prefix;
    int n = -1;
    if (config_store::SplitIndexedName(text.toStdString(), prefix, n) && prefix == kLightPrefix) return n;
  }
  return -1;
}

void CollectButtons(dui::CControlUI* root, std::vector<controls::CDeviceKeyButtonUI*>& out) {
  // The search goes depth-first through every child, so buttons inside other buttons are collected
  // as well.
  for (dui::CControlUI* child : root->GetChildControls()) {
    if (auto* button = dynamic_cast<controls::CDeviceKeyButtonUI*>(child)) out.push_back(button);
    CollectButtons(child, out);
  }
}

// Each array element gives one name, and a missing or non-string name gives an empty one, so
// positions stay matched to the list. A document that is not an object, or has no MacroInfo array,
// gives no names.
std::vector<std::wstring> ReadMacroNames(const Json::Value& doc) {
  std::vector<std::wstring> names;
  const Json::Value& list = doc.isObject() ? doc["MacroInfo"] : Json::Value::nullSingleton();
  if (!list.isArray()) return names;
  for (const Json::Value& m : list) {
    const Json::Value& name = m.isObject() ? m["MacroName"] : Json::Value::nullSingleton();
    names.push_back(name.isString() ? QString::fromStdString(name.asString()).toStdWString() : std::wstring());
  }
  return names;
}

}  // namespace

// The profile starts with no folder and index 0. InitDeviceControls fills them in.
CTessaronMousePadDevice::CTessaronMousePadDevice() : profile_(std::string_view{}, 0) {}

CTessaronMousePadDevice::~CTessaronMousePadDevice() {
  // The preview hooks use this class's members: stop the threads first.
  Remove();
}

QString CTessaronMousePadDevice::GetClass() const { return QString::fromLatin1(kClassName); }

// --- page ------------------------------------------------------------------------

void CTessaronMousePadDevice::InitControls() { InitDeviceControls(); }

void CTessaronMousePadDevice::InitDeviceControls() {
  // The profile needs its folder, light row, default path and index before any profile path is set
  // or loaded.
  profile_.SetDeviceFolder(GetDeviceName());
  profile_.SetLightConfigRow(GetDefaultLightIndex());
  profile_.SetDefaultProfilePath(DefaultProfilePath());
  profile_.SetDeviceIndex(0);

  if (dui::CControlUI* area = FindSubControl(QString::fromLatin1(kPadLightArea))) {
    std::vector<controls::CDeviceKeyButtonUI*> buttons;
    CollectButtons(area, buttons);
    for (controls::CDeviceKeyButtonUI* button : buttons) {
      const int n = LightIndexOf(*button);
      // Buttons without a light index are left unbound.
      if (n >= 0) BindLightButton(n, button);
    }
  } else {
    sys::DebugOutF("%s: no \"%s\" on the page", GetDeviceName().c_str(), kPadLightArea);
  }
  profileBar_ = dynamic_cast<controls::CDeviceProfileUI*>(FindSubControl(QString::fromLatin1(kProfileBarName)));
  lightPanel_ = dynamic_cast<panels::CLightControlUI*>(FindSubControl(QString::fromLatin1(panels::CLightControlUI::kItemName)));
  // The bar may not have built its controls yet. EnsureProfileBar is tried again from
  // SetProfilePaths and RefreshUi.
  profileBarReady_ = false;
  EnsureProfileBar();
  if (lightPanel_) lightPanel_->SetLayoutKind(kLightLayoutKind);
}

bool CTessaronMousePadDevice::EnsureProfileBar() {
  // The bar is set up only once. Until its combo exists, each call returns false and changes
  // nothing.
  if (profileBarReady_) return true;
  // The bar builds its controls when the page joins the window.
  if (!profileBar_ || !profileBar_->FindSubControl(QString::fromLatin1(controls::CDeviceProfileUI::kComboName))) {
    return false;
  }
  profileBar_->SetDeviceType(sys::DEVICE_MOUSE_PAD);
  profileBar_->SetFolders(ProfileFolder(), DefaultProfilePath());
  profileBar_->InitProfiles();
  profileBar_->SelectTab(1);
  profileBarReady_ = true;
  return true;
}

// --- profile -------------------------------------------------------------------------

void CTessaronMousePadDevice::SetProfilePaths() {
  EnsureProfileBar();
  const std::filesystem::path folder = ProfileFolder();
  // With no profile folder, both paths keep their earlier values.
  if (folder.empty()) return;
  const std::string name = GetProfileName();
  // An empty profile name keeps the earlier profile path, but the light config path is still set.
  if (!name.empty()) profile_.SetProfilePath(folder / (name + ".Json"));
  profile_.SetLightConfigPath(folder / (GetLightConfigName() + ".config"));
}

std::string CTessaronMousePadDevice::GetProfileName() const {
  if (!profileBar_) return {};
  return profileBar_->GetCurrentProfileId().toStdString();
}

void CTessaronMousePadDevice::SaveProfile() {
  if (!profile_.SaveProfile()) sys::DebugOutF("%s: the profile could not be saved", GetDeviceName().c_str());
}

void CTessaronMousePadDevice::SetLightInfo(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  // The words go both to the USB device and to the profile's light section. SyncLightState later
  // reads them from the profile.
  CTessaronUSBDevice::SetLightInfo(w0, w1, w2, w3);
  profile_.SetLightSection(config_store::LightSettingFromWords({w0, w1, w2, w3}));
}

int CTessaronMousePadDevice::ReloadFromProfile() {
  SetProfilePaths();
  // The load runs only when a path is set. The light state is synced either way, and the result is
  // always 1.
  if (!profile_.GetProfilePath().empty()) profile_.LoadProfile(profile_.GetProfilePath());
  SyncLightState();
  return 1;
}

int CTessaronMousePadDevice::SyncLightState() {
  // Brightness and speed above 4 are cut to 4 before anything else sees them. The clamped words go
  // back to the USB device but not to the profile.
  config_store::LightSetting light = profile_.GetLightSection();
  light.light = pad::ClampLevel(light.light);
  light.speed = pad::ClampLevel(light.speed);
  CTessaronUSBDevice::SetLightInfo(config_store::LightSettingToWords(light)[0],
                                   config_store::LightSettingToWords(light)[1],
                                   config_store::LightSettingToWords(light)[2],
                                   config_store::LightSettingToWords(light)[3]);
  {
    std::lock_guard lock(copyLock_);
    pad::ApplyLightToCopy(copy_, light);
  }
  std::vector<config_store::LightSetting> records = profile_.GetLightList();
  // The record list is padded or cut to the LED count.
  records.resize(static_cast<size_t>(GetLedCount()));
  // The effect steps are read after the light config is loaded.
  if (!profile_.GetLightConfigPath().empty()) profile_.LoadLightConfig(profile_.GetLightConfigPath());
  std::vector<config_store::LightEffectStep> steps = profile_.GetLightEffectSteps();
  {
    std::lock_guard lock(PreviewLock());
    effects::PreviewState& s = Engine();
    // The mode is compared before TakeSettings overwrites it.
    const bool modeChanged = s.mode != light.selectItem;
    // The preview follows the panel's direction (the pad keeps its own).
    effects::TakeSettings(s, light);
    // Only a real mode change reseeds the ripple and resets its pass counter, so a resync in the
    // same mode does not restart it.
    if (modeChanged) {
      pad::SeedEffectBuffers(s);
      passCounter_ = 0;
    }
    effects::PreviewLeds& leds = Leds();
    // Only as many records are copied as both lists hold. The timers then restart from the current
    // tick.
    std::copy_n(records.begin(), std::min(records.size(), leds.records.size()), leds.records.begin());
    effects::RestartLedRecords(leds.records, leds.states, sys::GetTickCount());
    animatedRecords_ = effects::AnyLedRecordAnimates(leds.records);
    customSteps_ = std::move(steps);
    // The custom list starts again from entry 0 on the next custom pass.
    customStarted_ = false;
  }
  // Wakes the preview with everything in place.
  SetPreviewEffect(light.selectItem, light.light, light.speed, light.fx, light.multiColor != 0,
                   {light.red, light.green, light.blue});
  return 1;
}

void CTessaronMousePadDevice::LoadLightAndMacroNames() {
  config_store::JsonFileUtil json;
  const std::filesystem::path folder = ProfileFolder();
  // No profile folder means no macro names.
  macroNames_ = folder.empty() ? std::vector<std::wstring>{} : ReadMacroNames(json.ParseJsonFile(folder / kPadMacroNamesFile));
  // The mode codes come from the default light file at this device's light row. The panel gets 4
  // as the highest level.
  modes_ = config_store::ReadDefaultLightModes(json.ParseJsonFile(DefaultDataFolder() / "default_light.json"),
                                               GetDefaultLightIndex());
  customNames_ = config_store::ReadCustomLightNames(profile_.GetLightConfig(), GetDefaultLightIndex());
  if (lightPanel_) lightPanel_->FillModeList(modes_.names, modes_.visible, pad::kMaxLevel, pad::kMaxLevel);
}

void CTessaronMousePadDevice::ShowLightInPanel() {
  if (lightPanel_) lightPanel_->ShowLightSetting(config_store::LightSettingFromWords(GetLightInfoWords()));
}

void CTessaronMousePadDevice::RefreshUi() {
  EnsureProfileBar();
  LoadLightAndMacroNames();
  ShowLightInPanel();
}

int CTessaronMousePadDevice::Commit() {
  // A closed device returns RESULT_NOT_DONE and changes nothing.
  if (!IsOpen()) return devlink::RESULT_NOT_DONE;
  ReloadFromProfile();
  RefreshUi();
  // The profile just chosen is the pad's light now.
  WriteSettingsBlock(0, 0, 1, 0, 0);
  return devlink::RESULT_OK;
}

// --- the pad's memory ------------------------------------------------------------------

pad::Block CTessaronMousePadDevice::SettingsCopy() const {
  std::lock_guard lock(copyLock_);
  return copy_;
}

int CTessaronMousePadDevice::ReadSettingsBlock() {
  devlink::CCommandTransport& t = Transport();
  // Effect hold is turned off even when the device is closed.
  t.SetEffectHold(false);
  if (!IsOpen()) return devlink::RESULT_NOT_DONE;
  uint8_t profile = 0;
  // The profile number comes first, because it picks the block address. For example, profile 2 is
  // read at 56.
  int r = devlink::ReadMemory(t, &profile, 1, pad::kProfileAddress);
  if (r != devlink::RESULT_OK) {
    sys::DebugOutF("%s: the profile number could not be read (%d)", GetDeviceName().c_str(), r);
    return r;
  }
  std::array<uint8_t, pad::kReadSize> block{};
  r = devlink::ReadMemory(t, block.data(), static_cast<uint32_t>(block.size()), uint32_t{profile} * pad::kReadStride);
  if (r != devlink::RESULT_OK) {
    sys::DebugOutF("%s: the settings block could not be read (%d)", GetDeviceName().c_str(), r);
    return r;
  }
  // The mode codes are needed to translate byte 1.
  if (modes_.codes.empty()) LoadLightAndMacroNames();
  const pad::ReadBack back = pad::TranslateReadBack(block, modes_);
  {
    std::lock_guard lock(copyLock_);
    // The whole copy is replaced, including direction and bytes 9-20, which writes send back
    // unchanged.
    copy_ = back.copy;
  }
  profileNumber_ = profile;
  blockRead_ = true;
  {
    std::lock_guard lock(PreviewLock());
    // Only the speed from the pad reaches the preview.
    Engine().speed = back.speed;
  }
  WakePreview();
  return devlink::RESULT_OK;
}

int CTessaronMousePadDevice::WriteSettingsBlock(int profile, int a, int b, int screenWidth, int screenHeight) {
  (void)a, (void)b, (void)screenWidth, (void)screenHeight;
  // A closed device, a block never read, or a mode with no code all return 0 and send nothing.
  if (!IsOpen()) return 0;
  if (!blockRead_) {
    // Without the pad's own bytes the write would send zeros for them.
    sys::DebugOutF("%s: the settings block was never read; nothing written", GetDeviceName().c_str());
    return 0;
  }
  if (modes_.codes.empty()) LoadLightAndMacroNames();
  const std::optional<pad::Block> block = pad::BuildWriteBlock(SettingsCopy(), modes_);
  if (!block) {
    sys::DebugOutF("%s: light mode %d has no code in default_light.json; nothing written", GetDeviceName().c_str(),
                   int{SettingsCopy()[pad::kByteMode]});
    return 0;
  }
  devlink::CCommandTransport& t = Transport();
  int r = devlink::ConfigBegin(t);
  // A failed ConfigBegin returns before anything is written.
  if (r != devlink::RESULT_OK) return r;
  // Profile p is written at p x 64, with a negative profile written as 0. For example, profile 1
  // goes to address 64.
  r = devlink::WriteMemory(t, block->data(), static_cast<uint32_t>(block->size()),
                           static_cast<uint32_t>(std::max(profile, 0)) * pad::kWriteStride);
  // ConfigEnd runs after every write attempt. A write error is reported before an end error.
  const int end = devlink::ConfigEnd(t);
  if (r != devlink::RESULT_OK) {
    sys::DebugOutF("%s: the settings block was not written (%d)", GetDeviceName().c_str(), r);
    return r;
  }
  return end == devlink::RESULT_OK ? devlink::RESULT_OK : end;
}

// --- life ------------------------------------------------------------------------------

void CTessaronMousePadDevice::OnAttached() {
  if (IsOpen()) {
    devlink::CCommandTransport& t = Transport();
    // The info block is read inside its own ConfigBegin/ConfigEnd pair.
    devlink::ConfigBegin(t);
    uint8_t info[devlink::kInfoBlockSize] = {};
    devlink::ReadInfo(t, info);
    devlink::ConfigEnd(t);
    // The pad's own bytes first, so that a write after attach has them.
    ReadSettingsBlock();
  }
  // ReloadFromProfile then puts the profile's light over bytes 1-3 and 5-8 of the copy just read.
  // The pad's direction and bytes 9-20 stay as read.
  ReloadFromProfile();
  RefreshUi();
  // The light thread starts last, after the copy, profile and panel are in place.
  StartLightThread();
}

void CTessaronMousePadDevice::OnSyncRequest() {
  // A failed read posts nothing.
  if (ReadSettingsBlock() != devlink::RESULT_OK) return;
  sys::DebugOutF("%s: on-board profile %d reported to the main window", GetDeviceName().c_str(), profileNumber_);
  // The on-board profile number travels in WPARAM.
  if (GetMainWindow()) dui::PostMessage(GetMainWindow(), WM_PAD_PROFILE_REPORT, static_cast<dui::WPARAM>(profileNumber_), 0);
}

void CTessaronMousePadDevice::RefreshPreview() { CTessaronUSBDevice::RefreshPreview(); }

// --- preview ------------------------------------------------------------------------------

uint32_t CTessaronMousePadDevice::PreviewThreshold(int mode, int speed) const {
  // The custom list keeps its own time per entry.
  if (pad::IsCustomMode(mode)) return 1;
  return pad::StepThreshold(mode, speed);
}

// Plays one custom entry's mode on its own state, pass counter and frame. Unknown modes and Off
// draw the frame dark.
void CTessaronMousePadDevice::RunPadMode(int mode, effects::PreviewState& s, std::span<effects::LedEntry> frame,
                                         uint32_t& pass, uint32_t nowMs) {
  switch (mode) {
    case pad::kModeWave: pad::StepWave(s, frame); break;
    case pad::kModeColorCycle: effects::StepColorCycle(s, frame); break;
    case pad::kModeBreathing: effects::StepBreathCycle(s, frame); break;
    case pad::kModeStatic: effects::StepStatic(s, frame); break;
    case pad::kModeBlink: effects::StepBlinkCycle(s, frame, nowMs); break;
    case pad::kModeRippleSingles: pad::StepRippleSingles(s, frame, pass); break;
    case pad::kModeRipplePairs: pad::StepRipplePairs(s, frame, pass); break;
    default: effects::StepOff(frame); break;
  }
}

// Ripple on single LEDs is StepEffectC, and ripple on pairs is StepEffectB. Every custom or
// unknown mode plays the list.
bool CTessaronMousePadDevice::RunPreviewStep(int mode) {
  switch (mode) {
    case pad::kModeWave: StepEffectA(); return true;
    case pad::kModeColorCycle: StepColorCycle(); return true;
    case pad::kModeBreathing: StepBreathCycle(); return true;
    case pad::kModeStatic: StepStatic(); return true;
    case pad::kModeBlink: StepBlinkCycle(); return true;
    case pad::kModeRippleSingles: StepEffectC(); return true;
    case pad::kModeRipplePairs: StepEffectB(); return true;
    case pad::kModeOff: StepOff(); return true;
    default: StepCustomList(); return true;
  }
}

bool CTessaronMousePadDevice::IsStaticMode(int mode) const {
  // The custom list counts as static only when it has no steps.
  if (pad::IsCustomMode(mode)) return customSteps_.empty();
  return mode == pad::kModeStatic || mode == pad::kModeOff;
}

void CTessaronMousePadDevice::StepEffectA() { pad::StepWave(Engine(), Leds().frame); }
// Both ripples share passCounter_, which SyncLightState resets on a mode change.
void CTessaronMousePadDevice::StepEffectB() { pad::StepRipplePairs(Engine(), Leds().frame, passCounter_); }
void CTessaronMousePadDevice::StepEffectC() { pad::StepRippleSingles(Engine(), Leds().frame, passCounter_); }

// index must be below customSteps_.size(). Each entry gets a fresh, seeded state, so nothing
// carries over from the entry before. Its speed and brightness are cut to 4, and the blink clock
// starts at nowMs.
void CTessaronMousePadDevice::StartCustomEntry(size_t index, uint32_t nowMs) {
  customIndex_ = index;
  customStartMs_ = nowMs;
  customPasses_ = 0;
  customPassCounter_ = 0;
  const config_store::LightEffectStep& e = customSteps_[index];
  customState_ = effects::PreviewState{};
  customState_.mode = e.mode;
  customState_.brightnessLevel = pad::ClampLevel(e.brightness);
  customState_.speed = pad::ClampLevel(e.speed);
  customState_.direction = e.direction;
  customState_.colorful = e.multiColor ? 1 : 0;
  customState_.color = {e.red, e.green, e.blue};
  pad::SeedEffectBuffers(customState_);
  customState_.lastBlinkMs = nowMs;
  customStarted_ = true;
}

void CTessaronMousePadDevice::StepCustomList() {
  std::vector<effects::LedEntry>& frame = Leds().frame;
  // An empty list draws the frame dark.
  if (customSteps_.empty()) {
    effects::StepOff(frame);
    return;
  }
  const uint32_t now = PassNowMs();
  // At most one entry is passed per call. An entry with time 0 plays for one pass, then gives way
  // on the next.
  if (!customStarted_ || customIndex_ >= customSteps_.size()) {
    StartCustomEntry(0, now);
  } else if (now - customStartMs_ >= customSteps_[customIndex_].time) {
    StartCustomEntry((customIndex_ + 1) % customSteps_.size(), now);
  }
  // An entry's effect runs at its own speed; one naming the list itself is dark.
  const int mode = customState_.mode;
  // An entry naming the custom list itself draws dark rather than nesting the list.
  if (pad::IsCustomMode(mode)) {
    effects::StepOff(frame);
    return;
  }
  // An entry draws on its first pass and then on every threshold-th pass. At speed 3 the threshold
  // is 2, so it draws on passes 0, 2, 4 and so on.
  if (customPasses_++ % pad::StepThreshold(mode, customState_.speed) != 0) return;
  RunPadMode(mode, customState_, frame, customPassCounter_, now);
}

void CTessaronMousePadDevice::AfterPreviewPass() {
  effects::PreviewLeds& leds = Leds();
  // The per-LED records are drawn over the frame after each pass.
  effects::RunLedRecords(leds.records, leds.states, leds.frame, PassNowMs());
}

// Every pass is needed only while some LED record animates.
bool CTessaronMousePadDevice::NeedsEveryPass() const { return animatedRecords_; }

}  // namespace devices
