#pragma once
// The keys a macro can record, and the mouse events it can hold. Plain data,
// no Qt.
//
// Key table: the first 113 rows of the key catalogue (device_link/
// key_catalogue.h: eight modifiers, then the other keys), found by the scan
// code and extended flag of a key's hook record (the catalogue's capture
// table). A row gives the key's language key, its modifier bit and its HID
// usage: a row with a usage becomes an event of kind 10 with that usage, a
// modifier row one of kind 9 with its bit.
//
// Right Shift: keyboards send scan 0x36 without the extended flag (and the
// input hook reports it so); 0x36 with the flag finds it too.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace panels {

struct MacroKeyRow {
  const char* textId;  // language key ("keyboard_key_A")
  uint8_t scan;
  bool extended;
  uint8_t modifier;  // modifier bit (rows 0-7), else 0
  uint8_t usage;     // HID keyboard usage (rows 8-112), else 0
};

inline constexpr int kMacroKeyRowCount = 113;

std::span<const MacroKeyRow> MacroKeyTable();

// Row of the key with that scan code and extended flag, or nothing.
std::optional<int> FindMacroKeyByScan(uint32_t scan, bool extended);
// For loading files: the modifier row (0-7) whose bit is `bit`, and the key
// row (8 on) whose usage is `usage`.
std::optional<int> FindMacroModifierRow(int bit);
std::optional<int> FindMacroUsageRow(int usage);

std::string MacroKeyTextId(int row);

// Mouse event table: the mouse message, its button code, its action and the
// language key of its name label. Rows 0-9 are buttons (down, up in turn),
// 10-13 cursor moves (left, right, up, down).
struct MacroMouseRow {
  uint32_t message;   // 0 for the moves
  uint8_t type;       // 1 button, 4 horizontal move, 5 vertical move
  uint8_t button;     // button code; 0 for moves (the distance goes there)
  bool down;
  const char* textId;
};

inline constexpr int kMacroMouseRowCount = 14;
std::span<const MacroMouseRow> MacroMouseTable();

// Row of a recorded mouse message (an X button by the high word of its mouse
// data: 1 back, 2 forward); nothing for any other message.
std::optional<int> FindMacroMouseRow(uint32_t message, uint16_t xButton);
// Row of a stored event of kind 1 (by button and action), 4 or 5 (by action).
std::optional<int> FindMacroMouseRowOfEvent(int type, int button, bool down);

}  // namespace panels
