/*
 * Tests a worker thread. Start runs a body on a new thread with an exit event, and RunLoop calls
 * its step until that event is set. Stop(ms) sets the event and waits, reporting Ended, TimedOut
 * or NotRunning. Stop never kills a late body, so a later Stop can still see it end. Start first
 * ends any previous run, and destruction stops the thread.
 */
#include "platform/sys/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/sys/tick.h"

using sys::StopOutcome;
using sys::WorkerThread;

TEST(WorkerThread, LoopRunsUntilStoppedAndEndsWithinTheBound) {
  WorkerThread w;
  std::atomic<int> steps{0};
  w.Start([&](sys::Event& exit) { sys::RunLoop(exit, [&] { ++steps; }); });
  // The loop keeps stepping until it is stopped (a generous wait, only
  // against a hang).
  for (int i = 0; i < 10000 && steps < 3; ++i) sys::SleepMs(1);
  ASSERT_GE(steps.load(), 3);
  EXPECT_TRUE(w.IsRunning());
  EXPECT_EQ(w.Stop(10000), StopOutcome::Ended);
  EXPECT_FALSE(w.IsRunning());
  // The step count is taken after Stop returns; 20 ms later it must be unchanged.
  const int after = steps.load();
  sys::SleepMs(20);
  EXPECT_EQ(steps.load(), after);  // no step after the end
}

TEST(WorkerThread, StopReportsTimeOutWhenTheBodyIsLateAndNeverKillsIt) {
  WorkerThread w;
  sys::Event release;
  std::atomic<bool> finished{false};
  w.Start([&](sys::Event&) {
    release.Wait(sys::kInfinite);  // ignores its exit event for a while
    finished = true;
  });
  // The body waits only on release, so the 20 ms bound runs out while the body keeps running.
  EXPECT_EQ(w.Stop(20), StopOutcome::TimedOut);
  EXPECT_FALSE(finished.load());
  release.Set();
  // A second Stop on the same run, after release, waits for the body to finish.
  EXPECT_EQ(w.Stop(1000), StopOutcome::Ended);
  EXPECT_TRUE(finished.load());
}

TEST(WorkerThread, StopWithoutStartAndRestart) {
  WorkerThread w;
  EXPECT_EQ(w.Stop(), StopOutcome::NotRunning);
  std::atomic<int> runs{0};
  // Each body blocks on its exit event, so each Start must set that event and join before the loop
  // can go on.
  for (int i = 0; i < 3; ++i) w.Start([&](sys::Event& exit) { ++runs; exit.Wait(sys::kInfinite); });
  EXPECT_EQ(w.Stop(), StopOutcome::Ended);
  EXPECT_EQ(runs.load(), 3) << "Start stops and joins the previous run first";
}

TEST(WorkerThread, DestructionStopsARunningLoop) {
  std::atomic<bool> exited{false};
  {
    WorkerThread w;
    w.Start([&](sys::Event& exit) {
      sys::RunLoop(exit, [] {});
      exited = true;
    });
  }
  // Leaving the scope ran the destructor, which ended RunLoop and let the body finish.
  EXPECT_TRUE(exited.load());
}
