// The key catalogue and the panel's small catalogues: rows written out by
// hand, the invariants the other tables rely on, the lookups by name and by
// pressed key, and the capture table against what the input hook reports.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "device_link/key_catalogue.h"
#include "platform/input/key_translation.h"

namespace {

using devlink::CaptureTable;
using devlink::FindCaptureRow;
using devlink::FindKeyByName;
using devlink::KeyCatalogue;
using devlink::KeyFunction;

// These tests index into this row layout. The catalogue has 142 rows, and the capture table covers
// the first 113. Rows 0-7 are modifiers of type 0x20 with one bit per row in param1, so row 3 has
// 0x08. Rows 8-113 are plain keys with param1 zero. They are followed by 18 rows of type 0x30,
// three of 0x40, five of 0xD0 and two of 0xA0.
TEST(KeyCatalogue, HasItsRowCountAndRanges) {
  EXPECT_EQ(KeyCatalogue().size(), 142u);
  EXPECT_EQ(CaptureTable().size(), 113u);
  for (size_t row = 0; row < 8; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(KeyCatalogue()[row].function, (KeyFunction{0x20, uint8_t(1u << row), 0}));
  }
  for (size_t row = 8; row <= 113; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(KeyCatalogue()[row].function.type, 0x20);
    EXPECT_EQ(KeyCatalogue()[row].function.param1, 0);
  }
  for (size_t row = 114; row <= 131; ++row) EXPECT_EQ(KeyCatalogue()[row].function.type, 0x30) << row;
  for (size_t row = 132; row <= 134; ++row) EXPECT_EQ(KeyCatalogue()[row].function.type, 0x40) << row;
  for (size_t row = 135; row <= 139; ++row) EXPECT_EQ(KeyCatalogue()[row].function.type, 0xD0) << row;
  EXPECT_EQ(KeyCatalogue()[140].function.type, 0xA0);
  EXPECT_EQ(KeyCatalogue()[141].function.type, 0xA0);
}

// The HID usages of rows 8-113, in row order.
TEST(KeyCatalogue, KeyUsagesInRowOrder) {
  const std::vector<uint8_t> expected = {
      // A-Z
      0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14,
      0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D,
      // 1-9, 0
      0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,
      // Enter Esc BackSpace Tab Space - = [ ] \ ; ' ` , . / Caps
      0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39,
      // F1-F12
      0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45,
      // PrtSc ScrLk Pause Ins Home PgUp Del End PgDn Right Left Down Up
      0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52,
      // NumLk / * - + Enter 1-9 0 .
      0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63,
      // Application, K45 K56 K14 K107 K131 K132 K133 K150 K151 K42
      0x65, 0x64, 0x87, 0x89, 0x85, 0x8B, 0x8A, 0x88, 0x91, 0x90, 0x32};
  // 106 is the count of rows 8 to 113, so the loop checks every plain key row and reads nothing
  // past row 113.
  ASSERT_EQ(expected.size(), 106u);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(KeyCatalogue()[8 + i].function.param2, expected[i]) << "row " << 8 + i;
  }
}

// One row checked by hand: its virtual-key code, the three function bytes and its language key.
struct RowCase {
  size_t row;
  uint16_t vk;
  uint8_t type, p1, p2;
  const char* languageKey;
};

TEST(KeyCatalogue, RowsWrittenOutByHand) {
  // Some vk values do not fit in a byte, 0x0101 for Num Enter and 0x0103 for Power, and rows 135
  // to 141 carry vk 0; language keys are compared exactly as stored.
  const RowCase cases[] = {
      {0, 0xA2, 0x20, 0x01, 0x00, "keyboard_key_LCtrl"},
      {3, 0x5B, 0x20, 0x08, 0x00, "keyboard_key_LWin"},
      {6, 0xA5, 0x20, 0x40, 0x00, "keyboard_key_RAlt"},
      {7, 0x5C, 0x20, 0x80, 0x00, "keyboard_key_RWin"},
      {8, 'A', 0x20, 0x00, 0x04, "keyboard_key_A"},
      {33, 'Z', 0x20, 0x00, 0x1D, "keyboard_key_Z"},
      {43, '0', 0x20, 0x00, 0x27, "keyboard_key_0"},
      {53, 0xDC, 0x20, 0x00, 0x31, "keyboard_key_xiegang"},
      {57, 0xBC, 0x20, 0x00, 0x36, "keyboard_key_<"},
      {60, 0x14, 0x20, 0x00, 0x39, "keyboard_key_Caps Lock"},
      {72, 0x7B, 0x20, 0x00, 0x45, "keyboard_key_F12"},
      {91, 0x0101, 0x20, 0x00, 0x58, "keyboard_key_Num Enter"},
      {101, 0x60, 0x20, 0x00, 0x62, "keyboard_key_Num 0"},
      {103, 0x5D, 0x20, 0x00, 0x65, "keyboard_key_Application"},
      {106, 0xFF, 0x20, 0x00, 0x89, "keyboard_key_K14"},
      {113, 0xFF, 0x20, 0x00, 0x32, "keyboard_key_K42"},
      {114, 0xB7, 0x30, 0x92, 0x01, "keyboard_key_Launch App2"},
      {115, 0xAC, 0x30, 0x23, 0x02, "keyboard_key_Browaer Home"},
      {124, 0xA7, 0x30, 0x25, 0x02, "keyboard_key_Browser ForWard"},
      {130, 0xA9, 0x30, 0x26, 0x02, "wed_stop"},
      {131, 0xB5, 0x30, 0x83, 0x01, "keyboard_key_Media Select"},
      {132, 0x0103, 0x40, 0x01, 0x00, "keyboard_key_Power"},
      {134, 0x0105, 0x40, 0x04, 0x00, "keyboard_key_Wake up"},
      {135, 0, 0xD0, 0xA2, 0x01, "keyboard_key_M1"},
      {139, 0, 0xD0, 0xA2, 0x05, "keyboard_key_M5"},
      {140, 0, 0xA0, 0x01, 0x00, "keyboard_key_FN"},
      {141, 0, 0xA0, 0x1B, 0x00, "keyboard_key_GM"},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.row);
    const auto& row = KeyCatalogue()[c.row];
    EXPECT_EQ(row.vk, c.vk);
    EXPECT_EQ(row.function, (KeyFunction{c.type, c.p1, c.p2}));
    EXPECT_STREQ(row.languageKey, c.languageKey);
  }
}

