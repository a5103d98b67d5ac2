// The skin observer: every receiver hears a broadcast once, in the order it
// joined, and a receiver that is gone is never called.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "shell/skin/skin_observer.h"

namespace {

using shell::skin::SkinChangedParam;
using shell::skin::SkinObserver;
using shell::skin::SkinReceiver;

// Logs its id on each call and keeps the last param; onReceive lets a test act in the middle of a
// broadcast.
struct Recorder : SkinReceiver {
  Recorder(std::vector<int>* log, int id) : log(log), id(id) {}
  int Receive(const SkinChangedParam& p) override {
    log->push_back(id);
    last = p;
    if (onReceive) onReceive();
    return 1;
  }
  std::vector<int>* log;
  int id;
  SkinChangedParam last;
  std::function<void()> onReceive;
};

// b joins before a, so the log is {2, 1}; a joined twice yet appears once.
TEST(SkinObserverTest, EveryReceiverHearsTheChangeOnceInJoinOrder) {
  std::vector<int> log;
  Recorder a(&log, 1), b(&log, 2);
  b.Join();
  a.Join();
  a.Join();  // joining twice still hears it once
  SkinObserver::Instance().Broadcast(SkinChangedParam{true, 0xFF112233u, QString()});
  EXPECT_EQ(log, (std::vector<int>{2, 1}));
  EXPECT_TRUE(a.last.colourFlag);
  EXPECT_EQ(a.last.colour, 0xFF112233u);
  // Instance returns one shared object.
  EXPECT_EQ(&SkinObserver::Instance(), &SkinObserver::Instance());
}

TEST(SkinObserverTest, ADestroyedReceiverLeavesAndIsNeverCalled) {
  std::vector<int> log;
  // Counts are taken relative to `before` because the observer is process-wide and may already
  // hold receivers.
  const size_t before = SkinObserver::Instance().ReceiverCount();
  auto gone = std::make_unique<Recorder>(&log, 1);
  Recorder stays(&log, 2);
  gone->Join();
  stays.Join();
  EXPECT_EQ(SkinObserver::Instance().ReceiverCount(), before + 2);
  // The destructor leaves the observer, dropping the count by one.
  gone.reset();
  EXPECT_EQ(SkinObserver::Instance().ReceiverCount(), before + 1);
  SkinObserver::Instance().Broadcast(SkinChangedParam{false, 0, QStringLiteral("background/dusk.svg")});
  EXPECT_EQ(log, (std::vector<int>{2}));
  EXPECT_EQ(stays.last.image, "background/dusk.svg");
}

// first destroys second inside its own Receive; second, joined later, must then be skipped in the
// same broadcast, leaving the log at {1}.
TEST(SkinObserverTest, AReceiverDestroyedDuringABroadcastIsNotCalledAfterwards) {
  std::vector<int> log;
  auto second = std::make_unique<Recorder>(&log, 2);
  Recorder first(&log, 1);
  first.Join();
  second->Join();
  first.onReceive = [&] { second.reset(); };
  SkinObserver::Instance().Broadcast(SkinChangedParam{});
  EXPECT_EQ(log, (std::vector<int>{1}));
}

TEST(SkinObserverTest, LeaveStopsTheCalls) {
  std::vector<int> log;
  Recorder r(&log, 7);
  r.Join();
  EXPECT_TRUE(r.Joined());
  // Leave undoes Join, so the broadcast below finds no call to make.
  r.Leave();
  EXPECT_FALSE(r.Joined());
  SkinObserver::Instance().Broadcast(SkinChangedParam{});
  EXPECT_TRUE(log.empty());
}

}  // namespace
