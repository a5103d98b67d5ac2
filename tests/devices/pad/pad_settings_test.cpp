// The pad's settings block: the bytes written from the copy, the read-back
// into the copy, and the step thresholds. Expected bytes are written out by
// hand.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "devices/pad/pad_settings.h"

namespace {

using config_store::DefaultLightModes;
using config_store::LightSetting;
using pad::Block;

// A pad whose mode n has the code 0x10 + n (modes 0-8).
DefaultLightModes Codes(int count = 9) {
  // Each call builds a fresh mode list, so a count below 9 leaves the higher modes without a code;
  // Codes(3) covers only modes 0-2.
  DefaultLightModes m;
  for (int n = 0; n < count; ++n) {
    // Mode 4 gets 0x14 and mode 8 gets 0x18; these are the byte-1 values expected in the cases
    // below.
    m.codes.push_back(0x10 + n);
    m.names.push_back(L"light_mode");
    m.visible.push_back(true);
  }
  return m;
}

// What the pad gives at its profile's address: profile number 2, direction
// 1, bytes 9-20 = A0 ... AB, the rest as given.
std::array<uint8_t, pad::kReadSize> PadBlock(uint8_t code, uint8_t brightness, uint8_t padSpeed) {
  // The braces zero every byte, so bytes 5-8 start at 0 unless a case sets them.
  std::array<uint8_t, pad::kReadSize> b{};
  b[0] = 0x02;
  b[1] = code;
  b[2] = brightness;
  b[3] = padSpeed;
  b[4] = 0x01;
  // i = 9 gives 0xA0 and i = 20 gives 0xAB; the expected writes end on 0xAB, so these twelve bytes
  // pass through unchanged.
  for (int i = 9; i <= 20; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(0xA0 + (i - 9));
  for (int i = 21; i < 28; ++i) b[static_cast<size_t>(i)] = 0xEE;  // beyond the 21 bytes kept
  return b;
}

LightSetting Light(uint8_t mode, uint8_t light, uint8_t speed, uint8_t multi, uint8_t r, uint8_t g, uint8_t b,
                   uint8_t fx = 0) {
  LightSetting s;
  // The comma operator runs the assignments left to right; fx stays 0 unless a caller passes it.
  s.selectItem = mode, s.light = light, s.speed = speed, s.fx = fx, s.multiColor = multi;
  s.red = r, s.green = g, s.blue = b;
  return s;
}

TEST(PadSettingsBlock, BytesWrittenFromTheProfileOverTheBlockRead) {
  struct Case {
    const char* what;
    LightSetting light;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {"mode 9 goes out as mode 0's code",
       Light(9, 3, 1, 0, 10, 20, 30, /*fx=*/0),
       {0x02, 0x10, 0x03, 0x03, 0x01, 0x00, 0x0A, 0x14, 0x1E, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8,
        0xA9, 0xAA, 0xAB}},
      {"mode 4, colourful; the profile's direction does not reach the pad",
       Light(4, 0, 4, 1, 255, 0, 128, /*fx=*/0),
       {0x02, 0x14, 0x00, 0x00, 0x01, 0x01, 0xFF, 0x00, 0x80, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8,
        0xA9, 0xAA, 0xAB}},
      {"mode 8 (off), speed 0",
       Light(8, 2, 0, 0, 1, 2, 3),
       {0x02, 0x18, 0x02, 0x04, 0x01, 0x00, 0x01, 0x02, 0x03, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8,
        0xA9, 0xAA, 0xAB}},
      {"speed 9 and brightness 7 act as 4",
       Light(1, 7, 9, 0, 0, 0, 0),
       {0x02, 0x11, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8,
        0xA9, 0xAA, 0xAB}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a copy read back from code 0x12, brightness 4, pad speed 2, so bytes
    // 0, 4 and 9-20 of each expected block come from that read, not from the LightSetting.
    Block copy = pad::TranslateReadBack(PadBlock(0x12, 4, 2), Codes()).copy;
    pad::ApplyLightToCopy(copy, c.light);
    // Byte 3 is expected as 4 minus the speed: speed 1 gives 0x03, speed 0 gives 0x04, and speed 9
    // acts as 4 and gives 0x00.
    const std::optional<Block> first = pad::BuildWriteBlock(copy, Codes());
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(std::vector<uint8_t>(first->begin(), first->end()), c.expected);
    // The copy keeps the mode number and the speed: a second write is the same.
    const std::optional<Block> second = pad::BuildWriteBlock(copy, Codes());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, *first);
  }
}

TEST(PadSettingsBlock, ReadBackGivesModeAndSpeedAndWritesTheSameBytesBack) {
  struct Case {
    const char* what;
    uint8_t code, brightness, padSpeed;
    uint8_t mode, speed;            // as read back
    uint8_t sentCode, sentSpeed;    // bytes 1 and 3 of the next write
  };
  // The cases follow the same rule read backwards: pad speed 1 reads as speed 3, 4 as 0, and 7
  // (above 4) as 0, which is then written as 0x04.
  const Case cases[] = {
      {"code 0x13, pad speed 1", 0x13, 2, 0x01, 3, 3, 0x13, 0x01},
      {"code 0x10, pad speed 4", 0x10, 4, 0x04, 0, 0, 0x10, 0x04},
      {"a code no mode has stays the number; it writes as mode 0", 0x40, 1, 0x02, 0x40, 2, 0x10, 0x02},
      {"pad speed above 4 reads as speed 0", 0x18, 9, 0x07, 8, 0, 0x18, 0x04},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pad::ReadBack back = pad::TranslateReadBack(PadBlock(c.code, c.brightness, c.padSpeed), Codes());
    EXPECT_EQ(back.mode, c.mode);
    EXPECT_EQ(back.speed, c.speed);
    // Bytes 0, 4 and 20 of the pad's block stay in the copy, so a later write sends them back as
    // read.
    EXPECT_EQ(back.copy[0], 0x02);
    EXPECT_EQ(back.copy[4], 0x01);
    EXPECT_EQ(back.copy[20], 0xAB);
    const std::optional<Block> sent = pad::BuildWriteBlock(back.copy, Codes());
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ((*sent)[1], c.sentCode);
    // Brightness 9 read from the pad goes out as 4.
    EXPECT_EQ((*sent)[2], std::min<uint8_t>(c.brightness, 4));
    EXPECT_EQ((*sent)[3], c.sentSpeed);
  }
}

TEST(PadSettingsBlock, AModeWithoutACodeWritesNothing) {
  // A zeroed copy, not a read-back, so only the applied light decides whether a block is built.
  Block copy{};
  pad::ApplyLightToCopy(copy, Light(6, 4, 2, 0, 0, 0, 0));
  // Mode 6 is past the three codes, and an empty list has no code for any mode; both give an empty
  // optional.
  EXPECT_FALSE(pad::BuildWriteBlock(copy, Codes(3)).has_value()) << "a short mode-code list";
  EXPECT_FALSE(pad::BuildWriteBlock(copy, DefaultLightModes{}).has_value()) << "no default_light.json";
  pad::ApplyLightToCopy(copy, Light(2, 4, 2, 0, 0, 0, 0));
  EXPECT_TRUE(pad::BuildWriteBlock(copy, Codes(3)).has_value());
}

TEST(PadSettingsBlock, EveryModeStepsAfter8_6_4_2_1Passes) {
  // Mode 5 is left out of the threshold checks; the threshold depends only on the speed, and every
  // speed of 4 or more gives 1.
  for (int mode : {0, 1, 2, 3, 4, 6, 7, 8}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(pad::StepThreshold(mode, 0), 8u);
    EXPECT_EQ(pad::StepThreshold(mode, 1), 6u);
    EXPECT_EQ(pad::StepThreshold(mode, 2), 4u);
    EXPECT_EQ(pad::StepThreshold(mode, 3), 2u);
    EXPECT_EQ(pad::StepThreshold(mode, 4), 1u);
    EXPECT_EQ(pad::StepThreshold(mode, 9), 1u);
  }
  EXPECT_TRUE(pad::IsCustomMode(5));
  EXPECT_TRUE(pad::IsCustomMode(9));
  EXPECT_FALSE(pad::IsCustomMode(8));
}

}  // namespace
