#pragma once
// CTrayIcon: the program's icon in the notification area. Clicks reach the
// receiving window as its tray message (UIMSG_TRAYICON unless another is
// given) with the mouse message in lParam: WM_LBUTTONUP for a left click,
// WM_RBUTTONUP for a right click (the context request), WM_LBUTTONDBLCLK and
// WM_MBUTTONUP.

#include <QIcon>
#include <QString>

#include "platform/dui/types.h"

class QSystemTrayIcon;

namespace dui {

class CTrayIcon {
 public:
  CTrayIcon() = default;
  ~CTrayIcon();
  CTrayIcon(const CTrayIcon&) = delete;
  CTrayIcon& operator=(const CTrayIcon&) = delete;

  void CreateTrayIcon(HWND receiver, const QIcon& icon, const QString& toolTip, UINT message = UIMSG_TRAYICON);
  // iconFile: an image under the skin folder.
  void CreateTrayIcon(HWND receiver, const QString& iconFile, const QString& toolTip, UINT message = UIMSG_TRAYICON);
  void DeleteTrayIcon();
  bool SetTooltipText(const QString& text);
  QString GetTooltipText() const;
  bool SetIcon(const QIcon& icon);
  void SetShowIcon();
  void SetHideIcon();
  bool IsVisible() const;
  // Whether the desktop shows tray icons at all.
  static bool IsAvailable();
  QSystemTrayIcon* GetTrayIcon() const { return icon_; }

 private:
  QSystemTrayIcon* icon_ = nullptr;
};

}  // namespace dui
