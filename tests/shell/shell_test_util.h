#pragma once
// Shared pieces of the shell tests: the skin of the source tree loaded as
// the program loads it, a main window whose tray can be switched on (an
// offscreen machine has none), and waiting for the window to come up.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QWidget>

#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/dui/control.h"
#include "platform/dui/paint_manager.h"
#include "platform/dui/window.h"
#include "shell/main_wnd.h"

namespace talvo::test {

// Points the window library at data/skin, loads res.xml and (optionally) a
// language file; TearDown forgets all of it again.
class SkinTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// The program's main window with a tray that the test decides about.
class TestMainWnd : public shell::CMainWnd {
 public:
  using CMainWnd::CMainWnd;
  bool trayAvailable = true;
  // Key capture without input access: counted; the real (modal) notice only
  // when a test asks for it.
  int noInputAccessNotices = 0;
  bool showNoInputAccessNotice = false;
  dui::CControlUI* Find(const QString& name) { return m_pm.FindControl(name); }
  template <typename T>
  T* Find(const QString& name) {
    return dynamic_cast<T*>(m_pm.FindControl(name));
  }

 protected:
  bool TrayAvailable() const override { return trayAvailable; }
  void OnNoInputAccess() override {
    ++noInputAccessNotices;
    if (showNoInputAccessNotice) CMainWnd::OnNoInputAccess();
  }
};

// Runs the event loop (and pending layouts) until pred holds or time is up.
// The default is generous: under the sanitizers on a busy machine the window
// builds the mouse's and the keyboard's pages at start in several seconds.
bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 20000);
void Settle();
// A main window destroyed outside the message loop asks the loop to quit;
// this takes that request back so it cannot end a later test's event loops.
void ClearQuitRequest();

// Initialised, laid out and shown after the first detection pass.
bool IsUp(shell::CMainWnd& w);

// The top-level window whose class name (object name) is className, or null.
QWidget* FindTopLevel(const QString& className);
// A control of a top-level window by name.
dui::CControlUI* FindControlIn(QWidget* window, const QString& name);
// A left click on a control, as the user makes it.
void Click(dui::CControlUI* control);

// Runs act; each message box it opens is answered with the next of
// `buttons` ("confirm_btn", ...). The texts of the boxes shown, in order.
std::vector<QString> AnswerBoxes(const std::vector<const char*>& buttons, const std::function<void()>& act);
// Runs act; the file dialog it opens chooses `choice`, or is cancelled.
// The dialog's filters, or nothing when no dialog came up.
std::optional<QStringList> AnswerFileDialog(const std::optional<std::filesystem::path>& choice,
                                            const std::function<void()>& act);

}  // namespace talvo::test
