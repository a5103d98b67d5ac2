#pragma once
// What every --screenshot path does before and at the picture: let layout
// and painting settle, then render a window into an image.

#include <QImage>

class QWidget;

namespace shell {

// Runs pending events and flushes the layout a few times, so that a window
// just shown or changed has its final geometry and contents.
void SettleWindows();

// The widget rendered at its device pixel ratio over black.
QImage RenderWidget(QWidget* widget);

}  // namespace shell
