// One frame of the headset's light: an effect step on its 13 LEDs plus the
// twelve light reports built from the frame.

#include <benchmark/benchmark.h>

#include <vector>

#include "devices/headset/headset_effects.h"
#include "devices/headset/headset_light_stream.h"

namespace {

void BM_WaveStepAndTwelveReports(benchmark::State& state) {
  effects::PreviewState s;
  s.mode = 0;
  s.colorful = static_cast<uint8_t>(state.range(0));
  s.brightnessLevel = 4;
  s.direction = 1;
  s.color = {255, 128, 0};
  std::vector<effects::LedEntry> frame(13);
  for (auto _ : state) {
    headset::StepHeadsetEffect(s, frame, 0);
    headset::LightStream reports = headset::BuildLightStream(frame);
    benchmark::DoNotOptimize(reports);
  }
}
BENCHMARK(BM_WaveStepAndTwelveReports)->Arg(0)->Arg(1);

void BM_ChaseStepAndTwelveReports(benchmark::State& state) {
  effects::PreviewState s;
  s.mode = 7;
  s.colorful = 1;
  s.brightnessLevel = 4;
  std::vector<effects::LedEntry> frame(13);
  for (auto _ : state) {
    headset::StepHeadsetEffect(s, frame, 0);
    headset::LightStream reports = headset::BuildLightStream(frame);
    benchmark::DoNotOptimize(reports);
  }
}
BENCHMARK(BM_ChaseStepAndTwelveReports);

}  // namespace

BENCHMARK_MAIN();
