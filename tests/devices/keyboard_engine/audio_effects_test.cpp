// Mode 29's visualisations, the beat and the audio inputs, with levels and
// colours worked out by hand.

#include <gtest/gtest.h>

#include <climits>

#include "devices/keyboard/engine/keyboard_engine.h"
#include "engine_test_util.h"

namespace keyboard::engine {
namespace {

using effects::LedEntry;
using testing::E;
using testing::Engine;

// These match the colour bytes AudioEngine passes: (0, 0, 50) is the background and (200, 0, 0)
// the bar colour, both at brightness 255 because the mode starts at level 4.
constexpr LedEntry kFg = {200, 0, 0, 255};
constexpr LedEntry kBg = {0, 0, 50, 255};

// The nine-byte setting carries the visualisation first and the multicolour flag eighth. The audio
// light is set on k before Start, so InitialiseMode already sees it.
Engine AudioEngine(uint8_t visualisation, bool multicolour = false) {
  Engine e;
  e.k.audio = AudioLight::FromSetting({visualisation, 0, 0, 50, 200, 0, 0, uint8_t(multicolour ? 1 : 0), 0});
  e.Start(kModeAudio, 4);
  return e;
}

// Bands left out stay 0, so every call sends a full array and each band not named reads as
// silence.
void Levels(Engine& e, std::initializer_list<std::pair<size_t, int32_t>> bands) {
  std::array<int32_t, kBandCount> levels{};
  for (auto [band, level] : bands) levels[band] = level;
  ReceiveAudioLevels(e.s, e.k, levels);
}

// The expected values fit value = 600 - 3 × level / 10, with the division truncating toward zero.
// For example, 1667 gives 600 - 500 = 100 and -5 gives 600 - (-1) = 601. Because 3 × INT32_MAX
// does not fit an int32, the two extreme cases check that the arithmetic is done wider. For bars
// of 6, negatives give no cells and 2200 or more fill all six.
TEST(KeyboardAudio, LevelArithmeticWithoutOverflow) {
  struct Case {
    int64_t level;
    int64_t value;
    int cellsOf6;
  };
  const Case cases[] = {
      {0, 600, 0},
      {2000, 0, 5},
      {1000, 300, 2},
      {1667, 100, 4},
      {2200, -60, 6},
      {-5, 601, 0},
      {INT32_MAX, -644244494, 6},
      {INT32_MIN, 644245694, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AudioValue(c.level), c.value) << c.level;
    EXPECT_EQ(BarCells(c.level, 6), c.cellsOf6) << c.level;
  }
  // 20 of 23 is the bar length that the wide and narrow row visualisations are expected to show
  // below.
  EXPECT_EQ(BarCells(2000, 23), 20);
  EXPECT_EQ(BarCells(2000, 12), 10);
  EXPECT_EQ(BarCells(2000, 0), 0);
}

// Visualisation 0 gives each band a column of six cells filled from the bottom. Band 2 at 2000
// fills five cells (BarCells(2000, 6) is 5), so only the top cell, LED 0, is left as background.
TEST(KeyboardAudio, VerticalBarsLevel0NoBarAnd2000FiveCells) {
  Engine e = AudioEngine(0);
  Levels(e, {{2, 2000}});
  e.Step();
  // Column 2 from the top: LEDs 0, 22, 43, 64, 102, 106.
  EXPECT_EQ(e.frame[0], kBg);
  for (size_t led : {22, 43, 64, 102, 106}) EXPECT_EQ(e.frame[led], kFg) << led;
  // Column 0 (band 0, level 0): LEDs 120-124 show the background.
  for (size_t led : {120, 121, 122, 123, 124}) EXPECT_EQ(e.frame[led], kBg) << led;
  EXPECT_EQ(e.frame[1], kBg);  // column 3
  EXPECT_EQ(e.k.receivedLevels[2], 0) << "the step takes the levels";

  // No new levels: the bar empties from its top. LED 22 fades 255 -> 210;
  // LED 43 below it keeps 255 (the cell above is still bright).
  e.Step();
  // The brightness shown sits one below the fade value: a fade of 210 shows as 209, and 255 shows
  // as 254.
  EXPECT_EQ(e.frame[22], E(200, 0, 0, 209));
  EXPECT_EQ(e.frame[43], E(200, 0, 0, 254));
}

TEST(KeyboardAudio, VerticalBarsMulticolourHuePerColumn) {
  Engine e = AudioEngine(0, true);
  // Only band 0 is loud, so the check is on LED 124, the bottom cell of column 0.
  Levels(e, {{0, 2000}});
  e.Step();
  // A = 1; column 0 takes hue 1 + 10 = 11: (255, R11, 0).
  EXPECT_EQ(e.frame[124], E(255, 44, 0, 255));
}

// Levels are sent before every step because the step takes them (receivedLevels drops to 0, as
// checked above). For the first 32 steps column 0 shows the silent band 0 while band 1 lights
// column 1. The 33rd step moves column 0 on to band 1.
TEST(KeyboardAudio, MovingBandAssignment) {
  Engine e = AudioEngine(4);
  for (int t = 0; t < 32; ++t) {
    Levels(e, {{1, 2000}});
    e.Step();
    ASSERT_EQ(e.frame[124], kBg) << t;  // column 0 shows band 0
    ASSERT_EQ(e.frame[105], kFg) << t;  // column 1 shows band 1
  }
  Levels(e, {{1, 2000}});
  e.Step();
  EXPECT_EQ(e.frame[124], kFg) << "column 0 now shows band 1";
}

// Visualisation 1 splits row 0 into two bars: band 0 on the left over columns 0-8, and band 1 on
// the right from column 9.
TEST(KeyboardAudio, RowVisualisations) {
  Engine two = AudioEngine(1);
  Levels(two, {{0, 2000}});  // row 0, left bar: 8 of columns 0-8
  two.Step();
  EXPECT_EQ(two.frame[0], kFg);   // column 2
  EXPECT_EQ(two.frame[18], kFg);  // column 7
  EXPECT_EQ(two.frame[5], kBg);   // column 8, the far end
  EXPECT_EQ(two.frame[6], kBg);   // column 9: the right bar (band 1) is empty

  Engine wide = AudioEngine(5);
  Levels(wide, {{2, 2000}, {3, 2000}, {4, 2000}});  // row 1: bands 2-4, 20 of 23 from the left
  wide.Step();
  EXPECT_EQ(wide.frame[120], kFg);  // column 0
  // Column 19 is the 20th cell counted from column 0, so it is the last one lit.
  EXPECT_EQ(wide.frame[38], kFg);   // column 19
  EXPECT_EQ(wide.frame[39], kBg);   // column 20
  EXPECT_EQ(wide.frame[41], kBg);   // column 22

  Engine narrow = AudioEngine(6);
  Levels(narrow, {{2, 2000}, {3, 2000}});  // row 1: bands 2-3, 20 of 23 from the right
  narrow.Step();
  // Counted from the right, 20 cells run from column 22 down to column 3.
  EXPECT_EQ(narrow.frame[41], kFg);  // column 22
  EXPECT_EQ(narrow.frame[23], kFg);  // column 3
  EXPECT_EQ(narrow.frame[22], kBg);  // column 2
  EXPECT_EQ(narrow.frame[120], kBg);
}

// With every band at 2000 the mean is 2000, which lights rings 0 to 9 of the 12. Ring 0 is LED 51
// alone, and ring 11 holds LED 41.
TEST(KeyboardAudio, RingsAsFarAsTheMeanLevelReaches) {
  Engine e = AudioEngine(3);
  std::array<int32_t, kBandCount> all{};
  all.fill(2000);
  ReceiveAudioLevels(e.s, e.k, all);
  e.Step();
  EXPECT_EQ(e.frame[51], kFg);  // ring 0
  EXPECT_EQ(e.frame[39], kFg);  // ring 9
  EXPECT_EQ(e.frame[0], kBg);   // ring 10
  EXPECT_EQ(e.frame[41], kBg);  // ring 11
}

// Beats are summed as levels arrive, not when the mode steps. 25 + 25 + 21 = 71 reaches the
// trigger, so the sum goes back to 0. The ripple starts at LED 51 (row 2, column 10) as bit 0x04
// in column 10 of every lane.
TEST(KeyboardAudio, BeatSum71StartsARippleAtLed51) {
  Engine e = AudioEngine(2);
  std::array<int32_t, kBandCount> loud{};
  loud.fill(2000);  // v 0: 25 per call
  std::array<int32_t, kBandCount> lighter{};
  lighter.fill(1667);  // v 100: 25 - 4 = 21
  ReceiveAudioLevels(e.s, e.k, loud);
  ReceiveAudioLevels(e.s, e.k, loud);
  EXPECT_EQ(e.k.beatSum, 50);
  for (const Lane& lane : e.k.lanes) EXPECT_EQ(lane, Lane{});
  ReceiveAudioLevels(e.s, e.k, lighter);
  EXPECT_EQ(e.k.beatSum, 0) << "71 reached: the sum starts over";
  for (const Lane& lane : e.k.lanes) EXPECT_EQ(lane[10], 0x04) << "row 2, column 10: LED 51";

  // The ripple's first frame: LED 51 lit, fade 255 -> 210 (audio ladder).
  e.Step();
  EXPECT_EQ(e.frame[51], E(200, 0, 0, 209));
  EXPECT_EQ(e.frame[0], kBg);
}

// 25 + 25 + 20 = 70 stays one short of the trigger. A silent call has value 600 and adds 0, so the
// sum stays at 70 and no lane is set.
TEST(KeyboardAudio, BeatSum70DoesNotTrigger) {
  Engine e = AudioEngine(2);
  std::array<int32_t, kBandCount> loud{};
  loud.fill(2000);
  std::array<int32_t, kBandCount> mid{};
  mid.fill(1600);  // v 120: 25 - 5 = 20
  ReceiveAudioLevels(e.s, e.k, loud);
  ReceiveAudioLevels(e.s, e.k, loud);
  ReceiveAudioLevels(e.s, e.k, mid);
  EXPECT_EQ(e.k.beatSum, 70);
  ReceiveAudioLevels(e.s, e.k, std::array<int32_t, kBandCount>{});  // silence adds 0
  EXPECT_EQ(e.k.beatSum, 70);
  for (const Lane& lane : e.k.lanes) EXPECT_EQ(lane, Lane{});
}

// Five loud calls would add up to 125, yet the sum grows neither in visualisation 0 nor once the
// mode is static.
TEST(KeyboardAudio, BeatOnlyInRippleVisualisationAndWithExtremeLevels) {
  std::array<int32_t, kBandCount> loud{};
  loud.fill(2000);
  Engine bars = AudioEngine(0);
  for (int i = 0; i < 5; ++i) ReceiveAudioLevels(bars.s, bars.k, loud);
  EXPECT_EQ(bars.k.beatSum, 0);
  Engine other = AudioEngine(2);
  other.s.mode = kModeStatic;
  for (int i = 0; i < 5; ++i) ReceiveAudioLevels(other.s, other.k, loud);
  EXPECT_EQ(other.k.beatSum, 0);

  Engine low = AudioEngine(2);
  std::array<int32_t, kBandCount> minimum{};
  minimum.fill(INT32_MIN);  // v far above 600 counts as 500: 25 - 20 = 5
  ReceiveAudioLevels(low.s, low.k, minimum);
  EXPECT_EQ(low.k.beatSum, 5);
  // INT32_MAX gives a hugely negative value. One call is enough to pass 71, put the sum back to 0
  // and start the ripple at column 10.
  Engine high = AudioEngine(2);
  std::array<int32_t, kBandCount> maximum{};
  maximum.fill(INT32_MAX);
  ReceiveAudioLevels(high.s, high.k, maximum);
  EXPECT_EQ(high.k.beatSum, 0);
  EXPECT_EQ(high.k.lanes[0][10], 0x04) << "a huge level triggers at once";
}

// A short input sets the bands it has and zeroes the rest, overwriting the 9s planted here. A
// 40-value input is accepted, and band 24 reads 7.
TEST(KeyboardAudio, InputsShortAndLong) {
  Engine e = AudioEngine(0);
  const int32_t three[] = {1, 2, 3};
  e.k.receivedLevels.fill(9);
  ReceiveAudioLevels(e.s, e.k, three);
  EXPECT_EQ(e.k.receivedLevels[2], 3);
  EXPECT_EQ(e.k.receivedLevels[3], 0) << "missing levels are 0";
  std::vector<int32_t> many(40, 7);
  ReceiveAudioLevels(e.s, e.k, many);
  EXPECT_EQ(e.k.receivedLevels[24], 7);

  // Audio bytes behave differently: a two-byte input overwrites the first two of the six bytes and
  // leaves the other four as they were.
  const uint8_t two[] = {5, 6};
  e.k.audioBytes = {1, 1, 1, 1, 1, 1};
  ReceiveAudioBytes(e.k, two);
  EXPECT_EQ(e.k.audioBytes, (std::array<uint8_t, 6>{5, 6, 1, 1, 1, 1}));
}

}  // namespace
}  // namespace keyboard::engine
