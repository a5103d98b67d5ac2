// CPU while the headset streams its lighting: the emulated headset (in this
// process) attached to a headset object whose effect thread runs the
// multicolour wave at the fastest speed (every frame differs, so every pass
// hands a frame to the light writer, which sends its twelve reports).
// Measures the process's CPU time (user + system, every thread, the
// emulator's serving thread included, so the figure is pessimistic) over
// 10 s of the event loop:
//
//   BM_StreamWaveFastest   wave, speed 4: a step every pass
//   BM_StreamWaveDefault   wave, speed 2 (the default profile's)
//   BM_StreamStatic        static colour: one frame, then nothing
//
// Counter "cpu_pct" is the share of one core (goal: under 1 % while
// streaming); "frames_per_s" the frames that went out.
// Runs offscreen, with its own data folders.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "devices/headset/hs6533_device.h"
#include "emulated_devices.h"
#include "platform/audio/fake_audio_backend.h"

namespace {

constexpr int kMeasureMs = 10000;

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void RunEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

struct Rig {
  std::filesystem::path dir;
  talvo::test::EmulatedDevices devices;
  std::unique_ptr<headset::CTessaronHS6533Device> hs;

  bool Start(std::string* error) {
    if (!devices.Start(dir / "devsim", error)) return false;
    auto card = std::make_unique<audio::FakeAudioBackend>();
    card->PlugCard("bench", "", 1);
    auto lib = std::make_shared<audio::CConfLib>(audio::ConfLibOptions{std::move(card), dir / "audio.json", 2000});
    hs = std::make_unique<headset::CTessaronHS6533Device>(lib);
    hs->SetUpFromTables(devices::kClassHeadset, "bench", nullptr,
                        talvo::test::EmulatedDevices::IdentityRow(talvo::test::kRowHeadset), nullptr);
    if (hs->AttachLink(devices.Slot(talvo::test::kRowHeadset)) != devlink::RESULT_OK) {
      *error = "the headset did not attach";
      return false;
    }
    hs->OnAttached();
    return true;
  }
  ~Rig() {
    hs.reset();
    devices.Stop();
  }
};

Rig* TheRig() {
  static Rig* rig = [] {
    auto* r = new Rig();
    r->dir = std::filesystem::temp_directory_path() / ("talvo-bench-hs-" + std::to_string(::getpid()));
    std::string error;
    if (!r->Start(&error)) {
      std::fprintf(stderr, "bench set-up failed: %s\n", error.c_str());
      std::exit(1);
    }
    return r;
  }();
  return rig;
}

void Measure(benchmark::State& state, uint8_t mode, uint8_t speed, bool colourful) {
  Rig* rig = TheRig();
  rig->hs->SetPreviewEffect(mode, 4, speed, 1, colourful, {255, 255, 255});
  RunEventLoop(500);
  double cpu = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    const uint64_t framesBefore = rig->hs->LightWriter().FramesSent();
    const double before = CpuSeconds();
    RunEventLoop(kMeasureMs);
    cpu = CpuSeconds() - before;
    frames = rig->hs->LightWriter().FramesSent() - framesBefore;
  }
  state.counters["cpu_pct"] = 100.0 * cpu / (kMeasureMs / 1000.0);
  state.counters["frames_per_s"] = static_cast<double>(frames) / (kMeasureMs / 1000.0);
}

void BM_StreamWaveFastest(benchmark::State& state) { Measure(state, 0, 4, true); }
void BM_StreamWaveDefault(benchmark::State& state) { Measure(state, 0, 2, true); }
void BM_StreamStatic(benchmark::State& state) { Measure(state, 3, 2, false); }

BENCHMARK(BM_StreamWaveFastest)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StreamWaveDefault)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StreamStatic)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("TALVO_DATA_DIR")) setenv("TALVO_DATA_DIR", TALVO_SOURCE_DATA_DIR, 1);
  // Profiles and settings of this run only.
  const std::filesystem::path home = std::filesystem::temp_directory_path() / ("talvo-bench-home-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete TheRig();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}
