// Idle cost of the device previews: the four emulated devices (in this
// process) attached to four device objects with their list entries, each
// preview animating (colour cycle at speed 2), the entries' timers running.
// Measures the process's CPU time (user + system, every thread, the
// emulator's included) over 10 s of the event loop:
//
//   BM_PreviewHidden   window hidden to the tray: previews invisible
//   BM_PreviewShown    window shown on the mouse page
//
// Counter "cpu_pct" is the share of one core. Goals: hidden under 0.3 %,
// shown under 2 %. Runs offscreen (QT_QPA_PLATFORM=offscreen unless set).

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "controls/custom_controls.h"
#include "devices/base/tessaron_usb_device.h"
#include "emulated_devices.h"
#include "panels/device_list/device_option_ui.h"
#include "panels/device_list/mp_device_power_ui.h"
#include "platform/dui/control_factory.h"
#include "platform/dui/dialog_builder.h"
#include "platform/dui/paint_manager.h"
#include "platform/dui/resource_manager.h"
#include "platform/dui/window.h"
#include "platform/sys/device_type.h"

namespace {

// Length of each measured window; cpu_pct divides by it in seconds.
constexpr int kMeasureMs = 10000;

// Sums user and system time over every thread of this process; for example 1 s + 200000 µs user
// and 300000 µs system gives 1.5. Adding the microseconds before dividing is fine even when the
// sum passes one million.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs a nested event loop that quits after ms, so timers, paints and link traffic keep flowing
// while this call waits.
void RunEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The skin names three containers, device_select_layout, device_power_switch and device_switch,
// which Rig::Start looks up to hold the entries, power panels and device pages.
class BenchWindow : public dui::WindowImplBase {
 public:
  QString GetSkinFile() override {
    return QStringLiteral(
        "<Window size=\"1000,640\"><HorizontalLayout name=\"root\" bkcolor=\"#FF1B1E23\">"
        "<VerticalLayout width=\"232\"><VerticalLayout name=\"device_select_layout\" childpadding=\"6\"/>"
        "<TabLayout name=\"device_power_switch\" height=\"72\"/></VerticalLayout>"
        "<TabLayout name=\"device_switch\"/></HorizontalLayout></Window>");
  }
  QString GetWindowClassName() const override { return QStringLiteral("BenchWindow"); }
  dui::CPaintManagerUI& pm() { return m_pm; }
};

// A page with a selection panel of `leds` light buttons.
QString PageLayout(int leds) {
  // Places 22 buttons per row at a 30-unit pitch from an offset of 20, each 24 units wide. For
  // example i = 23 is column 1, row 1, giving pos 50,50,74,74.
  QString keys;
  for (int i = 0; i < leds; ++i) {
    keys += QString("<DeviceKeyButton name=\"key_%1\" userdata=\"light_%1\" width=\"24\" height=\"24\" "
                    "lightimage=\"controls/key_light.svg\" float=\"true\" pos=\"%2,%3,%4,%5\"/>")
                .arg(i)
                .arg(20 + (i % 22) * 30)
                .arg(20 + (i / 22) * 30)
                .arg(44 + (i % 22) * 30)
                .arg(44 + (i / 22) * 30);
  }
  return "<Window><TessaronUSBDevice><SelectPanel>" + keys + "</SelectPanel></TessaronUSBDevice></Window>";
}

// pages and entries are filled in the same order, one of each per kinds row, so index 0 is the
// mouse page and its entry.
struct Rig {
  talvo::test::EmulatedDevices devices;
  std::unique_ptr<BenchWindow> window;
  std::vector<devices::CTessaronUSBDevice*> pages;
  std::vector<panels::CDeviceOptionUI*> entries;

