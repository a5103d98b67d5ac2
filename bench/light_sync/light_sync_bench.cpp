// One frame of the synchronised lighting pushed to four devices' zones
// (mouse 15, keyboard 170, pad 15, headset 13), and one audio-level frame.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "shell/light_sync/audio_bands.h"
#include "shell/light_sync/sync_lighting.h"

namespace {

void BM_SyncFrameFourDevices(benchmark::State& st) {
  const light_sync::SyncLightingParams p{static_cast<uint8_t>(st.range(0)), 3, 4, 1, 1, 10, 20, 30};
  light_sync::SyncEffectState s;
  std::array<std::vector<uint32_t>, 4> zones{std::vector<uint32_t>(15), std::vector<uint32_t>(170),
                                             std::vector<uint32_t>(15), std::vector<uint32_t>(13)};
  uint64_t now = 0;
  for (auto _ : st) {
    now += effects::kPreviewTickMs;  // speed 4: a frame on every tick
    if (auto f = light_sync::SyncStep(p, s, now)) {
      const uint32_t word = light_sync::PackSyncColor(*f);
      for (auto& device : zones) {
        for (auto& zone : device) zone = word;
      }
    }
    benchmark::DoNotOptimize(zones[1].data());
  }
}
BENCHMARK(BM_SyncFrameFourDevices)->ArgName("effect")->DenseRange(0, 4);

void BM_AudioLevelFrame(benchmark::State& st) {
  light_sync::AudioBandState state;
  std::array<light_sync::AudioLevelFrame, 2> frames{};
  for (size_t k = 0; k < light_sync::kAudioLevelCount; ++k) {
    frames[0][k] = static_cast<int32_t>(k * 37);
    frames[1][k] = static_cast<int32_t>(2000 - k * 3);
  }
  size_t i = 0;
  for (auto _ : st) {
    auto out = state.Process(frames[i++ & 1], true, true);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_AudioLevelFrame);

}  // namespace

BENCHMARK_MAIN();
