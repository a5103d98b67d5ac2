// One step of each preview effect over a keyboard's 170 LEDs, the fade and
// wave operations, and the frame hand-over.

#include <benchmark/benchmark.h>

#include <vector>

#include "devices/effects/preview_engine.h"

namespace {

constexpr size_t kLeds = 170;

void BM_BaseEffect(benchmark::State& st) {
  const auto effect = static_cast<effects::BaseEffect>(st.range(0));
  effects::PreviewState s;
  s.brightnessLevel = 3;
  s.speed = 4;
  s.direction = 1;
  s.colorful = 1;
  s.color = {10, 20, 30};
  std::vector<effects::LedEntry> frame(kLeds);
  uint32_t now = 0;
  for (auto _ : st) {
    now += effects::kPreviewTickMs;
    effects::RunBaseEffect(effect, s, frame, now);
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_BaseEffect)
    ->ArgName("effect")
    ->DenseRange(static_cast<int>(effects::BaseEffect::BreathCycle), static_cast<int>(effects::BaseEffect::Off));

void BM_FadeAllLeds(benchmark::State& st) {
  effects::PreviewState s;
  const auto mode = static_cast<uint8_t>(st.range(0));
  for (auto _ : st) {
    effects::LightWaveLeds(s);
    s.wave[0] = 1;
    for (size_t i = 0; i < kLeds; ++i) {
      if (s.fade[i] == 0) s.fade[i] = 255;
      effects::FadeLed(s, i, mode);
    }
    benchmark::DoNotOptimize(s.fade.data());
  }
}
BENCHMARK(BM_FadeAllLeds)->Arg(0)->Arg(29)->Arg(1);

void BM_RotateWave(benchmark::State& st) {
  effects::PreviewState s;
  s.wave[3] = 1;
  int direction = 0;
  for (auto _ : st) {
    effects::RotateWave(s, direction);
    direction ^= 1;
    benchmark::DoNotOptimize(s.wave.data());
  }
}
BENCHMARK(BM_RotateWave);

// Publish after a step and the UI thread's copy, both on one thread (the
// uncontended cost of one hand-over).
void BM_FrameHandOver(benchmark::State& st) {
  effects::LedFrameExchange exchange(kLeds);
  effects::PreviewState s;
  s.brightnessLevel = 4;
  std::vector<effects::LedEntry> frame(kLeds);
  std::vector<effects::LedEntry> out;
  uint64_t seen = 0;
  for (auto _ : st) {
    effects::StepColorCycle(s, frame);
    exchange.Publish(frame);
    benchmark::DoNotOptimize(exchange.CopyIfChanged(seen, out));
  }
}
BENCHMARK(BM_FrameHandOver);

}  // namespace

BENCHMARK_MAIN();
