#pragma once
// The key catalogue and the smaller function catalogues of the key
// assignment panel, as plain data (no Qt).
//
// A key function is three bytes: function type, parameter 1, parameter 2.
// The same codes fill the device key tables (mouse and keyboard), the
// "KeyList" of the profiles and the items of the key assignment panel.
//
//   type  meaning                      parameter 1            parameter 2
//   0x10  mouse button                 HID button bit         0
//   0x11  mouse swing                  delay << 4 | speed     count, bit 7 = direction
//   0x12  mouse wheel                  delay << 4 | speed     count (two's complement for down)
//   0x13  DPI action                   1, 2 or 3              0
//   0x14  fire                         interval               count
//   0x20  keyboard key                 HID modifier bits      HID keyboard usage
//   0x30  consumer (media) function    usage, low byte        usage, high byte
//   0x40  system function              1 power, 2 sleep, 4 wake up
//   0x70  macro, play mode 0-3         macro number           play mode
//   0x71  macro, repeated              macro number           repeat count
//   0x72  gun key                      gun item               0
//   0xA0  keyboard-only: FN, game mode
//   0xD0  keyboard-only: M1-M5         0xA2                   1-5
//
// Key catalogue: 142 rows in a fixed order that other tables rely on (the
// keyboard's key layout, key capture, stored assignments refer to positions
// only through the codes, never through the row number, but the order of
// the first 113 rows is the capture table's):
//   0-7     modifiers (LCtrl LShift LAlt LWin RCtrl RShift RAlt RWin)
//   8-113   keys (letters, digits, main block, F keys, navigation, keypad,
//           Application, international keys)
//   114-131 consumer functions
//   132-134 system functions
//   135-139 M1-M5
//   140-141 FN, GM
//
// Each row carries the language key that names it ("keyboard_key_" plus the
// key's name; the browser-stop row's key is "wed_stop").

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace devlink {

// ---- function types -------------------------------------------------------
inline constexpr uint8_t kFnMouseButton = 0x10;
inline constexpr uint8_t kFnMouseSwing = 0x11;
inline constexpr uint8_t kFnMouseWheel = 0x12;
inline constexpr uint8_t kFnMouseDpi = 0x13;
inline constexpr uint8_t kFnMouseFire = 0x14;
inline constexpr uint8_t kFnKeyboard = 0x20;
inline constexpr uint8_t kFnConsumer = 0x30;
inline constexpr uint8_t kFnSystem = 0x40;
inline constexpr uint8_t kFnMacro = 0x70;
inline constexpr uint8_t kFnMacroRepeat = 0x71;
inline constexpr uint8_t kFnGunKey = 0x72;
inline constexpr uint8_t kFnKeyboardSpecial = 0xA0;  // FN, game mode
inline constexpr uint8_t kFnShortcutShown = 0xB0;    // shown as a shortcut without a selection
inline constexpr uint8_t kFnMacroKey = 0xD0;         // M1-M5

// Parameter 1 of a keyboard function that stands for a shortcut (Ctrl held
// with the usage), rather than a plain key or a modifier.
inline constexpr uint8_t kShortcutModifier = 0x10;

struct KeyFunction {
  uint8_t type = 0;
  uint8_t param1 = 0;
  uint8_t param2 = 0;

  // The 24-bit form the profiles store: type << 16 | param1 << 8 | param2.
  constexpr uint32_t Code() const { return (uint32_t{type} << 16) | (uint32_t{param1} << 8) | param2; }
  constexpr bool operator==(const KeyFunction&) const = default;
};

// ---- the key catalogue ----------------------------------------------------
inline constexpr size_t kKeyCatalogueSize = 142;
inline constexpr size_t kModifierRowCount = 8;   // rows 0-7
inline constexpr size_t kFirstKeyRow = 8;        // first plain key
inline constexpr size_t kCaptureRowCount = 113;  // rows 0-112 can be captured
inline constexpr size_t kFirstConsumerRow = 114;
inline constexpr size_t kFirstSystemRow = 132;
inline constexpr size_t kFirstMacroKeyRow = 135;
inline constexpr size_t kFnRow = 140;
inline constexpr size_t kGameModeRow = 141;

// Virtual-key codes that are the program's own (the desktop has none for
// these keys): keypad Enter, and power, sleep, wake up.
inline constexpr uint16_t kVkKeypadEnter = 0x0101;
inline constexpr uint16_t kVkPower = 0x0103;
inline constexpr uint16_t kVkSleep = 0x0104;
inline constexpr uint16_t kVkWakeUp = 0x0105;
// An international key without a virtual key of its own.
inline constexpr uint16_t kVkNone = 0xFF;
// Rows that no keyboard event produces (M1-M5, FN, GM) carry 0.

struct KeyCatalogueRow {
  uint16_t vk;            // virtual-key code; 0 for none
  KeyFunction function;
  const char* languageKey;

  // The key's name: the language key without "keyboard_key_" ("A",
  // "Num Enter", "LCtrl"); the whole key where it has no such prefix.
  std::string_view Name() const;
};

std::span<const KeyCatalogueRow, kKeyCatalogueSize> KeyCatalogue();

// Row number of the key called `name` (its Name() or its whole language key,
// letter for letter), or nothing.
std::optional<size_t> FindKeyByName(std::string_view name);
// The row itself; nullptr for an unknown name.
const KeyCatalogueRow* KeyRowByName(std::string_view name);

// The HID modifier bit of modifier row 0-7 (LCtrl 0x01 ... RWin 0x80).
constexpr uint8_t ModifierBitOfRow(size_t row) { return row < kModifierRowCount ? uint8_t(1u << row) : 0; }

// ---- the capture table ----------------------------------------------------
// For each of the first 113 catalogue rows: what the keyboard reports for
// that key (virtual key, scan code, extended flag). The extended flags are
// those the input hook reports: the right-hand Ctrl and Alt, both Windows
// keys, Application, the navigation block, Print Screen, Num Lock, keypad /
// and keypad Enter.
struct CaptureRow {
  uint16_t vk;
  uint8_t scan;
  bool extended;
};

std::span<const CaptureRow, kCaptureRowCount> CaptureTable();

// Catalogue row of a pressed key, matched by virtual key and extended flag,
// or nothing for a key the panel does not take.
std::optional<size_t> FindCaptureRow(uint16_t vk, bool extended);

// ---- the panel's smaller catalogues (item order of their combos) ---------
inline constexpr std::array<KeyFunction, 5> kMouseButtonCatalogue = {{
    {kFnMouseButton, 0x01, 0},  // primary
    {kFnMouseButton, 0x04, 0},  // middle
    {kFnMouseButton, 0x02, 0},  // secondary
    {kFnMouseButton, 0x10, 0},  // button 5 (forward)
    {kFnMouseButton, 0x08, 0},  // button 4 (back)
}};

inline constexpr std::array<KeyFunction, 3> kDpiActionCatalogue = {{
    {kFnMouseDpi, 1, 0},  // next stage
    {kFnMouseDpi, 2, 0},  // stage up
    {kFnMouseDpi, 3, 0},  // stage down
}};

// Consumer usages, low byte then high byte.
inline constexpr std::array<KeyFunction, 18> kMediaCatalogue = {{
    {kFnConsumer, 0x83, 0x01},  // media select
    {kFnConsumer, 0xCD, 0x00},  // play / pause
    {kFnConsumer, 0xB7, 0x00},  // stop
    {kFnConsumer, 0xB6, 0x00},  // previous track
    {kFnConsumer, 0xB5, 0x00},  // next track
    {kFnConsumer, 0xEA, 0x00},  // volume down
    {kFnConsumer, 0xE9, 0x00},  // volume up
    {kFnConsumer, 0xE2, 0x00},  // mute
    {kFnConsumer, 0x23, 0x02},  // browser home
    {kFnConsumer, 0x27, 0x02},  // browser refresh
    {kFnConsumer, 0x26, 0x02},  // browser stop
    {kFnConsumer, 0x24, 0x02},  // browser back
    {kFnConsumer, 0x25, 0x02},  // browser forward
    {kFnConsumer, 0x2A, 0x02},  // browser favourites
    {kFnConsumer, 0x21, 0x02},  // browser search
    {kFnConsumer, 0x94, 0x01},  // computer
    {kFnConsumer, 0x92, 0x01},  // calculator
    {kFnConsumer, 0x8A, 0x01},  // mail
}};

inline constexpr std::array<KeyFunction, 3> kSystemCatalogue = {{
    {kFnSystem, 0x01, 0},  // power
    {kFnSystem, 0x02, 0},  // sleep
    {kFnSystem, 0x04, 0},  // wake up
}};

// Ctrl + usage.
inline constexpr std::array<KeyFunction, 11> kShortcutCatalogue = {{
    {kFnKeyboard, kShortcutModifier, 0x12},  // O  open
    {kFnKeyboard, kShortcutModifier, 0x11},  // N  new
    {kFnKeyboard, kShortcutModifier, 0x1D},  // Z  undo
    {kFnKeyboard, kShortcutModifier, 0x16},  // S  save
    {kFnKeyboard, kShortcutModifier, 0x06},  // C  copy
    {kFnKeyboard, kShortcutModifier, 0x1B},  // X  cut
    {kFnKeyboard, kShortcutModifier, 0x19},  // V  paste
    {kFnKeyboard, kShortcutModifier, 0x09},  // F  find
    {kFnKeyboard, kShortcutModifier, 0x04},  // A  select all
    {kFnKeyboard, kShortcutModifier, 0x2D},  // -  zoom out
    {kFnKeyboard, kShortcutModifier, 0x2E},  // =  zoom in
}};

}  // namespace devlink
