// Device requests of the command-line tool over D-Bus: while the program
// runs it owns the devices, so the tool's requests are carried out here, by
// the device objects and profile bars the window uses for the user's clicks,
// and the pages show the result.

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>

#include "cli/device_decode.h"
#include "config_store/device_folders.h"
#include "config_store/json_file_util.h"
#include "config_store/light_name_lists.h"
#include "config_store/light_record_words.h"
#include "config_store/profile_list.h"
#include "config_store/text_util.h"
#include "controls/device_profile_ui.h"
#include "device_link/command_set.h"
#include "devices/base/device_tables.h"
#include "devices/mouse/mouse_memory.h"
#include "devices/mouse/tessaron_mouse_device.h"
#include "panels/device_list/mp_device_power_ui.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/paths.h"
#include "shell/main_wnd.h"
#include "shell/routing/profile_actions.h"
#include "shell/routing/route_device.h"

namespace shell {

namespace {

using ipc::RequestResult;

// Length of the power reading. Byte 3 is overwritten with the link type, and ListDevices reads
// bytes 0 and 1 as battery and power state.
constexpr size_t kPowerBytes = 6;

// Maps the command-line kind names to device families. Any other string, including one in
// different case, yields 0, and DeviceOf then compares that 0 against each record's family.
uint16_t FamilyOfKind(const std::string& kind) {
  if (kind == "mouse") return sys::kFamilyMouse;
  if (kind == "keyboard") return sys::kFamilyKeyboard;
  if (kind == "pad") return sys::kFamilyMousePad;
  if (kind == "headset") return sys::kFamilyHeadset;
  return 0;
}

// Inverse of FamilyOfKind. Records of any other family give nullptr, and ListDevices leaves them
// out of the list.
const char* KindOfFamily(uint16_t family) {
  switch (family) {
    case sys::kFamilyMouse: return "mouse";
    case sys::kFamilyKeyboard: return "keyboard";
    case sys::kFamilyMousePad: return "pad";
    case sys::kFamilyHeadset: return "headset";
  }
  return nullptr;
}

// The checks run in order, so the entry is only asked for its state when both the device object
// and the entry are present.
bool Connected(const DeviceRecord& r) { return r.device && r.entry && r.entry->IsConnected(); }

// The device object of a kind; with `attached` only while its device is
// connected.
devices::CTessaronUSBDevice* DeviceOf(const CDeviceRegistry& registry, const std::string& kind, bool attached) {
  // Each record is matched by family code, so the kind name only matters through FamilyOfKind.
  const uint16_t family = FamilyOfKind(kind);
  // The first matching record in registry order wins. With `attached` false, this may be a device
  // that is currently unplugged but still has its object and page.
  for (const DeviceRecord& r : registry.Records()) {
    if (r.familyType != family || !r.device) continue;
    if (attached && !Connected(r)) continue;
    // The raw pointer stays held by the registry record; callers use it only within the request.
    return r.device.data();
  }
  return nullptr;
}

// Reported with kNoDevice, so the tool can tell a missing device apart from a failed transfer.
RequestResult NoDevice(const std::string& kind) {
  return RequestResult::Fail(RequestResult::kNoDevice, "no " + kind + " is attached");
}

// A cable device only has to be open. A receiver device must also report its link, and that link
// is only queried when the device is on a receiver.
bool Answering(devices::CTessaronUSBDevice& d) {
  return d.IsOpen() && (!d.IsOnReceiver() || devlink::LinkStatus(d.Transport()));
}

RequestResult NotAnswering(const std::string& kind) {
  return RequestResult::Fail(RequestResult::kFailed,
                             "the " + kind + " does not answer through its receiver (asleep or out of range)");
}

// Fills `out` only on a successful read, so callers keep an untouched vector on failure. Byte 3
// becomes 1 for a receiver link and 0 for a cable, whatever the device sent there.
bool ReadPowerBytes(devices::CTessaronUSBDevice& d, std::vector<uint8_t>* out) {
  uint8_t power[kPowerBytes] = {};
  if (devlink::ReadPower(d.Transport(), power, kPowerBytes, 0) != devlink::RESULT_OK) return false;
  power[3] = d.IsOnReceiver() ? 1 : 0;
  out->assign(power, power + kPowerBytes);
  return true;
}

// May return null when the device has no page with a profile bar, and every caller checks for
// that.
controls::CDeviceProfileUI* BarOf(devices::CTessaronUSBDevice& d) { return routing::ProfileBarIn(&d); }

// The UTF-8 name is widened and compared with SameProfileName; the first match gives its index.
// For example, with names {"Default", "FPS"}, "FPS" gives 1 and "Work" gives -1.
int FindName(const controls::CDeviceProfileUI& bar, const std::string& name) {
  const std::wstring wanted = config_store::Utf8ToWide(name);
  const auto& names = bar.GetProfileList().GetNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (config_store::SameProfileName(names[i], wanted)) return static_cast<int>(i);
  return -1;
}

// Out-of-range indexes, including -1 for no selection, give an empty string rather than failing.
std::string NameAt(const controls::CDeviceProfileUI& bar, int index) {
  const auto& names = bar.GetProfileList().GetNames();
  if (index < 0 || index >= static_cast<int>(names.size())) return {};
  return config_store::WideToUtf8(names[static_cast<size_t>(index)]);
}

// The current profile into the device, as a profile switch in the window
// writes it (the mouse: every image through its whole-profile write).
RequestResult WriteCurrentProfile(devices::CTessaronUSBDevice& d, const std::string& kind) {
  // An unplugged device counts as success here; the selection already made on the bar is what it
  // receives later.
  if (!d.IsOpen()) return RequestResult::Done();  // it gets the profile when it attaches
  if (!Answering(d)) return NotAnswering(kind);
  // Only the mouse class has the whole-profile write; every other device commits its stored
  // profile in one call and reports no error.
  auto* mouse = dynamic_cast<devices::CTessaronMouseDevice*>(&d);
  if (!mouse) {
    d.Commit();
    return RequestResult::Done();
  }
  // The page is refreshed after the write whatever its outcome, so it shows what the program now
  // holds even when the mouse was not written.
  mouse->ReloadFromProfile();
  const devices::CTessaronMouseDevice::WholeWrite w = mouse->WriteWholeProfile();
  mouse->RefreshUi();
  // Used only in the two "too long" messages; for example, 12 events over the limit reads "(12
  // events too many)".
  const std::string over = std::to_string(w.overflowEvents);
  // Any build result other than kReady means the write stopped before touching the mouse. A build
  // that succeeds but has a failed step means the mouse may hold a mix of old and new data.
  switch (w.build) {
    case mouse::ProfileBuild::kReady: break;
    case mouse::ProfileBuild::kMacrosTooLong:
      return RequestResult::Fail(RequestResult::kFailed, "profile apply: the macros do not fit the mouse's memory (" +
                                                             over + " events too many); nothing was written");
    case mouse::ProfileBuild::kShootTooLong:
      return RequestResult::Fail(RequestResult::kFailed,
                                 "profile apply: the shooting patterns do not fit the mouse's memory (" + over +
                                     " events too many); nothing was written");
    case mouse::ProfileBuild::kShootUnreadable:
      return RequestResult::Fail(RequestResult::kFailed,
                                 "profile apply: the shooting patterns cannot be read; nothing was written");
    case mouse::ProfileBuild::kNotAttached:
      return RequestResult::Fail(RequestResult::kFailed,
                                 "profile apply: reading the mouse's information and key table failed; nothing was written");
  }
  if (w.failed != mouse::ProfileStep::kNone)
    return RequestResult::Fail(RequestResult::kFailed, "profile apply: " + std::string(mouse::ProfileStepText(w.failed)) +
                                                           " failed; the mouse may hold part of the profile");
  return RequestResult::Done();
}

// The bar changes its selection without firing its own change event. The write and its error text
// then come from WriteCurrentProfile, so the tool gets the write's result.
RequestResult SelectByName(devices::CTessaronUSBDevice& d, const std::string& kind, const std::string& name) {
  controls::CDeviceProfileUI* bar = BarOf(d);
  if (!bar) return RequestResult::Fail(RequestResult::kFailed, "the " + kind + " page has no profile bar");
  const int index = FindName(*bar, name);
  if (index < 0) return RequestResult::Fail(RequestResult::kOutOfRange, "the " + kind + " has no profile \"" + name + "\"");
  bar->SelectProfile(index, /*triggerEvent=*/false);
  return WriteCurrentProfile(d, kind);
}

}  // namespace

// Lists only connected devices of the four known families. Firmware and power are read only from
// devices that answer, so a sleeping receiver device still appears, with those fields left at
// their defaults.
std::vector<ipc::DeviceListRecord> CMainWnd::ListDevices() {
  std::vector<ipc::DeviceListRecord> out;
  for (const DeviceRecord& r : registry_.Records()) {
    const char* kind = KindOfFamily(r.familyType);
    if (!kind || !Connected(r)) continue;
    devices::CTessaronUSBDevice& d = *r.device;
    ipc::DeviceListRecord rec;
    rec.kind = QString::fromLatin1(kind);
    // The ids come from the interface the device is bound to. A zero vendor id falls back to the
    // device class's row in the option table, if the record has a class.
    const devlink::InterfaceEntry& slot = d.GetBoundSlot();
    rec.vendor = slot.vendorId;
    rec.product = slot.productId;
    if (rec.vendor == 0 && r.deviceClass >= 0) {
      const devices::DeviceOptionRow& row = devices::kDeviceOptionTable[static_cast<size_t>(r.deviceClass)];
      rec.vendor = row.vendorId;
      rec.product = row.productId;
    }
    rec.link = d.IsOnReceiver() ? QStringLiteral("receiver") : QStringLiteral("cable");
    rec.answering = Answering(d);
    // With no selection, NameAt gives an empty profile name.
    if (controls::CDeviceProfileUI* bar = BarOf(d)) rec.profile = QString::fromStdString(NameAt(*bar, bar->GetSelectedIndex()));
    if (rec.answering) {
      uint8_t info[devlink::kInfoBlockSize] = {};
      if (devlink::ReadInfo(d.Transport(), info) == devlink::RESULT_OK) rec.firmware = cli::FirmwareOf(info);
      std::vector<uint8_t> power;
      // Only mice and keyboards are asked for power; the family test runs first, so other devices
      // send no request.
      if ((r.familyType == sys::kFamilyMouse || r.familyType == sys::kFamilyKeyboard) && ReadPowerBytes(d, &power)) {
        rec.battery = power[0];
        rec.powerState = power[1];
      }
    }
    // The onboard profile number comes from the mouse object and is filled in even when the mouse
    // is not answering.
    if (auto* mouse = dynamic_cast<devices::CTessaronMouseDevice*>(&d)) rec.onboardProfile = mouse->ProfileNumber();
    out.push_back(rec);
  }
  return out;
}

// Returns the raw information block of kInfoBlockSize bytes; `block` is only written once the read
// succeeds.
RequestResult CMainWnd::DeviceInfo(const std::string& kind, std::vector<uint8_t>* block) {
  devices::CTessaronUSBDevice* d = DeviceOf(registry_, kind, true);
  if (!d) return NoDevice(kind);
  if (!Answering(*d)) return NotAnswering(kind);
  uint8_t info[devlink::kInfoBlockSize] = {};
  if (devlink::ReadInfo(d->Transport(), info) != devlink::RESULT_OK)
    return RequestResult::Fail(RequestResult::kFailed, "reading the " + kind + "'s information block failed");
  block->assign(info, info + devlink::kInfoBlockSize);
  return RequestResult::Done();
}

// The kind is checked before any lookup, so a pad or headset request fails without touching the
// registry.
RequestResult CMainWnd::Battery(const std::string& kind, std::vector<uint8_t>* power) {
  if (kind != "mouse" && kind != "keyboard")
    return RequestResult::Fail(RequestResult::kFailed, "the " + kind + " has no battery");
  devices::CTessaronUSBDevice* d = DeviceOf(registry_, kind, true);
  if (!d) return NoDevice(kind);
  if (!Answering(*d)) return NotAnswering(kind);
  if (!ReadPowerBytes(*d, power))
    return RequestResult::Fail(RequestResult::kFailed, "reading the " + kind + "'s battery failed");
  // The power display shows the fresh reading too.
  if (panels::CMpDevicePowerUI* display = d->GetPowerControl())
    display->SetPowerData(power->data(), power->size());
  return RequestResult::Done();
}

// A stage of 0 or less only reads. Stages 1 and up are 1-based and are limited by both
// kDpiStageCount and the mouse's own stage list; if those were 5 and 4, stage 5 would be refused
// as outside 1-4.
RequestResult CMainWnd::Dpi(const std::string& kind, int stage, int dpi, std::vector<uint8_t>* info,
                            std::vector<uint8_t>* settings, int* profile) {
  if (kind != "mouse")
    return RequestResult::Fail(RequestResult::kOutOfRange, "the " + kind + " has no DPI stages; only the mouse has DPI stages");
  auto* mouse = dynamic_cast<devices::CTessaronMouseDevice*>(DeviceOf(registry_, kind, true));
  if (!mouse) return NoDevice(kind);
  if (!Answering(*mouse)) return NotAnswering(kind);
  // The cached information block is needed to turn a DPI value into a stage index, so the request
  // waits until the program has read the mouse.
  if (!mouse->Memory().Attached())
    return RequestResult::Fail(RequestResult::kFailed, "the program has not read the mouse yet; try again");
  const auto& bytes = mouse->Memory().Info().Bytes();
  if (stage > 0) {
    if (stage > mouse::kDpiStageCount || stage > static_cast<int>(mouse->Stages().size()))
      return RequestResult::Fail(RequestResult::kOutOfRange,
                                 "stage " + std::to_string(stage) + " is outside 1-" +
                                     std::to_string(std::min<size_t>(mouse::kDpiStageCount, mouse->Stages().size())));
    int index = 0;
    std::string why;
    // CheckMouseDpi turns the requested DPI into the mouse's index using the information bytes; a
    // refusal carries its own reason.
    if (!cli::CheckMouseDpi(bytes, dpi, &index, &why)) return RequestResult::Fail(RequestResult::kOutOfRange, why);
    // What the stage's slider does when the user lets it go: stored, saved,
    // written, and the page shows it.
    const uint64_t before = mouse->SettingsWrites();
    mouse->SetStageDpi(stage - 1, index);
    if (mouse->SettingsWrites() == before)
      return RequestResult::Fail(RequestResult::kFailed, "writing the mouse's settings block failed");
  }
  // A separate reader on the same transport reads the settings back from the mouse, so the reply
  // shows what the mouse holds and not the program's copy.
  mouse::MouseMemory reader(mouse->Transport());
  int number = 0;
  if (!reader.ReadSettings(&number))
    return RequestResult::Fail(RequestResult::kFailed, "reading the mouse's settings failed");
  info->assign(bytes.begin(), bytes.end());
  settings->assign(reader.SettingsCopy().begin(), reader.SettingsCopy().end());
  *profile = number;
  return RequestResult::Done();
}

// Arguments below 0 leave that field unset, so the device keeps its current value. For colour, -1
// means unchanged, while -2 or lower becomes a value CheckLight rejects.
RequestResult CMainWnd::Light(const std::string& kind, int mode, int colour, int brightness, int speed,
                              int direction) {
  // The kind name is checked before any device lookup; a name the command-line decoder does not
  // know is reported as no device.
  const std::optional<cli::Kind> k = cli::KindFromName(kind);
  if (!k) return NoDevice(kind);
  cli::LightRequest request;
  request.mode = mode;
  if (colour >= 0) request.colour = static_cast<uint32_t>(colour);
  if (brightness >= 0) request.brightness = brightness;
  if (speed >= 0) request.speed = speed;
  if (direction >= 0) request.direction = direction;
  if (colour < -1) request.colour = 0x1000000u;  // refused below as not RRGGBB
  // The check runs before the device lookup, so a bad request is refused even when nothing is
  // attached. Usage errors map to kOutOfRange and all others to kFailed.
  if (const cli::Status s = cli::CheckLight(*k, request, cli::LightModeCodes(*k), /*byProgram=*/true); !s.ok())
    return RequestResult::Fail(s.code == cli::kExitUsage ? RequestResult::kOutOfRange : RequestResult::kFailed,
                               s.message);
  devices::CTessaronUSBDevice* d = DeviceOf(registry_, kind, true);
  if (!d) return NoDevice(kind);
  if (!Answering(*d)) return NotAnswering(kind);
  // The request is merged into the device's current four lighting words, so fields not given keep
  // their present values.
  config_store::LightSetting light = config_store::LightSettingFromWords(d->GetLightInfoWords());
  cli::ApplyRequest(request, &light);
  const std::array<uint32_t, 4> w = config_store::LightSettingToWords(light);
  // The mouse has its own sequence; its success is judged, as in Dpi, by whether its
  // settings-write counter moved.
  if (auto* mouse = dynamic_cast<devices::CTessaronMouseDevice*>(d)) {
    const uint64_t before = mouse->SettingsWrites();
    mouse->SetLightInfo(w[0], w[1], w[2], w[3]);
    mouse->SaveProfile();
    mouse->SyncLightState();
    mouse->RefreshUi();
    if (mouse->SettingsWrites() == before)
      return RequestResult::Fail(RequestResult::kFailed, "writing the mouse's settings block failed");
    return RequestResult::Done();
  }
  // What the lighting panel does with a change: stored, saved, applied and
  // written; the page then shows it.
  d->SetLightInfo(w[0], w[1], w[2], w[3]);
  d->SaveProfile();
  d->ReloadFromProfile();
  const QSize screen = ScreenSize();
  // The settings block is written with the current screen size. The page is refreshed before the
  // result is checked, so it shows the stored setting even when the write failed.
  const int written = d->WriteSettingsBlock(0, 0, 1, screen.width(), screen.height());
  d->RefreshUi();
  if (written != devlink::RESULT_OK)
    return RequestResult::Fail(RequestResult::kFailed, "writing the " + kind + "'s lighting failed");
  return RequestResult::Done();
}

RequestResult CMainWnd::Profiles(const std::string& kind, std::vector<std::string>* names, int* selected) {
  // An unplugged device still has its page and profile list, so listing does not require a
  // connection.
  devices::CTessaronUSBDevice* d = DeviceOf(registry_, kind, false);
  controls::CDeviceProfileUI* bar = d ? BarOf(*d) : nullptr;
  if (!bar) return NoDevice(kind);
  names->clear();
  for (const std::wstring& n : bar->GetProfileList().GetNames()) names->push_back(config_store::WideToUtf8(n));
  *selected = bar->GetSelectedIndex();
  return RequestResult::Done();
}

RequestResult CMainWnd::SelectProfile(const std::string& kind, const std::string& name) {
  devices::CTessaronUSBDevice* d = DeviceOf(registry_, kind, false);
  if (!d) return NoDevice(kind);
  return SelectByName(*d, kind, name);
}

// An empty name exports the selected profile. A missing path or an unreadable file both end as an
// empty document and a kFailed result.
RequestResult CMainWnd::ExportProfile(const std::string& kind, const std::string& name, std::string* document) {
  devices::CTessaronUSBDevice* d = DeviceOf(registry_, kind, false);
  controls::CDeviceProfileUI* bar = d ? BarOf(*d) : nullptr;
  if (!bar) return NoDevice(kind);
  const int index = name.empty() ? bar->GetSelectedIndex() : FindName(*bar, name);
  if (index < 0) return RequestResult::Fail(RequestResult::kOutOfRange, "the " + kind + " has no profile \"" + name + "\"");
  bar->GetProfileCount();
  const std::filesystem::path path = bar->GetProfilePathAt(index);
  *document = path.empty() ? std::string() : config_store::JsonFileUtil().readjsonFile(path);
  if (document->empty()) return RequestResult::Fail(RequestResult::kFailed, "the profile's document cannot be read");
  return RequestResult::Done();
}

RequestResult CMainWnd::ImportProfile(const std::string& kind, const std::string& title, const std::string& document,
                                      std::string* added) {
  // Like Profiles, this works on a device that is not plugged in, because only its profile list
  // changes.
  devices::CTessaronUSBDevice* d = DeviceOf(registry_, kind, false);
  controls::CDeviceProfileUI* bar = d ? BarOf(*d) : nullptr;
  if (!bar) return NoDevice(kind);
  // The profile takes the file's title as its name; a title that is not a
  // plain file name is not used as one.
  const std::string name = sys::IsPlainFileName(title) ? title : std::string("imported");
  // Qt replaces the XXXXXX with unique characters. The folder and the staged file are removed when
  // `dir` goes out of scope, after the bar has imported the profile.
  QTemporaryDir dir(QDir(QString::fromStdString(sys::TempDir().string())).filePath(QStringLiteral("talvo-import-XXXXXX")));
  if (!dir.isValid()) return RequestResult::Fail(RequestResult::kFailed, "no temporary folder for the import");
  const std::filesystem::path path = std::filesystem::path(dir.path().toStdString()) / (name + ".json");
  // The text is parsed and written back as a JSON file, then checked as a profile document before
  // the bar sees it. Text that does not pass leaves the list as it was.
  if (!config_store::JsonFileUtil().WriteJsonFile(config_store::JsonFileUtil::ParseJsonText(document), path) ||
      !routing::IsProfileDocument(path))
    return RequestResult::Fail(RequestResult::kFailed, "the file is not a profile document; nothing changed");
  // A successful import must make the list longer. The new entry is taken to be the last one, so
  // with 3 names before, `added` is the name at index 3, which may differ from the title given.
  const int before = static_cast<int>(bar->GetProfileList().GetNames().size());
  if (!bar->ImportProfile(path) || static_cast<int>(bar->GetProfileList().GetNames().size()) <= before)
    return RequestResult::Fail(RequestResult::kFailed, "the profile could not be added to the list; nothing changed");
  *added = NameAt(*bar, static_cast<int>(bar->GetProfileList().GetNames().size()) - 1);
  return RequestResult::Done();
}

// Needs a connected device and takes one of three paths. A document is imported and then selected
// under the name the list gave it; a name alone is selected; with neither, the current profile is
// written again.
RequestResult CMainWnd::ApplyProfile(const std::string& kind, const std::string& name, const std::string& document,
                                     std::string* applied) {
  devices::CTessaronUSBDevice* d = DeviceOf(registry_, kind, true);
  if (!d) return NoDevice(kind);
  controls::CDeviceProfileUI* bar = BarOf(*d);
  if (!bar) return RequestResult::Fail(RequestResult::kFailed, "the " + kind + " page has no profile bar");
  if (!document.empty()) {
    // `applied` is set before the selection and write, so it names the profile even when writing
    // to the device then fails.
    std::string added;
    if (RequestResult r = ImportProfile(kind, name.empty() ? "imported" : name, document, &added);
        r.code != RequestResult::kDone)
      return r;
    *applied = added;
    return SelectByName(*d, kind, added);
  }
  if (!name.empty()) {
    *applied = name;
    return SelectByName(*d, kind, name);
  }
  *applied = NameAt(*bar, bar->GetSelectedIndex());
  return WriteCurrentProfile(*d, kind);
}

}  // namespace shell
