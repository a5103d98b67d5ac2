#pragma once
// The few inner operations of the main window that its routing rows call.

#include <QString>

#include "shell/main_wnd.h"

namespace shell::routing {

struct WindowAccess {
  static void WindowInit(CMainWnd& w) { w.OnWindowInit(); }
  static void OpenSettings(CMainWnd& w, bool centred) { w.OpenSettingsWindow(centred); }
  static void StartDemo(CMainWnd& w) { w.StartDemo(); }
  // "minbtn", "maxbtn", "restorebtn": their system command; false otherwise.
  static bool CaptionButton(CMainWnd& w, const QString& name) { return w.HandleCaptionButton(name); }
};

}  // namespace shell::routing
