// The keyboard's memory images as byte tables written out by hand.

#include "devices/keyboard/keyboard_images.h"

#include <gtest/gtest.h>

#include <vector>

using namespace keyboard;
using config_store::KeyAssignment;
using config_store::KeyAssignmentEntry;
using config_store::KeyColor;
using config_store::LightSetting;

namespace {

// Codes where only the named layout indices are keys.
std::array<KeyCode, kLayoutSize> Codes(std::initializer_list<std::pair<int, KeyCode>> keys) {
  std::array<KeyCode, kLayoutSize> c{};
  c.fill(kNoKeyCode);
  for (auto [i, k] : keys) c[static_cast<size_t>(i)] = k;
  return c;
}

// Builds an entry whose current assignment is (index, type, p1, p2, 0), with a trailing 0 in the
// fifth field.
KeyAssignmentEntry Entry(int index, uint8_t type, uint8_t p1, uint8_t p2, KeyAssignment byDefault = {}) {
  KeyAssignmentEntry e;
  e.current = {static_cast<uint16_t>(index), type, p1, p2, 0};
  e.byDefault = byDefault;
  // The default's key index is overwritten, so callers can write the default with key index 0 and
  // it still belongs to this key.
  e.byDefault.keyIndex = static_cast<uint16_t>(index);
  return e;
}

// A map with every layout index unassigned; each test then sets only the slots it needs.
SlotMap NoSlots() {
  SlotMap m;
  m.fill(kNoSlot);
  return m;
}

}  // namespace

// FindSlots reads the table as 3-byte slots (count 4 here) and maps each layout index to the first
// slot whose bytes equal its code. For example, index 1 (00 3A) matches slots 0 and 2 and gets 0.
TEST(KeyboardSlotMaps, FirstSlotWithTheCodeAndColourSlotsBelowS) {
  const auto codes = Codes({{0, {0x20, 0, 0x29}}, {1, {0x20, 0, 0x3A}}, {2, {0x20, 0, 0x3B}}});
  // slot 0: F1, slot 1: Esc, slot 2: F1 again, slot 3: nothing known
  const std::vector<uint8_t> table = {0x20, 0, 0x3A, 0x20, 0, 0x29, 0x20, 0, 0x3A, 0, 0, 0};
  const SlotMap slots = FindSlots(table, 4, codes);
  EXPECT_EQ(slots[0], 1);
  EXPECT_EQ(slots[1], 0);  // the first of the two slots holding F1
  EXPECT_EQ(slots[2], kNoSlot);
  // indexes 3.. have kNoKeyCode (20 00 00), which no slot holds
  EXPECT_EQ(slots[3], kNoSlot);
  // The map is not complete because at least index 2's code sits in no slot.
  EXPECT_FALSE(IsComplete(slots, codes));

  // key index: slot 0 -> 200 (not below S), slot 1 -> 7
  const std::vector<uint8_t> keyIndex = {200, 7, 3, 1};
  // For each mapped index, the key-index byte at its slot becomes the colour slot when it is below
  // S. Index 0 maps to slot 1, whose byte is 7, so it gets colour slot 7; index 1 maps to slot 0,
  // whose byte is 200 and not below 132.
  const SlotMap colours = ColourSlots(slots, keyIndex, 132);
  EXPECT_EQ(colours[0], 7);
  EXPECT_EQ(colours[1], kNoSlot);  // byte 200 with S 132: no colour slot
  EXPECT_EQ(colours[2], kNoSlot);
}

// With a count of 2, the second slot would be bytes 3..5, but only bytes 3 and 4 exist. The
// partial 01 02 must not match the code 01 02 03.
TEST(KeyboardSlotMaps, TableCutShorterThanSIsNotReadPastItsEnd) {
  const auto codes = Codes({{0, {1, 2, 3}}});
  const std::vector<uint8_t> table = {0, 0, 0, 1, 2};  // the second slot is cut off
  EXPECT_EQ(FindSlots(table, 2, codes)[0], kNoSlot);
}

