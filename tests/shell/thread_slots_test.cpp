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
  // Each worker needs 300 ms after its exit event: waited one after another
  // that would take 900 ms, signalled together about 300 ms.
  for (int slot : {0, 8, 19}) {
    ASSERT_TRUE(slots.Start(slot, [](sys::Event& exit) {
      exit.Wait(sys::kInfinite);
      sys::SleepMs(300);
    }));
  }
  EXPECT_FALSE(slots.Start(20, [](sys::Event&) {}));
  EXPECT_FALSE(slots.Start(-1, [](sys::Event&) {}));
  EXPECT_TRUE(slots.IsRunning(8));
  EXPECT_FALSE(slots.IsRunning(1));
  const auto start = std::chrono::steady_clock::now();
  const auto outcome = slots.StopAll(1000);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(700));
  for (int i = 0; i < shell::kThreadSlotCount; ++i) {
    const bool used = i == 0 || i == 8 || i == 19;
    EXPECT_EQ(outcome[i], used ? StopOutcome::Ended : StopOutcome::NotRunning) << i;
    EXPECT_FALSE(slots.IsRunning(i));
  }
}

TEST(ThreadSlotsTest, ALateWorkerIsReportedAndJoinedLater) {
  std::atomic<bool> release{false};
  {
    shell::CThreadSlots slots;
    ASSERT_TRUE(slots.Start(0, [&](sys::Event&) {
      while (!release) sys::SleepMs(5);
    }));
    const auto outcome = slots.StopAll(50);
    EXPECT_EQ(outcome[0], StopOutcome::TimedOut);
    EXPECT_TRUE(slots.IsRunning(0));
    release = true;
  }  // joined here
  SUCCEED();
}

}  // namespace
