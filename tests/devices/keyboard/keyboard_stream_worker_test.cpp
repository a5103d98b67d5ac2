// The light stream worker alone, with a sender the test controls: the newest
// frame wins, the back-off after a failed send is the worker's own wait, and
// stopping is clean whatever the worker is doing.

#include "devices/keyboard/keyboard_stream_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

using devices::KeyboardStreamWorker;
using Clock = std::chrono::steady_clock;

namespace {

// A sender that records every frame (its first byte), the time and the
// thread of each call, answers with the next scripted result and, while
// held, blocks inside the call until released.
class ScriptedSender {
 public:
  int Send(std::span<const uint8_t> frame) {
    std::unique_lock lock(m_);
    calls_.push_back({frame.empty() ? uint8_t{0} : frame[0], Clock::now(), {}, std::this_thread::get_id()});
    const size_t n = calls_.size() - 1;
    inSend_ = true;
    cv_.notify_all();
    cv_.wait(lock, [&] { return !hold_; });
    inSend_ = false;
    calls_[n].returned = Clock::now();
    return n < results_.size() ? results_[n] : 1;
  }

  void Hold() {
    std::lock_guard lock(m_);
    hold_ = true;
  }
  void Release() {
    std::lock_guard lock(m_);
    hold_ = false;
    cv_.notify_all();
  }
  void Script(std::vector<int> results) {
    std::lock_guard lock(m_);
    results_ = std::move(results);
  }
  // Waits until at least n calls have started; false after 10 s.
  bool WaitCalls(size_t n) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return calls_.size() >= n; });
  }
  bool InSend() {
    std::lock_guard lock(m_);
    return inSend_;
  }

  struct Call {
    uint8_t first;
    Clock::time_point at;
    Clock::time_point returned;
    std::thread::id thread;
  };
  std::vector<Call> Calls() {
    std::lock_guard lock(m_);
    return calls_;
  }
  std::vector<uint8_t> Firsts() {
    std::vector<uint8_t> out;
    for (const Call& c : Calls()) out.push_back(c.first);
    return out;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool hold_ = false;
  bool inSend_ = false;
  std::vector<int> results_;
  std::vector<Call> calls_;
};

std::vector<uint8_t> Frame(uint8_t tag) { return std::vector<uint8_t>(396, tag); }

KeyboardStreamWorker::SendFn SenderOf(ScriptedSender& s) {
  return [&s](std::span<const uint8_t> f) { return s.Send(f); };
}

}  // namespace

TEST(KeyboardStreamWorker, NewestFrameReplacesOneNotSentYet) {
  ScriptedSender sender;
  KeyboardStreamWorker worker(SenderOf(sender));
  worker.Start();
  sender.Hold();
  worker.Offer(Frame(1));
  ASSERT_TRUE(sender.WaitCalls(1));
  // Frame 1 is on the link; 2 and 3 are replaced by 4 before it returns.
  worker.Offer(Frame(2));
  worker.Offer(Frame(3));
  worker.Offer(Frame(4));
  sender.Release();
  ASSERT_TRUE(sender.WaitCalls(2));
  worker.Stop();
  EXPECT_EQ(sender.Firsts(), (std::vector<uint8_t>{1, 4}));
  const auto counts = worker.GetCounts();
  EXPECT_EQ(counts.offered, 4u);
  EXPECT_EQ(counts.sent, 2u);
  EXPECT_EQ(counts.failed, 0u);
  EXPECT_EQ(counts.replaced, 2u);
}

TEST(KeyboardStreamWorker, SendsWholeFrameBytesAsOffered) {
  std::vector<uint8_t> got;
  std::mutex m;
  std::condition_variable cv;
  KeyboardStreamWorker worker([&](std::span<const uint8_t> f) {
    std::lock_guard lock(m);
    got.assign(f.begin(), f.end());
    cv.notify_all();
    return 1;
  });
  worker.Start();
  const std::vector<uint8_t> frame{0xFE, 0x00, 0x00, 0x12, 0x34, 0x56};
  worker.Offer(frame);
  std::unique_lock lock(m);
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return !got.empty(); }));
  EXPECT_EQ(got, frame);
}