// Types 0x70 and 0x71 carry a macro id in p1; with 6 macros, id 6 is out of range.
TEST(KeyboardMacros, UsedListRenumbersAndDropsMissingMacros) {
  SlotMap slots = NoSlots();
  slots[3] = 0;
  slots[4] = 1;
  slots[5] = 2;
  slots[6] = 3;
  slots[7] = 4;
  std::vector<KeyAssignmentEntry> keys(kKeyCount);
  for (int i = 0; i < kKeyCount; ++i) keys[static_cast<size_t>(i)] = Entry(i, 0x20, 0, 0x04);
  keys[3] = Entry(3, 0x70, 5, 0x01);
  keys[4] = Entry(4, 0x71, 2, 0x00);
  keys[5] = Entry(5, 0x70, 5, 0x03);
  keys[6] = Entry(6, 0x70, 6, 0x00, {0, 0x20, 0x00, 0x29, 0});  // macro 6 of 6: gone
  keys[8] = Entry(8, 0x70, 1, 0x00);                            // no slot: neither listed nor written

  // Ids are listed in first-use order without duplicates (5, then 2), and the position in this
  // list becomes the id written to the table. Key 8 has no slot, so its macro 1 is not listed.
  EXPECT_EQ(UsedMacroIds(keys, slots, 6), (std::vector<int>{5, 2}));

  // The table has S = 6 slots, or 18 bytes. Slots 0..4 come from the keys mapped to them, and slot
  // 5 lies past the 15-byte copy.
  const std::vector<uint8_t> copy(15, 0xEE);
  const std::vector<uint8_t> table = BuildKeyTable(copy, 6, keys, slots, 6);
  const std::vector<uint8_t> expected = {
      0x70, 0x00, 0x01,  // slot 0: key 3, macro 5 -> 0
      0x71, 0x01, 0x00,  // slot 1: key 4, macro 2 -> 1
      0x70, 0x00, 0x03,  // slot 2: key 5, macro 5 -> 0
      0x20, 0x00, 0x29,  // slot 3: key 6 takes its default
      0x20, 0x00, 0x04,  // slot 4: key 7
      0x00, 0x00, 0x00,  // slot 5: beyond the copy, zero
  };
  EXPECT_EQ(table, expected);
  EXPECT_EQ(keys[6].current.type, 0x70);  // the profile's list is not touched
}

// With only 5 macros, id 5 is out of range. The key is therefore left out of the used list and
// written with its default's type and parameters.
TEST(KeyboardMacros, MacroFiveOfFiveIsWrittenAsTheDefaultAndPruned) {
  SlotMap slots = NoSlots();
  slots[0] = 0;
  std::vector<KeyAssignmentEntry> keys = {Entry(0, 0x70, 5, 0, {0, 0x20, 0, 0x29, 0})};
  EXPECT_TRUE(UsedMacroIds(keys, slots, 5).empty());
  EXPECT_EQ(BuildKeyTable({}, 1, keys, slots, 5), (std::vector<uint8_t>{0x20, 0x00, 0x29}));
  // Pruning replaces the out-of-range macro assignment with the default and reports a change. A
  // second pass finds nothing left to change and returns false.
  EXPECT_TRUE(PruneMacroKeys(keys, 5));
  EXPECT_EQ(keys[0].current, (KeyAssignment{0, 0x20, 0, 0x29, 0}));
  EXPECT_FALSE(PruneMacroKeys(keys, 5));
}

TEST(KeyboardMacros, ImageAndOverflowCount) {
  using config_store::MacroEvent;
  // two lists: 2 events and 1 event -> 16 + 12 + 12 = 40 bytes
  const std::vector<std::vector<MacroEvent>> lists = {
      {{0x01, 0x04, true, 10}, {0x01, 0x04, false, 300}},
      {{0x02, 0x01, true, 0}},
  };
  // Capacity exactly equal to the 40-byte image is accepted.
  const MacroImage ok = BuildMacroImage(lists, 40);
  ASSERT_EQ(ok.status, MacroImage::kReady);
  // The offsets 20 and 32 are where each list starts: 16 header bytes plus 4 offset bytes give 20,
  // and list 0's 12 bytes bring it to 32.
  const std::vector<uint8_t> expected = {
      0xAA, 0x55, 40, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // header
      20, 0, 32, 0,                                           // offsets
      2, 0, 0, 0, 10, 0, 0x81, 0x04, 0x2C, 0x01, 0x01, 0x04,  // list 0
      1, 0, 0, 0, 0, 0, 0x82, 0x01,                           // list 1
  };
  EXPECT_EQ(ok.image, expected);

  struct Case {
    int capacity;
    int overflow;
  };
  // length 40: ((40 - capacity) >> 2) + 1
  for (const Case c : {Case{39, 1}, Case{36, 2}, Case{32, 3}, Case{0, 11}}) {
    const MacroImage r = BuildMacroImage(lists, c.capacity);
    EXPECT_EQ(r.status, MacroImage::kTooLong) << c.capacity;
    EXPECT_EQ(r.overflowEvents, c.overflow) << c.capacity;
    EXPECT_TRUE(r.image.empty());
  }
}

