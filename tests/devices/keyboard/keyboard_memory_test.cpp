// The keyboard's memory operations against the emulated keyboard through the
// production HID path (the keyboard is reached through its receiver).

#include "devices/keyboard/keyboard_memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string_view>
#include <thread>

#include "../../devsim/devsim_test_util.h"
#include "devsim/factory_tables.h"
#include "device_link/command_set.h"
#include "platform/sys/debug_output.h"

using namespace keyboard;
using devsim::Region;
using devsim::test::CommandsOf;
using devsim::test::Wire;

namespace {

// Identity of the emulated receiver. It is used to open the transport and to filter the emulator's
// frame log, so exchanges from any other identity are never counted.
constexpr const char* kId = "keyboard-receiver";

// The emulator's factory functions in our form.
std::array<KeyCode, kLayoutSize> EmulatorCodes() {
  std::array<KeyCode, kLayoutSize> c{};
  const auto sim = devsim::KeyboardLayoutCodes();
  // Copies type, p1 and p2 index by index, so position i in our form is the emulator's layout
  // position i.
  for (size_t i = 0; i < c.size(); ++i) c[i] = {sim[i].type, sim[i].p1, sim[i].p2};
  return c;
}

class KeyboardMemoryTest : public devsim::test::SimulatorTest {
 protected:
  // Scans every exchange the emulator logged for kId. Tests call ClearFrames first, so only
  // traffic from the code under test is seen.
  bool HasCommand(uint8_t command) {
    for (const Wire& w : CommandsOf(Keyboard(), kId)) {
      if (w.command == command) return true;
    }
    return false;
  }
};

}  // namespace

TEST_F(KeyboardMemoryTest, AttachReadFindsEveryKeyAndItsColourSlot) {
  KeyboardMemory m(Open(kId));
  const auto codes = EmulatorCodes();
  ASSERT_EQ(m.AttachRead(codes), KeyboardMemory::AttachResult::kDone);
  // 132 slots of 3 bytes make a 396-byte key table. The macro capacity is 32 × 128 = 4096.
  EXPECT_EQ(m.SlotCount(), 132);
  EXPECT_EQ(m.MacroCapacity(), 32 * 128);
  EXPECT_TRUE(IsComplete(m.FoundSlots(), codes));
  const std::vector<uint8_t> table = Keyboard().Dump(Region::KeyTable);
  const std::vector<uint8_t> index = Keyboard().Dump(Region::KeyIndex);
  // every key's slot holds its factory code; its colour slot is the key index byte
  const SlotMap colours = ColourSlots(m.FoundSlots(), m.KeyIndex(), m.SlotCount());
  for (int j = 0; j < kKeyCount; ++j) {
    // Positions holding kNoKeyCode have no slot to check, so they are skipped.
    if (codes[static_cast<size_t>(j)] == kNoKeyCode) continue;
    const size_t k = m.FoundSlots()[static_cast<size_t>(j)];
    // The key table holds 3 bytes per slot, so slot k = 10 starts at byte 30 and its p2 sits at
    // byte 32. The middle byte is not compared here.
    EXPECT_EQ(table[3 * k], codes[static_cast<size_t>(j)].type) << j;
    EXPECT_EQ(table[3 * k + 2], codes[static_cast<size_t>(j)].p2) << j;
    EXPECT_EQ(colours[static_cast<size_t>(j)], index[k]) << j;
  }
  // AttachRead must leave the keyboard out of configuration mode after its reads.
  EXPECT_FALSE(Keyboard().ConfigOpen());
}

TEST_F(KeyboardMemoryTest, TableOverFiveHundredTwelveBytesStopsAfterTheInformationBlock) {
  // 171 slots × 3 = 513 bytes, one over the 512 the attach read accepts.
  const uint8_t slots[1] = {171};
  ASSERT_TRUE(Keyboard().Poke(Region::Info, devlink::kInfoKeySlots, slots));
  // Clearing the log here means the HasCommand checks below see only what AttachRead and
  // WriteKeyTable sent.
  Keyboard().ClearFrames();
  KeyboardMemory m(Open(kId));
  EXPECT_EQ(m.AttachRead(EmulatorCodes()), KeyboardMemory::AttachResult::kTableTooLarge);
  EXPECT_FALSE(HasCommand(devlink::CMD_READ_KEY_TABLE));
  EXPECT_FALSE(HasCommand(devlink::CMD_READ_KEY_INDEX));
  // A 513-byte write returns 0 and, as the next check shows, sends no write command.
  EXPECT_EQ(m.WriteKeyTable(std::vector<uint8_t>(513, 0)), 0);
  EXPECT_FALSE(HasCommand(devlink::CMD_WRITE_KEY_TABLE));
  EXPECT_FALSE(Keyboard().ConfigOpen());
}

