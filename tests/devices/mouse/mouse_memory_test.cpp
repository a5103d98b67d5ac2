// The mouse's memory through the production HID path against the emulated
// mouse, on the cable and on the receiver.

#include "devices/mouse/mouse_memory.h"

#include <gtest/gtest.h>

#include "../../devsim/devsim_test_util.h"
#include "test_env.h"

using namespace mouse;
using devsim::Region;

namespace {

// Fixture that gives each test one sample profile and a way to read a profile's settings straight
// out of the emulated mouse's memory.
class MouseMemoryTest : public devsim::test::SimulatorTest {
 protected:
  // Mode codes {7, 9} with mode 1 should put 9 in byte 1; cable polling 2 goes to byte 11 and
  // receiver polling 4 to byte 77, which the settings test checks per link.
  static SettingsSource Sample() {
    SettingsSource s;
    s.light.selectItem = 1;
    s.light.light = 2;
    s.light.speed = 3;
    s.light.red = 0x40;
    s.modeCodes = {7, 9};
    s.activeStage = 1;
    s.stages = {{1, 0, 4, 4, 1, 2, 3}, {1, 0, 49, 49, 4, 5, 6}};
    s.system.reportRate = 2;
    s.system.reportRate24g = 4;
    return s;
  }
  // Profiles lie 128 bytes apart in the memory region, and 78 bytes cover the settings block,
  // bytes 0 to 77.
  std::vector<uint8_t> MemoryBlock(int profile = 0) { return Mouse().Dump(Region::Memory, 128 * profile, 78); }
};

// Where the emulated mouse keeps each key (its slots are not in key order).
const SlotMap kEmulatorMap = {6, 9, 8, 0, 13, 2, 3, 11, 15, 10, 12};

}  // namespace

TEST_F(MouseMemoryTest, AttachReadFindsEveryKeyAndTheDpiSteps) {
  MouseMemory m(Open("mouse-cable"));
  ASSERT_TRUE(m.AttachRead());
  EXPECT_EQ(m.Info().KeySlots(), 16);
  EXPECT_EQ(m.Slots(), kEmulatorMap);
  // Index 49 giving 5200 shows the attach read the device information that DPI conversion depends
  // on.
  EXPECT_EQ(DpiFromIndex(m.Info(), 49), 5200);
  EXPECT_EQ(m.KeyTableCopy().size(), kKeyTableCopySize);
  // Every operation must close the configuration session it opened, so each test ends with this
  // check.
  EXPECT_FALSE(Mouse().ConfigOpen());
}

TEST_F(MouseMemoryTest, KeptMapIsUsedAfterTheTableWasRemapped) {
  // The store lives in a fresh temporary directory and is keyed by the identity, so the first
  // attach below starts with no kept map.
  const devices::SlotMapStore store(talvo::test::MakeTempDir("kept"), "mouse-cable");
  {
    // The first attach sees every factory function and keeps the map.
    MouseMemory m(Open("mouse-cable"));
    ASSERT_TRUE(m.AttachRead(&store));
    EXPECT_EQ(m.Slots(), kEmulatorMap);
  }
  const uint8_t macro[3] = {0x70, 0x00, 0x00};
  // Slots are 3 bytes each, and kEmulatorMap puts key 6 on slot 3, so offset 9 replaces its
  // factory function with a macro code.
  ASSERT_TRUE(Mouse().Poke(Region::KeyTable, 3 * 3, macro)  /* key 6's slot */);
  MouseMemory m(Open("mouse-cable"));
  ASSERT_TRUE(m.AttachRead(&store));
  // FoundSlots is what the search found; Slots is what is used, here taken from the store.
  EXPECT_EQ(m.FoundSlots()[6], kNoSlot);
  EXPECT_EQ(m.Slots(), kEmulatorMap);
  // Without the kept map key 6 would have no slot.
  MouseMemory bare(Open("mouse-cable"));
  ASSERT_TRUE(bare.AttachRead());
  EXPECT_EQ(bare.Slots()[6], kNoSlot);
}

TEST_F(MouseMemoryTest, SettingsOnCableAndOnReceiverChangeTheirOwnPollingByte) {
  for (const char* identity : {"mouse-cable", "mouse-receiver"}) {
    SCOPED_TRACE(identity);
    MouseMemory m(Open(identity));
    int profile = -1;
    ASSERT_TRUE(m.ReadSettings(&profile));
    EXPECT_EQ(profile, 0);
    const std::vector<uint8_t> before = MemoryBlock();
    // Building on the copy just read keeps every byte the sample does not set as the mouse had it.
    const SettingsBlock block = BuildSettingsBlock(m.SettingsCopy(), Sample(), m.LinkInUse());
    ASSERT_EQ(m.WriteSettings(block), 1);
    const std::vector<uint8_t> after = MemoryBlock();
    EXPECT_EQ(after, std::vector<uint8_t>(block.begin(), block.end()));
    const bool receiver = m.LinkInUse() == Link::kReceiver;
    EXPECT_EQ(after[11], receiver ? before[11] : 2);
    EXPECT_EQ(after[77], receiver ? 4 : before[77]);
    EXPECT_EQ(after[1], 9);
    EXPECT_EQ(after[12], 1);
    // Stages start at byte 14 with 9 bytes each, so bytes 23 to 31 are stage 1: DPI 49 as two
    // 16-bit values, then its colour.
    EXPECT_EQ((std::vector<uint8_t>(after.begin() + 23, after.begin() + 32)),
              (std::vector<uint8_t>{1, 0, 49, 0, 49, 0, 4, 5, 6}));
    EXPECT_FALSE(Mouse().ConfigOpen());
  }
}

