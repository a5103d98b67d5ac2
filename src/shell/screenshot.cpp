#include "shell/screenshot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <iostream>

#include "platform/dui/button.h"
#include "platform/dui/paint_manager.h"
#include "platform/sys/device_type.h"
#include "shell/about_wnd.h"
#include "shell/colour_select_wnd.h"
#include "shell/music_wnd.h"
#include "shell/main_wnd.h"
#include "shell/msg_wnd.h"
#include "shell/program_start.h"
#include "shell/routing/route_device.h"
#include "shell/screenshot_render.h"
#include "shell/skin/skin_screenshot.h"

namespace shell {
namespace {

constexpr int kReadyTimeoutMs = 15000;
// Devices present show within a second or two (a receiver after its first
// link check).
constexpr int kPageTimeoutMs = 8000;
constexpr int kPageAttachMs = 1500;

bool WaitUntil(const std::function<bool()>& ready, int timeoutMs = kReadyTimeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!ready()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The family type of a --page name; 0 for none.
uint16_t DevicePageFamily(const QString& page) {
  if (page == QLatin1String("mouse")) return sys::kFamilyMouse;
  if (page == QLatin1String("keyboard")) return sys::kFamilyKeyboard;
  if (page == QLatin1String("pad")) return sys::kFamilyMousePad;
  if (page == QLatin1String("headset")) return sys::kFamilyHeadset;
  return 0;
}

}  // namespace

bool ParseScreenshotWindow(const QString& name, ScreenshotWindow* out) {
  if (name == QLatin1String("main")) *out = ScreenshotWindow::Main;
  else if (name == QLatin1String("about")) *out = ScreenshotWindow::About;
  else if (name == QLatin1String("message")) *out = ScreenshotWindow::Message;
  else if (name == QLatin1String("colour")) *out = ScreenshotWindow::Colour;
  else if (name == QLatin1String("styles")) *out = ScreenshotWindow::Styles;
  else return false;
  return true;
}

int TakeScreenshot(const ScreenshotRequest& request) {
  const QString& file = request.file;
  const ScreenshotWindow which = request.window;
  StartOptions options;
  options.singleInstance = false;
  options.watchSleep = false;
  options.exitOnSignals = false;
  options.demo = request.demo;
  CProgram program(options);
  if (!program.Start()) {
    std::cerr << "screenshot: the program did not start";
    if (!program.Message().empty()) std::cerr << ": " << program.Message();
    std::cerr << "\n";
    return 1;
  }
  CMainWnd* main = program.MainWindow();
  // Up means: initialised, laid out, and shown after the first detection pass.
  const bool up = WaitUntil([main] { return main->IsWindowInitDone() && main->IsLayoutSetUp() && main->IsWindowVisible(); });
  if (!up) {
    std::cerr << "screenshot: the main window did not come up\n";
    return 1;
  }
  SettleWindows();
  if (request.demo) {
    // All four demo devices in the list (the keyboard comes through its
    // receiver, about half a second after the others).
    WaitUntil([main] { return main->CountConnectedDevices() >= 4; }, kPageTimeoutMs);
  }
  if (!request.page.isEmpty()) {
    const uint16_t family = DevicePageFamily(request.page);
    // A device shows once its link is open (a receiver's after its first
    // link check, about half a second later).
    const bool shown = WaitUntil([main, family] { return main->SelectDevicePage(family); }, kPageTimeoutMs);
    if (!shown) {
      std::cerr << "screenshot: no " << request.page.toStdString() << " is connected"
                << (request.demo ? "" : " (--demo brings emulated devices)") << "\n";
      main->Close(0);
      program.Run();
      return 1;
    }
    // The entry attaches its device half a second after it shows (timer
    // 1001); give the attach, the power reading and a few preview frames
    // time, so the page shows what the device holds.
    WaitUntil([] { return false; }, kPageAttachMs);
    SettleWindows();
    if (request.tab > 0) {
      // The feature tab as the user picks it in the profile bar.
      static const char* const kTabs[] = {"deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
                                          "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};
      const routing::RouteDevice device = routing::SelectedDevice(*main);
      auto* tab = request.tab <= 8 && device.page
                      ? dynamic_cast<dui::COptionUI*>(routing::FindNear(device.page, QString::fromLatin1(kTabs[request.tab - 1])))
                      : nullptr;
      if (!tab || !tab->IsVisible()) {
        std::cerr << "screenshot: the " << request.page.toStdString() << " page has no tab " << request.tab << "\n";
        main->Close(0);
        program.Run();
        return 1;
      }
      tab->Selected(true, true);
      SettleWindows();
    }
  }

  QImage image;
  std::unique_ptr<CMsgWnd> box;
  switch (which) {
    case ScreenshotWindow::Main:
      if (request.skin.isEmpty()) {
        image = RenderWidget(main->GetWidget());
      } else {
        QString error;
        image = skin::RenderWithSkin(*main, request.skin, &error);
        if (image.isNull()) std::cerr << "screenshot: " << error.toStdString() << "\n";
      }
      break;
    case ScreenshotWindow::About:
      main->OpenAboutWindow();
      SettleWindows();
      if (CAboutWnd* about = main->AboutWindow()) image = RenderWidget(about->GetWidget());
      break;
    case ScreenshotWindow::Message:
      // The confirmation the profile reset asks for, as the main window shows it.
      box = std::make_unique<CMsgWnd>();
      box->Create(main->GetHWND(), QStringLiteral("TALVO QM640"), dui::WS_POPUP | dui::WS_CLIPCHILDREN,
                  dui::WS_EX_TOOLWINDOW);
      box->SetMessage(QStringLiteral("message_text_22"), true);
      box->SetDpi(main->GetPaintManager()->GetDPI());
      box->SetButtonSet(kButtonsOkCancel);
      box->CenterWindow();
      box->ShowWindow(true, true);
      SettleWindows();
      image = RenderWidget(box->GetWidget());
      box->DestroyWindow();
      break;
    case ScreenshotWindow::Colour: {
      // The picker as a stage colour opens it, with the user's collected colours.
      CColorSelectWnd picker;
      picker.Create(main->GetHWND(), QStringLiteral("PalletDialog"), dui::WS_POPUP, dui::WS_EX_TOOLWINDOW, 0, 0, 800,
                    572);
      picker.SetWindowDpi(main->GetPaintManager()->GetDPI());
      picker.SetColour(0xFF46B3A6u);
      picker.SetMultiColourAvailable(false);
      picker.CenterWindow();
      picker.ShowWindow(true, true);
      SettleWindows();
      image = RenderWidget(picker.GetWidget());
      picker.DestroyWindow();
      break;
    }
    case ScreenshotWindow::Styles: {
      // The style window with the user's styles, the one in use selected.
      MusicWnd styles;
      styles.Create(main->GetHWND(), QStringLiteral("  "), dui::WS_POPUP, dui::WS_EX_TOOLWINDOW, 0, 0, 369, 276);
      styles.SetWindowDpi(main->GetPaintManager()->GetDPI());
      styles.SetStyles(main->AudioStyles().Load());
      styles.CenterWindow();
      styles.ShowWindow(true, true);
      SettleWindows();
      image = RenderWidget(styles.GetWidget());
      styles.DestroyWindow();
      break;
    }
  }
  int rc = 0;
  if (image.isNull()) {
    std::cerr << "screenshot: nothing to render\n";
    rc = 1;
  } else if (!image.save(file, "PNG")) {
    std::cerr << "screenshot: cannot write " << file.toStdString() << "\n";
    rc = 1;
  }
  // The normal way out: "exit" closes the main window, the loop ends.
  main->Close(0);
  program.Run();
  return rc;
}

}  // namespace shell
