// The twenty worker slots: stopping signals every slot before waiting, and a
// worker that does not end in time is reported, never killed.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/sys/event.h"
#include "platform/sys/tick.h"
#include "shell/thread_slots.h"

namespace {

using sys::StopOutcome;

TEST(ThreadSlotsTest, StopAllSignalsEverySlotFirst) {
  shell::CThreadSlots slots;
  // Each worker, once its exit event is set, waits until the other two have
  // seen theirs. Signalled one after another (waiting for each to end before
  // signalling the next) the first would never see the others; signalled
  // together, all three end at once.
  std::atomic<int> signalled{0};
  std::atomic<int> sawAll{0};
  for (int slot : {0, 8, 19}) {
    ASSERT_TRUE(slots.Start(slot, [&](sys::Event& exit) {
      exit.Wait(sys::kInfinite);
      ++signalled;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (signalled < 3 && std::chrono::steady_clock::now() < deadline) sys::SleepMs(1);
      if (signalled == 3) ++sawAll;
    }));
  }
  EXPECT_FALSE(slots.Start(20, [](sys::Event&) {}));
  EXPECT_FALSE(slots.Start(-1, [](sys::Event&) {}));
  EXPECT_TRUE(slots.IsRunning(8));
  EXPECT_FALSE(slots.IsRunning(1));
  const auto outcome = slots.StopAll(30000);
  EXPECT_EQ(sawAll, 3);
  for (int i = 0; i < shell::kThreadSlotCount; ++i) {
    const bool used = i == 0 || i == 8 || i == 19;
    EXPECT_EQ(outcome[i], used ? StopOutcome::Ended : StopOutcome::NotRunning) << i;
    EXPECT_FALSE(slots.IsRunning(i));
  }
}

TEST(ThreadSlotsTest, ALateWorkerIsReportedAndJoinedLater) {
  std::atomic<bool> release{false};
  std::atomic<bool> finished{false};
  {
    shell::CThreadSlots slots;
    ASSERT_TRUE(slots.Start(0, [&](sys::Event&) {
      while (!release) sys::SleepMs(5);
      sys::SleepMs(50);  // still busy when its slots go away
      finished = true;
    }));
    const auto outcome = slots.StopAll(50);
    EXPECT_EQ(outcome[0], StopOutcome::TimedOut);
    EXPECT_TRUE(slots.IsRunning(0));
    EXPECT_FALSE(finished);
    release = true;
  }
  // The slots' end waited for the worker (joined, not let go).
  EXPECT_TRUE(finished);
}

}  // namespace
