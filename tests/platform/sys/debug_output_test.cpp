/*
 * Tests the debug output helpers: hex formatting of 32-byte lines and 64-byte frames, the
 * replaceable sink that every line goes through, and a rate limiter. The limiter's Allow lets one
 * line through per interval and counts the rest. Each test installs a sink with SetDebugSink and
 * clears it with nullptr before the captured vector goes out of scope.
 */
#include "platform/sys/debug_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

TEST(HexDump, LineFormatGroupsOfFourWithThreeThenTwoSpaces) {
  std::array<uint8_t, 32> b{};
  // Byte i is i*8+1, so the bytes run 0x01, 0x09 … 0xf9 with two distinct hex digits each; byte 16
  // is 0x81.
  for (int i = 0; i < 32; ++i) b[i] = static_cast<uint8_t>(i * 8 + 1);
  // Within the first 16 bytes the four-byte groups are split by three spaces; within the second
  // 16, and between the halves, by two.
  EXPECT_EQ(sys::FormatHexLine32(b.data()),
            "01 09 11 19   21 29 31 39   41 49 51 59   61 69 71 79  "
            "81 89 91 99  a1 a9 b1 b9  c1 c9 d1 d9  e1 e9 f1 f9");
}

TEST(HexDump, FrameDumpsAsTwoLinesThroughTheSink) {
  std::vector<std::string> lines;
  sys::SetDebugSink([&](std::string_view l) { lines.emplace_back(l); });
  std::array<uint8_t, 64> frame{};
  frame[0] = 0x04;
  frame[3] = 0x81;
  frame[63] = 0xff;
  // A non-ASCII text reaches the sink unchanged as one line.
  sys::DebugOut("命令");
  // The 64 bytes come out as two lines in the 32-byte layout: bytes 0–31, then 32–63.
  sys::DebugHexDump64(frame.data());
  sys::SetDebugSink(nullptr);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "命令");
  EXPECT_EQ(lines[1], "04 00 00 81   00 00 00 00   00 00 00 00   00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00");
  EXPECT_EQ(lines[2], "00 00 00 00   00 00 00 00   00 00 00 00   00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 ff");
}

TEST(RateLimiter, LetsTheFirstThroughThenSuppressesWithinTheInterval) {
  // An interval of 60000 ms is far longer than the test, so every call after the first falls
  // inside it.
  sys::RateLimiter limiter(60000);
  EXPECT_TRUE(limiter.Allow());
  EXPECT_FALSE(limiter.Allow());
  EXPECT_FALSE(limiter.Allow());
  EXPECT_EQ(limiter.Suppressed(), 2u);
}

TEST(RateLimiter, SaysOnceWhenItStartsHoldingLinesBack) {
  std::vector<std::string> lines;
  sys::SetDebugSink([&](std::string_view l) { lines.emplace_back(l); });
  // The second argument names the held-back lines in the notice, quoted exactly as given.
  sys::RateLimiter limiter(60000, "\"reply mismatch\"");
  EXPECT_TRUE(limiter.Allow());
  EXPECT_FALSE(limiter.Allow());
  EXPECT_FALSE(limiter.Allow());
  EXPECT_FALSE(limiter.Allow());
  sys::SetDebugSink(nullptr);
  // The notice is written once, when holding back starts, and not for each suppressed call; the
  // allowed call writes nothing itself.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "debug output: further \"reply mismatch\" lines held back for up to 60000 ms"}));
}

TEST(RateLimiter, OneLimiterSharedByThreadsLetsExactlyOneLineThrough) {
  std::mutex m;
  std::vector<std::string> lines;
  // The sink locks a mutex because the notice may be written from any of the threads.
  sys::SetDebugSink([&](std::string_view l) {
    std::lock_guard lock(m);
    lines.emplace_back(l);
  });
  sys::RateLimiter limiter(60000);
  std::atomic<int> allowed{0};
  constexpr int kThreads = 4;
  constexpr int kEach = 2000;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&] {
      for (int n = 0; n < kEach; ++n)
        if (limiter.Allow()) ++allowed;
    });
  for (auto& t : threads) t.join();
  sys::SetDebugSink(nullptr);
  EXPECT_EQ(allowed, 1);
  // 4 × 2000 = 8000 calls with one allowed leaves 7999 suppressed, so no count was lost between
  // threads.
  EXPECT_EQ(limiter.Suppressed(), static_cast<uint32_t>(kThreads * kEach - 1));
  EXPECT_EQ(lines.size(), 1u);  // the one notice
}
