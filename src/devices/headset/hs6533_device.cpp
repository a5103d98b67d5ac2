/*
 * Drives the headset: the page's profile bar, light panel and audio panels, a profile store, an
 * audio engine over a shared library, and a light writer thread. On attach, the sound card is
 * picked again, the lighting block is read from the headset, the profile is reloaded, and then the
 * writer and effect thread start. Profile changes go through SetProfilePaths, LoadProfile and
 * SyncLightState, which push the light section into the base's light words, the stored block and
 * the preview LED records. The effect thread steps frames under the preview lock and hands each
 * changed frame to the writer while host lighting is on.
 */
#include "devices/headset/hs6533_device.h"

#include <algorithm>

#include "config_store/device_folders.h"
#include "config_store/json_file_util.h"
#include "config_store/light_name_lists.h"
#include "config_store/light_record_words.h"
#include "config_store/text_util.h"
#include "device_link/command_set.h"
#include "devices/headset/headset_audio_library.h"
#include "devices/headset/headset_effects.h"
#include "devices/keyboard/engine/keyboard_engine.h"
#include "platform/dui/combo.h"
#include "platform/dui/list.h"
#include "platform/dui/messages.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/device_type.h"
#include "platform/sys/tick.h"

namespace headset {
namespace {

// The panel's sliders run over the levels 0-4.
constexpr int kLevelMax = 4;
constexpr uint32_t kPowerBytes = 6;

// The profile's selectItem is the panel mode, light is the brightness, and fx is the direction.
HeadsetLightState StateOf(const config_store::LightSetting& light) {
  return {light.selectItem, light.light, light.speed, light.fx, light.multiColor,
          {light.red, light.green, light.blue}};
}

}  // namespace

CTessaronHS6533Device::CTessaronHS6533Device() : CTessaronHS6533Device(AudioLibrary()) {}

// audio_ takes *library_ and profile_, and audioUi_ takes audio_. Each is declared above its user,
// so it is built before the user needs it.
CTessaronHS6533Device::CTessaronHS6533Device(std::shared_ptr<audio::CConfLib> library)
    : library_(std::move(library)),
      audio_(*library_, profile_),
      audioUi_(audio_, [](const char* key) { sys::DebugOutF("headset: message %s", key); }),
      writer_(TransportLightSender(Transport())) {}

CTessaronHS6533Device::~CTessaronHS6533Device() {
  // The preview thread calls this class's hooks: it stops before they go.
  Remove();
  // The writer is stopped only after Remove, because preview passes submit frames to it.
  writer_.Stop();
}

QString CTessaronHS6533Device::GetClass() const { return QString::fromLatin1(kClassName); }

// --- set-up ------------------------------------------------------------------------

void CTessaronHS6533Device::InitControls() {
  // The base controls come first, then this page's controls, and audio start-up runs last.
  CTessaronUSBDevice::InitControls();
  InitDeviceControls();
  StartAudio();
}

void CTessaronHS6533Device::InitDeviceControls() {
  profile_.SetDefaultProfilePath(DefaultProfilePath());
  profile_.SetDeviceIndex(0);
  // Without a layout name, no panels are looked up, so AudioUi returns null and ShowLightPanel
  // does nothing.
  if (GetLayoutName().isEmpty()) return;
  if (!FindSubControl(QString::fromLatin1(kPictureName))) {
    sys::DebugOutF("%s: no \"%s\" on the page", GetDeviceName().c_str(), kPictureName);
  }
  // dynamic_cast yields null when the control is missing or of another type. Every later use
  // checks for that.
  profileBar_ = dynamic_cast<controls::CDeviceProfileUI*>(FindSubControl(QString::fromLatin1(kProfileItem)));
  SetUpProfileBar();
  lightPanel_ = dynamic_cast<panels::CLightControlUI*>(FindSubControl(QString::fromLatin1(kLightItem)));
  if (lightPanel_) {
    lightPanel_->SetLayoutKind(GetDeviceType());
    audioView_.Bind(lightPanel_);
    SetAudioLightView(&audioView_);
  }
  audioPanel_ = dynamic_cast<panels::CVoice6533ControlUI*>(FindSubControl(QString::fromLatin1(kAudioItem)));
  voicePanel_ = dynamic_cast<panels::CMagicControlUI*>(FindSubControl(QString::fromLatin1(kVoiceItem)));
  audioUi_.Bind(audioPanel_, voicePanel_);
  // AudioUi hands out audioUi_ only when at least one audio panel was found.
  audioPanelsBound_ = audioPanel_ || voicePanel_;
  SetFunctionTab(1);
}

void CTessaronHS6533Device::DoInit() {
  CTessaronUSBDevice::DoInit();
  // The bar may only get its combo once the page belongs to the window, so set-up is tried again
  // here.
  SetUpProfileBar();
}

void CTessaronHS6533Device::SetUpProfileBar() {
  // The bar has its controls once it belongs to the window.
  if (!profileBar_ || profileBarReady_ || !profileBar_->FindSubControl(controls::CDeviceProfileUI::kComboName)) return;
  // Set-up runs at most once, even though both InitDeviceControls and DoInit call it.
  profileBarReady_ = true;
  profileBar_->SetDeviceType(GetDeviceType());
  profileBar_->SetFolders(ProfileFolder(), DefaultProfilePath());
  profileBar_->InitProfiles();
  profileBar_->SelectTab(GetFunctionTab());
}

void CTessaronHS6533Device::StartAudio() {
  if (audioStarted_) return;
  audioStarted_ = true;
  audio_.StartUp();
}

HeadsetAudioUi* CTessaronHS6533Device::AudioUi() { return audioPanelsBound_ ? &audioUi_ : nullptr; }

// --- profile -----------------------------------------------------------------------

void CTessaronHS6533Device::SetProfilePaths() {
  std::filesystem::path path;
  // The bar's path is used only after its set-up. Otherwise the path stays empty and the list on
  // disk is used.
  if (profileBar_ && profileBarReady_) path = profileBar_->GetCurrentProfilePath();
  if (path.empty()) {
    // No bar on the page (or it has not chosen yet): the list on disk says.
    ownList_.SetDeviceType(GetDeviceType());
    ownList_.SetFolders(ProfileFolder(), DefaultProfilePath());
    // A negative index leaves the list's selection as loaded.
    const int index = ownList_.Load();
    if (index >= 0) ownList_.Select(index);
    path = ownList_.GetCurrentProfilePath();
  }
  profile_.SetDefaultProfilePath(DefaultProfilePath());
  profile_.SetProfilePath(path);
  // This is the same light configuration path that LoadLightAndMacroNames reads.
  profile_.SetLightConfigPath(ProfileFolder() /
                              (GetLightConfigName() + std::string(config_store::kLightConfigExtension)));
}

std::string CTessaronHS6533Device::GetProfileName() const {
  // With a bar, its profile id is used even before set-up. Otherwise the name is the path's stem,
  // so ".../Game.cfg" gives "Game".
  if (profileBar_) return profileBar_->GetCurrentProfileId().toStdString();
  return profile_.GetProfilePath().stem().string();
}

void CTessaronHS6533Device::SaveProfile() { profile_.SaveProfile(); }

void CTessaronHS6533Device::SetLightInfo(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  CTessaronUSBDevice::SetLightInfo(w0, w1, w2, w3);
  // The base's new light words are written back into the profile's light section, so the profile
  // follows the panel.
  profile_.SetLightSection(config_store::LightSettingFromWords(GetLightInfoWords()));
}

int CTessaronHS6533Device::SyncLightState() {
  // Sets the base's words, the stored block's bytes 1-8 and the preview's LED records from the
  // profile, then restarts the preview effect.
  const config_store::LightSetting light = profile_.GetLightSection();
  const std::array<uint32_t, 4> words = config_store::LightSettingToWords(light);
  CTessaronUSBDevice::SetLightInfo(words[0], words[1], words[2], words[3]);
  const HeadsetLightState state = StateOf(light);
  StoreLightState(block_, state);
  std::vector<effects::LedRecord> records = profile_.GetLightList();
  {
    std::lock_guard lock(PreviewLock());
    std::vector<effects::LedRecord>& mine = Leds().records;
    // The preview's slot count is fixed. With 13 slots and 5 records, slots 5-12 are emptied, and
    // records beyond the slot count are dropped.
    for (size_t i = 0; i < mine.size(); ++i) mine[i] = i < records.size() ? records[i] : effects::LedRecord{};
    keyboard::engine::RestartLedRecords(Leds().states, sys::GetTickCount());
    anyLedRecord_ = keyboard::engine::AnyLedRecordPresent(mine);
    // Effect buffers are reset only when the mode changes, so a new colour or brightness keeps the
    // running effect in phase.
    if (lastMode_ != state.mode) ResetEffectBuffers();
    lastSent_.clear();  // the headset gets the next frame whatever it shows
  }
  lastMode_ = state.mode;
  SetPreviewEffect(state.mode, state.brightness, state.speed, state.direction, state.colorful != 0, state.color);
  return 1;
}

int CTessaronHS6533Device::ReloadFromProfile() {
  SetProfilePaths();
  profile_.LoadProfile(profile_.GetProfilePath());
  // SyncLightState must follow LoadProfile, because it reads the freshly loaded light section.
  SyncLightState();
  audio_.LoadFromProfile();
  return 1;
}

void CTessaronHS6533Device::LoadProfile() {
  SetProfilePaths();
  profile_.LoadProfile(profile_.GetProfilePath());
  SyncLightState();
  audio_.LoadFromProfile();
  // Unlike ReloadFromProfile, this also saves, sends the audio state to the library and refreshes
  // the page.
  SaveProfile();
  // What the page is about to show is what the headset gets.
  audio_.ApplyToLibrary();
  RefreshUi();
}

int CTessaronHS6533Device::Commit() {
  // When the device is closed, the profile is not reloaded and nothing is written.
  if (!IsOpen()) return devlink::RESULT_NOT_DONE;
  ReloadFromProfile();
  audio_.ApplyToLibrary();
  // Profile 0 is written; the other arguments are ignored by WriteSettingsBlock.
  WriteSettingsBlock(0, 0, 0, 0, 0);
  RefreshUi();
  return devlink::RESULT_OK;
}

// --- names and panels --------------------------------------------------------------

void CTessaronHS6533Device::LoadLightAndMacroNames() {
  config_store::JsonFileUtil json;
  // The list is cleared first, so a missing or malformed file leaves it empty. Entries without a
  // string name become empty strings, which keeps every position.
  macroNames_.clear();
  const Json::Value macros = json.ParseJsonFile(ProfileFolder() / kMacroListFile);
  if (macros.isObject() && macros["MacroInfo"].isArray()) {
    for (const Json::Value& m : macros["MacroInfo"]) {
      const Json::Value& name = m.isObject() ? m["MacroName"] : Json::Value::nullSingleton();
      macroNames_.push_back(name.isString() ? config_store::Utf8ToWide(name.asString()) : std::wstring());
    }
  }
  const Json::Value defaults =
      json.ParseJsonFile(DefaultDataFolder() / std::string(config_store::kDefaultLightFileName));
  const config_store::DefaultLightModes modes = config_store::ReadDefaultLightModes(defaults, GetDefaultLightIndex());
  // modeCodes_ is the mode map that ReadBlock and WriteSettingsBlock use to translate between
  // panel modes and device effect codes.
  modeCodes_ = modes.codes;
  modeNames_ = modes.names;
  modeVisible_ = modes.visible;
  const Json::Value& lightConfig = profile_.LoadLightConfig(
      ProfileFolder() / (GetLightConfigName() + std::string(config_store::kLightConfigExtension)));
  customLightNames_ = config_store::ReadCustomLightNames(lightConfig, GetDefaultLightIndex());
}

void CTessaronHS6533Device::ShowLightPanel() {
  if (!lightPanel_) return;
  lightPanel_->FillModeList(modeNames_, modeVisible_, kLevelMax, kLevelMax);
  if (auto* custom = lightPanel_->ChildAs<dui::CComboUI>(panels::CLightControlUI::kCustomCombo)) {
    // The combo is emptied before refilling, so repeated RefreshUi calls do not duplicate names.
    custom->RemoveAll();
    for (const std::wstring& name : customLightNames_) {
      auto* item = new dui::CListLabelElementUI();
      item->SetFixedHeight(panels::CLightControlUI::kModeItemHeight);
      item->SetText(QString::fromStdWString(name));  // a user's name: shown as it is
      item->SetUserData(QString::fromStdWString(name));
      custom->Add(item);
    }
  }
  // The panel shows the base's current light words, which SyncLightState and SetLightInfo keep
  // equal to the profile's section.
  lightPanel_->ShowLightSetting(config_store::LightSettingFromWords(GetLightInfoWords()));
}

void CTessaronHS6533Device::RefreshUi() {
  LoadLightAndMacroNames();
  ShowLightPanel();
  audioUi_.Show();
}

// --- the headset -------------------------------------------------------------------

bool CTessaronHS6533Device::ReadBlock(bool force, int* activeProfile) {
  // A cached block is reused unless force is set.
  if (blockRead_ && !force) return true;
  if (!IsOpen()) return false;
  // The mode map is loaded on demand. The current panel mode is passed as the fallback for an
  // effect code that is not in the map.
  if (modeCodes_.empty()) LoadLightAndMacroNames();
  LightingBlock read{};
  int profile = 0;
  const int rc = ReadLightingBlock(Transport(), modeCodes_, LightStateOf(block_).mode, &read, &profile);
  // On failure, block_ and blockRead_ are left as they were.
  if (rc != devlink::RESULT_OK) {
    sys::DebugOutF("headset: the lighting block could not be read (%d)", rc);
    return false;
  }
  // The whole block is replaced, panel bytes included. In OnAttached, ReloadFromProfile then puts
  // the profile's settings back into bytes 1-8.
  block_ = read;
  blockRead_ = true;
  if (activeProfile) *activeProfile = profile;
  return true;
}

void CTessaronHS6533Device::OnAttached() {
  // The sound card can turn up after the HID interface: look for it again,
  // preferring the card of this very headset.
  const std::string usb = UsbDeviceOfHidPath(GetBoundSlot().path);
  // An empty USB path leaves the library's preferred device as it was.
  if (!usb.empty()) library_->SetPreferredUsbDevice(usb);
  const bool hadRender = audio_.Render().present;
  // A probe runs only when the pick succeeds and no render device was present before.
  if (audio_.PickDevices() && !hadRender) audio_.Probe();
  // Bytes 9-20 of the block are the headset's own: read them before any write.
  ReadBlock(true);
  ReloadFromProfile();
  audio_.ReadLibraryState();
  RefreshUi();
  // The writer starts before the effect thread that submits frames to it.
  writer_.Start();
  StartLightThread();
}

void CTessaronHS6533Device::OnSyncRequest() {
  int active = 0;
  // If the read fails, no message is posted.
  if (!ReadBlock(true, &active)) return;
  // The block now holds what the headset shows.
  dui::PostMessage(GetMainWindow(), WM_HEADSET_ACTIVE_PROFILE, static_cast<dui::WPARAM>(active), 0);
}

void CTessaronHS6533Device::ReadPowerStatus() {
  if (!IsOpen()) return;
  uint8_t power[kPowerBytes] = {};
  if (devlink::ReadPower(Transport(), power, kPowerBytes, 0) != devlink::RESULT_OK) return;
  // Byte 3 is overwritten with the receiver flag before the power control sees the data.
  power[3] = IsOnReceiver() ? 1 : 0;
  if (panels::CMpDevicePowerUI* control = GetPowerControl()) control->SetPowerData(power, kPowerBytes);
  dui::PostMessage(GetMainWindow(), WM_HEADSET_POWER, power[4], 0);
}

int CTessaronHS6533Device::WriteSettingsBlock(int profile, int a, int b, int screenWidth, int screenHeight) {
  (void)a, (void)b, (void)screenWidth, (void)screenHeight;
  if (!IsOpen()) return devlink::RESULT_NOT_DONE;
  // The panel settings are taken before ReadBlock overwrites block_, then put back. For example,
  // panel mode 3 survives even when the headset reports another mode.
  const HeadsetLightState state = LightStateOf(block_);
  if (!blockRead_) {
    // Never send bytes 9-20 that did not come from the headset.
    if (!ReadBlock(false)) return devlink::RESULT_NOT_DONE;
    StoreLightState(block_, state);
  }
  // The map is loaded on demand, as in ReadBlock.
  if (modeCodes_.empty()) LoadLightAndMacroNames();
  return WriteLightingBlock(Transport(), block_, modeCodes_, profile);
}

// --- effects (preview lock held) -------------------------------------------------------

void CTessaronHS6533Device::LightWaveLeds() { effects::LightWaveLeds(Engine(), kHeadsetLeds); }

// A is the wave, B the chase over LED pairs, and C the chase with wheel colours.
void CTessaronHS6533Device::StepEffectA() { StepWave(Engine(), Leds().frame); }
void CTessaronHS6533Device::StepEffectB() { StepChasePairs(Engine(), Leds().frame); }
void CTessaronHS6533Device::StepEffectC() { StepChaseWheel(Engine(), Leds().frame); }

uint32_t CTessaronHS6533Device::PreviewThreshold(int mode, int speed) const {
  // Speed is clamped before the byte cast: -1 becomes 0 and 9 becomes 4.
  return StepThreshold(static_cast<uint8_t>(mode), static_cast<uint8_t>(std::clamp(speed, 0, 4)));
}

bool CTessaronHS6533Device::RunPreviewStep(int mode) {
  // Modes 5, 8 and above, and negative modes all fall to StepOff.
  switch (mode) {
    case 0: StepEffectA(); break;
    case 1: StepColorCycle(); break;
    case 2: StepBreathCycle(); break;
    case 3: StepStatic(); break;
    case 4: StepBlinkCycle(); break;
    case 6: StepEffectC(); break;
    case 7: StepEffectB(); break;
    default: StepOff(); break;
  }
  return true;
}

// Modes 3 and 5, negative modes and modes 8 and above are static; every other mode animates.
bool CTessaronHS6533Device::IsStaticMode(int mode) const { return mode == 3 || mode == 5 || mode >= 8 || mode < 0; }

// While any LED record is present, every pass must run so that the records keep playing.
bool CTessaronHS6533Device::NeedsEveryPass() const { return anyLedRecord_; }

void CTessaronHS6533Device::AfterPreviewPass() {
  effects::PreviewLeds& leds = Leds();
  // Records are drawn over the stepped frame before the comparison, so a record's change alone
  // counts as a new frame.
  if (anyLedRecord_) keyboard::engine::RunLedRecords(leds.records, leds.states, leds.frame, sys::GetTickCount());
  // An unchanged frame is not sent again. SyncLightState clears lastSent_, which forces the next
  // frame out.
  if (!GetHostLighting() || leds.frame == lastSent_) return;
  writer_.Submit(leds.frame);
  lastSent_ = leds.frame;
  // This is only a count and orders nothing, so relaxed ordering is enough.
  framesSubmitted_.fetch_add(1, std::memory_order_relaxed);
}

void CTessaronHS6533Device::AfterSyncFrame() {
  const effects::PreviewLeds& leds = Leds();
  // This uses the same change check as AfterPreviewPass, but no records are drawn over the frame.
  if (!GetHostLighting() || leds.frame == lastSent_) return;
  writer_.Submit(leds.frame);
  lastSent_ = leds.frame;
  framesSubmitted_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace headset
