// The mouse's memory images, DPI conversion, key slots and notifications,
// checked against byte tables written out by hand.

#include "devices/mouse/mouse_images.h"

#include <gtest/gtest.h>

#include <fstream>

#include "config_store/mouse_profile_data.h"
#include "config_store/shoot_patterns.h"
#include "test_env.h"

namespace fs = std::filesystem;
using namespace mouse;
using config_store::CorrectEntry;
using config_store::DpiStage;
using config_store::KeyAssignmentEntry;
using config_store::MacroEvent;

namespace {

// The block last read from the mouse: byte i holds i + 100, so every byte the
// profile does not set shows where it came from.
SettingsBlock NumberedCopy() {
  SettingsBlock b{};
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i + 100);
  return b;
}

SettingsSource SampleProfile() {
  SettingsSource s;
  s.light.selectItem = 2;
  s.light.light = 3;
  s.light.speed = 1;
  s.light.fx = 1;
  s.light.multiColor = 0;
  s.light.red = 0x11;
  s.light.green = 0x22;
  s.light.blue = 0x33;
  s.modeCodes = {0x10, 0x11, 0x12, 0x13};
  s.activeStage = 2;
  s.stages = {
      {1, 0, 48, 48, 0xFF, 0x00, 0x00},
      {1, 1, 73, 0x0102, 0x00, 0xFF, 0x00},
      {0, 0, 5, 5, 0x00, 0x00, 0xFF},
  };
  s.system.reportRate = 3;
  s.system.reportRate24g = 1;
  s.correct = {CorrectEntry{9, 4, 0, L"a"}, CorrectEntry{7, 2, 1, L"b"}, CorrectEntry{5, 6, 1, L"c"}};
  return s;
}

// The sample profile written on the cable with a 1920 x 1080 screen.
const SettingsBlock kSampleOnCable = {
    0, 0x12, 3, 3, 1, 0, 0x11, 0x22, 0x33, 0, 110, /*11 cable polling*/ 3, /*12 stage*/ 2, 113,
    1, 0, 0x30, 0, 0x30, 0, 0xFF, 0, 0,     // stage 0
    1, 1, 0x49, 0, 0x02, 0x01, 0, 0xFF, 0,  // stage 1
    0, 0, 5, 0, 5, 0, 0, 0, 0xFF,           // stage 2
    141, 142, 143, 144, 145, 146, 147, 148, 149,  // stage 3: as read
    150, 151, 152, 153, 154, 155, 156, 157, 158,  // stage 4: as read
    1, 0x80, 0x07, 0x38, 0x04, /*64 min sq*/ 2, /*65 threshold*/ 7,
    166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176,
    /*77 receiver polling: as read*/ 177,
};

// A key table of 12 slots as the mouse ships: keys 3 and 4 swapped, slot 8 spare.
std::vector<uint8_t> FactoryTable() {
  return {
      0x10, 0x01, 0x00,  // slot 0: key 0
      0x10, 0x02, 0x00,  // slot 1: key 1
      0x10, 0x04, 0x00,  // slot 2: key 2
      0x10, 0x08, 0x00,  // slot 3: key 4
      0x10, 0x10, 0x00,  // slot 4: key 3
      0x13, 0x01, 0x00,  // slot 5: key 5
      0x13, 0x02, 0x00,  // slot 6: key 6
      0x13, 0x03, 0x00,  // slot 7: key 7
      0x55, 0x66, 0x77,  // slot 8: no key
      0xA0, 0x1B, 0x00,  // slot 9: key 8
      0x16, 0x90, 0x01,  // slot 10: key 9
      0x14, 0x78, 0x02,  // slot 11: key 10
  };
}
const SlotMap kFactoryMap = {0, 1, 2, 4, 3, 5, 6, 7, 9, 10, 11};

KeyAssignmentEntry Key(uint16_t k, uint32_t current, uint32_t byDefault) {
  KeyAssignmentEntry e;
  e.current.keyIndex = k;
  e.current.SetCode(current);
  e.byDefault.keyIndex = k;
  e.byDefault.SetCode(byDefault);
  return e;
}

