// Cost of one set through the audio configuration library on the in-memory
// card: a mixer property (microphone level) and a property kept as library
// state (an equaliser band, saved to the state file on every set).

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/audio/conf_lib.h"
#include "platform/audio/fake_audio_backend.h"

namespace {

// Gives the library one plugged fake card and a state file in a temporary folder. The steps go in
// order: ConfLibInit, then CreateDeviceList, and only then the render and capture device 0
// lookups.
struct Bench {
  Bench() {
    auto backend = std::make_unique<audio::FakeAudioBackend>();
    backend->PlugCard("card", "/devices/usb1/1-4", 1);
    dir = std::filesystem::temp_directory_path() / "talvo-audio-bench";
    std::filesystem::create_directories(dir);
    lib = std::make_unique<audio::CConfLib>(audio::ConfLibOptions{std::move(backend), dir / "state.json", 2000});
    lib->ConfLibInit();
    lib->CreateDeviceList();
    lib->GetDeviceById(audio::kRenderFlow, 0, &render);
    lib->GetDeviceById(audio::kCaptureFlow, 0, &capture);
  }
  // The library is released first and its folder deleted after, so nothing of the library outlives
  // the directory.
  ~Bench() {
    lib.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::unique_ptr<audio::CConfLib> lib;
  audio::DeviceRecord render, capture;
};

// Each pass writes a different microphone level, so no set repeats the value before it. The level
// climbs by 0.01 from 0 and drops back to 0.0 once it is above 0.9, which is about 91 steps per
// cycle. The channel -1 goes in through a pointer to a pointer, as the value does.
void BM_SetMicLevel(benchmark::State& state) {
  Bench b;
  std::vector<uint8_t> buffer(audio::kValueBufferBytes);
  int32_t channel = -1;
  void* param = &channel;
  float level = 0;
  for (auto _ : state) {
    level = level > 0.9f ? 0.0f : level + 0.01f;
    // Only the first sizeof(float) bytes of the kValueBufferBytes buffer carry the level; the rest
    // stay zero.
    std::memcpy(buffer.data(), &level, sizeof level);
    void* value = buffer.data();
    benchmark::DoNotOptimize(b.lib->PropertyControl(b.capture, L"VolumeScalarControl", &value, &param, audio::kSet));
  }
}
BENCHMARK(BM_SetMicLevel);

// The band value runs 1, 2 … 12, then -12, -11 … and so back up, so each set stores a new value in
// the state.
void BM_SetEqBandSaved(benchmark::State& state) {
  Bench b;
  std::vector<uint8_t> buffer(audio::kValueBufferBytes);
  int32_t band = 0;
  for (auto _ : state) {
    band = band >= 12 ? -12 : band + 1;
    std::memcpy(buffer.data(), &band, sizeof band);
    void* value = buffer.data();
    // Unlike the microphone level, this call passes no parameter, only the value pointer.
    benchmark::DoNotOptimize(b.lib->PropertyControl(b.render, L"EQ_Slider4", &value, nullptr, audio::kSet));
  }
}
BENCHMARK(BM_SetEqBandSaved);

}  // namespace

BENCHMARK_MAIN();
