// Same-mode parameters, effect codes, frames and the frame timing.
// Expected words are worked out by hand from the tables.

#include <gtest/gtest.h>

#include <thread>

#include "shell/light_sync/sync_lighting.h"

namespace light_sync {
namespace {

config_store::LightSetting Setting(uint8_t mode, uint8_t light, uint8_t speed, uint8_t fx, uint8_t multi, uint8_t r,
                                   uint8_t g, uint8_t b) {
  config_store::LightSetting s;
  s.selectItem = mode;
  s.light = light;
  s.speed = speed;
  s.fx = fx;
  s.multiColor = multi;
  s.red = r;
  s.green = g;
  s.blue = b;
  return s;
}

SyncLightingParams Params(uint8_t effect, uint8_t level, uint8_t speed, uint8_t direction, uint8_t colorful) {
  return {effect, level, speed, direction, colorful, 10, 20, 30};
}

// Every row must hold the same 15 entries, so speeds 0 to 4 take 8, 6, 4, 2 and 1 ticks. A tick is
// 16 ms, since 8 ticks give the 128 ms interval checked in FrameIntervalBySpeed.
TEST(SyncLighting, SpeedTicksRows) {
  for (const auto& row : SpeedTicks) {
    EXPECT_EQ(row, (std::array<uint8_t, 15>{8, 6, 4, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  }
}

// Column e of each row is the code for SyncEffect e. Column 0 is breathing and column 1 is static,
// as SameModeFromThePad and the window test's static codes show.
TEST(SyncLighting, FamilyCodeTableBothWays) {
  struct Row {
    DeviceFamily family;
    std::array<uint8_t, 5> codes;
  };
  const Row rows[] = {
      {DeviceFamily::Keyboard, {5, 6, 23, 4, 28}},
      {DeviceFamily::Mouse, {0, 2, 4, 1, 3}},
      {DeviceFamily::MousePad, {2, 3, 4, 1, 8}},
      {DeviceFamily::Headset, {2, 3, 4, 1, 8}},
  };
  // Each code is checked both ways: effect to code, and code back to the same effect.
  for (const auto& row : rows) {
    for (uint8_t e = 0; e < kSyncEffectCount; ++e) {
      EXPECT_EQ(EffectCodeOf(row.family, static_cast<SyncEffect>(e)), row.codes[e]);
      EXPECT_EQ(SyncEffectOfCode(row.family, row.codes[e]), static_cast<SyncEffect>(e));
    }
  }
  // None of these codes is in its family's row, so no effect comes back.
  EXPECT_EQ(SyncEffectOfCode(DeviceFamily::Keyboard, 7), std::nullopt);
  EXPECT_EQ(SyncEffectOfCode(DeviceFamily::Mouse, 5), std::nullopt);
  EXPECT_EQ(SyncEffectOfCode(DeviceFamily::MousePad, 0), std::nullopt);
  // Within one family every code stands for one effect only.
  for (const auto& codes : kFamilyEffectCodes) {
    for (size_t i = 0; i < codes.size(); ++i) {
      for (size_t j = i + 1; j < codes.size(); ++j) EXPECT_NE(codes[i], codes[j]);
    }
  }
}

TEST(SyncLighting, FamiliesByDeviceType) {
  EXPECT_EQ(FamilyOfDeviceType(1), DeviceFamily::Keyboard);
  EXPECT_EQ(FamilyOfDeviceType(9), DeviceFamily::Keyboard);
  EXPECT_EQ(FamilyOfDeviceType(2), DeviceFamily::Mouse);
  EXPECT_EQ(FamilyOfDeviceType(6), DeviceFamily::Mouse);
  EXPECT_EQ(FamilyOfDeviceType(3), DeviceFamily::MousePad);
  EXPECT_EQ(FamilyOfDeviceType(7), DeviceFamily::Headset);
  for (uint16_t type : {0, 4, 5, 8, 0xFFFF}) EXPECT_EQ(FamilyOfDeviceType(type), std::nullopt) << type;
}

// Device type 3 is the pad, whose code 2 reads as breathing. SettingForFamily then writes each
// family's breathing code and leaves every other effect byte as the pad had it.
TEST(SyncLighting, SameModeFromThePad) {
  const auto selected = Setting(2, 2, 1, 1, 0, 10, 20, 30);
  const auto params = ParamsFromSetting(3, selected);
  ASSERT_TRUE(params.has_value());
  EXPECT_EQ(*params, (SyncLightingParams{SYNC_BREATHING, 2, 1, 1, 0, 10, 20, 30}));

  const std::pair<DeviceFamily, uint8_t> codes[] = {
      {DeviceFamily::Keyboard, 5}, {DeviceFamily::Mouse, 0}, {DeviceFamily::MousePad, 2}, {DeviceFamily::Headset, 2}};
  for (auto [family, code] : codes) {
    const auto s = SettingForFamily(selected, SYNC_BREATHING, family, config_store::LightSetting{});
    EXPECT_EQ(s.selectItem, code);
    EXPECT_EQ(s.light, 2);
    EXPECT_EQ(s.speed, 1);
    EXPECT_EQ(s.fx, 1);
    EXPECT_EQ(s.multiColor, 0);
    EXPECT_EQ(s.red, 10);
    EXPECT_EQ(s.green, 20);
    EXPECT_EQ(s.blue, 30);
  }
}

// Keyboard code 7 is in no column of the keyboard row. Code 23 is in column 2, so only that call
// yields parameters.
TEST(SyncLighting, AKeyboardInAModeWithoutSyncEffectStartsNothing) {
  EXPECT_EQ(ParamsFromSetting(1, Setting(7, 2, 1, 1, 0, 10, 20, 30)), std::nullopt);
  EXPECT_EQ(ParamsFromSetting(9, Setting(7, 2, 1, 1, 0, 10, 20, 30)), std::nullopt);  // through the receiver
  EXPECT_EQ(ParamsFromSetting(5, Setting(5, 2, 1, 1, 0, 10, 20, 30)), std::nullopt);  // not a family
  EXPECT_TRUE(ParamsFromSetting(1, Setting(23, 2, 1, 1, 0, 10, 20, 30)).has_value());
}

// The keyboard's own present, zzccLedMode, customGroup and oldLedmode must come through untouched.
// selectItem becomes 6, the keyboard's static code, and the other effect bytes come from the
// selected setting.
TEST(SyncLighting, OnlyTheEffectBytesAreCopied) {
  const auto selected = Setting(3, 4, 2, 0, 1, 1, 2, 3);
  config_store::LightSetting keyboard = Setting(20, 0, 0, 0, 0, 0, 0, 0);
  keyboard.present = 1;
  keyboard.zzccLedMode = 6;
  keyboard.customGroup = 3;
  keyboard.oldLedmode = 9;
  const auto s = SettingForFamily(selected, SYNC_STATIC, DeviceFamily::Keyboard, keyboard);
  config_store::LightSetting expected = Setting(6, 4, 2, 0, 1, 1, 2, 3);
  expected.present = 1;
  expected.zzccLedMode = 6;
  expected.customGroup = 3;
  expected.oldLedmode = 9;
  EXPECT_EQ(s, expected);
}

// Packed words read level, blue, green, red from the top byte down. Here 0x3C1E140A is level 60
// with colour 10, 20, 30. The phase steps up from 39 to 40 before the curve is read.
TEST(SyncLighting, BreathingFrame) {
  SyncEffectState s;
  s.breathPhase = 39;
  const auto f = ComputeSyncFrame(Params(SYNC_BREATHING, 2, 0, 1, 0), s, 0);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(PackSyncColor(*f), 0x3C1E140Au);  // curve[40] = 114; 114 * 135 / 256 = 60
}

// Phase 127 stepping up wraps to 0, so the hue advances by 16. The hue wheel holds 0 to 191, so
// 176 + 16 = 192 wraps to 0.
TEST(SyncLighting, ColourfulBreathingMovesTheHueAtTheTurn) {
  SyncEffectState s;
  s.breathPhase = 127;
  const auto p = Params(SYNC_BREATHING, 2, 0, 1, 1);
  auto f = ComputeSyncFrame(p, s, 0);
  EXPECT_EQ(s.breathHue, 16);
  EXPECT_EQ(PackSyncColor(*f), 0x000051FFu);
  // Phases 0 and 1 are both below 2.
  f = ComputeSyncFrame(p, s, 0);
  EXPECT_EQ(s.breathPhase, 1);
  EXPECT_EQ(s.breathHue, 32);
  EXPECT_EQ(*f, (SyncFrame{248, 255, 0, 0}));
  f = ComputeSyncFrame(p, s, 0);
  EXPECT_EQ(s.breathHue, 32);
  s.breathHue = 176;
  s.breathPhase = 127;
  ComputeSyncFrame(p, s, 0);
  EXPECT_EQ(s.breathHue, 0);  // 192 wraps
}

// Direction 0 steps the phase down, so 0 wraps to 127, and this frame's level is 0.
TEST(SyncLighting, BreathingDownCountsThePhaseDown) {
  SyncEffectState s;
  const auto f = ComputeSyncFrame(Params(SYNC_BREATHING, 4, 0, 0, 0), s, 0);
  EXPECT_EQ(s.breathPhase, 127);
  EXPECT_EQ(*f, (SyncFrame{10, 20, 30, 0}));
}

// Level 3 packs as 0xC3 = 195. Off gives an all-zero word even with colourful set.
TEST(SyncLighting, StaticAndOff) {
  SyncEffectState s;
  EXPECT_EQ(PackSyncColor(*ComputeSyncFrame(Params(SYNC_STATIC, 3, 0, 0, 1), s, 0)), 0xC31E140Au);
  EXPECT_EQ(PackSyncColor(*ComputeSyncFrame(Params(SYNC_OFF, 3, 0, 0, 1), s, 0)), 0u);
}

// Index 191 wraps to 0, the wheel's first colour, red 255, green 1, blue 0. Level 1 packs as 0x50
// = 80.
TEST(SyncLighting, ColourCycleWrapsAtTheWheelEnd) {
  SyncEffectState s;
  s.cycleIndex = 191;
  const auto f = ComputeSyncFrame(Params(SYNC_COLOR_CYCLE, 1, 0, 0, 0), s, 0);
  EXPECT_EQ(s.cycleIndex, 0);
  EXPECT_EQ(PackSyncColor(*f), 0x500001FFu);
}

// At speed 0 the blink toggles every 1600 ms: 1599 is still off and 1600 turns it on. Each toggle
// to on steps the hue by 14 and wraps past 191, so 182 + 14 = 196 becomes 0. The next step goes 0
// to 14.
TEST(SyncLighting, BlinkTogglesAfterItsPeriod) {
  SyncEffectState s;
  s.blinkHue = 182;
  const auto p = Params(SYNC_BLINK, 4, 0, 0, 1);
  EXPECT_EQ(PackSyncColor(*ComputeSyncFrame(p, s, 1599)), 0u);
  EXPECT_FALSE(s.blinkOn);
  EXPECT_EQ(s.blinkHue, 182);
  const auto on = ComputeSyncFrame(p, s, 1600);
  EXPECT_TRUE(s.blinkOn);
  EXPECT_EQ(s.blinkHue, 0);  // 196 is past the wheel
  EXPECT_EQ(*on, (SyncFrame{255, 1, 0, 255}));
  ComputeSyncFrame(p, s, 3200);
  EXPECT_FALSE(s.blinkOn);
  EXPECT_EQ(s.blinkHue, 14);
  // Without colourful, the blink shows the parameters' own colour. At 4800 ms it is on again, at
  // level 1, which is 80.
  const auto fixed = ComputeSyncFrame(Params(SYNC_BLINK, 1, 0, 0, 0), s, 4800);
  EXPECT_EQ(*fixed, (SyncFrame{10, 20, 30, 80}));
}

// Levels above 4 act as level 4 (255), and speeds above 4 take 1 tick, like speed 4. Speed 77
// therefore blinks every 200 ms, eight times faster than speed 0's 1600 ms.
TEST(SyncLighting, OutOfRangeLevelsActAsTheTopLevel) {
  SyncEffectState s;
  EXPECT_EQ(ComputeSyncFrame(Params(SYNC_STATIC, 9, 0, 0, 0), s, 0), (SyncFrame{10, 20, 30, 255}));
  EXPECT_EQ(FrameTicks(Params(SYNC_STATIC, 0, 5, 0, 0)), 1);
  EXPECT_EQ(FrameTicks(Params(SYNC_STATIC, 0, 255, 0, 0)), 1);
  const auto p = Params(SYNC_BLINK, 0, 77, 0, 0);  // blinks as speed 4: 200 ms
  EXPECT_TRUE(ComputeSyncFrame(p, s, 200).has_value());
  EXPECT_TRUE(s.blinkOn);
}

// Effect 5 and above have no table entry. So there is no frame, no tick count and no step, and the
// wait is UINT32_MAX.
TEST(SyncLighting, AnEffectOutsideTheTableGivesNoFrame) {
  SyncEffectState s;
  EXPECT_EQ(ComputeSyncFrame(Params(5, 4, 0, 0, 0), s, 0), std::nullopt);
  EXPECT_EQ(FrameTicks(Params(5, 4, 0, 0, 0)), 0);
  for (uint64_t t = 0; t < 1000; t += 16) EXPECT_EQ(SyncStep(Params(200, 4, 4, 0, 0), s, t), std::nullopt);
  EXPECT_EQ(MsUntilNextSyncFrame(Params(200, 4, 4, 0, 0), s, 0), UINT32_MAX);
}

// The loop runs from 0 to 16384 ms inclusive. Counting 128 frames with the last at 16384 means
// none fires at t = 0: frames land at 128, 256, ... 16384.
TEST(SyncLighting, BreathingAtSpeed0Takes128FramesOf8Ticks) {
  SyncEffectState s;
  const auto p = Params(SYNC_BREATHING, 4, 0, 1, 0);
  int frames = 0;
  uint64_t last = 0;
  for (uint64_t t = 0; t <= 128 * 8 * effects::kPreviewTickMs; ++t) {
    if (SyncStep(p, s, t)) {
      ++frames;
      last = t;
    }
  }
  EXPECT_EQ(frames, 128);
  EXPECT_EQ(last, 16384u);
  EXPECT_EQ(s.breathPhase, 0);  // one whole cycle
  EXPECT_EQ(MsUntilNextSyncFrame(p, s, 16384), 128u);
}

// Each interval is the speed's tick count from SpeedTicks times 16 ms.
TEST(SyncLighting, FrameIntervalBySpeed) {
  const std::pair<uint8_t, uint32_t> cases[] = {{0, 128}, {1, 96}, {2, 64}, {3, 32}, {4, 16}};
  for (auto [speed, interval] : cases) {
    SyncEffectState s;
    EXPECT_EQ(MsUntilNextSyncFrame(Params(SYNC_STATIC, 4, speed, 0, 0), s, 0), interval) << int{speed};
  }
}

TEST(SyncParamsStore, ReadersSeeWholeSettings) {
  SyncParamsStore store;
  EXPECT_EQ(store.Load(), SyncLightingParams{});
  store.Store({3, 4, 2, 1, 1, 7, 8, 9});
  EXPECT_EQ(store.Load(), (SyncLightingParams{3, 4, 2, 1, 1, 7, 8, 9}));

  // Two settings alternate; every load must be one of them, never a mix.
  const SyncLightingParams a{0, 1, 1, 1, 1, 1, 1, 1};
  // a and b differ in every field, so a Load that mixes fields from both cannot equal either one.
  const SyncLightingParams b{2, 4, 4, 0, 0, 200, 200, 200};
  store.Store(b);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) store.Store(i % 2 ? a : b);
    done.store(true);
  });
  bool mixed = false;
  // The reader keeps loading until the writer has stored all 20000 settings.
  while (!done.load()) {
    const auto p = store.Load();
    mixed = mixed || !(p == a || p == b);
  }
  writer.join();
  EXPECT_FALSE(mixed);
}

}  // namespace
}  // namespace light_sync
