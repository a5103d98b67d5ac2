// Same mode: one frame computed and pushed to four attached devices
// (keyboard, mouse, pad, headset on the emulator), the synchronisation
// thread's CPU time over 10 s with nobody taking part and with all four at
// speed 4, and one audio-level frame reduced to bands.

#include <QApplication>
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "devices/base/tessaron_usb_device.h"
#include "emulated_devices.h"
#include "shell/light_sync/audio_bands.h"
#include "shell/light_sync/same_mode.h"
#include "test_env.h"

namespace {

using devices::CTessaronUSBDevice;

struct FourDevices {
  FourDevices() {
    std::string error;
    if (!emulated.Start(talvo::test::MakeTempDir("devsim"), &error)) std::abort();
    const std::pair<int, int> classRows[4] = {{devices::kClassKeyboard, talvo::test::kRowKeyboardReceiver},
                                              {devices::kClassMouse, talvo::test::kRowMouseCable},
                                              {devices::kClassMousePad, talvo::test::kRowPad},
                                              {devices::kClassHeadset, talvo::test::kRowHeadset}};
    for (size_t i = 0; i < 4; ++i) {
      auto [cls, row] = classRows[i];
      d[i].SetUpFromTables(cls, QString(), nullptr, talvo::test::EmulatedDevices::IdentityRow(row), nullptr);
      if (d[i].AttachLink(emulated.Slot(row)) != devlink::RESULT_OK) std::abort();
      lists[i].push_back(&d[i]);
    }
  }
  ~FourDevices() {
    for (auto& x : d) x.Remove();
  }
  void Flag(bool on) {
    for (auto& x : d) x.SetSyncLighting(on);
  }
  int Zones() const {
    int n = 0;
    for (const auto& x : d) n += x.LightZoneCount();
    return n;
  }
  talvo::test::EmulatedDevices emulated;
  std::array<CTessaronUSBDevice, 4> d;
  light_sync::FamilyLists lists;
};

// The frame and the push, as the loop does them at speed 4 (a frame every tick).
void BM_SyncFrameAndPushFourDevices(benchmark::State& st) {
  FourDevices four;
  four.Flag(true);
  const light_sync::SyncLightingParams p{static_cast<uint8_t>(st.range(0)), 3, 4, 1, 1, 10, 20, 30};
  light_sync::SyncEffectState s;
  uint64_t now = 0;
  for (auto _ : st) {
    now += effects::kPreviewTickMs;
    if (auto f = light_sync::SyncStep(p, s, now)) light_sync::PushSyncColour(four.lists, light_sync::PackSyncColor(*f));
  }
  st.counters["zones"] = four.Zones();
}
BENCHMARK(BM_SyncFrameAndPushFourDevices)->ArgName("effect")->DenseRange(0, 4);

// One whole pass of the loop: the snapshot of the lists, the frame, the push.
void BM_SyncLoopPassFourDevices(benchmark::State& st) {
  FourDevices four;
  four.Flag(true);
  light_sync::SyncParamsStore params;
  params.Store({light_sync::SYNC_COLOR_CYCLE, 3, 4, 1, 1, 10, 20, 30});
  light_sync::LightSyncLoop loop(params, [&] { return four.lists; });
  uint64_t now = 0;
  for (auto _ : st) benchmark::DoNotOptimize(loop.Pass(now += effects::kPreviewTickMs));
  st.counters["frames"] = static_cast<double>(loop.Frames());
}
BENCHMARK(BM_SyncLoopPassFourDevices);

double ThreadCpuSeconds(pthread_t t) {
  clockid_t id;
  if (pthread_getcpuclockid(t, &id) != 0) return -1;
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The thread over 10 s: arg 0 nobody takes part, arg 1 all four at speed 4.
void BM_SyncThreadCpu(benchmark::State& st) {
  FourDevices four;
  const bool active = st.range(0) != 0;
  light_sync::SyncParamsStore params;
  params.Store({light_sync::SYNC_BREATHING, 4, 4, 1, 1, 10, 20, 30});
  four.Flag(active);
  light_sync::LightSyncLoop loop(params, [&] { return four.lists; });
  for (auto _ : st) {
    sys::Event exit;
    std::thread t([&] { loop.Run(exit); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // settled
    const double cpu0 = ThreadCpuSeconds(t.native_handle());
    const uint64_t passes0 = loop.Passes(), frames0 = loop.Frames();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double cpu = ThreadCpuSeconds(t.native_handle()) - cpu0;
    st.counters["thread_cpu_pct"] = cpu / 10.0 * 100.0;
    st.counters["passes"] = static_cast<double>(loop.Passes() - passes0);
    st.counters["frames"] = static_cast<double>(loop.Frames() - frames0);
    exit.Set();
    t.join();
  }
}
BENCHMARK(BM_SyncThreadCpu)->ArgName("active")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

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

int main(int argc, char** argv) {
  talvo::test::InstallTestHome();
  // The device objects are their pages: widgets need the application object.
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  talvo::test::RemoveTestHome();
  return 0;
}
