// CDeviceHook on real X11 (Xvfb): each mode's messages reach the window on
// the UI thread with readable records, every mode keeps keys from other
// programs, switching and removing end the grab, and the main window's
// switch message installs and removes it.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QTimer>

#include <thread>

#include "platform/dui/messages.h"
#include "platform/input/hook_records.h"
#include "platform/sys/debug_output.h"
#include "shell/device_hook.h"
#include "shell/hook_messages.h"
#include "shell/main_messages.h"
#include "shell_test_util.h"
#include "x11_fixture.h"

namespace {

using namespace talvo::test;
using shell::CDeviceHook;

// A window that keeps every message it is sent, with the record copied
// while the message is handled (the pointer is valid only then).
class HookWindow : public dui::WindowImplBase {
 public:
  // One delivered message with its wParam, a copy of the key or the mouse record (whichever wParam
  // calls for), and whether it was handled on the UI thread.
  struct Got {
    dui::UINT message;
    dui::WPARAM wParam;
    input::KeyHookRecord key;
    input::MouseHookRecord mouse;
    bool onUiThread;
  };
  std::vector<Got> got;

 protected:
  QString GetSkinFile() override { return QStringLiteral("<Control/>"); }
  QString GetWindowClassName() const override { return QStringLiteral("HookWindow"); }
  // Only registered message ids are recorded; anything below kFirstRegisteredMessage leaves
  // handled false so the base class deals with it.
  dui::LRESULT HandleCustomMessage(dui::UINT m, dui::WPARAM w, dui::LPARAM l, bool& handled) override {
    handled = false;
    if (m < dui::kFirstRegisteredMessage) return 0;
    Got g{m, w, {}, {}, dui::IsUiThread()};
    // wParam 0x0100 to 0x0105 is the keyboard message range (WM_KEYDOWN to WM_SYSKEYUP), so lParam
    // is read as a key record; any other wParam, such as WM_LBUTTONDOWN, is read as a mouse
    // record.
    if (w >= 0x0100 && w <= 0x0105) g.key = *reinterpret_cast<const input::KeyHookRecord*>(l);
    else g.mouse = *reinterpret_cast<const input::MouseHookRecord*>(l);
    got.push_back(g);
    handled = true;
    return 0;
  }
};

class DeviceHookTest : public XvfbTest {
 protected:
  // Returns before the window is made if the Xvfb base skipped or failed; the x11 backend is
  // chosen before any SetHook, which is what BackendName reports.
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ::setenv("TALVO_INPUT_BACKEND", "x11", 1);
    ASSERT_TRUE(win.Create(nullptr, QStringLiteral("hook"), dui::WS_POPUP, 0, 0, 0, 100, 100));
  }
  // Hooks go first, then the window, then the backend is set back to "none" so later tests start
  // without the x11 backend.
  void TearDown() override {
    hook.RemoveHooks();
    if (win.GetHWND()) win.DestroyWindow();
    ClearQuitRequest();
    ::setenv("TALVO_INPUT_BACKEND", "none", 1);
    XvfbTest::TearDown();
  }
  // True once at least n messages are recorded; false after 10 s.
  bool WaitGot(size_t n) { return WaitFor([&] { return win.got.size() >= n; }, 10000); }

  HookWindow win;
  CDeviceHook hook;
};

