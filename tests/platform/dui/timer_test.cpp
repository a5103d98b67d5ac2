// Per-control timers: delivered to the control (whose base raises "timer"),
// repeating until killed, gone with the control, settable from a worker.

#include <gtest/gtest.h>

#include <thread>

#include "dui_test_util.h"
#include "platform/dui/container.h"
#include "platform/dui/label.h"

using namespace dui;
using talvo::test::TestWindow;
using talvo::test::WaitFor;

namespace {
// Records the id of each UIEVENT_TIMER it receives, then hands the event on to CLabelUI so the
// base still raises "timer" for the recorder.
class CountingUI : public CLabelUI {
 public:
  void DoEvent(TEventUI& e) override {
    // wParam carries the timer id, which is the same value the recorder later reports as the
    // event's wParam.
    if (e.Type == UIEVENT_TIMER) ids.push_back(static_cast<UINT>(e.wParam));
    CLabelUI::DoEvent(e);
  }
  std::vector<UINT> ids;
};
}  // namespace

TEST(Timers, FireRepeatedlyUntilKilled) {
  TestWindow w(QStringLiteral(R"(<Window size="100,100"><VerticalLayout name="root"><Label name="l"/></VerticalLayout></Window>)"));
  w.Open();
  CControlUI* l = w.Find("l");
  ASSERT_TRUE(l->SetTimer(7, 10));
  ASSERT_TRUE(WaitFor([&] { return w.recorder.Count("timer", "l") >= 3; }));
  EXPECT_EQ(w.recorder.Last("timer")->wParam, 7u);
  EXPECT_TRUE(l->KillTimer(7));
  // A second kill of the same id returns false, because the first kill already removed it.
  EXPECT_FALSE(l->KillTimer(7));
  // Snapshot the count after the kill, then wait 60 ms, six 10 ms intervals; any further tick
  // would raise the count.
  const int n = w.recorder.Count("timer");
  QTest::qWait(60);
  EXPECT_EQ(w.recorder.Count("timer"), n);
  w.DestroyWindow();
}

TEST(Timers, ReachTheControlAndDieWithIt) {
  TestWindow w(QStringLiteral(R"(<Window size="100,100"><VerticalLayout name="root"/></Window>)"));
  w.Open();
  auto* root = w.Find<CContainerUI>("root");
  auto* c = new CountingUI();
  root->Add(c);
  c->SetTimer(1, 10);
  c->SetTimer(2, 15);
  // Four ticks from timers of 10 and 15 ms give both ids the chance to fire; the next line checks
  // that each id appeared at least once.
  ASSERT_TRUE(WaitFor([&] { return c->ids.size() >= 4; }));
  EXPECT_TRUE(std::count(c->ids.begin(), c->ids.end(), 1u) > 0 && std::count(c->ids.begin(), c->ids.end(), 2u) > 0);
  EXPECT_TRUE(w.pm().HasTimer(c, 1));
  // Removing the control from its container must drop both of its timers from the paint manager,
  // so no tick can reach a control that is gone.
  root->Remove(c);
  EXPECT_FALSE(w.pm().HasTimer(c, 1));
  EXPECT_FALSE(w.pm().HasTimer(c, 2));
  const int before = w.recorder.Count("timer");
  QTest::qWait(50);
  EXPECT_EQ(w.recorder.Count("timer"), before);
  w.DestroyWindow();
}

TEST(Timers, SetFromAWorkerTakesEffectOnTheUiThread) {
  TestWindow w(QStringLiteral(R"(<Window size="100,100"><Label name="l"/></Window>)"));
  w.Open();
  CControlUI* l = w.Find("l");
  // The worker calls the paint manager directly and is joined before waiting, so the tick that
  // follows has to reach the control through the UI thread's event loop.
  std::thread worker([&] { w.pm().SetTimer(l, 1002, 10); });
  worker.join();
  ASSERT_TRUE(WaitFor([&] { return w.recorder.Count("timer", "l") >= 1; }));
  EXPECT_EQ(w.recorder.Last("timer")->wParam, 1002u);
  std::thread killer([&] { w.pm().KillTimer(l, 1002); });
  killer.join();
  // The 20 ms pause lets a tick already queued before the kill drain before the count is taken.
  QTest::qWait(20);
  const int n = w.recorder.Count("timer");
  QTest::qWait(50);
  EXPECT_EQ(w.recorder.Count("timer"), n);
  w.DestroyWindow();
}
