#pragma once
// --screenshot: starts the program without a display and without touching a
// running copy, renders one window to a PNG file and ends. Lets the window
// be checked on machines without a desktop (and in CI).

#include <QString>

namespace shell {

enum class ScreenshotWindow { Main, About, Message };

// "main", "about" or "message"; false for another name.
bool ParseScreenshotWindow(const QString& name, ScreenshotWindow* out);

// Runs the start-up, waits until the main window is up, renders the chosen
// window into `file` (PNG) and shuts down. Returns 0 on success, 1 (with a
// line on standard error) when the window did not come up or the file
// could not be written. Needs a QApplication.
int TakeScreenshot(const QString& file, ScreenshotWindow which);

}  // namespace shell