TEST_F(MouseMemoryTest, SleepingMouseOnReceiverGetsNoWrite) {
  MouseMemory m(Open("mouse-receiver"));
  ASSERT_TRUE(m.ReadSettings());
  const std::vector<uint8_t> before = MemoryBlock();
  ASSERT_TRUE(Mouse().Sleep());
  // Clearing first means the loop below sees only frames sent from the write onward.
  Mouse().ClearFrames();
  EXPECT_EQ(m.WriteSettings(BuildSettingsBlock(m.SettingsCopy(), Sample(), Link::kReceiver)), 0);
  EXPECT_EQ(MemoryBlock(), before);
  for (const auto& f : Mouse().Frames()) {
    ASSERT_GT(f.request.size(), 3u);
    // Byte 3 of each request holds the command, so only link-status queries may go to a sleeping
    // mouse.
    EXPECT_EQ(f.request[3], devlink::CMD_LINK_STATUS);
  }
  EXPECT_FALSE(m.ReadSettings());
  EXPECT_FALSE(m.AttachRead());
  uint8_t power[kPowerReadSize];
  Mouse().Wake();
  ASSERT_TRUE(m.ReadPower(power));
  EXPECT_EQ(power[3], 1);
}

TEST_F(MouseMemoryTest, KeyTableMacrosAndShootingPatternsReachTheMouse) {
  MouseMemory m(Open("mouse-cable"));
  ASSERT_TRUE(m.AttachRead());
  std::vector<config_store::KeyAssignmentEntry> keys(2);
  keys[0].current = {2, 0x70, 4, 0, 0};
  keys[1].current = {8, 0x70, 1, 0, 0};
  // With kEmulatorMap, key 2 sits on slot 8 (offset 24) and key 8 on slot 15 (offset 45); macros 4
  // and 1 become 0 and 1 in key order.
  const auto table = BuildKeyTable(m.KeyTableCopy(), m.Info().KeySlots(), keys, m.Slots(), 6);
  ASSERT_EQ(m.WriteKeyTable(table), 1);
  EXPECT_EQ(Mouse().Dump(Region::KeyTable), table);
  // Key 2 (slot 8) plays the first used macro, key 8 (slot 15) the second.
  EXPECT_EQ((std::vector<uint8_t>(table.begin() + 24, table.begin() + 27)), (std::vector<uint8_t>{0x70, 0, 0}));
  EXPECT_EQ((std::vector<uint8_t>(table.begin() + 45, table.begin() + 48)), (std::vector<uint8_t>{0x70, 1, 0}));

  const auto macros = BuildMacroImage({{config_store::MacroEvent{10, 4, true, 20}}, {}}, m.Info().MacroCapacity());
  ASSERT_EQ(macros.status, MacroImage::kReady);
  ASSERT_EQ(m.WriteMacroImage(macros.image), 0);
  EXPECT_EQ(Mouse().Dump(Region::Macros, 0, macros.image.size()), macros.image);

  const auto shoot = BuildShootImage({{config_store::MacroEvent{1, 1, true, 10}}, {}, {}, {}});
  ASSERT_TRUE(shoot);
  ASSERT_EQ(m.WriteShootImage(*shoot), 1);
  EXPECT_EQ(Mouse().Dump(Region::ShootData, 0, shoot->size()), *shoot);
  // An image beyond the shooting memory is refused before anything is sent.
  const std::vector<config_store::MacroEvent> gun(260, config_store::MacroEvent{1, 1, true, 10});
  const auto tooLong = BuildShootImage({gun, gun, gun, gun});
  ASSERT_TRUE(tooLong);
  ASSERT_GT(ShootOverflowEvents(tooLong->size()), 0);
  // An unchanged frame count proves the refusal happened before any command was sent.
  const uint64_t before = Mouse().CommandFrames();
  EXPECT_EQ(m.WriteShootImage(*tooLong), 0);
  EXPECT_EQ(Mouse().CommandFrames(), before);
  // The image written earlier must still be in place.
  EXPECT_EQ(Mouse().Dump(Region::ShootData, 0, shoot->size()), *shoot);
  uint8_t power[kPowerReadSize];
  ASSERT_TRUE(m.ReadPower(power));
  EXPECT_EQ(power[3], 0);
  EXPECT_FALSE(Mouse().ConfigOpen());
}
