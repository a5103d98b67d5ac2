/*
 * Wraps one QSystemTrayIcon that this object creates and deletes. Tray activations are turned into
 * mouse message numbers and sent to the receiving window with SendMessage. Creating again replaces
 * the previous icon. Without an icon, the setters return false or do nothing.
 */
#include "platform/dui/tray_icon.h"

#include <QSystemTrayIcon>

#include "platform/dui/messages.h"
#include "platform/dui/resource_manager.h"

namespace dui {

CTrayIcon::~CTrayIcon() { DeleteTrayIcon(); }

void CTrayIcon::CreateTrayIcon(HWND receiver, const QIcon& icon, const QString& toolTip, UINT message) {
  DeleteTrayIcon();
  icon_ = new QSystemTrayIcon(icon);
  icon_->setToolTip(toolTip);
  // icon_ is the connection context, so deleting the icon also ends this connection. Activation
  // reasons other than these four send nothing.
  QObject::connect(icon_, &QSystemTrayIcon::activated, icon_, [receiver, message](QSystemTrayIcon::ActivationReason r) {
    LPARAM mouse = 0;
    switch (r) {
      case QSystemTrayIcon::Trigger: mouse = WM_LBUTTONUP; break;
      case QSystemTrayIcon::Context: mouse = WM_RBUTTONUP; break;
      case QSystemTrayIcon::DoubleClick: mouse = WM_LBUTTONDBLCLK; break;
      case QSystemTrayIcon::MiddleClick: mouse = WM_MBUTTONUP; break;
      default: return;
    }
    SendMessage(receiver, message, 0, mouse);
  });
  icon_->show();
}

void CTrayIcon::CreateTrayIcon(HWND receiver, const QString& iconFile, const QString& toolTip, UINT message) {
  // The file name is resolved through the resource manager's image path before the icon is loaded.
  CreateTrayIcon(receiver, QIcon(CResourceManager::GetInstance()->GetImagePath(iconFile)), toolTip, message);
}

// The icon is hidden before it is deleted so it leaves the tray at once.
void CTrayIcon::DeleteTrayIcon() {
  if (!icon_) return;
  icon_->hide();
  delete icon_;
  icon_ = nullptr;
}

bool CTrayIcon::SetTooltipText(const QString& text) {
  if (!icon_) return false;
  icon_->setToolTip(text);
  return true;
}

QString CTrayIcon::GetTooltipText() const { return icon_ ? icon_->toolTip() : QString(); }

bool CTrayIcon::SetIcon(const QIcon& icon) {
  if (!icon_) return false;
  icon_->setIcon(icon);
  return true;
}

void CTrayIcon::SetShowIcon() {
  if (icon_) icon_->show();
}

void CTrayIcon::SetHideIcon() {
  if (icon_) icon_->hide();
}

bool CTrayIcon::IsVisible() const { return icon_ && icon_->isVisible(); }

bool CTrayIcon::IsAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace dui
