// The settings window left open: after its check it only waits (its download
// and install workers sleep on their events, nothing polls).
//
// BM_SettingsWindowIdle: the window open for 10 s after the check ended,
// the event loop running; counter cpu_percent: process CPU time (user and
// system) over that time, in percent of one core (goal: at most 0.3).

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/dui/paint_manager.h"
#include "platform/dui/resource_manager.h"
#include "platform/sys/paths.h"
#include "shell/control_registration.h"
#include "shell/set_wnd/set_wnd.h"

namespace {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void BM_SettingsWindowIdle(benchmark::State& state) {
  // The mouse and the program, with no update service configured: the check
  // ends at once and the window shows its result.
  update::UpdateTarget mouse = update::kUpdateTargetTable[0];
  mouse.version = 0x0105;
  update::UpdateTarget program = update::kUpdateTargetTable[3];
  program.version = 10;
  shell::UpdateWorkerOptions options;
  options.service.baseUrl.clear();
  double percent = 0;
  for (auto _ : state) {
    state.PauseTiming();
    shell::CSetWnd window(options);
    window.Create(nullptr, QStringLiteral("SetWnd"), dui::WS_POPUP | dui::WS_VISIBLE, dui::WS_EX_TOOLWINDOW, 0, 0,
                  shell::CSetWnd::kWidth, shell::CSetWnd::kHeight);
    window.SetTargets({mouse, program});
    for (int i = 0; i < 200 && window.GetWindowStatus() <= shell::kStatusChecking; ++i) RunFor(10);
    RunFor(500);  // first paints and layout
    state.ResumeTiming();
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    RunFor(10000);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    percent = (CpuSeconds() - cpu0) * 100.0 / wall;
    state.PauseTiming();
    window.StopWorkers();
    window.DestroyWindow();
    RunFor(50);
    state.ResumeTiming();
  }
  state.counters["cpu_percent"] = percent;
}
BENCHMARK(BM_SettingsWindowIdle)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("TALVO_DATA_DIR")) ::setenv("TALVO_DATA_DIR", TALVO_SOURCE_DATA_DIR, 1);
  // Never the user's own files.
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "talvo-setwnd-bench";
  std::filesystem::create_directories(home);
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  QApplication app(argc, argv);
  dui::CPaintManagerUI::SetInstancePath(QString::fromStdString((sys::DataDir() / "").string()));
  dui::CPaintManagerUI::SetResourcePath(dui::CPaintManagerUI::GetInstancePath() + QStringLiteral("skin/"));
  dui::CResourceManager::GetInstance()->LoadResource(QStringLiteral("res.xml"));
  dui::CResourceManager::GetInstance()->LoadLanguage(QStringLiteral("lan_en.xml"));
  shell::RegisterCustomControls();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(home);
  return 0;
}
