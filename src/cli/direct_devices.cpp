// The direct route's lighting and profile writes for the keyboard, the mouse
// pad and the headset, through the devices' own plain functions (the same
// ones their pages use).

#include <algorithm>
#include <cstdio>

#include "cli/device_decode.h"
#include "cli/direct_opened.h"
#include "cli/profile_files.h"
#include "config_store/basic_profile_data.h"
#include "config_store/device_folders.h"
#include "config_store/headset_profile_data.h"
#include "config_store/json_file_util.h"
#include "config_store/keyboard_profile_data.h"
#include "config_store/light_name_lists.h"
#include "devices/base/slot_map_store.h"
#include "devices/headset/headset_light_io.h"
#include "devices/headset/headset_lighting_block.h"
#include "devices/keyboard/keyboard_layout.h"
#include "devices/keyboard/keyboard_memory.h"
#include "devices/keyboard/keyboard_profile_write.h"
#include "devices/pad/pad_settings.h"
#include "platform/sys/paths.h"

namespace cli {

namespace {

// The light bytes of the keyboard's settings block (mode code to blue).
constexpr size_t kKeyboardLightFirst = keyboard::block::kEffect;
// First and Last bound an inclusive range of the keyboard settings block; LightOther copies Last -
// First + 1 bytes.
constexpr size_t kKeyboardLightLast = keyboard::block::kBlue;
// Custom groups the keyboard's page offers when the light configuration
// names none.
constexpr int kDefaultCustomGroups = 4;

std::filesystem::path DataFolder(Kind kind) { return sys::DeviceDataDir(KindFolder(kind)); }

// Used when the device's receiver is present but the device itself gives no answer.
Status NotAnswering(Kind kind) {
  return Status::Fail(kExitDeviceError,
                      "the " + KindText(kind) + " does not answer through its receiver (asleep or out of range)");
}

// When applying, every read comes before any write, so a failed read can truthfully say nothing
// was written.
Status ReadFailed(Kind kind, const std::string& what, bool applying) {
  return Status::Fail(kExitDeviceError, std::string(applying ? "profile apply: " : "") + "reading the " +
                                            KindText(kind) + "'s " + what + " failed" +
                                            (applying ? "; nothing was written" : ""));
}

// The profile document at path, loaded into a profile data object of the kind.
void LoadDocument(Kind kind, config_store::CBasicProfiledata& profile, const std::filesystem::path& path) {
  // The kind's default profile path and the document path are both set before the document at path
  // is loaded.
  profile.SetDefaultProfilePath(config_store::DefaultProfilePath(KindFolder(kind)));
  profile.SetProfilePath(path);
  profile.LoadProfile(path);
}

// The keyboard's slot map as its page uses it: the one found in the table,
// or the map kept from an attach that found every key when the table no
// longer shows every factory function (keys remapped).
keyboard::SlotMap KeyboardSlots(const DirectRoute::Present& p, const keyboard::KeyboardMemory& k) {
  // Starts from the slots the table scan found; the stored map is used only if Resolve returns a
  // map of the same size.
  keyboard::SlotMap map = k.FoundSlots();
  char identity[32];
  // The store key is the identity vendor and product as four hex digits each: 0x1a2b and 0x0003
  // give "kb_1a2b_0003", well within the 32-byte buffer.
  std::snprintf(identity, sizeof identity, "kb_%04x_%04x", p.identityVendor, p.identityProduct);
  const devices::SlotMapStore store(DataFolder(Kind::kKeyboard), identity);
  const auto codes = keyboard::LayoutCodes();
  // Resolve is given the found map, the slot count, the no-slot marker and a test of whether a map
  // covers every layout code.
  const devices::KeySlotMap resolved =
      store.Resolve(map, k.SlotCount(), keyboard::kNoSlot,
                    [&codes](std::span<const uint8_t> m) { return keyboard::IsComplete(m, codes); });
  if (resolved.size() == map.size()) std::copy(resolved.begin(), resolved.end(), map.begin());
  return map;
}

int KeyboardGroupsOffered() {
  const Json::Value config = config_store::JsonFileUtil().ParseJsonFile(
      DataFolder(Kind::kKeyboard) /
      (std::string(config_store::kLightConfigName) + std::string(config_store::kLightConfigExtension)));
  const int named = static_cast<int>(config_store::ReadCustomLightNames(config, config_store::kKeyboardLightRow).size());
  // The count is the number of custom names in the light configuration, or 4 when it names none,
  // capped at kMaxCustomGroup + 1. For example, zero names give 4 groups.
  return std::min(named > 0 ? named : kDefaultCustomGroups, keyboard::kMaxCustomGroup + 1);
}

// Used only after writing has started, so the device may now hold a mix of the old and the new
// profile.
Status WriteStepFailed(Kind kind, std::string_view step) {
  return Status::Fail(kExitDeviceError, "profile apply: " + std::string(step) + " failed; the " + KindText(kind) +
                                            " may hold part of the profile");
}

}  // namespace

// ---- shared with direct_route.cpp ---------------------------------------------

std::string KindText(Kind kind) { return std::string(KindName(kind)); }

// Loads the profile list, selects its stored selection, loads that document, merges the request
// into its light section and saves it. Any failed step returns false.
bool SaveLightToSelected(Kind kind, const LightRequest& request) {
  // On the very first use this makes the list ("profile1"), as the program's
  // first start would, so that the program then starts from the new light.
  config_store::ProfileList list;
  if (!LoadProfileList(kind, list)) return false;
  // A negative index means no selection could be loaded, and nothing is saved.
  const int selected = list.Load();
  if (selected < 0 || !list.Select(selected)) return false;
  const std::filesystem::path path = list.GetCurrentProfilePath();
  if (path.empty()) return false;
  config_store::CBasicProfiledata doc(KindFolder(kind), LightRow(kind));
  LoadDocument(kind, doc, path);
  config_store::LightSetting light = doc.GetLightSection();
  ApplyRequest(request, &light);
  doc.SetLightSection(light);
  return doc.SaveProfile();
}

// ---- lighting --------------------------------------------------------------------

Status DirectRoute::LightOther(Kind kind, const LightRequest& request) {
  // The codes are read once here and serve both the check and the keyboard and headset block
  // conversions.
  const std::vector<int> codes = LightModeCodes(kind);
  // The request is checked before the device is opened, so a usage error never touches the device.
  if (Status s = CheckLight(kind, request, codes); !s.ok()) return s;
  std::unique_ptr<Opened> d;
  if (Status s = Open(kind, &d); !s.ok()) return s;
  if (!d->Answering()) return NotAnswering(kind);
  devlink::CCommandTransport& t = d->transport;

  // The keyboard's active settings block and its profile number are read, the light is decoded
  // with the codes and group count, the request is merged in, and a full block is built.
  if (kind == Kind::kKeyboard) {
    keyboard::KeyboardMemory k(t);
    keyboard::SettingsBlock copy{};
    int profile = 0;
    if (!k.ReadActiveBlock(&copy, &profile)) return ReadFailed(kind, "settings", false);
    keyboard::BlockSource source;
    source.modeCodes = codes;
    source.groupsOffered = KeyboardGroupsOffered();
    source.light = keyboard::ReadSettingsBlock(copy, codes, {}, {}, source.groupsOffered).light;
    ApplyRequest(request, &source.light);
    const keyboard::SettingsBlock built = keyboard::BuildSettingsBlock(copy, source, copy[keyboard::block::kValue]);
    // Only the light bytes change; everything else stays as the keyboard has it.
    keyboard::SettingsBlock block = copy;
    std::copy(built.begin() + kKeyboardLightFirst, built.begin() + kKeyboardLightLast + 1,
              block.begin() + kKeyboardLightFirst);
    // WriteSettings reports success as 1; any other value is taken as failure.
    if (k.WriteSettings(block, profile) != 1)
      return Status::Fail(kExitDeviceError, "writing the keyboard's settings block failed");
  } else if (kind == Kind::kPad) {
    // The pad stores its active profile number in one byte at kProfileAddress. Its settings are
    // kReadSize bytes at profile × kReadStride, so profile 2 is read from 2 × kReadStride.
    const config_store::DefaultLightModes modeList = config_store::ReadDefaultLightModes(
        config_store::JsonFileUtil().ParseJsonFile(config_store::DefaultLightNamesPath()), LightRow(kind));
    uint8_t profile = 0;
    std::array<uint8_t, pad::kReadSize> read{};
    if (devlink::ReadMemory(t, &profile, 1, pad::kProfileAddress) != devlink::RESULT_OK ||
        devlink::ReadMemory(t, read.data(), pad::kReadSize, profile * pad::kReadStride) != devlink::RESULT_OK)
      return ReadFailed(kind, "settings", false);
    // The read-back gives the mode index and a copy of the block; the LightSetting is filled from
    // that copy so the request changes only the fields it names.
    const pad::ReadBack back = pad::TranslateReadBack(read, modeList);
    config_store::LightSetting light;
    light.selectItem = back.mode;
    light.light = back.copy[pad::kByteBrightness];
    light.speed = back.speed;
    light.multiColor = back.copy[pad::kByteColourful];
    light.red = back.copy[pad::kByteRed];
    light.green = back.copy[pad::kByteGreen];
    light.blue = back.copy[pad::kByteBlue];
    ApplyRequest(request, &light);
    pad::Block copy = back.copy;
    pad::ApplyLightToCopy(copy, light);
    // BuildWriteBlock gives nullopt when the chosen mode has no code in the mode list, and nothing
    // is written then.
    const std::optional<pad::Block> block = pad::BuildWriteBlock(copy, modeList);
    if (!block) return Status::Fail(kExitDeviceError, "the pad's light mode has no code in default_light.json");
    // The write is bracketed by ConfigBegin and ConfigEnd. ConfigEnd is called even after a failed
    // write, and both results are checked.
    if (devlink::ConfigBegin(t) != devlink::RESULT_OK)
      return Status::Fail(kExitDeviceError, "writing the pad's settings block failed");
    const int r = devlink::WriteMemory(t, block->data(), static_cast<uint32_t>(block->size()), 0);
    const int end = devlink::ConfigEnd(t);
    if (r != devlink::RESULT_OK || end != devlink::RESULT_OK)
      return Status::Fail(kExitDeviceError, "writing the pad's settings block failed");
  } else {
    // The stored lighting block is read first, so only its light state is replaced and the rest of
    // the block is written back as read.
    headset::LightingBlock stored{};
    int profile = 0;
    if (headset::ReadLightingBlock(t, codes, 0, &stored, &profile) != devlink::RESULT_OK)
      return ReadFailed(kind, "lighting block", false);
    config_store::LightSetting light;
    // The current state is copied into a LightSetting so ApplyRequest can merge the request the
    // same way for every kind, and the result is stored back into the block.
    const headset::HeadsetLightState was = headset::LightStateOf(stored);
    light.selectItem = was.mode;
    light.light = was.brightness;
    light.speed = was.speed;
    light.fx = was.direction;
    light.multiColor = was.colorful;
    light.red = was.color.red;
    light.green = was.color.green;
    light.blue = was.color.blue;
    ApplyRequest(request, &light);
    headset::StoreLightState(stored, {light.selectItem, light.light, light.speed, light.fx, light.multiColor,
                                      {light.red, light.green, light.blue}});
    if (headset::WriteLightingBlock(t, stored, codes, 0) != devlink::RESULT_OK)
      return Status::Fail(kExitDeviceError, "writing the headset's lighting block failed");
  }
  // By this point the device already has the new lighting, so a failed save reports that the
  // device changed but the selected profile did not.
  if (!SaveLightToSelected(kind, request))
    return Status::Fail(kExitDeviceError,
                        "the " + KindText(kind) + " has the new lighting, but its profile could not be saved");
  return Status::Ok();
}

// ---- whole profiles ----------------------------------------------------------------

Status DirectRoute::ApplyKeyboard(Opened& d, const std::filesystem::path& document) {
  // The document is loaded, then the keyboard's information and key table and its active settings
  // block are read. All the images are built before anything is written, so every refusal up to
  // WriteProfileImages leaves the keyboard unchanged.
  const Kind kind = Kind::kKeyboard;
  config_store::CKeyboardProfiledata profile;
  LoadDocument(kind, profile, document);
  if (!d.Answering()) return NotAnswering(kind);
  keyboard::KeyboardMemory k(d.transport);
  const keyboard::KeyboardMemory::AttachResult attach = k.AttachRead(keyboard::LayoutCodes());
  if (attach == keyboard::KeyboardMemory::AttachResult::kClosed ||
      attach == keyboard::KeyboardMemory::AttachResult::kFailed)
    return ReadFailed(kind, "information and key table", true);
  keyboard::SettingsBlock copy{};
  int active = 0;
  if (!k.ReadActiveBlock(&copy, &active)) return ReadFailed(kind, "settings", true);
  const keyboard::ProfileBuild build = keyboard::BuildProfileImages(
      k, copy,
      keyboard::ProfileSourceFromDocument(profile, LightModeCodes(kind), KeyboardGroupsOffered(),
                                          KeyboardSlots(d.present, k), DataFolder(kind)));
  switch (build.status) {
    case keyboard::ProfileBuild::kReady: break;
    case keyboard::ProfileBuild::kMacrosTooLong:
      return Status::Fail(kExitDeviceError, "profile apply: the macros do not fit the keyboard's memory (" +
                                                std::to_string(build.overflowEvents) +
                                                " events too many); nothing was written");
    case keyboard::ProfileBuild::kNoMacroMemory:
      return Status::Fail(kExitDeviceError,
                          "profile apply: the keyboard has no macro memory for the macros its keys play; nothing was "
                          "written");
    case keyboard::ProfileBuild::kNotRead: return ReadFailed(kind, "key table", true);
  }
  // WriteProfileImages reports the step that failed, or kNone when all were written.
  const keyboard::ProfileStep failed = keyboard::WriteProfileImages(k, build.images);
  if (failed != keyboard::ProfileStep::kNone) return WriteStepFailed(kind, keyboard::ProfileStepText(failed));
  return Status::Ok();
}

// Uses the same read as LightOther, but the light comes from the profile document instead of a
// request, and the rest of the block is kept as read from the pad.
Status DirectRoute::ApplyPad(Opened& d, const std::filesystem::path& document) {
  const Kind kind = Kind::kPad;
  config_store::CBasicProfiledata profile(KindFolder(kind), LightRow(kind));
  LoadDocument(kind, profile, document);
  const config_store::DefaultLightModes modeList = config_store::ReadDefaultLightModes(
      config_store::JsonFileUtil().ParseJsonFile(config_store::DefaultLightNamesPath()), LightRow(kind));
  devlink::CCommandTransport& t = d.transport;
  uint8_t active = 0;
  std::array<uint8_t, pad::kReadSize> read{};
  if (devlink::ReadMemory(t, &active, 1, pad::kProfileAddress) != devlink::RESULT_OK ||
      devlink::ReadMemory(t, read.data(), pad::kReadSize, active * pad::kReadStride) != devlink::RESULT_OK)
    return ReadFailed(kind, "settings", true);
  pad::Block copy = pad::TranslateReadBack(read, modeList).copy;
  pad::ApplyLightToCopy(copy, profile.GetLightSection());
  const std::optional<pad::Block> block = pad::BuildWriteBlock(copy, modeList);
  if (!block)
    return Status::Fail(kExitDeviceError,
                        "profile apply: the profile's light mode has no code in default_light.json; nothing was written");
  // If ConfigBegin fails, the write and ConfigEnd are skipped, and written being false still
  // reports the failure.
  const bool begun = devlink::ConfigBegin(t) == devlink::RESULT_OK;
  const bool written =
      begun && devlink::WriteMemory(t, block->data(), static_cast<uint32_t>(block->size()), 0) == devlink::RESULT_OK;
  const bool ended = begun && devlink::ConfigEnd(t) == devlink::RESULT_OK;
  if (!written || !ended) return WriteStepFailed(kind, "writing the settings block");
  return Status::Ok();
}

// The stored block is read first so only its light state changes. BlockForWrite checks that the
// profile's mode has a code before any write is attempted.
Status DirectRoute::ApplyHeadset(Opened& d, const std::filesystem::path& document) {
  const Kind kind = Kind::kHeadset;
  config_store::CHs6533Profiledata profile;
  LoadDocument(kind, profile, document);
  const std::vector<int> codes = LightModeCodes(kind);
  headset::LightingBlock stored{};
  int active = 0;
  if (headset::ReadLightingBlock(d.transport, codes, 0, &stored, &active) != devlink::RESULT_OK)
    return ReadFailed(kind, "lighting block", true);
  const config_store::LightSetting light = profile.GetLightSection();
  headset::StoreLightState(stored, {light.selectItem, light.light, light.speed, light.fx, light.multiColor,
                                    {light.red, light.green, light.blue}});
  if (!headset::BlockForWrite(stored, codes, 0))
    return Status::Fail(kExitDeviceError,
                        "profile apply: the profile's light mode has no code in default_light.json; nothing was written");
  if (headset::WriteLightingBlock(d.transport, stored, codes, 0) != devlink::RESULT_OK)
    return WriteStepFailed(kind, "writing the lighting block");
  return Status::Ok();
}

}  // namespace cli
