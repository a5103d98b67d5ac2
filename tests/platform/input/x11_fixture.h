#pragma once
// One Xvfb for the X11 tests of a test program, a focused window of another
// client, and a collector of hook events that the tests wait on.

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/input/hook_event.h"
#include "xvfb_server.h"

namespace talvo::test {

// X keycodes are Linux key codes + 8.
constexpr unsigned XKey(unsigned linuxCode) { return linuxCode + 8; }

// The process's Xvfb, started on first use and stopped at exit; null (with
// *why) when it cannot be started.
inline XvfbServer* SharedXvfb(std::string* why) {
  static std::unique_ptr<XvfbServer> server;
  static std::string error;
  static bool tried = false;
  if (!tried) {
    tried = true;
    auto s = std::make_unique<XvfbServer>();
    if (s->Start(&error)) server = std::move(s);
  }
  *why = error;
  return server.get();
}

// Points DISPLAY at the shared Xvfb and opens another client with a focused
// window (the program that should, or should not, see the keys).
inline void OpenOtherClient(std::unique_ptr<XTestClient>* other) {
  std::string why;
  XvfbServer* server = SharedXvfb(&why);
  ASSERT_NE(server, nullptr) << why;
  ::setenv("DISPLAY", server->DisplayName().c_str(), 1);
  *other = std::make_unique<XTestClient>(server->DisplayName());
  ASSERT_TRUE((*other)->Ok());
  ASSERT_TRUE((*other)->OpenFocusedWindow());
}

class XvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed; run scripts/install-deps.sh";
    ASSERT_NO_FATAL_FAILURE(OpenOtherClient(&other_));
  }
  void TearDown() override { other_.reset(); }

  std::unique_ptr<XTestClient> other_;
};

// Hook events as they arrive on the reader thread.
struct HookLog {
  std::mutex m;
  std::condition_variable cv;
  std::vector<input::HookEvent> events;

  void Add(const input::HookEvent& ev) {
    {
      std::lock_guard l(m);
      events.push_back(ev);
    }
    cv.notify_all();
  }
  // Waits (a generous hang guard) until n events are there.
  bool WaitCount(size_t n) {
    std::unique_lock l(m);
    return cv.wait_for(l, std::chrono::seconds(10), [&] { return events.size() >= n; });
  }
  std::vector<input::HookEvent> Take() {
    std::lock_guard l(m);
    return events;
  }
};

}  // namespace talvo::test
