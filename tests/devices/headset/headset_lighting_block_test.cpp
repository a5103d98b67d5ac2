// The lighting block as written and as read back, and the presets.

#include "devices/headset/headset_lighting_block.h"

#include <gtest/gtest.h>

#include <vector>

#include "devices/headset/headset_eq_presets.h"

namespace headset {
namespace {

// The index is the panel's mode and the value is the effect code in byte 1, so mode 2 goes out as
// code 5 and code 7 reads back as mode 3. The nine entries cover modes 0-8.
const std::vector<int> kModeMap = {1, 3, 5, 7, 9, 11, 13, 15, 17};

// Bytes 9 up to the block's end get 0x11, 0x12 and so on, so that a test can see them pass through
// unchanged. The other fields come from StoreLightState.
LightingBlock Stored(uint8_t mode, uint8_t speed) {
  LightingBlock b{};
  for (size_t i = 9; i < kLightingBlockSize; ++i) b[i] = static_cast<uint8_t>(0x11 + (i - 9));
  StoreLightState(b, {mode, 3, speed, 1, 0, {255, 255, 255}});
  return b;
}

TEST(HeadsetLightingBlock, CodeMappedOnACopyAndSpeedCountedDown) {
  const LightingBlock stored = Stored(2, 0);
  // The written copy has byte 1 = 5 (mode 2's code) and byte 3 = 4 (4 minus speed 0), while bytes
  // 9-20 keep 0x11-0x1C.
  const auto out = BlockForWrite(stored, kModeMap, 0);
  ASSERT_TRUE(out);
  EXPECT_EQ(std::vector<uint8_t>(out->begin(), out->end()),
            (std::vector<uint8_t>{0x00, 0x05, 0x03, 0x04, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x11, 0x12, 0x13, 0x14, 0x15,
                                  0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C}));
  // The stored block keeps the panel's mode and speed.
  EXPECT_EQ(stored[kBlockEffect], 2);
  EXPECT_EQ(stored[kBlockSpeed], 0);
}

TEST(HeadsetLightingBlock, SpeedTable) {
  // The written speed byte is 4 minus the speed, so speed 0 goes out as 4 and speed 4 as 0.
  const uint8_t expected[5] = {4, 3, 2, 1, 0};
  for (uint8_t speed = 0; speed <= 4; ++speed) {
    EXPECT_EQ((*BlockForWrite(Stored(0, speed), kModeMap, 0))[kBlockSpeed], expected[speed]) << int{speed};
  }
}

TEST(HeadsetLightingBlock, AModeWithoutACodeIsNotWritten) {
  // Mode 9 lies past the nine-entry map, and an empty map has no code even for mode 0, so
  // BlockForWrite gives nothing in both cases.
  EXPECT_FALSE(BlockForWrite(Stored(9, 0), kModeMap, 0));
  EXPECT_FALSE(BlockForWrite(Stored(0, 0), std::vector<int>{}, 0));
}

TEST(HeadsetLightingBlock, AddressIs64TimesProfile) {
  EXPECT_EQ(LightingBlockAddress(0), 0u);
  EXPECT_EQ(LightingBlockAddress(1), 64u);
  EXPECT_EQ(LightingBlockAddress(3), 192u);
}

TEST(HeadsetLightingBlock, ReadBackTurnsCodeAndSpeedBack) {
  std::vector<uint8_t> read = {0x01, 0x07, 0x02, 0x01, 0x00, 0x01, 0x10, 0x20, 0x30, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4,
                               0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  // Only the first 21 of the 28 bytes read are kept, which drops the 0xEE tail. Code 7 turns back
  // into mode 3, and speed byte 1 into speed 3.
  const LightingBlock b = BlockFromDevice(read, kModeMap, 6);
  EXPECT_EQ(LightStateOf(b), (HeadsetLightState{3, 2, 3, 0, 1, {0x10, 0x20, 0x30}}));
  EXPECT_EQ(b[9], 0xA0);
  EXPECT_EQ(b[20], 0xAB);
  // Here 6 is the mode passed in, and it is kept when the code read has no entry in the map.
  read[1] = 0xFE;  // not a code of the map: the mode stays
  EXPECT_EQ(LightStateOf(BlockFromDevice(read, kModeMap, 6)).mode, 6);
}

TEST(HeadsetEqPresets, TableAndBounds) {
  // Presets run from 1 to 12 and preset 5 is flat; 0, 13 and 14 give null.
  ASSERT_NE(EqPreset(5), nullptr);
  EXPECT_EQ(*EqPreset(5), (EqBands{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(*EqPreset(1), (EqBands{7, 11, 2, -3, -1, 4, 9, 12, 9, 5}));
  EXPECT_EQ(*EqPreset(2), (EqBands{7, 11, 6, -3, -11, -1, 6, 13, 6, 13}));
  EXPECT_EQ(*EqPreset(12), (EqBands{2, 1, -2, -4, -8, 4, 12, 16, 18, 15}));
  EXPECT_EQ(EqPreset(0), nullptr);
  EXPECT_EQ(EqPreset(13), nullptr);
  EXPECT_EQ(EqPreset(14), nullptr);
}

}  // namespace
}  // namespace headset
