/*
 * Qt device object for the mouse page. It finds the page's controls by name and keeps working
 * copies of the profile document's keys, DPI stages, system values and light section, saving each
 * change back to the document. It sends changes to the mouse through MouseMemory: a settings block
 * after most changes, or the whole profile on Commit. A receiver event thread reads HID input
 * reports, decodes them into actions, and queues profile reports to the UI thread. That thread
 * shares receiverEventOpen_, syncPending_, powerHold_ and profileNumber_ through atomics, and the
 * receiver link through receiverEventLock_.
 */
#include "devices/mouse/tessaron_mouse_device.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <system_error>

#include "config_store/json_file_util.h"
#include "config_store/light_name_lists.h"
#include "config_store/light_record_words.h"
#include "config_store/macro_library.h"
#include "config_store/text_util.h"
#include "controls/device_profile_ui.h"
#include "device_link/command_set.h"
#include "devices/base/slot_map_store.h"
#include "panels/device_list/device_option_ui.h"
#include "panels/device_list/mp_device_power_ui.h"
#include "panels/keyset/key_function_text.h"
#include "panels/light/light_control_ui.h"
#include "platform/dui/button.h"
#include "platform/dui/container.h"
#include "platform/dui/edit.h"
#include "platform/dui/label.h"
#include "platform/dui/messages.h"
#include "platform/dui/slider.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/device_type.h"
#include "platform/sys/tick.h"