// Consumer usages of rows 114-131 (low byte | high byte << 8).
TEST(KeyCatalogue, ConsumerUsagesInRowOrder) {
  const uint16_t expected[] = {0x0192, 0x0223, 0x00CD, 0x0221, 0x018A, 0x00E9, 0x00E2, 0x00B7, 0x00EA,
                               0x022A, 0x0225, 0x0224, 0x00B6, 0x00B5, 0x0194, 0x0227, 0x0226, 0x0183};
  for (size_t i = 0; i < std::size(expected); ++i) {
    const KeyFunction f = KeyCatalogue()[114 + i].function;
    // Row 114 has param1 0x92 and param2 0x01, which combine to 0x0192, the first expected value.
    EXPECT_EQ(f.param1 | (f.param2 << 8), expected[i]) << "row " << 114 + i;
  }
}

TEST(KeyCatalogue, NoTwoRowsShareALanguageKeyOrAFunction) {
  std::set<std::string> keys;
  std::set<uint32_t> codes;
  for (const auto& row : KeyCatalogue()) {
    EXPECT_TRUE(keys.insert(row.languageKey).second) << row.languageKey;
    // Code() packs a row's three function bytes into one number, so a repeated code means two rows
    // hold the same function.
    EXPECT_TRUE(codes.insert(row.function.Code()).second) << row.languageKey;
    const std::string key = row.languageKey;
    // Every key carries the keyboard_key_ prefix except wed_stop, and Name() hands that one back
    // whole, as checked below.
    EXPECT_TRUE(key.starts_with("keyboard_key_") || key == "wed_stop") << key;
  }
}

// The panel's media list offers exactly the keyboard's consumer functions.
TEST(KeyCatalogue, MediaListHoldsTheConsumerRows) {
  std::set<uint32_t> media, consumer;
  for (const KeyFunction& f : devlink::kMediaCatalogue) media.insert(f.Code());
  for (size_t row = 114; row <= 131; ++row) consumer.insert(KeyCatalogue()[row].function.Code());
  // Comparing sets ignores order, since kMediaCatalogue lists the consumer functions in its own
  // order. It has 18 entries, so a set size of 18 also rules out duplicates in it.
  EXPECT_EQ(media.size(), 18u);
  EXPECT_EQ(media, consumer);
}

TEST(KeyCatalogue, SmallCataloguesWrittenOutByHand) {
  auto codes = [](auto const& list) {
    std::vector<uint32_t> out;
    for (const KeyFunction& f : list) out.push_back(f.Code());
    return out;
  };
  // Code() is type << 16 | param1 << 8 | param2. Row 131, {0x30, 0x83, 0x01}, gives 0x308301, the
  // first media entry.
  EXPECT_EQ(codes(devlink::kMouseButtonCatalogue),
            (std::vector<uint32_t>{0x100100, 0x100400, 0x100200, 0x101000, 0x100800}));
  EXPECT_EQ(codes(devlink::kDpiActionCatalogue), (std::vector<uint32_t>{0x130100, 0x130200, 0x130300}));
  EXPECT_EQ(codes(devlink::kSystemCatalogue), (std::vector<uint32_t>{0x400100, 0x400200, 0x400400}));
  EXPECT_EQ(codes(devlink::kShortcutCatalogue),
            (std::vector<uint32_t>{0x201012, 0x201011, 0x20101D, 0x201016, 0x201006, 0x20101B, 0x201019,
                                   0x201009, 0x201004, 0x20102D, 0x20102E}));
  EXPECT_EQ(codes(devlink::kMediaCatalogue),
            (std::vector<uint32_t>{0x308301, 0x30CD00, 0x30B700, 0x30B600, 0x30B500, 0x30EA00, 0x30E900,
                                   0x30E200, 0x302302, 0x302702, 0x302602, 0x302402, 0x302502, 0x302A02,
                                   0x302102, 0x309401, 0x309201, 0x308A01}));
}

