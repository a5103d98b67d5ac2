// "exit" in the tray menu ends the program: the message loop returns, both
// worker slots have stopped, the audio companion was told to stop, and the
// bus name is free again. In its own test program because the message loop
// of the application runs (and ends) here.

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "ipc_test_support.h"
#include "platform/dui/menu.h"
#include "platform/dui/messages.h"
#include "platform/sys/debug_output.h"
#include "shell/main_wnd.h"
#include "shell/program_start.h"
#include "shell_test_util.h"
#include "test_env.h"

namespace {

using talvo::test::IsUp;
using talvo::test::WaitFor;

TEST(ExitTest, ExitFromTheTrayMenuEndsTheLoopWithBothWorkersStopped) {
  auto& bus = talvo::test::PrivateBusEnvironment::Bus();
  talvo::test::SignalListener listener;
  QDBusConnection other = bus.Connect("exit-listener");
  ASSERT_TRUE(listener.Listen(other, "org.talvo.QM640"));

  // The debug lines of every thread.
  std::mutex linesLock;
  std::vector<std::string> lines;
  sys::SetDebugSink([&](std::string_view l) {
    std::lock_guard lock(linesLock);
    lines.emplace_back(l);
  });

  shell::StartOptions options;
  options.service = talvo::test::OnBus(bus.Connect("exit-program"), talvo::test::MakeTempDir("lock") / "l.lock");
  options.watchSleep = false;
  shell::CProgram program(options);
  ASSERT_TRUE(program.Start());
  shell::CMainWnd* w = program.MainWindow();
  ASSERT_TRUE(WaitFor([&] { return IsUp(*w); }));
  ASSERT_TRUE(w->ThreadSlots().IsRunning(shell::kDetectionSlot));
  ASSERT_TRUE(w->ThreadSlots().IsRunning(shell::kLightSyncSlot));

  // The user opens the tray menu and chooses "exit" once the loop runs.
  QElapsedTimer sinceExit;
  bool chosen = false;
  QTimer::singleShot(50, [&] {
    w->SendMessage(dui::UIMSG_TRAYICON, 0, dui::WM_RBUTTONUP);
    QTimer* poll = new QTimer();
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      dui::CMenuWnd* menu = w->TrayMenu();
      if (!menu || chosen) return;
      chosen = true;
      poll->deleteLater();
      sinceExit.start();
      menu->FindItem("exit")->trigger();
    });
    poll->start(5);
  });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { dui::PostQuitMessage(99); });
  watchdog.start(20000);

  const int rc = program.Run();
  watchdog.stop();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(rc, 0);
  EXPECT_LT(sinceExit.elapsed(), 10000) << "the workers did not stop";
  EXPECT_FALSE(dui::IsWindow(w->GetHWND()));
  EXPECT_FALSE(w->ThreadSlots().IsRunning(shell::kDetectionSlot));
  EXPECT_FALSE(w->ThreadSlots().IsRunning(shell::kLightSyncSlot));

  // The companion's three stop codes went out before the loop ended.
  ASSERT_TRUE(talvo::test::WaitUntil([&] { return listener.received.size() >= 4; }));
  const std::vector<std::string> tail(listener.received.end() - 3, listener.received.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"CompanionCommand 2 0", "CompanionCommand 4 0", "CompanionCommand 5 0"}));
  // The synchronisation thread ended through its exit event (the shutdown
  // joins the thread slots before it tells the companion).
  sys::SetDebugSink(nullptr);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("同步灯光线程设定退出")), 1);

  // After the shutdown the next start is the only instance again.
  program.ShutDown();
  shell::StartOptions again = options;
  again.service = talvo::test::OnBus(bus.Connect("exit-next"), talvo::test::MakeTempDir("lock") / "l2.lock");
  ipc::ProgramService next(again.service);
  EXPECT_TRUE(next.TryBecomePrimary().primary);
}

}  // namespace
