/*
 * Drives the skin window the way a user would, for screenshots. RenderWithSkin clicks the main
 * window's skin button, lets the windows settle, and finds the opened skin frame among the visible
 * top-level widgets. It then either paints that frame over an image of the main window, or clicks
 * the chosen control inside the frame and renders the main window once the frame has closed.
 * OpenFrame and ChoiceIn only look things up. Every return after the frame is found closes it, and
 * SettleWindows after a click or close lets the resulting events run before rendering.
 */
#include "shell/skin/skin_screenshot.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

#include "platform/dui/attributes.h"
#include "platform/dui/control.h"
#include "platform/dui/paint_manager.h"
#include "shell/main_wnd.h"
#include "shell/screenshot_render.h"

namespace shell::skin {
namespace {

// Returns the first visible top-level widget named UISkinFrame, or null; a hidden one does not
// count.
QWidget* OpenFrame() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String("UISkinFrame") && w->isVisible()) return w;
  }
  return nullptr;
}

// The control of the frame that stands for `what`.
dui::CControlUI* ChoiceIn(QWidget* frame, const QString& what) {
  // A `what` starting with '#' is read as a colour and matches a colour button by its background;
  // any other value is matched as a picture name or "reset".
  std::optional<dui::ARGB> colour;
  if (what.startsWith('#')) colour = dui::ParseColor(what);
  for (QWidget* child : frame->findChildren<QWidget*>()) {
    auto* c = dynamic_cast<dui::CControlUI*>(child);
    if (!c) continue;
    const QString name = c->GetName();
    if (what == QLatin1String("reset") && name == QLatin1String("skin_reset")) return c;
    if (colour && name == QLatin1String("skin_color_btn") && c->GetBkColor() == *colour) return c;
    // Picture buttons match on user data ending in "/<what>.svg", so "aurora" matches
    // ".../aurora.svg" but not ".../big-aurora.svg".
    if (!colour && name == QLatin1String("skin_image_btn") && c->GetUserData().endsWith('/' + what + ".svg")) return c;
  }
  return nullptr;
}

}  // namespace

QImage RenderWithSkin(CMainWnd& main, const QString& what, QString* error) {
  dui::CControlUI* button = main.GetPaintManager()->FindControl(QStringLiteral("skinbtn"));
  if (!button || !button->IsVisible()) {
    *error = QStringLiteral("the main window has no skin button");
    return {};
  }
  // Opening the frame is left to the main window's click handler; SettleWindows lets the new frame
  // appear before it is looked up.
  button->SendNotify(QStringLiteral("click"));
  SettleWindows();
  QWidget* frame = OpenFrame();
  if (!frame) {
    *error = QStringLiteral("the skin window did not open");
    return {};
  }
  if (what == QLatin1String("open")) {
    QImage image = RenderWidget(main.GetWidget());
    QPainter p(&image);
    // The frame is its own top-level window, so its offset from the main window is taken in global
    // coordinates, and its own rendering is painted at that offset.
    p.drawImage(frame->mapToGlobal(QPoint()) - main.GetWidget()->mapToGlobal(QPoint()), RenderWidget(frame));
    p.end();
    frame->close();
    SettleWindows();
    return image;
  }
  dui::CControlUI* choice = ChoiceIn(frame, what);
  if (!choice) {
    *error = QStringLiteral("the skin window offers no \"%1\"").arg(what);
    frame->close();
    return {};
  }
  // The choice is clicked before the frame closes, and the render waits for SettleWindows so the
  // main window already shows the new background.
  choice->SendNotify(QStringLiteral("click"));
  frame->close();
  SettleWindows();
  return RenderWidget(main.GetWidget());
}

}  // namespace shell::skin
