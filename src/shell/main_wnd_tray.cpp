// The main window's tray icon: a left click hides or shows the window, a
// right click opens the tray menu; hiding to the tray from the window.

#include <QAction>
#include <QCursor>

#include "platform/dui/messages.h"
#include "platform/sys/debug_output.h"
#include "shell/main_messages.h"
#include "shell/main_wnd.h"
#include "shell/routing/macro_recording.h"
#include "shell/routing/notify_router.h"

namespace shell {

void CMainWnd::HideToTray() {
  CloseAuxiliaryWindows();
  // No grab outlives the window the user sees, nor does a recording.
  routing::EndMacroRecording(*this);
  hook_.RemoveHooks();
  SetDevicesWindowHidden(true);
  if (TrayAvailable()) {
    ShowWindow(false, true);
  } else {
    // No tray to come back from: stay reachable through the task bar.
    sys::DebugOut("no system tray: minimising instead of hiding");
    SendMessage(dui::WM_SYSCOMMAND, dui::SC_MINIMIZE, 0);
  }
}

bool CMainWnd::TrayAvailable() const { return dui::CTrayIcon::IsAvailable() && tray_.IsVisible(); }

void CMainWnd::OnTrayIcon(dui::LPARAM mouseMessage) {
  if (mouseMessage == dui::WM_LBUTTONUP) {
    UpdateNoDeviceLink();
    const bool shown = IsWindowVisible() && !IsMinimized();
    CloseAuxiliaryWindows();
    if (shown) {
      ShowWindow(false, true);
      SetDevicesWindowHidden(true);
    } else {
      SetDevicesWindowHidden(false);
      ShowWindow(true, true);
      SetUpLayout();
      SendMessage(dui::WM_SYSCOMMAND, dui::SC_RESTORE, 0);
      FlipTopMost();
      BringToFront();
      m_pm.Invalidate();
      if (dui::CControlUI* root = m_pm.GetRoot()) root->NeedUpdate();
      m_pm.NeedUpdate();
    }
  } else if (mouseMessage == dui::WM_RBUTTONUP) {
    SetTimer(TIMER_TRAY_MENU, kTrayMenuDelayMs);
  }
}

void CMainWnd::OpenTrayMenu() {
  trayMenu_.reset();
  // The desktop places tray menus itself; the menu opens at the pointer and
  // Qt keeps it on the screen.
  trayMenu_ = dui::CMenuWnd::CreateMenu(QStringLiteral("menu.xml"), QCursor::pos(), &m_pm,
                                        dui::CMenuWnd::eMenuAlignment_Left | dui::CMenuWnd::eMenuAlignment_Top);
  if (!trayMenu_) {
    sys::DebugInternalBug("tray menu \"menu.xml\" cannot be read");
    return;
  }
  if (QAction* settings = trayMenu_->FindItem(QStringLiteral("setwnd_menu"))) settings->setEnabled(SettingsWindowAvailable());
}

void CMainWnd::OnMenuCommand(const QString& item) { routing::RouteMenuCommand(*this, item); }

}  // namespace shell