TEST_F(KeyboardMemoryTest, KeyTableWrittenOnlyForTheSlotCountItWasBuiltFor) {
  KeyboardMemory m(Open(kId));
  ASSERT_EQ(m.AttachRead(EmulatorCodes()), KeyboardMemory::AttachResult::kDone);
  std::vector<uint8_t> table(m.KeyTableCopy().begin(), m.KeyTableCopy().end());
  table[0] = 0x70;
  table[1] = 0x00;
  table[2] = 0x00;
  // WriteKeyTable returns 1 once the table is on the keyboard, and the dump matches byte for byte.
  ASSERT_EQ(m.WriteKeyTable(table), 1);
  EXPECT_EQ(Keyboard().Dump(Region::KeyTable), table);

  // the keyboard now reports another slot count: nothing is written
  const uint8_t slots[1] = {131};
  ASSERT_TRUE(Keyboard().Poke(Region::Info, devlink::kInfoKeySlots, slots));
  Keyboard().ClearFrames();
  table[0] = 0x71;
  EXPECT_EQ(m.WriteKeyTable(table), 0);
  EXPECT_FALSE(HasCommand(devlink::CMD_WRITE_KEY_TABLE));
  EXPECT_EQ(Keyboard().Dump(Region::KeyTable)[0], 0x70);
}

TEST_F(KeyboardMemoryTest, ActiveBlockAndSettingsWrite) {
  KeyboardMemory m(Open(kId));
  const uint8_t active[1] = {2};
  // Byte 0 of memory names the active profile, here 2.
  ASSERT_TRUE(Keyboard().Poke(Region::Memory, 0, active));
  SettingsBlock block{};
  int profile = -1;
  ASSERT_TRUE(m.ReadActiveBlock(&block, &profile));
  EXPECT_EQ(profile, 2);
  // Profile 2's 28-byte block starts at 2 × 28 = 56, and ReadActiveBlock returns exactly those
  // bytes.
  const std::vector<uint8_t> stored = Keyboard().Dump(Region::Memory, 56, 28);
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.end()), stored);

  block[1] = 6;
  block[22] = 3;
  // Target 0 writes the 28 bytes at offset 0. The return value 1 means the write succeeded.
  ASSERT_EQ(m.WriteSettings(block, 0), 1);
  EXPECT_EQ(Keyboard().Dump(Region::Memory, 0, 28), std::vector<uint8_t>(block.begin(), block.end()));
  EXPECT_FALSE(Keyboard().ConfigOpen());
}

TEST_F(KeyboardMemoryTest, ColourTablesPerGroup) {
  KeyboardMemory m(Open(kId));
  ASSERT_EQ(m.AttachRead(EmulatorCodes()), KeyboardMemory::AttachResult::kDone);
  std::vector<uint8_t> table(3 * 132);
  // The fill is i × 7 truncated to 8 bits, so neighbouring slots differ and a shifted or misplaced
  // table would not compare equal.
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i * 7);
  ASSERT_EQ(m.WriteColourTable(3, table), devlink::RESULT_OK);
  EXPECT_EQ(Keyboard().Dump(Region::ColorTable, 0, table.size(), 3), table);
  // Only group 3 changes; group 2 is checked to differ from what was written.
  EXPECT_NE(Keyboard().Dump(Region::ColorTable, 0, table.size(), 2), table);
  std::vector<uint8_t> back;
  ASSERT_TRUE(m.ReadColourTable(3, &back));
  EXPECT_EQ(back, table);
  // groups above 127 are not addressable and never sent
  Keyboard().ClearFrames();
  // Group 128 is refused before any report is built, so the command log stays empty.
  EXPECT_NE(m.WriteColourTable(128, table), devlink::RESULT_OK);
  EXPECT_FALSE(m.ReadColourTable(128, &back));
  EXPECT_TRUE(CommandsOf(Keyboard(), kId).empty());
}