TEST(KeyCatalogue, FindsKeysByName) {
  struct Case {
    const char* name;
    std::optional<size_t> row;
  };
  // Names match exactly, case included. A bare name and the full language key both find the row,
  // so "A" and "keyboard_key_A" give 8, but "a", the bare prefix and the empty string give
  // nothing. "Enter" and "Num Enter" resolve to different rows, so no partial match is taken.
  const Case cases[] = {
      {"A", 8},          {"keyboard_key_A", 8}, {"LCtrl", 0},      {"RWin", 7},     {"Num Enter", 91},
      {"Enter", 44},     {"xiegang", 53},       {"<", 57},         {"wed_stop", 130}, {"Wake up", 134},
      {"GM", 141},       {"F1", 61},            {"Num .", 102},    {"a", std::nullopt}, {"", std::nullopt},
      {"keyboard_key_", std::nullopt},          {"Browser Stop", std::nullopt}, {"F13", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindKeyByName(c.name), c.row) << '"' << c.name << '"';
  }
  // KeyRowByName returns the row itself, or null when no name matches; Space is a plain key with
  // usage 0x2C.
  ASSERT_NE(devlink::KeyRowByName("Space"), nullptr);
  EXPECT_EQ(devlink::KeyRowByName("Space")->function, (KeyFunction{0x20, 0, 0x2C}));
  EXPECT_EQ(devlink::KeyRowByName("nothing"), nullptr);
  // Name() drops the keyboard_key_ prefix where there is one.
  EXPECT_EQ(KeyCatalogue()[130].Name(), "wed_stop");
  EXPECT_EQ(KeyCatalogue()[91].Name(), "Num Enter");
}

TEST(KeyCatalogue, FindsPressedKeysByVirtualKeyAndExtendedFlag) {
  struct Case {
    uint16_t vk;
    bool ext;
    std::optional<size_t> row;
  };
  // Lookup uses the virtual key and the extended flag together. 0xA5 is found only when extended,
  // and 0x2E gives Delete, row 79, only when extended. Num Lock (row 86) and keypad slash (row 87)
  // are stored as extended. 0x0103 and F13 have no capture row.
  const Case cases[] = {
      {0xA2, false, 0},   {0xA3, true, 4},     {0xA5, true, 6},  {0xA5, false, std::nullopt},
      {'A', false, 8},    {0x0D, false, 44},   {0x0101, true, 91}, {0x0101, false, std::nullopt},
      {0x2E, true, 79},   {0x2E, false, std::nullopt},  // Delete; keypad decimal without Num Lock
      {0x90, true, 86},   {0x6F, true, 87},    {0xFF, false, 106}, {0x5D, true, 103},
      {0x0103, false, std::nullopt},  // power is not a key press
      {0x7C, false, std::nullopt},    // F13
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindCaptureRow(c.vk, c.ext), c.row) << std::hex << c.vk << " ext " << c.ext;
  }
}

TEST(KeyCatalogue, CaptureRowsAreUniqueAndMatchTheCatalogue) {
  std::set<std::pair<uint16_t, bool>> seen;
  for (size_t i = 0; i < CaptureTable().size(); ++i) {
    const auto& c = CaptureTable()[i];
    // Capture row i pairs with catalogue row i, so the index FindCaptureRow returns, such as 8 for
    // 'A', addresses the catalogue directly.
    EXPECT_EQ(c.vk, KeyCatalogue()[i].vk) << i;
    // Unique (vk, extended) pairs let a pressed key resolve to one row; 0xFF non-extended, for
    // instance, can only be row 106.
    EXPECT_TRUE(seen.insert({c.vk, c.extended}).second) << "row " << i;
  }
}

// Capture works only if every row is what the input hook reports for some
// key: same virtual key, scan code and extended flag (Num Lock on).
TEST(KeyCatalogue, EveryCaptureRowIsReportedByTheInputHook) {
  std::set<std::tuple<uint16_t, uint8_t, bool>> reported;
  // Collect every triple the hook can report, then look each capture row up by the same triple; a
  // failure names the row by its language key.
  for (const input::KeyRow& k : input::KeyTable()) reported.insert({k.codes.vk, k.codes.scan, k.codes.extended});
  for (size_t i = 0; i < CaptureTable().size(); ++i) {
    const auto& c = CaptureTable()[i];
    EXPECT_TRUE(reported.count({c.vk, c.scan, c.extended}))
        << KeyCatalogue()[i].languageKey << std::hex << " vk " << c.vk << " scan " << int(c.scan) << " ext "
        << c.extended;
  }
}

}  // namespace
