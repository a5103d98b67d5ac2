// The macro page with long macros: showing a macro of n events (every row
// built from its layout), and recording one more event into a list that
// already holds n rows (the row added, the one before it given its delay,
// the selection moved), as a key press during a recording does.
//
//   BM_LoadMacro/<n>       LoadMacroFile of a file with n events
//   BM_RecordIntoList/<n>  one recorded key (then the row deleted again) with
//                          n rows in the list
//
// Runs offscreen (QT_QPA_PLATFORM=offscreen unless set). A user notices a
// load above a second or so; a recorded key must not lag behind typing.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "controls/custom_controls.h"
#include "panels/macro/macro_control_ui.h"
#include "panels/panel_classes.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/paint_manager.h"
#include "platform/dui/resource_manager.h"

namespace {

namespace fs = std::filesystem;

struct Page {
  QWidget host;
  dui::CPaintManagerUI pm;
  panels::CMacroControlUI* panel = nullptr;

  Page() {
    controls::RegisterCustomControls(*dui::CControlFactory::GetInstance(), panels::PanelControlClasses());
    dui::CPaintManagerUI::SetResourcePath(QString::fromLocal8Bit(std::getenv("TALVO_DATA_DIR")) + "/skin");
    dui::CResourceManager::GetInstance()->LoadResource(QStringLiteral("res.xml"));
    pm.Init(&host);
    dui::CDialogBuilder builder;
    auto* root = builder.Create(QStringLiteral("<MacroControl name=\"MacroControlItem\"/>"), nullptr, &pm);
    panel = dynamic_cast<panels::CMacroControlUI*>(root);
    if (!panel) {
      std::fprintf(stderr, "cannot build the macro page: %s\n", builder.GetLastErrorMessage().toLocal8Bit().constData());
      std::abort();
    }
    host.resize(780, 460);
    pm.AttachDialog(root);
    host.show();
    QCoreApplication::processEvents();
    dui::CPaintManagerUI::FlushLayout();
  }
};

std::unique_ptr<Page> g_page;
Page& ThePage() {
  if (!g_page) g_page = std::make_unique<Page>();
  return *g_page;
}

fs::path MacroFile(int events) {
  const fs::path path = fs::temp_directory_path() / ("talvo-bench-macro-" + std::to_string(events) + ".mac");
  std::ofstream out(path, std::ios::trunc);
  out << R"({"Version":64,"Events":[)";
  for (int i = 0; i < events; ++i) {
    out << (i ? "," : "") << R"({"Action":")" << (i % 2 ? "up" : "down") << R"(","Button":)" << (4 + i % 26)
        << R"(,"Type":10,"Delay":"25"})";
  }
  out << "]}";
  return path;
}

void BM_LoadMacro(benchmark::State& state) {
  Page& page = ThePage();
  const fs::path file = MacroFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    page.panel->LoadMacroFile(file);
    dui::CPaintManagerUI::FlushLayout();
  }
  state.counters["rows"] = page.panel->GetActionCount();
  fs::remove(file);
}
BENCHMARK(BM_LoadMacro)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_RecordIntoList(benchmark::State& state) {
  Page& page = ThePage();
  const fs::path file = MacroFile(static_cast<int>(state.range(0)));
  page.panel->LoadMacroFile(file);
  input::KeyHookRecord down;
  down.scanCode = 0x1E;
  input::KeyHookRecord up = down;
  up.flags = input::LLKHF_UP;
  page.panel->SelectAction(0);
  // The editor only takes events while a macro is selected and recording;
  // the variant that needs no selection of a library entry is driven directly.
  for (auto _ : state) {
    page.panel->RecordKeyEvent(panels::RecordVariant::kAppend, input::WM_KEYDOWN, down);
    page.panel->RecordKeyEvent(panels::RecordVariant::kAppend, input::WM_KEYUP, up);
    dui::CPaintManagerUI::FlushLayout();
    page.panel->SelectAction(page.panel->GetActionCount() - 1);
    page.panel->DeleteAction();
    page.panel->SelectAction(page.panel->GetActionCount() - 1);
    page.panel->DeleteAction();
  }
  fs::remove(file);
}
BENCHMARK(BM_RecordIntoList)->Arg(100)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("TALVO_DATA_DIR")) ::setenv("TALVO_DATA_DIR", TALVO_SOURCE_DATA_DIR, 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_page.reset();
  return 0;
}
