// The live language switch with everything open: the four demo devices with
// every page and feature tab built, the about window, a message box, the
// colour picker, the style window and the skin window.
//
// BM_ApplyLanguage: one switch between English and Chinese (alternating),
// from the call to the texts being re-resolved and laid out again; wall time
// per switch (goal: at most 50 ms); counter cpu_ms: the UI thread's CPU time
// per switch (what it costs on an unshared machine). Counter controls: the controls whose
// text is a language id, all of which the switch re-resolves; counter
// windows: the windows open.
//
// Runs with a temporary home, so the user's remembered language is untouched.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/dui/button.h"
#include "platform/dui/control.h"
#include "platform/dui/paint_manager.h"
#include "platform/sys/device_type.h"
#include "shell/colour_select_wnd.h"
#include "shell/main_wnd.h"
#include "shell/msg_wnd.h"
#include "shell/music_wnd.h"
#include "shell/program_start.h"
#include "shell/routing/route_device.h"

namespace {

void Settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    dui::CPaintManagerUI::FlushLayout();
  }
}

bool RunUntil(const std::function<bool()>& pred, int ms) {
  QElapsedTimer t;
  t.start();
  while (!pred()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

int ResourceTextControls(int* windows) {
  int count = 0;
  *windows = 0;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    ++*windows;
    for (QWidget* w : top->findChildren<QWidget*>()) {
      auto* c = dynamic_cast<dui::CControlUI*>(w);
      count += c && c->IsResourceText() ? 1 : 0;
    }
  }
  return count;
}

void BM_ApplyLanguage(benchmark::State& state) {
  shell::StartOptions o;
  o.singleInstance = false;
  o.watchSleep = false;
  o.exitOnSignals = false;
  o.demo = true;
  shell::CProgram program(o);
  if (!program.Start()) {
    state.SkipWithError("the program did not start");
    return;
  }
  shell::CMainWnd* main = program.MainWindow();
  if (!RunUntil([main] { return main->IsWindowVisible() && main->CountConnectedDevices() == 4; }, 15000)) {
    state.SkipWithError("the four demo devices did not show up");
    return;
  }
  static const char* const kTabs[] = {"deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
                                      "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};
  for (uint16_t family : {sys::kFamilyMouse, sys::kFamilyKeyboard, sys::kFamilyMousePad, sys::kFamilyHeadset}) {
    RunUntil([&] { return main->SelectDevicePage(family); }, 8000);
    RunUntil([] { return false; }, 600);
    const auto device = shell::routing::SelectedDevice(*main);
    if (!device.page) continue;
    for (const char* name : kTabs) {
      auto* tab = dynamic_cast<dui::COptionUI*>(shell::routing::FindNear(device.page, QString::fromLatin1(name)));
      if (tab && tab->IsVisible()) tab->Selected(true, true);
      Settle();
    }
  }
  main->OpenAboutWindow();
  shell::CMsgWnd box;
  box.Create(main->GetHWND(), QStringLiteral("TALVO QM640"), dui::WS_POPUP, dui::WS_EX_TOOLWINDOW);
  box.SetMessage(QStringLiteral("message_text_22"), true);
  box.ShowWindow(true, false);
  shell::CColorSelectWnd picker;
  picker.Create(main->GetHWND(), QStringLiteral("PalletDialog"), dui::WS_POPUP, dui::WS_EX_TOOLWINDOW, 0, 0, 800, 572);
  picker.ShowWindow(true, false);
  shell::MusicWnd styles;
  styles.Create(main->GetHWND(), QStringLiteral("  "), dui::WS_POPUP, dui::WS_EX_TOOLWINDOW, 0, 0, 369, 276);
  styles.ShowWindow(true, false);
  if (dui::CControlUI* skin = main->GetPaintManager()->FindControl(QStringLiteral("skinbtn"))) {
    skin->SendNotify(QStringLiteral("click"));
  }
  Settle();

  int index = main->CurrentLanguage() == 1 ? 0 : 1;
  double cpuTotal = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    main->ApplyLanguage(index);
    dui::CPaintManagerUI::FlushLayout();
    cpuTotal += ThreadCpuSeconds() - cpuStart;
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    index = 1 - index;
    Settle();  // painting of the new texts happens after the switch, outside the time
  }
  // The UI thread's own time per switch: what the switch costs on a machine
  // that is not shared with other work.
  state.counters["cpu_ms"] = state.iterations() ? cpuTotal * 1000 / static_cast<double>(state.iterations()) : 0;
  int windows = 0;
  state.counters["controls"] = ResourceTextControls(&windows);
  state.counters["windows"] = windows;
  styles.DestroyWindow();
  picker.DestroyWindow();
  box.DestroyWindow();
  main->ExitProgram();
  program.Run();
  program.ShutDown();
}
BENCHMARK(BM_ApplyLanguage)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("TALVO_DATA_DIR")) ::setenv("TALVO_DATA_DIR", TALVO_SOURCE_DATA_DIR, 1);
  // A home of its own: the switch remembers the language.
  char tmpl[] = "/tmp/talvo-language-bench-XXXXXX";
  const char* home = ::mkdtemp(tmpl);
  if (!home) return 1;
  for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) ::setenv(var, home, 1);
  int rc = 0;
  {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return rc;
}
