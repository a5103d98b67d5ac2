// Repainting the keyboard picture: 170 key buttons in a selection panel, as
// the keyboard page shows them in the 800 x 572 main window (8 rows of 22
// keys, 30 units each, 726 x 264 in all), with the light of every key
// changed before each frame as the device preview does every 10 ms. One
// iteration sets 170 lights and renders the whole panel offscreen through
// the widgets' paint path. The aim is well under 2 ms per frame.
//
//   BM_KeyboardFrame/<dpr>/<caps>  lights set and the panel drawn, at 100 % or
//                                  200 %; caps 1: every key draws its own cap
//                                  picture under the light; caps 0: the keys
//                                  draw only light and marks over the panel's
//                                  picture of the keyboard
//   BM_KeyboardRepaint             the panel drawn, lights unchanged (100 %, caps)
//   BM_SetLights                   the 170 lights set, nothing drawn
//
// Runs offscreen (QT_QPA_PLATFORM=offscreen unless set).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <vector>

#include "controls/custom_controls.h"
#include "controls/device_key_button_ui.h"
#include "controls/select_panel_ui.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/paint_manager.h"

namespace {

constexpr int kKeys = 170;
constexpr int kColumns = 22;
constexpr int kPitch = 33;  // layout units between keys
constexpr int kKeySize = 30;
constexpr int kWheel = 192;  // colours of the preview's colour wheel

struct Keyboard {
  QWidget host;
  dui::CPaintManagerUI pm;
  controls::CSelectPanelUI* panel = nullptr;
  std::vector<controls::CDeviceKeyButtonUI*> keys;
  std::vector<QRgb> wheel;
  int frame = 0;

  explicit Keyboard(bool caps) {
    controls::RegisterCustomControls(*dui::CControlFactory::GetInstance());
    const int rows = (kKeys + kColumns - 1) / kColumns;
    // Without caps the panel's own picture shows the keyboard (one cap
    // stretched over the panel stands in for a picture of it).
    QString layout = caps ? QStringLiteral("<SelectPanel name=\"keyboard_device_key_light\" bkcolor=\"#FF15181C\">")
                          : QStringLiteral("<SelectPanel name=\"keyboard_device_key_light\" bkcolor=\"#FF15181C\" "
                                           "bkimage=\"controls/key_normal.svg\">");
    const QString capImages = caps ? QStringLiteral("normalimage=\"controls/key_normal.svg\" hotimage=\"controls/key_hot.svg\" "
                                                    "pushedimage=\"controls/key_pushed.svg\" ")
                                   : QString();
    for (int i = 0; i < kKeys; ++i) {
      const int x = (i % kColumns) * kPitch + 2, y = (i / kColumns) * kPitch + 2;
      layout += QStringLiteral(
                    "<DeviceKeyButton name=\"key_%1\" userdata=\"light_%1\" float=\"true\" pos=\"%2,%3,%4,%5\" "
                    "bkcolor=\"#00000000\" %6lightimage=\"controls/key_light.svg\" "
                    "keysetimage=\"controls/key_set.svg\" keyunsetimage=\"controls/key_unset.svg\"/>")
                    .arg(i)
                    .arg(x)
                    .arg(y)
                    .arg(x + kKeySize)
                    .arg(y + kKeySize)
                    .arg(capImages);
    }
    layout += QStringLiteral("</SelectPanel>");
    pm.Init(&host);
    dui::CDialogBuilder builder;
    auto* root = builder.Create(layout, nullptr, &pm);
    if (!root || !builder.GetIssues().empty()) {
      std::fprintf(stderr, "cannot build the keyboard: %s\n", builder.GetLastErrorMessage().toLocal8Bit().constData());
      std::abort();
    }
    host.resize(kColumns * kPitch, rows * kPitch);
    pm.AttachDialog(root);
    host.show();
    QCoreApplication::processEvents();
    dui::CPaintManagerUI::FlushLayout();
    panel = static_cast<controls::CSelectPanelUI*>(root);
    for (auto* k : panel->GetKeyButtons()) keys.push_back(k);
    // A page in use: some keys remapped, some selected.
    for (int i = 0; i < kKeys; i += 9) keys[i]->SetKeySetMark(0);
    for (int i = 0; i < kKeys; i += 23) keys[i]->SetSelected(true);
    for (int h = 0; h < kWheel; ++h) wheel.push_back(QColor::fromHsv(h * 360 / kWheel, 255, 255).rgb());
  }

  // A wave across the keyboard: every key a different colour of the wheel,
  // the brightness breathing.
  void NextLights() {
    ++frame;
    for (int i = 0; i < kKeys; ++i) {
      const int brightness = 80 + (frame * 3 + i) % 176;
      keys[i]->SetLight(true, wheel[(i * 5 + frame) % kWheel], brightness);
    }
  }
};

// Built on first use, destroyed before the application object.
std::unique_ptr<Keyboard> g_keyboards[2];

Keyboard& TheKeyboard(bool caps = true) {
  auto& kb = g_keyboards[caps ? 1 : 0];
  if (!kb) kb = std::make_unique<Keyboard>(caps);
  return *kb;
}

QImage Target(const QWidget& w, qreal dpr) {
  QImage img(w.size() * dpr, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(dpr);
  return img;
}

void BM_KeyboardFrame(benchmark::State& state) {
  Keyboard& kb = TheKeyboard(state.range(1) != 0);
  QImage img = Target(*kb.panel, static_cast<qreal>(state.range(0)));
  for (auto _ : state) {
    kb.NextLights();
    kb.panel->render(&img);
    benchmark::DoNotOptimize(img.constBits());
  }
  state.counters["keys"] = kKeys;
}
BENCHMARK(BM_KeyboardFrame)->ArgsProduct({{1, 2}, {1, 0}})->Unit(benchmark::kMillisecond);

void BM_KeyboardRepaint(benchmark::State& state) {
  Keyboard& kb = TheKeyboard();
  kb.NextLights();
  QImage img = Target(*kb.panel, 1.0);
  for (auto _ : state) {
    kb.panel->render(&img);
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_KeyboardRepaint)->Unit(benchmark::kMillisecond);

void BM_SetLights(benchmark::State& state) {
  Keyboard& kb = TheKeyboard();
  for (auto _ : state) kb.NextLights();
}
BENCHMARK(BM_SetLights)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("TALVO_DATA_DIR")) ::setenv("TALVO_DATA_DIR", TALVO_SOURCE_DATA_DIR, 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (auto& kb : g_keyboards) kb.reset();
  return 0;
}