TEST(KeyboardStreamWorker, BackOffAfterFailedSendIsTheWorkersWait) {
  ScriptedSender sender;
  sender.Script({0, 1});  // the first send fails, the second goes out
  KeyboardStreamWorker worker(SenderOf(sender));  // the default 200 ms back-off
  worker.Start();
  sender.Hold();
  worker.Offer(Frame(1));
  ASSERT_TRUE(sender.WaitCalls(1));
  for (uint8_t tag = 2; tag <= 5; ++tag) worker.Offer(Frame(tag));
  sender.Release();
  ASSERT_TRUE(sender.WaitCalls(2));
  worker.Stop();

  const auto calls = sender.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].first, 5);  // the newest frame after the rest
  EXPECT_GE(calls[1].at - calls[0].returned, std::chrono::milliseconds(devices::kStreamBackOffMs));
  for (const auto& c : calls) EXPECT_NE(c.thread, std::this_thread::get_id());
  const auto counts = worker.GetCounts();
  EXPECT_EQ(counts.failed, 1u);
  EXPECT_EQ(counts.sent, 1u);
  EXPECT_EQ(counts.replaced, 3u);
}

TEST(KeyboardStreamWorker, NoRestAfterASuccessfulSend) {
  ScriptedSender sender;
  // A back-off this long would end the test by its time-out, were it taken
  // after a success.
  KeyboardStreamWorker worker(SenderOf(sender), 3'600'000);
  worker.Start();
  for (uint8_t tag = 1; tag <= 3; ++tag) {
    worker.Offer(Frame(tag));
    ASSERT_TRUE(sender.WaitCalls(tag));
  }
  worker.Stop();
  EXPECT_EQ(sender.Firsts(), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(KeyboardStreamWorker, StopWaitsForTheSendInProgressAndDropsTheHeldFrame) {
  ScriptedSender sender;
  KeyboardStreamWorker worker(SenderOf(sender));
  worker.Start();
  sender.Hold();
  worker.Offer(Frame(1));
  ASSERT_TRUE(sender.WaitCalls(1));
  worker.Offer(Frame(2));  // held, never sent

  std::mutex m;
  std::condition_variable cv;
  bool stopped = false;
  std::thread stopper([&] {
    worker.Stop();
    std::lock_guard lock(m);
    stopped = true;
    cv.notify_all();
  });
  {
    // Stop does not return while the send is still on the link.
    std::unique_lock lock(m);
    EXPECT_FALSE(cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return stopped; }));
  }
  EXPECT_TRUE(sender.InSend());
  sender.Release();
  stopper.join();
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_EQ(sender.Firsts(), (std::vector<uint8_t>{1}));

  // A frame offered after the stop waits for the next start.
  worker.Offer(Frame(3));
  worker.Start();
  ASSERT_TRUE(sender.WaitCalls(2));
  worker.Stop();
  EXPECT_EQ(sender.Firsts(), (std::vector<uint8_t>{1, 3}));
}

TEST(KeyboardStreamWorker, OffersGoOnDuringTheBackOffAndStopEndsIt) {
  ScriptedSender sender;
  sender.Script({0});
  KeyboardStreamWorker worker(SenderOf(sender), 3'600'000);  // an hour's rest
  worker.Start();
  worker.Offer(Frame(1));
  ASSERT_TRUE(sender.WaitCalls(1));
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (worker.GetCounts().failed == 0 && Clock::now() < deadline) std::this_thread::yield();
  ASSERT_EQ(worker.GetCounts().failed, 1u);
  // The worker is resting; the offerer is not held up by it.
  for (uint8_t tag = 2; tag <= 5; ++tag) worker.Offer(Frame(tag));
  EXPECT_EQ(worker.GetCounts().offered, 5u);
  EXPECT_EQ(sender.Calls().size(), 1u);
  worker.Stop();  // would hang for the hour were the rest not the exit event's wait
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_EQ(sender.Firsts(), (std::vector<uint8_t>{1}));
}

TEST(KeyboardStreamWorker, DestroyedWhileSending) {
  ScriptedSender sender;
  std::thread releaser;
  {
    KeyboardStreamWorker worker(SenderOf(sender));
    worker.Start();
    sender.Hold();
    worker.Offer(Frame(1));
    ASSERT_TRUE(sender.WaitCalls(1));
    releaser = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      sender.Release();
    });
  }  // the destructor stops the worker after the send returns
  releaser.join();
  EXPECT_EQ(sender.Firsts(), (std::vector<uint8_t>{1}));
}