TEST_F(KeyboardMemoryTest, RefusedOrLostReadsChangeNothing) {
  struct Case {
    devsim::FaultKind kind;
    uint8_t command;
  };
  for (const Case c : {Case{devsim::FaultKind::StatusFE, devlink::CMD_READ_MEMORY},
                       Case{devsim::FaultKind::StatusFF, devlink::CMD_READ_MEMORY},
                       Case{devsim::FaultKind::StatusFE, devlink::CMD_READ_COLOR_TABLE},
                       Case{devsim::FaultKind::NoReply, devlink::CMD_READ_COLOR_TABLE}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    KeyboardMemory m(Open(kId, 150));
    ASSERT_EQ(m.AttachRead(EmulatorCodes()), KeyboardMemory::AttachResult::kDone);
    devsim::Fault f;
    f.kind = c.kind;
    f.command = c.command;
    f.frame = 2;
    Keyboard().InjectFault(f);
    if (c.command == devlink::CMD_READ_MEMORY) {
      SettingsBlock block{};
      // The 0x33 fill and profile 9 are sentinels. A failed read must leave both outputs as they
      // were.
      block.fill(0x33);
      int profile = 9;
      EXPECT_FALSE(m.ReadActiveBlock(&block, &profile));
      EXPECT_EQ(block[5], 0x33);
      EXPECT_EQ(profile, 9);
    } else {
      std::vector<uint8_t> out = {1, 2, 3};
      EXPECT_FALSE(m.ReadColourTable(1, &out));
      EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
    }
    // Each case gets a new KeyboardMemory, and the fault is removed so it cannot reach the next
    // case's attach.
    Keyboard().ClearFaults();
  }
}

TEST_F(KeyboardMemoryTest, StreamFrameReachesTheKeyboardAndPowerOverTheReceiver) {
  KeyboardMemory m(Open(kId));
  ASSERT_EQ(m.AttachRead(EmulatorCodes()), KeyboardMemory::AttachResult::kDone);
  std::vector<uint8_t> frame(3 * 132);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(255 - i);
  const uint32_t before = Keyboard().LightFrames();
  ASSERT_EQ(m.Stream(frame), devlink::RESULT_OK);
  // One Stream call counts as exactly one whole light frame on the keyboard. Its bytes become the
  // emulator's last stream.
  EXPECT_EQ(Keyboard().LightFrames(), before + 1);
  EXPECT_EQ(Keyboard().Dump(Region::LightStream), frame);

  EXPECT_TRUE(m.CheckLink());
  uint8_t power[kPowerReadSize] = {};
  ASSERT_TRUE(m.ReadPower(power));
  // Byte 3 of the power reply is 1 while the keyboard is awake. After Sleep, both the link check
  // and the power read fail.
  EXPECT_EQ(power[3], 1);
  Keyboard().Sleep();
  EXPECT_FALSE(m.CheckLink());
  EXPECT_FALSE(m.ReadPower(power));
}

TEST_F(KeyboardMemoryTest, StreamFramesArriveWholeOrNotAtAllBesideCommandExchanges) {
  devlink::CCommandTransport& t = Open(kId);
  KeyboardMemory m(t);
  ASSERT_EQ(m.AttachRead(EmulatorCodes()), KeyboardMemory::AttachResult::kDone);
  // 396 bytes in 24-byte reports: 16 full ones and 12 bytes in the last.
  constexpr size_t kBytes = 3 * 132, kChunks = 17;
  std::atomic<int> dropped{0};
  sys::SetDebugSink([&](std::string_view line) {
    if (line == "放弃灯光数据") ++dropped;
  });
  // A second thread keeps command exchanges going, as the power poll does
  // (a millisecond apart, so that the emulator's log keeps a whole round).
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  // Polls power every millisecond, so command exchanges keep running while frames are streamed.
  std::thread other([&] {
    uint8_t power[kPowerReadSize];
    while (!stop) {
      if (m.ReadPower(power)) ++reads;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });

  // Frame n is filled with n. Rounds of frames until both ways a frame can
  // go have been seen: dropped at its first report, and sent. (Whether a
  // power read also gets in between the reports of a frame begun is up to
  // the scheduler; the transport's own tests make it happen.)
  std::map<uint8_t, std::vector<uint16_t>> frames;  // frame -> offsets of its reports
  uint8_t n = 0;
  int offered = 0;
  const uint32_t wholeBefore = Keyboard().LightFrames();
  // Runs at most 12 rounds and stops early once a frame has been both sent and dropped. 12 × 20 =
  // 240 frames keep ++n in 1..240, so each tag is unique and never wraps.
  for (int round = 0; round < 12 && (frames.empty() || dropped == 0); ++round) {
    // Clearing the log each round makes each report be collected once, by the round that sent it.
    Keyboard().ClearFrames();
    for (int i = 0; i < 20; ++i) {
      const std::vector<uint8_t> frame(kBytes, ++n);
      EXPECT_EQ(m.Stream(frame), devlink::RESULT_OK);
      ++offered;
      // Paced unlike the reads, so that frames meet them at every phase.
      std::this_thread::sleep_for(std::chrono::microseconds(300 + 700 * (i % 3)));
    }
    // The light reports of this round in the order the keyboard took them.
    for (const devsim::FrameRecord& f : Keyboard().Frames()) {
      // Requests shorter than 8 bytes are skipped before bytes 3 and the payload are read.
      if (f.type != devsim::FrameRecord::Type::Command || f.identity != kId || f.request.size() < 8) continue;
      if (f.request[3] != devlink::CMD_LIGHT_STREAM) continue;
      // The whole frame is filled with its number, so the first payload byte identifies the frame.
      const uint8_t tag = f.request[devlink::kFramePayload];
      frames[tag].push_back(devlink::FrameOffset(f.request.data()));
    }
  }
  stop = true;
  other.join();
  sys::SetDebugSink(nullptr);

  std::vector<uint16_t> whole;
  // Offsets 0, 24, …, 384 give the 17 report offsets of one whole frame in order.
  for (uint16_t o = 0; o < kBytes; o += 24) whole.push_back(o);
  ASSERT_EQ(whole.size(), kChunks);
  // Every frame that went out must show all 17 offsets in order, with no report missing, repeated
  // or reordered.
  for (const auto& [tag, offsets] : frames) EXPECT_EQ(offsets, whole) << "frame " << int(tag);
  EXPECT_EQ(static_cast<int>(frames.size()) + dropped, offered) << "each frame either went out or was dropped";
  // The keyboard's count of whole frames must equal the number of tags seen, so no partial frame
  // was counted.
  EXPECT_EQ(Keyboard().LightFrames() - wholeBefore, frames.size());
  EXPECT_GT(reads, 0);
  EXPECT_GT(dropped, 0) << "no frame met a running exchange at its start";
  ASSERT_FALSE(frames.empty()) << "no frame went out";
  // The map is ordered by tag, and tags rise in offer order. So rbegin is the newest frame sent,
  // and it must be the one left on the keyboard.
  EXPECT_EQ(Keyboard().Dump(Region::LightStream), std::vector<uint8_t>(kBytes, frames.rbegin()->first));
}

TEST(KeyboardLayoutTable, EqualsTheEmulatedKeyboardsFactoryLayoutIndexByIndex) {
  const auto ours = LayoutCodes();
  const auto sim = devsim::KeyboardLayoutCodes();
  for (size_t i = 0; i < ours.size(); ++i) {
    // Each index is compared separately, so a failure names the exact layout index.
    EXPECT_EQ(ours[i], (KeyCode{sim[i].type, sim[i].p1, sim[i].p2})) << "layout index " << i;
  }
}

TEST(KeyboardLayoutTable, CodesWrittenOutByHand) {
  struct Case {
    int index;
    KeyCode code;
  };
  // These values are fixed literals, independent of the emulator's table. Indices 18, 104, 126 and
  // 169 all hold {0x20, 0x00, 0x00}.
  const Case cases[] = {
      {0, {0x20, 0x00, 0x29}},    // Esc
      {12, {0x20, 0x00, 0x45}},   // F12
      {16, {0xA0, 0x1B, 0x00}},   // GM
      {17, {0xA0, 0x24, 0x00}},
      {18, {0x20, 0x00, 0x00}},   // no key
      {55, {0x20, 0x00, 0x31}},   // backslash
      {62, {0x20, 0x00, 0x32}},   // K42
      {84, {0x20, 0x02, 0x00}},   // LShift
      {92, {0x20, 0x00, 0x36}},   // comma
      {104, {0x20, 0x00, 0x00}},  // no key
      {110, {0xA0, 0x01, 0x00}},  // FN
      {118, {0x20, 0x00, 0x58}},  // keypad Enter
      {120, {0xD0, 0xA2, 0x01}},  // M1
      {124, {0xD0, 0xA2, 0x05}},  // M5
      {125, {0x20, 0x80, 0x00}},  // RWin
      {126, {0x20, 0x00, 0x00}},
      {169, {0x20, 0x00, 0x00}},
  };
  for (const Case& c : cases) EXPECT_EQ(LayoutCodes()[static_cast<size_t>(c.index)], c.code) << c.index;
}
