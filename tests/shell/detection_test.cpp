// Device detection against emulated devices: a device present at start is
// bound and reported before the window is asked to show itself; one that
// goes away is reported gone; the worker stops at once when asked.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <string>

#include "device_link/interface_table.h"
#include "devsim/simulator.h"
#include "platform/dui/messages.h"
#include "platform/dui/window.h"
#include "platform/hid/virtual_device.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/worker_thread.h"
#include "shell/detection_thread.h"
#include "shell/main_messages.h"
#include "shell/registered_messages.h"
#include "shell_test_util.h"
#include "test_env.h"

namespace {

using talvo::test::WaitFor;

// A window that records what detection tells it, in order.
class Receiver : public dui::CWindowWnd {
 public:
  std::vector<std::pair<dui::UINT, dui::WPARAM>> got;
  dui::LRESULT HandleMessage(dui::UINT m, dui::WPARAM w, dui::LPARAM l) override {
    if (m == shell::WM_DEVICE_ATTACHED || m == shell::WM_DEVICE_DETACHED || m == shell::UWM_PRODUCT_MSG) {
      got.emplace_back(m, w);
      return 0;
    }
    return CWindowWnd::HandleMessage(m, w, l);
  }
  int Count(dui::UINT m) const {
    int n = 0;
    for (const auto& g : got) n += g.first == m ? 1 : 0;
    return n;
  }

 protected:
  QString GetWindowClassName() const override { return QStringLiteral("Receiver"); }
};

class DetectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::RegisterProductMessage();
    dir_ = talvo::test::MakeTempDir("hid");
    hid::SetVirtualHidDirOverride(dir_);
    ASSERT_TRUE(receiver_.Create(nullptr, QStringLiteral("r"), dui::WS_POPUP, 0));
  }
  void TearDown() override {
    worker_.Stop();
    receiver_.DestroyWindow();
    hid::SetVirtualHidDirOverride(std::nullopt);
  }
  void StartDetection() {
    const dui::HWND h = receiver_.GetHWND();
    worker_.Start([this, h](sys::Event& exit) { shell::DetectionThread(h, table_, exit); });
  }

  std::filesystem::path dir_;
  Receiver receiver_;
  std::vector<devlink::InterfaceEntry> table_ = devlink::MakeSlotList();
  sys::WorkerThread worker_;
};

TEST_F(DetectionTest, WithNoDeviceTheWindowIsAskedToShowOnce) {
  StartDetection();
  ASSERT_TRUE(WaitFor([&] { return receiver_.Count(shell::UWM_PRODUCT_MSG) > 0; }));
  talvo::test::Settle();
  QTest::qWait(300);  // several more passes
  EXPECT_EQ(receiver_.Count(shell::UWM_PRODUCT_MSG), 1);
  EXPECT_EQ(receiver_.Count(shell::WM_DEVICE_ATTACHED), 0);
  EXPECT_EQ(worker_.Stop(1000), sys::StopOutcome::Ended);
}

TEST_F(DetectionTest, APresentMouseIsBoundBeforeTheShowRequestAndUnbindsWhenUnplugged) {
  std::string error;
  auto sim = devsim::Simulator::Start(dir_, {devsim::DeviceKind::Mouse}, &error);
  ASSERT_TRUE(sim) << error;
  StartDetection();
  ASSERT_TRUE(WaitFor([&] { return receiver_.Count(shell::UWM_PRODUCT_MSG) > 0; }));
  // The attach reports came first (the thread waits for each to be handled).
  const auto show = std::find_if(receiver_.got.begin(), receiver_.got.end(),
                                 [](const auto& g) { return g.first == shell::UWM_PRODUCT_MSG; });
  const int attachedBefore = static_cast<int>(std::count_if(
      receiver_.got.begin(), show, [](const auto& g) { return g.first == shell::WM_DEVICE_ATTACHED; }));
  EXPECT_GT(attachedBefore, 0);
  std::vector<size_t> bound;
  for (const auto& g : receiver_.got) {
    if (g.first != shell::WM_DEVICE_ATTACHED) continue;
    ASSERT_LT(g.second, table_.size());
    const auto& slot = table_[g.second];
    EXPECT_TRUE(slot.attached);
    EXPECT_FALSE(slot.path.empty());
    EXPECT_TRUE(slot.deviceType == devlink::DEVICE_MOUSE_CABLE || slot.deviceType == devlink::DEVICE_MOUSE_RECEIVER)
        << slot.deviceType;
    bound.push_back(g.second);
  }
  sim->Stop();
  ASSERT_TRUE(WaitFor([&] { return receiver_.Count(shell::WM_DEVICE_DETACHED) == static_cast<int>(bound.size()); }));
  for (size_t s : bound) {
    EXPECT_FALSE(table_[s].attached) << s;
    EXPECT_TRUE(table_[s].path.empty()) << s;
  }
  EXPECT_EQ(worker_.Stop(1000), sys::StopOutcome::Ended);
}

TEST_F(DetectionTest, AFailedEnumerationIsTriedAgainOnTheNextPassAndLoggedOnce) {
  std::mutex m;
  std::vector<std::string> lines;
  sys::SetDebugSink([&](std::string_view l) {
    std::lock_guard lock(m);
    lines.emplace_back(l);
  });
  auto failures = [&] {
    std::lock_guard lock(m);
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.find("cannot be enumerated") != std::string::npos; });
  };
  // The device folder is a plain file at first: listing it fails.
  const std::filesystem::path folder = dir_ / "devices";
  { std::ofstream(folder) << "not a folder"; }
  hid::SetVirtualHidDirOverride(folder);
  // Safety passes every 20 ms: many failing passes in a short time.
  const dui::HWND h = receiver_.GetHWND();
  worker_.Start([this, h](sys::Event& exit) {
    hid::HotplugMonitor monitor;
    shell::DetectionThread(h, table_, exit, monitor, 20);
  });
  ASSERT_TRUE(WaitFor([&] { return receiver_.Count(shell::UWM_PRODUCT_MSG) > 0; }));
  ASSERT_TRUE(WaitFor([&] { return failures() == 1; }));
  QTest::qWait(300);  // several more failing passes
  // Then the folder appears with a mouse in it: a later pass finds it.
  std::filesystem::remove(folder);
  std::filesystem::create_directory(folder);
  std::string error;
  auto sim = devsim::Simulator::Start(folder, {devsim::DeviceKind::Mouse}, &error);
  ASSERT_TRUE(sim) << error;
  ASSERT_TRUE(WaitFor([&] { return receiver_.Count(shell::WM_DEVICE_ATTACHED) > 0; }, 20000));
  receiver_.DestroyWindow();  // releases a report still on its way, so the worker can end
  EXPECT_EQ(worker_.Stop(5000), sys::StopOutcome::Ended);
  sys::SetDebugSink(nullptr);
  EXPECT_EQ(failures(), 1);  // once for the whole spell, not once per pass
}

TEST_F(DetectionTest, AWorkerWaitingOnAClosingWindowIsReleased) {
  std::string error;
  auto sim = devsim::Simulator::Start(dir_, {devsim::DeviceKind::Mouse}, &error);
  ASSERT_TRUE(sim) << error;
  // The window goes away before it ever handles the attach reports: the
  // worker must not hang in SendMessage.
  receiver_.DestroyWindow();
  StartDetection();
  QTest::qWait(200);
  EXPECT_EQ(worker_.Stop(1000), sys::StopOutcome::Ended);
}

}  // namespace
