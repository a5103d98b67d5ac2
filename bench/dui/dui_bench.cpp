// Painting and building costs of the window-library layer. The device pages
// repaint their key buttons every 10 ms while a device is attached, so a
// page's repaint must take a small part of that.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>

#include "platform/dui/button.h"
#include "platform/dui/container.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/paint_manager.h"
#include "platform/dui/resource_manager.h"

namespace {

// A page of 170 key buttons with theme looks and text, like a keyboard page.
QString KeyPage() {
  QString rows;
  for (int r = 0; r < 10; ++r) {
    rows += QStringLiteral("<HorizontalLayout height=\"40\" childpadding=\"4\">");
    for (int c = 0; c < 17; ++c) {
      rows += QStringLiteral("<Button name=\"key_%1\" text=\"K%1\" width=\"48\" style=\"accent_button\"/>").arg(r * 17 + c);
    }
    rows += QStringLiteral("</HorizontalLayout>");
  }
  return QStringLiteral("<VerticalLayout childpadding=\"4\" bkimage=\"common/background.png\">%1</VerticalLayout>").arg(rows);
}

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  const char* data = std::getenv("TALVO_DATA_DIR");
  dui::CPaintManagerUI::SetResourcePath(QString::fromLocal8Bit(data ? data : "data") + QStringLiteral("/skin"));
  dui::CResourceManager::GetInstance()->LoadResource(QStringLiteral("res.xml"));
}

void BM_BuildKeyPage(benchmark::State& state) {
  Setup();
  const QString page = KeyPage();
  for (auto _ : state) {
    dui::CPaintManagerUI pm;
    dui::CDialogBuilder builder;
    dui::CControlUI* root = builder.Create(page, nullptr, &pm);
    pm.AttachDialog(root);
    benchmark::DoNotOptimize(root);
  }
}
BENCHMARK(BM_BuildKeyPage)->Unit(benchmark::kMillisecond);

void BM_RepaintKeyPage(benchmark::State& state) {
  Setup();
  const qreal dpr = state.range(0) / 100.0;
  dui::CPaintManagerUI pm;
  dui::CDialogBuilder builder;
  dui::CControlUI* root = builder.Create(KeyPage(), nullptr, &pm);
  pm.AttachDialog(root);
  root->resize(900, 450);
  root->show();
  dui::CPaintManagerUI::FlushLayout();
  QImage target(root->size() * dpr, QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(dpr);
  for (auto _ : state) {
    root->render(&target);
    benchmark::ClobberMemory();
  }
  root->hide();
}
BENCHMARK(BM_RepaintKeyPage)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
