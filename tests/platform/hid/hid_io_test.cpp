// The fd-level I/O of CHidInterface on a SOCK_SEQPACKET socket pair standing
// in for an opened hidraw node: report filtering, time-outs, abort from
// another thread, hang-up.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "hid_test_util.h"
#include "platform/hid/fd_io.h"
#include "platform/hid/hid_interface.h"
#include "platform/sys/event.h"

namespace hid {
namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Collection 1: consumer events, report 3. Collection 2: vendor frames, report 4.
const std::vector<uint8_t> kTwoCollections = {
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x19, 0x01, 0x2A, 0xFF, 0x11, 0x15, 0x01, 0x26, 0xFF, 0x11,
    0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0,
    0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, 0x04, 0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
    0x95, 0x3F, 0x81, 0x02, 0x09, 0x02, 0x91, 0x02, 0xC0};

class SocketPairIo : public ::testing::Test {
 protected:
  void SetUp() override {
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sv), 0);
    node_ = sv[0];
    device_ = sv[1];
  }
  void TearDown() override {
    if (device_ >= 0) ::close(device_);
  }
  // The interface takes one end; the test plays the device on the other.
  void OpenOn(CHidInterface& hid, const std::vector<uint8_t>& descriptor, int collection, Backend backend = Backend::Hidraw) {
    ASSERT_TRUE(hid.OpenOnDescriptor(node_, backend, descriptor, collection, {0x320F, 0x222E, 0x0100},
                                     "hid#vid_320f&pid_222e&mi_01&col04#hidraw:/dev/hidraw9"));
    node_ = -1;
  }
  void DeviceSends(std::vector<uint8_t> report) {
    ASSERT_EQ(::send(device_, report.data(), report.size(), 0), static_cast<ssize_t>(report.size()));
  }
  int node_ = -1;
  int device_ = -1;
};

TEST_F(SocketPairIo, CollectionSeesOnlyItsOwnReportIds) {
  CHidInterface command;
  OpenOn(command, kTwoCollections, 2);
  EXPECT_EQ(command.Capabilities().usagePage, 0xFF1C);
  EXPECT_EQ(command.Capabilities().inputReportByteLength, 64);
  EXPECT_EQ(command.Capabilities().outputReportByteLength, 64);

  DeviceSends({0x03, 0x01, 0x04});  // an event report of the other collection
  std::vector<uint8_t> frame(64, 0);
  frame[0] = 0x04;
  frame[3] = 0x05;
  DeviceSends(frame);

  std::array<uint8_t, 64> buf{};
  uint32_t got = 0;
  ASSERT_TRUE(command.Read(buf.data(), buf.size(), &got, 200));
  EXPECT_EQ(got, 64u);
  EXPECT_EQ(buf[0], 0x04);
  EXPECT_EQ(buf[3], 0x05);
  // Nothing else for this collection: the event report was dropped, not queued.
  EXPECT_FALSE(command.Read(buf.data(), buf.size(), &got, 20));
  EXPECT_EQ(command.LastResult(), IoResult::Timeout);
}

TEST_F(SocketPairIo, EventCollectionUnpacksTheUsage) {
  CHidInterface events;
  OpenOn(events, kTwoCollections, 1);
  DeviceSends({0x04, 0x00, 0x00});
  DeviceSends({0x03, 0x05, 0x10});
  std::array<uint8_t, 8> buf{};
  uint32_t got = 0;
  ASSERT_TRUE(events.Read(buf.data(), buf.size(), &got, 200));
  ASSERT_EQ(got, 3u);
  ASSERT_TRUE(events.UnpackInputReport(buf.data(), got));
  auto items = events.DataItems(ReportType::Input);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].isButtonData);
  EXPECT_EQ(items[0].isSet, 1u);
  EXPECT_EQ(items[0].usageList[0], 0x1005);
}

TEST_F(SocketPairIo, WriteSendsTheReportAsGiven) {
  CHidInterface hid;
  OpenOn(hid, kTwoCollections, 2);
  std::array<uint8_t, 64> out{};
  out[0] = 0x04;
  out[3] = 0x01;
  out[63] = 0xEE;
  uint32_t written = 0;
  ASSERT_TRUE(hid.Write(out.data(), out.size(), &written, 100));
  EXPECT_EQ(written, 64u);
  std::array<uint8_t, 128> in{};
  ASSERT_EQ(::recv(device_, in.data(), in.size(), 0), 64);
  EXPECT_EQ(in[0], 0x04);
  EXPECT_EQ(in[3], 0x01);
  EXPECT_EQ(in[63], 0xEE);
  // The output-report call falls back to a plain write where there is no control pipe.
  ASSERT_TRUE(hid.SetOutputReport(out.data(), 17));
  EXPECT_EQ(::recv(device_, in.data(), in.size(), 0), 17);
}

