// Program entry: the command line (shell/command_line.h), the diagnostics
// that need no window, else the program.

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "device_link/hid_listing.h"
#include "shell/command_line.h"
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
  shell::CommandLine cmd;
  std::string error;
  // Returns exit code 2 after printing the parse error and the usage to standard error; a help
  // request below prints the usage to standard output and returns 0.
  if (!shell::ParseCommandLine(argc, argv, &cmd, &error)) {
    std::cerr << argv[0] << ": " << error << "\n\n" << shell::UsageText(argv[0]);
    return 2;
  }
  if (cmd.help) {
    std::cout << shell::UsageText(argv[0]);
    return 0;
  }
  // Lists the HID devices without creating any QApplication, returning 1 when WriteHidListing
  // reports a negative result and 0 otherwise.
  if (cmd.listHid) return devlink::WriteHidListing(std::cout) < 0 ? 1 : 0;

  if (!cmd.screenshot.empty()) {
    shell::ScreenshotRequest request;
    shell::ParseScreenshotWindow(QString::fromStdString(cmd.window), &request.window);
    request.file = QString::fromLocal8Bit(cmd.screenshot.c_str());
    request.demo = cmd.demo;
    request.page = QString::fromStdString(cmd.page);
    request.skin = QString::fromStdString(cmd.skin);
    const auto& tabs = shell::FeatureTabNames();
    const auto tab = std::find(tabs.begin(), tabs.end(), cmd.tab);
    // The tab becomes its 1-based position in FeatureTabNames (the third name gives 3), or 0 when
    // the name is not in the list.
    request.tab = tab == tabs.end() ? 0 : static_cast<int>(tab - tabs.begin()) + 1;
    // Rendered without a display, whatever the desktop is.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The environment variable is set before QApplication is built, because Qt picks its platform
    // plugin when the application object is constructed.
    QApplication app(argc, argv);
    ConfigureApplication();
    return shell::TakeScreenshot(request);
  }

  // A normal run without a screenshot request leaves the result to RunProgram.
  QApplication app(argc, argv);
  ConfigureApplication();
  shell::StartOptions options;
  options.demo = cmd.demo;
  options.minimized = cmd.minimized;
  return shell::RunProgram(options);
}
