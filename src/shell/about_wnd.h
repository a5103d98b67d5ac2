#pragma once
// CAboutWnd: the about window, showing the program's version.

#include <QString>

#include "platform/dui/window.h"

namespace shell {

// The version of this build.
QString ProgramVersion();

class CAboutWnd : public dui::WindowImplBase {
 public:
  // With deleteOnClose the object deletes itself when its window is gone.
  explicit CAboutWnd(QString version, bool deleteOnClose = false);

  // "software_rev_text" in the current language followed by the version.
  QString VersionText() const;

 protected:
  QString GetWindowClassName() const override { return QStringLiteral("AboutWnd"); }
  QString GetSkinFile() override { return QStringLiteral("AboutWnd.xml"); }
  void InitWindow() override;
  void Notify(dui::TNotifyUI& msg) override;
  dui::LRESULT HandleCustomMessage(dui::UINT message, dui::WPARAM wParam, dui::LPARAM lParam, bool& handled) override;
  void OnFinalMessage(dui::HWND hwnd) override;
  void OnHostStateChanged() override {}

 private:
  void ShowVersion();

  QString version_;
  bool deleteOnClose_;
};

}  // namespace shell
