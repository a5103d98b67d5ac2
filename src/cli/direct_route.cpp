/*
 * Carries out the command-line requests straight on the attached devices, without the program's
 * own running service. FindPresent walks the HID collections, keeps one command interface per
 * device kind and prefers the cable over the receiver. Open claims that interface exclusively and
 * hands back an Opened transport, which shuts down when released. Each request opens its own
 * device, so requests share no link state. Changes to DPI, light or profiles go to the device
 * first and then to the selected profile document, so that both hold the same values.
 */
#include "cli/direct_route.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "cli/device_decode.h"
#include "cli/direct_opened.h"
#include "cli/profile_files.h"
#include "config_store/device_folders.h"
#include "config_store/json_file_util.h"
#include "config_store/light_name_lists.h"
#include "config_store/macro_library.h"
#include "config_store/mouse_profile_data.h"
#include "config_store/text_util.h"
#include "device_link/command_set.h"
#include "device_link/interface_table.h"
#include "devices/base/slot_map_store.h"
#include "devices/keyboard/keyboard_memory.h"
#include "devices/mouse/mouse_images.h"
#include "devices/mouse/mouse_memory.h"
#include "devices/mouse/mouse_profile_write.h"
#include "platform/hid/hid_enumeration.h"
#include "platform/sys/paths.h"

