#pragma once
// CWndUI ("Wnd"): a place in a layout for a widget that is not a control (a
// video view, a native editor). The widget follows the control: after every
// move, resize, show or hide of the control it takes the control's rectangle
// and its visibility.
//
// A widget hosted as a child becomes a child of the control and is deleted
// with it unless detached first. A widget hosted as a window stays a
// top-level window owned by the caller; it is placed at the control's
// rectangle on the screen and follows the window when that moves.

#include <QPointer>

#include "platform/dui/control.h"

namespace controls {

class CWndUI : public dui::CControlUI {
 public:
  static constexpr const char* kClassName = "Wnd";

  ~CWndUI() override;
  QString GetClass() const override;

  // Hosts widget (null detaches). A widget hosted before is detached.
  void Attach(QWidget* widget, bool asChild = true);
  // Gives the hosted widget back (hidden, without parent when it was a child).
  QWidget* Detach();
  QWidget* GetHostedWidget() const { return hosted_.data(); }
  bool IsHostedAsChild() const { return asChild_; }

  // Moves and shows or hides the hosted widget to match the control.
  void SyncHosted();

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void WatchAncestors(bool on);

  QPointer<QWidget> hosted_;
  bool asChild_ = true;
  QList<QPointer<QWidget>> watched_;  // ancestors whose moves move a hosted window
};

}  // namespace controls