TEST(KeyboardBlock, BuiltOverTheCopy) {
  SettingsBlock copy;
  // Each copy byte holds 0xA0 plus its index, so every byte the builder leaves alone shows up as
  // its own index, such as 0xA9 at byte 9.
  for (size_t i = 0; i < copy.size(); ++i) copy[i] = static_cast<uint8_t>(0xA0 + i);
  BlockSource s;
  s.modeCodes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
  s.groupsOffered = 4;
  s.light = {3, 2, 0, 1, 1, 0x10, 0x20, 0x30, 0, 0, 0, 2, 3, 0};
  s.system = {5, 2, 1, 3, 1, 0};
  const SettingsBlock b = BuildSettingsBlock(copy, s, 0);
  // Speed 0 is stored as 4 at byte 3, following the inversion checked in FieldRules.
  const SettingsBlock expected = {0x00, 3,    2,    4,    1,    1,    0x10, 0x20, 0x30, 0xA9,
                                  0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0x00, 0xB1, 2,    1,
                                  1,    0,    3,    0xB7, 0xB8, 3,    0xBA, 0xBB};
  EXPECT_EQ(b, expected);
}

// Mode 5 is remapped to 0x25 to show that the effect byte comes from modeCodes and not from the
// mode number.
TEST(KeyboardBlock, FieldRules) {
  const SettingsBlock zero{};
  std::vector<int> codes(31);
  for (int i = 0; i < 31; ++i) codes[static_cast<size_t>(i)] = i;
  codes[5] = 0x25;
  struct Case {
    const char* what;
    LightSetting light;
    uint16_t polling;
    size_t byte;
    uint8_t expected;
  };
  // Speed is stored inverted (4 − speed), and values above 4 give 0. Brightness is capped at 4.
  // Modes 29 and 30 both give 0xFE. A mode outside the map falls back to mode 0's code, and an
  // out-of-range polling rate gives option 0.
  const Case cases[] = {
      {"speed 0 -> 4", {6, 2, 0}, 0, block::kSpeed, 4},
      {"speed 4 -> 0", {6, 2, 4}, 0, block::kSpeed, 0},
      {"speed 9 clamps to 4", {6, 2, 9}, 0, block::kSpeed, 0},
      {"brightness 7 clamps to 4", {6, 7, 0}, 0, block::kBrightness, 4},
      {"mode 29 streamed", {29}, 0, block::kEffect, 0xFE},
      {"mode 30 streamed", {30}, 0, block::kEffect, 0xFE},
      {"mode 5 through the map", {5}, 0, block::kEffect, 0x25},
      {"mode 40 outside the map -> mode 0's code", {40}, 0, block::kEffect, 0},
      {"polling 7 -> option 0", {6}, 7, block::kPolling, 0},
      {"polling 3", {6}, 3, block::kPolling, 3},
  };
  for (const Case& c : cases) {
    BlockSource s;
    s.modeCodes = codes;
    s.light = c.light;
    s.system.pollingRate = c.polling;
    EXPECT_EQ(BuildSettingsBlock(zero, s)[c.byte], c.expected) << c.what;
  }
}

