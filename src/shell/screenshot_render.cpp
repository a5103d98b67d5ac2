/*
 * Pumps events and flushes the layout five times so shown windows settle, then renders a widget
 * into an image.
 */
#include "shell/screenshot_render.h"

#include <QCoreApplication>
#include <QWidget>

#include "platform/dui/paint_manager.h"

namespace shell {

void SettleWindows() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    dui::CPaintManagerUI::FlushLayout();
  }
}

QImage RenderWidget(QWidget* widget) {
  // The image is sized in physical pixels: a 400x300 widget at ratio 1.5 gives 600x450.
  QImage image(widget->size() * widget->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(widget->devicePixelRatioF());
  image.fill(Qt::black);
  widget->render(&image);
  return image;
}

}  // namespace shell
