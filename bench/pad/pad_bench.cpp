// The pad's preview: one step of each mode on its 15 LEDs, the per-LED pass
// with 15 enabled records, and one whole preview pass of the pad object
// (step, per-LED pass, frame hand-over) on the emulated pad. Goal: a pass
// under 2 us.
//
// BM_PadIdleThread: the pad object's light thread over 2 s of a static
// effect without animating records (the pad's idle state): counter
// "thread_passes" (passes it made) and "cpu_pct" (process CPU, the
// emulator's threads included, as a share of one core).

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "devices/base/device_tables.h"
#include "devices/effects/led_record_effects.h"
#include "devices/pad/pad_effects.h"
#include "devices/pad/tessaron_mouse_pad_device.h"
#include "emulated_devices.h"
#include "platform/sys/tick.h"
#include "test_env.h"

namespace {

effects::PreviewState State(int mode) {
  effects::PreviewState s;
  s.mode = static_cast<uint8_t>(mode);
  s.brightnessLevel = 4;
  s.speed = 4;
  s.direction = 1;
  s.colorful = 1;
  s.color = {255, 128, 0};
  pad::SeedEffectBuffers(s);
  return s;
}

void BM_PadModeStep(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  effects::PreviewState s = State(mode);
  std::vector<effects::LedEntry> frame(15);
  uint32_t pass = 0;
  uint32_t now = 0;
  for (auto _ : state) {
    switch (mode) {
      case 0: pad::StepWave(s, frame); break;
      case 1: effects::StepColorCycle(s, frame); break;
      case 2: effects::StepBreathCycle(s, frame); break;
      case 3: effects::StepStatic(s, frame); break;
      case 4: effects::StepBlinkCycle(s, frame, now += 16); break;
      case 6: pad::StepRippleSingles(s, frame, pass); break;
      case 7: pad::StepRipplePairs(s, frame, pass); break;
      default: effects::StepOff(frame); break;
    }
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_PadModeStep)->DenseRange(0, 4)->Arg(6)->Arg(7)->Arg(8);

void BM_PadPerLedPass(benchmark::State& state) {
  std::vector<effects::LedRecord> records(15);
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].selectItem = static_cast<uint8_t>(i % 5);  // every type
    records[i].light = 4;
    records[i].speed = 2;
    records[i].multiColor = i % 2;
    records[i].present = 1;
  }
  std::vector<effects::LedEffectState> states(15);
  std::vector<effects::LedEntry> frame(15);
  uint32_t now = 0;
  effects::RestartLedRecords(records, states, now);
  for (auto _ : state) {
    effects::RunLedRecords(records, states, frame, now += 16);
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_PadPerLedPass);

// A pad object attached to the emulated pad, its profile set as given.
struct AttachedPad {
  explicit AttachedPad(int mode, bool records) {
    std::string error;
    if (!devices.Start(talvo::test::MakeTempDir("devsim"), &error)) std::abort();
    pad.SetUpFromTables(devices::kClassMousePad, QString(), nullptr,
                        talvo::test::EmulatedDevices::IdentityRow(talvo::test::kRowPad), nullptr);
    pad.AttachLink(devices.Slot(talvo::test::kRowPad));
    pad.SetPreviewEffect(static_cast<uint8_t>(mode), 4, 4, 1, true, {255, 128, 0});
    for (int i = 0; records && i < 15; ++i) {
      effects::LedRecord r;
      r.selectItem = static_cast<uint8_t>(i % 4 == 1 ? 0 : i % 4);  // breathing, blink, colour cycle
      r.light = 4, r.speed = 2, r.present = 1, r.red = 200;
      pad.SetLedRecord(i, r);
    }
  }
  talvo::test::EmulatedDevices devices;
  devices::CTessaronMousePadDevice pad;
};

void BM_PadPreviewPass(benchmark::State& state) {
  AttachedPad p(static_cast<int>(state.range(0)), state.range(1) != 0);
  uint64_t now = 1000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.pad.PreviewPass(now += 16));
  }
}
BENCHMARK(BM_PadPreviewPass)->Args({0, 0})->Args({7, 0})->Args({0, 1});

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_PadIdleThread(benchmark::State& state) {
  AttachedPad p(3, false);  // static, no records
  for (auto _ : state) {
    p.pad.StartLightThread();
    const uint64_t before = p.pad.PreviewPasses();
    const double cpu0 = CpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    state.counters["cpu_pct"] = (CpuSeconds() - cpu0) / 2.0 * 100.0;
    state.counters["thread_passes"] = static_cast<double>(p.pad.PreviewPasses() - before);
    p.pad.StopLightThread();
  }
}
BENCHMARK(BM_PadIdleThread)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  talvo::test::InstallTestHome();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  talvo::test::RemoveTestHome();
  return 0;
}
