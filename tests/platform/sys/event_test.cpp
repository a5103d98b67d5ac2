/*
 * Tests an event with manual or auto reset. Set marks the event, and Wait(ms) reports whether it
 * was set within the timeout: 0 only polls, and kInfinite waits without end. An auto-reset event
 * is cleared by the wait that sees it. WaitAny returns the index of the event it took, or
 * kWaitTimeout. SetOnSet installs a hook that Set calls, used here to wake a poll on a pipe.
 */
#include "platform/sys/event.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/sys/tick.h"

using sys::Event;

TEST(Event, ManualResetStaysSetUntilReset) {
  Event e(Event::ResetMode::Manual, false);
  // The event is created unset, so a zero-timeout wait returns false at once.
  EXPECT_FALSE(e.Wait(0));
  e.Set();
  EXPECT_TRUE(e.Wait(0));
  EXPECT_TRUE(e.Wait(0));
  e.Reset();
  EXPECT_FALSE(e.Wait(0));
}

TEST(Event, AutoResetIsConsumedByOneWait) {
  // The event is created set; the first wait takes that state and leaves the event clear.
  Event e(Event::ResetMode::Auto, true);
  EXPECT_TRUE(e.Wait(0));
  EXPECT_FALSE(e.Wait(0));
}

TEST(Event, WaitTimesOutAfterRoughlyTheTimeout) {
  Event e;
  const uint64_t t0 = sys::TickMs();
  EXPECT_FALSE(e.Wait(30));
  // The check allows one millisecond below the 30 requested.
  EXPECT_GE(sys::TickMs() - t0, 29u);
}

TEST(Event, InfiniteWaitIsWokenFromAnotherThread) {
  Event e;
  std::thread setter([&] {
    sys::SleepMs(20);
    e.Set();
  });
  EXPECT_TRUE(e.Wait(sys::kInfinite));
  setter.join();
}

TEST(Event, WaitAnyReturnsTheIndexOfTheEventThatWasSet) {
  Event abort(Event::ResetMode::Auto), io(Event::ResetMode::Auto);
  std::thread setter([&] {
    sys::SleepMs(10);
    io.Set();
  });
  EXPECT_EQ(Event::WaitAny({&abort, &io}, 2000), 1);
  setter.join();
  EXPECT_FALSE(io.IsSet()) << "auto-reset event consumed by the wait";
  // Both events are clear now, so a 5 ms wait runs out.
  EXPECT_EQ(Event::WaitAny({&abort, &io}, 5), sys::kWaitTimeout);
}

TEST(Event, WaitAnyPrefersTheFirstSetEventAndConsumesOnlyIt) {
  Event a(Event::ResetMode::Auto, true), b(Event::ResetMode::Auto, true);
  // With both set, the lower index wins and only that event is cleared; b stays set for the next
  // call.
  EXPECT_EQ(Event::WaitAny({&a, &b}, 0), 0);
  EXPECT_TRUE(b.IsSet());
  EXPECT_EQ(Event::WaitAny({&a, &b}, 0), 1);
}

TEST(Event, ManyWaitersAllWakeOnManualSet) {
  Event e;
  std::atomic<int> woken{0};
  std::vector<std::thread> ts;
  // Each of the four waiters adds one if it is woken within 2000 ms.
  for (int i = 0; i < 4; ++i) ts.emplace_back([&] { woken += e.Wait(2000) ? 1 : 0; });
  sys::SleepMs(10);
  e.Set();
  for (auto& t : ts) t.join();
  EXPECT_EQ(woken.load(), 4);
}

TEST(Event, SetHookWakesAThreadInPollAndIsGoneOnceRemoved) {
  Event e;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  e.SetOnSet([w = fds[1]] {
    const char c = 1;
    (void)!::write(w, &c, 1);
  });
  // Set runs on another thread while this one blocks in poll, which returns once the hook has
  // written its byte.
  std::thread t([&] { e.Set(); });
  struct pollfd p = {fds[0], POLLIN, 0};
  // Generous: only catches a hook that never runs.
  EXPECT_EQ(::poll(&p, 1, 5000), 1);
  t.join();
  char c = 0;
  EXPECT_EQ(::read(fds[0], &c, 1), 1);
  e.Reset();
  // An empty hook replaces the old one, so the Set below writes nothing and a zero-timeout poll
  // finds no data.
  e.SetOnSet({});
  e.Set();
  EXPECT_EQ(::poll(&p, 1, 0), 0);
  ::close(fds[0]);
  ::close(fds[1]);
}