// Every key on its factory function.
std::vector<KeyAssignmentEntry> DefaultKeys() {
  std::vector<KeyAssignmentEntry> keys;
  for (int k = 0; k < kKeyCount; ++k) {
    const auto& f = kFactoryFunctions[k];
    const uint32_t code = (uint32_t{f.type} << 16) | (uint32_t{f.value1} << 8) | f.value2;
    keys.push_back(Key(static_cast<uint16_t>(k), code, code));
  }
  return keys;
}

DeviceInfo Info(uint16_t sensor, uint8_t step, uint16_t lowest, uint8_t slots = 12, uint8_t macroUnits = 1) {
  std::array<uint8_t, devlink::kInfoBlockSize> b{};
  b[5] = slots;
  b[6] = macroUnits;
  b[9] = static_cast<uint8_t>(sensor);
  b[10] = static_cast<uint8_t>(sensor >> 8);
  b[11] = step;
  b[14] = static_cast<uint8_t>(lowest);
  b[15] = static_cast<uint8_t>(lowest >> 8);
  return DeviceInfo(b);
}

std::vector<MacroEvent> Events(int n) { return std::vector<MacroEvent>(static_cast<size_t>(n), MacroEvent{10, 4, true, 1}); }

}  // namespace

// ---- Settings block ----

TEST(SettingsBlock, SampleProfileOnCableChangesByte11AndKeepsByte77) {
  const SettingsBlock b = BuildSettingsBlock(NumberedCopy(), SampleProfile(), Link::kCable, 0, 1, 1920, 1080);
  for (size_t i = 0; i < b.size(); ++i) EXPECT_EQ(int{b[i]}, int{kSampleOnCable[i]}) << "byte " << i;
}

TEST(SettingsBlock, SampleProfileOnReceiverChangesByte77AndKeepsByte11) {
  const SettingsBlock b = BuildSettingsBlock(NumberedCopy(), SampleProfile(), Link::kReceiver, 0, 1, 1920, 1080);
  SettingsBlock expected = kSampleOnCable;
  expected[11] = 111;  // as read
  expected[77] = 1;    // receiver polling stage
  for (size_t i = 0; i < b.size(); ++i) EXPECT_EQ(int{b[i]}, int{expected[i]}) << "byte " << i;
}

