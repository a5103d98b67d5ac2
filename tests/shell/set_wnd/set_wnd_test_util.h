#pragma once
// Pieces of the settings window's tests: the window with its failure box
// counted instead of shown, an owner that records what the window sends it,
// scripts standing in for installers and for the desktop's opener, and the
// targets of an attached mouse and of the program.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/dui/window.h"
#include "shell/set_wnd/set_wnd.h"
#include "shell/set_wnd/update_info_list_item_ui.h"

namespace talvo::test {

class TestSetWnd : public shell::CSetWnd {
 public:
  using CSetWnd::CSetWnd;
  dui::CControlUI* Find(const char* name) { return m_pm.FindControl(QString::fromLatin1(name)); }
  // Sends the message as the window system would.
  dui::LRESULT Message(dui::UINT message, dui::WPARAM w = 0, dui::LPARAM l = 0) { return SendMessage(message, w, l); }
  int autostartFailures = 0;

 protected:
  void ShowUpdateFailed() override {}
  void ShowAutostartFailed(const std::string&) override { ++autostartFailures; }
};

// A window that records the registered and private messages it receives.
class OwnerWnd : public dui::WindowImplBase {
 public:
  std::vector<std::pair<dui::UINT, dui::WPARAM>> received;
  int Count(dui::UINT message) const;

 protected:
  QString GetWindowClassName() const override { return QStringLiteral("OwnerWnd"); }
  QString GetSkinFile() override { return QStringLiteral("AboutWnd.xml"); }
  dui::LRESULT HandleCustomMessage(dui::UINT message, dui::WPARAM wParam, dui::LPARAM lParam, bool& handled) override;
};

// The mouse on its cable with firmware 0x0105, and the program at version 10.
update::UpdateTarget MouseTarget(int32_t version = 0x0105);
update::UpdateTarget ProgramTarget(int32_t version = 10);

// An executable shell script with the given body.
std::filesystem::path WriteScript(const std::string& name, const std::string& body);
// A stand-in for the desktop's opener: appends each file it is given to log.
std::filesystem::path FakeOpener(const std::filesystem::path& log);
std::vector<std::string> ReadLines(const std::filesystem::path& file);

}  // namespace talvo::test
