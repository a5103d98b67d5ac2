// The colour picker while the palette is dragged with a filled collected
// slot selected: every "colorchanged" fills the slot, the preview and the
// edits, and the collected colours are written at most every 200 ms.
//
// BM_PaletteDragIntoCollectedSlot: 300 "colorchanged" in a row, as a drag
// raises them; time per change is UI-thread time (goal: at most 1 ms).
// Counter file_writes: writes of the colour file during the 300 changes;
// counter final_written: 1 when the file holds the drag's last colour once
// the window has closed.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QColor>

#include <chrono>

#include <cstdlib>
#include <filesystem>

#include "config_store/colour_option_file.h"
#include "config_store/json_file_util.h"
#include "config_store/text_util.h"
#include "platform/dui/button.h"
#include "platform/dui/color_palette.h"
#include "platform/dui/paint_manager.h"
#include "platform/dui/resource_manager.h"
#include "platform/sys/paths.h"
#include "shell/colour_select_wnd.h"
#include "shell/control_registration.h"

namespace {

void Settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    dui::CPaintManagerUI::FlushLayout();
  }
}

class CountingPicker : public shell::CColorSelectWnd {
 public:
  using CColorSelectWnd::CColorSelectWnd;
  dui::CPaintManagerUI& Pm() { return m_pm; }
};

void BM_PaletteDragIntoCollectedSlot(benchmark::State& state) {
  const std::filesystem::path user = sys::UserDataDir() / "bench_color_option_info.config";
  std::filesystem::remove(user);
  config_store::ColourOptionFile file(user, config_store::ColourOptionFile::Standard().DefaultPath());
  CountingPicker picker(file);
  picker.Create(nullptr, QStringLiteral("PalletDialog"), dui::WS_POPUP | dui::WS_VISIBLE, dui::WS_EX_TOOLWINDOW, 0, 0,
                800, 572);
  Settle();
  auto* palette = dynamic_cast<dui::CColorPaletteUI*>(picker.Pm().FindControl(QStringLiteral("Pallet")));
  auto* slot = dynamic_cast<dui::COptionUI*>(picker.Pm().FindControl(QStringLiteral("collect_color_option_2")));
  if (!palette || !slot) {
    state.SkipWithError("the picker's layout lacks the palette or slot 2");
    return;
  }
  // Slot 2 filled, then selected.
  slot->Selected(true, true);
  palette->SetSelectColor(0xFF102030u);
  palette->SendNotify(QStringLiteral("colorchanged"), palette->GetSelectColor());
  Settle();

  int writes = 0;
  auto lastWrite = std::filesystem::last_write_time(user);
  dui::ARGB colour = 0xFF000000u;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 300; ++i) {
      // Across the area at full brightness, as a drag on it goes.
      colour = 0xFF000000u | static_cast<dui::ARGB>(QColor::fromHsv((i * 7) % 360, 255 - (i % 200), 255).rgb() & 0xFFFFFF);
      palette->SetSelectColor(colour);
      palette->SendNotify(QStringLiteral("colorchanged"), colour);
      QCoreApplication::processEvents();  // the drag's own event handling, and due writes
      const auto now = std::filesystem::last_write_time(user);
      if (now != lastWrite) {
        ++writes;
        lastWrite = now;
      }
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  picker.DestroyWindow();
  Settle();
  const Json::Value doc = config_store::JsonFileUtil().ParseJsonFile(user);
  const std::string stored = doc["coloroptioninfo"]["palletDialogcollectcoloroption"][2]["color"].asString();
  state.SetItemsProcessed(state.iterations() * 300);
  state.counters["us_per_change"] = seconds * 1e6 / static_cast<double>(state.iterations() * 300);
  state.counters["file_writes"] = writes;
  state.counters["final_written"] = stored == config_store::FormatHex8(colour) ? 1 : 0;
  std::filesystem::remove(user);
}
BENCHMARK(BM_PaletteDragIntoCollectedSlot)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("TALVO_DATA_DIR")) ::setenv("TALVO_DATA_DIR", TALVO_SOURCE_DATA_DIR, 1);
  // Never the user's own files.
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "talvo-colour-bench";
  std::filesystem::create_directories(home);
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  QApplication app(argc, argv);
  dui::CPaintManagerUI::SetInstancePath(QString::fromStdString((sys::DataDir() / "").string()));
  dui::CPaintManagerUI::SetResourcePath(dui::CPaintManagerUI::GetInstancePath() + QStringLiteral("skin/"));
  dui::CResourceManager::GetInstance()->LoadResource(QStringLiteral("res.xml"));
  shell::RegisterCustomControls();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(home);
  return 0;
}