namespace devices {

using config_store::DpiStage;
using config_store::KeyAssignmentEntry;

namespace {

constexpr const char* kProfileReportText = "接收到自动添加设备的同步信息要求  TEST";
constexpr const char* kMouseEventThreadExitText = "MS 设备同步线程设定退出";
// The active stage's slider uses kActiveThumb; every other slider uses kOtherThumb.
constexpr const char* kActiveThumb = "Control/SliderBar1_Thumb.png";
constexpr const char* kOtherThumb = "Control/SliderBar2_Thumb.png";
constexpr const char* kSliderBackground = "Control/SliderBar_BK1.png";
// Message to the main window with the battery level (first parameter).
constexpr dui::UINT kBatteryMessage = 3329;
// The mouse's on-board profiles.
constexpr int kMaxOnBoardProfiles = 16;

// For example, Indexed("DPI_slider_", 3) gives "DPI_slider_3", the control names the page is
// searched for.
QString Indexed(const char* prefix, int n) { return QString::fromLatin1(prefix) + QString::number(n); }

// Control n of a row of page controls; null outside the row.
template <typename T, size_t N>
T* ControlAt(const std::array<QPointer<T>, N>& row, int n) {
  // The result is also null when the QPointer's control was deleted, so callers check it like a
  // missing control.
  return n >= 0 && n < static_cast<int>(N) ? row[static_cast<size_t>(n)].data() : nullptr;
}

dui::ARGB StageColour(const DpiStage& s) {
  // Alpha is always opaque. For example, red 255, green 128, blue 0 give 0xFFFF8000.
  return 0xFF000000u | (dui::ARGB{s.red} << 16) | (dui::ARGB{s.green} << 8) | dui::ARGB{s.blue};
}

}  // namespace

// memory_ keeps a reference to the transport that Transport() returns; every memory command goes
// over it.
CTessaronMouseDevice::CTessaronMouseDevice() : memory_(Transport()) {}

CTessaronMouseDevice::~CTessaronMouseDevice() {
  // The event and preview threads use this class's members: stop them
  // before the members go.
  CloseEventLinkOf(sys::DEVICE_MOUSE_RECEIVER);
  // CloseEventLinkOf returns early when the link is not open, but OpenEventLinkOf starts the
  // thread even when the open failed, so the thread is stopped here as well.
  StopReceiverEventThread();
  Remove();
  receiverEvent_.Shutdown();
}

QString CTessaronMouseDevice::GetClass() const { return QString::fromLatin1(kClassName); }

// --- page ----------------------------------------------------------------------------

void CTessaronMouseDevice::InitControls() {
  // The base's controls are set up first, then this page's own.
  CTessaronUSBDevice::InitControls();
  InitDeviceControls();
}

void CTessaronMouseDevice::InitDeviceControls() {
  auto find = [this](const QString& name) { return FindSubControl(name); };
  for (int n = 0; n < mouse::kDpiStageCount; ++n) {
    // dynamic_cast gives null for a missing name or a control of another type; every later use
    // checks for null.
    dpiSliders_[n] = dynamic_cast<dui::CSliderUI*>(find(Indexed("DPI_slider_", n)));
    dpiEdits_[n] = dynamic_cast<dui::CEditUI*>(find(Indexed("DPI_edit_", n)));
    dpiSelect_[n] = dynamic_cast<dui::COptionUI*>(find(Indexed("DPI_select_check_", n)));
    dpiEnable_[n] = dynamic_cast<dui::COptionUI*>(find(Indexed("DPI_enable_check_", n)));
    dpiLayouts_[n] = find(Indexed("DPI_layout_", n));
    dpiColours_[n] = find(Indexed("DPI_color_option_", n));
  }
  for (int n = 0; n < mouse::kPollingOptionCount; ++n)
    pollingOptions_[n] = dynamic_cast<dui::COptionUI*>(find(Indexed("polling_rate_option_", n)));
  for (int n = 0; n < static_cast<int>(settingOptions_.size()); ++n)
    settingOptions_[n] = dynamic_cast<dui::COptionUI*>(find(Indexed("mouse_device_seting_option_", n)));
  pointerSpeed_ = dynamic_cast<dui::CSliderUI*>(find(QStringLiteral("pointer_speed_slider")));
  scrollSpeed_ = dynamic_cast<dui::CSliderUI*>(find(QStringLiteral("scroll_speed_slider")));
  doubleClick_ = dynamic_cast<dui::CSliderUI*>(find(QStringLiteral("double_click_slider")));
  pointerPrecision_ = dynamic_cast<dui::COptionUI*>(find(QStringLiteral("pointer_precision_check")));
  scrollsPage_ = dynamic_cast<dui::COptionUI*>(find(QStringLiteral("scrolls_page_check")));
  hint_ = dynamic_cast<dui::CLabelUI*>(find(QStringLiteral("device_tishi_info")));
  keyInfoList_ = dynamic_cast<dui::CContainerUI*>(find(QStringLiteral("device_setkeyinfo_list")));
  settingLayout_ = dynamic_cast<dui::CContainerUI*>(find(QStringLiteral("mouse_device_seting_layout")));
  optionLayout_ = find(QStringLiteral("mouse_option_layout"));
  keyFunctionSwitch_ = dynamic_cast<dui::CTabLayoutUI*>(find(QStringLiteral("device_key_function_switch")));
  profileBar_ = dynamic_cast<controls::CDeviceProfileUI*>(find(QStringLiteral("DeviceProfileItem")));
  lightPanel_ = find(QString::fromLatin1(panels::CLightControlUI::kItemName));
  // The audio view is bound only when the panel really is a light control; otherwise no audio view
  // is set.
  if (auto* light = dynamic_cast<panels::CLightControlUI*>(lightPanel_.data())) {
    light->SetLayoutKind(sys::DEVICE_MOUSE_CABLE);
    audioView_.Bind(light);
    SetAudioLightView(&audioView_);
  }
  for (int n = 0; n < mouse::kDpiStageCount; ++n) {
    if (dui::CSliderUI* s = dpiSliders_[n]) {
      // The DPI sliders run over the index range 0..kDpiSliderMax, not over DPI values;
      // DpiFromIndex turns an index into what the edit shows.
      s->SetMinValue(0);
      s->SetMaxValue(mouse::kDpiSliderMax);
      s->SetBkImage(QString::fromLatin1(kSliderBackground));
    }
  }
  EnsureProfileBar();
  // Option 0 starts selected, which is the key assignment panel when the function tab is 2.
  ShowSettingOption(0);
}

void CTessaronMouseDevice::EnsureProfileBar() {
  // The bar's contents are built when the page joins the window, so the
  // first call after that fills it.
  if (!profileBar_ || GetDeviceName().empty() || !profileBar_->GetCombo() || profileBar_->GetSelectedIndex() >= 0)
    return;
  profileBar_->SetDeviceType(sys::kFamilyMouse);
  profileBar_->SetFolders(ProfileFolder(), DefaultProfilePath());
  profileBar_->InitProfiles();
  // After filling, tab 1 is selected.
  profileBar_->SelectTab(1);
}

dui::CSliderUI* CTessaronMouseDevice::DpiSlider(int n) const { return ControlAt(dpiSliders_, n); }
dui::CEditUI* CTessaronMouseDevice::DpiEdit(int n) const { return ControlAt(dpiEdits_, n); }
dui::COptionUI* CTessaronMouseDevice::DpiSelectCheck(int n) const { return ControlAt(dpiSelect_, n); }
dui::COptionUI* CTessaronMouseDevice::DpiEnableCheck(int n) const { return ControlAt(dpiEnable_, n); }
dui::CControlUI* CTessaronMouseDevice::DpiColourOption(int n) const { return ControlAt(dpiColours_, n); }
dui::COptionUI* CTessaronMouseDevice::PollingOption(int n) const { return ControlAt(pollingOptions_, n); }

void CTessaronMouseDevice::ShowSettingOption(int option) {
  if (option < 0 || option >= static_cast<int>(settingOptions_.size())) return;
  for (int n = 0; n < static_cast<int>(settingOptions_.size()); ++n) {
    // Only options whose state differs are changed, so calling this again with the same option
    // does nothing to them.
    if (settingOptions_[n] && settingOptions_[n]->IsSelected() != (n == option)) settingOptions_[n]->Selected(n == option);
  }
  // 0: the key assignment panel, 1: the shooting patterns.
  if (keyFunctionSwitch_ && GetFunctionTab() == 2) keyFunctionSwitch_->SelectItem(option == 0 ? 1 : 2);
}

// --- profile -------------------------------------------------------------------------

void CTessaronMouseDevice::SetProfilePaths() {
  const std::filesystem::path folder = ProfileFolder();
  // Without a user folder, the document keeps the paths it had.
  if (folder.empty()) return;
  EnsureProfileBar();
  std::filesystem::path document;
  if (profileBar_) document = profileBar_->GetCurrentProfilePath();
  profile_.SetDefaultProfilePath(DefaultProfilePath());
  // When the bar gives no current document, the profile path set earlier is kept.
  if (!document.empty()) profile_.SetProfilePath(document);
  profile_.SetLightConfigPath(folder / (GetLightConfigName() + ".config"));
}

int CTessaronMouseDevice::ReloadFromProfile() {
  SetProfilePaths();
  const std::filesystem::path path =
      profile_.GetProfilePath().empty() ? DefaultProfilePath() : profile_.GetProfilePath();
  profile_.LoadProfile(path);
  TakeFromProfile();
  return 1;
}

void CTessaronMouseDevice::TakeFromProfile() {
  keys_ = profile_.GetKeyList();
  stages_ = profile_.GetDpiStages();
  activeStage_ = profile_.GetActiveDpiStage();
  system_ = profile_.GetMouseSystemStages();
  const std::array<uint32_t, 4> words = config_store::LightSettingToWords(profile_.GetLightSection());
  // The base version is called directly so that the words are not written back into the section
  // they were just read from.
  CTessaronUSBDevice::SetLightInfo(words[0], words[1], words[2], words[3]);
  // The key marks and the light state follow the copies just taken.
  MarkChangedKeys();
  SyncLightState();
}

void CTessaronMouseDevice::SaveProfile() { profile_.SaveProfile(); }

std::string CTessaronMouseDevice::GetProfileName() const {
  if (!profileBar_) return {};
  const int index = profileBar_->GetSelectedIndex();
  const auto& names = profileBar_->GetProfileList().GetNames();
  // Empty without a bar, or when no valid entry is selected.
  if (index < 0 || index >= static_cast<int>(names.size())) return {};
  return config_store::WideToUtf8(names[static_cast<size_t>(index)]);
}

void CTessaronMouseDevice::SetLightInfo(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  CTessaronUSBDevice::SetLightInfo(w0, w1, w2, w3);
  // The override keeps the base's words and the document's light section in step; every later
  // light change should go through it.
  profile_.SetLightSection(config_store::LightSettingFromWords({w0, w1, w2, w3}));
}

void CTessaronMouseDevice::LoadProfile() {
  // The paths are set after the load, so the save that follows writes the default contents under
  // the paths SetProfilePaths sets.
  profile_.LoadProfile(DefaultProfilePath());
  TakeFromProfile();
  SetProfilePaths();
  SaveProfile();
  RefreshUi();
}

void CTessaronMouseDevice::StoreStages() {
  profile_.SetDpiStages(stages_);
  profile_.SetActiveDpiStage(activeStage_);
}

void CTessaronMouseDevice::StoreSystem() { profile_.SetMouseSystemStages(system_); }

void CTessaronMouseDevice::LoadLightAndMacroNames() {
  config_store::MacroLibrary library;
  library.SetFolder(ProfileFolder());
  library.Load();
  macroNames_ = library.Names();
  // The default modes are read for this device's default light index; custom names come from the
  // user folder's light config file.
  const Json::Value defaults = config_store::JsonFileUtil().ParseJsonFile(DefaultDataFolder() / "default_light.json");
  const config_store::DefaultLightModes modes = config_store::ReadDefaultLightModes(defaults, GetDefaultLightIndex());
  modeNames_ = modes.names;
  modeVisible_ = modes.visible;
  modeCodes_ = modes.codes;
  areaNames_ = modes.areaNames;
  const Json::Value lightConfig =
      config_store::JsonFileUtil().ParseJsonFile(ProfileFolder() / (GetLightConfigName() + ".config"));
  customNames_ = config_store::ReadCustomLightNames(lightConfig, GetDefaultLightIndex());
}

int CTessaronMouseDevice::MacroCount() const {
  // The library is loaded again from disk on every call, so the count follows macros added or
  // removed since the last call.
  config_store::MacroLibrary library;
  library.SetFolder(ProfileFolder());
  library.Load();
  return library.Count();
}

void CTessaronMouseDevice::MarkChangedKeys() {
  for (int k = 0; k < GetKeyCount(); ++k) {
    // Every key is reset to unmarked (1) first, so a key without an entry shows no mark.
    if (controls::CDeviceKeyButtonUI* b = KeyButton(k)) b->SetKeySetMark(1);
  }
  for (const KeyAssignmentEntry& e : keys_) {
    // The mark shows while its flag is 0.
    if (controls::CDeviceKeyButtonUI* b = KeyButton(e.current.keyIndex))
      b->SetKeySetMark(e.current.SameFunction(e.byDefault) ? 1 : 0);
  }
}

bool CTessaronMouseDevice::GetKeyEntry(int index, KeyAssignmentEntry* entry) const {
  // The first entry with this key index wins. entry may be null to test only for presence.
  for (const KeyAssignmentEntry& e : keys_) {
    if (e.current.keyIndex == index) {
      if (entry) *entry = e;
      return true;
    }
  }
  return false;
}

bool CTessaronMouseDevice::SetKeyAssignment(const KeyAssignmentEntry& entry) {
  const int k = GetSelectedKey();
  for (KeyAssignmentEntry& e : keys_) {
    // Without a selected key (k < 0), nothing changes and the result is false.
    if (k < 0 || e.current.keyIndex != k) continue;
    const uint16_t key = e.current.keyIndex;
    e.current = entry.current;
    // The entry's own key index is kept, so the index in the given entry is ignored.
    e.current.keyIndex = key;
    profile_.SetKeyList(keys_);
    // Kept on disk at once, so that an applied key survives a restart even
    // before it is written to the mouse.
    SaveProfile();
    return true;
  }
  return false;
}

void CTessaronMouseDevice::RefreshKeyLabels() {
  MarkChangedKeys();
  ShowKeyInfo();
}

void CTessaronMouseDevice::PruneMacroKeys() {
  const int m = MacroCount();
  bool reset = false;
  for (KeyAssignmentEntry& e : keys_) {
    if ((e.current.type == config_store::kMacroAssignmentType ||
         e.current.type == config_store::kMacroAssignmentTypeAlt) &&
        e.current.param1 >= m) {
      const uint16_t key = e.current.keyIndex;
      e.current = e.byDefault;
      e.current.keyIndex = key;
      reset = true;
    }
  }
  // The document is saved and the page redrawn only when some key was reset.
  if (!reset) return;
  profile_.SetKeyList(keys_);
  SaveProfile();
  ShowKeyInfo();
  MarkChangedKeys();
}

// --- attach and settings -------------------------------------------------------------

bool CTessaronMouseDevice::AttachRead() {
  if (!IsOpen()) return false;
  const std::filesystem::path folder = ProfileFolder();
  std::optional<SlotMapStore> store;
  const devlink::InterfaceEntry& id = GetIdentity();
  char identity[32];
  // For example, vendor 0x1234 and product 0x00ab give "1234_00ab", the name the slot map is kept
  // under in the folder.
  std::snprintf(identity, sizeof identity, "%04x_%04x", id.vendorId, id.productId);
  // Without a user folder there is no store, and the map comes from the key table alone.
  if (!folder.empty()) store.emplace(folder, identity);
  const bool ok = memory_.AttachRead(store ? &*store : nullptr);
  // The slider range and the edit length are set whether the attach read succeeded or not.
  for (int n = 0; n < mouse::kDpiStageCount; ++n) {
    if (dpiSliders_[n]) dpiSliders_[n]->SetMaxValue(mouse::kDpiSliderMax);
    if (dpiEdits_[n]) dpiEdits_[n]->SetMaxChar(5);
  }
  return ok;
}

void CTessaronMouseDevice::OnAttached() {
  AttachRead();
  // The profile is loaded after the attach read, so RefreshUi below builds the settings block over
  // the mouse's fresh copy.
  ReloadFromProfile();
  // The mouse's block is read as the copy the profile is written over; at
  // attach the profile is what the mouse gets (see ReadSettingsBlock).
  int profile = 0;
  // profileNumber_ changes only when the read succeeded.
  if (memory_.ReadSettings(&profile)) profileNumber_.store(profile);
  // RefreshUi ends with a settings write, which is how the profile reaches the mouse at attach.
  RefreshUi();
  StartLightThread();
}

int CTessaronMouseDevice::ReadSettingsBlock(int* profileNumber) {
  int profile = 0;
  // On a failed read nothing changes and the result is 0.
  if (!memory_.ReadSettings(&profile)) return 0;
  profileNumber_.store(profile);
  if (profileNumber) *profileNumber = profile;
  const mouse::SettingsReadBack back = mouse::ReadSettingsBlock(memory_.SettingsCopy(), modeCodes_);
  config_store::LightSetting light = profile_.GetLightSection();
  // Only the fields the mouse reports are taken; the rest of the document's light section stays as
  // it was.
  light.selectItem = back.light.selectItem;
  light.light = back.light.light;
  light.speed = back.light.speed;
  light.multiColor = back.light.multiColor;
  light.red = back.light.red;
  light.green = back.light.green;
  light.blue = back.light.blue;
  // The reported stage is clamped; for example, a report of 9 with kDpiStageCount 4 gives stage 3.
  activeStage_ = std::clamp(back.activeStage, 0, mouse::kDpiStageCount - 1);
  profile_.SetActiveDpiStage(activeStage_);
  const std::array<uint32_t, 4> w = config_store::LightSettingToWords(light);
  // The override stores the words in the base and writes the section back into the document.
  SetLightInfo(w[0], w[1], w[2], w[3]);
  SyncLightState();
  return 1;
}

void CTessaronMouseDevice::OnSyncRequest() {
  // exchange reads and clears the flag in one step, so a request the event thread sets after this
  // line is seen on the next call.
  if (syncPending_.exchange(false)) {
    // The profile changed on the mouse: the page's selection is read again.
    if (profileBar_) profileBar_->InitProfiles();
    ReloadFromProfile();
  }
  // Adopt what the mouse reports (a button on the mouse changed it).
  ReadSettingsBlock();
  SaveProfile();
  // RefreshUi writes the settings block again from the values just adopted.
  RefreshUi();
}

mouse::SettingsSource CTessaronMouseDevice::Source() {
  mouse::SettingsSource s;
  // The light comes from the base's words, which SetLightInfo keeps in step with the document.
  s.light = config_store::LightSettingFromWords(GetLightInfoWords());
  s.modeCodes = modeCodes_;
  s.activeStage = activeStage_;
  s.stages = stages_;
  s.system = system_;
  s.correct = profile_.GetCorrectInfo();
  return s;
}

int CTessaronMouseDevice::WriteSettingsBlock(int profile, int value, int flag, int screenWidth, int screenHeight) {
  // Only on-board profiles 0..15 are written.
  if (!IsOpen() || profile < 0 || profile >= kMaxOnBoardProfiles) return 0;
  // Without a settings copy, one is read first; a failed read gives 0 before any write.
  if (!memory_.HasSettingsCopy() && !memory_.ReadSettings()) return 0;
  // The stored screen size changes only when either dimension is nonzero, so passing 0, 0 keeps
  // the one set earlier.
  if (screenWidth || screenHeight) SetScreenSize(screenWidth, screenHeight);
  const mouse::SettingsBlock block = mouse::BuildSettingsBlock(
      memory_.SettingsCopy(), Source(), memory_.LinkInUse(), static_cast<uint8_t>(value), static_cast<uint8_t>(flag),
      static_cast<uint16_t>(std::clamp(screenWidth, 0, 0xFFFF)),
      static_cast<uint16_t>(std::clamp(screenHeight, 0, 0xFFFF)));
  const int r = memory_.WriteSettings(block, profile);
  // settingsWrites_ counts only the writes the mouse took.
  if (r == 1) ++settingsWrites_;
  return r;
}

int CTessaronMouseDevice::WriteSettingsNow() {
  // Always profile 0, value 0, flag 1, with the stored screen size.
  return WriteSettingsBlock(0, 0, 1, screenWidth_, screenHeight_);
}

CTessaronMouseDevice::WholeWrite CTessaronMouseDevice::WriteWholeProfile() {
  WholeWrite w;
  if (!IsOpen()) return w;
  // The attach and settings reads are tried here without checking their results;
  // BuildProfileImages returns kNotAttached if either is still missing.
  if (!memory_.Attached()) AttachRead();
  if (!memory_.HasSettingsCopy()) memory_.ReadSettings();
  mouse::ProfileSource source{Source(), keys_, ProfileFolder(), DefaultDataFolder(),
                              static_cast<uint16_t>(std::clamp(screenWidth_, 0, 0xFFFF)),
                              static_cast<uint16_t>(std::clamp(screenHeight_, 0, 0xFFFF))};
  const mouse::ProfileBuild build = mouse::BuildProfileImages(memory_, source);
  w.build = build.status;
  w.overflowEvents = build.overflowEvents;
  // A failed build writes nothing; w.failed keeps its default.
  if (!build.ok()) return w;
  w.failed = mouse::WriteProfileImages(memory_, build.images);
  // A failure at kShoot still means the settings block was written, because the settings step
  // comes before the shooting patterns.
  if (w.failed == mouse::ProfileStep::kNone || w.failed == mouse::ProfileStep::kShoot) ++settingsWrites_;
  return w;
}

int CTessaronMouseDevice::Commit() {
  if (!IsOpen()) return devlink::RESULT_NOT_DONE;
  // The document is reloaded from disk first, so what is written is the saved profile, not unsaved
  // page state.
  ReloadFromProfile();
  const WholeWrite w = WriteWholeProfile();
  // An incomplete write is only logged; the page is refreshed either way.
  if (!w.ok())
    sys::DebugOutF("%s: the profile was not written whole (build %d, %d events too many, step %d)",
                   GetDeviceName().c_str(), static_cast<int>(w.build), w.overflowEvents, static_cast<int>(w.failed));
  RefreshUi();
  return w.ok() ? devlink::RESULT_OK : devlink::RESULT_NOT_DONE;
}

// --- keys and macros -----------------------------------------------------------------

std::vector<int> CTessaronMouseDevice::GetUsedMacroIds() {
  return mouse::GetUsedMacroIds(keys_, memory_.Slots(), MacroCount());
}

int CTessaronMouseDevice::WriteKeyTable(const std::vector<uint8_t>& keys) {
  (void)keys;  // the assignments are the profile's (kept in keys_)
  // A closed transport, or a memory never attached, gives 0 before anything is built.
  if (!IsOpen() || !memory_.Attached()) return 0;
  const std::vector<uint8_t> table =
      mouse::BuildKeyTable(memory_.KeyTableCopy(), memory_.Info().KeySlots(), keys_, memory_.Slots(), MacroCount());
  // 1 written; -1 the mouse did not take it (asleep, out of range, a frame failed).
  return memory_.WriteKeyTable(table) == 1 ? 1 : -1;
}

int CTessaronMouseDevice::WriteKeysFromProfile(int index) {
  (void)index;
  // keys_ is replaced from the document before the table is built, and the page marks are redrawn.
  keys_ = profile_.GetKeyList();
  MarkChangedKeys();
  ShowKeyInfo();
  return WriteKeyTable({});
}

int CTessaronMouseDevice::WriteMacroImage(const std::vector<uint8_t>& macros) {
  if (!IsOpen()) return 0;
  config_store::MacroLibrary library;
  library.SetFolder(ProfileFolder());
  library.Load();
  // An empty library or an empty id list returns 0 before anything is built.
  if (library.Count() == 0 || macros.empty()) return 0;
  // Each byte of macros becomes one macro id.
  std::vector<int> ids(macros.begin(), macros.end());
  const mouse::MacroImage image =
      mouse::BuildMacroImage(mouse::ReadMacroLists(library, ids), memory_.Info().MacroCapacity());
  switch (image.status) {
    case mouse::MacroImage::kNothing: return 0;
    // A positive result is the number of events too many; nothing is written then.
    case mouse::MacroImage::kTooLong: return image.overflowEvents;
    case mouse::MacroImage::kReady: break;
  }
  // 0 when written, -1 when the mouse was unreachable or a frame failed.
  return memory_.WriteMacroImage(image.image);
}

// --- power ---------------------------------------------------------------------------

bool CTessaronMouseDevice::CheckLink() {
  // Always false on the cable; on the receiver it asks whether the mouse answers.
  return IsOpen() && Transport().IsWireless() && devlink::LinkStatus(Transport());
}

void CTessaronMouseDevice::ReadPowerStatus() {
  // No power read is made while a power hold is in effect (set by an event from the mouse).
  if (powerHold_.load() || !IsOpen()) return;
  uint8_t bytes[mouse::kPowerReadSize] = {};
  if (!memory_.ReadPower(bytes)) return;
  if (panels::CMpDevicePowerUI* power = GetPowerControl()) power->SetPowerData(bytes, sizeof bytes);
  // Byte 4 of the power read goes to the main window as the battery level.
  if (GetMainWindow()) dui::PostMessage(GetMainWindow(), kBatteryMessage, bytes[4], 0);
}

// --- the page from the profile ----------------------------------------------------------

void CTessaronMouseDevice::RefreshUi() {
  // Names are loaded again first, so macro and light names reflect the files as they are now.
  LoadLightAndMacroNames();
  ShowKeyInfo();
  if (auto* light = dynamic_cast<panels::CLightControlUI*>(lightPanel_.data())) {
    light->FillModeList(modeNames_, modeVisible_, 4, 4);
    light->ShowLightSetting(config_store::LightSettingFromWords(GetLightInfoWords()));
  }
  ShowStages();
  ShowPolling();
  ShowSystemSliders();
  // Screen size 0, 0 keeps the stored size, so every refresh also writes the settings block.
  WriteSettingsBlock(0, 0, 1, 0, 0);
}

void CTessaronMouseDevice::ShowKeyInfo() {
  if (!keyInfoList_) return;
  for (int k = 0; k < keyInfoList_->GetCount(); ++k) {
    auto* row = dynamic_cast<dui::CContainerUI*>(keyInfoList_->GetItemAt(k));
    // Row k's state label is named "key_info_state_" followed by k; a row without one is skipped.
    auto* state = row ? dynamic_cast<dui::CLabelUI*>(row->FindSubControl(Indexed("key_info_state_", k))) : nullptr;
    if (!state) continue;
    // Row k: the key's name, then what it does: its factory function, the
    // function it was given, or nothing because the mouse has no slot for it.
    // Before the first attach every key counts as found.
    const bool slot = !memory_.Attached() || (k < mouse::kKeyCount && memory_.Slots()[k] != mouse::kNoSlot);
    KeyAssignmentEntry entry;
    const bool changed = GetKeyEntry(k, &entry) && !entry.current.SameFunction(entry.byDefault);
    // A key without a slot shows the no-slot text, even when it was given a function.
    if (!slot || !changed) {
      state->SetResourceText(true);
      state->SetText(!slot ? QStringLiteral("mouse_key_noslot_text") : QStringLiteral("mouse_key_default_text"));
      continue;
    }
    const panels::KeyFunctionText text = panels::DescribeKeyFunction(entry.current, macroNames_);
    // One language id follows the language by itself; a joined or the
    // user's own text is shown as it is (and built again on every refresh).
    state->SetResourceText(text.ids.size() == 1);
    state->SetText(text.ids.size() == 1 ? QString::fromStdString(text.ids[0]) : panels::KeyFunctionDisplay(text));
  }
}

void CTessaronMouseDevice::ShowStage(int n) {
  if (n < 0 || n >= mouse::kDpiStageCount) return;
  // A stage past the list is shown as a default DpiStage, disabled.
  const bool present = n < static_cast<int>(stages_.size());
  const DpiStage stage = present ? stages_[n] : DpiStage{};
  const bool active = n == activeStage_;
  if (dui::CSliderUI* s = dpiSliders_[n]) {
    // The slider shows dpiX clamped to its range; the edit shows the DPI that index gives.
    s->SetValue(std::clamp<int>(stage.dpiX, 0, mouse::kDpiSliderMax));
    s->SetThumbImage(QString::fromLatin1(active ? kActiveThumb : kOtherThumb));
    s->SetEnabled(stage.enabled != 0);
  }
  if (dui::CEditUI* e = dpiEdits_[n]) {
    e->SetText(QString::asprintf("%d", DpiFromIndex(stage.dpiX)));
    e->SetEnabled(stage.enabled != 0);
  }
  if (dui::COptionUI* sel = dpiSelect_[n]) {
    if (sel->IsSelected() != active) sel->Selected(active);
    sel->SetEnabled(stage.enabled != 0);
  }
  if (dui::COptionUI* en = dpiEnable_[n]) {
    if (en->IsSelected() != (stage.enabled != 0)) en->Selected(stage.enabled != 0);
    // The active stage's enable check cannot be used, so the active stage cannot be switched off.
    en->SetEnabled(!active);
  }
  if (dui::CControlUI* c = dpiColours_[n]) c->SetBkColor(StageColour(stage));
}

void CTessaronMouseDevice::ShowStages() {
  for (int n = 0; n < mouse::kDpiStageCount; ++n) ShowStage(n);
  // At least one stage stays on: the last one enabled cannot be switched off.
  int enabled = 0, last = -1;
  for (int n = 0; n < static_cast<int>(stages_.size()) && n < mouse::kDpiStageCount; ++n) {
    if (stages_[n].enabled) ++enabled, last = n;
  }
  // enabled == 1 guarantees last is a valid index.
  if (enabled == 1 && dpiEnable_[last]) dpiEnable_[last]->SetEnabled(false);
}

void CTessaronMouseDevice::ShowPolling() {
  // The receiver and the cable keep separate rates: reportRate24g on the receiver, reportRate on
  // the cable.
  const int option = Transport().IsWireless() ? system_.reportRate24g : system_.reportRate;
  for (int n = 0; n < mouse::kPollingOptionCount; ++n) {
    if (dui::COptionUI* o = pollingOptions_[n]; o && o->IsSelected() != (n == option)) o->Selected(n == option);
  }
}

void CTessaronMouseDevice::ShowSystemSliders() {
  if (pointerSpeed_) pointerSpeed_->SetValue(system_.mouseSpeed);
  if (scrollSpeed_) scrollSpeed_->SetValue(system_.wheelScrollLines);
  if (doubleClick_) doubleClick_->SetValue(system_.doubleClickTime);
  if (pointerPrecision_ && pointerPrecision_->IsSelected() != (system_.pointerPrecision != 0))
    pointerPrecision_->Selected(system_.pointerPrecision != 0);
  if (scrollsPage_ && scrollsPage_->IsSelected() != (system_.scrollPage != 0))
    scrollsPage_->Selected(system_.scrollPage != 0);
}

// --- what the page's controls do ----------------------------------------------------------

void CTessaronMouseDevice::SetStageDpiLive(int stage, int index) {
  if (stage < 0 || stage >= mouse::kDpiStageCount) return;
  // Unlike SetStageEnabled, a drag never lengthens the list.
  if (stage >= static_cast<int>(stages_.size())) return;
  index = std::clamp(index, 0, mouse::kDpiSliderMax);
  // Both axes take the same index.
  stages_[stage].dpiX = stages_[stage].dpiY = static_cast<uint16_t>(index);
  if (dui::CEditUI* e = dpiEdits_[stage]) e->SetText(QString::asprintf("%d", DpiFromIndex(index)));
  uint32_t delay = 0;
  // The pacer spaces writes while the slider moves. kNow writes at once. kLater arms a timer for
  // the delay. kPending waits for the timer already armed.
  switch (pacer_.Request(sys::TickMs(), &delay)) {
    case mouse::WritePacer::Decision::kNow: WriteSettingsNow(); break;
    case mouse::WritePacer::Decision::kLater:
      // The timer is created once and reused; start restarts it with the new delay.
      if (!paceTimer_) {
        paceTimer_ = new QTimer(this);
        paceTimer_->setSingleShot(true);
        connect(paceTimer_, &QTimer::timeout, this, [this] {
          // When the timer fires, the write is made only if the pacer still says it is due.
          if (pacer_.Due(sys::TickMs())) WriteSettingsNow();
        });
      }
      // The delay is at least 1 ms.
      paceTimer_->start(static_cast<int>(std::max<uint32_t>(delay, 1)));
      break;
    case mouse::WritePacer::Decision::kPending: break;
  }
}

void CTessaronMouseDevice::SetStageDpi(int stage, int index) {
  if (stage < 0 || stage >= mouse::kDpiStageCount || stage >= static_cast<int>(stages_.size())) return;
  index = std::clamp(index, 0, mouse::kDpiSliderMax);
  stages_[stage].dpiX = stages_[stage].dpiY = static_cast<uint16_t>(index);
  // The final value goes out now; a paced write still waiting is not needed.
  pacer_.Flush(sys::TickMs());
  if (paceTimer_) paceTimer_->stop();
  // Unlike the live drag, the final value is stored in the document and saved.
  StoreStages();
  SaveProfile();
  WriteSettingsNow();
  ShowStage(stage);
}

void CTessaronMouseDevice::SetStageDpiFromEdit(int stage) {
  // DpiEdit returns null outside 0..kDpiStageCount-1, which also covers a negative stage.
  dui::CEditUI* e = DpiEdit(stage);
  if (!e || stage >= static_cast<int>(stages_.size())) return;
  bool ok = false;
  const int typed = e->GetText().trimmed().toInt(&ok);
  // Typed text is capped at kDpiEditMax, then turned into a clamped slider index. Text that is not
  // a number keeps the stage's current index.
  const int index = ok ? std::clamp(IndexFromDpi(std::min(typed, mouse::kDpiEditMax)), 0, mouse::kDpiSliderMax)
                       : stages_[stage].dpiX;
  SetStageDpi(stage, index);
}

void CTessaronMouseDevice::SetStageEnabled(int stage, bool on) {
  if (stage < 0 || stage >= mouse::kDpiStageCount) return;
  // A stage past the list lengthens it, with new stages all zero.
  if (stage >= static_cast<int>(stages_.size())) stages_.resize(static_cast<size_t>(stage) + 1);
  if (!on) {
    // The active stage and the last stage on stay on.
    int enabled = 0;
    for (const DpiStage& s : stages_) enabled += s.enabled ? 1 : 0;
    // A refused switch-off only redraws the stages, which puts the check back.
    if (stage == activeStage_ || (stages_[stage].enabled && enabled <= 1)) {
      ShowStages();
      return;
    }
  }
  // Switching a stage on is always allowed.
  stages_[stage].enabled = on ? 1 : 0;
  StoreStages();
  SaveProfile();
  WriteSettingsNow();
  ShowStages();
}

void CTessaronMouseDevice::SelectStage(int stage) {
  if (stage < 0 || stage >= mouse::kDpiStageCount || stage >= static_cast<int>(stages_.size())) return;
  // A disabled stage cannot become active; the redraw puts the selection back.
  if (!stages_[stage].enabled) {
    ShowStages();
    return;
  }
  activeStage_ = stage;
  StoreStages();
  SaveProfile();
  WriteSettingsNow();
  ShowStages();
}

void CTessaronMouseDevice::OpenStageColourPicker(int stage) {
  if (stage < 0 || stage >= mouse::kDpiStageCount) return;
  dui::CControlUI* option = dpiColours_[stage];
  // Without a colour control, the picker starts from opaque black.
  const uint32_t current = option ? option->GetBkColor() : 0xFF000000u;
  uint32_t chosen = 0;
  if (!colourPicker_) {
    // Without a colour picker, the stage is left unchanged.
    sys::DebugOut("DPI stage colour: no colour picker is available");
    return;
  }
  if (!colourPicker_->PickColour(current, &chosen)) return;
  SetStageColour(stage, chosen);
}

void CTessaronMouseDevice::SetStageColour(int stage, uint32_t argb) {
  if (stage < 0 || stage >= mouse::kDpiStageCount) return;
  // Alpha is forced opaque; only the low 24 bits give the stage's red, green and blue.
  if (dui::CControlUI* c = dpiColours_[stage]) c->SetBkColor(0xFF000000u | argb);
  // A stage beyond the list lengthens it (new stages all zero).
  if (stage >= static_cast<int>(stages_.size())) stages_.resize(static_cast<size_t>(stage) + 1);
  stages_[stage].red = static_cast<uint8_t>(argb >> 16);
  stages_[stage].green = static_cast<uint8_t>(argb >> 8);
  stages_[stage].blue = static_cast<uint8_t>(argb);
  StoreStages();
  SaveProfile();
  WriteSettingsNow();
  ShowStages();
}

void CTessaronMouseDevice::SetPollingRate(int option) {
  if (option < 0 || option >= mouse::kPollingOptionCount) return;
  // The option goes to the rate for the link in use, the same one ShowPolling reads.
  if (Transport().IsWireless()) system_.reportRate24g = static_cast<uint16_t>(option);
  else system_.reportRate = static_cast<uint16_t>(option);
  StoreSystem();
  SaveProfile();
  WriteSettingsNow();
  ShowPolling();
}

void CTessaronMouseDevice::SetPointerPrecision(bool on) {
  system_.pointerPrecision = on ? 1 : 0;
  StoreSystem();
  SaveProfile();
  WriteSettingsNow();
}

void CTessaronMouseDevice::SetScrollByPage(bool on) {
  system_.scrollPage = on ? 1 : 0;
  StoreSystem();
  SaveProfile();
  WriteSettingsNow();
}

void CTessaronMouseDevice::SetPointerSpeed(int value) {
  // Negative values are stored as 0. Speed, wheel lines and double-click time are only kept in the
  // document; no settings block is written for them here.
  system_.mouseSpeed = static_cast<uint16_t>(std::max(value, 0));
  StoreSystem();
  SaveProfile();
}

void CTessaronMouseDevice::SetWheelLines(int value) {
  system_.wheelScrollLines = static_cast<uint16_t>(std::max(value, 0));
  StoreSystem();
  SaveProfile();
}

void CTessaronMouseDevice::SetDoubleClickTime(int value) {
  system_.doubleClickTime = static_cast<uint16_t>(std::max(value, 0));
  StoreSystem();
  SaveProfile();
}

// --- event links ------------------------------------------------------------------------

bool CTessaronMouseDevice::OpenEventLinkOf(const std::string& path, uint16_t deviceType) {
  // Any other device type goes to the base's own event link.
  if (deviceType != sys::DEVICE_MOUSE_RECEIVER) return CTessaronUSBDevice::OpenEventLink(path);
  if (!receiverEventOpen_.load()) {
    // The open happens under the lock, so ReceiverEventPass never parses while the link is half
    // opened.
    std::lock_guard lock(receiverEventLock_);
    if (receiverEvent_.CableLink().Open(path, true, true, true, false)) receiverEventOpen_.store(true);
  }
  if (!receiverEventThread_.IsRunning()) {
    // The thread is started once, even when the open failed. A start failure is logged, and the
    // result then still reports whether the link is open.
    try {
      receiverEventThread_.Start([this](sys::Event& exitEvent) { ReceiverEventThreadBody(exitEvent); });
    } catch (const std::system_error& e) {
      sys::DebugInternalBug(std::string("receiver event thread could not start: ") + e.what());
    }
  }
  // The wake lets a thread waiting for a closed link check the flag again.
  receiverEventWake_.Set();
  return receiverEventOpen_.load();
}

void CTessaronMouseDevice::CloseEventLinkOf(uint16_t deviceType) {
  if (deviceType != sys::DEVICE_MOUSE_RECEIVER) {
    CTessaronUSBDevice::CloseEventLink();
    return;
  }
  // Nothing happens when the receiver link is not open.
  if (!receiverEventOpen_.load()) return;
  {
    // Closing ends the thread's read.
    std::lock_guard lock(receiverEventLock_);
    // The flag is cleared under the same lock as the parse, so a pass still in progress sees the
    // link closed and drops its report.
    receiverEventOpen_.store(false);
    receiverEvent_.CableLink().Close();
  }
  // The thread is stopped after the close, since the close is what ends a blocking read.
  StopReceiverEventThread();
}

bool CTessaronMouseDevice::IsEventLinkOpenFor(uint16_t deviceType) const {
  return deviceType == sys::DEVICE_MOUSE_RECEIVER ? receiverEventOpen_.load() : IsEventLinkOpen();
}

void CTessaronMouseDevice::StopReceiverEventThread() {
  // The stop first waits kThreadStopBoundMs. If the thread has not ended by then, the timeout is
  // logged and the stop waits without limit, so the thread has always ended on return.
  const sys::StopOutcome outcome = receiverEventThread_.Stop(kThreadStopBoundMs);
  if (outcome == sys::StopOutcome::TimedOut) {
    sys::DebugOut(kThreadTimedOutText);
    receiverEventThread_.Stop(sys::kInfinite);
  } else if (outcome == sys::StopOutcome::Ended) {
    sys::DebugOut(kThreadEndedText);
  }
}

void CTessaronMouseDevice::ReceiverEventThreadBody(sys::Event& exitEvent) {
  while (!exitEvent.IsSet()) {
    if (!receiverEventOpen_.load()) {
      // WaitAny returns 0 for the exit event, which ends the loop; a wake goes round and checks
      // the flag again.
      if (sys::Event::WaitAny({&exitEvent, &receiverEventWake_}, sys::kInfinite) == 0) break;
      continue;
    }
    // With an infinite timeout, a pass returns only on a report or when Close ends the read.
    ReceiverEventPass(sys::kInfinite);
  }
  sys::DebugOut(kMouseEventThreadExitText);
}

int CTessaronMouseDevice::ReceiverEventPass(uint32_t readTimeoutMs) {
  if (!receiverEventOpen_.load()) return -1;
  hid::CHidInterface& link = receiverEvent_.CableLink();
  uint8_t report[64] = {};
  uint32_t got = 0;
  // The read happens outside the lock, so CloseEventLinkOf can take the lock and close the link
  // while this read blocks.
  if (!link.Read(report, sizeof report, &got, readTimeoutMs)) return -1;
  int usage = -1;
  {
    std::lock_guard lock(receiverEventLock_);
    // The open flag is checked again under the lock, because the link may have closed during the
    // read.
    if (!receiverEventOpen_.load() || !link.UnpackInputReport(report, got)) return -1;
    const std::vector<hid::HidDataItem> items = link.DataItems(hid::ReportType::Input);
    if (items.empty()) return -1;
    const hid::HidDataItem& item = items[0];
    // For button data, the first usage in the list is taken, or 0 when the list is empty; any
    // other item gives its own usage.
    if (item.isButtonData) usage = item.usageList.empty() ? 0 : item.usageList[0];
    else usage = item.usage;
  }
  // The event is handled after the lock is released; this runs on the receiver event thread.
  HandleEvent(static_cast<uint16_t>(usage), mouse::Link::kReceiver);
  return usage;
}

// Cable events come in through the base and are decoded the same way, as cable events.
void CTessaronMouseDevice::OnEventUsage(uint16_t usage) { HandleEvent(usage, mouse::Link::kCable); }

void CTessaronMouseDevice::HandleEvent(uint16_t usage, mouse::Link link) {
  const mouse::EventAction a = mouse::DecodeEvent(usage, link);
  switch (a.kind) {
    case mouse::EventAction::kIgnore: return;
    case mouse::EventAction::kSyncAndReread:
      // The flag makes the next OnSyncRequest reload the profile before reading the block.
      syncPending_.store(true);
      [[fallthrough]];
    case mouse::EventAction::kReread:
      // The base arms the entry's re-read timer (1002, 50 ms).
      CTessaronUSBDevice::OnEventUsage(kUsageSyncRequest);
      return;
    case mouse::EventAction::kReactive: StartReactive(); return;
    case mouse::EventAction::kPowerHold: powerHold_.store(true); return;
    case mouse::EventAction::kPowerRelease: powerHold_.store(false); return;
    case mouse::EventAction::kProfile: {
      sys::DebugOut(kProfileReportText);
      // The report is logged even when the transport is closed, but it is applied only while the
      // transport is open.
      if (!IsOpen()) return;
      const int profile = a.profile, stage = a.stage;
      profileNumber_.store(profile);
      // The page belongs to the UI thread.
      QMetaObject::invokeMethod(
          this, [this, profile, stage] { ApplyProfileReport(profile, stage); }, Qt::QueuedConnection);
      return;
    }
  }
}

void CTessaronMouseDevice::ApplyProfileReport(int profile, int stage) {
  profileNumber_.store(profile);
  // A stage out of range changes only the profile number; the page is refreshed either way.
  if (stage >= 0 && stage < mouse::kDpiStageCount) {
    activeStage_ = stage;
    StoreStages();
    SaveProfile();
  }
  RefreshUi();
}

}  // namespace devices
