#pragma once
// What the keyboard is given and what it reports, as plain functions of the
// profile's records and the tables read from the keyboard: the slot and
// colour-slot maps, the 28-byte settings block, the key table with its macro
// numbering, the used-macro list and the macro image, the per-key colour
// tables, the live light-stream frame and the meaning of the event reports.
// No window, no device, no Qt: the device object, the tests and the bench
// call the same functions.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "config_store/macro_file.h"
#include "config_store/profile_records.h"
#include "devices/effects/preview_effects.h"
#include "devices/keyboard/keyboard_layout.h"

namespace keyboard {

inline constexpr uint8_t kNoSlot = 255;
inline constexpr size_t kBlockSize = 28;
inline constexpr size_t kMaxKeyTableBytes = 512;   // 3 x S must not exceed this
inline constexpr uint8_t kStreamedCode = 0xFE;     // effect code of the host-streamed modes
inline constexpr int kMaxCustomGroup = 127;        // a colour bank is addressed by group x 512 in 16 bits
inline constexpr int kPollingOptions = 4;
inline constexpr int kRepeatDelayOptions = 4;
inline constexpr int kMaxLevel = 4;                // brightness and speed run 0..4

// Settings block bytes.
namespace block {
inline constexpr size_t kValue = 0;
inline constexpr size_t kEffect = 1;
inline constexpr size_t kBrightness = 2;
inline constexpr size_t kSpeed = 3;  // 4 - speed
inline constexpr size_t kDirection = 4;
inline constexpr size_t kMultiColour = 5;
inline constexpr size_t kRed = 6;
inline constexpr size_t kGreen = 7;
inline constexpr size_t kBlue = 8;
inline constexpr size_t kCleared = 16;
inline constexpr size_t kReported = 17;
inline constexpr size_t kZzcc = 18;
inline constexpr size_t kWFlag = 19;
inline constexpr size_t kKey6Flag = 20;
inline constexpr size_t kWinFlag = 21;
inline constexpr size_t kPolling = 22;
inline constexpr size_t kCustomGroup = 25;
}  // namespace block

using SettingsBlock = std::array<uint8_t, kBlockSize>;
using SlotMap = std::array<uint8_t, kLayoutSize>;

// ---- Slot maps ----

struct SlotMaps {
  SlotMap keySlots;  // layout index -> key slot (kNoSlot: none)
  SlotMap colourSlots;  // layout index -> position in the colour tables (kNoSlot: none)
};
// For every layout index the first slot of `table` (3 bytes per slot, S
// slots) that holds the index's code in `codes`.
SlotMap FindSlots(std::span<const uint8_t> table, int slotCount, std::span<const KeyCode, kLayoutSize> codes);
// The colour slots of a slot map through the key index table: a key index
// byte that is not below S gives no colour slot (a colour table has S places).
SlotMap ColourSlots(const SlotMap& slots, std::span<const uint8_t> keyIndex, int slotCount);
// Whether every key (layout index 0..125 with a code other than kNoKeyCode)
// has a slot: then the table still shows every factory function.
bool IsComplete(std::span<const uint8_t> slots, std::span<const KeyCode, kLayoutSize> codes);

// ---- Settings block ----

// What the block is built from.
struct BlockSource {
  config_store::LightSetting light;            // "LightInfo"
  config_store::KeyboardSystemStages system;   // "SystemStages"
  std::vector<int> modeCodes;                  // effect code per panel mode ("value" of default_light.json)
  int groupsOffered = 0;                       // custom groups the page offers (0..groupsOffered-1)
};
// Clamped to 0..4.
uint8_t ClampLevel(int value);
// Options outside 0..3 mean option 0.
int PollingOption(int option);
int RepeatDelayOption(int option);
int RepeatDelayMs(int option);  // 250 x (option + 1)
// The effect code of a mode: a mode outside the map takes mode 0's code;
// codes 29 and 30 (host-streamed) become 0xFE.
uint8_t EffectCodeForMode(const std::vector<int>& modeCodes, int mode);
// Whether a custom group may be written: offered by the page and addressable.
bool GroupWritable(int group, int groupsOffered);

// The block over `copy` (the block last read; bytes 9-15, 17, 23, 24, 26, 27
// stay as read). A group that may not be written keeps byte 25 as read.
SettingsBlock BuildSettingsBlock(const SettingsBlock& copy, const BlockSource& source, uint8_t value = 0);

// What a block read from the keyboard means.
struct BlockReadBack {
  config_store::LightSetting light;           // mode, brightness, speed, direction, multicolour, colour, zzcc, group
  config_store::KeyboardSystemStages system;  // W, six-key and Windows-key flags taken from the block
  bool modeFound = false;                     // the effect code named a mode (0xFE: the profile's stays)
  SettingsBlock copy{};                       // the block with byte 16 cleared
};
// `current` supplies what the block does not say (the mode for 0xFE, the
// group when byte 25 is not a group the page offers, repeat and polling).
BlockReadBack ReadSettingsBlock(const SettingsBlock& block, const std::vector<int>& modeCodes,
                                const config_store::LightSetting& current,
                                const config_store::KeyboardSystemStages& currentSystem, int groupsOffered);

// ---- Key table and macros ----

bool IsMacro(uint8_t type);
// Walk over layout indices 0..125 with a slot: each macro number below
// macroCount once, in order of first use.
std::vector<int> UsedMacroIds(const std::vector<config_store::KeyAssignmentEntry>& keys, const SlotMap& slots,
                              int macroCount);
// The key table (3 x S bytes) over the table read at attach: each key with a
// slot gets its assignment; a macro is renumbered to its position in
// UsedMacroIds, and a macro number not below macroCount is written as the
// key's default function. The profile's list is not changed.
std::vector<uint8_t> BuildKeyTable(std::span<const uint8_t> tableCopy, int slotCount,
                                   const std::vector<config_store::KeyAssignmentEntry>& keys, const SlotMap& slots,
                                   int macroCount);
// The keys whose macro is gone (number not below macroCount) with their
// default back; true when any changed.
bool PruneMacroKeys(std::vector<config_store::KeyAssignmentEntry>& keys, int macroCount);

struct MacroImage {
  enum Status { kReady, kTooLong, kNoMemory } status = kReady;
  std::vector<uint8_t> image;
  int overflowEvents = 0;  // with kTooLong: ((length - capacity) >> 2) + 1
  size_t length = 0;       // 16 + 6n + 4e
};
MacroImage BuildMacroImage(const std::vector<std::vector<config_store::MacroEvent>>& lists, int capacityBytes);

// ---- Colour tables and the light stream ----

// 3 x S bytes, zero; each LED with a colour slot c puts its red, green, blue
// at 3c.
std::vector<uint8_t> BuildColourTable(std::span<const config_store::KeyColor> colours, const SlotMap& colourSlots,
                                      int slotCount);
// The colours of the LEDs from a table read from the keyboard (LEDs without
// a colour slot stay black).
std::vector<config_store::KeyColor> ColoursFromTable(std::span<const uint8_t> table, const SlotMap& colourSlots);
// One frame of the stream: 3 x S bytes, each LED with a colour slot c gives
// (channel x brightness) >> 8 at 3c.
void BuildStreamFrame(std::span<const effects::LedEntry> frame, const SlotMap& colourSlots, int slotCount,
                      std::vector<uint8_t>& out);

// ---- Event reports ----

struct EventAction {
  enum Kind { kIgnore, kSync, kChangedAndSync, kCounted, kState } kind = kIgnore;
  int state = 0;               // with kState: the low nibble
  std::optional<uint8_t> reportedHigh;  // with 0x11nn: bits 4-7 for block byte 17
  bool operator==(const EventAction&) const = default;
};
EventAction DecodeEvent(uint16_t usage);

}  // namespace keyboard