TEST(KeyboardBlock, CustomGroupWrittenOnlyWhenOffered) {
  SettingsBlock copy{};
  copy[block::kCustomGroup] = 1;
  struct Case {
    int group;
    int offered;
    uint8_t expected;
  };
  // Only a group below both the offered count and 128 replaces the copy's byte. Group 4 of 4, 128
  // of 200, and 0 of 0 all keep the copy's 1.
  for (const Case c : {Case{2, 4, 2}, Case{4, 4, 1}, Case{128, 200, 1}, Case{127, 200, 127}, Case{0, 0, 1}}) {
    BlockSource s;
    s.modeCodes = {0};
    s.light.customGroup = static_cast<uint8_t>(c.group);
    s.groupsOffered = c.offered;
    EXPECT_EQ(BuildSettingsBlock(copy, s)[block::kCustomGroup], c.expected) << c.group << " of " << c.offered;
  }
}

TEST(KeyboardBlock, ReadBack) {
  const std::vector<int> codes = {0, 1, 2, 3, 4, 5, 6, 7};
  LightSetting current;
  current.selectItem = 6;
  current.customGroup = 1;
  config_store::KeyboardSystemStages system{5, 2, 0, 3, 0, 0};
  SettingsBlock b{};
  b[block::kEffect] = 0xFE;
  b[block::kBrightness] = 9;
  b[block::kSpeed] = 4;
  b[block::kDirection] = 1;
  b[block::kMultiColour] = 1;
  b[block::kRed] = 0x11;
  b[block::kGreen] = 0x22;
  b[block::kBlue] = 0x33;
  b[block::kCleared] = 0x5A;
  b[block::kZzcc] = 2;
  b[block::kWFlag] = 1;
  b[block::kKey6Flag] = 1;
  b[block::kWinFlag] = 1;
  b[block::kCustomGroup] = 9;  // not offered: the profile's group stays
  // Reading back clamps brightness 9 to 4 and turns speed byte 4 into speed 0. It keeps the
  // profile's group because 9 is not below the 4 offered. 0xFE matches no mode code, so modeFound
  // stays false.
  BlockReadBack r = ReadSettingsBlock(b, codes, current, system, 4);
  EXPECT_FALSE(r.modeFound);
  EXPECT_EQ(r.light.selectItem, 6);  // 0xFE keeps the profile's mode
  EXPECT_EQ(r.light.light, 4);
  EXPECT_EQ(r.light.speed, 0);  // byte 3 = 4 reads back as speed 0
  EXPECT_EQ(r.light.fx, 1);
  EXPECT_EQ(r.light.multiColor, 1);
  EXPECT_EQ((std::array<uint8_t, 3>{r.light.red, r.light.green, r.light.blue}),
            (std::array<uint8_t, 3>{0x11, 0x22, 0x33}));
  EXPECT_EQ(r.light.zzccLedMode, 2);
  EXPECT_EQ(r.light.customGroup, 1);
  // The three flag bytes set to 1 fill the three stages that were 0 in the input.
  EXPECT_EQ(r.system, (config_store::KeyboardSystemStages{5, 2, 1, 3, 1, 1}));
  EXPECT_EQ(r.copy[block::kCleared], 0);

  b[block::kEffect] = 3;
  b[block::kSpeed] = 200;
  b[block::kCustomGroup] = 2;
  // Effect byte 3 is found in the codes, so its index becomes the mode. Speed byte 200 also reads
  // back as 0, and group 2, being below 4, is taken.
  r = ReadSettingsBlock(b, codes, current, system, 4);
  EXPECT_TRUE(r.modeFound);
  EXPECT_EQ(r.light.selectItem, 3);
  EXPECT_EQ(r.light.speed, 0);
  EXPECT_EQ(r.light.customGroup, 2);
}

TEST(KeyboardOptions, PollingAndRepeatDelay) {
  // Values outside the option range, such as 7 or −1, give option 0.
  EXPECT_EQ(PollingOption(7), 0);
  EXPECT_EQ(PollingOption(-1), 0);
  EXPECT_EQ(PollingOption(2), 2);
  // Delays rise by 250 ms per step from 250, and an out-of-range step (9) falls back to 250.
  EXPECT_EQ(RepeatDelayMs(0), 250);
  EXPECT_EQ(RepeatDelayMs(2), 750);
  EXPECT_EQ(RepeatDelayMs(3), 1000);
  EXPECT_EQ(RepeatDelayMs(9), 250);
}

