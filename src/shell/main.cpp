// Program entry: the diagnostics that need no window, else the program.
//   --list-hid              list the HID collections present and exit
//   --screenshot FILE       render the main window offscreen to a PNG and exit
//   --window main|about|message   which window --screenshot renders

#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "device_link/hid_listing.h"
#include "shell/program_start.h"
#include "shell/screenshot.h"

namespace {

void ConfigureApplication() {
  QApplication::setApplicationName(QStringLiteral("TALVO QM640"));
  QApplication::setApplicationDisplayName(QStringLiteral("TALVO QM640"));
  QApplication::setDesktopFileName(QStringLiteral("talvo-qm640"));
  // The window hides to the tray; only "exit" ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace

int main(int argc, char** argv) {
  const char* screenshot = nullptr;
  const char* window = "main";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--list-hid") == 0) return devlink::WriteHidListing(std::cout) < 0 ? 1 : 0;
    if (std::strcmp(argv[i], "--screenshot") == 0 || std::strcmp(argv[i], "--window") == 0) {
      if (i + 1 >= argc) {
        std::cerr << argv[i] << " needs a value\n";
        return 2;
      }
      (std::strcmp(argv[i], "--screenshot") == 0 ? screenshot : window) = argv[i + 1];
      ++i;
    }
  }

  if (screenshot) {
    shell::ScreenshotWindow which;
    if (!shell::ParseScreenshotWindow(QString::fromLocal8Bit(window), &which)) {
      std::cerr << "--window takes main, about or message\n";
      return 2;
    }
    // Rendered without a display, whatever the desktop is.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ConfigureApplication();
    return shell::TakeScreenshot(QString::fromLocal8Bit(screenshot), which);
  }

  QApplication app(argc, argv);
  ConfigureApplication();
  return shell::RunProgram();
}
