// Naming what a key does: the language ids of the catalogue rows, modifiers
// and key together, a macro by its own name, and codes no catalogue knows by
// their bytes.

#include "panels/keyset/key_function_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using config_store::KeyAssignment;
using panels::DescribeKeyFunction;
using panels::KeyFunctionText;

// Key index 7 and reserved byte 0 are fixed, so each case varies only the type and the two
// parameters.
KeyAssignment A(uint8_t type, uint8_t p1, uint8_t p2) { return KeyAssignment{7, type, p1, p2, 0}; }

// Each case expects one of two results. One is a list of language ids, with modifiers before the
// key; 0x41 lists LCtrl, then RAlt, then F1. The other is a literal: a macro's own name picked by
// the first parameter, or the three bytes when no catalogue row matches.
TEST(KeyFunctionText, NamesEachKindOfFunction) {
  // "reload" is index 0 and "combo" index 1. So 0x70 with first parameter 1 gives "combo" and 0x71
  // with 0 gives "reload". 0x70 with 2 is past the end and falls back to a kind id.
  const std::vector<std::wstring> macros = {L"reload", L"combo"};
  struct Case {
    KeyAssignment a;
    KeyFunctionText want;
  };
  const Case cases[] = {
      {A(0x10, 0x01, 0x00), {{"mouse_key_left"}, {}}},
      {A(0x10, 0x04, 0x00), {{"mouse_key_middle"}, {}}},
      {A(0x10, 0x08, 0x00), {{"mouse_key_back"}, {}}},
      {A(0x11, 0x21, 0x83), {{"keyset_kind_2_text"}, {}}},
      {A(0x12, 0x21, 0xFD), {{"keyset_kind_3_text"}, {}}},
      {A(0x13, 0x03, 0x00), {{"keyset_dpi_2_text"}, {}}},
      {A(0x14, 0x20, 0x05), {{"keyset_kind_5_text"}, {}}},
      {A(0x20, 0x00, 0x04), {{"keyboard_key_A"}, {}}},
      {A(0x20, 0x02, 0x04), {{"keyboard_key_LShift", "keyboard_key_A"}, {}}},
      {A(0x20, 0x41, 0x3A), {{"keyboard_key_LCtrl", "keyboard_key_RAlt", "keyboard_key_F1"}, {}}},
      {A(0x20, 0x40, 0x00), {{"keyboard_key_RAlt"}, {}}},
      {A(0x20, 0x00, 0x00), {{"keyset_kind_6_text"}, {}}},
      {A(0x20, 0x10, 0x06), {{"keyset_shortcut_4_text"}, {}}},   // Ctrl+C
      {A(0x20, 0x10, 0x07), {{"keyboard_key_RCtrl", "keyboard_key_D"}, {}}},  // not a listed shortcut
      {A(0x30, 0xCD, 0x00), {{"keyboard_key_Play/Pause"}, {}}},
      {A(0x30, 0x26, 0x02), {{"wed_stop"}, {}}},
      {A(0x40, 0x02, 0x00), {{"keyboard_key_Sleep"}, {}}},
      {A(0x70, 0x01, 0x02), {{}, L"combo"}},
      {A(0x71, 0x00, 0x05), {{}, L"reload"}},
      {A(0x70, 0x02, 0x00), {{"keyset_kind_9_text"}, {}}},  // no such macro
      {A(0x72, 0x03, 0x00), {{"shoot_gun_op_3_text"}, {}}},
      {A(0xA0, 0x01, 0x00), {{"keyboard_key_FN"}, {}}},
      {A(0xD0, 0xA2, 0x03), {{"keyboard_key_M3"}, {}}},
      {A(0xB0, 0x00, 0x00), {{"keyset_kind_11_text"}, {}}},
      {A(0x00, 0x00, 0x00), {{"keyset_kind_0_text"}, {}}},
      // Codes no row knows: their bytes.
      {A(0x10, 0x03, 0x00), {{}, L"0x10 03 00"}},
      {A(0x72, 0x04, 0x00), {{}, L"0x72 04 00"}},
      {A(0x20, 0x00, 0xF0), {{}, L"0x20 00 F0"}},
      {A(0x55, 0x01, 0x02), {{}, L"0x55 01 02"}},
  };
  for (const Case& c : cases) {
    const KeyFunctionText got = DescribeKeyFunction(c.a, macros);
    // Both fields are compared, so a case expecting ids also proves the literal stays empty, and
    // the reverse. The code streamed in hex marks the failing case.
    EXPECT_EQ(got.ids, c.want.ids) << std::hex << c.a.Code();
    EXPECT_EQ(got.literal, c.want.literal) << std::hex << c.a.Code();
  }
}

// Ids are joined with " + ", but a literal is shown whole. A macro name that itself holds " + " is
// neither split nor looked up.
TEST(KeyFunctionText, ShownTextJoinsTheKeysAndKeepsAMacrosName) {
  // Without a language table an id shows as itself.
  EXPECT_EQ(panels::KeyFunctionDisplay({{"keyboard_key_LShift", "keyboard_key_A"}, {}}),
            QStringLiteral("keyboard_key_LShift + keyboard_key_A"));
  EXPECT_EQ(panels::KeyFunctionDisplay({{}, L"Spray + reload"}), QStringLiteral("Spray + reload"));
}

}  // namespace