TEST_F(SocketPairIo, HidrawFramingAddsTheZeroIdOfDevicesWithoutIds) {
  CHidInterface mouse;
  OpenOn(mouse, talvo::test::LoadDescriptorFixture("hid-spec-b2-boot-mouse.rdesc.txt"), 0);
  DeviceSends({0x05, 0x10, 0xF0});  // hidraw delivers no ID byte for such devices
  std::array<uint8_t, 8> buf{};
  uint32_t got = 0;
  ASSERT_TRUE(mouse.Read(buf.data(), buf.size(), &got, 200));
  ASSERT_EQ(got, 4u);
  EXPECT_EQ(buf[0], 0x00);
  EXPECT_EQ(buf[1], 0x05);
  ASSERT_TRUE(mouse.UnpackInputReport(buf.data(), got));
  auto items = mouse.DataItems(ReportType::Input);
  ASSERT_EQ(items.size(), 3u);  // buttons, X, Y
  EXPECT_EQ(items[0].usageList, (std::vector<uint16_t>{1, 3, 0}));
  EXPECT_EQ(items[1].usage, 0x30);
  EXPECT_EQ(items[1].scaledValue, 16);
  EXPECT_EQ(items[2].value, 0xF0u);
  EXPECT_EQ(items[2].scaledValue, -16);
  EXPECT_EQ(items[2].status, HidStatus::Success);
}

TEST_F(SocketPairIo, ReadTimesOutAfterItsTimeout) {
  CHidInterface hid;
  OpenOn(hid, kTwoCollections, 2);
  std::array<uint8_t, 64> buf{};
  uint32_t got = 99;
  const auto t0 = Clock::now();
  EXPECT_FALSE(hid.Read(buf.data(), buf.size(), &got, 60));
  const auto ms = MsSince(t0);
  EXPECT_GE(ms, 55);
  EXPECT_LT(ms, 10000);  // catches a read that waits for ever
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(hid.LastResult(), IoResult::Timeout);
  EXPECT_TRUE(hid.IsOpen());
}

TEST_F(SocketPairIo, InfiniteReadIsReleasedByCloseFromAnotherThread) {
  CHidInterface hid;
  OpenOn(hid, kTwoCollections, 2);
  sys::Event done;
  std::atomic<bool> result{true};
  std::thread reader([&] {
    std::array<uint8_t, 64> buf{};
    uint32_t got = 0;
    result = hid.Read(buf.data(), buf.size(), &got, sys::kInfinite);
    done.Set();
  });
  while (!hid.ReadPending()) std::this_thread::yield();
  EXPECT_FALSE(done.Wait(20));  // an endless read stays
  hid.Close();  // returns only once the reader has left the descriptor
  EXPECT_FALSE(hid.ReadPending());
  EXPECT_TRUE(done.Wait(10000)) << "Close did not release the read";
  reader.join();
  EXPECT_FALSE(result);
  EXPECT_FALSE(hid.IsOpen());
  // A later read on the closed interface fails at once.
  std::array<uint8_t, 4> buf{};
  uint32_t got = 0;
  EXPECT_FALSE(hid.Read(buf.data(), buf.size(), &got, sys::kInfinite));
}

TEST_F(SocketPairIo, HangUpFailsTheReadInsteadOfSpinning) {
  CHidInterface hid;
  OpenOn(hid, kTwoCollections, 2);
  ::close(device_);  // the device is gone
  device_ = -1;
  std::array<uint8_t, 64> buf{};
  uint32_t got = 0;
  // Ended by the hang-up, not by its (long) time-out.
  EXPECT_FALSE(hid.Read(buf.data(), buf.size(), &got, 60000));
  EXPECT_TRUE(hid.IsGone());
  EXPECT_EQ(hid.LastResult(), IoResult::Gone);
  // Once gone, reads wait out their time-out rather than return at once in a loop.
  const auto t1 = Clock::now();
  EXPECT_FALSE(hid.Read(buf.data(), buf.size(), &got, 80));
  EXPECT_GE(MsSince(t1), 75);
  // Writes fail at once.
  EXPECT_FALSE(hid.Write(buf.data(), buf.size(), &got, 1000));
  // And an endless read of the gone interface is still released by Close.
  std::thread reader([&] {
    std::array<uint8_t, 64> b{};
    uint32_t n = 0;
    EXPECT_FALSE(hid.Read(b.data(), b.size(), &n, sys::kInfinite));
  });
  while (!hid.ReadPending()) std::this_thread::yield();
  hid.Close();
  reader.join();
}

TEST_F(SocketPairIo, WriteTimesOutWhenTheDeviceTakesNothing) {
  CHidInterface hid;
  OpenOn(hid, kTwoCollections, 2);
  std::array<uint8_t, 64> out{};
  out[0] = 0x04;
  uint32_t written = 0;
  int sent = 0;
  // Fill the queue towards the device, which never reads.
  while (hid.Write(out.data(), out.size(), &written, 0) && sent < 100000) ++sent;
  EXPECT_GT(sent, 0);
  const auto t0 = Clock::now();
  EXPECT_FALSE(hid.Write(out.data(), out.size(), &written, 40));
  EXPECT_GE(MsSince(t0), 35);
  EXPECT_EQ(hid.LastResult(), IoResult::Timeout);
}

TEST(FdIo, AbortStaysSetForEveryWaiterUntilCleared) {
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0, sv), 0);
  AbortSignal abort;
  abort.Signal();
  uint8_t b[4];
  size_t n = 0;
  EXPECT_EQ(ReadReportFd(sv[0], abort.Fd(), b, sizeof b, &n, sys::kInfinite), IoResult::Aborted);
  EXPECT_EQ(ReadReportFd(sv[0], abort.Fd(), b, sizeof b, &n, sys::kInfinite), IoResult::Aborted);
  abort.Clear();
  EXPECT_EQ(ReadReportFd(sv[0], abort.Fd(), b, sizeof b, &n, 0), IoResult::Timeout);
  ::close(sv[0]);
  ::close(sv[1]);
}

}  // namespace
}  // namespace hid
