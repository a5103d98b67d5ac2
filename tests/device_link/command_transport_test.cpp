// CCommandTransport and the command set against scripted virtual devices,
// through the real framing. Expected frames are written out byte by byte.

#include "device_link/command_transport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numeric>
#include <string>
#include <thread>
#include <tuple>

#include "device_link/command_set.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/event.h"
#include "scripted_device.h"
#include "test_env.h"

namespace devlink {
namespace {

using test::Frame;
using test::ScriptedDevice;
using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// 64 bytes: the given leading bytes, zeros after.
Frame F(std::initializer_list<uint8_t> head) {
  Frame f(kFrameSize, 0);
  std::copy(head.begin(), head.end(), f.begin());
  return f;
}

class Transport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = talvo::test::MakeTempDir("link");
    hid::SetVirtualHidDirOverride(dir_);
    cable_ = std::make_unique<ScriptedDevice>(dir_, "cable", 0x222E);
    receiver_ = std::make_unique<ScriptedDevice>(dir_, "receiver", 0x222F);
    LinkTimeouts timeouts;
    timeouts.cableLogged = 300;
    timeouts.receiverLogged = 400;
    timeouts.cableQuiet = 300;
    timeouts.receiverQuiet = 200;
    t_ = std::make_unique<CCommandTransport>(timeouts);
    ASSERT_TRUE(t_->CableLink().Open(cable_->CommandPath(), true, true, true, false));
    ASSERT_TRUE(t_->ReceiverLink().Open(receiver_->CommandPath(), true, true, true, false));
    t_->SetLinkMode(LINK_CABLE);
    t_->SetOpen(true);
  }
  void TearDown() override {
    sys::SetDebugSink(nullptr);
    t_.reset();
    hid::SetVirtualHidDirOverride(std::nullopt);
  }
  void UseReceiver() { t_->SetLinkMode(LINK_RECEIVER); }

  std::filesystem::path dir_;
  std::unique_ptr<ScriptedDevice> cable_;
  std::unique_ptr<ScriptedDevice> receiver_;
  std::unique_ptr<CCommandTransport> t_;
};

