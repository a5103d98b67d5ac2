// The hot-plug monitor on the virtual-device folder: a device that appears
// or goes away ends the wait at once, Wake() ends it from another thread,
// other files in the folder do not, and a change of folder is a change.

#include "platform/hid/hotplug_monitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/hid/virtual_device.h"
#include "test_env.h"

namespace hid {
namespace {

namespace fs = std::filesystem;
using Result = HotplugMonitor::WaitResult;

// Long enough that only a missed announcement reaches it.
constexpr uint32_t kLong = 10000;

class HotplugMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = talvo::test::MakeTempDir("hotplug");
    SetVirtualHidDirOverride(dir_);
  }
  void TearDown() override { SetVirtualHidDirOverride(std::nullopt); }

  // The first Wait() takes up the folder; nothing has happened yet.
  void Settle(HotplugMonitor& m) {
    EXPECT_EQ(m.Wait(0), Result::TimedOut);
    EXPECT_TRUE(m.WatchingFolder());
    EXPECT_FALSE(m.WatchingHidraw());
  }

  fs::path dir_;
};

TEST_F(HotplugMonitorTest, ADeviceComingAndGoingEndsTheWait) {
  HotplugMonitor m;
  Settle(m);
  std::thread plug([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ofstream(dir_ / "mouse-cable-if1.hid") << "x";
  });
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(m.Wait(kLong), Result::Changed);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(kLong));
  plug.join();
  // The whole burst of the plug is taken in one go or the next; then quiet.
  while (m.Wait(100) == Result::Changed) {
  }
  fs::remove(dir_ / "mouse-cable-if1.hid");
  EXPECT_EQ(m.Wait(kLong), Result::Changed);
}

TEST_F(HotplugMonitorTest, OtherFilesDoNotWakeIt) {
  HotplugMonitor m;
  Settle(m);
  std::ofstream(dir_ / "notes.txt") << "not a device";
  EXPECT_EQ(m.Wait(200), Result::TimedOut);
}

TEST_F(HotplugMonitorTest, WakeEndsTheWaitFromAnotherThread) {
  HotplugMonitor m;
  Settle(m);
  std::thread waker([&m] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m.Wake();
  });
  EXPECT_EQ(m.Wait(kLong), Result::Woken);
  waker.join();
  // A wake before the wait is not lost.
  m.Wake();
  EXPECT_EQ(m.Wait(kLong), Result::Woken);
}

TEST_F(HotplugMonitorTest, AnotherFolderIsAChangeAndIsWatchedFromThenOn) {
  HotplugMonitor m;
  Settle(m);
  const fs::path other = talvo::test::MakeTempDir("hotplug-other");
  SetVirtualHidDirOverride(other);
  EXPECT_EQ(m.Wait(kLong), Result::Changed);
  std::ofstream(dir_ / "old-folder-if1.hid") << "x";  // no longer watched
  EXPECT_EQ(m.Wait(200), Result::TimedOut);
  std::ofstream(other / "pad-if1.sock") << "x";
  EXPECT_EQ(m.Wait(kLong), Result::Changed);
}

TEST_F(HotplugMonitorTest, AFolderThatAppearsLaterIsPickedUp) {
  const fs::path later = dir_ / "later";
  SetVirtualHidDirOverride(later);
  HotplugMonitor m;
  EXPECT_EQ(m.Wait(0), Result::TimedOut);
  EXPECT_FALSE(m.WatchingFolder());
  fs::create_directory(later);
  // Found on the next wait (the safety pass of the detection thread).
  EXPECT_EQ(m.Wait(0), Result::Changed);
  EXPECT_TRUE(m.WatchingFolder());
  fs::remove_all(later);
  EXPECT_EQ(m.Wait(kLong), Result::Changed);
  EXPECT_FALSE(m.WatchingFolder());
}

}  // namespace
}  // namespace hid