TEST(SettingsBlock, RefreshWritesZeroScreenSizeAndNoCorrectionWhenNoneSelected) {
  SettingsSource s = SampleProfile();
  s.correct = {CorrectEntry{9, 4, 0, L"a"}};
  const SettingsBlock b = BuildSettingsBlock(NumberedCopy(), s, Link::kCable);
  EXPECT_EQ((std::vector<int>{b[59], b[60], b[61], b[62], b[63], b[64], b[65]}),
            (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
}

TEST(SettingsBlock, LightModeCodes) {
  struct Case {
    int mode;
    int byte1;
  } cases[] = {
      {0, 0x20}, {11, 0x2B},
      {12, 0x20},   // above 11: written as mode 0's code
      {200, 0x20},  // likewise
  };
  SettingsSource s = SampleProfile();
  s.modeCodes = {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B};
  for (const auto& c : cases) {
    s.light.selectItem = static_cast<uint8_t>(c.mode);
    EXPECT_EQ(BuildSettingsBlock(NumberedCopy(), s, Link::kCable)[1], c.byte1) << c.mode;
  }
  // A mode the code list does not have keeps the byte read from the mouse.
  s.modeCodes = {0x20};
  s.light.selectItem = 3;
  EXPECT_EQ(BuildSettingsBlock(NumberedCopy(), s, Link::kCable)[1], 101);
}

TEST(SettingsBlock, SpeedAboveFourWritesZero) {
  SettingsSource s = SampleProfile();
  s.light.speed = 4;
  EXPECT_EQ(BuildSettingsBlock(NumberedCopy(), s, Link::kCable)[3], 0);
  s.light.speed = 9;
  EXPECT_EQ(BuildSettingsBlock(NumberedCopy(), s, Link::kCable)[3], 0);
  s.light.speed = 0;
  EXPECT_EQ(BuildSettingsBlock(NumberedCopy(), s, Link::kCable)[3], 4);
}

TEST(SettingsBlock, ReadBackTranslatesTheModeCodeAndSpeed) {
  SettingsBlock b = kSampleOnCable;
  b[12] = 4;
  const auto r = ReadSettingsBlock(b, {0x10, 0x11, 0x12, 0x13});
  EXPECT_EQ(r.light.selectItem, 2);
  EXPECT_EQ(r.light.light, 3);
  EXPECT_EQ(r.light.speed, 1);
  EXPECT_EQ(r.light.fx, 0);
  EXPECT_EQ(r.light.multiColor, 0);
  EXPECT_EQ((std::vector<int>{r.light.red, r.light.green, r.light.blue}), (std::vector<int>{0x11, 0x22, 0x33}));
  EXPECT_EQ(r.activeStage, 4);
  b[1] = 0x7E;  // unknown code: kept as it is
  b[3] = 9;     // out of range speed
  const auto u = ReadSettingsBlock(b, {0x10, 0x11});
  EXPECT_EQ(u.light.selectItem, 0x7E);
  EXPECT_EQ(u.light.speed, 0);
}

TEST(SettingsBlock, StagesReadBackAsWritten) {
  const auto s = SampleProfile();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(StageInBlock(kSampleOnCable, i), s.stages[i]) << i;
  EXPECT_EQ(StageInBlock(kSampleOnCable, 4), (DpiStage{150, 151, 0x9998, 0x9B9A, 156, 157, 158}));
}

TEST(SettingsBlock, ShippedDefaultProfileOnCable) {
  config_store::CMouseProfiledata profile;
  profile.LoadProfile(fs::path(std::getenv("TALVO_DATA_DIR")) / "DefaultData" / "mouse.Json");
  const auto source = SettingsSourceFromProfile(profile, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  const SettingsBlock b = BuildSettingsBlock(SettingsBlock{}, source, Link::kCable);
  SettingsBlock expected{};
  const uint8_t head[14] = {0, 1, 4, 2, 0, 1, 0xFF, 0, 0, 0, 0, 3, 1, 0};
  const uint8_t stages[45] = {
      1, 0, 2, 0, 2, 0, 0xFF, 0, 0,       //
      1, 0, 6, 0, 6, 0, 0, 0xFF, 0,       //
      1, 0, 14, 0, 14, 0, 0, 0, 0xFF,     //
      1, 0, 30, 0, 30, 0, 0xFF, 0xFF, 0,  //
      1, 0, 55, 0, 55, 0, 0xFF, 0, 0xFF,  //
  };
  std::copy(std::begin(head), std::end(head), expected.begin());
  std::copy(std::begin(stages), std::end(stages), expected.begin() + 14);
  expected[59] = 1;  // the first selected correction ("Off") is 0, 0
  for (size_t i = 0; i < b.size(); ++i) EXPECT_EQ(int{b[i]}, int{expected[i]}) << "byte " << i;
}

// ---- DPI ----

TEST(Dpi, WideStepSensorAbove48) {
  const DeviceInfo info = Info(0x3325, 100, 200);
  struct {
    int index, dpi;
  } fromIndex[] = {{0, 200}, {1, 300}, {48, 5000}, {49, 5200}, {73, 10000}};
  for (const auto& c : fromIndex) EXPECT_EQ(DpiFromIndex(info, c.index), c.dpi) << c.index;
  struct {
    int dpi, index;
  } toIndex[] = {{5100, 48}, {5000, 48}, {5200, 49}, {10000, 73}, {200, 0}, {250, 0}, {100, 0}, {0, 0}, {4999, 47}};
  for (const auto& c : toIndex) EXPECT_EQ(IndexFromDpi(info, c.dpi), c.index) << c.dpi;
}

TEST(Dpi, OtherSensorsStepEvenly) {
  const DeviceInfo info = Info(0x3389, 50, 100);
  EXPECT_EQ(DpiFromIndex(info, 60), 3100);
  EXPECT_EQ(IndexFromDpi(info, 6000), 118);
  EXPECT_EQ(IndexFromDpi(info, 149), 0);
  // No information read yet: no division by a zero step.
  EXPECT_EQ(IndexFromDpi(Info(0, 0, 0), 800), 0);
}

// ---- Key slots ----

TEST(KeySlots, FoundByFactoryFunctions) {
  EXPECT_EQ(FindKeySlots(FactoryTable(), 12), kFactoryMap);
  EXPECT_TRUE(IsComplete(kFactoryMap));
}

TEST(KeySlots, MissingFunctionLeavesKeyWithoutSlot) {
  auto table = FactoryTable();
  table[18] = 0x70;  // slot 6 (13 02 00) now plays a macro
  table[19] = 0x00;
  SlotMap expected = kFactoryMap;
  expected[6] = kNoSlot;
  EXPECT_EQ(FindKeySlots(table, 12), expected);
  // Slots beyond the count are not searched.
  SlotMap short_ = FindKeySlots(FactoryTable(), 9);
  EXPECT_EQ(short_[8], kNoSlot);
  EXPECT_EQ(short_[7], 7);
}

// ---- Key table ----

TEST(KeyTable, MacrosAreRenumberedInKeyOrderAndMissingMacrosFallBack) {
  auto keys = DefaultKeys();
  keys[0] = Key(0, 0x100200, 0x100100);  // left button remapped to the right one
  keys[3] = Key(3, 0x700200, 0x101000);  // macro 2
  keys[4] = Key(4, 0x700500, 0x100800);  // macro 5
  keys[7] = Key(7, 0x710500, 0x130300);  // macro 5 again
  keys[9] = Key(9, 0x700700, 0x169001);  // macro 7, but only 6 macros exist
  const std::vector<uint8_t> expected = {
      0x10, 0x02, 0x00,  // slot 0: key 0 as remapped
      0x10, 0x02, 0x00,  // slot 1
      0x10, 0x04, 0x00,  // slot 2
      0x70, 0x01, 0x00,  // slot 3: key 4, macro 5 is the second used
      0x70, 0x00, 0x00,  // slot 4: key 3, macro 2 is the first used
      0x13, 0x01, 0x00,  // slot 5
      0x13, 0x02, 0x00,  // slot 6
      0x71, 0x01, 0x00,  // slot 7: key 7, macro 5
      0x55, 0x66, 0x77,  // slot 8: as read
      0xA0, 0x1B, 0x00,  // slot 9
      0x16, 0x90, 0x01,  // slot 10: key 9 on its default function
      0x14, 0x78, 0x02,  // slot 11
  };
  EXPECT_EQ(BuildKeyTable(FactoryTable(), 12, keys, kFactoryMap, 6), expected);
  EXPECT_EQ(GetUsedMacroIds(keys, kFactoryMap, 6), (std::vector<int>{2, 5}));
}

TEST(KeyTable, KeyWithoutSlotIsNotWritten) {
  auto keys = DefaultKeys();
  keys[6] = Key(6, 0x700100, 0x130200);
  keys[2] = Key(2, 0x700300, 0x100400);
  SlotMap map = kFactoryMap;
  map[6] = kNoSlot;
  auto expected = FactoryTable();
  expected[6] = 0x70;  // key 2 (slot 2) on macro 3, the only used one
  expected[7] = 0x00;
  EXPECT_EQ(BuildKeyTable(FactoryTable(), 12, keys, map, 6), expected);
  // Key 6's macro is not counted either.
  EXPECT_EQ(GetUsedMacroIds(keys, map, 6), (std::vector<int>{3}));
}

TEST(KeyTable, ShortCopyAndKeysBeyondTenAreSafe) {
  auto keys = DefaultKeys();
  keys.push_back(Key(40, 0x700000, 0));
  const auto table = BuildKeyTable(std::vector<uint8_t>(6, 0xEE), 12, keys, kFactoryMap, 1);
  ASSERT_EQ(table.size(), 36u);
  EXPECT_EQ((std::vector<uint8_t>(table.begin() + 24, table.begin() + 27)), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(GetUsedMacroIds(keys, kFactoryMap, 1), std::vector<int>{});
}

// ---- Event-list images ----

TEST(MacroImage, ListsInOrder) {
  const std::vector<std::vector<MacroEvent>> lists = {
      {MacroEvent{10, 0x04, true, 50}, MacroEvent{10, 0x04, false, 300}},  // macro 2
      {MacroEvent{1, 0x01, true, 0}},                                      // macro 5
  };
  const auto r = BuildMacroImage(lists, 128);
  ASSERT_EQ(r.status, MacroImage::kReady);
  const std::vector<uint8_t> expected = {
      0xAA, 0x55, 40, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // header
      20, 0, 32, 0,                                           // offsets
      2, 0, 0, 0, 0x32, 0x00, 0x8A, 0x04, 0x2C, 0x01, 0x0A, 0x04,
      1, 0, 0, 0, 0x00, 0x00, 0x81, 0x01,
  };
  EXPECT_EQ(r.image, expected);
  EXPECT_EQ(BuildMacroImage({}, 128).status, MacroImage::kNothing);
}

TEST(MacroImage, OverflowCountsTheEventsToRemove) {
  struct Case {
    std::vector<int> eventsPerList;
    int capacity;
    int overflow;  // 0 = fits
  } cases[] = {
      {{26}, 128, 0},      // 16 + 6 + 104 = 126
      {{27}, 128, 1},      // 130: one event less is 126
      {{28}, 128, 2},      // 134
      {{29}, 128, 3},      // 138
      {{13, 14}, 128, 2},  // 16 + 12 + 108 = 136: two events less is exactly 128
      {{14, 14}, 256, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::vector<MacroEvent>> lists;
    for (int n : c.eventsPerList) lists.push_back(Events(n));
    const auto r = BuildMacroImage(lists, c.capacity);
    if (c.overflow == 0) {
      EXPECT_EQ(r.status, MacroImage::kReady) << r.size;
    } else {
      EXPECT_EQ(r.status, MacroImage::kTooLong) << r.size;
      EXPECT_EQ(r.overflowEvents, c.overflow) << r.size;
      EXPECT_TRUE(r.image.empty());
    }
  }
}

TEST(ShootImage, FourListsWithEmptyOnesForMissingFiles) {
  const fs::path dir = talvo::test::MakeTempDir("shootimg");
  std::ofstream(config_store::ShootPatternPath(dir, 0))
      << R"({"Events":[{"Action":"down","Button":1,"Type":1,"Delay":10},null,)"
         R"({"Action":"up","Button":30,"Type":5,"Delay":"80"}]})";
  const auto image = BuildShootImage(dir);
  ASSERT_TRUE(image);
  const std::vector<uint8_t> expected = {
      0xAA, 0x55, 48, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // header
      24, 0, 36, 0, 40, 0, 44, 0,                             // offsets
      2, 0, 0, 0, 0x0A, 0x00, 0x81, 0x01, 0x50, 0x00, 0x05, 0x1E,  // gun 0
      0, 0, 0, 0,                                                  // gun 1
      0, 0, 0, 0,                                                  // gun 2
      0, 0, 0, 0,                                                  // gun 3
  };
  EXPECT_EQ(*image, expected);
}

TEST(ShootImage, CapacityOfTheShootingMemory) {
  // Four guns of 30 bullets of six events: 16 + 4 x 6 + 720 x 4 = 2920 bytes.
  const std::vector<config_store::MacroEvent> gun(180, config_store::MacroEvent{1, 1, true, 10});
  const auto full = BuildShootImage({gun, gun, gun, gun});
  ASSERT_TRUE(full);
  EXPECT_EQ(full->size(), 2920u);
  struct Case {
    size_t size;
    int over;
  } cases[] = {{2920, 0}, {4096, 0}, {4097, 1}, {4100, 1}, {4101, 2}, {4108, 3}};
  for (const Case& c : cases) EXPECT_EQ(ShootOverflowEvents(c.size), c.over) << c.size;
  EXPECT_EQ(ShootOverflowEvents(full->size()), 0);
}

// ---- Notifications ----

TEST(Events, MeaningPerLink) {
  using A = EventAction;
  struct Case {
    uint16_t usage;
    Link link;
    A action;
  } cases[] = {
      {0x401, Link::kCable, {A::kReread}},
      {0x401, Link::kReceiver, {A::kReread}},
      {0x402, Link::kReceiver, {A::kSyncAndReread}},
      {0x403, Link::kCable, {A::kReactive}},
      {0x403, Link::kReceiver, {A::kIgnore}},
      {0x404, Link::kCable, {A::kIgnore}},
      {0x404, Link::kReceiver, {A::kPowerHold}},
      {0x405, Link::kReceiver, {A::kPowerRelease}},
      {0x1123, Link::kCable, {A::kProfile, 3, 2}},
      {0x1040, Link::kCable, {A::kProfile, 0, -1}},
      {0x1002, Link::kCable, {A::kProfile, 2, -1}},
      {0x1123, Link::kReceiver, {A::kIgnore}},
      {0x1223, Link::kCable, {A::kIgnore}},
      {0x0123, Link::kCable, {A::kIgnore}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeEvent(c.usage, c.link), c.action) << std::hex << c.usage << " " << int(c.link);
  }
}
