/*
 * Defines the key catalogue, one row per assignable key with a virtual key, a three-part function
 * value and a language key. Alongside it sits a capture table of scan codes and extended flags for
 * catalogue rows 0 to 112, in the same order. A compile-time check compares the two tables'
 * virtual keys index by index, so a capture index is also a catalogue index. Lookups go by name
 * through FindKeyByName and KeyRowByName, or by virtual key and extended flag through
 * FindCaptureRow. All of them return indexes into the static tables or pointers to their rows.
 */
#include "device_link/key_catalogue.h"

#include <string_view>

namespace devlink {
namespace {

// Name strips this so that a key can be looked up either as "F5" or as "keyboard_key_F5".
constexpr std::string_view kKeyPrefix = "keyboard_key_";

// Virtual keys used below, by their usual names.
enum : uint16_t {
  // These are the codes held in the vk fields of both tables and compared by FindCaptureRow. The
  // F-key and keypad-digit rows add offsets to VK_F1 and VK_NUMPAD0, so they depend on those codes
  // running in sequence.
  VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_HANGUL = 0x15,
  VK_HANJA = 0x19, VK_ESCAPE = 0x1B, VK_CONVERT = 0x1C, VK_NONCONVERT = 0x1D, VK_SPACE = 0x20, VK_PRIOR = 0x21,
  VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
  VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D,
  VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F,
  VK_F1 = 0x70, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91, VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2,
  VK_RCONTROL = 0xA3, VK_LMENU = 0xA4, VK_RMENU = 0xA5, VK_BROWSER_BACK = 0xA6, VK_BROWSER_FORWARD = 0xA7,
  VK_BROWSER_REFRESH = 0xA8, VK_BROWSER_STOP = 0xA9, VK_BROWSER_SEARCH = 0xAA, VK_BROWSER_FAVORITES = 0xAB,
  VK_BROWSER_HOME = 0xAC, VK_VOLUME_MUTE = 0xAD, VK_VOLUME_DOWN = 0xAE, VK_VOLUME_UP = 0xAF,
  VK_MEDIA_NEXT_TRACK = 0xB0, VK_MEDIA_PREV_TRACK = 0xB1, VK_MEDIA_STOP = 0xB2, VK_MEDIA_PLAY_PAUSE = 0xB3,
  VK_LAUNCH_MAIL = 0xB4, VK_LAUNCH_MEDIA_SELECT = 0xB5, VK_LAUNCH_APP1 = 0xB6, VK_LAUNCH_APP2 = 0xB7,
  VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE,
  VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_ABNT_C1 = 0xC1, VK_ABNT_C2 = 0xC2, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC,
  VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2, VK_DBE_HIRAGANA = 0xF2,
};

// A modifier row keeps its bit in the first data byte and zero in the second; each modifier has a
// bit of its own, from 0x01 for LCtrl to 0x80 for RWin.
constexpr KeyCatalogueRow Mod(uint16_t vk, uint8_t bit, const char* key) { return {vk, {kFnKeyboard, bit, 0}, key}; }
// An ordinary key leaves the first data byte zero and puts its usage code in the second, e.g. 0x04
// for A.
constexpr KeyCatalogueRow Key(uint16_t vk, uint8_t usage, const char* key) {
  return {vk, {kFnKeyboard, 0, usage}, key};
}
// The 16-bit consumer usage is split low byte first: Play/Pause 0x00CD becomes 0xCD, 0x00, and
// Browser Home 0x0223 becomes 0x23, 0x02.
constexpr KeyCatalogueRow Consumer(uint16_t vk, uint16_t usage, const char* key) {
  return {vk, {kFnConsumer, uint8_t(usage & 0xFF), uint8_t(usage >> 8)}, key};
}

// Row order matters: the capture table and its compile-time check depend on rows 0-112,
// FindKeyByName returns the first match, and the index ranges in the group comments must move with
// the rows. A virtual key does not pick out a single row, because two rows use kVkNone and the
// M1-M5, FN and GM rows carry 0. M1-M5 share 0xA2 in the first data byte and differ only by their
// number 1-5 in the second. The row spelled "keyboard_key_xiegang" is matched by that exact text.
constexpr std::array<KeyCatalogueRow, kKeyCatalogueSize> kCatalogue = {{
    // 0-7 modifiers
    Mod(VK_LCONTROL, 0x01, "keyboard_key_LCtrl"),
    Mod(VK_LSHIFT, 0x02, "keyboard_key_LShift"),
    Mod(VK_LMENU, 0x04, "keyboard_key_LAlt"),
    Mod(VK_LWIN, 0x08, "keyboard_key_LWin"),
    Mod(VK_RCONTROL, 0x10, "keyboard_key_RCtrl"),
    Mod(VK_RSHIFT, 0x20, "keyboard_key_RShift"),
    Mod(VK_RMENU, 0x40, "keyboard_key_RAlt"),
    Mod(VK_RWIN, 0x80, "keyboard_key_RWin"),
    // 8-33 letters
    Key('A', 0x04, "keyboard_key_A"), Key('B', 0x05, "keyboard_key_B"), Key('C', 0x06, "keyboard_key_C"),
    Key('D', 0x07, "keyboard_key_D"), Key('E', 0x08, "keyboard_key_E"), Key('F', 0x09, "keyboard_key_F"),
    Key('G', 0x0A, "keyboard_key_G"), Key('H', 0x0B, "keyboard_key_H"), Key('I', 0x0C, "keyboard_key_I"),
    Key('J', 0x0D, "keyboard_key_J"), Key('K', 0x0E, "keyboard_key_K"), Key('L', 0x0F, "keyboard_key_L"),
    Key('M', 0x10, "keyboard_key_M"), Key('N', 0x11, "keyboard_key_N"), Key('O', 0x12, "keyboard_key_O"),
    Key('P', 0x13, "keyboard_key_P"), Key('Q', 0x14, "keyboard_key_Q"), Key('R', 0x15, "keyboard_key_R"),
    Key('S', 0x16, "keyboard_key_S"), Key('T', 0x17, "keyboard_key_T"), Key('U', 0x18, "keyboard_key_U"),
    Key('V', 0x19, "keyboard_key_V"), Key('W', 0x1A, "keyboard_key_W"), Key('X', 0x1B, "keyboard_key_X"),
    Key('Y', 0x1C, "keyboard_key_Y"), Key('Z', 0x1D, "keyboard_key_Z"),
    // 34-43 digits 1-9, 0
    Key('1', 0x1E, "keyboard_key_1"), Key('2', 0x1F, "keyboard_key_2"), Key('3', 0x20, "keyboard_key_3"),
    Key('4', 0x21, "keyboard_key_4"), Key('5', 0x22, "keyboard_key_5"), Key('6', 0x23, "keyboard_key_6"),
    Key('7', 0x24, "keyboard_key_7"), Key('8', 0x25, "keyboard_key_8"), Key('9', 0x26, "keyboard_key_9"),
    Key('0', 0x27, "keyboard_key_0"),
    // 44-60 main block
    Key(VK_RETURN, 0x28, "keyboard_key_Enter"),
    Key(VK_ESCAPE, 0x29, "keyboard_key_Esc"),
    Key(VK_BACK, 0x2A, "keyboard_key_BackSpace"),
    Key(VK_TAB, 0x2B, "keyboard_key_Tab"),
    Key(VK_SPACE, 0x2C, "keyboard_key_Space"),
    Key(VK_OEM_MINUS, 0x2D, "keyboard_key_-"),
    Key(VK_OEM_PLUS, 0x2E, "keyboard_key_="),
    Key(VK_OEM_4, 0x2F, "keyboard_key_["),
    Key(VK_OEM_6, 0x30, "keyboard_key_]"),
    Key(VK_OEM_5, 0x31, "keyboard_key_xiegang"),  // backslash
    Key(VK_OEM_1, 0x33, "keyboard_key_;"),
    Key(VK_OEM_7, 0x34, "keyboard_key_'"),
    Key(VK_OEM_3, 0x35, "keyboard_key_`"),
    Key(VK_OEM_COMMA, 0x36, "keyboard_key_<"),  // comma
    Key(VK_OEM_PERIOD, 0x37, "keyboard_key_."),
    Key(VK_OEM_2, 0x38, "keyboard_key_/"),
    Key(VK_CAPITAL, 0x39, "keyboard_key_Caps Lock"),
    // 61-72 F1-F12
    Key(VK_F1 + 0, 0x3A, "keyboard_key_F1"), Key(VK_F1 + 1, 0x3B, "keyboard_key_F2"),
    Key(VK_F1 + 2, 0x3C, "keyboard_key_F3"), Key(VK_F1 + 3, 0x3D, "keyboard_key_F4"),
    Key(VK_F1 + 4, 0x3E, "keyboard_key_F5"), Key(VK_F1 + 5, 0x3F, "keyboard_key_F6"),
    Key(VK_F1 + 6, 0x40, "keyboard_key_F7"), Key(VK_F1 + 7, 0x41, "keyboard_key_F8"),
    Key(VK_F1 + 8, 0x42, "keyboard_key_F9"), Key(VK_F1 + 9, 0x43, "keyboard_key_F10"),
    Key(VK_F1 + 10, 0x44, "keyboard_key_F11"), Key(VK_F1 + 11, 0x45, "keyboard_key_F12"),
    // 73-85 Print Screen, Scroll Lock, Pause, navigation block
    Key(VK_SNAPSHOT, 0x46, "keyboard_key_Print Screen"),
    Key(VK_SCROLL, 0x47, "keyboard_key_Scroll Lock"),
    Key(VK_PAUSE, 0x48, "keyboard_key_Pause"),
    Key(VK_INSERT, 0x49, "keyboard_key_Insert"),
    Key(VK_HOME, 0x4A, "keyboard_key_Home"),
    Key(VK_PRIOR, 0x4B, "keyboard_key_Page Up"),
    Key(VK_DELETE, 0x4C, "keyboard_key_Delete"),
    Key(VK_END, 0x4D, "keyboard_key_End"),
    Key(VK_NEXT, 0x4E, "keyboard_key_Page Down"),
    Key(VK_RIGHT, 0x4F, "keyboard_key_Right"),
    Key(VK_LEFT, 0x50, "keyboard_key_Left"),
    Key(VK_DOWN, 0x51, "keyboard_key_Down"),
    Key(VK_UP, 0x52, "keyboard_key_Up"),
    // 86-102 keypad
    Key(VK_NUMLOCK, 0x53, "keyboard_key_Num Lock"),
    Key(VK_DIVIDE, 0x54, "keyboard_key_Num /"),
    Key(VK_MULTIPLY, 0x55, "keyboard_key_Num *"),
    Key(VK_SUBTRACT, 0x56, "keyboard_key_Num -"),
    Key(VK_ADD, 0x57, "keyboard_key_Num +"),
    Key(kVkKeypadEnter, 0x58, "keyboard_key_Num Enter"),
    Key(VK_NUMPAD0 + 1, 0x59, "keyboard_key_Num 1"), Key(VK_NUMPAD0 + 2, 0x5A, "keyboard_key_Num 2"),
    Key(VK_NUMPAD0 + 3, 0x5B, "keyboard_key_Num 3"), Key(VK_NUMPAD0 + 4, 0x5C, "keyboard_key_Num 4"),
    Key(VK_NUMPAD0 + 5, 0x5D, "keyboard_key_Num 5"), Key(VK_NUMPAD0 + 6, 0x5E, "keyboard_key_Num 6"),
    Key(VK_NUMPAD0 + 7, 0x5F, "keyboard_key_Num 7"), Key(VK_NUMPAD0 + 8, 0x60, "keyboard_key_Num 8"),
    Key(VK_NUMPAD0 + 9, 0x61, "keyboard_key_Num 9"), Key(VK_NUMPAD0, 0x62, "keyboard_key_Num 0"),
    Key(VK_DECIMAL, 0x63, "keyboard_key_Num ."),
    // 103 Application
    Key(VK_APPS, 0x65, "keyboard_key_Application"),
    // 104-113 international keys
    Key(VK_OEM_102, 0x64, "keyboard_key_K45"),
    Key(VK_ABNT_C1, 0x87, "keyboard_key_K56"),
    Key(kVkNone, 0x89, "keyboard_key_K14"),
    Key(VK_ABNT_C2, 0x85, "keyboard_key_K107"),
    Key(VK_NONCONVERT, 0x8B, "keyboard_key_K131"),
    Key(VK_CONVERT, 0x8A, "keyboard_key_K132"),
    Key(VK_DBE_HIRAGANA, 0x88, "keyboard_key_K133"),
    Key(VK_HANJA, 0x91, "keyboard_key_K150"),
    Key(VK_HANGUL, 0x90, "keyboard_key_K151"),
    Key(kVkNone, 0x32, "keyboard_key_K42"),
    // 114-131 consumer functions
    Consumer(VK_LAUNCH_APP2, 0x0192, "keyboard_key_Launch App2"),
    Consumer(VK_BROWSER_HOME, 0x0223, "keyboard_key_Browaer Home"),
    Consumer(VK_MEDIA_PLAY_PAUSE, 0x00CD, "keyboard_key_Play/Pause"),
    Consumer(VK_BROWSER_SEARCH, 0x0221, "keyboard_key_Browser Search"),
    Consumer(VK_LAUNCH_MAIL, 0x018A, "keyboard_key_Launch Mail"),
    Consumer(VK_VOLUME_UP, 0x00E9, "keyboard_key_Volume Up"),
    Consumer(VK_VOLUME_MUTE, 0x00E2, "keyboard_key_Mute"),
    Consumer(VK_MEDIA_STOP, 0x00B7, "keyboard_key_Stop"),
    Consumer(VK_VOLUME_DOWN, 0x00EA, "keyboard_key_Volume Down"),
    Consumer(VK_BROWSER_FAVORITES, 0x022A, "keyboard_key_Browser Favorites"),
    Consumer(VK_BROWSER_FORWARD, 0x0225, "keyboard_key_Browser ForWard"),
    Consumer(VK_BROWSER_BACK, 0x0224, "keyboard_key_Browser Back"),
    Consumer(VK_MEDIA_PREV_TRACK, 0x00B6, "keyboard_key_Previous Track"),
    Consumer(VK_MEDIA_NEXT_TRACK, 0x00B5, "keyboard_key_Next Track"),
    Consumer(VK_LAUNCH_APP1, 0x0194, "keyboard_key_Computer"),
    Consumer(VK_BROWSER_REFRESH, 0x0227, "keyboard_key_Browser Refresh"),
    Consumer(VK_BROWSER_STOP, 0x0226, "wed_stop"),
    Consumer(VK_LAUNCH_MEDIA_SELECT, 0x0183, "keyboard_key_Media Select"),
    // 132-134 system functions
    {kVkPower, {kFnSystem, 0x01, 0}, "keyboard_key_Power"},
    {kVkSleep, {kFnSystem, 0x02, 0}, "keyboard_key_Sleep"},
    {kVkWakeUp, {kFnSystem, 0x04, 0}, "keyboard_key_Wake up"},
    // 135-139 M1-M5
    {0, {kFnMacroKey, 0xA2, 1}, "keyboard_key_M1"},
    {0, {kFnMacroKey, 0xA2, 2}, "keyboard_key_M2"},
    {0, {kFnMacroKey, 0xA2, 3}, "keyboard_key_M3"},
    {0, {kFnMacroKey, 0xA2, 4}, "keyboard_key_M4"},
    {0, {kFnMacroKey, 0xA2, 5}, "keyboard_key_M5"},
    // 140-141 FN, game mode
    {0, {kFnKeyboardSpecial, 0x01, 0}, "keyboard_key_FN"},
    {0, {kFnKeyboardSpecial, 0x1B, 0}, "keyboard_key_GM"},
}};

// The extended flag tells apart keys that share a scan code: Left and Right Ctrl both use 0x1D,
// and Pause and Num Lock both use 0x45, with only the second of each pair flagged.
constexpr CaptureRow C(uint16_t vk, uint8_t scan, bool ext = false) { return {vk, scan, ext}; }

// Rows 0-112 of the catalogue, same order.
constexpr std::array<CaptureRow, kCaptureRowCount> kCapture = {{
    // modifiers
    C(VK_LCONTROL, 0x1D), C(VK_LSHIFT, 0x2A), C(VK_LMENU, 0x38), C(VK_LWIN, 0x5B, true),
    C(VK_RCONTROL, 0x1D, true), C(VK_RSHIFT, 0x36), C(VK_RMENU, 0x38, true), C(VK_RWIN, 0x5C, true),
    // letters
    C('A', 0x1E), C('B', 0x30), C('C', 0x2E), C('D', 0x20), C('E', 0x12), C('F', 0x21), C('G', 0x22),
    C('H', 0x23), C('I', 0x17), C('J', 0x24), C('K', 0x25), C('L', 0x26), C('M', 0x32), C('N', 0x31),
    C('O', 0x18), C('P', 0x19), C('Q', 0x10), C('R', 0x13), C('S', 0x1F), C('T', 0x14), C('U', 0x16),
    C('V', 0x2F), C('W', 0x11), C('X', 0x2D), C('Y', 0x15), C('Z', 0x2C),
    // digits
    C('1', 0x02), C('2', 0x03), C('3', 0x04), C('4', 0x05), C('5', 0x06), C('6', 0x07), C('7', 0x08),
    C('8', 0x09), C('9', 0x0A), C('0', 0x0B),
    // main block
    C(VK_RETURN, 0x1C), C(VK_ESCAPE, 0x01), C(VK_BACK, 0x0E), C(VK_TAB, 0x0F), C(VK_SPACE, 0x39),
    C(VK_OEM_MINUS, 0x0C), C(VK_OEM_PLUS, 0x0D), C(VK_OEM_4, 0x1A), C(VK_OEM_6, 0x1B), C(VK_OEM_5, 0x2B),
    C(VK_OEM_1, 0x27), C(VK_OEM_7, 0x28), C(VK_OEM_3, 0x29), C(VK_OEM_COMMA, 0x33), C(VK_OEM_PERIOD, 0x34),
    C(VK_OEM_2, 0x35), C(VK_CAPITAL, 0x3A),
    // F1-F12
    C(VK_F1 + 0, 0x3B), C(VK_F1 + 1, 0x3C), C(VK_F1 + 2, 0x3D), C(VK_F1 + 3, 0x3E), C(VK_F1 + 4, 0x3F),
    C(VK_F1 + 5, 0x40), C(VK_F1 + 6, 0x41), C(VK_F1 + 7, 0x42), C(VK_F1 + 8, 0x43), C(VK_F1 + 9, 0x44),
    C(VK_F1 + 10, 0x57), C(VK_F1 + 11, 0x58),
    // Print Screen, Scroll Lock, Pause, navigation
    C(VK_SNAPSHOT, 0x37, true), C(VK_SCROLL, 0x46), C(VK_PAUSE, 0x45), C(VK_INSERT, 0x52, true),
    C(VK_HOME, 0x47, true), C(VK_PRIOR, 0x49, true), C(VK_DELETE, 0x53, true), C(VK_END, 0x4F, true),
    C(VK_NEXT, 0x51, true), C(VK_RIGHT, 0x4D, true), C(VK_LEFT, 0x4B, true), C(VK_DOWN, 0x50, true),
    C(VK_UP, 0x48, true),
    // keypad
    C(VK_NUMLOCK, 0x45, true), C(VK_DIVIDE, 0x35, true), C(VK_MULTIPLY, 0x37), C(VK_SUBTRACT, 0x4A),
    C(VK_ADD, 0x4E), C(kVkKeypadEnter, 0x1C, true), C(VK_NUMPAD0 + 1, 0x4F), C(VK_NUMPAD0 + 2, 0x50),
    C(VK_NUMPAD0 + 3, 0x51), C(VK_NUMPAD0 + 4, 0x4B), C(VK_NUMPAD0 + 5, 0x4C), C(VK_NUMPAD0 + 6, 0x4D),
    C(VK_NUMPAD0 + 7, 0x47), C(VK_NUMPAD0 + 8, 0x48), C(VK_NUMPAD0 + 9, 0x49), C(VK_NUMPAD0, 0x52),
    C(VK_DECIMAL, 0x53),
    // Application
    C(VK_APPS, 0x5D, true),
    // international keys (K42 is left out: it shares its position with backslash)
    C(VK_OEM_102, 0x56), C(VK_ABNT_C1, 0x73), C(kVkNone, 0x7D), C(VK_ABNT_C2, 0x7E), C(VK_NONCONVERT, 0x7B),
    C(VK_CONVERT, 0x79), C(VK_DBE_HIRAGANA, 0x70), C(VK_HANJA, 0x71), C(VK_HANGUL, 0x72),
}};

// The capture table's virtual keys must be those of the catalogue rows they
// stand for.
constexpr bool CaptureMatchesCatalogue() {
  // This runs at compile time, so adding, removing or reordering a row in one table but not the
  // other stops the build instead of shifting every later capture index onto the wrong key.
  for (size_t i = 0; i < kCaptureRowCount; ++i) {
    if (kCapture[i].vk != kCatalogue[i].vk) return false;
  }
  return true;
}
static_assert(CaptureMatchesCatalogue(), "capture table and key catalogue disagree on a virtual key");

}  // namespace

// For catalogue rows the view points into a string literal and stays valid for the whole program.
// A key without the prefix, such as "wed_stop", comes back whole, while "keyboard_key_Caps Lock"
// gives "Caps Lock".
std::string_view KeyCatalogueRow::Name() const {
  std::string_view key(languageKey);
  if (key.starts_with(kKeyPrefix)) key.remove_prefix(kKeyPrefix.size());
  return key;
}

// A fixed-size span over the static catalogue; FindKeyByName returns indexes into it.
std::span<const KeyCatalogueRow, kKeyCatalogueSize> KeyCatalogue() { return kCatalogue; }

// Compares, case-sensitively, each row's short name and its full language key, and returns the
// first row that matches either: "F5" and "keyboard_key_F5" both give 65.
std::optional<size_t> FindKeyByName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (size_t i = 0; i < kCatalogue.size(); ++i) {
    if (kCatalogue[i].Name() == name || std::string_view(kCatalogue[i].languageKey) == name) return i;
  }
  return std::nullopt;
}

// The pointer addresses a row of the static catalogue, so it stays valid and must not be freed; it
// is nullptr when FindKeyByName finds nothing.
const KeyCatalogueRow* KeyRowByName(std::string_view name) {
  auto row = FindKeyByName(name);
  return row ? &kCatalogue[*row] : nullptr;
}

// Index i of this span describes the key of catalogue row i.
std::span<const CaptureRow, kCaptureRowCount> CaptureTable() { return kCapture; }

// Both the virtual key and the extended flag must match, so (VK_RCONTROL, true) gives 4 and
// (VK_RCONTROL, false) gives nothing; the first matching row is returned.
std::optional<size_t> FindCaptureRow(uint16_t vk, bool extended) {
  for (size_t i = 0; i < kCapture.size(); ++i) {
    if (kCapture[i].vk == vk && kCapture[i].extended == extended) return i;
  }
  return std::nullopt;
}

}  // namespace devlink
