/*
 * Builds and reads the byte images exchanged with the mouse from the profile's records.
 * BuildSettingsBlock lays the profile over the block last read, so bytes it does not set survive.
 * FindKeySlots locates each key in the key table. GetUsedMacroIds fixes the macro numbering that
 * BuildKeyTable writes, and the macro lists given to BuildMacroImage must follow that numbering.
 * DpiFromIndex and IndexFromDpi convert with the step and lowest DPI of a DeviceInfo, and
 * DecodeEvent maps a notification usage to an action for its link.
 */
#include "devices/mouse/mouse_images.h"

#include <algorithm>

#include <json/value.h>

#include "config_store/json_file_util.h"
#include "config_store/macro_library.h"
#include "config_store/mouse_profile_data.h"
#include "config_store/shoot_patterns.h"

namespace mouse {

using config_store::DpiStage;
using config_store::KeyAssignmentEntry;
using config_store::MacroEvent;

// Entry k is key k's factory function as a type and two values; FindKeySlots looks for these exact
// triples, so this order is the key numbering that SlotMap and keyIndex use.
const std::array<KeyFunction, kKeyCount> kFactoryFunctions = {{
    {0x10, 0x01, 0x00},
    {0x10, 0x02, 0x00},
    {0x10, 0x04, 0x00},
    {0x10, 0x10, 0x00},
    {0x10, 0x08, 0x00},
    {0x13, 0x01, 0x00},
    {0x13, 0x02, 0x00},
    {0x13, 0x03, 0x00},
    {0xA0, 0x1B, 0x00},
    {0x16, 0x90, 0x01},
    {0x14, 0x78, 0x02},
}};

DeviceInfo::DeviceInfo(std::span<const uint8_t> block) {
  // A shorter block leaves the remaining bytes zero; a longer one is cut to the information block
  // size.
  std::copy_n(block.begin(), std::min(block.size(), bytes_.size()), bytes_.begin());
}

uint16_t DeviceInfo::Sensor() const {
  // Little-endian, low byte first: bytes 0x25, 0x33 give 0x3325.
  return static_cast<uint16_t>(bytes_[devlink::kInfoSensorCode] | (bytes_[devlink::kInfoSensorCode + 1] << 8));
}

int DeviceInfo::LowestDpi() const {
  return bytes_[devlink::kInfoLowestDpi] | (bytes_[devlink::kInfoLowestDpi + 1] << 8);
}

// ---- DPI ----

int DpiFromIndex(const DeviceInfo& info, int index) {
  // With step 100 and lowest 200, index 10 gives 1200; on the wide-step sensor index 49 gives 200
  // + 4800 + 200 = 5200, while index 48 still uses the plain formula.
  const int step = info.DpiStep();
  const int lowest = info.LowestDpi();
  if (info.Sensor() == kWideStepSensor && index > 48) return (index - 48) * 200 + 48 * step + lowest;
  return index * step + lowest;
}

int IndexFromDpi(const DeviceInfo& info, int dpi) {
  const int lowest = info.LowestDpi();
  // On the wide-step sensor 5200 gives 200 / 200 + 48 = 49, decided before the step is read, so a
  // zero step does not matter there; otherwise step 100, lowest 200 turn 1250 into 10, rounded
  // down.
  if (dpi < lowest) dpi = lowest;
  if (info.Sensor() == kWideStepSensor && dpi > 5000) return (dpi - 5000) / 200 + 48;
  const int step = info.DpiStep();
  if (step == 0) return 0;
  return (dpi - lowest) / step;
}

// ---- Settings block ----

namespace {

void PutStage(SettingsBlock& block, int i, const DpiStage& s) {
  // Stage i takes 9 bytes from 14 + 9i, so five stages fill bytes 14 to 58 just before the flag at
  // 59; DPI values are little-endian.
  uint8_t* p = block.data() + 14 + 9 * i;
  p[0] = s.enabled;
  p[1] = s.separateXY;
  p[2] = static_cast<uint8_t>(s.dpiX);
  p[3] = static_cast<uint8_t>(s.dpiX >> 8);
  p[4] = static_cast<uint8_t>(s.dpiY);
  p[5] = static_cast<uint8_t>(s.dpiY >> 8);
  p[6] = s.red;
  p[7] = s.green;
  p[8] = s.blue;
}

}  // namespace

SettingsSource SettingsSourceFromProfile(config_store::CMouseProfiledata& profile, std::vector<int> modeCodes) {
  SettingsSource s;
  s.light = profile.GetLightSection();
  s.modeCodes = std::move(modeCodes);
  s.stages = profile.GetDpiStages();
  s.activeStage = profile.GetActiveDpiStage();
  s.system = profile.GetMouseSystemStages();
  s.correct = profile.GetCorrectInfo();
  return s;
}

SettingsBlock BuildSettingsBlock(const SettingsBlock& copy, const SettingsSource& source, Link link, uint8_t value,
                                 uint8_t flag, uint16_t width, uint16_t height) {
  // Starts from the copy, so bytes not written here (10, 13, 66 to 76, stage records past the
  // source's stages, and 11 or 77 for the other link) keep the device's values.
  SettingsBlock b = copy;
  const auto& light = source.light;
  b[0] = value;
  // Modes 12 and up are written with mode 0's code; byte 1 stays as read when the list has no
  // entry or the code is negative or above 0xFF.
  const int mode = light.selectItem < kLightModesWritten ? light.selectItem : 0;
  if (mode < static_cast<int>(source.modeCodes.size()) && source.modeCodes[mode] >= 0 &&
      source.modeCodes[mode] <= 0xFF) {
    b[1] = static_cast<uint8_t>(source.modeCodes[mode]);
  }
  b[2] = light.light;
  // Speed is inverted for the device: speed 1 is written as 3, and any speed above 4 as 0.
  b[3] = static_cast<uint8_t>(4 - std::min<int>(light.speed, 4));
  b[4] = light.fx;
  b[5] = light.multiColor;
  b[6] = light.red;
  b[7] = light.green;
  b[8] = light.blue;
  b[9] = 0;
  if (link == Link::kCable) b[11] = static_cast<uint8_t>(source.system.reportRate);
  b[12] = static_cast<uint8_t>(source.activeStage);
  const int stages = std::min<int>(kDpiStageCount, static_cast<int>(source.stages.size()));
  for (int i = 0; i < stages; ++i) PutStage(b, i, source.stages[i]);
  b[59] = flag;
  b[60] = static_cast<uint8_t>(width);
  b[61] = static_cast<uint8_t>(width >> 8);
  b[62] = static_cast<uint8_t>(height);
  b[63] = static_cast<uint8_t>(height >> 8);
  b[64] = 0;
  b[65] = 0;
  // The first correction entry with a non-zero select gives bytes 64 and 65; with none, both stay
  // 0.
  for (const auto& c : source.correct) {
    if (c.select != 0) {
      b[64] = c.minSq;
      b[65] = c.pixThresh;
      break;
    }
  }
  if (link == Link::kReceiver) b[77] = static_cast<uint8_t>(source.system.reportRate24g);
  return b;
}

SettingsReadBack ReadSettingsBlock(const SettingsBlock& block, const std::vector<int>& modeCodes) {
  SettingsReadBack r;
  // Byte 1 is looked up in modeCodes: with codes {7, 3, 9} the byte 3 gives mode 1; an unknown
  // code is kept as the raw byte.
  uint8_t mode = block[1];
  for (size_t i = 0; i < modeCodes.size(); ++i) {
    if (modeCodes[i] == block[1]) {
      mode = static_cast<uint8_t>(i);
      break;
    }
  }
  r.light.selectItem = mode;
  r.light.light = block[2];
  r.light.speed = static_cast<uint8_t>(block[3] > 4 ? 0 : 4 - block[3]);
  r.light.multiColor = block[5];
  r.light.red = block[6];
  r.light.green = block[7];
  r.light.blue = block[8];
  // Stage records are not read here; StageInBlock reads them.
  r.activeStage = block[12];
  return r;
}

DpiStage StageInBlock(const SettingsBlock& block, int stage) {
  // Same layout that PutStage writes; stage is not checked, so it must keep p[8] inside the block,
  // and stages 0 to 4 are the ones written.
  const uint8_t* p = block.data() + 14 + 9 * stage;
  DpiStage s;
  s.enabled = p[0];
  s.separateXY = p[1];
  s.dpiX = static_cast<uint16_t>(p[2] | (p[3] << 8));
  s.dpiY = static_cast<uint16_t>(p[4] | (p[5] << 8));
  s.red = p[6];
  s.green = p[7];
  s.blue = p[8];
  return s;
}

// ---- Key slots ----

SlotMap FindKeySlots(std::span<const uint8_t> table, int slotCount) {
  SlotMap map;
  map.fill(kNoSlot);
  // Only whole 3-byte entries count as slots; a key whose factory triple sits at bytes 6 to 8 gets
  // slot 2, and the first match wins.
  const int slots = std::min<int>(slotCount, static_cast<int>(table.size() / 3));
  for (int k = 0; k < kKeyCount; ++k) {
    const KeyFunction& f = kFactoryFunctions[k];
    for (int s = 0; s < slots; ++s) {
      if (table[3 * s] == f.type && table[3 * s + 1] == f.value1 && table[3 * s + 2] == f.value2) {
        map[k] = static_cast<uint8_t>(s);
        break;
      }
    }
  }
  return map;
}

bool IsComplete(const SlotMap& map) {
  return std::none_of(map.begin(), map.end(), [](uint8_t s) { return s == kNoSlot; });
}

// ---- Key table ----

namespace {

bool IsMacro(uint8_t type) {
  return type == config_store::kMacroAssignmentType || type == config_store::kMacroAssignmentTypeAlt;
}

bool HasSlot(const KeyAssignmentEntry& e, const SlotMap& map) {
  // A keyIndex of 11 or more, or a key FindKeySlots did not find, has no slot and is skipped by
  // both the numbering and the table.
  return e.current.keyIndex < kKeyCount && map[e.current.keyIndex] != kNoSlot;
}

}  // namespace

std::vector<int> GetUsedMacroIds(const std::vector<KeyAssignmentEntry>& keys, const SlotMap& map, int macroCount) {
  std::vector<int> used;
  for (const auto& e : keys) {
    // Slotted keys holding macros 5, 2, 5 give {5, 2}, so the key table calls macro 5 number 0 and
    // macro 2 number 1.
    if (!HasSlot(e, map) || !IsMacro(e.current.type) || e.current.param1 >= macroCount) continue;
    if (std::find(used.begin(), used.end(), e.current.param1) == used.end()) used.push_back(e.current.param1);
  }
  return used;
}

std::vector<uint8_t> BuildKeyTable(std::span<const uint8_t> tableCopy, int slotCount,
                                   const std::vector<KeyAssignmentEntry>& keys, const SlotMap& map, int macroCount) {
  // A negative slotCount gives an empty table; bytes past the copy start as zero.
  std::vector<uint8_t> table(static_cast<size_t>(std::max(slotCount, 0)) * 3, 0);
  std::copy_n(tableCopy.begin(), std::min(tableCopy.size(), table.size()), table.begin());
  const std::vector<int> used = GetUsedMacroIds(keys, map, macroCount);
  for (const auto& e : keys) {
    if (!HasSlot(e, map)) continue;
    const size_t at = size_t{map[e.current.keyIndex]} * 3;
    // A slot whose entry would run past the end of the table is skipped.
    if (at + 3 > table.size()) continue;
    uint8_t type = e.current.type, v1 = e.current.param1, v2 = e.current.param2;
    if (IsMacro(type)) {
      if (v1 < macroCount) {
        // The renumbering always finds v1, since used was built from the same keys under the same
        // slot and macroCount rules.
        v1 = static_cast<uint8_t>(std::find(used.begin(), used.end(), v1) - used.begin());
      } else {
        // A macro number not below macroCount is replaced by the key's default triple.
        type = e.byDefault.type;
        v1 = e.byDefault.param1;
        v2 = e.byDefault.param2;
      }
    }
    table[at] = type;
    table[at + 1] = v1;
    table[at + 2] = v2;
  }
  return table;
}

// ---- Event-list images ----

std::vector<devlink::EventRecord> ToEventRecords(const std::vector<MacroEvent>& events) {
  std::vector<devlink::EventRecord> records;
  records.reserve(events.size());
  for (const auto& e : events) records.push_back(devlink::MakeEventRecord(e.delay, e.type, e.down, e.button));
  return records;
}

MacroImage BuildMacroImage(const std::vector<std::vector<MacroEvent>>& lists, int capacityBytes) {
  MacroImage r;
  if (lists.empty()) return r;
  size_t events = 0;
  for (const auto& l : lists) events += l.size();
  // Header, plus 6 bytes per list and 4 per event.
  r.size = devlink::kEventListHeaderSize + 6 * lists.size() + 4 * events;
  const size_t capacity = static_cast<size_t>(std::max(capacityBytes, 0));
  if (r.size > capacity || r.size > devlink::kEventListMaxSize) {
    // Each event left out saves 4 bytes: the smallest number that makes it fit.
    const size_t limit = std::min(capacity, devlink::kEventListMaxSize);
    r.status = MacroImage::kTooLong;
    // Rounds up: a size of 1030 against a limit of 1024 gives (6 + 3) / 4 = 2 events.
    r.overflowEvents = static_cast<int>((r.size - limit + 3) / 4);
    return r;
  }
  std::vector<std::vector<devlink::EventRecord>> records;
  for (const auto& l : lists) records.push_back(ToEventRecords(l));
  auto image = devlink::BuildEventListImage(records);
  // If the builder still refuses, one event too many is reported.
  if (!image) {
    r.status = MacroImage::kTooLong;
    r.overflowEvents = 1;
    return r;
  }
  r.status = MacroImage::kReady;
  r.image = std::move(*image);
  return r;
}

std::vector<std::vector<MacroEvent>> ReadMacroLists(const config_store::MacroLibrary& library,
                                                    const std::vector<int>& ids) {
  std::vector<std::vector<MacroEvent>> lists;
  // The order of ids is kept, so when ids come from GetUsedMacroIds, list k is the macro the key
  // table calls k.
  for (int id : ids) lists.push_back(library.LoadEvents(id));
  return lists;
}

std::optional<std::vector<uint8_t>> BuildShootImage(const std::vector<std::vector<MacroEvent>>& guns) {
  std::vector<std::vector<devlink::EventRecord>> records;
  for (int g = 0; g < config_store::kShootGunCount; ++g) {
    // There are always kShootGunCount lists: missing guns get empty lists and extra ones are
    // dropped.
    records.push_back(g < static_cast<int>(guns.size()) ? ToEventRecords(guns[g]) : std::vector<devlink::EventRecord>{});
  }
  return devlink::BuildEventListImage(records);
}

int ShootOverflowEvents(size_t imageSize, size_t capacity) {
  // 4100 bytes against 4096 give (4 + 3) / 4 = 1 event.
  if (imageSize <= capacity) return 0;
  // Each event left out saves 4 bytes.
  return static_cast<int>((imageSize - capacity + 3) / 4);
}

std::optional<std::vector<uint8_t>> BuildShootImage(const std::filesystem::path& mouseFolder) {
  return BuildShootImage(config_store::ReadShootEventLists(mouseFolder));
}

// ---- Notifications ----

EventAction DecodeEvent(uint16_t usage, Link eventLink) {
  EventAction a;
  // Usages 0x403 to 0x405 on the wrong link return kIgnore at once and never reach the profile
  // decoding below.
  switch (usage) {
    case 0x401: a.kind = EventAction::kReread; return a;
    case 0x402: a.kind = EventAction::kSyncAndReread; return a;
    case 0x403:
      if (eventLink == Link::kCable) a.kind = EventAction::kReactive;
      return a;
    case 0x404:
      if (eventLink == Link::kReceiver) a.kind = EventAction::kPowerHold;
      return a;
    case 0x405:
      if (eventLink == Link::kReceiver) a.kind = EventAction::kPowerRelease;
      return a;
    default: break;
  }
  // The remaining usages are decoded only on the cable; receiver usages and usages below 0x403
  // stay kIgnore.
  if (eventLink != Link::kCable || usage < 0x403) return a;
  const int high = usage >> 8;
  // High byte 0x10 carries the profile in the low nibble; 0x11 adds the stage in bits 4 to 7, so
  // 0x1123 gives profile 3, stage 2; other high bytes stay kIgnore.
  if (high == 0x10) {
    a.kind = EventAction::kProfile;
    a.profile = usage & 0x0F;
  } else if (high == 0x11) {
    a.kind = EventAction::kProfile;
    a.profile = usage & 0x0F;
    a.stage = (usage >> 4) & 0x0F;
  }
  return a;
}

}  // namespace mouse
