// Invariants and hand-checked entries of the keyboard's effect tables.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "config_store/device_folders.h"
#include "config_store/json_file_util.h"
#include "config_store/light_name_lists.h"
#include "devices/keyboard/engine/keyboard_engine.h"

namespace keyboard::engine {
namespace {

// Matrix cells are {row, column}: LED 0 sits in row 0, column 2, and LED 51 in row 2, column 10,
// the cell that ripples start from. The set catches any LED placed twice. kNoLed marks empty cells
// and is skipped.
TEST(KeyboardEffectTables, MatrixPlacesEachLedOnceAndRowsAreAsGiven) {
  std::set<int> seen;
  for (const auto& row : kLedMatrix) {
    for (uint8_t led : row) {
      if (led == kNoLed) continue;
      EXPECT_LT(led, kLedCount);
      EXPECT_TRUE(seen.insert(led).second) << "LED " << int{led} << " twice";
    }
  }
  // The 132 placed LEDs are exactly 0-131, as the next loop checks. LEDs 132-169 exist in the
  // frame but have no cell, and both -1 and 170 return none.
  EXPECT_EQ(PlacedLedCount(), 132);
  // Every LED 0-131 has a cell, none of 132-169 has.
  for (int led = 0; led < 170; ++led) EXPECT_EQ(CellOfLed(led).has_value(), led < 132) << led;
  struct Case {
    int led;
    MatrixCell cell;
  };
  const Case cases[] = {{0, {0, 2}}, {18, {0, 7}}, {120, {1, 0}}, {101, {1, 15}}, {16, {2, 22}},
                        {62, {3, 13}}, {119, {3, 22}}, {102, {4, 2}}, {125, {5, 11}}, {131, {5, 22}},
                        {51, {2, 10}}, {52, {2, 11}}, {124, {5, 0}}, {72, {3, 10}}};
  for (const Case& c : cases) EXPECT_EQ(CellOfLed(c.led), c.cell) << c.led;
  EXPECT_FALSE(CellOfLed(-1));
  EXPECT_FALSE(CellOfLed(170));
}

// The curve rises strictly over entries 0-24 to its peak of 255 and never rises again over entries
// 25-87. From 88 up to 191 it is 0, so any phase past 87 draws nothing.
TEST(KeyboardEffectTables, FlashCurveRisesToEntry24AndIsDarkFrom88) {
  EXPECT_EQ(kFlashCurve[0], 0);
  EXPECT_EQ(kFlashCurve[1], 4);
  EXPECT_EQ(kFlashCurve[9], 84);
  EXPECT_EQ(kFlashCurve[22], 220);
  EXPECT_EQ(kFlashCurve[24], 255);
  EXPECT_EQ(kFlashCurve[25], 248);
  EXPECT_EQ(kFlashCurve[34], 188);
  EXPECT_EQ(kFlashCurve[80], 7);
  EXPECT_EQ(kFlashCurve[85], 2);
  EXPECT_EQ(kFlashCurve[86], 2);
  EXPECT_EQ(kFlashCurve[87], 1);
  for (size_t i = 1; i <= 24; ++i) EXPECT_LT(kFlashCurve[i - 1], kFlashCurve[i]) << i;
  for (size_t i = 25; i < 88; ++i) EXPECT_LE(kFlashCurve[i], kFlashCurve[i - 1]) << i;
  for (size_t i = 88; i < 192; ++i) EXPECT_EQ(kFlashCurve[i], 0) << i;
}

// The snake holds 107 distinct LEDs, and kSnakePosition is its inverse; each case checks both
// directions. Read from the pairs, positions 0-15 run from LED 15 down to LED 0, then positions
// 16-20 climb through 21, 42, 63, 84 and 105.
TEST(KeyboardEffectTables, SnakeOrderRunsAndPositions) {
  ASSERT_EQ(kSnakeOrder.size(), 107u);
  std::set<int> seen(kSnakeOrder.begin(), kSnakeOrder.end());
  EXPECT_EQ(seen.size(), 107u) << "a LED twice on the snake";
  EXPECT_LT(*seen.rbegin(), 170);
  // Boundaries of every run, written out from the run list.
  const std::pair<size_t, int> cases[] = {
      {0, 15},  {15, 0},  {16, 21}, {17, 42}, {18, 63}, {19, 84}, {20, 105}, {24, 109}, {25, 125},
      {26, 110}, {35, 119}, {36, 41}, {55, 22}, {56, 43}, {57, 64}, {58, 102}, {59, 85}, {73, 99},
      {74, 78}, {75, 61}, {92, 44}, {93, 65}, {102, 74}, {103, 62}, {104, 75}, {106, 77}};
  for (auto [n, led] : cases) {
    EXPECT_EQ(kSnakeOrder[n], led) << n;
    EXPECT_EQ(kSnakePosition[static_cast<size_t>(led)], n) << led;
  }
  // These LEDs are off the snake, including 16-20 and LED 169, which has no matrix cell, so their
  // position is kNoLed.
  for (int led : {16, 17, 18, 19, 20, 100, 101, 103, 104, 120, 124, 126, 131, 169}) {
    EXPECT_EQ(kSnakePosition[static_cast<size_t>(led)], kNoLed) << led;
  }
}

// Positions 0-169 map either to a LED or to 170, as at 66, 80, 110 and 125, where the fill tests
// see a dark step. Positions 126-169 all map to LED 0, which the backward fill test counts as 44
// lights.
TEST(KeyboardEffectTables, FillOrderPositions) {
  const std::pair<size_t, int> cases[] = {
      {0, 0},    {15, 15},  {16, 17},  {19, 20},  {20, 41},  {40, 21},   {41, 42},  {60, 61},
      {61, 119}, {62, 78},  {65, 75},  {66, 170}, {67, 74},  {78, 63},   {79, 84},  {80, 170},
      {81, 85},  {95, 99},  {96, 118}, {109, 105}, {110, 170}, {125, 170}, {126, 0}, {169, 0}};
  for (auto [position, led] : cases) EXPECT_EQ(kFillOrder[position], led) << position;
  for (uint8_t led : kFillOrder) EXPECT_LE(led, kNoLed);
}

// Each column lists 7 LEDs, with 170 filling places that have no LED. The snake flash reads the
// phase table at 6 × column + entry, so column 22, entry 6 reaches index 138 and the table needs
// 139 entries. Every phase stays at or below 192.
TEST(KeyboardEffectTables, ColumnAndPhaseTables) {
  EXPECT_EQ(kColumnTable[0], (std::array<uint8_t, 7>{170, 170, 170, 170, 170, 170, 105}));
  EXPECT_EQ(kColumnTable[1], (std::array<uint8_t, 7>{170, 170, 21, 42, 63, 84, 106}));
  EXPECT_EQ(kColumnTable[12], (std::array<uint8_t, 7>{170, 9, 32, 53, 74, 170, 111}));
  EXPECT_EQ(kColumnTable[20], (std::array<uint8_t, 7>{125, 18, 39, 60, 77, 98, 116}));
  EXPECT_EQ(kColumnTable[22], (std::array<uint8_t, 7>{170, 20, 41, 170, 119, 118, 170}));
  for (const auto& column : kColumnTable) {
    for (uint8_t led : column) EXPECT_LE(led, kNoLed);
  }
  ASSERT_EQ(kPhaseTable.size(), 139u);  // read up to 6 x 22 + 6
  const std::array<uint8_t, 24> given = {72, 52, 32, 12, 182, 162, 72, 52, 32, 12, 182, 162,
                                         120, 100, 80, 60, 40, 20, 92, 82, 72, 62, 52, 42};
  for (size_t i = 0; i < given.size(); ++i) EXPECT_EQ(kPhaseTable[i], given[i]) << i;
  for (uint8_t v : kPhaseTable) EXPECT_LE(v, 192);
}

// Ring sizes add up to 107, running from the single LED 51 at the centre to 3 LEDs in ring 11.
// Sweep rows may repeat a LED: row 16 holds 71 three times and 52 twice, so code walking them must
// not assume distinct entries.
TEST(KeyboardEffectTables, RingsSweepRowsAndPairs) {
  const std::array<int, 12> ringSizes = {1, 6, 10, 12, 12, 12, 10, 11, 10, 12, 8, 3};
  for (size_t k = 0; k < kRingCount; ++k) {
    EXPECT_EQ(kRings[k].count, ringSizes[k]) << k;
    for (uint8_t led : kRings[k]) EXPECT_LT(led, kLedCount);
  }
  EXPECT_EQ(std::vector<uint8_t>(kRings[0].begin(), kRings[0].end()), std::vector<uint8_t>{51});
  EXPECT_EQ(std::vector<uint8_t>(kRings[11].begin(), kRings[11].end()), (std::vector<uint8_t>{118, 119, 41}));
  EXPECT_EQ(kRings[5].leds[11], 125);

  const std::array<int, 20> rowSizes = {2, 2, 2, 4, 4, 4, 6, 6, 6, 6, 5, 6, 6, 6, 6, 6, 6, 5, 2, 2};
  for (size_t r = 0; r < kSweepRowCount; ++r) {
    EXPECT_EQ(kSweepRows[r].count, rowSizes[r]) << r;
    for (uint8_t led : kSweepRows[r]) EXPECT_LT(led, kLedCount);
  }
  EXPECT_EQ(std::vector<uint8_t>(kSweepRows[16].begin(), kSweepRows[16].end()),
            (std::vector<uint8_t>{71, 33, 71, 52, 52, 71}));
  EXPECT_EQ(kPairs[0], (std::array<uint8_t, 2>{30, 94}));
  EXPECT_EQ(kPairs[4], (std::array<uint8_t, 2>{54, 50}));
  EXPECT_EQ(kPairs[15], (std::array<uint8_t, 2>{72, 53}));
}

// Each of the kPathLength steps lights 1 to 12 LEDs. Step 2 is matrix column 0, LEDs 120-124. The
// same LED can appear in steps far apart, as 51 does in steps 0, 1, 50 and 51.
TEST(KeyboardEffectTables, PathStepsGivenAndShape) {
  auto step = [](size_t s) { return std::vector<uint8_t>(kPath[s].begin(), kPath[s].end()); };
  EXPECT_EQ(step(0), (std::vector<uint8_t>{25, 26, 50, 51}));
  EXPECT_EQ(step(1), (std::vector<uint8_t>{0, 26, 27, 50, 51}));
  EXPECT_EQ(step(25), (std::vector<uint8_t>{119, 61, 60, 59, 58, 57, 56, 62, 54, 53, 52}));
  EXPECT_EQ(step(50), (std::vector<uint8_t>{121, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51}));
  EXPECT_EQ(step(51), (std::vector<uint8_t>{51, 21, 22, 23, 24, 48, 49, 50, 120}));
  EXPECT_EQ(step(2), (std::vector<uint8_t>{120, 121, 122, 123, 124}));  // matrix column 0
  for (size_t s = 0; s < kPathLength; ++s) {
    EXPECT_GE(kPath[s].count, 1) << s;
    EXPECT_LE(kPath[s].count, 12) << s;
    for (uint8_t led : kPath[s]) EXPECT_LT(led, kLedCount) << s;
  }
}

// Entries are positions on the snake, and a value at or past kSnakeLength has no LED. The sparkle
// step test relies on entry 4 being such a position (108).
TEST(KeyboardEffectTables, SparklePositionsAreSnakePositionsUpTo110) {
  ASSERT_EQ(kSparklePositions.size(), 104u);
  int pastSnake = 0;
  for (uint8_t p : kSparklePositions) {
    EXPECT_LE(p, 110);
    pastSnake += p >= kSnakeLength ? 1 : 0;
  }
  EXPECT_GT(pastSnake, 0) << "the list should show that a position past the snake lights nothing";
}

// Reads the light-names file at its default path and takes the keyboard row's mode codes. The test
// stops if the file does not parse, and each code must match kDefaultModeMap at the same index.
TEST(KeyboardEffectTables, DefaultModeMapIsTheShippedKeyboardRow) {
  config_store::JsonFileUtil files;
  const Json::Value doc = files.ParseJsonFile(config_store::DefaultLightNamesPath());
  ASSERT_FALSE(doc.isNull());
  const config_store::DefaultLightModes modes =
      config_store::ReadDefaultLightModes(doc, config_store::kKeyboardLightRow);
  ASSERT_EQ(modes.codes.size(), kDefaultModeMap.size());
  for (size_t i = 0; i < kDefaultModeMap.size(); ++i) EXPECT_EQ(modes.codes[i], kDefaultModeMap[i]) << i;
}

// DeviceCodeForMode indexes the map by mode and falls back to its first code for any mode out of
// range, negative or large; an empty map gives 0. ModeForDeviceCode is the reverse look-up and has
// no answer for a code not in the map. ClampSetting pins settings into 0-4.
TEST(KeyboardEffectTables, ModeMapLookUps) {
  const std::vector<int> map = {7, 1, 2, 29, 30};
  struct Case {
    int mode;
    int code;
  };
  const Case cases[] = {{0, 7}, {3, 29}, {4, 30}, {5, 7}, {31, 7}, {-1, 7}, {1000, 7}};
  for (const Case& c : cases) EXPECT_EQ(DeviceCodeForMode(map, c.mode), c.code) << c.mode;
  EXPECT_EQ(DeviceCodeForMode({}, 3), 0);
  EXPECT_EQ(ModeForDeviceCode(map, 29), 3);
  EXPECT_EQ(ModeForDeviceCode(map, 0xFE), std::nullopt);
  EXPECT_EQ(ClampSetting(0), 0);
  EXPECT_EQ(ClampSetting(4), 4);
  EXPECT_EQ(ClampSetting(5), 4);
  EXPECT_EQ(ClampSetting(255), 4);
  EXPECT_EQ(ClampSetting(-3), 0);
}

TEST(KeyboardEffectTables, FadeLadderTablesHoldOneRungPerLevel) {
  struct Case {
    uint8_t mode, from, to;
  };
  // Traces of the common ladder: 100 has bit 6 (64) set and loses 30, 40 has bit 5 (32) and loses
  // 10, 17 loses 8 and becomes 9, and 16 loses 1. On the audio ladder, 112 has bit 4 set and loses
  // 45, while 96 has bits 5 and 6 but neither 4 nor 7 and loses 35.
  const Case cases[] = {
      // the ladder of most modes: -40 from 128, -30 with bit 6, -10 with bit 5, -8 above 16, then -1
      {8, 255, 215}, {8, 128, 88}, {8, 100, 70}, {8, 40, 30}, {8, 17, 9}, {8, 16, 15}, {8, 1, 0}, {8, 0, 0},
      {21, 200, 160},
      // mode 0: -15 with bit 5
      {0, 40, 25}, {0, 200, 160},
      // the audio ladder: -45 with bits 7 or 4 (not below 0), -35 with bits 4-6, -5 above 16
      {29, 144, 99}, {29, 112, 67}, {29, 96, 61}, {29, 16, 0}, {29, 8, 7},
      // a mode value no step uses: the common ladder
      {200, 40, 30}, {200, 255, 215},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FadeLadderOf(c.mode)[c.from], c.to) << int(c.mode) << " " << int(c.from);
  }
  // For modes 0, 8, 29 and 30 the precomputed ladder must equal FadeStep at every value from 0 to
  // 255, so changing one without the other fails here.
  for (uint8_t mode : {uint8_t{0}, uint8_t{8}, uint8_t{29}, uint8_t{30}}) {
    for (int v = 0; v < 256; ++v) {
      EXPECT_EQ(FadeLadderOf(mode)[static_cast<size_t>(v)], effects::FadeStep(static_cast<uint8_t>(v), mode)) << v;
    }
  }
}

}  // namespace
}  // namespace keyboard::engine
