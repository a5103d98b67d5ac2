// One frame of the keyboard's lighting engine over its 170 LEDs: each mode's
// step (0-30, single colour and multicolour), each audio visualisation of
// mode 29 with fresh levels every frame, the audio beat, and the per-LED
// pass over 170 present records. Goal: 2 us per frame each.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "devices/keyboard/engine/keyboard_engine.h"

namespace {

using namespace keyboard::engine;

struct Bench {
  effects::PreviewState s;
  KeyboardEffects k;
  std::vector<effects::LedEntry> frame = std::vector<effects::LedEntry>(kLedCount);
  EffectRandom random{12345};
  uint32_t now = 0;

  Bench(uint8_t mode, bool multicolour) {
    s.mode = mode;
    s.brightnessLevel = 3;
    s.speed = 4;
    s.direction = 1;
    s.colorful = multicolour ? 1 : 0;
    s.color = {10, 20, 30};
    k.zzccMode = 2;
    k.audio = {0, {0, 0, 40}, {200, 30, 0}, multicolour};
    const uint8_t bytes[] = {255, 1, 0, 0, 0, 0};
    ReceiveAudioBytes(k, bytes);
    InitialiseMode(s, k);
  }
  void Step() {
    now += effects::kPreviewTickMs;
    StepMode(s, k, frame, {random, now});
  }
};

// Levels that move from frame to frame, as the companion sends them.
std::array<int32_t, kBandCount> Levels(uint32_t frame) {
  std::array<int32_t, kBandCount> levels{};
  for (size_t b = 0; b < kBandCount; ++b) levels[b] = static_cast<int32_t>((frame * 37 + b * 211) % 2200);
  return levels;
}

void BM_ModeStep(benchmark::State& st) {
  Bench b(static_cast<uint8_t>(st.range(0)), st.range(1) != 0);
  // Modes whose ripples only start from outside get one now and then.
  uint32_t n = 0;
  for (auto _ : st) {
    if ((++n & 63) == 0) TriggerRipple(b.k, 51);
    b.Step();
    benchmark::DoNotOptimize(b.frame.data());
  }
}
BENCHMARK(BM_ModeStep)->ArgNames({"mode", "multicolour"})->ArgsProduct({benchmark::CreateDenseRange(0, 30, 1), {0, 1}});

void BM_AudioVisualisation(benchmark::State& st) {
  Bench b(kModeAudio, st.range(1) != 0);
  b.k.audio.audioMode = static_cast<uint8_t>(st.range(0));
  uint32_t n = 0;
  for (auto _ : st) {
    const auto levels = Levels(++n);
    ReceiveAudioLevels(b.s, b.k, levels);
    b.Step();
    benchmark::DoNotOptimize(b.frame.data());
  }
}
BENCHMARK(BM_AudioVisualisation)->ArgNames({"visualisation", "multicolour"})->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1}});

void BM_ReceiveAudioLevels(benchmark::State& st) {
  Bench b(kModeAudio, false);
  b.k.audio.audioMode = 2;
  uint32_t n = 0;
  for (auto _ : st) {
    const auto levels = Levels(++n);
    ReceiveAudioLevels(b.s, b.k, levels);
    benchmark::DoNotOptimize(b.k.beatSum);
  }
}
BENCHMARK(BM_ReceiveAudioLevels);

void BM_LedRecords(benchmark::State& st) {
  std::vector<effects::LedRecord> records(kLedCount);
  for (size_t i = 0; i < kLedCount; ++i) {
    records[i].present = 1;
    records[i].selectItem = static_cast<uint8_t>(i % 5);
    records[i].light = 4;
    records[i].speed = static_cast<uint8_t>(i % 5);
    records[i].multiColor = static_cast<uint8_t>(i & 1);
    records[i].red = 10;
  }
  std::vector<effects::LedEffectState> states(kLedCount);
  std::vector<effects::LedEntry> frame(kLedCount);
  RestartLedRecords(states, 0);
  uint32_t now = 0;
  for (auto _ : st) {
    now += effects::kPreviewTickMs;
    RunLedRecords(records, states, frame, now);
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_LedRecords);

void BM_InitialiseMode(benchmark::State& st) {
  Bench b(static_cast<uint8_t>(st.range(0)), true);
  for (auto _ : st) {
    InitialiseMode(b.s, b.k);
    benchmark::DoNotOptimize(b.k.hue.data());
  }
}
BENCHMARK(BM_InitialiseMode)->ArgName("mode")->Arg(6)->Arg(15)->Arg(22);

}  // namespace
BENCHMARK_MAIN();
