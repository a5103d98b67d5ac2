/*
 * Translates between the config store's keyboard settings and the byte images the device
 * exchanges. FindSlots maps layout keys to device slots by their 3-byte key codes, and ColourSlots
 * derives colour slots from that map. Every table builder and reader below depends on those two
 * maps. Settings blocks are patched over the device's own copy and read back into a LightSetting
 * and system stages. Macros are renumbered compactly as the key table is built, and macro event
 * lists are packed into a size-checked image. DecodeEvent sorts incoming event usages into
 * actions.
 */
#include "devices/keyboard/keyboard_images.h"

#include <algorithm>
#include <new>

#include "device_link/event_image.h"

namespace keyboard {

using config_store::KeyAssignmentEntry;
using config_store::KeyColor;
using config_store::LightSetting;

// ---- Slot maps ----

SlotMap FindSlots(std::span<const uint8_t> table, int slotCount, std::span<const KeyCode, kLayoutSize> codes) {
  SlotMap map;
  map.fill(kNoSlot);
  // The number of slots searched is limited by the table's length and by kNoSlot, so every found
  // index fits in a byte and differs from kNoSlot. Example: a 30-byte table with slotCount 12
  // searches 10 slots.
  const int slots = std::clamp(slotCount, 0, static_cast<int>(std::min<size_t>(table.size() / 3, kNoSlot)));
  for (int j = 0; j < kLayoutSize; ++j) {
    const KeyCode& code = codes[static_cast<size_t>(j)];
    for (int k = 0; k < slots; ++k) {
      const size_t at = static_cast<size_t>(k) * 3;
      // The first matching slot wins, and several keys may map to the same slot.
      if (table[at] == code.type && table[at + 1] == code.p1 && table[at + 2] == code.p2) {
        map[static_cast<size_t>(j)] = static_cast<uint8_t>(k);
        break;
      }
    }
  }
  return map;
}

SlotMap ColourSlots(const SlotMap& slots, std::span<const uint8_t> keyIndex, int slotCount) {
  SlotMap map;
  map.fill(kNoSlot);
  for (size_t j = 0; j < map.size(); ++j) {
    const uint8_t k = slots[j];
    // A key with no slot, or whose slot lies beyond keyIndex, gets no colour slot.
    if (k == kNoSlot || k >= keyIndex.size()) continue;
    const uint8_t c = keyIndex[k];
    if (static_cast<int>(c) < slotCount) map[j] = c;
  }
  return map;
}

bool IsComplete(std::span<const uint8_t> slots, std::span<const KeyCode, kLayoutSize> codes) {
  // Keys whose code is kNoKeyCode need no slot, and only the first kKeyCount keys are checked.
  if (slots.size() < static_cast<size_t>(kKeyCount)) return false;
  for (int i = 0; i < kKeyCount; ++i) {
    if (codes[static_cast<size_t>(i)] == kNoKeyCode) continue;
    if (slots[static_cast<size_t>(i)] == kNoSlot) return false;
  }
  return true;
}

// ---- Settings block ----

uint8_t ClampLevel(int value) { return static_cast<uint8_t>(std::clamp(value, 0, kMaxLevel)); }

int PollingOption(int option) { return option >= 0 && option < kPollingOptions ? option : 0; }
int RepeatDelayOption(int option) { return option >= 0 && option < kRepeatDelayOptions ? option : 0; }
// Option 0 gives 250 ms and option 3 gives 1000 ms. Invalid options count as 0.
int RepeatDelayMs(int option) { return 250 * (RepeatDelayOption(option) + 1); }

uint8_t EffectCodeForMode(const std::vector<int>& modeCodes, int mode) {
  int code = 0;
  // A mode outside the list falls back to the first code, and an empty list gives 0.
  if (mode >= 0 && static_cast<size_t>(mode) < modeCodes.size()) {
    code = modeCodes[static_cast<size_t>(mode)];
  } else if (!modeCodes.empty()) {
    code = modeCodes[0];
  }
  // Codes 29 and 30 are sent as the streamed-light code.
  if (code == 29 || code == 30) return kStreamedCode;
  return static_cast<uint8_t>(code);
}

bool GroupWritable(int group, int groupsOffered) {
  return group >= 0 && group < groupsOffered && group <= kMaxCustomGroup;
}

SettingsBlock BuildSettingsBlock(const SettingsBlock& copy, const BlockSource& source, uint8_t value) {
  // Starting from the device's copy keeps every byte not written below.
  SettingsBlock b = copy;
  const LightSetting& l = source.light;
  b[block::kValue] = value;
  b[block::kEffect] = EffectCodeForMode(source.modeCodes, l.selectItem);
  b[block::kBrightness] = ClampLevel(l.light);
  // The device's speed runs the other way: speed 0 is stored as kMaxLevel.
  b[block::kSpeed] = static_cast<uint8_t>(kMaxLevel - ClampLevel(l.speed));
  b[block::kDirection] = l.fx;
  b[block::kMultiColour] = l.multiColor;
  b[block::kRed] = l.red;
  b[block::kGreen] = l.green;
  b[block::kBlue] = l.blue;
  b[block::kCleared] = 0;
  b[block::kZzcc] = l.zzccLedMode;
  b[block::kWFlag] = static_cast<uint8_t>(source.system.wFlag);
  b[block::kKey6Flag] = static_cast<uint8_t>(source.system.key6Flag);
  b[block::kWinFlag] = static_cast<uint8_t>(source.system.winFlag);
  b[block::kPolling] = static_cast<uint8_t>(PollingOption(source.system.pollingRate));
  // A group that cannot be written leaves the copy's byte as it was.
  if (GroupWritable(l.customGroup, source.groupsOffered)) b[block::kCustomGroup] = l.customGroup;
  return b;
}

BlockReadBack ReadSettingsBlock(const SettingsBlock& b, const std::vector<int>& modeCodes, const LightSetting& current,
                                const config_store::KeyboardSystemStages& currentSystem, int groupsOffered) {
  BlockReadBack r;
  r.copy = b;
  r.copy[block::kCleared] = 0;
  r.light = current;
  const auto it = std::find(modeCodes.begin(), modeCodes.end(), static_cast<int>(b[block::kEffect]));
  // The mode changes only for a known, non-streamed effect code. Otherwise selectItem keeps the
  // current value and modeFound stays false.
  if (b[block::kEffect] != kStreamedCode && it != modeCodes.end()) {
    r.light.selectItem = static_cast<uint8_t>(it - modeCodes.begin());
    r.modeFound = true;
  }
  r.light.light = ClampLevel(b[block::kBrightness]);
  // Undoes the speed inversion made by BuildSettingsBlock.
  r.light.speed = static_cast<uint8_t>(kMaxLevel - ClampLevel(b[block::kSpeed]));
  r.light.fx = b[block::kDirection];
  r.light.multiColor = b[block::kMultiColour];
  r.light.red = b[block::kRed];
  r.light.green = b[block::kGreen];
  r.light.blue = b[block::kBlue];
  r.light.zzccLedMode = b[block::kZzcc];
  if (GroupWritable(b[block::kCustomGroup], groupsOffered)) r.light.customGroup = b[block::kCustomGroup];
  // Polling rate is not read back. Only the three flags replace the current stages.
  r.system = currentSystem;
  r.system.key6Flag = b[block::kKey6Flag];
  r.system.winFlag = b[block::kWinFlag];
  r.system.wFlag = b[block::kWFlag];
  return r;
}

// ---- Key table and macros ----

bool IsMacro(uint8_t type) { return type == 0x70 || type == 0x71; }

// Lists each in-range macro id once, in the order slotted keys first use it.
std::vector<int> UsedMacroIds(const std::vector<KeyAssignmentEntry>& keys, const SlotMap& slots, int macroCount) {
  std::vector<int> used;
  const size_t n = std::min(keys.size(), static_cast<size_t>(kKeyCount));
  for (size_t i = 0; i < n; ++i) {
    const auto& a = keys[i].current;
    if (slots[i] == kNoSlot || !IsMacro(a.type) || a.param1 >= macroCount) continue;
    if (std::find(used.begin(), used.end(), a.param1) == used.end()) used.push_back(a.param1);
  }
  return used;
}

std::vector<uint8_t> BuildKeyTable(std::span<const uint8_t> tableCopy, int slotCount,
                                   const std::vector<KeyAssignmentEntry>& keys, const SlotMap& slots, int macroCount) {
  // A zero-filled table of 3 bytes per slot, overlaid by the device's copy, so slots no key
  // reaches keep their device contents.
  std::vector<uint8_t> table(static_cast<size_t>(std::max(slotCount, 0)) * 3, 0);
  std::copy_n(tableCopy.begin(), std::min(tableCopy.size(), table.size()), table.begin());
  std::vector<int> used;
  const size_t n = std::min(keys.size(), static_cast<size_t>(kKeyCount));
  for (size_t i = 0; i < n; ++i) {
    const uint8_t k = slots[i];
    if (k == kNoSlot) continue;
    const size_t at = size_t{k} * 3;
    if (at + 3 > table.size()) continue;
    config_store::KeyAssignment a = keys[i].current;
    if (IsMacro(a.type)) {
      if (a.param1 < macroCount) {
        auto it = std::find(used.begin(), used.end(), a.param1);
        // Macros get compact numbers in first-use order. Keys using macros 5, 2, 5 are written as
        // 0, 1, 0.
        if (it == used.end()) it = used.insert(used.end(), a.param1);
        a.param1 = static_cast<uint8_t>(it - used.begin());
      } else {
        // A macro id beyond macroCount puts the key's default assignment in the table.
        a = keys[i].byDefault;
      }
    }
    table[at] = a.type;
    table[at + 1] = a.param1;
    table[at + 2] = a.param2;
  }
  return table;
}

bool PruneMacroKeys(std::vector<KeyAssignmentEntry>& keys, int macroCount) {
  bool changed = false;
  for (auto& e : keys) {
    if (IsMacro(e.current.type) && e.current.param1 >= macroCount) {
      e.current = e.byDefault;
      changed = true;
    }
  }
  // True if any key was reset, telling the caller the assignments changed.
  return changed;
}

MacroImage BuildMacroImage(const std::vector<std::vector<config_store::MacroEvent>>& lists, int capacityBytes) {
  MacroImage r;
  size_t events = 0;
  for (const auto& l : lists) events += l.size();
  // Size of a header plus 6 bytes per list and 4 per event. Example: lists of 3 and 5 events add
  // 12 + 32 bytes to the header.
  r.length = devlink::kEventListHeaderSize + 6 * lists.size() + 4 * events;
  const size_t capacity = static_cast<size_t>(std::max(capacityBytes, 0));
  if (r.length > capacity) {
    r.status = MacroImage::kTooLong;
    // Counts the 4-byte events to drop, rounded up by one. Example: 10 bytes over gives 2 + 1 = 3.
    r.overflowEvents = static_cast<int>(((r.length - capacity) >> 2) + 1);
    return r;
  }
  std::vector<std::vector<devlink::EventRecord>> records;
  try {
    records.reserve(lists.size());
    for (const auto& l : lists) {
      std::vector<devlink::EventRecord> list;
      list.reserve(l.size());
      for (const auto& e : l) list.push_back(devlink::MakeEventRecord(e.delay, e.type, e.down, e.button));
      records.push_back(std::move(list));
    }
    auto image = devlink::BuildEventListImage(records);
    if (!image) {
      r.status = MacroImage::kTooLong;
      // The image builder refused the lists, so the overflow is measured against its own maximum
      // size.
      r.overflowEvents = static_cast<int>(((r.length - devlink::kEventListMaxSize) >> 2) + 1);
      return r;
    }
    r.image = std::move(*image);
  } catch (const std::bad_alloc&) {
    // An allocation failure leaves no partial image.
    r.status = MacroImage::kNoMemory;
    r.image.clear();
  }
  return r;
}

// ---- Colour tables and the light stream ----

std::vector<uint8_t> BuildColourTable(std::span<const KeyColor> colours, const SlotMap& colourSlots, int slotCount) {
  // Colour slots no key reaches stay black.
  std::vector<uint8_t> table(static_cast<size_t>(std::max(slotCount, 0)) * 3, 0);
  const size_t n = std::min(colours.size(), colourSlots.size());
  for (size_t j = 0; j < n; ++j) {
    const uint8_t c = colourSlots[j];
    if (c == kNoSlot || size_t{c} * 3 + 3 > table.size()) continue;
    table[size_t{c} * 3] = colours[j].red;
    table[size_t{c} * 3 + 1] = colours[j].green;
    table[size_t{c} * 3 + 2] = colours[j].blue;
  }
  return table;
}

std::vector<KeyColor> ColoursFromTable(std::span<const uint8_t> table, const SlotMap& colourSlots) {
  // Keys without a colour slot keep default-constructed colours.
  std::vector<KeyColor> colours(colourSlots.size());
  for (size_t j = 0; j < colourSlots.size(); ++j) {
    const uint8_t c = colourSlots[j];
    if (c == kNoSlot || size_t{c} * 3 + 3 > table.size()) continue;
    colours[j].red = table[size_t{c} * 3];
    colours[j].green = table[size_t{c} * 3 + 1];
    colours[j].blue = table[size_t{c} * 3 + 2];
  }
  return colours;
}

void BuildStreamFrame(std::span<const effects::LedEntry> frame, const SlotMap& colourSlots, int slotCount,
                      std::vector<uint8_t>& out) {
  // assign resets the whole buffer, so slots without a key are black in every frame.
  out.assign(static_cast<size_t>(std::max(slotCount, 0)) * 3, 0);
  const size_t n = std::min(frame.size(), colourSlots.size());
  for (size_t j = 0; j < n; ++j) {
    const uint8_t c = colourSlots[j];
    if (c == kNoSlot || size_t{c} * 3 + 3 > out.size()) continue;
    const effects::LedEntry& e = frame[j];
    // Scales by brightness / 256. Red 200 at brightness 128 gives 100, and even brightness 255
    // gives 199, so full value is never quite reached.
    out[size_t{c} * 3] = static_cast<uint8_t>((unsigned{e.red} * e.brightness) >> 8);
    out[size_t{c} * 3 + 1] = static_cast<uint8_t>((unsigned{e.green} * e.brightness) >> 8);
    out[size_t{c} * 3 + 2] = static_cast<uint8_t>((unsigned{e.blue} * e.brightness) >> 8);
  }
}

// ---- Event reports ----

EventAction DecodeEvent(uint16_t usage) {
  EventAction a;
  switch (usage) {
    // Three fixed usages are matched before the high-byte test.
    case 0x401: a.kind = EventAction::kSync; return a;
    case 0x402: a.kind = EventAction::kChangedAndSync; return a;
    case 0x404: a.kind = EventAction::kCounted; return a;
    default: break;
  }
  const uint8_t high = static_cast<uint8_t>(usage >> 8);
  if (high == 0x10 || high == 0x11) {
    a.kind = EventAction::kState;
    a.state = usage & 0x0F;
    // For high byte 0x11, bits 4..7 are kept as well. Example: 0x1125 gives state 5 with
    // reportedHigh 0x20.
    if (high == 0x11) a.reportedHigh = static_cast<uint8_t>(usage & 0xF0);
  }
  return a;
}

}  // namespace keyboard
