#pragma once
// --screenshot: starts the program without a display and without touching a
// running copy, renders one window to a PNG file and ends. Lets the window
// be checked on machines without a desktop (and in CI).

#include <QString>

namespace shell {

enum class ScreenshotWindow { Main, About, Message, Colour, Styles };

// "main", "about", "message", "colour" or "styles"; false for another name.
bool ParseScreenshotWindow(const QString& name, ScreenshotWindow* out);

struct ScreenshotRequest {
  QString file;
  ScreenshotWindow window = ScreenshotWindow::Main;
  bool demo = false;  // with the emulated devices
  QString page;       // "mouse", "keyboard", "pad" or "headset": that device's page; empty: as it comes up
  int tab = 0;        // with page: feature tab 1-8 of the page (the profile bar's tabs); 0: as it comes up
  // Main window only: "open" shows the skin window under its button; a
  // picture's name ("aurora"), a colour ("#FF14243A") or "reset" is clicked
  // in the skin window first. Empty: nothing.
  QString skin;
};

// Runs the start-up, waits until the main window is up (and, for a page,
// until that device is connected, then selects it), renders the chosen
// window into the PNG file and shuts down. Returns 0 on success, 1 (with a
// line on standard error) when the window or the page did not come up or
// the file could not be written. Needs a QApplication.
int TakeScreenshot(const ScreenshotRequest& request);

}  // namespace shell
