// The frame hand-over between a preview thread and the UI thread.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "devices/effects/led_frame_exchange.h"

namespace effects {
namespace {

TEST(LedFrameExchange, ReaderCopiesOnlyWhenTheFrameChanged) {
  LedFrameExchange exchange(3);
  uint64_t seen = 0;
  std::vector<LedEntry> out;
  EXPECT_TRUE(exchange.CopyIfChanged(seen, out));
  EXPECT_EQ(out, std::vector<LedEntry>(3));
  EXPECT_FALSE(exchange.CopyIfChanged(seen, out));

  const std::vector<LedEntry> frame{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  EXPECT_TRUE(exchange.Publish(frame));
  EXPECT_TRUE(exchange.CopyIfChanged(seen, out));
  EXPECT_EQ(out, frame);

  // The same frame again (a static effect) is no change.
  EXPECT_FALSE(exchange.Publish(frame));
  EXPECT_FALSE(exchange.CopyIfChanged(seen, out));
}

TEST(LedFrameExchange, ShortAndLongFramesFitTheLedCount) {
  LedFrameExchange exchange(3);
  exchange.Publish(std::vector<LedEntry>(3, LedEntry{7, 7, 7, 7}));
  exchange.Publish(std::vector<LedEntry>{{1, 1, 1, 1}});
  EXPECT_EQ(exchange.Snapshot(), (std::vector<LedEntry>{{1, 1, 1, 1}, {}, {}}));
  exchange.Publish(std::vector<LedEntry>(5, LedEntry{2, 2, 2, 2}));
  EXPECT_EQ(exchange.Snapshot(), std::vector<LedEntry>(3, LedEntry{2, 2, 2, 2}));
}

TEST(LedFrameExchange, SingleEntriesAndResize) {
  LedFrameExchange exchange(2);
  const uint64_t v0 = exchange.Version();
  exchange.SetEntry(1, {1, 2, 3, 4});
  EXPECT_GT(exchange.Version(), v0);
  EXPECT_EQ(exchange.Entry(1), (LedEntry{1, 2, 3, 4}));
  const uint64_t v1 = exchange.Version();
  exchange.SetEntry(2, {9, 9, 9, 9});  // out of range: ignored
  EXPECT_EQ(exchange.Version(), v1);
  EXPECT_EQ(exchange.Entry(2), LedEntry{});
  exchange.Resize(4);
  EXPECT_EQ(exchange.Size(), 4u);
  EXPECT_EQ(exchange.Snapshot(), std::vector<LedEntry>(4));
  EXPECT_GT(exchange.Version(), v1);
}

// A writer publishes frames whose entries all hold the frame's number; the
// reader must only ever see whole frames, in order, and the last one at the
// end. Run under ThreadSanitizer as well (scripts/tsan.sh).
TEST(LedFrameExchange, WriterAndReaderThreadsNeverSeeAMixedFrame) {
  constexpr size_t kLeds = 170;
  constexpr int kFrames = 20000;
  LedFrameExchange exchange(kLeds);
  std::atomic<bool> writerDone{false};

  std::thread writer([&] {
    std::vector<LedEntry> frame(kLeds);
    for (int n = 1; n <= kFrames; ++n) {
      const auto b = static_cast<uint8_t>(n);
      const auto hi = static_cast<uint8_t>(n >> 8);
      for (auto& e : frame) e = {b, hi, b, hi};
      exchange.Publish(frame);
      if (n % 64 == 0) exchange.SetEntry(0, frame[0]);  // same value: no change
    }
    writerDone.store(true, std::memory_order_release);
  });

  uint64_t seen = 0;
  std::vector<LedEntry> out;
  int lastNumber = 0;
  int copies = 0;
  bool mixed = false;
  bool backwards = false;
  auto check = [&] {
    if (!exchange.CopyIfChanged(seen, out)) return;
    ++copies;
    for (const auto& e : out) mixed = mixed || e != out[0];
    const int number = out[0].red | (out[0].green << 8);
    backwards = backwards || number < lastNumber;
    lastNumber = number;
  };
  while (!writerDone.load(std::memory_order_acquire)) check();
  writer.join();
  check();

  EXPECT_FALSE(mixed);
  EXPECT_FALSE(backwards);
  EXPECT_EQ(lastNumber, kFrames);
  EXPECT_GE(copies, 1);
}

}  // namespace
}  // namespace effects
