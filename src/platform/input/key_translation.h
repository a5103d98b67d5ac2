#pragma once
// Linux input codes -> the codes the hook records carry.
//
// Keys: a Linux key code (KEY_*, as evdev reports it; X11 keycodes are these
// plus 8) becomes a virtual-key code, a keyboard scan code and the
// extended-key flag. The table covers the keys the macro editor and the key
// assignment panel know (modifiers, letters, digits, punctuation, F1-F12,
// the navigation block, the keypad and the international keys); any other
// code has no translation and the hook drops it.
//
// Choices worth knowing when matching records against a key table:
// - Keypad digits and the keypad decimal key keep their scan codes either way,
//   but their virtual keys follow Num Lock: VK_NUMPAD0-9 and VK_DECIMAL with
//   Num Lock on, the navigation keys (VK_INSERT, VK_END, ..., VK_CLEAR for 5,
//   VK_DELETE for the decimal key) with it off; none of them is extended.
// - Keypad Enter is scan 0x1C, extended, with the program's own virtual key
//   0x0101 (the key catalogue's), so it can be told from the main Enter key
//   by virtual key alone.
// - Right Shift is scan 0x36 and not extended, as the keyboard sends it.
// - International keys without a virtual key of their own in the window
//   system's table get one that no other key uses (see the table), so a
//   lookup by virtual key never confuses them with another key.

#include <cstdint>
#include <optional>
#include <span>

namespace input {

struct KeyCodes {
  uint16_t vk = 0;
  uint8_t scan = 0;
  bool extended = false;
};

struct KeyRow {
  uint16_t linuxCode;
  KeyCodes codes;           // with Num Lock on (or for keys Num Lock does not change)
  uint16_t vkNumLockOff;    // 0: same as codes.vk
};

// Every key the hook translates, once each.
std::span<const KeyRow> KeyTable();

std::optional<KeyCodes> TranslateKey(uint16_t linuxCode, bool numLock);

// Lock keys pass through the hook's grab (they still toggle).
bool IsLockKey(uint16_t linuxCode);

// Mouse buttons (BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA and
// BTN_BACK/BTN_FORWARD) -> the mouse message and the high word of the mouse
// data (XBUTTON1 for back, XBUTTON2 for forward, 0 otherwise).
struct MouseCodes {
  uint32_t message = 0;
  uint16_t dataHigh = 0;
};
std::optional<MouseCodes> TranslateButton(uint16_t linuxButton, bool down);

}  // namespace input
