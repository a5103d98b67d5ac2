// The emulator on the wire, byte for byte: the statuses of its answers, the
// event reports of the on-board buttons and the headset's light reports.

#include <gtest/gtest.h>

#include <array>

#include "device_link/command_set.h"
#include "devsim_test_util.h"

namespace devsim::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Frame64(std::initializer_list<uint8_t> head) {
  Bytes f(64, 0);
  std::copy(head.begin(), head.end(), f.begin());
  return f;
}

// Writes one report and reads the next one that arrives (or returns empty).
Bytes Ask(hid::CHidInterface& hid, const Bytes& request) {
  uint32_t n = 0;
  if (!hid.Write(request.data(), static_cast<uint32_t>(request.size()), &n, 1000)) return {};
  Bytes reply(64);
  if (!hid.Read(reply.data(), 64, &n, 1000)) return {};
  reply.resize(n);
  return reply;
}

Bytes NextReport(hid::CHidInterface& hid) {
  Bytes report(64);
  uint32_t n = 0;
  if (!hid.Read(report.data(), 64, &n, 1000)) return {};
  report.resize(n);
  return report;
}

struct WireCase {
  const char* name;
  Bytes request;
  Bytes reply;
};

class Answers : public SimulatorTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(Answers, CarryTheDocumentedStatus) {
  hid::CHidInterface hid;
  ASSERT_TRUE(hid.Open(CommandPath("mouse-cable"), true, true, true, false));
  EXPECT_EQ(Ask(hid, GetParam().request), GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Answers,
    ::testing::Values(
        // READ_MEMORY 4 bytes at 0x80: profile 1's block starts 00 01 03 02.
        WireCase{"read", Frame64({0x04, 0x89, 0x00, 0x05, 0x04, 0x80, 0x00, 0x00}),
                 Frame64({0x04, 0x8F, 0x00, 0x05, 0x04, 0x80, 0x00, 0x00, 0x00, 0x01, 0x03, 0x02})},
        // The same frame with its checksum zeroed: 0xFE, no data.
        WireCase{"bad_checksum", Frame64({0x04, 0x00, 0x00, 0x05, 0x04, 0x80, 0x00, 0x00}),
                 Frame64({0x04, 0x87, 0x01, 0x05, 0x04, 0x80, 0x00, 0xFE})},
        // Address 0x280 lies past the five 128-byte profiles: 0xFF.
        WireCase{"outside_memory", Frame64({0x04, 0x8F, 0x00, 0x05, 0x08, 0x80, 0x02, 0x00}),
                 Frame64({0x04, 0x8E, 0x01, 0x05, 0x08, 0x80, 0x02, 0xFF})},
        // A chunk longer than 56 bytes: 0xFF.
        WireCase{"chunk_too_long", Frame64({0x04, 0x45, 0x00, 0x05, 0x40, 0x00, 0x00, 0x00}),
                 Frame64({0x04, 0x44, 0x01, 0x05, 0x40, 0x00, 0x00, 0xFF})},
        // Unknown command: 0xFF.
        WireCase{"unknown_command", Frame64({0x04, 0x4F, 0x00, 0x4F}), Frame64({0x04, 0x4E, 0x01, 0x4F, 0x00, 0x00, 0x00, 0xFF})},
        // Reset goes out without a checksum and is taken.
        WireCase{"reset_without_checksum", Frame64({0x04, 0x00, 0x00, 0x0D}), Frame64({0x04, 0x0D, 0x00, 0x0D})},
        // The link status from the cable: reachable.
        WireCase{"link_status", Frame64({0x04, 0xAA, 0x00, 0xAA}), Frame64({0x04, 0xA9, 0x01, 0xAA, 0, 0, 0, 0, 0xFF})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimulatorTest, AsleepTheReceiverAnswersEveryFrameWithAA) {
  hid::CHidInterface hid;
  ASSERT_TRUE(hid.Open(CommandPath("keyboard-receiver"), true, true, true, false));
  ASSERT_TRUE(Keyboard().Sleep());
  EXPECT_EQ(Ask(hid, Frame64({0x04, 0x09, 0x00, 0x05, 0x04, 0x00, 0x00, 0x00})),
            Frame64({0x04, 0xAE, 0x00, 0xAA, 0x04, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Ask(hid, Frame64({0x04, 0xAA, 0x00, 0xAA})), Frame64({0x04, 0xAA, 0x00, 0xAA}));  // byte 8 is not 0xFF
}

TEST_F(SimulatorTest, OnBoardButtonsSendTheirEventReports) {
  hid::CHidInterface cableEvents;
  ASSERT_TRUE(cableEvents.Open(FindPath("mouse-cable", 1, "&col03"), true, true, true, false));

  // DPI button: stage 1 -> 2 of profile 0, then a re-read request.
  ASSERT_TRUE(Mouse().PressDpiButton());
  EXPECT_EQ(NextReport(cableEvents), (Bytes{0x03, 0x20, 0x11}));
  EXPECT_EQ(NextReport(cableEvents), (Bytes{0x03, 0x01, 0x04}));
  EXPECT_EQ(Mouse().Dump(Region::Memory, 12, 1), Bytes{2});

  // Profile button: profile 1, reported and announced as changed.
  ASSERT_TRUE(Mouse().PressProfileButton());
  EXPECT_EQ(NextReport(cableEvents), (Bytes{0x03, 0x01, 0x10}));
  EXPECT_EQ(NextReport(cableEvents), (Bytes{0x03, 0x02, 0x04}));
  EXPECT_EQ(Mouse().ActiveProfile(), 1);
  EXPECT_EQ(Mouse().Dump(Region::Memory, 0, 1), Bytes{1});

  // Without the cable the receiver carries events, unless the mouse sleeps.
  Mouse().Unplug("mouse-cable");
  hid::CHidInterface receiverEvents;
  ASSERT_TRUE(receiverEvents.Open(FindPath("mouse-receiver", 1, "&col03"), true, true, true, false));
  ASSERT_TRUE(Mouse().SendEvent(0x403));
  EXPECT_EQ(NextReport(receiverEvents), (Bytes{0x03, 0x03, 0x04}));
  ASSERT_TRUE(Mouse().Sleep());
  EXPECT_FALSE(Mouse().SendEvent(0x401));

  // The pad has a profile button that asks for a re-read; the headset has none.
  hid::CHidInterface padEvents;
  ASSERT_TRUE(padEvents.Open(FindPath("pad", 1, "&col03"), true, true, true, false));
  ASSERT_TRUE(Pad().PressProfileButton());
  EXPECT_EQ(NextReport(padEvents), (Bytes{0x03, 0x01, 0x04}));
  EXPECT_FALSE(Headset().PressProfileButton());
}

TEST_F(SimulatorTest, HeadsetKeepsItsLightingBlockAndLastLightReportPerRegister) {
  devlink::CCommandTransport& t = Open("headset");
  const Bytes block = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
  ASSERT_EQ(devlink::WriteMemory(t, block.data(), 21, 0), devlink::RESULT_OK);
  uint8_t back[28];
  ASSERT_EQ(devlink::ReadMemory(t, back, 28, 0), devlink::RESULT_OK);
  EXPECT_EQ(Bytes(back, back + 21), block);

  hid::CHidInterface& hid = t.CableLink();
  // Green of LEDs 7..12 on target 0x44, twice: the second one stays.
  Bytes report(17, 0);
  report[0] = 0xFF;
  report[1] = 0x44;
  report[2] = 0xAE;
  for (uint8_t v : {10, 20}) {
    for (int i = 0; i < 6; ++i) report[4 + i] = static_cast<uint8_t>(v + i);
    ASSERT_TRUE(hid.SetOutputReport(report.data(), 17));
  }
  report[1] = 0x33;  // no such target
  ASSERT_TRUE(hid.SetOutputReport(report.data(), 17));
  // Reports have no reply; a command after them is answered after them.
  uint8_t profile = 0xEE;
  ASSERT_EQ(devlink::ReadMemory(t, &profile, 1, 0), devlink::RESULT_OK);
  EXPECT_EQ(Headset().HeadsetRegisterValues(0x44, 0xAE), (std::array<uint8_t, 7>{20, 21, 22, 23, 24, 25, 0}));
  EXPECT_EQ(Headset().HeadsetRegisterValues(0x22, 0xAE), (std::array<uint8_t, 7>{}));
  EXPECT_EQ(Headset().HeadsetLightReports(), 2u);
}

}  // namespace
}  // namespace devsim::test
