// Audio-level frames reduced to keyboard and mouse bands.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "shell/light_sync/audio_bands.h"

namespace light_sync {
namespace {

// These are the extreme inputs: kMin to kMax is the largest level distance, and kMaxChange is that
// distance as an unsigned change.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr uint32_t kMaxChange = std::numeric_limits<uint32_t>::max();

// Only levels 0 to 3 are set, which are exactly the four changes keyboard band 0 reads; every
// other band sees zero.
AudioLevelFrame FirstFour(int32_t v) {
  AudioLevelFrame f{};
  for (size_t i = 0; i < 4; ++i) f[i] = v;
  return f;
}

// 4611686016279904257 is 2^62 - 2^31 + 1, which lies between (2^31 - 1)^2 and 2^62, so the floor
// is 2^31 - 1; big is (2^64 - 1)^2, and big + 2(2^64 - 1) is 2^128 - 1, the last value before the
// next square.
TEST(AudioBands, ISqrtRoundsDown) {
  EXPECT_EQ(ISqrt(0), 0u);
  EXPECT_EQ(ISqrt(1), 1u);
  EXPECT_EQ(ISqrt(3), 1u);
  EXPECT_EQ(ISqrt(4), 2u);
  EXPECT_EQ(ISqrt(32), 5u);
  EXPECT_EQ(ISqrt(4611686016279904257ull), 2147483647u);
  const unsigned __int128 big = static_cast<unsigned __int128>(0xFFFFFFFFFFFFFFFFull) * 0xFFFFFFFFFFFFFFFFull;
  EXPECT_EQ(ISqrt(big), 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(ISqrt(big - 1), 0xFFFFFFFFFFFFFFFEull);
  EXPECT_EQ(ISqrt(big + (static_cast<unsigned __int128>(0xFFFFFFFFFFFFFFFFull) << 1)), 0xFFFFFFFFFFFFFFFFull);
}

struct BandCase {
  BandValue kept;
  std::array<uint32_t, 4> changes;
  BandValue expected;
};

// The cases fit mean = (kept.mean + sum of changes) / 4 and deviation = ISqrt((kept.deviation +
// sum of (change - mean)^2) / 3) with integer division, saturated at kMax.
TEST(AudioBands, UpdateBandMeansAndDeviations) {
  const BandCase cases[] = {
      {{0, 0}, {8, 8, 8, 8}, {8, 0}},
      {{8, 0}, {8, 8, 8, 8}, {10, 2}},   // (4 * 2^2) / 3 = 5 -> 2
      {{10, 2}, {0, 4, 8, 12}, {8, 5}},  // (2 + 64 + 16 + 0 + 16) / 3 = 32 -> 5
      // Squares above 2^63: 3221225472^2 + 3 * 1073741823^2.
      {{0, 0}, {kMaxChange, 0, 0, 0}, {1073741823, 2147483647}},
      // Mean 3758096383 and deviation 2235171846 do not fit: saturated.
      {{kMax, kMax}, {kMaxChange, kMaxChange, kMaxChange, 0}, {kMax, kMax}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpdateBand(c.kept, c.changes), c.expected)
        << "kept " << c.kept.mean << "/" << c.kept.deviation << " changes " << c.changes[0];
  }
}

// Band b averages changes 5b to 5b + 3 and ignores 5b + 4, so the 1000000 values must not move any
// mean.
TEST(AudioBands, BandsTakeFourChangesAndSkipTheFifth) {
  std::array<uint32_t, kAudioLevelCount> changes{};
  for (size_t k = 0; k < kAudioLevelCount; ++k) changes[k] = 100;
  for (size_t b = 0; b < kKeyboardBands; ++b) changes[5 * b + 4] = 1000000;  // skipped ones
  changes[5 * 24 + 3] = 500;                                                 // last keyboard band
  std::array<BandValue, kKeyboardBands> bands{};
  UpdateBands(bands, changes);
  for (size_t b = 0; b < 24; ++b) EXPECT_EQ(bands[b].mean, 100) << b;
  EXPECT_EQ(bands[24].mean, 200);  // (100 * 3 + 500) / 4
  EXPECT_EQ(bands[24].deviation, 200);  // (3 * 100^2 + 300^2) / 3 = 40000
}

// Each change is the absolute distance as uint32, so kMin to kMax gives 2^32 - 1 without signed
// overflow; the previous frame is then replaced by the new one.
TEST(AudioBands, ChangesAreDistancesFromTheLastFrame) {
  std::array<int32_t, kAudioLevelCount> before{};
  before[0] = 5;
  before[1] = kMin;
  AudioLevelFrame now{};
  now[0] = -3;
  now[1] = kMax;
  now[2] = 7;
  std::array<uint32_t, kAudioLevelCount> changes{};
  TakeLevelChanges(before, now, changes);
  EXPECT_EQ(changes[0], 8u);
  EXPECT_EQ(changes[1], kMaxChange);
  EXPECT_EQ(changes[2], 7u);
  EXPECT_EQ(changes[3], 0u);
  EXPECT_EQ(before, now);
}

// Bands update on every frame, but means go out only on every third; the fourth call gives none
// again, so the count restarts after each output.
TEST(AudioBands, KeyboardMeansGoOutEveryThirdFrame) {
  AudioBandState state;
  const AudioLevelFrame frames[] = {FirstFour(8), FirstFour(0), FirstFour(8)};
  std::vector<std::optional<std::array<int32_t, kKeyboardBands>>> out;
  for (const auto& f : frames) out.push_back(state.Process(f, true, false).keyboardMeans);
  EXPECT_FALSE(out[0].has_value());
  EXPECT_FALSE(out[1].has_value());
  ASSERT_TRUE(out[2].has_value());
  EXPECT_EQ((*out[2])[0], 10);  // 8, then (8 + 32) / 4, then (10 + 32) / 4
  EXPECT_EQ((*out[2])[1], 0);
  EXPECT_FALSE(state.Process(FirstFour(8), true, false).keyboardMeans.has_value());
}

// The flags say whether a keyboard and a mouse are attached; the frame count runs regardless, so
// the third call still yields mouse means, all zero.
TEST(AudioBands, MouseBandsOnlyWhileAMouseIsAttached) {
  AudioBandState state;
  AudioBandOutput out;
  for (int i = 0; i < 3; ++i) out = state.Process(FirstFour(i % 2 ? 0 : 40), false, false);
  // Counters run without devices; the bands stay as they were.
  ASSERT_TRUE(out.mouseMeans.has_value());
  EXPECT_EQ((*out.mouseMeans)[0], 0);
  EXPECT_EQ(state.KeyboardBands()[0], BandValue{});
  // The level history kept running without devices: the baseline here is the last frame of the
  // first loop, level 40.
  for (int i = 0; i < 3; ++i) out = state.Process(FirstFour(i % 2 ? 0 : 40), false, true);
  ASSERT_TRUE(out.mouseMeans.has_value());
  // Levels 40, 0, 40 after a frame of 40: changes 0, 40, 40; means 0, 40, 50.
  EXPECT_EQ((*out.mouseMeans)[0], 50);
  EXPECT_EQ(state.KeyboardBands()[0], BandValue{});
}

// Each frame after the first changes every level by 2^32 - 1; twelve frames give four outputs, and
// every mean must stay clamped at kMax with a deviation that never wraps negative.
TEST(AudioBands, ExtremeLevelsAlternatingStaySaturated) {
  AudioBandState state;
  AudioLevelFrame low{};
  AudioLevelFrame high{};
  low.fill(kMin);
  high.fill(kMax);
  AudioBandOutput out;
  for (int i = 0; i < 12; ++i) out = state.Process(i % 2 ? high : low, true, true);
  ASSERT_TRUE(out.keyboardMeans.has_value());
  for (int32_t m : *out.keyboardMeans) EXPECT_EQ(m, kMax);
  for (const auto& b : state.MouseBands()) {
    EXPECT_EQ(b.mean, kMax);
    EXPECT_GE(b.deviation, 0);
  }
}

TEST(AudioBands, FrameFromMessageBytes) {
  // Each level is four little-endian bytes: 01 02 00 00 gives 0x0201 and four FF bytes give -1.
  std::vector<uint8_t> bytes(kAudioLevelFrameBytes + 8, 0);
  bytes[0] = 0x01;
  bytes[1] = 0x02;
  bytes[4] = 0xFF;
  bytes[5] = 0xFF;
  bytes[6] = 0xFF;
  bytes[7] = 0xFF;
  bytes[kAudioLevelFrameBytes - 4] = 9;
  bytes[kAudioLevelFrameBytes] = 77;  // beyond the frame: cut
  auto f = AudioLevelFrameFromBytes(bytes);
  EXPECT_EQ(f[0], 0x0201);
  EXPECT_EQ(f[1], -1);
  EXPECT_EQ(f[kAudioLevelCount - 1], 9);

  // Short data: the missing levels are 0, a partial level is dropped.
  f = AudioLevelFrameFromBytes(std::span<const uint8_t>(bytes.data(), 6));
  EXPECT_EQ(f[0], 0x0201);
  EXPECT_EQ(f[1], 0);
  EXPECT_EQ(AudioLevelFrameFromBytes({}), AudioLevelFrame{});
}

// Only the first six bytes are taken; shorter data is padded with zeros.
TEST(AudioBands, SixBytesForTheKeyboard) {
  const std::vector<uint8_t> data{1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(AudioBytesFromData(data), (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(AudioBytesFromData(std::span<const uint8_t>(data.data(), 2)), (std::array<uint8_t, 6>{1, 2, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace light_sync
