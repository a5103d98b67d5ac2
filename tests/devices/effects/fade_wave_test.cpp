// The fade ladder per mode, the wave cells and the effect buffers.

#include <gtest/gtest.h>

#include <vector>

#include "devices/effects/preview_effects.h"

namespace effects {
namespace {

// Fades LED 5 from 255 until it is dark and lists every level on the way.
std::vector<int> Ladder(uint8_t mode) {
  // LED 5 starts at full level. The 300-entry cap ends the loop if a mode never reaches 0.
  PreviewState s;
  s.fade[5] = 255;
  std::vector<int> levels{255};
  while (s.fade[5] != 0 && levels.size() < 300) {
    FadeLed(s, 5, mode);
    levels.push_back(s.fade[5]);
  }
  return levels;
}

// Mode 0 falls by 40 down to 95, by 30 to 35, by 15 to 20, by 8 to 12, then by 1 to 0.
TEST(FadeLed, LadderOfMode0) {
  EXPECT_EQ(Ladder(0), (std::vector<int>{255, 215, 175, 135, 95, 65, 35, 20, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3,
                                         2, 1, 0}));
}

// Every other mode shares one ladder: it falls by 40 and 30 as mode 0 does, then by 10 from 35, by
// 8 to 9, then by 1.
TEST(FadeLed, LadderOfOtherModes) {
  const std::vector<int> expected{255, 215, 175, 135, 95, 65, 35, 25, 17, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  for (uint8_t mode : {1, 8, 21, 30, 255}) EXPECT_EQ(Ladder(mode), expected) << int{mode};
}

// Mode 29 falls by 45 from 255 to 5, then by 1.
TEST(FadeLed, LadderOfTheAudioMode) {
  EXPECT_EQ(Ladder(29), (std::vector<int>{255, 210, 165, 120, 75, 40, 5, 4, 3, 2, 1, 0}));
}

struct RungCase {
  uint8_t mode;
  uint8_t from;
  uint8_t to;
};

// Levels off the ladder show where the rung size changes. For mode 0, 128 falls by 40 to 88 while
// 127 falls by 30 to 97, and 16 falls by only 1.
TEST(FadeLed, SingleRungsIncludingLevelsOffTheLadder) {
  const RungCase cases[] = {
      {0, 128, 88},  {0, 127, 97},  {0, 64, 34}, {0, 63, 48}, {0, 32, 17}, {0, 17, 9}, {0, 16, 15}, {0, 0, 0},
      {1, 63, 53},   {1, 32, 22},   {1, 16, 15}, {1, 0, 0},
      {29, 144, 99}, {29, 48, 3},   {29, 80, 35}, {29, 64, 29}, {29, 15, 14}, {29, 0, 0},
      // Rungs that would go below 0 stop at 0 instead of wrapping to a bright level.
      {29, 16, 0},   {29, 20, 0},   {29, 31, 0},  {29, 33, 0},  {29, 34, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FadeStep(c.from, c.mode), c.to) << "mode " << int{c.mode} << " from " << int{c.from};
  }
}

// Index 169 is still faded (200 to 160). Indexes 170 and `size_t(-1)` change nothing, and the loop
// shows the other levels stayed at 200.
TEST(FadeLed, IndexBeyondTheFadeLevelsIsIgnored) {
  PreviewState s;
  s.fade.fill(200);
  FadeLed(s, 169, 0);
  EXPECT_EQ(s.fade[169], 160);
  FadeLed(s, 170, 0);
  FadeLed(s, static_cast<size_t>(-1), 0);
  for (size_t i = 0; i < 169; ++i) EXPECT_EQ(s.fade[i], 200) << i;
}

// A non-zero wave cell sets its LED to 255, and a zero cell leaves the LED as it was (`fade[1]`
// keeps 7). By default only cells 0 to 8 are read, so cell 9 needs a count of 13, and a count of
// 500 stops at cell 22.
TEST(LightWaveLeds, SetCellsLightTheFirstNineLeds) {
  PreviewState s;
  s.wave[0] = 1;
  s.wave[8] = 0x40;
  s.wave[9] = 1;
  s.fade[1] = 7;
  LightWaveLeds(s);
  EXPECT_EQ(s.fade[0], 255);
  EXPECT_EQ(s.fade[1], 7);
  EXPECT_EQ(s.fade[8], 255);
  EXPECT_EQ(s.fade[9], 0);
  LightWaveLeds(s, 13);
  EXPECT_EQ(s.fade[9], 255);
  s.wave[22] = 1;
  LightWaveLeds(s, 500);  // never past the 23 cells
  EXPECT_EQ(s.fade[22], 255);
  EXPECT_EQ(s.fade[23], 0);
}

// This builds a full cell array that is zero except at the listed indexes.
std::array<uint8_t, kWaveCellCount> Cells(std::initializer_list<std::pair<size_t, uint8_t>> set) {
  std::array<uint8_t, kWaveCellCount> cells{};
  for (auto [i, v] : set) cells[i] = v;
  return cells;
}

// Direction 0 shifts every cell one place down and moves cell 0 to the last cell, 22.
TEST(RotateWave, Direction0MovesCellsTowardsTheStart) {
  PreviewState s;
  s.wave = Cells({{0, 1}, {1, 2}, {22, 9}});
  RotateWave(s, 0);
  EXPECT_EQ(s.wave, Cells({{0, 2}, {21, 9}, {22, 1}}));
}

// Any direction other than 0, including -1, shifts up and moves the last cell to cell 0.
TEST(RotateWave, OtherDirectionsMoveCellsTowardsTheEnd) {
  for (int direction : {1, 7, -1}) {
    PreviewState s;
    s.wave = Cells({{0, 1}, {1, 2}, {22, 9}});
    RotateWave(s, direction);
    EXPECT_EQ(s.wave, Cells({{0, 9}, {1, 1}, {2, 2}})) << direction;
  }
}

// With a count of 8, only cells 0 to 7 turn and cell 8 keeps 5. Turning back the other way
// restores the start.
TEST(RotateWave, OnlyTheFirstCellsWhenAsked) {
  PreviewState s;
  s.wave = Cells({{0, 1}, {7, 8}, {8, 5}});
  RotateWave(s, 0, 8);
  EXPECT_EQ(s.wave, Cells({{6, 8}, {7, 1}, {8, 5}}));
  RotateWave(s, 1, 8);
  EXPECT_EQ(s.wave, Cells({{0, 1}, {7, 8}, {8, 5}}));
}

// 23 turns, one per cell, bring every cell back to its place.
TEST(RotateWave, AFullTurnBringsTheCellsBack) {
  PreviewState s;
  for (size_t i = 0; i < kWaveCellCount; ++i) s.wave[i] = static_cast<uint8_t>(i * 3 + 1);
  const auto start = s.wave;
  for (size_t i = 0; i < kWaveCellCount; ++i) RotateWave(s, 0);
  EXPECT_EQ(s.wave, start);
}

TEST(ResetEffectBuffers, ZeroesFadeLevelsAndWaveCellsOnly) {
  PreviewState s;
  s.fade.fill(9);
  s.wave.fill(3);
  s.step = 5;
  s.colorIndex = 6;
  ResetEffectBuffers(s);
  for (uint8_t v : s.fade) EXPECT_EQ(v, 0);
  for (uint8_t v : s.wave) EXPECT_EQ(v, 0);
  // `step` and `colorIndex` keep their values, so resetting the buffers does not restart an
  // effect's position.
  EXPECT_EQ(s.step, 5);
  EXPECT_EQ(s.colorIndex, 6);
}

}  // namespace
}  // namespace effects