namespace cli {

namespace {

// Where DPI stage i sits in the mouse's settings block, and its length: the
// bytes a stage change may touch.
constexpr size_t kStageBlockStart = 14;
constexpr size_t kStageRecordSize = 9;
// The light bytes of the mouse's settings block: mode code, brightness,
// speed, direction, colourful flag, red, green, blue.
constexpr size_t kLightBlockFirst = 1;
// Inclusive bound: the copy in Light runs from byte 1 up to and including byte 8.
constexpr size_t kLightBlockLast = 8;

// Owned copy of KindName, so it can be joined with '+' into the error messages below.
std::string Name(Kind kind) { return std::string(KindName(kind)); }

// The light mode codes for the mouse. Light passes the same list to CheckLight, ReadSettingsBlock
// and the settings source, and ApplyMouse passes it to ProfileSourceFromDocument.
std::vector<int> MouseModeCodes() { return LightModeCodes(Kind::kMouse); }

// The selected profile document of the mouse, ready to change and save (on
// the very first use the profile list is made, as the program's first start
// would); false when the list cannot be read or made.
bool LoadSelectedMouseProfile(config_store::CMouseProfiledata& profile) {
  config_store::ProfileList list;
  // LoadProfileList creates the list when none exists yet, so a false here means it could be
  // neither read nor made.
  if (!LoadProfileList(Kind::kMouse, list)) return false;
  // Load returns the index of the selected profile, or a negative value when there is none.
  const int selected = list.Load();
  // Select is called even though the profile is already selected, so that the list reports that
  // profile's document path next.
  if (selected < 0 || !list.Select(selected)) return false;
  const std::filesystem::path path = list.GetCurrentProfilePath();
  if (path.empty()) return false;
  // The default path is set before LoadProfile, which may fall back to it when the document is
  // missing or unreadable.
  profile.SetDefaultProfilePath(config_store::DefaultProfilePath(config_store::kMouseFolder));
  profile.SetProfilePath(path);
  profile.LoadProfile(path);
  return true;
}

// The mouse's attach read with the key-slot map the program keeps for this
// mouse (profile folder, identity "vvvv_pppp" of its cable identity), so that
// a remapped key table is read the same way by both.
bool AttachMouse(const DirectRoute::Present& p, mouse::MouseMemory& m) {
  // "vvvv_pppp" needs 9 characters plus the terminator, so 32 bytes leave room. For example,
  // vendor 0x1A2C and product 0x00F3 give "1a2c_00f3".
  char identity[32];
  std::snprintf(identity, sizeof identity, "%04x_%04x", p.identityVendor, p.identityProduct);
  const devices::SlotMapStore store(sys::DeviceDataDir(config_store::kMouseFolder), identity);
  // AttachRead only borrows the store, which lives on this stack frame and is used only during the
  // call.
  return m.AttachRead(&store);
}

}  // namespace

DirectRoute::DirectRoute(const devlink::LinkTimeouts& timeouts) : timeouts_(timeouts) {}

std::vector<DirectRoute::Present> DirectRoute::FindPresent() {
  std::vector<hid::CollectionInfo> cols;
  std::vector<Present> found;
  // When enumeration fails the result is an empty list, which callers treat as "nothing attached".
  if (!hid::ListCollections(&cols)) return found;
  for (const hid::CollectionInfo& c : cols) {
    // Collections whose descriptor could not be parsed have no usable usage page, so they cannot
    // be matched to a table row.
    if (!c.parsed) continue;
    const auto& a = c.iface.attributes;
    // A negative interface number is matched as interface 0.
    const int row = devlink::MatchRow(a.vendorId, a.productId,
                                      static_cast<uint16_t>(c.iface.interfaceNumber < 0 ? 0 : c.iface.interfaceNumber),
                                      static_cast<uint16_t>(c.collection), c.caps.usagePage, c.caps.usage);
    if (row < 0) continue;
    const devlink::InterfaceEntry& r = devlink::InterfaceTable()[static_cast<size_t>(row)];
    // Only the command interface of a device is kept. Its other interfaces, such as input or
    // lighting, are skipped, so at most one entry per collection row reaches the list.
    if (r.role != devlink::kRoleCommand) continue;
    const std::optional<Kind> kind = KindFromDeviceType(r.deviceType);
    if (!kind) continue;
    Present p;
    p.kind = *kind;
    p.deviceType = r.deviceType;
    p.vendorId = r.vendorId;
    p.productId = r.productId;
    // Only the two receiver device types count as receiver links. Every other matched type is
    // treated as a cable.
    p.receiver = r.deviceType == devlink::DEVICE_MOUSE_RECEIVER || r.deviceType == devlink::DEVICE_KEYBOARD_RECEIVER;
    p.commandPath = c.path;
    const devlink::InterfaceEntry& id =
        p.receiver && r.hasTwin ? devlink::InterfaceTable()[r.twinRow] : r;
    p.identityVendor = id.vendorId;
    p.identityProduct = id.productId;
    // At most one entry is kept per kind. A later receiver never replaces an earlier cable, while
    // a later cable replaces an earlier receiver.
    auto same = std::find_if(found.begin(), found.end(), [&](const Present& f) { return f.kind == p.kind; });
    if (same == found.end()) {
      found.push_back(p);
    } else if (same->receiver && !p.receiver) {
      *same = p;  // the cable wins over the receiver
    }
  }
  // Sorted by kind, so the list order and the 1-based indexes in List do not depend on enumeration
  // order.
  std::sort(found.begin(), found.end(), [](const Present& a, const Present& b) { return a.kind < b.kind; });
  return found;
}

Status DirectRoute::Open(Kind kind, std::unique_ptr<Opened>* opened) {
  // FindPresent keeps at most one device per kind, so the first match is the only candidate.
  for (const Present& p : FindPresent()) {
    if (p.kind != kind) continue;
    auto o = std::make_unique<Opened>(timeouts_);
    o->present = p;
    // Only the link that matches how the device is present gets opened. The other link of the
    // transport stays closed.
    hid::CHidInterface& link = p.receiver ? o->transport.ReceiverLink() : o->transport.CableLink();
    // Exclusive open: while another program, such as the running app, holds the device, this call
    // fails instead of sharing it.
    if (!link.Open(p.commandPath, true, true, true, /*exclusive=*/true)) {
      return Status::Fail(kExitDeviceError, "the " + Name(kind) +
                                                " cannot be opened: another program is using it, or this user may "
                                                "not open it (see the udev rules in the README)");
    }
    // Link mode and the open flag are set only after the handle has opened. Later commands use
    // them to address the device through the chosen link.
    o->transport.SetLinkMode(p.receiver ? devlink::LINK_RECEIVER : devlink::LINK_CABLE);
    o->transport.SetOpen(true);
    *opened = std::move(o);
    return Status::Ok();
  }
  return Status::Fail(kExitNoDevice, "no " + Name(kind) + " is attached");
}

// The row is filled from cheap facts first: the link and the profile name need no device reply.
// Firmware, battery and onboard profile follow only when the device answers.
void DirectRoute::FillRow(Opened& d, DeviceRow* row) {
  row->kind = d.present.kind;
  row->vendorId = d.present.vendorId;
  row->productId = d.present.productId;
  row->link = d.LinkName();
  row->answering = d.Answering();
  // The profile name comes from the stored list and is filled even when the device is asleep.
  if (HasProfileList(d.present.kind)) {
    config_store::ProfileList list;
    if (LoadProfileList(d.present.kind, list)) {
      const int selected = list.Load();
      // The selected index is checked against the count before it indexes the names, so a stale
      // selection leaves the name empty.
      if (selected >= 0 && selected < list.GetCount())
        row->profileName = config_store::WideToUtf8(list.GetNames()[static_cast<size_t>(selected)]);
    }
  }
  // A sleeping receiver device keeps the fields read so far. Asking it further would only time
  // out.
  if (!row->answering) return;
  uint8_t block[devlink::kInfoBlockSize] = {};
  if (devlink::ReadInfo(d.transport, block) == devlink::RESULT_OK) row->firmware = FirmwareOf(block);
  if (d.present.kind == Kind::kMouse) {
    mouse::MouseMemory m(d.transport);
    uint8_t power[mouse::kPowerReadSize] = {};
    if (m.ReadPower(power)) {
      // In both power blocks, byte 0 is the battery percentage and byte 1 is the power state.
      row->battery = power[0];
      row->powerState = power[1];
    }
    int profile = -1;
    // The onboard profile is set only when the settings read succeeds, so the row keeps its
    // default otherwise.
    if (m.ReadSettings(&profile)) row->onboardProfile = profile;
  } else if (d.present.kind == Kind::kKeyboard) {
    keyboard::KeyboardMemory k(d.transport);
    uint8_t power[keyboard::kPowerReadSize] = {};
    if (k.ReadPower(power)) {
      row->battery = power[0];
      row->powerState = power[1];
    }
    keyboard::SettingsBlock settings{};
    int profile = -1;
    // The keyboard's settings block is read only to learn the active profile index. The block
    // itself is dropped.
    if (k.ReadActiveBlock(&settings, &profile)) row->onboardProfile = profile;
  }
}

Status DirectRoute::List(std::vector<DeviceRow>* rows) {
  rows->clear();
  int index = 0;
  for (const Present& p : FindPresent()) {
    DeviceRow row;
    // Indexes start at 1 and follow the sorted order from FindPresent.
    row.index = ++index;
    row.kind = p.kind;
    row.vendorId = p.vendorId;
    row.productId = p.productId;
    row.link = p.receiver ? "receiver" : "cable";
    std::unique_ptr<Opened> d;
    // Open searches the devices again for each row. When it fails, for example because another
    // program holds the device, the row keeps only its table facts and is still listed.
    if (Open(p.kind, &d).ok()) FillRow(*d, &row);
    rows->push_back(row);
  }
  return Status::Ok();
}

Status DirectRoute::Info(Kind kind, InfoRecord* info) {
  std::unique_ptr<Opened> d;
  if (Status s = Open(kind, &d); !s.ok()) return s;
  FillRow(*d, &info->device);
  // FillRow already checked whether the device answers, so a sleeping device is reported before
  // any decoding.
  if (!info->device.answering)
    return Status::Fail(kExitDeviceError, "the " + Name(kind) + " does not answer through its receiver (asleep or out of range)");
  uint8_t block[devlink::kInfoBlockSize] = {};
  // The information block is read a second time here; FillRow's copy was used only for the
  // firmware field.
  if (devlink::ReadInfo(d->transport, block) != devlink::RESULT_OK)
    return Status::Fail(kExitDeviceError, "reading the " + Name(kind) + "'s information block failed");
  DecodeInfo(kind, block, info);
  return Status::Ok();
}

Status DirectRoute::Battery(Kind kind, BatteryRecord* battery) {
  // Only mice and keyboards have a power read. Any other kind is refused before a device is
  // opened.
  if (kind != Kind::kMouse && kind != Kind::kKeyboard)
    return Status::Fail(kExitDeviceError, "the " + Name(kind) + " has no battery");
  std::unique_ptr<Opened> d;
  if (Status s = Open(kind, &d); !s.ok()) return s;
  battery->kind = kind;
  battery->link = d->LinkName();
  uint8_t power[mouse::kPowerReadSize] = {};
  bool ok = false;
  if (kind == Kind::kMouse) {
    ok = mouse::MouseMemory(d->transport).ReadPower(power);
  } else {
    ok = keyboard::KeyboardMemory(d->transport).ReadPower(power);
  }
  if (!ok) return Status::Fail(kExitDeviceError, "reading the " + Name(kind) + "'s battery failed");
  // The same layout as in FillRow: the percentage in byte 0 and the power state in byte 1.
  battery->percent = power[0];
  battery->powerState = power[1];
  return Status::Ok();
}

// ---- DPI -------------------------------------------------------------------------

Status DirectRoute::GetDpi(Kind kind, DpiRecord* dpi) {
  if (kind != Kind::kMouse)
    return Status::Fail(kExitUsage, "the " + Name(kind) + " has no DPI stages; only the mouse has DPI stages");
  std::unique_ptr<Opened> d;
  if (Status s = Open(kind, &d); !s.ok()) return s;
  mouse::MouseMemory m(d->transport);
  if (!d->Answering())
    return Status::Fail(kExitDeviceError, "the mouse does not answer through its receiver (asleep or out of range)");
  // AttachMouse reads the information block and the key table. The information block describes the
  // DPI table that DecodeMouseDpi needs.
  if (!AttachMouse(d->present, m)) return Status::Fail(kExitDeviceError, "reading the mouse's information block failed");
  int profile = 0;
  if (!m.ReadSettings(&profile)) return Status::Fail(kExitDeviceError, "reading the mouse's settings failed");
  DecodeMouseDpi(m.Info().Bytes(), m.SettingsCopy(), profile, dpi);
  return Status::Ok();
}

Status DirectRoute::SetDpi(Kind kind, int stage, int value, DpiRecord* after) {
  if (kind != Kind::kMouse)
    return Status::Fail(kExitUsage, "the " + Name(kind) + " has no DPI stages; only the mouse has DPI stages");
  // Stages are numbered from 1 to kDpiStageCount and stored at stage - 1.
  if (stage < 1 || stage > mouse::kDpiStageCount)
    return Status::Fail(kExitUsage, "stage " + std::to_string(stage) + " is outside 1-" +
                                        std::to_string(mouse::kDpiStageCount));
  std::unique_ptr<Opened> d;
  if (Status s = Open(kind, &d); !s.ok()) return s;
  if (!d->Answering())
    return Status::Fail(kExitDeviceError, "the mouse does not answer through its receiver (asleep or out of range)");
  mouse::MouseMemory m(d->transport);
  if (!AttachMouse(d->present, m)) return Status::Fail(kExitDeviceError, "reading the mouse's information block failed");
  const mouse::DeviceInfo& info = m.Info();
  int index = 0;
  std::string why;
  // CheckMouseDpi turns the requested DPI into an index in the mouse's own DPI table. The stage
  // stores that index, not the DPI value.
  if (!CheckMouseDpi(info.Bytes(), value, &index, &why)) return Status::Fail(kExitUsage, why);
  int profile = 0;
  if (!m.ReadSettings(&profile)) return Status::Fail(kExitDeviceError, "reading the mouse's settings failed");
  const mouse::SettingsBlock& copy = m.SettingsCopy();

  // The stage records as the mouse has them, with the one stage changed, put
  // through the block builder the page uses; only that stage's bytes are
  // taken from what it builds.
  mouse::SettingsSource source;
  // Every stage is copied from the current block, so the builder sees the device's values for all
  // the stages that do not change.
  for (int i = 0; i < mouse::kDpiStageCount; ++i) source.stages.push_back(mouse::StageInBlock(copy, i));
  config_store::DpiStage& changed = source.stages[static_cast<size_t>(stage - 1)];
  // X and Y get the same index, so the changed stage has no separate axis values.
  changed.dpiX = static_cast<uint16_t>(index);
  changed.dpiY = static_cast<uint16_t>(index);
  source.activeStage = mouse::ReadSettingsBlock(copy, {}).activeStage;
  // The whole block is built, but only the changed stage's nine bytes go into the copy of the
  // current block. Every other byte is written back unchanged.
  const mouse::SettingsBlock built = mouse::BuildSettingsBlock(copy, source, m.LinkInUse());
  mouse::SettingsBlock block = copy;
  const size_t first = kStageBlockStart + kStageRecordSize * static_cast<size_t>(stage - 1);
  std::copy(built.begin() + static_cast<long>(first), built.begin() + static_cast<long>(first + kStageRecordSize),
            block.begin() + static_cast<long>(first));
  // WriteSettings reports success as 1, and any other value counts as a failure.
  if (m.WriteSettings(block, profile) != 1)
    return Status::Fail(kExitDeviceError, "writing the mouse's settings block failed");

  // The selected profile keeps the new value, so that the program does not
  // write the old one back when it next starts.
  config_store::CMouseProfiledata doc;
  if (!LoadSelectedMouseProfile(doc))
    return Status::Fail(kExitDeviceError, "the mouse has the new DPI, but its profile could not be read");
  {
    std::vector<config_store::DpiStage> stages = doc.GetDpiStages();
    while (static_cast<int>(stages.size()) < stage) stages.push_back(source.stages[stages.size()]);
    stages[static_cast<size_t>(stage - 1)].dpiX = static_cast<uint16_t>(index);
    stages[static_cast<size_t>(stage - 1)].dpiY = static_cast<uint16_t>(index);
    doc.SetDpiStages(stages);
    if (!doc.SaveProfile())
      return Status::Fail(kExitDeviceError, "the mouse has the new DPI, but its profile could not be saved");
  }
  // The record describes the block that was just written, not a fresh read from the device.
  if (after) DecodeMouseDpi(info.Bytes(), block, profile, after);
  return Status::Ok();
}

// ---- lighting --------------------------------------------------------------------

Status DirectRoute::Light(Kind kind, const LightRequest& request) {
  // Every kind other than the mouse goes to LightOther.
  if (kind != Kind::kMouse) return LightOther(kind, request);
  const std::vector<int> codes = MouseModeCodes();
  // The request is checked before the device is opened, so a bad mode or value never touches the
  // device.
  if (Status s = CheckLight(kind, request, codes); !s.ok()) return s;
  std::unique_ptr<Opened> d;
  if (Status s = Open(kind, &d); !s.ok()) return s;
  if (!d->Answering())
    return Status::Fail(kExitDeviceError, "the mouse does not answer through its receiver (asleep or out of range)");
  mouse::MouseMemory m(d->transport);
  int profile = 0;
  if (!m.ReadSettings(&profile)) return Status::Fail(kExitDeviceError, "reading the mouse's settings failed");
  const mouse::SettingsBlock& copy = m.SettingsCopy();

  mouse::SettingsSource source;
  source.modeCodes = codes;
  source.light = mouse::ReadSettingsBlock(copy, codes).light;
  // Byte 4 of the block is the direction, so it starts as the current one and a request without a
  // direction keeps it.
  source.light.fx = copy[4];
  source.light.selectItem = static_cast<uint8_t>(request.mode);
  if (request.brightness) source.light.light = static_cast<uint8_t>(*request.brightness);
  if (request.speed) source.light.speed = static_cast<uint8_t>(*request.speed);
  if (request.direction) source.light.fx = static_cast<uint8_t>(*request.direction);
  // A colour makes the light single-coloured and splits the 24-bit value, for example 0x12A4F0
  // into red 0x12, green 0xA4 and blue 0xF0.
  if (request.colour) {
    source.light.multiColor = 0;
    source.light.red = static_cast<uint8_t>(*request.colour >> 16);
    source.light.green = static_cast<uint8_t>(*request.colour >> 8);
    source.light.blue = static_cast<uint8_t>(*request.colour);
  }
  for (int i = 0; i < mouse::kDpiStageCount; ++i) source.stages.push_back(mouse::StageInBlock(copy, i));
  // Byte 12 of the current block is passed as the active stage. The stages and the active stage
  // only let the builder produce a full block; their bytes are not copied.
  source.activeStage = copy[12];
  const mouse::SettingsBlock built = mouse::BuildSettingsBlock(copy, source, m.LinkInUse());
  mouse::SettingsBlock block = copy;
  // Only bytes 1 to 8, the light bytes, are taken from the built block.
  std::copy(built.begin() + kLightBlockFirst, built.begin() + kLightBlockLast + 1, block.begin() + kLightBlockFirst);
  if (m.WriteSettings(block, profile) != 1)
    return Status::Fail(kExitDeviceError, "writing the mouse's settings block failed");

  config_store::CMouseProfiledata doc;
  if (!LoadSelectedMouseProfile(doc))
    return Status::Fail(kExitDeviceError, "the mouse has the new lighting, but its profile could not be read");
  {
    // The section is read first, so fields of the document that are not listed below keep their
    // stored values.
    config_store::LightSetting light = doc.GetLightSection();
    light.selectItem = source.light.selectItem;
    light.light = source.light.light;
    light.speed = source.light.speed;
    light.fx = source.light.fx;
    light.multiColor = source.light.multiColor;
    light.red = source.light.red;
    light.green = source.light.green;
    light.blue = source.light.blue;
    doc.SetLightSection(light);
    if (!doc.SaveProfile())
      return Status::Fail(kExitDeviceError, "the mouse has the new lighting, but its profile could not be saved");
  }
  return Status::Ok();
}

// ---- profiles --------------------------------------------------------------------

Status DirectRoute::ProfileList(Kind kind, ProfileListRecord* out) {
  config_store::ProfileList list;
  if (!LoadProfileList(kind, list))
    return Status::Fail(kExitDeviceError, "the " + Name(kind) + "'s profile list cannot be read or created");
  out->kind = kind;
  // The names come back in list order; selected is an index into them and is negative when nothing
  // is selected.
  out->names = ProfileNames(list);
  out->selected = list.Load();
  return Status::Ok();
}

Status DirectRoute::ProfileSelect(Kind kind, const std::string& name) {
  config_store::ProfileList list;
  if (!LoadProfileList(kind, list))
    return Status::Fail(kExitDeviceError, "the " + Name(kind) + "'s profile list cannot be read or created");
  const int index = FindProfile(list, name);
  if (index < 0) return Status::Fail(kExitUsage, "the " + Name(kind) + " has no profile \"" + name + "\"");
  // The device first: a device that cannot take the profile leaves the
  // selection as it was.
  bool attached = false;
  // The profile is applied only when a device of this kind is present. Without one, the change is
  // only stored in the list.
  for (const Present& p : FindPresent()) attached = attached || p.kind == kind;
  if (attached) {
    // A failed apply returns before Select, so the stored selection stays unchanged.
    if (Status s = ProfileApply(kind, name); !s.ok()) return s;
  }
  if (!list.Select(index)) return Status::Fail(kExitDeviceError, "the profile list could not be saved");
  return Status::Ok();
}

Status DirectRoute::ProfileExport(Kind kind, const std::string& name, const std::filesystem::path& file) {
  config_store::ProfileList list;
  if (!LoadProfileList(kind, list))
    return Status::Fail(kExitDeviceError, "the " + Name(kind) + "'s profile list cannot be read or created");
  // An empty name means the selected profile.
  const int index = name.empty() ? list.Load() : FindProfile(list, name);
  if (index < 0) return Status::Fail(kExitUsage, "the " + Name(kind) + " has no profile \"" + name + "\"");
  if (!list.Export(index, file)) return Status::Fail(kExitDeviceError, "could not write " + file.string());
  return Status::Ok();
}

Status DirectRoute::ProfileImport(Kind kind, const std::filesystem::path& file, std::string* added) {
  // The document is checked before the list is loaded or created, so a bad file leaves the list
  // untouched.
  if (const std::string why = CheckProfileDocument(file); !why.empty())
    return Status::Fail(kExitDeviceError, file.string() + " is not a profile document (" + why + "); nothing changed");
  config_store::ProfileList list;
  if (!LoadProfileList(kind, list))
    return Status::Fail(kExitDeviceError, "the " + Name(kind) + "'s profile list cannot be read or created");
  // Import returns the new profile's index, and its stored name may differ from the file's name.
  const std::optional<int> index = list.Import(file);
  if (!index) return Status::Fail(kExitDeviceError, "the profile could not be added to the list; nothing changed");
  *added = config_store::WideToUtf8(list.GetNames()[static_cast<size_t>(*index)]);
  return Status::Ok();
}

Status DirectRoute::ProfileApply(Kind kind, const std::string& nameOrFile) {
  std::filesystem::path document;
  // When the argument looks like a file path, it is checked and used directly and the profile list
  // is not read at all.
  if (LooksLikeFile(nameOrFile)) {
    if (const std::string why = CheckProfileDocument(nameOrFile); !why.empty())
      return Status::Fail(kExitDeviceError,
                          nameOrFile + " is not a profile document (" + why + "); nothing was written");
    document = nameOrFile;
  } else {
    config_store::ProfileList list;
    if (!LoadProfileList(kind, list))
      return Status::Fail(kExitDeviceError, "the " + Name(kind) + "'s profile list cannot be read or created");
    // An empty name applies the selected profile.
    const int index = nameOrFile.empty() ? list.Load() : FindProfile(list, nameOrFile);
    if (index < 0) return Status::Fail(kExitUsage, "the " + Name(kind) + " has no profile \"" + nameOrFile + "\"");
    list.GetProfileCount();
    document = list.GetProfilePathAt(index);
    if (document.empty()) return Status::Fail(kExitDeviceError, "the profile's document cannot be found");
  }
  std::unique_ptr<Opened> d;
  // The device is opened only after the document has been found, so a missing profile never claims
  // the device.
  if (Status s = Open(kind, &d); !s.ok()) return s;
  switch (kind) {
    case Kind::kMouse: return ApplyMouse(*d, document);
    case Kind::kKeyboard: return ApplyKeyboard(*d, document);
    case Kind::kPad: return ApplyPad(*d, document);
    case Kind::kHeadset: return ApplyHeadset(*d, document);
  }
  // This return is reached only when the kind matches none of the four cases above.
  return Status::Fail(kExitUsage, "unknown device");
}

Status DirectRoute::ApplyMouse(Opened& d, const std::filesystem::path& document) {
  config_store::CMouseProfiledata profile;
  profile.SetDefaultProfilePath(config_store::DefaultProfilePath(config_store::kMouseFolder));
  profile.SetProfilePath(document);
  // The document is loaded before the device is asked anything. Any failure before
  // WriteProfileImages leaves the mouse as it was.
  profile.LoadProfile(document);

  if (!d.Answering())
    return Status::Fail(kExitDeviceError, "the mouse does not answer through its receiver (asleep or out of range)");
  mouse::MouseMemory m(d.transport);
  if (!AttachMouse(d.present, m))
    return Status::Fail(kExitDeviceError, "profile apply: reading the mouse's information and key table failed; "
                                          "nothing was written");
  // ReadSettings fills the settings copy inside m, which BuildProfileImages takes as its starting
  // point.
  if (!m.ReadSettings())
    return Status::Fail(kExitDeviceError, "profile apply: reading the mouse's settings failed; nothing was written");

  // The images are built in memory first. Each size or read problem is reported before a single
  // byte is written.
  const mouse::ProfileBuild build = mouse::BuildProfileImages(
      m, mouse::ProfileSourceFromDocument(profile, MouseModeCodes(), sys::DeviceDataDir(config_store::kMouseFolder),
                                          config_store::DefaultDataFolder()));
  switch (build.status) {
    case mouse::ProfileBuild::kReady: break;
    case mouse::ProfileBuild::kMacrosTooLong:
      return Status::Fail(kExitDeviceError, "profile apply: the macros do not fit the mouse's memory (" +
                                                std::to_string(build.overflowEvents) +
                                                " events too many); nothing was written");
    case mouse::ProfileBuild::kShootTooLong:
      return Status::Fail(kExitDeviceError, "profile apply: the shooting patterns do not fit the mouse's memory (" +
                                                std::to_string(build.overflowEvents) +
                                                " events too many); nothing was written");
    case mouse::ProfileBuild::kShootUnreadable:
    case mouse::ProfileBuild::kNotAttached:
      return Status::Fail(kExitDeviceError, "profile apply: the shooting patterns cannot be read; nothing was written");
  }
  // The images are written in steps, and the returned step names the first one that failed. Steps
  // before it are already stored on the mouse, which is why the message warns of a partial
  // profile.
  const mouse::ProfileStep failed = mouse::WriteProfileImages(m, build.images);
  if (failed != mouse::ProfileStep::kNone)
    return Status::Fail(kExitDeviceError, "profile apply: " + std::string(mouse::ProfileStepText(failed)) +
                                              " failed; the mouse may hold part of the profile");
  return Status::Ok();
}

}  // namespace cli
