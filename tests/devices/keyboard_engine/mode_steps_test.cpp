// The mode steps frame by frame. Expected colours are written out from the
// colour wheel (rising ramp R, falling ramp F), the curves and the tables.

#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "devices/keyboard/engine/keyboard_engine.h"
#include "engine_test_util.h"

namespace keyboard::engine {
namespace {

using effects::LedEntry;
using testing::E;
using testing::Engine;

// Hues are seeded by adding 33 per LED and taking 192 off only when the sum goes above 192. LED 5
// gets 165 + 33 - 192 = 6, while LED 63 gets 159 + 33 = 192, which is kept and drawn as hue 0.
TEST(KeyboardEngineInit, HueSeedAndStaticMulticolour) {
  Engine e;
  e.Start(kModeStatic, 4, true);
  EXPECT_EQ(e.k.hue[0], 33);
  EXPECT_EQ(e.k.hue[1], 66);
  EXPECT_EQ(e.k.hue[4], 165);
  EXPECT_EQ(e.k.hue[5], 6);
  EXPECT_EQ(e.k.hue[6], 39);
  EXPECT_EQ(e.k.hue[63], 192);
  e.Step();
  EXPECT_EQ(e.frame[63], E(255, 1, 0, 255));   // hue 192 shows hue 0
  EXPECT_EQ(e.frame[0], E(234, 255, 0, 255));  // hue 33: (F1, 255, 0)
  EXPECT_EQ(e.frame[5], E(255, 18, 0, 255));   // hue 6: (255, R6, 0)
}

// Each Start reinitialises the lanes. The fountain puts 0x40 in column 9 of all four lanes, and
// the snake ripple clears them before putting 0x01 in column 1.
TEST(KeyboardEngineInit, ModeSetUps) {
  Engine e;
  e.Start(kModeFountain);
  for (const Lane& lane : e.k.lanes) {
    EXPECT_EQ(lane[9], 0x40);
    EXPECT_EQ(lane[8], 0);
  }
  e.Start(kModeSnakeRipple);
  for (const Lane& lane : e.k.lanes) {
    EXPECT_EQ(lane[1], 0x01);
    EXPECT_EQ(lane[9], 0) << "the previous mode's lanes are cleared";
  }
  // The snake flash reads the phase table at 6 × column + entry and sets the hue to 7 × column.
  // LED 21, column 1 entry 2, takes index 8, giving fade 32 and hue 7.
  e.Start(kModeSnakeFlash);
  EXPECT_EQ(e.s.fade[105], 72);  // column 0, entry 6: phase 6
  EXPECT_EQ(e.k.hue[105], 0);
  EXPECT_EQ(e.s.fade[21], 32);  // column 1, entry 2: phase 8
  EXPECT_EQ(e.k.hue[21], 7);
  EXPECT_EQ(e.s.fade[0], 100);  // column 2, entry 1: phase 13
  EXPECT_EQ(e.k.hue[0], 14);
  // Each column's phases step down by 35 from its start. LED 21 is entry 2 of column 1, so it gets
  // that column's third value, 79.
  e.Start(kModeSnakePhaseFlash);
  // Column 0 from 192: 157, 122, 87, 52, 17, then 175 (raised), 140.
  EXPECT_EQ(e.k.phase[105], 140);
  // Column 1 from 184: 149, 114, 79, 44, 9, 167, 132.
  EXPECT_EQ(e.k.phase[21], 79);
  EXPECT_EQ(e.k.phase[42], 44);
  EXPECT_EQ(e.k.phase[63], 9);
  EXPECT_EQ(e.k.phase[84], 167);
  EXPECT_EQ(e.k.phase[106], 132);
  EXPECT_EQ(e.k.hue[84], 7);
}

// Every value planted here is zero again once Start switches to another mode.
TEST(KeyboardEngineInit, ResetClearsCountersBuffersAndAudio) {
  Engine e;
  e.Start(kModeAudio);
  e.s.step = 77;
  e.k.stepB = 5;
  e.k.showPhase = 3;
  e.k.laneCounter = 9;
  e.s.fade[3] = 200;
  e.k.keyState[3] = 1;
  e.k.lanes[2][4] = 0x10;
  e.k.receivedLevels[7] = 1234;
  e.k.levels[7] = 1234;
  e.k.beatSum = 60;
  e.Start(kModeStatic);
  EXPECT_EQ(e.s.step, 0);
  EXPECT_EQ(e.k.stepB, 0);
  EXPECT_EQ(e.k.showPhase, 0);
  EXPECT_EQ(e.k.laneCounter, 0);
  EXPECT_EQ(e.s.fade[3], 0);
  EXPECT_EQ(e.k.keyState[3], 0);
  EXPECT_EQ(e.k.lanes[2][4], 0);
  EXPECT_EQ(e.k.receivedLevels[7], 0);
  EXPECT_EQ(e.k.levels[7], 0);
  EXPECT_EQ(e.k.beatSum, 0);
}

// Modes 0, 19, 28, 31 and 200 write an all-zero entry to every LED, overwriting the 9s.
TEST(KeyboardEngineSteps, DarkModesTurnEveryLedOff) {
  for (uint8_t mode : {0, 19, 28, 31, 200}) {
    Engine e;
    e.Start(mode);
    std::fill(e.frame.begin(), e.frame.end(), E(9, 9, 9, 9));
    e.Step();
    for (size_t i = 0; i < kLedCount; ++i) ASSERT_EQ(e.frame[i], LedEntry{}) << "mode " << int{mode} << " LED " << i;
  }
}

// One hand-checked frame: the Start arguments, how many steps to run, and the LED entries expected
// afterwards.
struct FrameCase {
  const char* name;
  uint8_t mode;
  uint8_t level;
  bool multicolour;
  effects::Rgb colour;
  uint8_t direction;
  int steps;
  std::vector<std::pair<size_t, LedEntry>> expected;
};

// First frames (A counts 0 -> 1 on the first step going up, 0 -> 95 / 191 /
// 127 going down). LED 150 lies off the matrix and the snake: modes that draw
// only those leave it as it was (9, 9, 9, 9).
TEST(KeyboardEngineSteps, FirstFramesByHand) {
  // Breathing with one colour writes every LED, LED 150 included, while the multicolour version
  // leaves LED 150 untouched.
  const FrameCase cases[] = {
      {"columns multicolour", 1, 4, true, {}, 1, 1,
       {{120, E(255, 5, 0, 255)}, {0, E(255, 81, 0, 255)}, {41, E(213, 0, 255, 255)}, {150, E(9, 9, 9, 9)}}},
      {"columns single, level 2", 1, 2, false, {10, 20, 30}, 1, 1,
       {{120, E(10, 20, 30, 14)}, {21, E(10, 20, 30, 25)}}},
      {"columns single going down", 1, 4, false, {10, 20, 30}, 0, 1, {{120, E(10, 20, 30, 21)}}},
      {"flash columns single", 2, 4, false, {1, 2, 3}, 1, 1,
       {{120, E(1, 2, 3, 3)}, {1, E(1, 2, 3, 219)}, {150, E(9, 9, 9, 9)}}},
      {"flash columns multicolour", 2, 4, true, {}, 1, 1, {{120, E(255, 3, 0, 255)}, {1, E(255, 22, 0, 255)}}},
      {"snake multicolour", 3, 4, true, {}, 1, 1,
       {{15, E(255, 3, 0, 255)}, {14, E(255, 18, 0, 255)}, {77, E(109, 0, 255, 255)}, {16, E(9, 9, 9, 9)}}},
      {"snake single", 3, 4, false, {7, 7, 7}, 1, 1, {{15, E(7, 7, 7, 23)}, {14, E(7, 7, 7, 38)}}},
      {"colour cycle", 4, 3, false, {}, 1, 1, {{0, E(255, 3, 0, 195)}, {169, E(255, 3, 0, 195)}}},
      {"breathing single after 40 steps", 5, 4, false, {1, 2, 3}, 1, 40,
       {{0, E(1, 2, 3, 113)}, {150, E(1, 2, 3, 113)}}},
      {"breathing multicolour after 40 steps", 5, 4, true, {}, 1, 40,
       {{1, E(255, 129, 0, 113)}, {150, E(9, 9, 9, 9)}}},
      {"hue drift", 11, 4, false, {}, 1, 1, {{63, E(255, 1, 0, 255)}, {0, E(220, 255, 0, 255)}}},
      {"rows", 12, 4, false, {}, 1, 1,
       {{0, E(255, 5, 0, 255)}, {120, E(255, 188, 0, 255)}, {42, E(53, 255, 0, 255)}, {124, E(0, 12, 255, 255)},
        {150, E(9, 9, 9, 9)}}},
      {"snake flash single", 15, 4, false, {4, 5, 6}, 1, 1, {{21, E(4, 5, 6, 187)}, {105, E(4, 5, 6, 15)}}},
      {"snake flash multicolour", 15, 4, true, {}, 1, 1, {{21, E(255, 22, 0, 187)}}},
      {"rings", 18, 4, false, {}, 1, 1,
       {{51, E(255, 26, 0, 255)}, {30, E(255, 73, 0, 255)}, {41, E(0, 255, 129, 255)}, {150, E(9, 9, 9, 9)}}},
      {"second phase flash", 22, 4, false, {8, 8, 8}, 1, 1,
       {{21, E(8, 8, 8, 6)}, {63, E(8, 8, 8, 99)}, {84, E(8, 8, 8, 0)}}},
      {"path single", 24, 4, false, {10, 20, 30}, 1, 1,
       {{0, E(10, 20, 30, 249)}, {51, E(10, 20, 30, 249)}, {25, E(10, 20, 30, 0)}}},
  };
  // The frame is filled before Start and the steps, so a LED the mode never writes still reads (9,
  // 9, 9, 9).
  for (const FrameCase& c : cases) {
    Engine e;
    std::fill(e.frame.begin(), e.frame.end(), E(9, 9, 9, 9));
    e.Start(c.mode, c.level, c.multicolour, c.colour, c.direction);
    e.Steps(c.steps);
    for (const auto& [led, entry] : c.expected) EXPECT_EQ(e.frame[led], entry) << c.name << ", LED " << led;
  }
}

TEST(KeyboardEngineSteps, FixedHueFollowsTheZzccMode) {
  // zzccMode picks the hue: 1, 2 and 3 give wheel positions 25, 70 and 95, while 0 and the unknown
  // 9 both give 174. Level 3 gives brightness 195 on every LED.
  const std::pair<uint8_t, LedEntry> cases[] = {
      {1, E(255, 176, 0, 195)},  // wheel 25: (255, R25, 0)
      {2, E(0, 255, 18, 195)},   // wheel 70: (0, 255, R6)
      {3, E(0, 255, 255, 195)},  // wheel 95: (0, 255, R31)
      {0, E(255, 0, 85, 195)},   // wheel 174: (255, 0, F14)
      {9, E(255, 0, 85, 195)},
  };
  for (const auto& [zzcc, entry] : cases) {
    Engine e;
    e.k.zzccMode = zzcc;
    e.Start(kModeFixedHue, 3);
    e.Step();
    EXPECT_EQ(e.frame[0], entry) << int{zzcc};
    EXPECT_EQ(e.frame[169], entry) << int{zzcc};
  }
}

// Custom colours keep the colour each LED already has in the frame and only set the brightness for
// the level, 135 at level 2.
TEST(KeyboardEngineSteps, CustomColoursKeepColourTakeLevelAndHostColour) {
  Engine e;
  e.Start(kModeCustomColours, 2);
  std::fill(e.frame.begin(), e.frame.end(), E(5, 6, 7, 0));
  e.frame[3] = E(200, 0, 1, 255);
  e.Step();
  EXPECT_EQ(e.frame[0], E(5, 6, 7, 135));
  EXPECT_EQ(e.frame[3], E(200, 0, 1, 135));

  // Host colour paints every LED with the first three audio bytes. A seven-byte input is accepted.
  e.Start(kModeHostColour, 4);
  const uint8_t bytes[] = {255, 1, 0, 9, 9, 9, 9};
  ReceiveAudioBytes(e.k, bytes);
  e.Step();
  EXPECT_EQ(e.frame[0], E(255, 1, 0, 255));
  EXPECT_EQ(e.frame[169], E(255, 1, 0, 255));
}

// While held, a key gains 15 per step from 0, so within 21 steps it is clamped at 255. Once
// released it loses 5 per step, going from 255 to 250, and 50 more steps bring it to 0, where it
// stays.
TEST(KeyboardEngineSteps, KeyGlowRisesWhileHeldAndFallsAfter) {
  for (uint8_t mode : {kModeKeyGlow, kModeKeyGlow2}) {
    Engine e;
    e.Start(mode, 4, false, {1, 1, 1});
    SetKeyState(e.k, 40, true);
    e.Step();
    EXPECT_EQ(e.frame[40], E(1, 1, 1, 14));  // fade 15
    EXPECT_EQ(e.frame[41], E(1, 1, 1, 0));
    e.Steps(20);
    EXPECT_EQ(e.s.fade[40], 255) << "held at the top";
    SetKeyState(e.k, 40, false);
    e.Step();
    EXPECT_EQ(e.s.fade[40], 250);
    e.Steps(60);
    EXPECT_EQ(e.s.fade[40], 0) << "stops at 0";
  }
}

// Draws counts every Next call, including those past the script that return 0, so one sparkle step
// makes 11 draws.
TEST(KeyboardEngineSteps, SparkleLightsScriptedSnakePositions) {
  Engine e;
  // (position entry, hue) pairs; entry 4 is position 108, past the snake:
  // no hue is drawn for it. Entry 25 is position 0 (LED 15), entry 0
  // position 7 (LED 8).
  e.random = testing::ScriptedRandom({25, 100, 4, 0, 5, 0, 0, 0, 0, 0, 0});
  e.Start(kModeSparkle, 4, true);
  e.Step();
  EXPECT_EQ(e.random.Draws(), 11u);
  EXPECT_EQ(e.frame[15], E(0, 194, 255, 214));  // hue 100: (0, F4, 255); fade 255 -> 215
  EXPECT_EQ(e.frame[8], E(255, 1, 0, 214));     // hue 0
  EXPECT_EQ(e.frame[14].brightness, 0);
}

// Which LED a fill step lit: snake LEDs fade 254 -> 214 in the same step;
// the others keep 254 (the test clears them before each step).
int LitByFillStep(Engine& e) {
  for (size_t i = 0; i < kLedCount; ++i) {
    if (kSnakePosition[i] == kNoLed) e.s.fade[i] = 0;
  }
  e.Step();
  int lit = -1;
  for (size_t i = 0; i < kLedCount; ++i) {
    const bool snake = kSnakePosition[i] != kNoLed;
    if (e.s.fade[i] == (snake ? 214 : 254)) {
      EXPECT_EQ(lit, -1) << "two LEDs lit in one step";
      lit = static_cast<int>(i);
    }
  }
  return lit;
}

// Going forward, a cycle is 171 steps: positions 0-169, then one dark step, so step 171 starts
// again at LED 0.
TEST(KeyboardEngineSteps, FillForwardAndBackward) {
  Engine fwd;
  fwd.Start(kModeFill, 4, false, {1, 2, 3}, 1);
  std::vector<int> forward;
  for (int t = 0; t < 2 * 171; ++t) forward.push_back(LitByFillStep(fwd));
  EXPECT_EQ(forward[0], 0);    // position 0
  EXPECT_EQ(forward[1], 1);
  EXPECT_EQ(forward[16], 17);  // position 16
  EXPECT_EQ(forward[20], 41);
  EXPECT_EQ(forward[66], -1);  // a position without a LED
  EXPECT_EQ(forward[110], -1);
  EXPECT_EQ(forward[169], 0);  // position 169
  EXPECT_EQ(forward[170], -1) << "one dark step";
  EXPECT_EQ(forward[171], 0) << "then from position 0 again";
  Engine first;
  first.Start(kModeFill, 4, false, {1, 2, 3}, 1);
  first.Step();
  EXPECT_EQ(first.frame[0], E(1, 2, 3, 213));  // fade 254 -> 214

  // Going backward, a cycle is 170 steps: a dark step, then positions 169 down to 1. Step t shows
  // position 170 - t, so step 45 is position 125, which has no LED, and step 61 is position 109,
  // LED 105.
  Engine back;
  back.Start(kModeFill, 4, false, {1, 2, 3}, 0);
  std::vector<int> backward;
  for (int t = 0; t < 3 * 170; ++t) backward.push_back(LitByFillStep(back));
  EXPECT_EQ(backward[0], -1) << "backward starts with a dark step";
  EXPECT_EQ(backward[1], 0);  // position 169
  EXPECT_EQ(backward[45], -1);  // position 125: no LED
  EXPECT_EQ(backward[61], 105);  // position 109
  EXPECT_EQ(backward[168], 2);   // position 2
  EXPECT_EQ(backward[169], 1);   // position 1
  // ... and position 0 is never lit: after position 1 comes the dark step.
  for (size_t t = 0; t + 1 < backward.size(); ++t) {
    if (backward[t] == 1) {
      EXPECT_EQ(backward[t + 1], -1) << t;
    }
  }
  // Within one backward cycle LED 0 lights at positions 126-169, which is 44 steps; position 0
  // would have been a 45th.
  EXPECT_EQ(std::count(backward.begin(), backward.begin() + 170, 0), 44) << "only positions 126-169 light LED 0";
}

// Each step adds 3 to a LED's hue and holds it at 255: 250 goes to 253, then to 255 on the next
// step.
TEST(KeyboardEngineSteps, PathHueClimbsAndSettlesAt255) {
  Engine e;
  e.Start(kModePath, 4, true);
  e.Step();
  EXPECT_EQ(e.k.hue[0], 3) << "lit with hue 0, then + 3";
  e.Step();
  EXPECT_EQ(e.k.hue[0], 6);
  // LED 150 is on no path step: its hue climbs and stays at 255.
  e.k.hue[150] = 250;
  e.Step();
  EXPECT_EQ(e.k.hue[150], 253);
  e.Steps(5);
  EXPECT_EQ(e.k.hue[150], 255);
  EXPECT_EQ(e.frame[150], E(0, 255, 0, 255)) << "hue 255 shows hue 63";
}

TEST(KeyboardEngineLanes, ShiftSpreadRippleAndLight) {
  KeyboardEffects k;
  // Row 2 becomes bit 0x04 (bit n stands for row n) at column 10 in all four lanes.
  TriggerRipple(k, 51);  // row 2, column 10
  for (const Lane& lane : k.lanes) EXPECT_EQ(lane[10], 0x04);
  // Each column keeps its own value shifted one row and takes in a neighbour's value unshifted.
  // Lanes 0 and 1 shift bits down (>> 1), lanes 2 and 3 up (<< 1). Lanes 0 and 3 take from the
  // right, so the pattern moves left, while lanes 1 and 2 move it right. Lane 0, column 10 becomes
  // 0x04 >> 1 = 0x02, and column 9 takes 0x04 from column 10.
  ShiftLanes(k);
  EXPECT_EQ(k.lanes[0][10], 0x02);
  EXPECT_EQ(k.lanes[0][9], 0x04);
  EXPECT_EQ(k.lanes[0][11], 0x00);
  EXPECT_EQ(k.lanes[1][10], 0x02);
  EXPECT_EQ(k.lanes[1][11], 0x04);
  EXPECT_EQ(k.lanes[2][10], 0x08);
  EXPECT_EQ(k.lanes[2][11], 0x04);
  EXPECT_EQ(k.lanes[3][10], 0x08);
  EXPECT_EQ(k.lanes[3][9], 0x04);
  EXPECT_EQ(k.lanes[3][11], 0x00);

  KeyboardEffects edge;
  for (Lane& lane : edge.lanes) {
    lane[0] = 0x81;
    lane[22] = 0x81;
  }
  // Bits shifted past bit 7 are lost, so 0x81 becomes 0x02. No column is brought in from beyond
  // either edge.
  ShiftLanes(edge);
  EXPECT_EQ(edge.lanes[0][22], 0x40) << "nothing from beyond the right edge";
  EXPECT_EQ(edge.lanes[0][21], 0x81);
  EXPECT_EQ(edge.lanes[1][0], 0x40) << "nothing from beyond the left edge";
  EXPECT_EQ(edge.lanes[2][0], 0x02) << "bit 7 drops out going down";
  EXPECT_EQ(edge.lanes[3][22], 0x02);
  EXPECT_EQ(edge.lanes[3][21], 0x81);

  KeyboardEffects spread;
  for (Lane& lane : spread.lanes) {
    lane[0] = 0x01;
    lane[22] = 0x02;
  }
  // With this input, SpreadLanes empties lanes 0 and 2 and moves lane 1 one column right and lane
  // 3 one column left, with no row shift. Values pushed past the edge are dropped.
  SpreadLanes(spread);
  EXPECT_EQ(spread.lanes[0], Lane{});
  EXPECT_EQ(spread.lanes[2], Lane{});
  EXPECT_EQ(spread.lanes[3][0], 0);
  EXPECT_EQ(spread.lanes[3][21], 0x02);
  EXPECT_EQ(spread.lanes[3][22], 0);
  EXPECT_EQ(spread.lanes[1][1], 0x01);
  EXPECT_EQ(spread.lanes[1][0], 0);
  EXPECT_EQ(spread.lanes[1][22], 0);

  KeyboardEffects off;
  // LED 150 has no matrix cell, so the ripple sets nothing.
  TriggerRipple(off, 150);
  for (const Lane& lane : off.lanes) EXPECT_EQ(lane, Lane{});

  effects::PreviewState s;
  KeyboardEffects light;
  light.lanes[1][2] = 0x41;  // row 0 (LED 0) and the hidden row
  // The draw 269 is reduced by 192 to hue 77. One draw is made for the one LED lit, and none for
  // the hidden row.
  testing::ScriptedRandom random({77 + 192});
  LightLanes(s, light, random, true);
  EXPECT_EQ(s.fade[0], 255);
  EXPECT_EQ(light.hue[0], 77);
  EXPECT_EQ(random.Draws(), 1u) << "the hidden row lights nothing";
}

// The trail takes its hue from the random draw plus 7, so 10 + 7 = 17. In the spread mode LED 51
// lights at 215; on the next step its neighbours reach 215 while LED 51 fades by 40 to 175.
TEST(KeyboardEngineSteps, RipplesTravelInModes8And9) {
  Engine trail;
  trail.random = testing::ScriptedRandom({10});
  trail.Start(kModeRippleTrail, 4, true);
  TriggerRipple(trail.k, 51);
  trail.Step();
  EXPECT_EQ(trail.frame[51], E(255, 89, 0, 214));  // hue 10 + 7: (255, R17, 0); fade 215

  Engine spread;
  spread.Start(kModeRippleSpread, 4, false, {3, 3, 3});
  TriggerRipple(spread.k, 51);
  spread.Step();
  EXPECT_EQ(spread.s.fade[51], 215);
  EXPECT_EQ(spread.s.fade[50], 0);
  spread.Step();
  EXPECT_EQ(spread.s.fade[52], 215) << "lane 2 moved one column right";
  EXPECT_EQ(spread.s.fade[50], 215) << "lane 4 moved one column left";
  EXPECT_EQ(spread.s.fade[51], 175);
  EXPECT_EQ(spread.frame[52], E(3, 3, 3, 214));
}

// The lanes move only on every second step: the first step leaves column 9 as set, and the second
// shifts it.
TEST(KeyboardEngineSteps, FountainActsEverySecondStep) {
  Engine e;
  e.Start(kModeFountain);
  e.Step();
  for (const Lane& lane : e.k.lanes) EXPECT_EQ(lane[9], 0x40) << "first step: no shift";
  e.Step();
  EXPECT_EQ(e.k.lanes[0][9], 0x20);
  EXPECT_EQ(e.k.lanes[0][8], 0x40);
  EXPECT_EQ(e.k.lanes[2][9], 0x80);
  e.Steps(2);
  EXPECT_EQ(e.s.fade[129], 215) << "row 5 of column 9 lit on the fourth step";
}

// After two steps the ripple from column 1 has lit LEDs 0 and 21, and the frame shows fade 215 as
// 214.
TEST(KeyboardEngineSteps, SnakeRippleFromColumn1) {
  Engine e;
  e.Start(kModeSnakeRipple);
  e.Steps(2);
  EXPECT_EQ(e.s.fade[0], 215);
  EXPECT_EQ(e.s.fade[21], 215);
  EXPECT_EQ(e.frame[21].brightness, 214);
}

// The loop stops when the phase comes back to 0 or after 3000 steps, so a show stuck in one phase
// fails on the phase list instead of hanging.
TEST(KeyboardEngineSteps, ShowGoesThroughItsPhasesAndComesBack) {
  Engine e;
  e.Start(kModeShow, 4, false, {9, 9, 9});
  e.Step();
  EXPECT_EQ(e.s.fade[0], 215) << "sweep row 0";
  EXPECT_EQ(e.s.fade[118], 215);
  std::vector<int> phases{0};
  bool bottomLeftLit = false;
  for (int t = 0; t < 3000 && !(phases.size() > 1 && phases.back() == 0); ++t) {
    e.Step();
    if (e.k.showPhase != phases.back()) phases.push_back(e.k.showPhase);
    bottomLeftLit |= e.s.fade[124] != 0;
  }
  EXPECT_EQ(phases, (std::vector<int>{0, 1, 2, 3, 4, 0}));
  EXPECT_TRUE(bottomLeftLit);
}

// At speed 4 the blink period is 200 ms from time 0: dark at 100 ms and lit at 200 ms. The palette
// blink shows green on its first toggle, at 400 ms.
TEST(KeyboardEngineSteps, BlinkModesFollowTheClock) {
  Engine e;
  e.Start(kModeBlink, 4, false, {1, 2, 3});
  e.s.speed = 4;  // 200 ms
  e.nowMs = 100;
  e.Step();
  EXPECT_EQ(e.frame[0], LedEntry{});
  e.nowMs = 200;
  e.Step();
  EXPECT_EQ(e.frame[0], E(1, 2, 3, 255));
  e.Start(kModeBlinkPalette, 4);
  e.s.speed = 4;
  e.nowMs = 400;
  e.Step();
  EXPECT_EQ(e.frame[0], E(0, 255, 0, 255)) << "palette colour 1 on the first toggle";
}

TEST(KeyboardEngineSteps, LevelAboveFourActsAsFourAndShortFrameIsLeftAlone) {
  Engine e;
  e.Start(kModeStatic, 9, false, {1, 2, 3});
  e.Step();
  EXPECT_EQ(e.frame[0], E(1, 2, 3, 255));
  // A frame shorter than kLedCount is not written at all.
  std::vector<LedEntry> shortFrame(100, E(9, 9, 9, 9));
  StepMode(e.s, e.k, shortFrame, {e.random, 0});
  EXPECT_EQ(shortFrame[0], E(9, 9, 9, 9));
}

// A step counter left past the mode's range is restarted. The path going down brings 200 below 52,
// and breathing ends the step at 1.
TEST(KeyboardEngineSteps, CounterLeftByAnotherModeStartsOver) {
  Engine e;
  e.Start(kModePath, 4, false, {1, 1, 1}, 0);
  e.s.step = 200;  // beyond the 52 path steps
  e.Step();
  EXPECT_LT(e.s.step, 52);
  e.Start(kModeBreathing, 4, false, {1, 1, 1}, 1);
  e.s.step = 250;
  e.Step();
  EXPECT_EQ(e.s.step, 1);
}

TEST(KeyboardEngineTiming, PassesPerStepKeepSpeedsApart) {
  struct Case {
    int mode;
    std::array<uint32_t, 5> passes;
  };
  // Mode 29 takes 2 passes at every speed, and mode 17 takes 4 until speed 4. Modes 1, 6, 26, 27
  // and 40 share 9, 6, 4, 2, 1.
  const Case cases[] = {
      {1, {9, 6, 4, 2, 1}},  {6, {9, 6, 4, 2, 1}},  {2, {13, 9, 6, 1, 1}}, {17, {4, 4, 4, 4, 1}},
      {26, {9, 6, 4, 2, 1}}, {27, {9, 6, 4, 2, 1}}, {29, {2, 2, 2, 2, 2}}, {40, {9, 6, 4, 2, 1}},
  };
  for (const Case& c : cases) {
    for (int speed = 0; speed <= 4; ++speed) {
      EXPECT_EQ(StepPasses(c.mode, speed), c.passes[static_cast<size_t>(speed)]) << c.mode << "/" << speed;
    }
  }
  // Every mode but 29 steps on every pass at speed 4; mode 2 at speed 3 too.
  for (int mode = 0; mode <= 30; ++mode) {
    if (mode != 29) {
      EXPECT_EQ(StepPasses(mode, 4), 1u) << mode;
    }
  }
  EXPECT_EQ(StepPasses(5, 9), 1u) << "speed above 4 acts as 4";

  // Each pass is 16 ms. Static at speed 3 needs 2 passes, so the first step is due at 32 ms and
  // not at 16. At speed 4, with one pass, steps fall at 48 and 64. Speed 0's 9 passes put the next
  // step 144 ms after 64.
  effects::PreviewState s;
  s.mode = kModeStatic;
  s.speed = 3;
  effects::PreviewPacer pacer(0);
  EXPECT_EQ(MsUntilStepDue(pacer, 0, s), 32u);
  EXPECT_FALSE(pacer.StepDue(16, StepPasses(s.mode, s.speed)));
  EXPECT_TRUE(pacer.StepDue(32, StepPasses(s.mode, s.speed)));
  s.speed = 4;
  EXPECT_TRUE(pacer.StepDue(48, StepPasses(s.mode, s.speed)));
  EXPECT_TRUE(pacer.StepDue(64, StepPasses(s.mode, s.speed)));
  s.speed = 0;
  EXPECT_EQ(MsUntilStepDue(pacer, 64, s), 144u);
}

}  // namespace
}  // namespace keyboard::engine