TEST_F(DeviceHookTest, EveryModeSendsItsKeyMessageAndKeepsKeysFromOtherPrograms) {
  struct Case {
    int mode;
    dui::UINT message;
  };
  // Modes are single bits, and each one that has a message sends its own; mode 64 has none and is
  // tested on its own.
  const Case cases[] = {
      {1, shell::WM_HOOK_KEY_SINGLEKEY_MSG},       {2, shell::WM_HOOK_KEY_HITKEY_MSG},
      {4, shell::WM_HOOK_KEY_KBMACRO_MSG},         {8, shell::WM_HOOK_KEY_KBMACROPREVIOUS_MSG},
      {16, shell::WM_HOOK_KEY_KBMACROLATER_MSG},   {32, shell::WM_HOOK_KEY_KBMACROSINGLE_MSG},
      {256, shell::WM_HOOK_MOU_SINGLEKEY_MSG},     {512, shell::WM_HOOK_MOU_HITKEY_MSG},
      {1024, shell::WM_HOOK_MOU_KBMACRO_MSG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    win.got.clear();
    // Each SetHook replaces the previous mode, so after all nine cases exactly one hook is left
    // for RemoveHooks.
    ASSERT_TRUE(hook.SetHook(c.mode, win.GetHWND(), true, true)) << hook.LastError();
    EXPECT_EQ(hook.BackendName(), "x11");
    // A tap is a press and a release, so two messages: key down for 'J' with scan code 0x24, then
    // key up flagged LLKHF_UP.
    other_->Tap(XKey(KEY_J));
    ASSERT_TRUE(WaitGot(2));
    ASSERT_EQ(win.got.size(), 2u);
    EXPECT_EQ(win.got[0].message, c.message);
    EXPECT_EQ(win.got[0].wParam, input::WM_KEYDOWN);
    EXPECT_EQ(win.got[0].key.vkCode, static_cast<uint32_t>('J'));
    EXPECT_EQ(win.got[0].key.scanCode, 0x24u);
    EXPECT_TRUE(win.got[0].onUiThread);
    EXPECT_EQ(win.got[1].wParam, input::WM_KEYUP);
    EXPECT_EQ(win.got[1].key.flags, input::LLKHF_UP);
    // TakeKeyPresses counts keys the other client received; zero means the grab kept the key from
    // it.
    EXPECT_EQ(other_->TakeKeyPresses(), 0) << "mode " << c.mode << " let a key through";
  }
  EXPECT_EQ(hook.RemoveHooks(), 1);
  // A second removal finds nothing installed and reports 0.
  EXPECT_EQ(hook.RemoveHooks(), 0);
}

TEST_F(DeviceHookTest, AModeWithoutAMessageStillSwallowsKeys) {
  ASSERT_TRUE(hook.SetHook(64, win.GetHWND(), true, true));
  other_->Tap(XKey(KEY_K));
  // The server has handled the key once Tap returns (it syncs), so another
  // program would have it by now.
  Settle();
  EXPECT_EQ(other_->TakeKeyPresses(), 0);
  EXPECT_TRUE(win.got.empty());
  EXPECT_EQ(hook.RemoveHooks(), 1);
  // After removal the same key reaches the other client again.
  other_->Tap(XKey(KEY_K));
  EXPECT_TRUE(other_->WaitKeyPress(XKey(KEY_K), 10000));
}

// In macro recording, mouse buttons arrive as WM_HOOK_KEY_MSMACRO_MSG; the pointer move alone
// produces no first message, so got[0] is the left press at the pointer's 40, 60.
TEST_F(DeviceHookTest, RecordingModesSendMouseMessagesWithThePointer) {
  ASSERT_TRUE(hook.SetHook(shell::HOOK_MODE_KBMACRO, win.GetHWND(), true, true));
  other_->MovePointer(40, 60);
  other_->Button(1, true);
  other_->Button(1, false);
  other_->Button(9, true);
  ASSERT_TRUE(WaitGot(3));
  EXPECT_EQ(win.got[0].message, shell::WM_HOOK_KEY_MSMACRO_MSG);
  EXPECT_EQ(win.got[0].wParam, input::WM_LBUTTONDOWN);
  EXPECT_EQ(win.got[0].mouse.x, 40);
  EXPECT_EQ(win.got[0].mouse.y, 60);
  EXPECT_EQ(win.got[1].wParam, input::WM_LBUTTONUP);
  EXPECT_EQ(win.got[2].wParam, input::WM_XBUTTONDOWN);
  // X button 9 maps to XBUTTON2, carried in the high word of mouseData.
  EXPECT_EQ(input::HighWord(win.got[2].mouse.mouseData), input::XBUTTON2);
  // Releases button 9 so it is not left held down.
  other_->Button(9, false);
}

TEST_F(DeviceHookTest, SwitchingModesRemovesAndReinstalls) {
  ASSERT_TRUE(hook.SetHook(shell::HOOK_MODE_KBMACRO, win.GetHWND(), true, true));
  other_->Tap(XKey(KEY_A));
  ASSERT_TRUE(WaitGot(2));
  ASSERT_TRUE(hook.SetHook(shell::HOOK_MODE_KBMACROLATER, win.GetHWND(), true, true));
  EXPECT_EQ(hook.Mode(), shell::HOOK_MODE_KBMACROLATER);
  other_->Tap(XKey(KEY_B));
  ASSERT_TRUE(WaitGot(4));
  Settle();
  ASSERT_EQ(win.got.size(), 4u);
  // got[1] is the release of A under the old mode, got[2] the press of B under the new one;
  // exactly four messages means the old hook sent nothing for B.
  EXPECT_EQ(win.got[1].message, shell::WM_HOOK_KEY_KBMACRO_MSG);
  EXPECT_EQ(win.got[2].message, shell::WM_HOOK_KEY_KBMACROLATER_MSG);
  EXPECT_EQ(win.got[2].key.vkCode, static_cast<uint32_t>('B'));
  EXPECT_EQ(other_->TakeKeyPresses(), 0);
}

TEST_F(DeviceHookTest, RemovingTheHookLetsKeysThroughAndSendsNothingMore) {
  ASSERT_TRUE(hook.SetHook(shell::HOOK_MODE_KBMACRO, win.GetHWND(), true, true));
  other_->Tap(XKey(KEY_E));
  // Whatever the reader queued before the removal is dropped, not delivered late.
  EXPECT_EQ(hook.RemoveHooks(), 1);
  // Settle lets queued events run, so an empty list shows nothing arrived late.
  Settle();
  EXPECT_TRUE(win.got.empty());
  EXPECT_FALSE(hook.IsKeyboardHookInstalled());
  EXPECT_FALSE(hook.IsLibraryHookInstalled());
  other_->Tap(XKey(KEY_F));
  EXPECT_TRUE(other_->WaitKeyPress(XKey(KEY_F), 10000));
}

TEST_F(DeviceHookTest, WithoutInputTheKeyboardHookFailsAndTheLibraryHookIsNotInstalled) {
  ::setenv("DISPLAY", ":65000", 1);  // nothing listens there
  // The third argument asks for the keyboard hook and the fourth for the library hook; the
  // keyboard part fails here, so SetHook returns false and sets LastError.
  EXPECT_FALSE(hook.SetHook(shell::HOOK_MODE_KBMACRO, win.GetHWND(), true, true));
  EXPECT_FALSE(hook.LastError().empty());
  EXPECT_FALSE(hook.IsKeyboardHookInstalled());
  EXPECT_FALSE(hook.IsLibraryHookInstalled());
  // The library hook alone: its failure is only reported in the debug output.
  EXPECT_TRUE(hook.SetHook(shell::HOOK_MODE_KBMACRO, win.GetHWND(), false, true));
  EXPECT_FALSE(hook.IsLibraryHookInstalled());
  // Nothing was installed, so there is nothing to remove.
  EXPECT_EQ(hook.RemoveHooks(), 0);
}

class MainWndHookTest : public SkinTest {
 protected:
  void SetUp() override {
    // The other client is opened and the backend set before SkinTest::SetUp, so the main window is
    // created with the x11 backend.
    if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed; run scripts/install-deps.sh";
    ASSERT_NO_FATAL_FAILURE(OpenOtherClient(&other_));
    ::setenv("TALVO_INPUT_BACKEND", "x11", 1);
    SkinTest::SetUp();
    ASSERT_TRUE(w.CreateMainWindow());
    ASSERT_TRUE(WaitFor([&] { return IsUp(w); }));
  }
  void TearDown() override {
    if (w.GetHWND()) w.DestroyWindow();
    ClearQuitRequest();
    SkinTest::TearDown();
    ::setenv("TALVO_INPUT_BACKEND", "none", 1);
    other_.reset();
  }
  std::unique_ptr<XTestClient> other_;
  TestMainWnd w;
};

TEST_F(MainWndHookTest, TheSwitchMessageInstallsKeyCaptureAndHidingRemovesIt) {
  // The sink and the wait below read lines under the same mutex m.
  std::vector<std::string> lines;
  std::mutex m;
  sys::SetDebugSink([&](std::string_view l) {
    std::lock_guard lock(m);
    lines.emplace_back(l);
  });
  // wParam 1 installs single-key capture for the main window itself; wParam 0 removes it.
  w.SendMessage(shell::WM_HOOK_ENABLE, 1, 0);
  EXPECT_TRUE(w.InputHook().IsKeyboardHookInstalled());
  EXPECT_EQ(w.InputHook().Mode(), shell::HOOK_MODE_SINGLEKEY);
  EXPECT_EQ(w.InputHook().Window(), w.GetHWND());
  other_->Tap(XKey(KEY_G));
  // The window's handling of the captured key shows up as a debug line naming
  // WM_HOOK_KEY_SINGLEKEY_MSG.
  EXPECT_TRUE(WaitFor([&] {
    std::lock_guard lock(m);
    for (const auto& l : lines) {
      if (l.find("WM_HOOK_KEY_SINGLEKEY_MSG") != std::string::npos) return true;
    }
    return false;
  }, 10000));
  EXPECT_EQ(other_->TakeKeyPresses(), 0);
  w.SendMessage(shell::WM_HOOK_ENABLE, 0, 0);
  EXPECT_FALSE(w.InputHook().IsKeyboardHookInstalled());

  w.SendMessage(shell::WM_HOOK_ENABLE, 1, 0);
  ASSERT_TRUE(w.InputHook().IsKeyboardHookInstalled());
  // Hiding to the tray also removes the capture, so the next key reaches the other client.
  w.HideToTray();
  EXPECT_FALSE(w.InputHook().IsKeyboardHookInstalled());
  other_->Tap(XKey(KEY_H));
  EXPECT_TRUE(other_->WaitKeyPress(XKey(KEY_H), 10000));
  sys::SetDebugSink(nullptr);
}

TEST_F(MainWndHookTest, WithoutInputAccessTheUserIsToldHowToGetItOnce) {
  ::setenv("DISPLAY", ":65000", 1);
  ::setenv("TALVO_INPUT_BACKEND", "x11", 1);
  int boxes = 0;
  QWidget* handled = nullptr;
  QString shown;
  QTimer poll;
  // Every 10 ms the timer looks for a MsgWnd box; handled keeps the same box from being counted
  // twice, and its text is read before confirm_btn closes it.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* box = FindTopLevel(QStringLiteral("MsgWnd"));
    if (!box || box == handled) return;
    handled = box;
    ++boxes;
    Settle();
    if (dui::CControlUI* text = FindControlIn(box, QStringLiteral("MessageText"))) shown = text->GetText();
    Click(FindControlIn(box, QStringLiteral("confirm_btn")));
  });
  poll.start(10);
  // Enables the notice shown when the keyboard hook cannot be installed.
  w.showNoInputAccessNotice = true;
  w.SendMessage(shell::WM_HOOK_ENABLE, 1, 0);
  w.SendMessage(shell::WM_HOOK_ENABLE, 0, 0);
  w.SendMessage(shell::WM_HOOK_ENABLE, 1, 0);  // the field got the focus again: no second box
  poll.stop();
  EXPECT_EQ(boxes, 1);
  // Two failed installs are counted as notices, yet only the first one shows a box.
  EXPECT_EQ(w.noInputAccessNotices, 2);
  EXPECT_TRUE(shown.contains(QStringLiteral("\"input\" group"))) << shown.toStdString();
  EXPECT_FALSE(w.InputHook().IsKeyboardHookInstalled());
}

}  // namespace
