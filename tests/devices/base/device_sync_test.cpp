// The device side of synchronised lighting: while the flag is set the
// preview leaves the frame alone and a push colours every zone; clearing the
// flag gives the frame back to the device's own effect; pushes racing with
// the flag and the preview thread stay consistent.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "devices/base/tessaron_usb_device.h"
#include "emulated_devices.h"
#include "platform/sys/tick.h"
#include "test_env.h"

namespace {

using devices::CTessaronUSBDevice;
using State = devices::PreviewPassResult::State;

// A device that counts its own steps, per-LED passes and synchronised frames.
class CountingDevice : public CTessaronUSBDevice {
 public:
  int steps = 0;
  int afterPasses = 0;
  int syncFrames = 0;
  bool everyPass = false;

 protected:
  bool RunPreviewStep(int mode) override {
    ++steps;
    return CTessaronUSBDevice::RunPreviewStep(mode);
  }
  void AfterPreviewPass() override { ++afterPasses; }
  bool NeedsEveryPass() const override { return everyPass; }
  void AfterSyncFrame() override { ++syncFrames; }
};

class DeviceSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(devices_.Start(talvo::test::MakeTempDir("devsim"), &error)) << error;
    pad_.SetUpFromTables(devices::kClassMousePad, "test", nullptr,
                         talvo::test::EmulatedDevices::IdentityRow(talvo::test::kRowPad), nullptr);
    ASSERT_EQ(pad_.AttachLink(devices_.Slot(talvo::test::kRowPad)), devlink::RESULT_OK);
  }
  void TearDown() override {
    pad_.Remove();
    devices_.Stop();
  }

  talvo::test::EmulatedDevices devices_;
  CountingDevice pad_;
};

TEST_F(DeviceSyncTest, AFlaggedDeviceShowsThePushedFrameAndStepsNothingOfItsOwn) {
  ASSERT_EQ(pad_.LightZoneCount(), 15);
  pad_.SetPreviewEffect(1, 4, 4, 1, true, {});  // colour cycle, a step every tick
  pad_.everyPass = true;
  pad_.PreviewPass(0);
  pad_.PreviewPass(16);
  const int steps = pad_.steps;
  const int after = pad_.afterPasses;
  ASSERT_GT(steps, 0);

  pad_.SetSyncLighting(true);
  EXPECT_TRUE(pad_.IsSyncLighting());
  // red 10, green 20, blue 30, brightness 60
  pad_.SetAllZoneColours(0x3C1E140Au);
  EXPECT_EQ(pad_.syncFrames, 1);
  for (int t = 32; t < 32 + 16 * 10; t += 16) {
    const devices::PreviewPassResult r = pad_.PreviewPass(static_cast<uint64_t>(t));
    EXPECT_EQ(r.state, State::Synced);
    EXPECT_EQ(r.waitMs, sys::kInfinite);
  }
  EXPECT_EQ(pad_.steps, steps);
  EXPECT_EQ(pad_.afterPasses, after) << "the per-LED pass ran over the synchronised frame";
  const std::vector<effects::LedEntry> frame = pad_.PreviewFrame();
  ASSERT_EQ(frame.size(), 15u);
  for (size_t i = 0; i < frame.size(); ++i) EXPECT_EQ(frame[i], (effects::LedEntry{10, 20, 30, 60})) << i;
  EXPECT_EQ(pad_.GetLedWord(14), 0x3C1E140Au);

  // Cleared: the device's own effect draws again.
  pad_.SetSyncLighting(false);
  EXPECT_EQ(pad_.PreviewPass(200).state, State::Counting);
  EXPECT_EQ(pad_.PreviewPass(216).state, State::Stepped);
  EXPECT_GT(pad_.steps, steps);
  EXPECT_NE(pad_.PreviewFrame()[0], (effects::LedEntry{10, 20, 30, 60}));
}

TEST_F(DeviceSyncTest, APushWithoutTheFlagLeavesTheFrameAlone) {
  pad_.SetPreviewEffect(2, 4, 0, 0, false, {1, 2, 3});  // static
  pad_.PreviewPass(0);
  pad_.SetAllZoneColours(0xFFFFFFFFu);
  EXPECT_EQ(pad_.syncFrames, 0);
  EXPECT_EQ(pad_.PreviewFrame()[0], (effects::LedEntry{1, 2, 3, 255}));
}

TEST_F(DeviceSyncTest, ClearingTheFlagRedrawsAStaticEffect) {
  pad_.SetPreviewEffect(2, 4, 0, 0, false, {1, 2, 3});
  EXPECT_EQ(pad_.PreviewPass(0).state, State::Static);
  pad_.SetSyncLighting(true);
  pad_.SetAllZoneColours(0x01000000u);
  EXPECT_EQ(pad_.PreviewFrame()[5], (effects::LedEntry{0, 0, 0, 1}));
  pad_.SetSyncLighting(false);
  EXPECT_EQ(pad_.PreviewPass(16).state, State::Static);
  EXPECT_EQ(pad_.PreviewFrame()[5], (effects::LedEntry{1, 2, 3, 255}));
}

TEST_F(DeviceSyncTest, SingleZonesOutsideTheCountAreIgnored) {
  struct Case {
    int zone;
    bool stored;
  };
  for (const Case c : {Case{0, true}, Case{14, true}, Case{15, false}, Case{-1, false}, Case{170, false}}) {
    pad_.SetZoneColour(c.zone, 0x04030201u);
    if (c.stored) {
      EXPECT_EQ(pad_.PreviewFrame()[static_cast<size_t>(c.zone)], (effects::LedEntry{1, 2, 3, 4}));
    }
  }
  const std::vector<effects::LedEntry> frame = pad_.PreviewFrame();
  int lit = 0;
  for (const effects::LedEntry& e : frame) lit += e == effects::LedEntry{1, 2, 3, 4} ? 1 : 0;
  EXPECT_EQ(lit, 2);
}

// The synchronisation thread pushes while the UI thread flips the flag and
// the preview thread runs its own effect (run under ThreadSanitizer).
TEST_F(DeviceSyncTest, PushesRaceWithTheFlagAndThePreviewThread) {
  pad_.SetPreviewEffect(1, 4, 4, 1, true, {});
  pad_.StartLightThread();
  std::atomic<bool> stop{false};
  std::thread pusher([&] {
    uint32_t word = 0;
    while (!stop.load()) pad_.SetAllZoneColours(++word);
  });
  for (int i = 0; i < 200; ++i) {
    pad_.SetSyncLighting(i % 2 == 0);
    if (i % 20 == 0) sys::SleepMs(1);
  }
  pad_.SetSyncLighting(true);
  stop = true;
  pusher.join();
  pad_.SetAllZoneColours(0x11223344u);
  EXPECT_EQ(pad_.PreviewFrame()[7], effects::FromWord(0x11223344u));
  pad_.StopLightThread();
  EXPECT_EQ(pad_.LastLightStop(), sys::StopOutcome::Ended);
}

}  // namespace