TEST(KeyboardColours, TableStreamAndReadBack) {
  SlotMap colourSlots = NoSlots();
  colourSlots[0] = 2;
  colourSlots[5] = 0;
  colourSlots[7] = 3;  // beyond S = 3: left out
  std::vector<KeyColor> colours(kLayoutSize);
  colours[0] = {1, 2, 3, 0};
  colours[5] = {4, 5, 6, 0};
  colours[7] = {7, 8, 9, 0};
  colours[9] = {9, 9, 9, 0};  // no colour slot
  // With S = 3, the table holds three 3-byte colours in slot order. Slot 1 has no key and stays
  // zero, and the fourth KeyColor field is not written.
  const std::vector<uint8_t> table = BuildColourTable(colours, colourSlots, 3);
  EXPECT_EQ(table, (std::vector<uint8_t>{4, 5, 6, 0, 0, 0, 1, 2, 3}));
  // Reading maps each slot back to its layout index, and indices with no colour slot get a default
  // KeyColor.
  const std::vector<KeyColor> back = ColoursFromTable(table, colourSlots);
  EXPECT_EQ(back[0], (KeyColor{1, 2, 3, 0}));
  EXPECT_EQ(back[5], (KeyColor{4, 5, 6, 0}));
  EXPECT_EQ(back[9], (KeyColor{}));

  std::vector<effects::LedEntry> frame(kLayoutSize);
  frame[0] = {255, 1, 0, 255};
  frame[5] = {200, 100, 50, 128};
  std::vector<uint8_t> out;
  // The expected bytes agree with each channel scaled by the fourth value over 256 and rounded
  // down: 200 × 128 / 256 = 100, and 255 × 255 / 256 = 254 (0xFE).
  BuildStreamFrame(frame, colourSlots, 3, out);
  EXPECT_EQ(out, (std::vector<uint8_t>{100, 50, 25, 0, 0, 0, 0xFE, 0x00, 0x00}));
}

TEST(KeyboardEvents, Usages) {
  struct Case {
    uint16_t usage;
    EventAction expected;
  };
  const Case cases[] = {
      {0x401, {EventAction::kSync, 0, {}}},
      {0x402, {EventAction::kChangedAndSync, 0, {}}},
      {0x404, {EventAction::kCounted, 0, {}}},
      {0x403, {EventAction::kIgnore, 0, {}}},
      {0x1003, {EventAction::kState, 3, {}}},
      {0x10F7, {EventAction::kState, 7, {}}},
      {0x11A5, {EventAction::kState, 5, 0xA0}},
      {0x1205, {EventAction::kIgnore, 0, {}}},
  };
  // 0x10xx and 0x11xx give a state taken from the low four bits, and 0x11xx also passes the upper
  // four bits of the low byte (0xA5 gives 5 and 0xA0). 0x12xx and 0x403 are ignored.
  for (const Case& c : cases) EXPECT_EQ(DecodeEvent(c.usage), c.expected) << std::hex << c.usage;
}

TEST(KeyboardLayout, MatrixPlacesEachLedOnce) {
  // The layout places 132 LEDs, and the loop below checks that no LED index appears in two cells.
  EXPECT_EQ(PlacedLedCount(), 132);
  std::array<int, kLayoutSize> seen{};
  for (const auto& row : kLedMatrix) {
    for (uint8_t v : row) {
      if (v != kEmptyCell) ++seen[v];
    }
  }
  for (int i = 0; i < kLayoutSize; ++i) EXPECT_LE(seen[static_cast<size_t>(i)], 1) << i;
  EXPECT_EQ(CellOfLed(0), (MatrixCell{0, 2}));
  EXPECT_EQ(CellOfLed(16), (MatrixCell{2, 22}));
  EXPECT_EQ(CellOfLed(131), (MatrixCell{5, 22}));
  // Indices outside 0..131, on either side, have no cell.
  EXPECT_EQ(CellOfLed(132), std::nullopt);
  EXPECT_EQ(CellOfLed(-1), std::nullopt);
}
