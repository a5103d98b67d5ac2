// Same mode: one frame computed and pushed to four attached devices
// (keyboard, mouse, pad, headset on the emulator), the synchronisation
// thread's CPU time over 10 s with nobody taking part and with all four at
// speed 4 (against what bare 16 ms wake-ups cost a thread on this machine),
// and one audio-level frame reduced to bands. Every push checks that all
// 213 zones of the four devices took it.

#include <QApplication>
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "config_store/light_record_words.h"
#include "devices/base/tessaron_usb_device.h"
#include "emulated_devices.h"
#include "shell/light_sync/audio_bands.h"
#include "shell/light_sync/same_mode.h"
#include "test_env.h"

namespace {

using devices::CTessaronUSBDevice;

// The zones of the four attached devices: mouse 15, keyboard 170, pad 15,
// headset 13.
constexpr int kFourDeviceZones = 15 + 170 + 15 + 13;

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
      // A layout name keeps the table's LED count (without one a device has no
      // light zones at all).
      d[i].SetUpFromTables(cls, QStringLiteral("bench"), nullptr, talvo::test::EmulatedDevices::IdentityRow(row),
                           nullptr);
      if (d[i].AttachLink(emulated.Slot(row)) != devlink::RESULT_OK) std::abort();
      lists[i].push_back(&d[i]);
    }
    if (Zones() != kFourDeviceZones) {
      std::fprintf(stderr, "the four devices have %d light zones, not %d\n", Zones(), kFourDeviceZones);
      std::abort();
    }
  }
  ~FourDevices() {
    for (auto& x : d) x.Remove();
  }
  // Same mode started from the pad, as the lighting panel's button does:
  // every open device is flagged and `params` holds the pad's setting.
  void StartFromPad(light_sync::SyncParamsStore& params, uint8_t speed) {
    config_store::LightSetting s;
    s.selectItem = light_sync::EffectCodeOf(light_sync::DeviceFamily::MousePad, light_sync::SYNC_BREATHING);
    s.light = 4, s.speed = speed, s.fx = 1, s.multiColor = 1, s.red = 10, s.green = 20, s.blue = 30;
    const auto w = config_store::LightSettingToWords(s);
    d[2].SetLightInfo(w[0], w[1], w[2], w[3]);
    if (!light_sync::StartSameMode(&d[2], lists, params, nullptr)) std::abort();
    for (auto& x : d) {
      if (!x.IsSyncLighting()) std::abort();
    }
  }
  int Zones() const {
    int n = 0;
    for (const auto& x : d) n += x.LightZoneCount();
    return n;
  }
  // The zones that took the push: every flagged open device's zone count.
  int FlaggedZones() const {
    int n = 0;
    for (const auto& x : d) n += (x.IsSyncLighting() && x.IsOpen()) ? x.LightZoneCount() : 0;
    return n;
  }
  // Every zone of every device holds `packed` (the push really happened).
  bool AllZonesHold(uint32_t packed) const {
    const effects::LedEntry want = effects::FromWord(packed);
    for (const auto& x : d) {
      const std::vector<effects::LedEntry> frame = x.PreviewFrame();
      if (frame.size() != static_cast<size_t>(x.LightZoneCount())) return false;
      for (const auto& e : frame) {
        if (e != want) return false;
      }
    }
    return true;
  }
  talvo::test::EmulatedDevices emulated;
  std::array<CTessaronUSBDevice, 4> d;
  light_sync::FamilyLists lists;
};

// Refuses a push that reaches fewer than all zones of the four devices.
void CheckPushed(benchmark::State& st, const FourDevices& four, int pushedDevices) {
  const int zones = four.FlaggedZones();
  st.counters["devices"] = pushedDevices;
  st.counters["zones"] = zones;
  if (pushedDevices != 4 || zones != kFourDeviceZones)
    st.SkipWithError("the push did not reach all zones of the four devices");
}

// The frame and the push, as the loop does them at speed 4 (a frame every tick).
void BM_SyncFrameAndPushFourDevices(benchmark::State& st) {
  FourDevices four;
  light_sync::SyncParamsStore store;
  four.StartFromPad(store, 4);
  const light_sync::SyncLightingParams p{static_cast<uint8_t>(st.range(0)), 3, 4, 1, 1, 10, 20, 30};
  light_sync::SyncEffectState s;
  uint64_t now = 0;
  int pushed = 0;
  uint32_t last = 0;
  for (auto _ : st) {
    now += effects::kPreviewTickMs;
    if (auto f = light_sync::SyncStep(p, s, now)) {
      last = light_sync::PackSyncColor(*f);
      pushed = light_sync::PushSyncColour(four.lists, last);
    }
  }
  CheckPushed(st, four, pushed);
  if (!four.AllZonesHold(last)) st.SkipWithError("some zone does not hold the last pushed colour");
}
BENCHMARK(BM_SyncFrameAndPushFourDevices)->ArgName("effect")->DenseRange(0, 4);

// One whole pass of the loop: the snapshot of the lists, the frame, the push.
void BM_SyncLoopPassFourDevices(benchmark::State& st) {
  FourDevices four;
  light_sync::SyncParamsStore params;
  four.StartFromPad(params, 4);
  params.Store({light_sync::SYNC_COLOR_CYCLE, 3, 4, 1, 1, 10, 20, 30});
  light_sync::LightSyncLoop loop(params, [&](light_sync::FamilyLists& out) { out = four.lists; });
  uint64_t now = 0;
  for (auto _ : st) benchmark::DoNotOptimize(loop.Pass(now += effects::kPreviewTickMs));
  st.counters["frames"] = static_cast<double>(loop.Frames());
  CheckPushed(st, four, light_sync::PushSyncColour(four.lists, 0x01020304u));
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
  if (active) four.StartFromPad(params, 4);
  light_sync::LightSyncLoop loop(params, [&](light_sync::FamilyLists& out) { out = four.lists; });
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
    const uint64_t passes = loop.Passes() - passes0;
    st.counters["us_per_pass"] = passes ? cpu / static_cast<double>(passes) * 1e6 : 0.0;
    exit.Set();
    t.join();
  }
  if (active) CheckPushed(st, four, light_sync::PushSyncColour(four.lists, 0x01020304u));
  else st.counters["zones"] = four.FlaggedZones();
}
BENCHMARK(BM_SyncThreadCpu)->ArgName("active")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// What waking every 16 ms costs a thread that does nothing else on this
// machine (same event wait as the loop): the floor under the active figure.
void BM_WakeUpFloor(benchmark::State& st) {
  const uint32_t periodMs = effects::kPreviewTickMs;
  for (auto _ : st) {
    sys::Event exit;
    std::atomic<uint64_t> wakes{0};
    std::thread t([&] {
      while (sys::Event::WaitAny({&exit}, periodMs) != 0) wakes.fetch_add(1, std::memory_order_relaxed);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double cpu0 = ThreadCpuSeconds(t.native_handle());
    const uint64_t wakes0 = wakes.load();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double cpu = ThreadCpuSeconds(t.native_handle()) - cpu0;
    const auto n = static_cast<double>(wakes.load() - wakes0);
    st.counters["thread_cpu_pct"] = cpu / 10.0 * 100.0;
    st.counters["wakes"] = n;
    st.counters["us_per_wake"] = n > 0 ? cpu / n * 1e6 : 0.0;
    exit.Set();
    t.join();
  }
}
BENCHMARK(BM_WakeUpFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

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
