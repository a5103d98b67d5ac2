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
  sys::SleepMs(30);
  EXPECT_TRUE(w.IsRunning());
  const uint64_t t0 = sys::TickMs();
  EXPECT_EQ(w.Stop(1000), StopOutcome::Ended);
  EXPECT_LT(sys::TickMs() - t0, 100u) << "a 1 ms loop notices its exit event at once";
  EXPECT_GT(steps.load(), 3);
  EXPECT_FALSE(w.IsRunning());
}

TEST(WorkerThread, StopReportsTimeOutWhenTheBodyIsLateAndNeverKillsIt) {
  WorkerThread w;
  sys::Event release;
  std::atomic<bool> finished{false};
  w.Start([&](sys::Event&) {
    release.Wait(sys::kInfinite);  // ignores its exit event for a while
    finished = true;
  });
  EXPECT_EQ(w.Stop(20), StopOutcome::TimedOut);
  EXPECT_FALSE(finished.load());
  release.Set();
  EXPECT_EQ(w.Stop(1000), StopOutcome::Ended);
  EXPECT_TRUE(finished.load());
}

TEST(WorkerThread, StopWithoutStartAndRestart) {
  WorkerThread w;
  EXPECT_EQ(w.Stop(), StopOutcome::NotRunning);
  std::atomic<int> runs{0};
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
  EXPECT_TRUE(exited.load());
}
