/*
 * Hosts a QWidget in a layout control, either as a real child over the control's rectangle or as a
 * separate window kept over the control's place on screen. For a separate window, an event filter
 * goes on every ancestor, so a move, resize, show, hide or reparenting anywhere above the control
 * reaches SyncHosted. Attach and Detach manage the hosted widget and its mode. Every geometry and
 * visibility change ends in SyncHosted.
 */
#include "controls/wnd_ui.h"

#include <QEvent>

namespace controls {

CWndUI::~CWndUI() {
  WatchAncestors(false);
  // A window the caller owns must not stay where this control was.
  if (hosted_ && !asChild_) hosted_->hide();
}

QString CWndUI::GetClass() const { return QString::fromLatin1(kClassName); }

void CWndUI::Attach(QWidget* widget, bool asChild) {
  // Attaching the same widget in the same mode again only brings it into step.
  if (widget == hosted_.data() && asChild == asChild_) {
    SyncHosted();
    return;
  }
  // The previous widget is hidden and released first.
  Detach();
  if (!widget) return;
  hosted_ = widget;
  asChild_ = asChild;
  if (asChild_) {
    // As a child, the widget moves with the control, so no ancestors are watched.
    widget->setParent(this);
  } else {
    WatchAncestors(true);
  }
  SyncHosted();
}

QWidget* CWndUI::Detach() {
  QWidget* w = hosted_.data();
  WatchAncestors(false);
  hosted_.clear();
  if (w) {
    w->hide();
    // Only a widget still parented here is released; a detached widget is left hidden. asChild_
    // then returns to its default.
    if (asChild_ && w->parentWidget() == this) w->setParent(nullptr);
  }
  asChild_ = true;
  return w;
}

void CWndUI::WatchAncestors(bool on) {
  // The old filters are removed first, so repeated calls never stack them; the guarded pointers
  // skip ancestors already destroyed.
  for (const QPointer<QWidget>& w : watched_) {
    if (w) w->removeEventFilter(this);
  }
  watched_.clear();
  if (!on) return;
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    w->installEventFilter(this);
    watched_.append(w);
  }
}

void CWndUI::SyncHosted() {
  if (!hosted_) return;
  // Visible only while the control is shown on screen: its own flag, its
  // parents' and the window's.
  const bool show = isVisible() && IsVisible();
  if (asChild_) {
    hosted_->setGeometry(rect());
  } else {
    // A separate window is placed in screen coordinates over the control.
    hosted_->setGeometry(QRect(mapToGlobal(QPoint(0, 0)), size()));
  }
  hosted_->setVisible(show);
}

bool CWndUI::event(QEvent* e) {
  // Moved into another container: watch the new ancestors.
  if (e->type() == QEvent::ParentChange && hosted_ && !asChild_) {
    WatchAncestors(true);
    SyncHosted();
  }
  return CControlUI::event(e);
}

bool CWndUI::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      SyncHosted();
      break;
    case QEvent::ParentChange:
      // An ancestor that was moved changes the chain above it, so the filters are rebuilt.
      WatchAncestors(true);
      SyncHosted();
      break;
    default:
      break;
  }
  return CControlUI::eventFilter(watched, event);
}

void CWndUI::moveEvent(QMoveEvent* e) {
  CControlUI::moveEvent(e);
  SyncHosted();
}

void CWndUI::resizeEvent(QResizeEvent* e) {
  CControlUI::resizeEvent(e);
  SyncHosted();
}

void CWndUI::showEvent(QShowEvent* e) {
  CControlUI::showEvent(e);
  SyncHosted();
}

void CWndUI::hideEvent(QHideEvent* e) {
  CControlUI::hideEvent(e);
  SyncHosted();
}

}  // namespace controls
