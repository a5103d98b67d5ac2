// The keyboard object: attach read, the active settings block, the profile,
// the key table and macro writes, the key assignment panel, power and link,
// and the event reports.

#include "devices/keyboard/tessaron_keyboard_device.h"

#include <QMetaObject>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "config_store/json_file_util.h"
#include "config_store/light_record_words.h"
#include "config_store/macro_library.h"
#include "config_store/text_util.h"
#include "device_link/command_set.h"
#include "devices/base/slot_map_store.h"
#include "devices/keyboard/keyboard_profile_write.h"
#include "panels/device_list/mp_device_power_ui.h"
#include "panels/light/light_control_ui.h"
#include "platform/dui/messages.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/device_type.h"

namespace devices {

using config_store::KeyAssignmentEntry;
using config_store::LightSetting;

namespace {


bool HasFactoryKey(int index) {
  return index >= 0 && index < keyboard::kKeyCount &&
         keyboard::LayoutCodes()[static_cast<size_t>(index)] != keyboard::kNoKeyCode;
}

}  // namespace

// The worker's send function calls memory_.Stream, so every frame goes through the same memory
// object as the UI-thread calls. The worker is started only in OnAttached.
CTessaronKeyboardDevice::CTessaronKeyboardDevice()
    : memory_(Transport()),
      stream_([this](std::span<const uint8_t> frame) { return memory_.Stream(frame); }) {
  // No slots until a read of the keyboard found them.
  slots_.fill(keyboard::kNoSlot);
  colourSlots_.fill(keyboard::kNoSlot);
  streamSlots_.fill(keyboard::kNoSlot);
}

CTessaronKeyboardDevice::~CTessaronKeyboardDevice() {
  // The light thread feeds the stream worker and both use this class's
  // members: stop them before the members go.
  StopLightThread();
  stream_.Stop();
  Remove();
}

QString CTessaronKeyboardDevice::GetClass() const { return QString::fromLatin1(kClassName); }

// --- profile --------------------------------------------------------------------------

bool CTessaronKeyboardDevice::EnsureProfileBar() {
  if (profileBarReady_) return true;
  // The bar builds its controls when the page joins the window.
  if (!profileBar_ || !profileBar_->FindSubControl(QString::fromLatin1(controls::CDeviceProfileUI::kComboName)))
    return false;
  profileBar_->SetDeviceType(sys::kFamilyKeyboard);
  profileBar_->SetFolders(ProfileFolder(), DefaultProfilePath());
  profileBar_->InitProfiles();
  profileBar_->SelectTab(1);
  // The keyboard has no cursor page.
  if (dui::CControlUI* cursor = profileBar_->FindSubControl(QStringLiteral("cursor_Op_tab"))) cursor->SetVisible(false);
  // Set only after the combo exists and setup has run. Until then every call tries again.
  profileBarReady_ = true;
  return true;
}

// The default path is always set. The document path and the light config path are set only when
// there is a profile folder, and the document path only when the bar names a current profile.
void CTessaronKeyboardDevice::SetProfilePaths() {
  profile_.SetDefaultProfilePath(DefaultProfilePath());
  const std::filesystem::path folder = ProfileFolder();
  if (folder.empty()) return;
  EnsureProfileBar();
  if (profileBar_) {
    const std::filesystem::path document = profileBar_->GetCurrentProfilePath();
    if (!document.empty()) profile_.SetProfilePath(document);
  }
  // The light config file is GetLightConfigName plus ".config", the same file
  // LoadLightAndMacroNames parses.
  profile_.SetLightConfigPath(folder / (GetLightConfigName() + ".config"));
}

std::string CTessaronKeyboardDevice::GetProfileName() const {
  if (!profileBar_) return {};
  return profileBar_->GetCurrentProfileId().toStdString();
}

void CTessaronKeyboardDevice::SaveProfile() {
  if (!profile_.SaveProfile()) sys::DebugOutF("%s: the profile could not be saved", GetDeviceName().c_str());
}

// The words are decoded, brightness and speed are clamped to 0..4 (7 becomes 4), and the result is
// encoded again. The base class and the profile's light section are given the same clamped values.
void CTessaronKeyboardDevice::SetLightInfo(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  LightSetting light = config_store::LightSettingFromWords({w0, w1, w2, w3});
  // The keyboard counts five steps: anything above is its top step.
  light.light = keyboard::ClampLevel(light.light);
  light.speed = keyboard::ClampLevel(light.speed);
  const std::array<uint32_t, 4> w = config_store::LightSettingToWords(light);
  CTessaronUSBDevice::SetLightInfo(w[0], w[1], w[2], w[3]);
  profile_.SetLightSection(light);
}

void CTessaronKeyboardDevice::SetAudioLightSetting(uint32_t w0, uint32_t w1, uint32_t w2) {
  CTessaronUSBDevice::SetAudioLightSetting(w0, w1, w2);
  const config_store::AudioLightSetting audio = config_store::AudioLightFromWords({w0, w1, w2});
  profile_.SetAudioLightSection(audio);
  // The engine's audio light is replaced under the preview lock, the same lock that guards
  // streamSlots_ in AttachRead.
  std::lock_guard lock(PreviewLock());
  kb_.audio = keyboard::engine::AudioLight::FromSetting(audio);
}

std::array<uint32_t, 3> CTessaronKeyboardDevice::GetAudioLightSetting(bool takeColour) {
  // Whatever the base class returns is also written into the profile's audio section, so each read
  // keeps the profile in step.
  const std::array<uint32_t, 3> w = CTessaronUSBDevice::GetAudioLightSetting(takeColour);
  profile_.SetAudioLightSection(config_store::AudioLightFromWords(w));
  return w;
}

// The paths are set first, so the document loaded is the bar's current one when it is set, and the
// default otherwise. The key list, light state and system stages are then taken from it. The
// load's outcome is not checked, and 1 is always returned.
int CTessaronKeyboardDevice::ReloadFromProfile() {
  SetProfilePaths();
  const std::filesystem::path path =
      profile_.GetProfilePath().empty() ? DefaultProfilePath() : profile_.GetProfilePath();
  profile_.LoadProfile(path);
  keys_ = profile_.GetKeyList();
  SyncLightState();
  system_ = profile_.GetSystemStages();
  return 1;
}

// Unlike ReloadFromProfile, this loads the default profile before the paths are set, then saves
// the profile and refreshes the page.
void CTessaronKeyboardDevice::LoadProfile() {
  profile_.LoadProfile(DefaultProfilePath());
  keys_ = profile_.GetKeyList();
  SyncLightState();
  system_ = profile_.GetSystemStages();
  SetProfilePaths();
  SaveProfile();
  RefreshUi();
}

void CTessaronKeyboardDevice::StoreSystem() { profile_.SetSystemStages(system_); }

// Reloads the macro names, the panel's mode codes from default_light.json and the custom group
// names from the light config. Without a profile folder an empty JSON value is passed in place of
// the light config.
void CTessaronKeyboardDevice::LoadLightAndMacroNames() {
  config_store::JsonFileUtil json;
  const std::filesystem::path folder = ProfileFolder();
  macroNames_ = MacroLibraryNames();
  modes_ = config_store::ReadDefaultLightModes(json.ParseJsonFile(DefaultDataFolder() / "default_light.json"),
                                               GetDefaultLightIndex());
  const Json::Value lightConfig =
      folder.empty() ? Json::Value() : json.ParseJsonFile(folder / (GetLightConfigName() + ".config"));
  customNames_ = config_store::ReadCustomLightNames(lightConfig, GetDefaultLightIndex());
  // The group names and the delay label are composed in the current language.
  ShowCustomGroups();
  ShowRepeatDelayLabel();
}

// Loads the macro library from disk on every call. Returns 0 when there is no profile folder.
int CTessaronKeyboardDevice::MacroCount() const {
  const std::filesystem::path folder = ProfileFolder();
  if (folder.empty()) return 0;
  config_store::MacroLibrary library;
  library.SetFolder(folder);
  library.Load();
  return library.Count();
}

// The number of named groups, or kDefaultCustomGroups when none are named, capped at 128; for
// example, 200 names give 128.
int CTessaronKeyboardDevice::CustomGroupsOffered() const {
  const int named = static_cast<int>(customNames_.size());
  return std::min(named > 0 ? named : kDefaultCustomGroups, keyboard::kMaxCustomGroup + 1);
}

// --- attach ------------------------------------------------------------------------------

bool CTessaronKeyboardDevice::AttachRead() {
  if (!IsOpen()) return false;
  const auto codes = keyboard::LayoutCodes();
  const keyboard::KeyboardMemory::AttachResult r = memory_.AttachRead(codes);
  // A table too large logs a device fault and clears both slot maps, so no key maps to a slot
  // until a later attach succeeds.
  if (r == keyboard::KeyboardMemory::AttachResult::kTableTooLarge) {
    sys::DebugDeviceFault(GetDeviceName() + ": the keyboard reports " + std::to_string(memory_.SlotCount()) +
                          " key slots, more than its key table can hold; its keys are not written");
  }
  if (r == keyboard::KeyboardMemory::AttachResult::kTableTooLarge) {
    slots_.fill(keyboard::kNoSlot);
    colourSlots_.fill(keyboard::kNoSlot);
  } else if (r == keyboard::KeyboardMemory::AttachResult::kDone) {
    const keyboard::SlotMap& found = memory_.FoundSlots();
    keyboard::SlotMap map = found;
    const std::filesystem::path folder = ProfileFolder();
    if (!folder.empty()) {
      // Remapped keys hide their factory function from the table: the map of
      // the last attach that found every key stands in for it then.
      char identity[32];
      // The store key is "kb_" followed by the vendor and product ids as four hex digits each, so
      // each keyboard model has its own stored map.
      std::snprintf(identity, sizeof identity, "kb_%04x_%04x", GetIdentity().vendorId, GetIdentity().productId);
      const SlotMapStore store(folder, identity);
      // Resolve is given the found map, the slot count, the empty marker and the completeness
      // test. Its result replaces the map only when it has all 170 entries; otherwise the found
      // map is used.
      const KeySlotMap resolved =
          store.Resolve(found, memory_.SlotCount(), keyboard::kNoSlot,
                        [&codes](std::span<const uint8_t> m) { return keyboard::IsComplete(m, codes); });
      if (resolved.size() == map.size()) std::copy(resolved.begin(), resolved.end(), map.begin());
    }
    slots_ = map;
    // The colour slots follow from the chosen key slots through the key index read at attach.
    colourSlots_ = keyboard::ColourSlots(slots_, memory_.KeyIndex(), memory_.SlotCount());
  } else {
    // Closed, asleep or a failed frame: what the last good read found stays.
    return false;
  }
  {
    // The stream's copies change under the preview lock. The stream slot count is S after kDone
    // and 0 after kTableTooLarge.
    std::lock_guard lock(PreviewLock());
    streamSlots_ = colourSlots_;
    streamSlotCount_ = r == keyboard::KeyboardMemory::AttachResult::kDone ? memory_.SlotCount() : 0;
  }
  return r == keyboard::KeyboardMemory::AttachResult::kDone;
}

// A failed read changes nothing. On success the block copy is replaced and the block is decoded
// against the current light and system. The result then goes through SetLightInfo (which clamps it
// and stores it in the profile), then to the engine, and is saved with the profile.
bool CTessaronKeyboardDevice::ReadActiveBlock() {
  keyboard::SettingsBlock block{};
  int profile = 0;
  if (!memory_.ReadActiveBlock(&block, &profile)) {
    sys::DebugOutF("%s: the active settings block could not be read; nothing changes", GetDeviceName().c_str());
    return false;
  }
  // The mode codes are needed to turn the block's effect code into a panel mode.
  if (modes_.codes.empty()) LoadLightAndMacroNames();
  const LightSetting current = config_store::LightSettingFromWords(GetLightInfoWords());
  const keyboard::BlockReadBack back =
      keyboard::ReadSettingsBlock(block, modes_.codes, current, system_, CustomGroupsOffered());
  {
    std::lock_guard lock(copyLock_);
    copy_ = back.copy;
  }
  blockRead_ = true;
  activeProfile_ = profile;
  system_ = back.system;
  const std::array<uint32_t, 4> w = config_store::LightSettingToWords(back.light);
  SetLightInfo(w[0], w[1], w[2], w[3]);
  // The custom group is stored separately only when the block named a different group than before.
  if (back.light.customGroup != current.customGroup) profile_.SetCustomLightGroup(back.light.customGroup);
  // The words are read back after SetLightInfo, so the engine gets the clamped values.
  ApplyLightToEngine(config_store::LightSettingFromWords(GetLightInfoWords()), false);
  StoreSystem();
  SaveProfile();
  return true;
}

// The order matters. The slot maps come first, then the profile so that ReadActiveBlock decodes
// against it, then the page. The stream worker starts before the light thread that feeds it.
void CTessaronKeyboardDevice::OnAttached() {
  AttachRead();
  ReloadFromProfile();
  ReadActiveBlock();
  RefreshUi();
  stream_.Start();
  StartLightThread();
}

void CTessaronKeyboardDevice::OnSyncRequest() {
  // exchange clears the flag as it reads it, so one profile change reported by the keyboard causes
  // exactly one reload.
  if (changedOnKeyboard_.exchange(false)) {
    // The keyboard switched its profile: the bar and the profile are read again.
    if (profileBar_) profileBar_->InitProfiles();
    ReloadFromProfile();
  }
  ReadActiveBlock();
  RefreshUi();
}

// Writes the whole profile: reload, make sure a block copy exists, build every image, then write.
// Any failure returns RESULT_NOT_DONE, and nothing is written when the build fails.
int CTessaronKeyboardDevice::Commit() {
  if (!IsOpen()) return devlink::RESULT_NOT_DONE;
  ReloadFromProfile();
  RefreshUi();
  if (!blockRead_) {
    // The keyboard's own bytes of the block come from a read.
    keyboard::SettingsBlock block{};
    int active = 0;
    if (!memory_.ReadActiveBlock(&block, &active)) {
      sys::DebugOutF("%s: the settings block could not be read; the profile was not written", GetDeviceName().c_str());
      return devlink::RESULT_NOT_DONE;
    }
    // Byte 16 is cleared, the same as in ReadSettingsBlock's copy, so a first read here stores the
    // same kind of copy.
    block[keyboard::block::kCleared] = 0;
    std::lock_guard lock(copyLock_);
    copy_ = block;
    blockRead_ = true;
  }
  keyboard::ProfileSource source;
  source.block = Source();
  source.keys = keys_;
  source.keySlots = slots_;
  source.folder = ProfileFolder();
  // BuildProfileImages clears byte 16 again, on its own copy.
  const keyboard::ProfileBuild build = keyboard::BuildProfileImages(memory_, BlockCopy(), source);
  if (!build.ok()) {
    sys::DebugOutF("%s: the profile cannot go into the keyboard (%d, %d events too many); nothing written",
                   GetDeviceName().c_str(), static_cast<int>(build.status), build.overflowEvents);
    return devlink::RESULT_NOT_DONE;
  }
  const keyboard::ProfileStep failed = keyboard::WriteProfileImages(memory_, build.images);
  if (failed != keyboard::ProfileStep::kNone) {
    sys::DebugOutF("%s: the profile stopped at %s", GetDeviceName().c_str(),
                   std::string(keyboard::ProfileStepText(failed)).c_str());
    return devlink::RESULT_NOT_DONE;
  }
  std::lock_guard lock(copyLock_);
  // After a full write the copy becomes the settings block just written, so the next build starts
  // from it.
  copy_ = build.images.settings;
  return devlink::RESULT_OK;
}

keyboard::SettingsBlock CTessaronKeyboardDevice::BlockCopy() const {
  std::lock_guard lock(copyLock_);
  return copy_;
}

keyboard::BlockSource CTessaronKeyboardDevice::Source() const {
  keyboard::BlockSource s;
  s.light = config_store::LightSettingFromWords(GetLightInfoWords());
  s.system = system_;
  s.modeCodes = modes_.codes;
  s.groupsOffered = CustomGroupsOffered();
  return s;
}

int CTessaronKeyboardDevice::WriteSettingsBlock(int profile, int value, int a, int screenWidth, int screenHeight) {
  (void)a, (void)screenWidth, (void)screenHeight;
  // a, screenWidth and screenHeight are not used. The result is the memory's 1 or 0, and the copy
  // changes only after a successful write.
  if (!IsOpen() || profile < 0) return 0;
  if (!blockRead_) {
    // Bytes 9-15, 17 and 23-27 are the keyboard's own: without a read they
    // would go back as zeros.
    keyboard::SettingsBlock block{};
    int active = 0;
    if (!memory_.ReadActiveBlock(&block, &active)) {
      sys::DebugOutF("%s: the settings block was never read; nothing written", GetDeviceName().c_str());
      return 0;
    }
    block[keyboard::block::kCleared] = 0;
    std::lock_guard lock(copyLock_);
    copy_ = block;
    blockRead_ = true;
  }
  // BuildSettingsBlock needs the mode codes to map the panel mode to its effect code.
  if (modes_.codes.empty()) LoadLightAndMacroNames();
  const keyboard::SettingsBlock block =
      keyboard::BuildSettingsBlock(BlockCopy(), Source(), static_cast<uint8_t>(value));
  const int r = memory_.WriteSettings(block, profile);
  if (r == 1) {
    std::lock_guard lock(copyLock_);
    copy_ = block;
  } else {
    sys::DebugOutF("%s: the settings block was not written", GetDeviceName().c_str());
  }
  return r;
}

// --- keys and macros ---------------------------------------------------------------------

std::vector<int> CTessaronKeyboardDevice::GetUsedMacroIds() {
  // Macro numbers in order of first use over keys with a slot; the count comes from the macro
  // library on disk.
  return keyboard::UsedMacroIds(keys_, slots_, MacroCount());
}

int CTessaronKeyboardDevice::WriteKeyTable(const std::vector<uint8_t>& keys) {
  (void)keys;  // the assignments are the profile's (kept in keys_)
  // Returns 0 when closed, -1 when not attached or when the write failed, and 1 on success. The
  // table is rebuilt from keys_ over the table read at attach.
  if (!IsOpen()) return 0;
  if (!memory_.Attached()) return -1;
  const std::vector<uint8_t> table =
      keyboard::BuildKeyTable(memory_.KeyTableCopy(), memory_.SlotCount(), keys_, slots_, MacroCount());
  return memory_.WriteKeyTable(table) == 1 ? 1 : -1;
}

int CTessaronKeyboardDevice::WriteKeysFromProfile(int index) {
  (void)index;
  // keys_ is refreshed from the profile before the table is built from it; index is not used.
  keys_ = profile_.GetKeyList();
  RefreshKeyLabels();
  return WriteKeyTable({});
}

int CTessaronKeyboardDevice::WriteMacroImage(const std::vector<uint8_t>& macros) {
  // Returns 0 when closed, when there is no folder, when the library is empty or when no ids are
  // given. A macro image that is too long returns its overflow event count, and no macro memory
  // returns -1. Otherwise the memory's 0 or -1 is returned, so 0 means both written and nothing
  // done.
  if (!IsOpen()) return 0;
  const std::filesystem::path folder = ProfileFolder();
  if (folder.empty()) return 0;
  config_store::MacroLibrary library;
  library.SetFolder(folder);
  library.Load();
  if (library.Count() == 0 || macros.empty()) return 0;
  std::vector<std::vector<config_store::MacroEvent>> lists;
  // The lists follow the order of macros; each byte is used as a macro number.
  for (uint8_t id : macros) lists.push_back(library.LoadEvents(id));
  const keyboard::MacroImage image = keyboard::BuildMacroImage(lists, memory_.MacroCapacity());
  switch (image.status) {
    case keyboard::MacroImage::kTooLong: return image.overflowEvents;
    case keyboard::MacroImage::kNoMemory: return -1;
    case keyboard::MacroImage::kReady: break;
  }
  return memory_.WriteMacroImage(image.image);
}

void CTessaronKeyboardDevice::PruneMacroKeys() {
  LoadLightAndMacroNames();
  // The macro count is taken from the names just loaded. Nothing is saved when no key changed.
  if (!keyboard::PruneMacroKeys(keys_, static_cast<int>(macroNames_.size()))) return;
  profile_.SetKeyList(keys_);
  SaveProfile();
  RefreshKeyLabels();
}

void CTessaronKeyboardDevice::SelectKey(int index) {
  // Places without a key (and keys the keyboard lacks) have nothing to edit.
  if (!HasFactoryKey(index)) {
    sys::DebugOutF("%s: place %d is no key", GetDeviceName().c_str(), index);
    return;
  }
  CTessaronUSBDevice::SelectKey(index);
}

bool CTessaronKeyboardDevice::GetKeyEntry(int index, KeyAssignmentEntry* entry) const {
  // Both key indices of the returned entry are set to the requested index, whatever the stored
  // entry held.
  if (!entry || !HasFactoryKey(index) || index >= static_cast<int>(keys_.size())) return false;
  *entry = keys_[static_cast<size_t>(index)];
  entry->current.keyIndex = static_cast<uint16_t>(index);
  entry->byDefault.keyIndex = static_cast<uint16_t>(index);
  return true;
}

bool CTessaronKeyboardDevice::SetKeyAssignment(const KeyAssignmentEntry& entry) {
  const int key = GetSelectedKey();
  if (!HasFactoryKey(key) || key >= static_cast<int>(keys_.size())) return false;
  KeyAssignmentEntry& e = keys_[static_cast<size_t>(key)];
  // Only the current function changes; the default stays, and the profile is saved at once.
  e.current = entry.current;
  e.current.keyIndex = static_cast<uint16_t>(key);
  profile_.SetKeyList(keys_);
  SaveProfile();
  return true;
}

void CTessaronKeyboardDevice::RefreshKeyLabels() {
  for (int k = 0; k < GetKeyCount(); ++k) {
    controls::CDeviceKeyButtonUI* b = KeyButton(k);
    if (!b) continue;
    bool changed = false;
    if (k < static_cast<int>(keys_.size())) {
      const KeyAssignmentEntry& e = keys_[static_cast<size_t>(k)];
      // A key counts as changed when its current function differs from its default. Keys beyond
      // keys_ count as unchanged.
      changed = !e.current.SameFunction(e.byDefault);
    }
    // The mark shows while its flag is 0.
    b->SetKeySetMark(changed ? 0 : 1);
  }
}

void CTessaronKeyboardDevice::SetFunctionTab(int tab) {
  CTessaronUSBDevice::SetFunctionTab(tab);
  // FN cannot be given another function, but it shows its light.
  if (controls::CDeviceKeyButtonUI* fn = KeyButton(keyboard::kFnKey)) {
    // Tabs other than 1 and 2 leave FN's enabled state as it was.
    if (tab == 1) fn->SetEnabled(true);
    else if (tab == 2) fn->SetEnabled(false);
  }
  // The picture's lights follow the tab at once.
  RefreshPreview();
}

// --- power, link, events --------------------------------------------------------------

bool CTessaronKeyboardDevice::CheckLink() { return memory_.CheckLink(); }

void CTessaronKeyboardDevice::ReadPowerStatus() {
  uint8_t bytes[keyboard::kPowerReadSize] = {};
  // Nothing reaches the page when the link check or the read fails. Byte 4 of the reply is posted
  // to the main window.
  if (!memory_.ReadPower(bytes)) return;
  if (panels::CMpDevicePowerUI* power = GetPowerControl()) power->SetPowerData(bytes, sizeof bytes);
  if (GetMainWindow()) dui::PostMessage(GetMainWindow(), WM_KEYBOARD_POWER_REPORT, bytes[4], 0);
}

void CTessaronKeyboardDevice::OnEventUsage(uint16_t usage) {
  const keyboard::EventAction a = keyboard::DecodeEvent(usage);
  switch (a.kind) {
    case keyboard::EventAction::kIgnore: return;
    // Counted reports only increase ignoredReports_.
    case keyboard::EventAction::kCounted: ignoredReports_.fetch_add(1); return;
    case keyboard::EventAction::kChangedAndSync:
      // The flag is set before the sync request, so OnSyncRequest reloads the bar and the profile.
      changedOnKeyboard_.store(true);
      [[fallthrough]];
    case keyboard::EventAction::kSync: CTessaronUSBDevice::OnEventUsage(kUsageSyncRequest); return;
    case keyboard::EventAction::kState:
      reportedState_.store(a.state);
      if (a.reportedHigh) {
        std::lock_guard lock(copyLock_);
        uint8_t& b = copy_[keyboard::block::kReported];
        // Only the high nibble of block byte 17 in the copy is replaced, under copyLock_; for
        // example, 0x3A with 0x50 gives 0x5A.
        b = static_cast<uint8_t>((b & 0x0F) | (*a.reportedHigh & 0xF0));
      }
      // The page belongs to the UI thread.
      QMetaObject::invokeMethod(this, [this] { RefreshUi(); }, Qt::QueuedConnection);
      return;
  }
}

}  // namespace devices
