#include "platform/input/key_translation.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>

#include "platform/input/hook_records.h"

namespace input {
namespace {

constexpr KeyRow Row(uint16_t code, uint16_t vk, uint8_t scan, bool ext = false, uint16_t vkOff = 0) {
  return KeyRow{code, KeyCodes{vk, scan, ext}, vkOff};
}

// Virtual keys used below, by their usual names.
enum : uint16_t {
  VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_PAUSE = 0x13, VK_CAPITAL = 0x14,
  VK_HANGUL = 0x15, VK_HANJA = 0x19, VK_ESCAPE = 0x1B, VK_CONVERT = 0x1C, VK_NONCONVERT = 0x1D, VK_SPACE = 0x20,
  VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
  VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_LWIN = 0x5B, VK_RWIN = 0x5C,
  VK_APPS = 0x5D, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91, VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1,
  VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3, VK_LMENU = 0xA4, VK_RMENU = 0xA5, VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB,
  VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0,
  VK_ABNT_C1 = 0xC1, VK_ABNT_C2 = 0xC2, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE,
  VK_OEM_102 = 0xE2, VK_DBE_HIRAGANA = 0xF2, VK_NONE = 0xFF,
  VK_KEYPAD_ENTER = 0x0101,  // the key catalogue's own code for keypad Enter
};

constexpr auto kTable = std::to_array<KeyRow>({
    // Modifiers.
    Row(KEY_LEFTCTRL, VK_LCONTROL, 0x1D),
    Row(KEY_LEFTSHIFT, VK_LSHIFT, 0x2A),
    Row(KEY_LEFTALT, VK_LMENU, 0x38),
    Row(KEY_LEFTMETA, VK_LWIN, 0x5B, true),
    Row(KEY_RIGHTCTRL, VK_RCONTROL, 0x1D, true),
    Row(KEY_RIGHTSHIFT, VK_RSHIFT, 0x36),
    Row(KEY_RIGHTALT, VK_RMENU, 0x38, true),
    Row(KEY_RIGHTMETA, VK_RWIN, 0x5C, true),
    // Letters.
    Row(KEY_A, 'A', 0x1E), Row(KEY_B, 'B', 0x30), Row(KEY_C, 'C', 0x2E), Row(KEY_D, 'D', 0x20),
    Row(KEY_E, 'E', 0x12), Row(KEY_F, 'F', 0x21), Row(KEY_G, 'G', 0x22), Row(KEY_H, 'H', 0x23),
    Row(KEY_I, 'I', 0x17), Row(KEY_J, 'J', 0x24), Row(KEY_K, 'K', 0x25), Row(KEY_L, 'L', 0x26),
    Row(KEY_M, 'M', 0x32), Row(KEY_N, 'N', 0x31), Row(KEY_O, 'O', 0x18), Row(KEY_P, 'P', 0x19),
    Row(KEY_Q, 'Q', 0x10), Row(KEY_R, 'R', 0x13), Row(KEY_S, 'S', 0x1F), Row(KEY_T, 'T', 0x14),
    Row(KEY_U, 'U', 0x16), Row(KEY_V, 'V', 0x2F), Row(KEY_W, 'W', 0x11), Row(KEY_X, 'X', 0x2D),
    Row(KEY_Y, 'Y', 0x15), Row(KEY_Z, 'Z', 0x2C),
    // Digits.
    Row(KEY_1, '1', 0x02), Row(KEY_2, '2', 0x03), Row(KEY_3, '3', 0x04), Row(KEY_4, '4', 0x05),
    Row(KEY_5, '5', 0x06), Row(KEY_6, '6', 0x07), Row(KEY_7, '7', 0x08), Row(KEY_8, '8', 0x09),
    Row(KEY_9, '9', 0x0A), Row(KEY_0, '0', 0x0B),
    // Main block.
    Row(KEY_ENTER, VK_RETURN, 0x1C), Row(KEY_ESC, VK_ESCAPE, 0x01), Row(KEY_BACKSPACE, VK_BACK, 0x0E),
    Row(KEY_TAB, VK_TAB, 0x0F), Row(KEY_SPACE, VK_SPACE, 0x39), Row(KEY_MINUS, VK_OEM_MINUS, 0x0C),
    Row(KEY_EQUAL, VK_OEM_PLUS, 0x0D), Row(KEY_LEFTBRACE, VK_OEM_4, 0x1A), Row(KEY_RIGHTBRACE, VK_OEM_6, 0x1B),
    Row(KEY_BACKSLASH, VK_OEM_5, 0x2B), Row(KEY_SEMICOLON, VK_OEM_1, 0x27), Row(KEY_APOSTROPHE, VK_OEM_7, 0x28),
    Row(KEY_GRAVE, VK_OEM_3, 0x29), Row(KEY_COMMA, VK_OEM_COMMA, 0x33), Row(KEY_DOT, VK_OEM_PERIOD, 0x34),
    Row(KEY_SLASH, VK_OEM_2, 0x35), Row(KEY_CAPSLOCK, VK_CAPITAL, 0x3A),
    // Function keys.
    Row(KEY_F1, VK_F1 + 0, 0x3B), Row(KEY_F2, VK_F1 + 1, 0x3C), Row(KEY_F3, VK_F1 + 2, 0x3D),
    Row(KEY_F4, VK_F1 + 3, 0x3E), Row(KEY_F5, VK_F1 + 4, 0x3F), Row(KEY_F6, VK_F1 + 5, 0x40),
    Row(KEY_F7, VK_F1 + 6, 0x41), Row(KEY_F8, VK_F1 + 7, 0x42), Row(KEY_F9, VK_F1 + 8, 0x43),
    Row(KEY_F10, VK_F1 + 9, 0x44), Row(KEY_F11, VK_F1 + 10, 0x57), Row(KEY_F12, VK_F1 + 11, 0x58),
    // Print Screen, Scroll Lock, Pause and the navigation block.
    Row(KEY_SYSRQ, VK_SNAPSHOT, 0x37, true), Row(KEY_SCROLLLOCK, VK_SCROLL, 0x46), Row(KEY_PAUSE, VK_PAUSE, 0x45),
    Row(KEY_INSERT, VK_INSERT, 0x52, true), Row(KEY_HOME, VK_HOME, 0x47, true), Row(KEY_PAGEUP, VK_PRIOR, 0x49, true),
    Row(KEY_DELETE, VK_DELETE, 0x53, true), Row(KEY_END, VK_END, 0x4F, true), Row(KEY_PAGEDOWN, VK_NEXT, 0x51, true),
    Row(KEY_RIGHT, VK_RIGHT, 0x4D, true), Row(KEY_LEFT, VK_LEFT, 0x4B, true), Row(KEY_DOWN, VK_DOWN, 0x50, true),
    Row(KEY_UP, VK_UP, 0x48, true),
    // Keypad.
    Row(KEY_NUMLOCK, VK_NUMLOCK, 0x45, true), Row(KEY_KPSLASH, VK_DIVIDE, 0x35, true),
    Row(KEY_KPASTERISK, VK_MULTIPLY, 0x37), Row(KEY_KPMINUS, VK_SUBTRACT, 0x4A), Row(KEY_KPPLUS, VK_ADD, 0x4E),
    Row(KEY_KPENTER, VK_KEYPAD_ENTER, 0x1C, true),
    Row(KEY_KP1, VK_NUMPAD0 + 1, 0x4F, false, VK_END), Row(KEY_KP2, VK_NUMPAD0 + 2, 0x50, false, VK_DOWN),
    Row(KEY_KP3, VK_NUMPAD0 + 3, 0x51, false, VK_NEXT), Row(KEY_KP4, VK_NUMPAD0 + 4, 0x4B, false, VK_LEFT),
    Row(KEY_KP5, VK_NUMPAD0 + 5, 0x4C, false, VK_CLEAR), Row(KEY_KP6, VK_NUMPAD0 + 6, 0x4D, false, VK_RIGHT),
    Row(KEY_KP7, VK_NUMPAD0 + 7, 0x47, false, VK_HOME), Row(KEY_KP8, VK_NUMPAD0 + 8, 0x48, false, VK_UP),
    Row(KEY_KP9, VK_NUMPAD0 + 9, 0x49, false, VK_PRIOR), Row(KEY_KP0, VK_NUMPAD0, 0x52, false, VK_INSERT),
    Row(KEY_KPDOT, VK_DECIMAL, 0x53, false, VK_DELETE),
    Row(KEY_COMPOSE, VK_APPS, 0x5D, true),
    // International keys.
    Row(KEY_102ND, VK_OEM_102, 0x56),          // K45
    Row(KEY_RO, VK_ABNT_C1, 0x73),             // K56
    Row(KEY_YEN, VK_NONE, 0x7D),               // K14 (shares VK_OEM_5 with backslash elsewhere)
    Row(KEY_KPCOMMA, VK_ABNT_C2, 0x7E),        // K107
    Row(KEY_MUHENKAN, VK_NONCONVERT, 0x7B),    // K131
    Row(KEY_HENKAN, VK_CONVERT, 0x79),         // K132
    Row(KEY_KATAKANAHIRAGANA, VK_DBE_HIRAGANA, 0x70),  // K133
    Row(KEY_HANJA, VK_HANJA, 0x71),            // K150
    Row(KEY_HANGEUL, VK_HANGUL, 0x72),         // K151
});

// Sorted by Linux code for the lookup.
constexpr auto kByCode = [] {
  auto sorted = kTable;
  std::sort(sorted.begin(), sorted.end(), [](const KeyRow& a, const KeyRow& b) { return a.linuxCode < b.linuxCode; });
  return sorted;
}();

constexpr bool NoDuplicateCodes() {
  for (size_t i = 1; i < kByCode.size(); ++i) {
    if (kByCode[i - 1].linuxCode == kByCode[i].linuxCode) return false;
  }
  return true;
}
static_assert(NoDuplicateCodes(), "a Linux key code appears twice in the key table");

}  // namespace

std::span<const KeyRow> KeyTable() { return kTable; }

std::optional<KeyCodes> TranslateKey(uint16_t linuxCode, bool numLock) {
  auto it = std::lower_bound(kByCode.begin(), kByCode.end(), linuxCode,
                             [](const KeyRow& row, uint16_t code) { return row.linuxCode < code; });
  if (it == kByCode.end() || it->linuxCode != linuxCode) return std::nullopt;
  KeyCodes codes = it->codes;
  if (!numLock && it->vkNumLockOff != 0) codes.vk = it->vkNumLockOff;
  return codes;
}

bool IsLockKey(uint16_t linuxCode) {
  return linuxCode == KEY_CAPSLOCK || linuxCode == KEY_NUMLOCK || linuxCode == KEY_SCROLLLOCK;
}

std::optional<MouseCodes> TranslateButton(uint16_t linuxButton, bool down) {
  switch (linuxButton) {
    case BTN_LEFT: return MouseCodes{down ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0};
    case BTN_RIGHT: return MouseCodes{down ? WM_RBUTTONDOWN : WM_RBUTTONUP, 0};
    case BTN_MIDDLE: return MouseCodes{down ? WM_MBUTTONDOWN : WM_MBUTTONUP, 0};
    case BTN_SIDE:
    case BTN_BACK: return MouseCodes{down ? WM_XBUTTONDOWN : WM_XBUTTONUP, XBUTTON1};
    case BTN_EXTRA:
    case BTN_FORWARD: return MouseCodes{down ? WM_XBUTTONDOWN : WM_XBUTTONUP, XBUTTON2};
    default: return std::nullopt;
  }
}

}  // namespace input
