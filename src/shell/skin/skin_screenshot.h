#pragma once
// The skin part of --screenshot: the skin window open under its button, or
// a background chosen in it, as a user does it.

#include <QImage>
#include <QString>

namespace shell {
class CMainWnd;
}

namespace shell::skin {

// Opens the skin window from the main window's skin button. For "open" the
// image is the main window with the skin window over it; otherwise `what`
// (a picture's name such as "aurora", a colour "#AARRGGBB", or "reset") is
// clicked in the skin window, which then closes, and the image is the main
// window. A null image with *error set when a step fails.
QImage RenderWithSkin(CMainWnd& main, const QString& what, QString* error);

}  // namespace shell::skin