TEST_F(Transport, ShortRequestIsPaddedToAFullFrame) {
  const uint8_t request[8] = {0x04, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
  uint8_t reply[64];
  uint32_t got = 0;
  EXPECT_EQ(t_->Exchange(request, sizeof request, reply, sizeof reply, &got), RESULT_OK);
  EXPECT_EQ(got, 64u);
  ASSERT_EQ(cable_->Received().size(), 1u);
  EXPECT_EQ(cable_->Received()[0], F({0x04, 0x01, 0x00, 0x01}));
  EXPECT_TRUE(receiver_->Received().empty());
  EXPECT_FALSE(t_->IsBusy());
}

TEST_F(Transport, CommandFramesCarryTheirChecksum) {
  EXPECT_EQ(ConfigBegin(*t_), RESULT_OK);
  const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(WriteMemory(*t_, data, sizeof data, 0x0100), RESULT_OK);
  EXPECT_EQ(ResetDefaults(*t_), RESULT_OK);
  EXPECT_EQ(ConfigEnd(*t_), RESULT_OK);
  const auto got = cable_->Received();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], F({0x04, 0x01, 0x00, 0x01}));
  // 06 + 08 + 01 (offset high) + 1..8 = 0x33
  EXPECT_EQ(got[1], F({0x04, 0x33, 0x00, 0x06, 0x08, 0x00, 0x01, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(got[2], F({0x04, 0x00, 0x00, 0x0D}));  // no checksum
  EXPECT_EQ(got[3], F({0x04, 0x02, 0x00, 0x02}));
}

TEST_F(Transport, ChecksumIsLittleEndianOverBytes3To63) {
  std::vector<uint8_t> data(56, 0xFF);
  EXPECT_EQ(WriteMemory(*t_, data.data(), 56, 0x1234), RESULT_OK);
  const Frame f = cable_->Received().at(0);
  // 06 + 38 + 34 + 12 + 56 * FF = 0x0084 + 0x37C8 = 0x384C
  EXPECT_EQ(f[1], 0x4C);
  EXPECT_EQ(f[2], 0x38);
  EXPECT_EQ(f[4], 56);  // exactly 56 bytes on the cable: one frame
  EXPECT_EQ(cable_->Received().size(), 1u);
}

TEST_F(Transport, LastShortChunkKeepsThePreviousPayloadBytes) {
  std::vector<uint8_t> data(60);
  std::iota(data.begin(), data.end(), 1);  // 1..60
  EXPECT_EQ(WriteMemory(*t_, data.data(), 60, 0), RESULT_OK);
  const auto got = cable_->Received();
  ASSERT_EQ(got.size(), 2u);
  Frame second = got[0];  // bytes 12-63 stay as frame 1 left them (5..56)
  second[4] = 4;
  second[5] = 56;
  second[6] = 0;
  second[8] = 57;
  second[9] = 58;
  second[10] = 59;
  second[11] = 60;
  SetFrameChecksum(second.data());
  EXPECT_EQ(got[1], second);
}

TEST_F(Transport, MismatchedReplyIsFollowedByExactlyOneMoreRead) {
  // A late reply to an earlier request first, then the right one.
  cable_->SetScript([](const Frame& req, int) {
    return std::vector<Frame>{ScriptedDevice::Reply(F({0x04, 0, 0, 0x05})), ScriptedDevice::Reply(req, 0x00, {0x42})};
  });
  uint8_t request[64] = {0x04, 0, 0, 0x1C};
  uint8_t reply[64];
  uint32_t got = 0;
  EXPECT_EQ(t_->Exchange(request, 64, reply, 64, &got), RESULT_OK);
  EXPECT_EQ(reply[3], 0x1C);
  EXPECT_EQ(reply[8], 0x42);
  // Two wrong replies: the second is handed over as it is, with RESULT_OK.
  cable_->SetScript([](const Frame&, int) {
    return std::vector<Frame>{F({0x04, 0, 0, 0x05, 0, 0, 0, 0, 0x01}), F({0x04, 0, 0, 0x07, 0, 0, 0, 0xFE, 0x02}),
                              F({0x04, 0, 0, 0x1C})};
  });
  EXPECT_EQ(t_->Exchange(request, 64, reply, 64, &got), RESULT_OK);
  EXPECT_EQ(reply[3], 0x07);
  EXPECT_EQ(reply[8], 0x02);
  // The single-frame commands then judge the status of what arrived: the
  // third report (1C) is still queued and answers the next 1C request, whose
  // own reply then waits as an unasked report.
  cable_->SetScript(nullptr);
  EXPECT_EQ(HostLighting(*t_), RESULT_OK);
  cable_->SetScript([](const Frame& req, int) { return std::vector<Frame>{ScriptedDevice::Reply(req, 0xFF)}; });
  EXPECT_EQ(ConfigBegin(*t_), RESULT_STATUS_FF);
}

TEST_F(Transport, UnreachableReceiverAnswersAA) {
  auto aaThenReply = [](const Frame& req, int) {
    return std::vector<Frame>{F({0x04, 0, 0, 0xAA}), ScriptedDevice::Reply(req)};
  };
  receiver_->SetScript(aaThenReply);
  cable_->SetScript(aaThenReply);
  UseReceiver();
  uint8_t data[4] = {1, 2, 3, 4};
  EXPECT_EQ(WriteMemory(*t_, data, 4, 0), RESULT_UNREACHABLE);
  // On the cable 0xAA is just an unasked report: the second read finds the reply.
  t_->SetLinkMode(LINK_CABLE);
  EXPECT_EQ(WriteMemory(*t_, data, 4, 0), RESULT_OK);
}

TEST_F(Transport, ClosedTransportSendsNothing) {
  t_->SetOpen(false);
  uint8_t buf[512] = {};
  uint8_t info[kInfoBlockSize];
  EXPECT_EQ(ConfigBegin(*t_), RESULT_NOT_DONE);
  EXPECT_EQ(WriteMemory(*t_, buf, 100, 0), RESULT_NOT_DONE);
  EXPECT_EQ(ReadInfo(*t_, info), RESULT_NOT_DONE);
  EXPECT_EQ(StreamLight(*t_, buf, 30), RESULT_NOT_DONE);
  EXPECT_EQ(WriteShootData(*t_, buf, 30), RESULT_NOT_DONE);
  EXPECT_EQ(ReadPower(*t_, buf, 6, 0), RESULT_NOT_DONE);
  EXPECT_FALSE(t_->IsBusy());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(cable_->Received().empty());
}

TEST_F(Transport, BlockSizeIsAtMost512) {
  EXPECT_FALSE(t_->SetBlockSize(513));
  EXPECT_EQ(t_->BlockSize(), 512);
  EXPECT_TRUE(t_->SetBlockSize(300));
  EXPECT_EQ(t_->BlockSize(), 300);
  EXPECT_TRUE(t_->SetBlockSize(512));
}

std::vector<std::pair<int, int>> LengthsAndOffsets(const std::vector<Frame>& frames) {
  std::vector<std::pair<int, int>> out;
  for (const Frame& f : frames) out.emplace_back(f[4], f[5] | f[6] << 8);
  return out;
}

TEST_F(Transport, LinkSwitchChangesTheChunkSize) {
  std::vector<uint8_t> data(100, 0x5A);
  EXPECT_EQ(t_->ChunkSize(), 56);
  EXPECT_EQ(WriteMemory(*t_, data.data(), 100, 0x200), RESULT_OK);
  EXPECT_EQ(LengthsAndOffsets(cable_->Received()), (std::vector<std::pair<int, int>>{{56, 0x200}, {44, 0x238}}));
  UseReceiver();
  EXPECT_EQ(t_->ChunkSize(), 24);
  EXPECT_EQ(WriteMemory(*t_, data.data(), 100, 0x200), RESULT_OK);
  EXPECT_EQ(LengthsAndOffsets(receiver_->Received()),
            (std::vector<std::pair<int, int>>{{24, 0x200}, {24, 0x218}, {24, 0x230}, {24, 0x248}, {4, 0x260}}));
  EXPECT_EQ(cable_->Received().size(), 2u);
  // Any mode other than the receiver's is the cable.
  t_->SetLinkMode(7);
  EXPECT_FALSE(t_->IsWireless());
  EXPECT_EQ(t_->ChunkSize(), 56);
}

TEST_F(Transport, ReadInfoInOneOrTwoFrames) {
  auto& info = cable_->Memory(CMD_READ_INFO);
  for (int i = 0; i < 34; ++i) info[i] = static_cast<uint8_t>(0xA0 + i);
  auto& rinfo = receiver_->Memory(CMD_READ_INFO);
  for (int i = 0; i < 34; ++i) rinfo[i] = static_cast<uint8_t>(0x10 + i);

  uint8_t block[kInfoBlockSize] = {};
  ASSERT_EQ(ReadInfo(*t_, block), RESULT_OK);
  EXPECT_EQ(block[0], 0xA0);
  EXPECT_EQ(block[33], 0xA0 + 33);
  EXPECT_EQ(LengthsAndOffsets(cable_->Received()), (std::vector<std::pair<int, int>>{{34, 0}}));
  EXPECT_EQ(cable_->Received()[0], F({0x04, 0x25, 0x00, 0x03, 0x22}));  // no payload; 03 + 22

  UseReceiver();
  ASSERT_EQ(ReadInfo(*t_, block), RESULT_OK);
  EXPECT_EQ(block[0], 0x10);
  EXPECT_EQ(block[33], 0x10 + 33);
  EXPECT_EQ(LengthsAndOffsets(receiver_->Received()), (std::vector<std::pair<int, int>>{{24, 0}, {10, 24}}));

  // A failure on the second frame leaves the caller's block as it was.
  receiver_->SetScript([](const Frame& req, int) {
    return std::vector<Frame>{ScriptedDevice::Reply(req, FrameOffset(req.data()) == 24 ? 0xFE : 0x00)};
  });
  uint8_t untouched[kInfoBlockSize];
  std::fill(std::begin(untouched), std::end(untouched), 0x77);
  EXPECT_EQ(ReadInfo(*t_, untouched), RESULT_STATUS_FE);
  for (uint8_t b : untouched) ASSERT_EQ(b, 0x77);
}

TEST_F(Transport, KeyTableAndKeyIndexFollowTheBlockSize) {
  ASSERT_TRUE(t_->SetBlockSize(300));
  auto& table = cable_->Memory(CMD_READ_KEY_TABLE);
  for (int i = 0; i < 300; ++i) table[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> buf(512, 0xEE);
  ASSERT_EQ(ReadKeyTable(*t_, buf.data()), RESULT_OK);
  EXPECT_EQ(cable_->Received().size(), 6u);  // 5 x 56 + 20
  EXPECT_EQ(LengthsAndOffsets(cable_->Received()).back(), std::make_pair(20, 280));
  for (int i = 0; i < 300; ++i) ASSERT_EQ(buf[i], static_cast<uint8_t>(i * 7)) << i;
  EXPECT_EQ(buf[300], 0xEE);  // nothing past the block

  UseReceiver();
  ASSERT_EQ(ReadKeyTable(*t_, buf.data()), RESULT_OK);
  EXPECT_EQ(receiver_->Received().size(), 13u);  // 12 x 24 + 12
  EXPECT_EQ(LengthsAndOffsets(receiver_->Received()).back(), std::make_pair(12, 288));

  t_->SetLinkMode(LINK_CABLE);
  cable_->ClearReceived();
  std::vector<uint8_t> index(512, 0xEE);
  ASSERT_EQ(ReadKeyIndex(*t_, index.data()), RESULT_OK);  // 300 / 3 = 100 bytes
  EXPECT_EQ(LengthsAndOffsets(cable_->Received()), (std::vector<std::pair<int, int>>{{56, 0}, {44, 56}}));
  EXPECT_EQ(cable_->Received()[0][3], CMD_READ_KEY_INDEX);
  EXPECT_EQ(index[100], 0xEE);

  // Key-table writes: bank 0 only, nothing sent for another bank.
  cable_->ClearReceived();
  EXPECT_EQ(WriteKeyTable(*t_, buf.data(), 1), RESULT_BAD_BANK);
  EXPECT_TRUE(cable_->Received().empty());
  EXPECT_EQ(WriteKeyTable(*t_, buf.data(), 0), RESULT_OK);
  EXPECT_EQ(cable_->Received().size(), 6u);
}

TEST_F(Transport, StatusFEOnTheThirdMacroFrameStopsTheTransfer) {
  cable_->SetScript([](const Frame& req, int i) {
    return std::vector<Frame>{ScriptedDevice::Reply(req, i == 2 ? 0xFE : 0x00)};
  });
  std::vector<uint8_t> image(200, 0x11);
  EXPECT_EQ(WriteMacros(*t_, image.data(), 200), RESULT_STATUS_FE);
  EXPECT_EQ(LengthsAndOffsets(cable_->Received()),
            (std::vector<std::pair<int, int>>{{56, 0}, {56, 56}, {56, 112}}));
  for (const Frame& f : cable_->Received()) EXPECT_EQ(f[3], CMD_WRITE_MACROS);
}

TEST_F(Transport, LinkStatus) {
  // On the cable: true, and nothing is sent.
  EXPECT_TRUE(LinkStatus(*t_));
  EXPECT_TRUE(cable_->Received().empty());
  UseReceiver();
  receiver_->SetScript([](const Frame& req, int) { return std::vector<Frame>{ScriptedDevice::Reply(req, 0, {0xFF})}; });
  EXPECT_TRUE(LinkStatus(*t_));
  EXPECT_EQ(receiver_->Received().back(), F({0x04, 0xAA, 0x00, 0xAA}));
  receiver_->SetScript([](const Frame& req, int) { return std::vector<Frame>{ScriptedDevice::Reply(req, 0, {0x00})}; });
  EXPECT_FALSE(LinkStatus(*t_));
  receiver_->SetScript([](const Frame& req, int) { return std::vector<Frame>{ScriptedDevice::Reply(req, 0xFE, {0xFF})}; });
  EXPECT_FALSE(LinkStatus(*t_));
  receiver_->SetScript([](const Frame&, int) { return std::vector<Frame>{}; });
  EXPECT_FALSE(LinkStatus(*t_));
}

TEST_F(Transport, SilenceEndsWithNotDoneAfterTwoWaitsAndTheTransportStaysUsable) {
  cable_->SetScript([](const Frame& req, int i) {
    return i == 0 ? std::vector<Frame>{} : std::vector<Frame>{ScriptedDevice::Reply(req)};
  });
  const auto t0 = Clock::now();
  EXPECT_EQ(ConfigBegin(*t_), RESULT_NOT_DONE);
  EXPECT_GE(MsSince(t0), 2 * 300 - 5);  // two reads of 300 ms each
  EXPECT_EQ(ConfigBegin(*t_), RESULT_OK);
}

TEST_F(Transport, AReplyInsideTheSecondWaitIsTaken) {
  // Waits of one second; the device answers 1.5 s after the request reached
  // it: after the first wait ran out, half-way through the second.
  LinkTimeouts bounds;
  bounds.cableLogged = 1000;
  auto t = std::make_unique<CCommandTransport>(bounds);
  ASSERT_TRUE(t->CableLink().Open(cable_->CommandPath(), true, true, true, false));
  t->SetLinkMode(LINK_CABLE);
  t->SetOpen(true);
  cable_->SetScript([](const Frame& req, int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return std::vector<Frame>{ScriptedDevice::Reply(req, 0, {0x5A})};
  });
  uint8_t request[64] = {0x04, 0, 0, 0x1A};
  uint8_t reply[64] = {};
  uint32_t got = 0;
  const auto t0 = Clock::now();
  EXPECT_EQ(t->Exchange(request, 64, reply, 64, &got), RESULT_OK);
  EXPECT_GE(MsSince(t0), 1500 - 5);
  EXPECT_EQ(reply[3], 0x1A);
  EXPECT_EQ(reply[8], 0x5A);
  t->Shutdown();
}

TEST_F(Transport, AnAbortEndsTheExchangeWithoutASecondWait) {
  // Long waits: only the close can end this exchange in time.
  LinkTimeouts slow;
  slow.cableLogged = 60000;
  auto t = std::make_unique<CCommandTransport>(slow);
  ASSERT_TRUE(t->CableLink().Open(cable_->CommandPath(), true, true, true, false));
  t->SetLinkMode(LINK_CABLE);
  t->SetOpen(true);
  sys::Event requestArrived;
  cable_->SetScript([&](const Frame&, int) {
    requestArrived.Set();
    return std::vector<Frame>{};
  });
  sys::Event returned;
  std::atomic<int> result{-999};
  std::thread worker([&] {
    result = ConfigBegin(*t);
    returned.Set();
  });
  ASSERT_TRUE(requestArrived.Wait(10000));
  t->Shutdown();
  EXPECT_TRUE(returned.Wait(10000)) << "the exchange still waits after the links were closed";
  worker.join();
  EXPECT_EQ(result, RESULT_NOT_DONE);
  EXPECT_FALSE(t->IsBusy());
}

TEST_F(Transport, LateReplyWithTheSameCommandIsNotTakenAsData) {
  auto& mem = cable_->Memory(CMD_READ_MEMORY);
  for (int i = 0; i < 256; ++i) mem[i] = static_cast<uint8_t>(i);
  // The first request gets no answer in time; its reply arrives with the
  // second request, ahead of that one's own reply.
  Frame first;
  cable_->SetScript([&](const Frame& req, int i) {
    if (i == 0) {
      first = req;
      return std::vector<Frame>{};
    }
    std::vector<Frame> out;
    if (i == 1) out.push_back(ScriptedDevice::Reply(first, 0, {0xDE, 0xAD}));
    out.push_back(ScriptedDevice::Reply(req, 0, {static_cast<uint8_t>(req[5]), static_cast<uint8_t>(req[5] + 1)}));
    return out;
  });
  uint8_t buf[2] = {0, 0};
  EXPECT_EQ(ReadMemory(*t_, buf, 2, 0x10), RESULT_NOT_DONE);  // silence
  EXPECT_EQ(ReadMemory(*t_, buf, 2, 0x40), RESULT_NOT_DONE);  // the late reply of offset 0x10 is refused
  EXPECT_EQ(buf[0], 0);
  // Its own reply is still queued; the next exchange skips it as unasked.
  EXPECT_EQ(ConfigEnd(*t_), RESULT_OK);
  EXPECT_EQ(ReadMemory(*t_, buf, 2, 0x20), RESULT_OK);
  EXPECT_EQ(buf[0], 0x20);
  EXPECT_EQ(buf[1], 0x21);
}

TEST_F(Transport, CutShortRepliesAreRefused) {
  cable_->SetScript([](const Frame& req, int) {
    Frame r = ScriptedDevice::Reply(req, 0, {1, 2, 3});
    r.resize(10);
    return std::vector<Frame>{r};
  });
  uint8_t buf[16] = {};
  EXPECT_EQ(ReadMemory(*t_, buf, 16, 0), RESULT_NOT_DONE);  // 10 bytes hold 2 of the 16 data bytes
  EXPECT_EQ(buf[0], 0);
  uint8_t power[6] = {};
  EXPECT_EQ(ReadPower(*t_, power, 6, 0), RESULT_NOT_DONE);
  EXPECT_EQ(ConfigBegin(*t_), RESULT_OK);  // the status byte did arrive
  cable_->SetScript([](const Frame& req, int) { return std::vector<Frame>{Frame(req.begin(), req.begin() + 5)}; });
  EXPECT_EQ(ConfigBegin(*t_), RESULT_NOT_DONE);
}

TEST_F(Transport, UnplugInTheMiddleOfATransfer) {
  cable_->SetScript([this](const Frame& req, int i) {
    if (i == 2) {
      cable_->Server().Remove();
      return std::vector<Frame>{};
    }
    return std::vector<Frame>{ScriptedDevice::Reply(req)};
  });
  std::vector<uint8_t> data(300, 1);
  const int r = WriteMemory(*t_, data.data(), 300, 0);
  EXPECT_TRUE(r == RESULT_NOT_DONE || r == RESULT_WRITE_FAILED) << r;
  EXPECT_EQ(cable_->Received().size(), 3u);
  // Later commands fail at once instead of waiting for a gone device: the
  // write ends because the link is gone, not because a time-out ran out.
  EXPECT_EQ(ConfigEnd(*t_), RESULT_WRITE_FAILED);
  EXPECT_TRUE(t_->CableLink().IsGone());
  EXPECT_EQ(t_->CableLink().LastResult(), hid::IoResult::Gone);
}

TEST_F(Transport, PowerAndColourTables) {
  auto& power = cable_->Memory(CMD_READ_POWER);
  for (int i = 0; i < 6; ++i) power[i] = static_cast<uint8_t>(0x60 + i);
  uint8_t buf[8] = {};
  ASSERT_EQ(ReadPower(*t_, buf, 6, 0), RESULT_OK);
  EXPECT_EQ(buf[0], 0x60);
  EXPECT_EQ(buf[5], 0x65);
  EXPECT_EQ(buf[6], 0);
  EXPECT_EQ(cable_->Received().back(), F({0x04, 0x20, 0x00, 0x1A, 0x06}));
  EXPECT_EQ(ReadPower(*t_, buf, 57, 0), RESULT_NOT_DONE);  // more than a frame holds

  cable_->ClearReceived();
  std::vector<uint8_t> colours(90, 0x33);
  ASSERT_EQ(WriteColorTable(*t_, colours.data(), 90, 1, kColorBankSize), RESULT_OK);
  std::vector<uint8_t> back(90, 0);
  ASSERT_EQ(ReadColorTable(*t_, back.data(), 90, 1, kColorBankSize), RESULT_OK);
  EXPECT_EQ(back, colours);
  EXPECT_EQ(LengthsAndOffsets(cable_->Received()),
            (std::vector<std::pair<int, int>>{{56, 512}, {34, 568}, {56, 512}, {34, 568}}));
}

TEST_F(Transport, ShootDataUses56ByteFramesAndNoCommandLock) {
  UseReceiver();
  std::vector<uint8_t> image(100, 0x22);
  std::lock_guard hold(t_->CommandLock());  // a configuration bracket holds it
  ASSERT_EQ(WriteShootData(*t_, image.data(), 100), RESULT_OK);
  EXPECT_EQ(LengthsAndOffsets(receiver_->Received()), (std::vector<std::pair<int, int>>{{56, 0}, {44, 56}}));
  EXPECT_EQ(receiver_->Received()[0][3], CMD_WRITE_SHOOT_DATA);
  // The light stream does not wait for the command lock either.
  ASSERT_EQ(StreamLight(*t_, image.data(), 30), RESULT_OK);
  EXPECT_EQ(LengthsAndOffsets(receiver_->Received()).back(), std::make_pair(6, 24));
}

TEST_F(Transport, LoggedExchangeWritesTheHexDumpQuietDoesNot) {
  std::vector<std::string> lines;
  std::mutex m;
  sys::SetDebugSink([&](std::string_view line) {
    std::lock_guard lock(m);
    lines.emplace_back(line);
  });
  ASSERT_EQ(ConfigBegin(*t_), RESULT_OK);
  const std::string zeros = "00 00 00 00   00 00 00 00   00 00 00 00   00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00";
  {
    std::lock_guard lock(m);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "命令");
    EXPECT_EQ(lines[1], "04 01 00 01   00 00 00 00   00 00 00 00   00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00");
    EXPECT_EQ(lines[2], zeros);
    EXPECT_EQ(lines[3], "返回");
    EXPECT_EQ(lines[4], "04 00 00 01   00 00 00 00   00 00 00 00   00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00");
    EXPECT_EQ(lines[5], zeros);
    lines.clear();
  }
  uint8_t light[24] = {};
  ASSERT_EQ(StreamLight(*t_, light, 24), RESULT_OK);
  std::lock_guard lock(m);
  EXPECT_TRUE(lines.empty());
}

TEST_F(Transport, LightFrameIsDroppedWhileAnotherExchangeRuns) {
  // The device holds its reply to 0x01 until the light stream has run, so
  // the configuration exchange is in progress throughout.
  sys::Event inside;
  sys::Event lightDone;
  cable_->SetScript([&](const Frame& req, int) {
    if (req[3] == CMD_CONFIG_BEGIN) {
      inside.Set();
      EXPECT_TRUE(lightDone.Wait(10000));
    }
    return std::vector<Frame>{ScriptedDevice::Reply(req)};
  });
  std::vector<std::string> lines;
  std::mutex m;
  sys::SetDebugSink([&](std::string_view line) {
    std::lock_guard lock(m);
    lines.emplace_back(line);
  });
  std::thread config([&] { EXPECT_EQ(ConfigBegin(*t_), RESULT_OK); });
  ASSERT_TRUE(inside.Wait(10000));
  ASSERT_TRUE(t_->IsBusy());
  uint8_t light[100] = {};
  EXPECT_EQ(StreamLight(*t_, light, 100), RESULT_OK);  // dropped whole (both reports), not queued
  lightDone.Set();
  config.join();
  for (const Frame& f : cable_->Received()) EXPECT_NE(f[3], CMD_LIGHT_STREAM);
  std::lock_guard lock(m);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "放弃灯光数据"), 1) << "one line per frame";
}

