// The headset's lighting on the wire, against the emulator through the
// program's own HID path: the lighting block written and read back, and the
// writer thread's reports arriving at the emulated headset's registers.

#include "devices/headset/headset_light_io.h"

#include <gtest/gtest.h>

#include <thread>

#include "../../devsim/devsim_test_util.h"
#include "device_link/command_set.h"

namespace headset {
namespace {

using devsim::test::SimulatorTest;
using Bytes = std::vector<uint8_t>;

const std::vector<int> kModeMap = {1, 3, 5, 7, 9, 11, 13, 15, 17};

class HeadsetLightIo : public SimulatorTest {
 protected:
  // Waits for the proof that the frames arrived; the bound only catches a hang.
  void WaitForReports(uint32_t n) {
    for (int i = 0; i < 2000 && Headset().HeadsetLightReports() < n; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
};

TEST_F(HeadsetLightIo, TheBlockGoesToAddressZeroWithTheBytesLastRead) {
  devlink::CCommandTransport& t = Open("headset");
  // What the headset holds: bytes 9-20 are its own.
  Bytes device(28);
  for (size_t i = 0; i < device.size(); ++i) device[i] = static_cast<uint8_t>(0x40 + i);
  device[0] = 0;
  device[1] = 3;  // effect code of mode 1
  device[3] = 2;  // speed 2
  ASSERT_EQ(devlink::WriteMemory(t, device.data(), 28, 0), devlink::RESULT_OK);

  LightingBlock stored{};
  int profile = -1;
  ASSERT_EQ(ReadLightingBlock(t, kModeMap, 0, &stored, &profile), devlink::RESULT_OK);
  EXPECT_EQ(profile, 0);
  EXPECT_EQ(LightStateOf(stored).mode, 1);
  EXPECT_EQ(LightStateOf(stored).speed, 2);

  StoreLightState(stored, {3, 4, 0, 1, 0, {255, 255, 255}});
  ASSERT_EQ(WriteLightingBlock(t, stored, kModeMap, 0), devlink::RESULT_OK);
  uint8_t back[21];
  ASSERT_EQ(devlink::ReadMemory(t, back, 21, 0), devlink::RESULT_OK);
  EXPECT_EQ(Bytes(back, back + 21), (Bytes{0x00, 0x07, 0x04, 0x04, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x49, 0x4A, 0x4B,
                                           0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x54}));
}

TEST_F(HeadsetLightIo, NothingIsWrittenWhileTheTransportIsClosed) {
  devlink::CCommandTransport& t = Open("headset");
  t.SetOpen(false);
  LightingBlock stored{};
  EXPECT_EQ(WriteLightingBlock(t, stored, kModeMap, 0), devlink::RESULT_NOT_DONE);
  EXPECT_EQ(ReadLightingBlock(t, kModeMap, 0, &stored, nullptr), devlink::RESULT_NOT_DONE);
}

TEST_F(HeadsetLightIo, WhiteReachesEveryRegisterAs247) {
  devlink::CCommandTransport& t = Open("headset");
  HeadsetLightWriter writer(TransportLightSender(t));
  writer.Start();
  std::vector<effects::LedEntry> white(13, {255, 255, 255, 255});
  writer.Submit(white);
  WaitForReports(12);
  writer.Stop();
  EXPECT_EQ(Headset().HeadsetLightReports(), 12u);
  EXPECT_EQ(writer.FramesSent(), 1u);
  EXPECT_EQ(writer.ReportsFailed(), 0u);
  const std::array<uint8_t, 7> low = {0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7};
  const std::array<uint8_t, 7> high = {0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0x00};
  for (uint8_t target : {0x22, 0x44}) {
    for (uint8_t reg : {0xAA, 0xAB, 0xAC}) EXPECT_EQ(Headset().HeadsetRegisterValues(target, reg), low);
    for (uint8_t reg : {0xAD, 0xAE, 0xAF}) EXPECT_EQ(Headset().HeadsetRegisterValues(target, reg), high);
  }
}

TEST_F(HeadsetLightIo, ANewerFrameReplacesOneNotYetSent) {
  std::mutex mutex;
  std::vector<LightReport> sent;
  sys::Event firstReport;
  sys::Event release;
  HeadsetLightWriter writer([&](const LightReport& r) {
    firstReport.Set();
    release.Wait(10000);  // the device is slow
    std::lock_guard lock(mutex);
    sent.push_back(r);
    return true;
  });
  writer.Start();
  std::vector<effects::LedEntry> frame(13, {10, 0, 0, 255});
  writer.Submit(frame);
  ASSERT_TRUE(firstReport.Wait(10000));
  for (uint8_t v : {20, 30, 40}) {
    frame.assign(13, {v, 0, 0, 255});
    writer.Submit(frame);
  }
  release.Set();
  for (int i = 0; i < 2000 && writer.FramesSent() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  writer.Stop();
  std::lock_guard lock(mutex);
  ASSERT_EQ(sent.size(), 24u);  // the first frame and the newest, nothing between
  EXPECT_EQ(sent[0][4], 9);     // 10 x 255 >> 8
  EXPECT_EQ(sent[12][4], 39);   // 40 x 255 >> 8
}

}  // namespace
}  // namespace headset
