// What the running program costs while nobody looks at it, and how fast a
// plugged device reaches the device list.
//
// BM_IdleHiddenWithFourDevices: the program with the four demo devices (the
// emulator runs in this process too, so its threads are counted), the
// window hidden to the tray; counter cpu_pct is the process's CPU time as a
// share of one core over the measured wall time (goal: under 0.3 %).
//
// BM_ShownOnPageWithFourDevices/10000/<family>: the same with the window
// shown on one device's page, its preview running (goal: under 2 %).
//
// BM_PlugToEntry/<kind>: from starting an emulated device to its entry being
// shown in the device list (goal: under 650 ms). A receiver's entry shows
// after its first link check.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "devsim/simulator.h"
#include "platform/dui/messages.h"
#include "platform/dui/types.h"
#include "platform/hid/virtual_device.h"
#include "platform/sys/device_type.h"
#include "platform/sys/paths.h"
#include "shell/main_wnd.h"
#include "shell/program_start.h"

namespace {

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Runs the event loop (sleeping in it, as the program's loop does) until
// pred holds, checked every 5 ms, or timeoutMs passed. Plain event
// processing: a quit left over from an earlier program cannot cut it short.
bool RunUntil(const std::function<bool()>& pred, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  QTimer check;
  check.start(5);
  while (!pred()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Runs the event loop for ms milliseconds.
void RunFor(int ms) {
  QElapsedTimer t;
  t.start();
  QTimer end;
  end.setSingleShot(true);
  end.start(ms);
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

shell::StartOptions BenchOptions(bool demo) {
  shell::StartOptions o;
  o.singleInstance = false;
  o.watchSleep = false;
  o.exitOnSignals = false;
  o.demo = demo;
  return o;
}

void EndProgram(shell::CProgram& program) {
  program.MainWindow()->ExitProgram();
  program.Run();
  program.ShutDown();
}

void BM_IdleHiddenWithFourDevices(benchmark::State& state) {
  shell::CProgram program(BenchOptions(true));
  if (!program.Start()) {
    state.SkipWithError("the program did not start");
    return;
  }
  shell::CMainWnd* w = program.MainWindow();
  if (!RunUntil([w] { return w->CountConnectedDevices() == 4; }, 15000)) {
    state.SkipWithError("the four demo devices did not show up");
    EndProgram(program);
    return;
  }
  // The start-up over (the window up after the first detection pass, the
  // receivers' link checks done), then hidden to the tray, as the program
  // spends most of its day. Hidden earlier, the start-up would bring it back.
  RunUntil([w] { return w->IsLayoutSetUp() && w->IsWindowVisible(); }, 15000);
  RunFor(2000);
  w->SendMessage(dui::UIMSG_TRAYICON, 0, dui::WM_LBUTTONUP);
  RunFor(2000);
  if (w->IsWindowVisible()) {
    state.SkipWithError("the window did not stay hidden");
    EndProgram(program);
    return;
  }
  const int measureMs = static_cast<int>(state.range(0));
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double c0 = ProcessCpuSeconds();
    QElapsedTimer t;
    t.start();
    RunFor(measureMs);
    cpu += ProcessCpuSeconds() - c0;
    wall += static_cast<double>(t.nsecsElapsed()) / 1e9;
    state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
  }
  state.counters["cpu_pct"] = wall > 0 ? 100.0 * cpu / wall : 0;
  if (w->IsWindowVisible()) state.SkipWithError("the window came back during the measurement");
  EndProgram(program);
}
BENCHMARK(BM_IdleHiddenWithFourDevices)->Arg(10000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The window shown on one device's page (its preview animating the page's
// picture, the other devices' previews idle); goal: under 2 % of one core in
// total. The argument is the device family.
void BM_ShownOnPageWithFourDevices(benchmark::State& state) {
  const auto family = static_cast<uint16_t>(state.range(1));
  state.SetLabel(family == sys::kFamilyMouse      ? "mouse"
                 : family == sys::kFamilyKeyboard ? "keyboard"
                 : family == sys::kFamilyMousePad ? "pad"
                                                  : "headset");
  shell::CProgram program(BenchOptions(true));
  if (!program.Start()) {
    state.SkipWithError("the program did not start");
    return;
  }
  shell::CMainWnd* w = program.MainWindow();
  if (!RunUntil([w] { return w->CountConnectedDevices() == 4; }, 15000) || !w->SelectDevicePage(family)) {
    state.SkipWithError("the four demo devices did not show up");
    EndProgram(program);
    return;
  }
  RunFor(2000);  // the start-up's timers run out, the device attaches
  const int measureMs = static_cast<int>(state.range(0));
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double c0 = ProcessCpuSeconds();
    QElapsedTimer t;
    t.start();
    RunFor(measureMs);
    cpu += ProcessCpuSeconds() - c0;
    wall += static_cast<double>(t.nsecsElapsed()) / 1e9;
    state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
  }
  state.counters["cpu_pct"] = wall > 0 ? 100.0 * cpu / wall : 0;
  EndProgram(program);
}
BENCHMARK(BM_ShownOnPageWithFourDevices)
    ->Args({10000, sys::kFamilyMouse})
    ->Args({10000, sys::kFamilyKeyboard})
    ->Args({10000, sys::kFamilyMousePad})
    ->Args({10000, sys::kFamilyHeadset})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PlugToEntry(benchmark::State& state) {
  const auto kind = static_cast<devsim::DeviceKind>(state.range(0));
  state.SetLabel(std::string(devsim::DeviceKindName(kind)));
  const std::filesystem::path dir = sys::TempDir() / ("talvo-bench-plug-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  hid::SetVirtualHidDirOverride(dir);
  {
    shell::CProgram program(BenchOptions(false));
    if (!program.Start()) {
      state.SkipWithError("the program did not start");
    } else {
      shell::CMainWnd* w = program.MainWindow();
      RunUntil([w] { return w->IsWindowVisible(); }, 15000);
      RunFor(500);
      double worst = 0;
      for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        std::string error;
        auto sim = devsim::Simulator::Start(dir, {kind}, &error);
        if (!sim || !RunUntil([w] { return w->CountConnectedDevices() == 1; }, 10000)) {
          state.SkipWithError(("the device did not show up: " + error).c_str());
          break;
        }
        const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
        worst = std::max(worst, s);
        state.SetIterationTime(s);
        sim->Stop();
        RunUntil([w] { return w->CountConnectedDevices() == 0; }, 10000);
      }
      state.counters["worst_ms"] = worst * 1000;
      EndProgram(program);
    }
  }
  hid::SetVirtualHidDirOverride(std::nullopt);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_PlugToEntry)
    ->Arg(static_cast<int>(devsim::DeviceKind::Mouse))
    ->Arg(static_cast<int>(devsim::DeviceKind::Keyboard))
    ->Arg(static_cast<int>(devsim::DeviceKind::Pad))
    ->Arg(static_cast<int>(devsim::DeviceKind::Headset))
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("TALVO_DATA_DIR")) ::setenv("TALVO_DATA_DIR", TALVO_SOURCE_DATA_DIR, 1);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