TEST_F(Transport, LightFrameBegunGoesOnToItsEndWhenAnExchangeStarts) {
  // While the first report of a light frame is out, a configuration command
  // starts on another thread and waits for the link. The frame's second
  // report then lets it go first, and goes out after it.
  sys::Event configGo;
  cable_->SetScript([&](const Frame& req, int) {
    if (req[3] == CMD_LIGHT_STREAM && FrameOffset(req.data()) == 0) {
      configGo.Set();
      // Time for the command to mark the transport busy and queue for the link.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // A slow answer keeps the transport busy while the light frame goes on.
    if (req[3] == CMD_CONFIG_BEGIN) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return std::vector<Frame>{ScriptedDevice::Reply(req)};
  });
  std::atomic<int> dropped{0};
  sys::SetDebugSink([&](std::string_view line) {
    if (line == "放弃灯光数据") ++dropped;
  });
  std::thread config([&] {
    EXPECT_TRUE(configGo.Wait(10000));
    EXPECT_EQ(ConfigBegin(*t_), RESULT_OK);
  });
  uint8_t light[100] = {};
  EXPECT_EQ(StreamLight(*t_, light, 100), RESULT_OK);
  config.join();
  EXPECT_EQ(dropped, 0);
  // command, length, offset of each report in the order the device took them
  std::vector<std::tuple<int, int, int>> got;
  for (const Frame& f : cable_->Received()) got.emplace_back(f[3], f[4], FrameOffset(f.data()));
  EXPECT_EQ(got, (std::vector<std::tuple<int, int, int>>{
                     {CMD_LIGHT_STREAM, 56, 0}, {CMD_CONFIG_BEGIN, 0, 0}, {CMD_LIGHT_STREAM, 44, 56}}));
}

TEST_F(Transport, LightAndConfigurationWritersInterleaveByWholeExchanges) {
  // A configuration writer and a light stream on two threads and one link:
  // every exchange gets its own reply, and the device sees the two streams
  // take turns frame by frame. Light frames that meet a running exchange are
  // dropped, never queued.
  cable_->SetScript([](const Frame& req, int) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    return std::vector<Frame>{ScriptedDevice::Reply(req)};
  });
  std::atomic<int> dropped{0};
  sys::SetDebugSink([&](std::string_view line) {
    if (line == "放弃灯光数据") ++dropped;
  });
  std::atomic<int> configFailures{0};
  std::thread config([&] {
    std::vector<uint8_t> block(112, 0x44);
    for (int i = 0; i < 20; ++i) {
      if (WriteMemory(*t_, block.data(), 112, static_cast<uint32_t>(i * 112)) != RESULT_OK) ++configFailures;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  int lightFailures = 0;
  uint8_t frame[56] = {};
  for (int i = 0; i < 200; ++i) {
    if (StreamLight(*t_, frame, sizeof frame) != RESULT_OK) ++lightFailures;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  config.join();
  EXPECT_EQ(configFailures, 0);
  EXPECT_EQ(lightFailures, 0);
  const auto got = cable_->Received();
  int configFrames = 0, lightFrames = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].size(), 64u);
    EXPECT_EQ(FrameChecksum(got[i].data()), got[i][1] | got[i][2] << 8);  // every frame arrived whole
    (got[i][3] == CMD_WRITE_MEMORY ? configFrames : lightFrames)++;
  }
  // How the two streams interleave depends on the scheduler; that every
  // frame was either sent whole or dropped (never queued) does not.
  EXPECT_EQ(configFrames, 40);
  EXPECT_EQ(lightFrames + dropped, 200);
  // The configuration frames stay in order.
  int expectedOffset = 0;
  for (const Frame& f : got) {
    if (f[3] != CMD_WRITE_MEMORY) continue;
    EXPECT_EQ(FrameOffset(f.data()), expectedOffset);
    expectedOffset += 56;
  }
}

TEST_F(Transport, LinkModeAndChunkSizeAlwaysBelongTogether) {
  // One thread switches links as fast as it can; readers never see the
  // receiver with cable chunks or the cable with receiver chunks.
  std::atomic<bool> stop{false};
  std::thread switcher([&] {
    for (int i = 0; !stop; ++i) t_->SetLinkMode(i % 2 ? LINK_RECEIVER : LINK_CABLE);
  });
  int mixed = 0;
  for (int i = 0; i < 200000; ++i) {
    const CCommandTransport::LinkState link = t_->CurrentLink();
    if (link.chunkSize != (link.wireless ? kReceiverChunkSize : kCableChunkSize)) ++mixed;
  }
  stop = true;
  switcher.join();
  EXPECT_EQ(mixed, 0);
  // Before any mode is set: the cable, with the receiver's 24-byte chunks.
  CCommandTransport fresh;
  EXPECT_FALSE(fresh.CurrentLink().wireless);
  EXPECT_EQ(fresh.CurrentLink().chunkSize, kReceiverChunkSize);
}

TEST_F(Transport, SingleFrameCommandsWaitForTheCommandLock) {
  std::unique_lock held(t_->CommandLock());  // a configuration bracket on another thread
  sys::Event started;
  sys::Event finished;
  std::atomic<int> result{-999};
  std::thread other([&] {
    started.Set();
    result = ConfigEnd(*t_);
    finished.Set();
  });
  ASSERT_TRUE(started.Wait(10000));
  // While the lock is held nothing reaches the device and the command does not return.
  EXPECT_FALSE(finished.Wait(300));
  EXPECT_TRUE(cable_->Received().empty());
  held.unlock();
  EXPECT_TRUE(finished.Wait(10000));
  other.join();
  EXPECT_EQ(result, RESULT_OK);
  ASSERT_EQ(cable_->Received().size(), 1u);
  EXPECT_EQ(cable_->Received()[0][3], CMD_CONFIG_END);
}

TEST_F(Transport, ReadPowerSendsNothingAboveOneFrame) {
  struct Case {
    uint32_t length;
    int result;
    size_t frames;
  };
  for (const Case& c : {Case{56, RESULT_OK, 1}, Case{57, RESULT_NOT_DONE, 0}, Case{255, RESULT_NOT_DONE, 0}}) {
    cable_->ClearReceived();
    uint8_t buf[256] = {};
    EXPECT_EQ(ReadPower(*t_, buf, c.length, 0), c.result) << c.length;
    // An exchange returns only after the device logged the request.
    EXPECT_EQ(cable_->Received().size(), c.frames) << c.length;
  }
}

// Which wait each link and exchange variant uses, against a silent device.
// The bounds are far apart so that each total (two waits) lies clearly
// below the next larger one even on a loaded machine.
struct TimeoutCase {
  int mode;
  bool logged;
  uint32_t waitMs;
};

class TransportTimeouts : public Transport, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(TransportTimeouts, ASilentDeviceIsGivenUpAfterTheBoundOfItsLinkAndVariant) {
  LinkTimeouts bounds;
  bounds.cableLogged = 100;
  bounds.cableQuiet = 300;
  bounds.receiverQuiet = 900;
  bounds.receiverLogged = 2700;
  const std::vector<uint32_t> totals = {200, 600, 1800, 5400};
  auto t = std::make_unique<CCommandTransport>(bounds);
  ASSERT_TRUE(t->CableLink().Open(cable_->CommandPath(), true, true, true, false));
  ASSERT_TRUE(t->ReceiverLink().Open(receiver_->CommandPath(), true, true, true, false));
  t->SetLinkMode(GetParam().mode);
  t->SetOpen(true);
  auto silent = [](const Frame&, int) { return std::vector<Frame>{}; };
  cable_->SetScript(silent);
  receiver_->SetScript(silent);
  // The logged variant as a configuration command sends it, the quiet one
  // as the light stream does (one frame).
  uint8_t light[24] = {};
  const auto t0 = Clock::now();
  const int r = GetParam().logged ? ConfigBegin(*t) : StreamLight(*t, light, sizeof light);
  const long long ms = MsSince(t0);
  EXPECT_EQ(r, RESULT_NOT_DONE);
  const uint32_t total = 2 * GetParam().waitMs;
  EXPECT_GE(ms, total - 5);
  const auto next = std::upper_bound(totals.begin(), totals.end(), total);
  if (next != totals.end()) EXPECT_LT(ms, *next) << "a longer bound was used";
  t->Shutdown();
}

INSTANTIATE_TEST_SUITE_P(Links, TransportTimeouts,
                         ::testing::Values(TimeoutCase{LINK_CABLE, true, 100}, TimeoutCase{LINK_CABLE, false, 300},
                                           TimeoutCase{LINK_RECEIVER, false, 900},
                                           TimeoutCase{LINK_RECEIVER, true, 2700}));

// The owner's sequence: a worker is inside an exchange with a device that
// never answers (a wait of a minute); the owner shuts the transport down,
// joins the worker and destroys the transport. Under AddressSanitizer a
// lock or field touched after the destruction would be reported.
TEST_F(Transport, DestroyingADeviceWhileAWorkerIsInAnExchange) {
  struct Device {
    std::unique_ptr<CCommandTransport> transport;
    std::thread worker;
    std::atomic<int> lastResult{-999};
    ~Device() {
      transport->Shutdown();
      worker.join();
      transport.reset();
    }
  };
  LinkTimeouts slow;
  slow.cableLogged = 60000;
  auto device = std::make_unique<Device>();
  device->transport = std::make_unique<CCommandTransport>(slow);
  CCommandTransport& t = *device->transport;
  ASSERT_TRUE(t.CableLink().Open(cable_->CommandPath(), true, true, true, false));
  t.SetLinkMode(LINK_CABLE);
  t.SetOpen(true);
  sys::Event requestArrived;
  cable_->SetScript([&](const Frame&, int) {
    requestArrived.Set();
    return std::vector<Frame>{};
  });
  device->worker = std::thread([&t, d = device.get()] {
    // A worker that keeps configuring until its transport is shut down; it
    // reads the chunk size after each exchange, as chunked commands do.
    for (;;) {
      const int r = ConfigBegin(t);
      d->lastResult = r;
      if (!t.IsOpen() || t.ChunkSize() == 0) break;
    }
  });
  ASSERT_TRUE(requestArrived.Wait(10000));
  device.reset();  // returns only after the worker left; would hang for a minute otherwise
  EXPECT_TRUE(cable_->Received().size() >= 1u);
}

using TransportDeathTest = Transport;

TEST_F(TransportDeathTest, DestroyingATransportWhoseLockIsHeldEndsTheProgram) {
  if constexpr (!sys::kCheckedBuild) GTEST_SKIP() << "the check is part of debug and sanitizer builds";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        auto t = std::make_unique<CCommandTransport>();
        std::thread holder([&] { t->CommandLock().lock(); });  // a command still in progress
        holder.join();
        t.reset();
      },
      "command transport destroyed while one of its locks is held");
}

}  // namespace
}  // namespace devlink
