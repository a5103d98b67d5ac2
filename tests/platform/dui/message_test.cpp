// Registered messages, and SendMessage/PostMessage between threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dui_test_util.h"
#include "platform/dui/messages.h"

using namespace dui;
using talvo::test::TestWindow;
using talvo::test::WaitFor;

namespace dui_test_other {
// These are registered by the other translation unit during its static initialisation.
extern const dui::UINT kHookSingleKey;
extern const dui::UINT kGameStart;
}  // namespace dui_test_other

namespace {
// The same name is registered here during static initialisation, so the equality check holds
// whichever unit is initialised first.
const UINT kHookSingleKeyHere = RegisterWindowMessage("WM_HOOK_KEY_SINGLEKEY_MSG");
// 0xC12 lies below 0xC000, so it cannot collide with a registered message number.
constexpr UINT WM_TEST_PRIVATE = 0xC12;
}  // namespace

TEST(RegisteredMessages, EqualNamesGiveEqualNumbersInRange) {
  EXPECT_EQ(kHookSingleKeyHere, dui_test_other::kHookSingleKey);
  // The other unit registered "Game_Start".
  EXPECT_EQ(RegisterWindowMessage("game_start"), dui_test_other::kGameStart);  // case does not matter
  const char* names[] = {"TALVO QM640", "{4695579F-999A-41d4-9FAF-EFFCE93EBF15}", "Game_End", "Game_Kill",
                         "Game_Death", "UWM_MOUSEMOVE_USER_MSG", "WM_HOOK_MOU_HITKEY_MSG"};
  // The set starts with the two numbers above, so the listed names are also checked against them.
  std::set<UINT> seen{kHookSingleKeyHere, dui_test_other::kGameStart};
  for (const char* n : names) {
    const UINT v = RegisterWindowMessage(n);
    EXPECT_GE(v, 0xC000u) << n;
    EXPECT_LE(v, 0xFFFFu) << n;
    // insert() returns false in second when the number is already present, which marks a
    // collision.
    EXPECT_TRUE(seen.insert(v).second) << n << " collides";
    EXPECT_EQ(RegisterWindowMessage(n), v);
    EXPECT_EQ(RegisteredMessageName(v), n);
  }
  // An empty name gives 0.
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

namespace {
// Count and inside are atomics because the worker thread reads the count. The handler records the
// thread id and the arguments.
struct Received {
  std::atomic<int> count{0};
  std::atomic<bool> inside{false};
  std::thread::id thread;
  WPARAM w = 0;
  LPARAM l = 0;
};

// The handler answers only WM_TEST_PRIVATE, returning wParam doubled (21 gives 42). It sleeps
// workMs first, which keeps a sending worker waiting.
void Track(TestWindow& win, Received& r, int workMs) {
  win.onMessage = [&r, workMs](UINT m, WPARAM w, LPARAM l, bool& handled) -> LRESULT {
    if (m != WM_TEST_PRIVATE) {
      handled = false;
      return 0;
    }
    r.inside = true;
    r.thread = std::this_thread::get_id();
    r.w = w;
    r.l = l;
    if (workMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(workMs));
    ++r.count;
    r.inside = false;
    handled = true;
    return static_cast<LRESULT>(w) * 2;
  };
}
}  // namespace

TEST(SendMessage, FromAWorkerBlocksUntilTheUiThreadHandledIt) {
  TestWindow win(QStringLiteral("<Control/>"));
  win.Open(50, 50);
  Received r;
  Track(win, r, 50);
  std::atomic<LRESULT> result{-1};
  std::atomic<bool> returned{false};
  std::atomic<int> countSeenOnReturn{-1};
  const HWND hwnd = win.GetHWND();
  std::thread worker([&] {
    result = SendMessage(hwnd, WM_TEST_PRIVATE, 21, 5);
    countSeenOnReturn = r.count.load();
    returned = true;
  });
  // The worker waits while the UI thread has not run the handler.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(returned);
  ASSERT_TRUE(WaitFor([&] { return returned.load(); }));
  worker.join();
  EXPECT_EQ(result, 42);
  // Seeing a count of 1 at return shows that SendMessage came back only after the handler had
  // finished.
  EXPECT_EQ(countSeenOnReturn, 1);
  // The handler ran on the test thread, not on the worker.
  EXPECT_EQ(r.thread, std::this_thread::get_id());
  EXPECT_EQ(r.l, 5);
  win.DestroyWindow();
}

TEST(SendMessage, OnTheUiThreadRunsAtOnce) {
  TestWindow win(QStringLiteral("<Control/>"));
  win.Open(50, 50);
  Received r;
  Track(win, r, 0);
  EXPECT_EQ(SendMessage(win.GetHWND(), WM_TEST_PRIVATE, 4, 0), 8);
  EXPECT_EQ(r.count, 1);
  // A null handle gives 0.
  EXPECT_EQ(SendMessage(nullptr, WM_TEST_PRIVATE, 4, 0), 0);
  win.DestroyWindow();
}

TEST(PostMessage, QueuesForLaterFromAnyThread) {
  TestWindow win(QStringLiteral("<Control/>"));
  win.Open(50, 50);
  Received r;
  Track(win, r, 0);
  EXPECT_TRUE(PostMessage(win.GetHWND(), WM_TEST_PRIVATE, 1, 0));
  // Posting does not run the handler at once.
  EXPECT_EQ(r.count, 0);
  std::thread worker([&] { EXPECT_TRUE(PostMessage(win.GetHWND(), WM_TEST_PRIVATE, 2, 0)); });
  worker.join();
  ASSERT_TRUE(WaitFor([&] { return r.count == 2; }));
  // The last values recorded are those of the worker's message, which was posted second.
  EXPECT_EQ(r.w, 2u);  // in the order posted
  win.DestroyWindow();
}

TEST(SendMessage, AWorkerWaitingOnAClosingWindowIsReleased) {
  TestWindow win(QStringLiteral("<Control/>"));
  win.Open(50, 50);
  const HWND hwnd = win.GetHWND();
  std::atomic<bool> returned{false};
  std::atomic<LRESULT> result{-1};
  // The UI thread is busy (this test body) while the worker sends; then the
  // window is destroyed before the message could be handled.
  std::thread worker([&] {
    result = SendMessage(hwnd, WM_TEST_PRIVATE, 1, 0);
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(returned);
  win.DestroyWindow();
  // This loop only sleeps and processes no events, so the worker's release must come from
  // DestroyWindow itself.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!returned && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(returned);
  worker.join();
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  // Once the window is destroyed, its handle is invalid and posting to it fails.
  EXPECT_FALSE(PostMessage(hwnd, WM_TEST_PRIVATE, 1, 0));
  QCoreApplication::processEvents();
}
