// Window messages in a process without an application object (before the
// program created it, or after it ended): nothing can run on a UI thread, so
// a worker's SendMessage must come back at once with 0 instead of waiting
// for a delivery that never happens.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dui/messages.h"
#include "platform/dui/window.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/event.h"

namespace {

class BareWindow : public dui::CWindowWnd {
 public:
  QString GetWindowClassName() const override { return QStringLiteral("BareWindow"); }
};

TEST(NoApplicationObject, SendMessageFromAWorkerReturnsZeroAtOnce) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  std::mutex m;
  std::vector<std::string> lines;
  sys::SetDebugSink([&](std::string_view l) {
    std::lock_guard lock(m);
    lines.emplace_back(l);
  });
  BareWindow window;
  const dui::HWND hwnd = dui::detail::RegisterWindow(&window);
  ASSERT_TRUE(dui::IsWindow(hwnd));

  sys::Event returned;
  std::atomic<dui::LRESULT> result{-1};
  std::thread worker([&] {
    result = dui::SendMessage(hwnd, 0xC123, 21, 0);
    returned.Set();
  });
  const bool back = returned.Wait(10000);
  if (!back) {
    // Release the worker so the test can end and report the hang.
    dui::detail::UnregisterWindow(hwnd);
  }
  worker.join();
  ASSERT_TRUE(back) << "SendMessage waited for a UI thread that does not exist";
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(dui::PostMessage(hwnd, 0xC123, 1, 0));  // nothing queued either
  dui::detail::UnregisterWindow(hwnd);
  sys::SetDebugSink(nullptr);
  std::lock_guard lock(m);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "internal bug: no application object: a call for the UI thread is dropped");
}

}  // namespace
