// The lighting records in the words the device objects keep, with the
// expected words written out by hand.

#include "config_store/light_record_words.h"

#include <gtest/gtest.h>

using namespace config_store;

TEST(LightRecordWords, LightSettingByteZeroIsTheLowByteOfWordZero) {
  const LightSetting s{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E};
  const std::array<uint32_t, 4> words = LightSettingToWords(s);
  EXPECT_EQ(words, (std::array<uint32_t, 4>{0x04030201u, 0x08070605u, 0x0C0B0A09u, 0x00000E0Du}));
  EXPECT_EQ(LightSettingFromWords(words), s);
  // Bits beyond the record are ignored.
  EXPECT_EQ(LightSettingFromWords({0x04030201u, 0x08070605u, 0x0C0B0A09u, 0xFFFF0E0Du}), s);
}

TEST(LightRecordWords, AudioLightSettingInThreeWords) {
  const AudioLightSetting a{3, 10, 20, 30, 200, 100, 50, 1, 1};
  const std::array<uint32_t, 3> words = AudioLightToWords(a);
  EXPECT_EQ(words, (std::array<uint32_t, 3>{0x1E140A03u, 0x013264C8u, 0x00000001u}));
  EXPECT_EQ(AudioLightFromWords(words), a);
  EXPECT_EQ(AudioLightFromWords({0x1E140A03u, 0x013264C8u, 0xABCDEF01u}), a);
}
