// The key translation against the key tables of the macro editor and the key
// assignment panel: every key, by its text key, with the virtual key, scan
// code and extended flag those tables give, written out by hand.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <set>

#include "platform/input/hook_records.h"
#include "platform/input/key_translation.h"

namespace {

struct Expected {
  const char* name;  // after "keyboard_key_"
  uint16_t code;
  uint16_t vk;
  uint8_t scan;
  bool ext;
};

// Num Lock on. Order of the key catalogue's first 113 rows.
const Expected kRows[] = {
    {"LCtrl", KEY_LEFTCTRL, 0xA2, 0x1D, false},   {"LShift", KEY_LEFTSHIFT, 0xA0, 0x2A, false},
    {"LAlt", KEY_LEFTALT, 0xA4, 0x38, false},     {"LWin", KEY_LEFTMETA, 0x5B, 0x5B, true},
    {"RCtrl", KEY_RIGHTCTRL, 0xA3, 0x1D, true},   {"RShift", KEY_RIGHTSHIFT, 0xA1, 0x36, false},
    {"RAlt", KEY_RIGHTALT, 0xA5, 0x38, true},     {"RWin", KEY_RIGHTMETA, 0x5C, 0x5C, true},
    {"A", KEY_A, 'A', 0x1E, false}, {"B", KEY_B, 'B', 0x30, false}, {"C", KEY_C, 'C', 0x2E, false},
    {"D", KEY_D, 'D', 0x20, false}, {"E", KEY_E, 'E', 0x12, false}, {"F", KEY_F, 'F', 0x21, false},
    {"G", KEY_G, 'G', 0x22, false}, {"H", KEY_H, 'H', 0x23, false}, {"I", KEY_I, 'I', 0x17, false},
    {"J", KEY_J, 'J', 0x24, false}, {"K", KEY_K, 'K', 0x25, false}, {"L", KEY_L, 'L', 0x26, false},
    {"M", KEY_M, 'M', 0x32, false}, {"N", KEY_N, 'N', 0x31, false}, {"O", KEY_O, 'O', 0x18, false},
    {"P", KEY_P, 'P', 0x19, false}, {"Q", KEY_Q, 'Q', 0x10, false}, {"R", KEY_R, 'R', 0x13, false},
    {"S", KEY_S, 'S', 0x1F, false}, {"T", KEY_T, 'T', 0x14, false}, {"U", KEY_U, 'U', 0x16, false},
    {"V", KEY_V, 'V', 0x2F, false}, {"W", KEY_W, 'W', 0x11, false}, {"X", KEY_X, 'X', 0x2D, false},
    {"Y", KEY_Y, 'Y', 0x15, false}, {"Z", KEY_Z, 'Z', 0x2C, false},
    {"1", KEY_1, '1', 0x02, false}, {"2", KEY_2, '2', 0x03, false}, {"3", KEY_3, '3', 0x04, false},
    {"4", KEY_4, '4', 0x05, false}, {"5", KEY_5, '5', 0x06, false}, {"6", KEY_6, '6', 0x07, false},
    {"7", KEY_7, '7', 0x08, false}, {"8", KEY_8, '8', 0x09, false}, {"9", KEY_9, '9', 0x0A, false},
    {"0", KEY_0, '0', 0x0B, false},
    {"Enter", KEY_ENTER, 0x0D, 0x1C, false},      {"Esc", KEY_ESC, 0x1B, 0x01, false},
    {"BackSpace", KEY_BACKSPACE, 0x08, 0x0E, false}, {"Tab", KEY_TAB, 0x09, 0x0F, false},
    {"Space", KEY_SPACE, 0x20, 0x39, false},      {"-", KEY_MINUS, 0xBD, 0x0C, false},
    {"=", KEY_EQUAL, 0xBB, 0x0D, false},          {"[", KEY_LEFTBRACE, 0xDB, 0x1A, false},
    {"]", KEY_RIGHTBRACE, 0xDD, 0x1B, false},     {"xiegang", KEY_BACKSLASH, 0xDC, 0x2B, false},
    {";", KEY_SEMICOLON, 0xBA, 0x27, false},      {"'", KEY_APOSTROPHE, 0xDE, 0x28, false},
    {"`", KEY_GRAVE, 0xC0, 0x29, false},          {"<", KEY_COMMA, 0xBC, 0x33, false},
    {".", KEY_DOT, 0xBE, 0x34, false},            {"/", KEY_SLASH, 0xBF, 0x35, false},
    {"Caplk", KEY_CAPSLOCK, 0x14, 0x3A, false},
    {"F1", KEY_F1, 0x70, 0x3B, false},  {"F2", KEY_F2, 0x71, 0x3C, false},  {"F3", KEY_F3, 0x72, 0x3D, false},
    {"F4", KEY_F4, 0x73, 0x3E, false},  {"F5", KEY_F5, 0x74, 0x3F, false},  {"F6", KEY_F6, 0x75, 0x40, false},
    {"F7", KEY_F7, 0x76, 0x41, false},  {"F8", KEY_F8, 0x77, 0x42, false},  {"F9", KEY_F9, 0x78, 0x43, false},
    {"F10", KEY_F10, 0x79, 0x44, false}, {"F11", KEY_F11, 0x7A, 0x57, false}, {"F12", KEY_F12, 0x7B, 0x58, false},
    {"Print Scr", KEY_SYSRQ, 0x2C, 0x37, true},   {"Scroll Lock", KEY_SCROLLLOCK, 0x91, 0x46, false},
    {"Pause", KEY_PAUSE, 0x13, 0x45, false},      {"Insert", KEY_INSERT, 0x2D, 0x52, true},
    {"Home", KEY_HOME, 0x24, 0x47, true},         {"Page Up", KEY_PAGEUP, 0x21, 0x49, true},
    {"Delete", KEY_DELETE, 0x2E, 0x53, true},     {"End", KEY_END, 0x23, 0x4F, true},
    {"Page Down", KEY_PAGEDOWN, 0x22, 0x51, true}, {"Right", KEY_RIGHT, 0x27, 0x4D, true},
    {"Left", KEY_LEFT, 0x25, 0x4B, true},         {"Down", KEY_DOWN, 0x28, 0x50, true},
    {"Up", KEY_UP, 0x26, 0x48, true},             {"Num Lock", KEY_NUMLOCK, 0x90, 0x45, true},
    {"Num /", KEY_KPSLASH, 0x6F, 0x35, true},     {"Num *", KEY_KPASTERISK, 0x6A, 0x37, false},
    {"Num -", KEY_KPMINUS, 0x6D, 0x4A, false},    {"Num +", KEY_KPPLUS, 0x6B, 0x4E, false},
    {"Num Enter", KEY_KPENTER, 0x0101, 0x1C, true},
    {"Num 1", KEY_KP1, 0x61, 0x4F, false}, {"Num 2", KEY_KP2, 0x62, 0x50, false}, {"Num 3", KEY_KP3, 0x63, 0x51, false},
    {"Num 4", KEY_KP4, 0x64, 0x4B, false}, {"Num 5", KEY_KP5, 0x65, 0x4C, false}, {"Num 6", KEY_KP6, 0x66, 0x4D, false},
    {"Num 7", KEY_KP7, 0x67, 0x47, false}, {"Num 8", KEY_KP8, 0x68, 0x48, false}, {"Num 9", KEY_KP9, 0x69, 0x49, false},
    {"Num 0", KEY_KP0, 0x60, 0x52, false}, {"Decimal", KEY_KPDOT, 0x6E, 0x53, false},
    {"App", KEY_COMPOSE, 0x5D, 0x5D, true},
    {"K45", KEY_102ND, 0xE2, 0x56, false},        {"K56", KEY_RO, 0xC1, 0x73, false},
    {"K14", KEY_YEN, 0xFF, 0x7D, false},          {"K107", KEY_KPCOMMA, 0xC2, 0x7E, false},
    {"K131", KEY_MUHENKAN, 0x1D, 0x7B, false},    {"K132", KEY_HENKAN, 0x1C, 0x79, false},
    {"K133", KEY_KATAKANAHIRAGANA, 0xF2, 0x70, false}, {"K150", KEY_HANJA, 0x19, 0x71, false},
    {"K151", KEY_HANGEUL, 0x15, 0x72, false},
};

// The keypad keys whose virtual key follows Num Lock: with it off they are
// the navigation keys, same scan code, not extended.
struct NumLockOff {
  uint16_t code;
  uint16_t vk;
};
const NumLockOff kNumLockOff[] = {
    {KEY_KP1, 0x23}, {KEY_KP2, 0x28}, {KEY_KP3, 0x22}, {KEY_KP4, 0x25}, {KEY_KP5, 0x0C}, {KEY_KP6, 0x27},
    {KEY_KP7, 0x24}, {KEY_KP8, 0x26}, {KEY_KP9, 0x21}, {KEY_KP0, 0x2D}, {KEY_KPDOT, 0x2E},
};

// Each of the 113 rows is translated twice. With Num Lock on, the virtual key, scan code and
// extended flag must all match the row. With Num Lock off, the scan code and extended flag stay
// the same, and the virtual key changes only for keys listed in kNumLockOff.
TEST(KeyTranslation, EveryKeyOfTheTables) {
  // This count check fails if a row is dropped or added. A size mismatch is reported before any
  // key is translated.
  ASSERT_EQ(std::size(kRows), 113u);
  for (const Expected& row : kRows) {
    // Failures inside the loop name the row's text key. A bare index into the table would be hard
    // to trace.
    SCOPED_TRACE(row.name);
    const auto codes = input::TranslateKey(row.code, /*numLock=*/true);
    // This fatal assertion returns from the whole test at the first key with no translation. The
    // later key checks for that row never dereference an empty optional.
    ASSERT_TRUE(codes.has_value());
    EXPECT_EQ(codes->vk, row.vk);
    EXPECT_EQ(codes->scan, row.scan);
    EXPECT_EQ(codes->extended, row.ext);
    // Num Lock changes only the keypad's virtual keys.
    const auto off = input::TranslateKey(row.code, /*numLock=*/false);
    ASSERT_TRUE(off.has_value());
    EXPECT_EQ(off->scan, row.scan);
    EXPECT_EQ(off->extended, row.ext);
    // This finds the row's Num Lock off virtual key, if there is one. KEY_KP7 finds 0x24, which is
    // the same value as Home's row. KEY_A finds nothing, so the expected value stays 'A'.
    const auto* alt = std::find_if(std::begin(kNumLockOff), std::end(kNumLockOff),
                                   [&](const NumLockOff& k) { return k.code == row.code; });
    EXPECT_EQ(off->vk, alt == std::end(kNumLockOff) ? row.vk : alt->vk);
  }
}

// The table and kRows are compared as sets of Linux codes. A table key missing from kRows fails,
// and so does a kRows key missing from the table.
TEST(KeyTranslation, TheTableHoldsExactlyTheseKeys) {
  std::set<uint16_t> expected;
  for (const Expected& row : kRows) expected.insert(row.code);
  std::set<uint16_t> actual;
  for (const input::KeyRow& row : input::KeyTable()) actual.insert(row.linuxCode);
  EXPECT_EQ(actual, expected);
}

// LCtrl and RCtrl both have scan 0x1D and differ only in the extended flag (false and true).
// LShift (0x2A) and RShift (0x36) differ in scan code.
TEST(KeyTranslation, LeftAndRightModifiersDiffer) {
  // Same scan code, told apart by the extended flag (Ctrl, Alt) or the scan code (Shift).
  const auto lctrl = input::TranslateKey(KEY_LEFTCTRL, true), rctrl = input::TranslateKey(KEY_RIGHTCTRL, true);
  EXPECT_EQ(lctrl->scan, rctrl->scan);
  EXPECT_NE(lctrl->extended, rctrl->extended);
  EXPECT_NE(input::TranslateKey(KEY_LEFTSHIFT, true)->scan, input::TranslateKey(KEY_RIGHTSHIFT, true)->scan);
}

// Both Num Lock states are checked. Each translated (virtual key, extended) pair must be new
// within that state. For example, LCtrl gives (0xA2, false) and RCtrl gives (0xA3, true).
TEST(KeyTranslation, NoTwoKeysShareVirtualKeyAndExtendedFlag) {
  // Key capture finds a key by these two; with Num Lock on and off.
  for (bool numLock : {true, false}) {
    std::set<std::pair<uint16_t, bool>> seen;
    for (const input::KeyRow& row : input::KeyTable()) {
      const auto codes = input::TranslateKey(row.linuxCode, numLock);
      // With Num Lock off, rows with a nonzero vkNumLockOff are left out. Only the other keys must
      // stay unique in that state.
      if (!numLock && row.vkNumLockOff != 0) continue;  // Num Lock off: the keypad doubles the navigation keys' VKs
      EXPECT_TRUE(seen.insert({codes->vk, codes->extended}).second) << "code " << row.linuxCode;
    }
  }
}

// The codes come from several ranges: zero, media and extra keys, a function key past F12, a mouse
// button and KEY_MAX. None of them is in the table, so each must give an empty optional.
TEST(KeyTranslation, UnknownCodesHaveNoTranslation) {
  for (uint16_t code : {uint16_t{0}, uint16_t{KEY_MUTE}, uint16_t{KEY_F13}, uint16_t{KEY_PLAYPAUSE},
                        uint16_t{KEY_FN}, uint16_t{BTN_LEFT}, uint16_t{KEY_MAX}}) {
    EXPECT_FALSE(input::TranslateKey(code, true).has_value()) << code;
  }
}

// Pause is expected not to be a lock key, even though its scan 0x45 equals Num Lock's. The two
// differ only by the extended flag.
TEST(KeyTranslation, LockKeys) {
  EXPECT_TRUE(input::IsLockKey(KEY_CAPSLOCK));
  EXPECT_TRUE(input::IsLockKey(KEY_NUMLOCK));
  EXPECT_TRUE(input::IsLockKey(KEY_SCROLLLOCK));
  EXPECT_FALSE(input::IsLockKey(KEY_A));
  EXPECT_FALSE(input::IsLockKey(KEY_PAUSE));
}

TEST(ButtonTranslation, ButtonsToMouseMessages) {
  // Each case is a button code and its direction, with the expected message and the expected high
  // part of the data.
  struct Case {
    uint16_t code;
    bool down;
    uint32_t message;
    uint16_t high;
  };
  // Press and release of the same button give different messages. BTN_SIDE and BTN_BACK both give
  // 0x020B/0x020C with high 1. BTN_EXTRA and BTN_FORWARD both give high 2.
  const Case cases[] = {
      {BTN_LEFT, true, 0x0201, 0},  {BTN_LEFT, false, 0x0202, 0},  {BTN_RIGHT, true, 0x0204, 0},
      {BTN_RIGHT, false, 0x0205, 0}, {BTN_MIDDLE, true, 0x0207, 0}, {BTN_MIDDLE, false, 0x0208, 0},
      {BTN_SIDE, true, 0x020B, 1},  {BTN_SIDE, false, 0x020C, 1},  {BTN_EXTRA, true, 0x020B, 2},
      {BTN_EXTRA, false, 0x020C, 2}, {BTN_BACK, true, 0x020B, 1},  {BTN_FORWARD, true, 0x020B, 2},
  };
  for (const Case& c : cases) {
    const auto m = input::TranslateButton(c.code, c.down);
    ASSERT_TRUE(m.has_value()) << c.code;
    EXPECT_EQ(m->message, c.message) << c.code;
    EXPECT_EQ(m->dataHigh, c.high) << c.code;
  }
  // BTN_TASK is a button with no mapping, and KEY_A is a keyboard code. Both must give no mouse
  // message.
  EXPECT_FALSE(input::TranslateButton(BTN_TASK, true).has_value());
  EXPECT_FALSE(input::TranslateButton(KEY_A, true).has_value());
}

}  // namespace