  bool Start(std::string* error) {
    const auto dir = std::filesystem::temp_directory_path() / ("talvo-bench-" + std::to_string(::getpid()));
    if (!devices.Start(dir, error)) return false;
    // The builder can only create the page, entry and power classes named in the layouts once they
    // are registered here.
    controls::RegisterCustomControls(
        *dui::CControlFactory::GetInstance(),
        {{"CDeviceOptionUI", [] { return static_cast<dui::CControlUI*>(new panels::CDeviceOptionUI()); }},
         {"CMpDevicePowerUI", [] { return static_cast<dui::CControlUI*>(new panels::CMpDevicePowerUI()); }},
         {"CTessaronUSBDevice", [] { return static_cast<dui::CControlUI*>(new devices::CTessaronUSBDevice()); }}});
    window = std::make_unique<BenchWindow>();
    window->Create(nullptr, QStringLiteral("bench"), dui::WS_POPUP, 0, 0, 0, 1000, 640);
    auto* list = dynamic_cast<dui::CContainerUI*>(window->pm().FindControl("device_select_layout"));
    auto* pageTab = dynamic_cast<dui::CContainerUI*>(window->pm().FindControl("device_switch"));
    auto* powerTab = dynamic_cast<dui::CContainerUI*>(window->pm().FindControl("device_power_switch"));
    // An eventRow of -1 means the device gets no event link; see the check before OpenEventLink.
    struct Kind {
      int deviceClass, identityRow, slotRow, eventRow;
    };
    // The mouse on its receiver (the busier link), the keyboard on its
    // receiver, the pad and the headset by cable.
    const Kind kinds[] = {{devices::kClassMouse, talvo::test::kRowMouseCable, talvo::test::kRowMouseReceiver, 7},
                          {devices::kClassKeyboard, 0, talvo::test::kRowKeyboardReceiver, 3},
                          {devices::kClassMousePad, talvo::test::kRowPad, talvo::test::kRowPad, 9},
                          {devices::kClassHeadset, talvo::test::kRowHeadset, talvo::test::kRowHeadset, -1}};
    for (const Kind& k : kinds) {
      // The page's light button count comes from the class's layout table row.
      const auto& layout = devices::kDeviceLayoutTable[static_cast<size_t>(k.deviceClass)];
      dui::CDialogBuilder pb, eb, wb;
      auto* power = dynamic_cast<panels::CMpDevicePowerUI*>(
          wb.Create(QStringLiteral("XML\\CustomControlXML\\MpDevicePower.xml"), nullptr, &window->pm(), powerTab));
      auto* page = dynamic_cast<devices::CTessaronUSBDevice*>(
          pb.Create(PageLayout(layout.ledCount), nullptr, &window->pm(), pageTab));
      auto* entry = dynamic_cast<panels::CDeviceOptionUI*>(
          eb.Create(QStringLiteral("XML\\CustomControlXML\\DeviceOption.xml"), nullptr, &window->pm(), list));
      // A failed cast or build ends Start with a message; TheRig then exits the process.
      if (!power || !page || !entry) {
        *error = "a layout did not build";
        return false;
      }
      page->SetUpFromTables(k.deviceClass, "bench", window->GetHWND(),
                            talvo::test::EmulatedDevices::IdentityRow(k.identityRow), power);
      page->SetListItem(entry);
      entry->SetDeviceType(devices::kDeviceOptionTable[static_cast<size_t>(k.deviceClass)].deviceType);
      entry->SetDevice(page, QString::fromLatin1(devices::kDeviceOptionTable[static_cast<size_t>(k.deviceClass)].deviceName.data()));
      entry->SetMainWindow(window->GetHWND());
      entry->SetVisible(true);
      // Each device is attached to the emulator slot of its own row; a failure stops the set-up at
      // that device.
      if (page->AttachLink(devices.Slot(k.slotRow)) != devlink::RESULT_OK) {
        *error = "a device did not attach";
        return false;
      }
      if (k.eventRow >= 0) page->OpenEventLink(devices.Slot(k.eventRow).path);
      page->SetPreviewEffect(1, 4, 2, 1, true, {});
      page->StartLightThread();
      // The entry's first timer waits longer or shorter depending on whether the page reports
      // being on a receiver.
      entry->StartTimer(page->IsOnReceiver() ? panels::kAttachDelayReceiverMs : panels::kAttachDelayMs);
      pages.push_back(page);
      entries.push_back(entry);
    }
    // Selects the first entry, the mouse, so the shown case is the mouse page.
    entries[0]->SetSelected(true);
    return true;
  }

  // Each page learns the hidden state before the window itself is shown or hidden.
  void Show(bool shown) {
    for (auto* p : pages) p->SetWindowHidden(!shown);
    window->ShowWindow(shown);
  }

  // Teardown goes from the inside out: pages removed, then the window, then the emulator they talk
  // to.
  ~Rig() {
    for (auto* p : pages) p->Remove();
    window.reset();
    devices.Stop();
  }
};

// Built once on first use and kept until main deletes it after the benchmarks. The first call also
// runs the loop for 3 s so the entries' first timers fire before anything is measured.
Rig* TheRig() {
  static Rig* rig = [] {
    auto* r = new Rig();
    std::string error;
    if (!r->Start(&error)) {
      std::fprintf(stderr, "bench set-up failed: %s\n", error.c_str());
      std::exit(1);
    }
    // Let the entries attach (their first timers) before measuring.
    RunEventLoop(3000);
    return r;
  }();
  return rig;
}

// Switches the window state and lets it settle for 500 ms, then measures one 10 s window. cpu_pct
// is CPU seconds over wall seconds; for example 0.03 s of CPU in 10 s gives 0.3. The preview pass
// total is summed from every page and is not reset here.
void Measure(benchmark::State& state, bool shown) {
  Rig* rig = TheRig();
  rig->Show(shown);
  RunEventLoop(500);
  double cpu = 0;
  for (auto _ : state) {
    const double before = CpuSeconds();
    RunEventLoop(kMeasureMs);
    cpu = CpuSeconds() - before;
  }
  state.counters["cpu_pct"] = 100.0 * cpu / (kMeasureMs / 1000.0);
  uint64_t passes = 0;
  for (auto* p : rig->pages) passes += p->PreviewPasses();
  state.counters["preview_passes_total"] = static_cast<double>(passes);
}

void BM_PreviewHidden(benchmark::State& state) { Measure(state, false); }
void BM_PreviewShown(benchmark::State& state) { Measure(state, true); }

// A single iteration is enough because each one already spans the 10 s window.
BENCHMARK(BM_PreviewHidden)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PreviewShown)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// The platform and data folder defaults must be set before QApplication is created, and the paint
// manager and resources before any layout is built. The rig is deleted after Shutdown, while the
// application object still exists.
int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("TALVO_DATA_DIR")) setenv("TALVO_DATA_DIR", TALVO_SOURCE_DATA_DIR, 1);
  QApplication app(argc, argv);
  dui::CPaintManagerUI::SetInstance();
  // TALVO_DATA_DIR is set by now, since the line above fills it in when it is absent.
  dui::CPaintManagerUI::SetResourcePath(QString::fromLocal8Bit(std::getenv("TALVO_DATA_DIR")) + "/skin");
  dui::CResourceManager::GetInstance()->LoadResource(QStringLiteral("res.xml"));
  dui::CResourceManager::GetInstance()->LoadLanguage(QStringLiteral("lan_en.xml"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete TheRig();
  return 0;
}
