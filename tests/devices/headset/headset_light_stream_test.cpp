// The twelve light reports of a frame, bytes written out by hand.

#include "devices/headset/headset_light_stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace headset {
namespace {

using Report = std::vector<uint8_t>;

// Copies a report into a vector so that EXPECT_EQ can compare it with a literal and print both
// sides on a mismatch.
Report Bytes(const LightReport& r) { return Report(r.begin(), r.end()); }

// Each report is 0xFF, a target (0x22 or 0x44), a register and 0x00, followed by 13 value bytes.
// Each register goes out paired with its partner three higher, to both targets in turn: first
// AA/AD, then AB/AE, then AC/AF.
TEST(HeadsetLightStream, WhiteAtFullBrightnessIsSentAs247InThePartsOrder) {
  std::vector<effects::LedEntry> frame(13, {255, 255, 255, 255});
  const LightStream s = BuildLightStream(frame);
  const uint8_t F7 = 0xF7;
  const Report low7 = {F7, F7, F7, F7, F7, F7, F7, 0, 0, 0, 0, 0, 0};
  const Report high6 = {F7, F7, F7, F7, F7, F7, 0, 0, 0, 0, 0, 0, 0};
  const uint8_t order[12][2] = {{0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD},
                                {0x22, 0xAB}, {0x22, 0xAE}, {0x44, 0xAB}, {0x44, 0xAE},
                                {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF}};
  for (size_t n = 0; n < 12; ++n) {
    Report expected = {0xFF, order[n][0], order[n][1], 0x00};
    // Even reports carry LEDs 0-6 and odd ones carry LEDs 7-12, so a low register gets seven
    // values and a high one gets six, with the rest zero.
    const Report& values = (n % 2 == 0) ? low7 : high6;
    expected.insert(expected.end(), values.begin(), values.end());
    EXPECT_EQ(Bytes(s[n]), expected) << "report " << n;
  }
}

TEST(HeadsetLightStream, EachLedLandsInItsRegisterScaledByItsBrightness) {
  std::vector<effects::LedEntry> frame;
  for (int i = 0; i < 13; ++i) frame.push_back({static_cast<uint8_t>(16 * i + 10), 0, 200, 128});
  const LightStream s = BuildLightStream(frame);
  // Red here is 16 i + 10 at brightness 128, so LED 1 gives 26 x 128 >> 8 = 13 (0x0D). Green (AB)
  // stays zero, and blue 200 gives 100 (0x64) in AF.
  EXPECT_EQ(Bytes(s[0]), (Report{0xFF, 0x22, 0xAA, 0x00, 0x05, 0x0D, 0x15, 0x1D, 0x25, 0x2D, 0x35, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(s[1]), (Report{0xFF, 0x22, 0xAD, 0x00, 0x3D, 0x45, 0x4D, 0x55, 0x5D, 0x65, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(s[3]), (Report{0xFF, 0x44, 0xAD, 0x00, 0x3D, 0x45, 0x4D, 0x55, 0x5D, 0x65, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(s[4]), (Report{0xFF, 0x22, 0xAB, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(s[9]), (Report{0xFF, 0x22, 0xAF, 0x00, 0x64, 0x64, 0x64, 0x64, 0x64, 0x64, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(HeadsetLightStream, ChannelValueTable) {
  struct Case {
    uint8_t channel, brightness, expected;
  };
  // The cases fit (channel x brightness) >> 8 capped at 247. For example, 200 x 255 >> 8 = 199
  // passes through, 250 x 255 >> 8 = 249 is cut to 247, and 1 x 255 >> 8 is 0.
  for (const Case& c : {Case{255, 255, 247}, Case{250, 255, 247}, Case{248, 255, 247}, Case{200, 255, 199},
                        Case{100, 128, 50}, Case{255, 0, 0}, Case{0, 255, 0}, Case{1, 255, 0}}) {
    EXPECT_EQ(ChannelValue(c.channel, c.brightness), c.expected) << int{c.channel} << " " << int{c.brightness};
  }
}

TEST(HeadsetLightStream, LedsMissingFromAShortFrameAreDark) {
  // Only two LEDs are given, so LEDs 2-12 come out as zero and the high red report carries
  // nothing.
  std::vector<effects::LedEntry> frame(2, {255, 0, 0, 255});
  const LightStream s = BuildLightStream(frame);
  EXPECT_EQ(Bytes(s[0]), (Report{0xFF, 0x22, 0xAA, 0x00, 0xF7, 0xF7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(s[1]), (Report{0xFF, 0x22, 0xAD, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace headset
