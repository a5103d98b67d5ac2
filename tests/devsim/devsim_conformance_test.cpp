// The emulator against the program's real command transport: the attach
// reads on cable and receiver, memory writes read back, a sleeping receiver
// device, and each injected fault with the result code the transport gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <numeric>
#include <thread>

#include "device_link/command_set.h"
#include "devsim_test_util.h"

namespace devsim::test {
namespace {

using namespace devlink;

std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + 7 * i);
  return v;
}

// --- attach reads ------------------------------------------------------------

struct AttachCase {
  const char* identity;
  std::array<uint8_t, 17> infoHead;  // bytes 0..16 of the information block; the rest are zero
  bool keyIndex;
  std::vector<Wire> wire;
};

std::vector<Wire> Chunks(uint8_t command, uint32_t total, uint32_t chunk) {
  std::vector<Wire> w;
  for (uint32_t pos = 0; pos < total; pos += chunk)
    w.push_back({command, static_cast<uint8_t>(std::min(chunk, total - pos)), static_cast<uint16_t>(pos)});
  return w;
}

std::vector<Wire> Join(std::initializer_list<std::vector<Wire>> parts) {
  std::vector<Wire> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Version 0x0105, kind, slots, macro units, sensor, DPI step, lowest DPI, profiles.
constexpr std::array<uint8_t, 17> kMouseInfo = {0x05, 0x01, 0x02, 0x00, 0x00, 0x10, 0x10, 0x00, 0x00,
                                                0x25, 0x33, 0x64, 0x00, 0x00, 0xC8, 0x00, 0x05};
constexpr std::array<uint8_t, 17> kKeyboardInfo = {0x05, 0x01, 0x01, 0x00, 0x00, 0x84, 0x20, 0x00, 0x00,
                                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04};

const Wire kBegin{CMD_CONFIG_BEGIN, 0, 0};
const Wire kEnd{CMD_CONFIG_END, 0, 0};
const Wire kLink{CMD_LINK_STATUS, 0, 0};

class AttachRead : public SimulatorTest, public ::testing::WithParamInterface<AttachCase> {};

TEST_P(AttachRead, ReadsInformationKeyTableAndKeyIndex) {
  const AttachCase& c = GetParam();
  SimDevice& device = *sim_->Device(c.identity);
  CCommandTransport& t = Open(c.identity);

  ASSERT_TRUE(LinkStatus(t));
  ASSERT_EQ(ConfigBegin(t), RESULT_OK);
  uint8_t info[kInfoBlockSize];
  ASSERT_EQ(ReadInfo(t, info), RESULT_OK);
  std::array<uint8_t, kInfoBlockSize> expectedInfo{};
  std::copy(c.infoHead.begin(), c.infoHead.end(), expectedInfo.begin());
  EXPECT_EQ(std::vector<uint8_t>(info, info + kInfoBlockSize),
            std::vector<uint8_t>(expectedInfo.begin(), expectedInfo.end()));
  const uint32_t slots = info[kInfoKeySlots];
  ASSERT_TRUE(t.SetBlockSize(3 * slots));
  std::vector<uint8_t> keys(3 * slots);
  ASSERT_EQ(ReadKeyTable(t, keys.data()), RESULT_OK);
  std::vector<uint8_t> index(slots);
  if (c.keyIndex) {
    ASSERT_EQ(ReadKeyIndex(t, index.data()), RESULT_OK);
  }
  ASSERT_EQ(ConfigEnd(t), RESULT_OK);
  EXPECT_FALSE(device.ConfigOpen());

  EXPECT_EQ(CommandsOf(device, c.identity), c.wire);
  EXPECT_EQ(keys, device.Dump(Region::KeyTable));

  auto slotOf = [&](std::array<uint8_t, 3> code) {
    int found = -1, count = 0;
    for (uint32_t s = 0; s < slots; ++s) {
      if (keys[3 * s] == code[0] && keys[3 * s + 1] == code[1] && keys[3 * s + 2] == code[2]) {
        found = static_cast<int>(s);
        ++count;
      }
    }
    return count == 1 ? found : -1;
  };
  size_t used = 0;
  for (uint32_t s = 0; s < slots; ++s) used += keys[3 * s] || keys[3 * s + 1] || keys[3 * s + 2];
  if (slots == 16) {
    // The mouse's eleven factory functions, each in exactly one slot, not in key order.
    const std::array<std::array<uint8_t, 3>, 11> factory = {{{0x10, 0x01, 0x00},
                                                             {0x10, 0x02, 0x00},
                                                             {0x10, 0x04, 0x00},
                                                             {0x10, 0x10, 0x00},
                                                             {0x10, 0x08, 0x00},
                                                             {0x13, 0x01, 0x00},
                                                             {0x13, 0x02, 0x00},
                                                             {0x13, 0x03, 0x00},
                                                             {0xA0, 0x1B, 0x00},
                                                             {0x16, 0x90, 0x01},
                                                             {0x14, 0x78, 0x02}}};
    bool inKeyOrder = true;
    for (size_t k = 0; k < factory.size(); ++k) {
      const int slot = slotOf(factory[k]);
      EXPECT_GE(slot, 0) << "key " << k;
      inKeyOrder = inKeyOrder && slot == static_cast<int>(k);
    }
    EXPECT_FALSE(inKeyOrder);
    EXPECT_EQ(used, 11u);  // the five spare slots are empty
  } else {
    // A few keyboard keys by their factory codes: Esc, Q, LShift, Space, FN, GM, M5, RWin, keypad Enter.
    const std::array<std::array<uint8_t, 3>, 9> some = {{{0x20, 0x00, 0x29},
                                                         {0x20, 0x00, 0x14},
                                                         {0x20, 0x02, 0x00},
                                                         {0x20, 0x00, 0x2C},
                                                         {0xA0, 0x01, 0x00},
                                                         {0xA0, 0x1B, 0x00},
                                                         {0xD0, 0xA2, 0x05},
                                                         {0x20, 0x80, 0x00},
                                                         {0x20, 0x00, 0x58}}};
    for (const auto& code : some) EXPECT_GE(slotOf(code), 0) << int(code[0]) << "/" << int(code[2]);
    EXPECT_NE(slotOf({0x20, 0x00, 0x29}), 0);  // Esc is not where key order would put it
    EXPECT_EQ(used, 122u);  // every key of the layout, the ten spare slots empty
    // The key index: every colour position once.
    std::vector<uint8_t> sorted = index;
    std::sort(sorted.begin(), sorted.end());
    std::vector<uint8_t> all(slots);
    std::iota(all.begin(), all.end(), uint8_t{0});
    EXPECT_EQ(sorted, all);
    EXPECT_NE(index, all);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Identities, AttachRead,
    ::testing::Values(
        AttachCase{"mouse-cable", kMouseInfo, false,
                   {kBegin, {CMD_READ_INFO, 34, 0}, {CMD_READ_KEY_TABLE, 48, 0}, kEnd}},
        AttachCase{"mouse-receiver", kMouseInfo, false,
                   {kLink, kBegin, {CMD_READ_INFO, 24, 0}, {CMD_READ_INFO, 10, 24}, {CMD_READ_KEY_TABLE, 24, 0},
                    {CMD_READ_KEY_TABLE, 24, 24}, kEnd}},
        AttachCase{"keyboard-receiver", kKeyboardInfo, true,
                   Join({{kLink, kBegin, {CMD_READ_INFO, 24, 0}, {CMD_READ_INFO, 10, 24}},
                         Chunks(CMD_READ_KEY_TABLE, 396, 24), Chunks(CMD_READ_KEY_INDEX, 132, 24), {kEnd}})}),
    [](const auto& info) {
      std::string n = info.param.identity;
      std::replace(n.begin(), n.end(), '-', '_');
      return n;
    });

// --- memories -----------------------------------------------------------------

TEST_F(SimulatorTest, MouseSettingsWrittenOverTheReceiverReadBackOnTheCable) {
  CCommandTransport& receiver = Open("mouse-receiver");
  CCommandTransport& cable = Open("mouse-cable");
  const std::vector<uint8_t> block = Pattern(78, 0x31);
  ASSERT_EQ(ConfigBegin(receiver), RESULT_OK);
  ASSERT_EQ(WriteMemory(receiver, block.data(), 78, 2 * 128), RESULT_OK);
  ASSERT_EQ(ConfigEnd(receiver), RESULT_OK);
  // One device behind both identities: the cable sees what the receiver wrote.
  std::vector<uint8_t> back(78);
  ASSERT_EQ(ReadMemory(cable, back.data(), 78, 256), RESULT_OK);
  EXPECT_EQ(back, block);
  EXPECT_EQ(Mouse().Dump(Region::Memory, 255, 1), std::vector<uint8_t>{0x00});  // neighbours untouched
  EXPECT_EQ(Mouse().Dump(Region::Memory, 256 + 78, 2), (std::vector<uint8_t>{0x00, 0x00}));
  uint8_t active = 0xEE;
  ASSERT_EQ(ReadMemory(cable, &active, 1, 0), RESULT_OK);
  EXPECT_EQ(active, 0);
  EXPECT_EQ(CommandsOf(Mouse(), "mouse-receiver"),
            (std::vector<Wire>{kBegin, {CMD_WRITE_MEMORY, 24, 256}, {CMD_WRITE_MEMORY, 24, 280},
                               {CMD_WRITE_MEMORY, 24, 304}, {CMD_WRITE_MEMORY, 6, 328}, kEnd}));

  // Key table and shooting patterns keep what was written.
  ASSERT_TRUE(cable.SetBlockSize(48));
  const std::vector<uint8_t> keys = Pattern(48, 0x10);
  ASSERT_EQ(WriteKeyTable(cable, keys.data(), 0), RESULT_OK);
  std::vector<uint8_t> keysBack(48);
  ASSERT_TRUE(receiver.SetBlockSize(48));
  ASSERT_EQ(ReadKeyTable(receiver, keysBack.data()), RESULT_OK);
  EXPECT_EQ(keysBack, keys);
  const std::vector<uint8_t> shoot = Pattern(100, 0x55);
  ASSERT_EQ(WriteShootData(receiver, shoot.data(), 100), RESULT_OK);  // 56-byte frames even over the receiver
  EXPECT_EQ(Mouse().Dump(Region::ShootData, 0, 100), shoot);
}

TEST_F(SimulatorTest, PadBlocksAreWrittenAt64AndReadAt28) {
  CCommandTransport& t = Open("pad");
  const std::vector<uint8_t> block = Pattern(21, 0x02);
  ASSERT_EQ(WriteMemory(t, block.data(), 21, 1 * 64), RESULT_OK);
  std::vector<uint8_t> back(28);
  ASSERT_EQ(ReadMemory(t, back.data(), 28, 1 * 28), RESULT_OK);
  std::vector<uint8_t> expected = block;
  // Bytes 21..27 keep their factory contents.
  for (uint8_t b : {0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB}) expected.push_back(b);
  EXPECT_EQ(back, expected);
  // Block 0 is untouched, and a write past the block's 28 bytes is refused.
  EXPECT_EQ(Pad().Dump(Region::Memory, 0, 9), (std::vector<uint8_t>{0, 0, 4, 2, 0, 1, 255, 0, 0}));
  EXPECT_EQ(WriteMemory(t, block.data(), 21, 64 + 20), RESULT_STATUS_FF);
  EXPECT_EQ(ReadMemory(t, back.data(), 28, 4 * 28), RESULT_STATUS_FF);
}

TEST_F(SimulatorTest, PadAndHeadsetRefuseAWriteToAProfilePastTheirMemory) {
  for (const char* identity : {"pad", "headset"}) {
    SCOPED_TRACE(identity);
    SimDevice& device = std::string(identity) == "pad" ? Pad() : Headset();
    CCommandTransport& t = Open(identity);
    const std::vector<uint8_t> before = device.Dump(Region::Memory);
    ASSERT_EQ(before.size() % 28, 0u);
    const uint32_t profiles = static_cast<uint32_t>(before.size() / 28);
    ASSERT_GT(profiles, 0u);
    const std::vector<uint8_t> block = Pattern(28, 0x61);
    // The block of the last profile is written; the one after it does not exist.
    EXPECT_EQ(WriteMemory(t, block.data(), 28, profiles * 64), RESULT_STATUS_FF);
    EXPECT_EQ(WriteMemory(t, block.data(), 28, (profiles + 3) * 64), RESULT_STATUS_FF);
    EXPECT_EQ(device.Dump(Region::Memory), before);
    ASSERT_EQ(WriteMemory(t, block.data(), 28, (profiles - 1) * 64), RESULT_OK);
    EXPECT_EQ(device.Dump(Region::Memory, (profiles - 1) * 28, 28), block);
  }
}

TEST_F(SimulatorTest, KeyboardColourTablesMacrosAndLightStreamKeepWhatWasSent) {
  CCommandTransport& t = Open("keyboard-receiver");
  const uint32_t n = 3 * 132;
  const std::vector<uint8_t> colours = Pattern(n, 0x41);
  const std::vector<uint8_t> bank1 = Keyboard().Dump(Region::ColorTable, 0, SIZE_MAX, 1);
  ASSERT_EQ(WriteColorTable(t, colours.data(), n, 2, kColorBankSize), RESULT_OK);
  std::vector<uint8_t> back(n);
  ASSERT_EQ(ReadColorTable(t, back.data(), n, 2, kColorBankSize), RESULT_OK);
  EXPECT_EQ(back, colours);
  EXPECT_EQ(Keyboard().Dump(Region::ColorTable, 0, SIZE_MAX, 1), bank1);
  EXPECT_EQ(ReadColorTable(t, back.data(), n, 8, kColorBankSize), RESULT_STATUS_FF);  // banks 0..7

  const std::vector<uint8_t> macros = Pattern(300, 0xAA);
  ASSERT_EQ(WriteMacros(t, macros.data(), 300), RESULT_OK);
  EXPECT_EQ(Keyboard().Dump(Region::Macros, 0, 300), macros);
  const std::vector<uint8_t> tooLong(32 * 128 + 1, 1);
  EXPECT_EQ(WriteMacros(t, tooLong.data(), static_cast<uint32_t>(tooLong.size())), RESULT_STATUS_FF);

  const std::vector<uint8_t> frame = Pattern(n, 0x03);
  ASSERT_EQ(StreamLight(t, frame.data(), n), RESULT_OK);
  EXPECT_EQ(Keyboard().Dump(Region::LightStream), frame);
  EXPECT_EQ(Keyboard().LightFrames(), 1u);
}

// --- sleep ---------------------------------------------------------------------

TEST_F(SimulatorTest, SleepingDeviceIsUnreachableThroughItsReceiverOnly) {
  CCommandTransport& receiver = Open("mouse-receiver");
  CCommandTransport& cable = Open("mouse-cable");
  ASSERT_TRUE(Mouse().Sleep());
  EXPECT_FALSE(LinkStatus(receiver));
  uint8_t info[kInfoBlockSize] = {};
  EXPECT_EQ(ReadInfo(receiver, info), RESULT_UNREACHABLE);
  const std::vector<uint8_t> block = Pattern(24, 0x70);
  EXPECT_EQ(WriteMemory(receiver, block.data(), 24, 128), RESULT_UNREACHABLE);
  EXPECT_NE(Mouse().Dump(Region::Memory, 128, 24), block);
  EXPECT_EQ(ReadInfo(cable, info), RESULT_OK);  // the cable still reaches it

  ASSERT_TRUE(Mouse().Wake());
  EXPECT_TRUE(LinkStatus(receiver));
  EXPECT_EQ(WriteMemory(receiver, block.data(), 24, 128), RESULT_OK);
  EXPECT_EQ(Mouse().Dump(Region::Memory, 128, 24), block);
  EXPECT_FALSE(Pad().Sleep());  // nothing to sleep behind
}

// --- faults ----------------------------------------------------------------------

struct FaultCase {
  const char* name;
  Fault fault;
  const char* identity;
  int expected;
  size_t bytesKept;  // of the 200-byte write: how many reached the memory
};

Fault Make(FaultKind kind, uint32_t frame, int command = CMD_WRITE_MEMORY) {
  Fault f;
  f.kind = kind;
  f.frame = frame;
  f.command = command;
  return f;
}

class Faults : public SimulatorTest, public ::testing::WithParamInterface<FaultCase> {};

// A 200-byte write at 128: four frames on the cable (56, 56, 56, 32).
TEST_P(Faults, EndTheTransferWithTheTransportResult) {
  const FaultCase& c = GetParam();
  CCommandTransport& t = Open(c.identity);
  const std::vector<uint8_t> before = Mouse().Dump(Region::Memory, 128, 200);
  const std::vector<uint8_t> data = Pattern(200, 0x19);
  Mouse().InjectFault(c.fault);
  EXPECT_EQ(WriteMemory(t, data.data(), 200, 128), c.expected) << TransportResultName(c.expected);
  std::vector<uint8_t> expected(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(c.bytesKept));
  expected.insert(expected.end(), before.begin() + static_cast<std::ptrdiff_t>(c.bytesKept), before.end());
  EXPECT_EQ(Mouse().Dump(Region::Memory, 128, 200), expected);
  EXPECT_TRUE(Mouse().PendingFaults().empty());
}

Fault WrongCommandAs(uint8_t command) {
  Fault f = Make(FaultKind::WrongCommand, 1);
  f.replyCommand = command;
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Faults,
    ::testing::Values(
        // The third frame refused: the first two stay written.
        FaultCase{"status_fe", Make(FaultKind::StatusFE, 3), "mouse-cable", RESULT_STATUS_FE, 112},
        FaultCase{"status_ff", Make(FaultKind::StatusFF, 2), "mouse-cable", RESULT_STATUS_FF, 56},
        // Lost frame: the read times out.
        FaultCase{"no_reply", Make(FaultKind::NoReply, 2), "mouse-cable", RESULT_NOT_DONE, 56},
        // Carried out, but answered as another command: skipped, then the second read times out.
        FaultCase{"wrong_command", Make(FaultKind::WrongCommand, 1), "mouse-cable", RESULT_NOT_DONE, 56},
        // A receiver's 0xAA ends the exchange at once over the receiver (frame 1 of 24 bytes was carried out).
        FaultCase{"answered_aa", WrongCommandAs(0xAA), "mouse-receiver", RESULT_UNREACHABLE, 24},
        // Cut after the status byte: the write still counts as done.
        FaultCase{"short_reply_kept_status", [] { Fault f = Make(FaultKind::ShortReply, 1); f.replyLength = 8; return f; }(),
                  "mouse-cable", RESULT_OK, 200},
        // Cut before the status byte: no usable reply.
        FaultCase{"short_reply", [] { Fault f = Make(FaultKind::ShortReply, 2); f.replyLength = 5; return f; }(),
                  "mouse-cable", RESULT_NOT_DONE, 112},
        // Unplugged on the second frame: the hang-up ends the wait.
        FaultCase{"unplug", Make(FaultKind::Unplug, 2), "mouse-cable", RESULT_NOT_DONE, 56}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimulatorTest, ShortReadReplyIsRefusedByTheTransport) {
  CCommandTransport& t = Open("mouse-cable");
  Fault f = Make(FaultKind::ShortReply, 1, CMD_READ_MEMORY);
  f.replyLength = 20;  // status present, data cut
  Mouse().InjectFault(f);
  uint8_t buffer[16];
  std::fill(std::begin(buffer), std::end(buffer), 0xEE);
  EXPECT_EQ(ReadMemory(t, buffer, 16, 0), RESULT_NOT_DONE);
  EXPECT_EQ(buffer[0], 0xEE);  // nothing copied
  EXPECT_EQ(ReadMemory(t, buffer, 16, 0), RESULT_OK);
}

// The host reads twice, with the program's own 1000 ms on the cable. The
// emulator's serving thread sends the late reply before it handles the next
// request, so the order on the wire does not depend on the scheduler; each
// delay lies half a wait away from the edges of a read.
TEST_F(SimulatorTest, LateReplyInsideTheSecondReadIsTaken) {
  CCommandTransport& t = Open("mouse-cable", devlink::LinkTimeouts{}.cableLogged);
  Fault f = Make(FaultKind::LateReply, 1, CMD_READ_INFO);
  f.delayMs = 1500;  // after the first read, half-way through the second
  Mouse().InjectFault(f);
  uint8_t info[kInfoBlockSize] = {};
  EXPECT_EQ(ReadInfo(t, info), RESULT_OK);
  EXPECT_EQ(info[kInfoKeySlots], 16);
}

TEST_F(SimulatorTest, LateReplyAfterBothReadsIsSkippedByTheNextExchange) {
  CCommandTransport& t = Open("mouse-cable", devlink::LinkTimeouts{}.cableLogged);
  // The default delay: after both reads (2000 ms), half-way through the next
  // exchange's first read.
  Mouse().InjectFault(Make(FaultKind::LateReply, 1, CMD_READ_INFO));
  uint8_t info[kInfoBlockSize] = {};
  EXPECT_EQ(ReadInfo(t, info), RESULT_NOT_DONE);
  uint8_t profile = 0xEE;
  EXPECT_EQ(ReadMemory(t, &profile, 1, 0), RESULT_OK);  // the late 0x03 reply is skipped
  EXPECT_EQ(profile, 0);
  EXPECT_EQ(ReadInfo(t, info), RESULT_OK);
  EXPECT_EQ(info[kInfoKeySlots], 16);
}

TEST(SimulatorFaults, ADefaultLateReplyComesAfterBothOfTheProgramsCableReads) {
  EXPECT_GT(Fault{}.delayMs, 2 * devlink::LinkTimeouts{}.cableLogged);
}

TEST_F(SimulatorTest, UnpluggedIdentityComesBackWithTheSameMemory) {
  CCommandTransport& t = Open("mouse-cable");
  const std::vector<uint8_t> block = Pattern(10, 0x90);
  ASSERT_EQ(WriteMemory(t, block.data(), 10, 128), RESULT_OK);
  Mouse().InjectFault(Make(FaultKind::Unplug, 1, CMD_READ_MEMORY));
  uint8_t buffer[10];
  EXPECT_EQ(ReadMemory(t, buffer, 10, 128), RESULT_NOT_DONE);
  EXPECT_FALSE(Mouse().IsPlugged("mouse-cable"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "mouse-cable-if1.hid"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "mouse-cable-if0.sock"));
  EXPECT_EQ(WriteMemory(t, block.data(), 10, 128), RESULT_WRITE_FAILED);  // the link is gone
  EXPECT_TRUE(Mouse().IsPlugged("mouse-receiver"));

  std::string error;
  ASSERT_TRUE(Mouse().Plug("mouse-cable", &error)) << error;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "mouse-cable-if1.hid"));
  CCommandTransport& again = Open("mouse-cable");
  ASSERT_EQ(ReadMemory(again, buffer, 10, 128), RESULT_OK);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 10), block);
}

TEST_F(SimulatorTest, PowerReportNamesLevelStateAndLink) {
  CCommandTransport& receiver = Open("mouse-receiver");
  CCommandTransport& cable = Open("mouse-cable");
  CCommandTransport& pad = Open("pad");
  Mouse().SetBattery(42);
  Mouse().SetCharging(true);
  Pad().SetPhoneKind(2);
  uint8_t power[6];
  ASSERT_EQ(ReadPower(receiver, power, 6, 0), RESULT_OK);
  EXPECT_EQ(std::vector<uint8_t>(power, power + 6), (std::vector<uint8_t>{42, 1, 0, 1, 42, 0}));
  ASSERT_EQ(ReadPower(cable, power, 6, 0), RESULT_OK);
  EXPECT_EQ(std::vector<uint8_t>(power, power + 6), (std::vector<uint8_t>{42, 1, 0, 0, 42, 0}));
  ASSERT_EQ(ReadPower(pad, power, 6, 0), RESULT_OK);
  EXPECT_EQ(std::vector<uint8_t>(power, power + 6), (std::vector<uint8_t>{100, 0, 0, 0, 100, 2}));
}

}  // namespace
}  // namespace devsim::test
