// The keyboard object against the emulated keyboard (behind its receiver)
// through the production HID path: the attach read and the kept slot map,
// the active settings block, the settings block, key table and macro writes,
// the custom groups' colour tables, the key assignment panel's calls, power,
// event reports, and what failures leave unchanged.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include <json/writer.h>

#include "config_store/json_file_util.h"
#include "config_store/light_record_words.h"
#include "config_store/macro_library.h"
#include "device_link/command_set.h"
#include "devices/base/device_tables.h"
#include "devices/base/slot_map_store.h"
#include "devices/keyboard/tessaron_keyboard_device.h"
#include "devsim/factory_tables.h"
#include "emulated_devices.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/paths.h"
#include "platform/sys/tick.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

using config_store::KeyAssignmentEntry;
using devices::CTessaronKeyboardDevice;
using devsim::DeviceKind;
using devsim::Region;
using talvo::test::EmulatedDevices;

// Layout indices of a few keys and their factory codes.
constexpr int kEsc = 0;
constexpr int kF1 = 1;
constexpr int kF2 = 2;
constexpr int kQ = 43;

// Creates the parent folders first so that a path in a fresh temporary folder can be written.
// Binary, truncating mode leaves the file holding exactly the given text.
void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Builds the LightInfo object as JSON text. The parameters follow the panel's order, but the keys
// follow the document's, so LightInfo(3, 4, 0, 1, 9, 8, 7, 1, 1, 2) gives SelectItem 3, Light 4,
// Speed 0, Fx 1, MultiColor 1, ZZCCLedMode 2 and CustomGroup 1.
std::string LightInfo(int mode, int light, int speed, int multi, int r, int g, int b, int group = 0, int fx = 0,
                      int zzcc = 0) {
  return "{\"SelectItem\":" + std::to_string(mode) + ",\"Light\":" + std::to_string(light) +
         ",\"Speed\":" + std::to_string(speed) + ",\"Fx\":" + std::to_string(fx) +
         ",\"MultiColor\":" + std::to_string(multi) + ",\"Red\":" + std::to_string(r) +
         ",\"Green\":" + std::to_string(g) + ",\"Blue\":" + std::to_string(b) +
         ",\"ZZCCLedMode\":" + std::to_string(zzcc) + ",\"CustomGroup\":" + std::to_string(group) + "}";
}

// Repeat and RepeatDelay stay fixed at 20 and 1, and only the polling rate and the three flags
// vary. For example, System(2, 1, 0, 1) means polling 2, Key6Flag 1, WFlag 0 and WinFlag 1.
std::string System(int polling, int key6 = 0, int w = 0, int win = 0) {
  return "{\"Repeat\":20,\"RepeatDelay\":1,\"Key6Flag\":" + std::to_string(key6) +
         ",\"PollingRate\":" + std::to_string(polling) + ",\"WFlag\":" + std::to_string(w) +
         ",\"WinFlag\":" + std::to_string(win) + "}";
}

// The shipped default profile's key list with some assignments changed
// (layout index -> code).
std::string KeyList(const std::vector<std::pair<int, uint32_t>>& changed = {}) {
  // Reads keyboard.Json from the shipped data folder, so each test starts from the real default
  // key list rather than a hand-written one.
  const Json::Value defaults =
      config_store::JsonFileUtil().ParseJsonFile(devices::CTessaronUSBDevice::DefaultDataFolder() / "keyboard.Json");
  Json::Value keys = defaults["Device"][0]["KeyList"];
  // Only the Assignment field of each listed index is replaced; every other entry and field keeps
  // its shipped value.
  for (const auto& [index, code] : changed) keys[index]["Assignment"] = code;
  Json::StreamWriterBuilder b;
  // An empty indentation gives compact one-line JSON that Profile can splice into its text.
  b["indentation"] = "";
  return Json::writeString(b, keys);
}

// Produces one Device entry holding LightInfo, SystemStages and KeyList. By default it gives
// polling 3 and the shipped key list.
std::string Profile(const std::string& light, const std::string& system = System(3),
                    const std::string& keys = KeyList()) {
  return R"({"Device":[{"LightInfo":)" + light + R"(,"SystemStages":)" + system + R"(,"KeyList":)" + keys +
         R"(}],"profilename":"p","profileUUID":"p"})";
}

// Packs the three bytes in the order a key table entry holds them, with the type in bits 16-23, so
// Code(0x20, 0x00, 0x4A) is 0x20004A.
uint32_t Code(uint8_t type, uint8_t p1, uint8_t p2) { return (uint32_t{type} << 16) | (uint32_t{p1} << 8) | p2; }

// Joins the emulated receiver and keyboard with one keyboard object at a time, a profile file per
// call and a capture of debug output.
class KeyboardDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts with an empty keyboard folder (kept slot maps, macros).
    std::error_code ec;
    // Kept slot maps and macros live in this folder, so without this a test would see what an
    // earlier one left. The error code keeps a failed removal, such as a missing folder, from
    // throwing.
    fs::remove_all(sys::DeviceDataDir("keyboard"), ec);
    std::string error;
    ASSERT_TRUE(devices_.Start(talvo::test::MakeTempDir("devsim"), &error)) << error;
    // Lines are kept under debugLock_, which Logged also takes, so recording a line and searching
    // the lines never overlap.
    sys::SetDebugSink([this](std::string_view l) {
      std::lock_guard lock(debugLock_);
      debug_.emplace_back(l);
    });
  }
  void TearDown() override {
    // The keyboard object is destroyed while the emulated devices still run. The sink, which
    // captures this fixture, is removed last.
    kb_.reset();
    devices_.Stop();
    sys::SetDebugSink(nullptr);
  }

  devsim::SimDevice& Sim() { return devices_.Device(DeviceKind::Keyboard); }

  // A keyboard object on the emulated receiver with the profile document at
  // hand (not yet attached).
  CTessaronKeyboardDevice& Keyboard(const std::string& profile, bool link = true) {
    // Each call replaces and destroys the previous object, so a test that calls Keyboard twice
    // works only with the second one. The profile goes to a new temporary folder each time.
    kb_ = std::make_unique<CTessaronKeyboardDevice>();
    kb_->SetUpFromTables(devices::kClassKeyboard, QString(), nullptr,
                         EmulatedDevices::IdentityRow(talvo::test::kRowKeyboardReceiver), nullptr);
    profilePath_ = talvo::test::MakeTempDir("profile") / "p.Json";
    WriteText(profilePath_, profile);
    kb_->Profile().SetProfilePath(profilePath_);
    // With link false no transport is attached, which lets a test see what the object does without
    // a device.
    if (link) {
      EXPECT_EQ(kb_->AttachLink(devices_.Slot(talvo::test::kRowKeyboardReceiver)), devlink::RESULT_OK);
    }
    return *kb_;
  }
  // The attach, with the light thread stopped so that a test can step the
  // preview itself.
  void Attach(CTessaronKeyboardDevice& kb) {
    kb.OnAttached();
    // Stopping the thread after OnAttached leaves PreviewPass to the test, which can then pass
    // times of its own.
    kb.StopLightThread();
  }

  // Parses the file on disk on every call, so a check sees what was saved rather than what the
  // object holds.
  Json::Value Saved() { return config_store::JsonFileUtil().ParseJsonFile(profilePath_)["Device"][0]; }

  // The active block the keyboard holds: profile number P at 0, block P at 28 P.
  void PokeBlock(uint8_t profile, std::vector<uint8_t> block) {
    // Short literals are padded with zeros to the 28-byte block.
    block.resize(28, 0);
    ASSERT_TRUE(Sim().Poke(Region::Memory, size_t{profile} * 28, block));
    // The number is poked after the block, so for profile 0 the block's byte 0 cannot overwrite
    // it.
    const uint8_t number[] = {profile};
    ASSERT_TRUE(Sim().Poke(Region::Memory, 0, number));
  }

  // Block 0 active, saying what the profile says (mode codes are the mode
  // numbers in the shipped map).
  void PokeBlockFor(int mode, int light, int speed, int multi, int r, int g, int b, int group = 0) {
    // Byte 3 holds 4 minus the speed, byte 22 holds the polling rate 3 that System defaults to,
    // and byte 25 holds the group. With Fx 0 in byte 4, the block matches a LightInfo built from
    // the same arguments.
    PokeBlock(0, {0x00, static_cast<uint8_t>(mode), static_cast<uint8_t>(light), static_cast<uint8_t>(4 - speed), 0x00,
                  static_cast<uint8_t>(multi), static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                  static_cast<uint8_t>(b), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0, 0,
                  static_cast<uint8_t>(group)});
  }

  size_t CommandCount(uint8_t command) {
    size_t n = 0;
    for (const devsim::FrameRecord& f : Sim().Frames()) {
      // Counts request frames whose byte 3 holds the command; the size check skips frames too
      // short to carry one.
      if (f.type == devsim::FrameRecord::Type::Command && f.request.size() > 3 && f.request[3] == command) ++n;
    }
    return n;
  }

  // The emulator's slot of a layout index (its factory code's first slot).
  size_t EmulatorSlot(int index) {
    const std::vector<uint8_t> table = Sim().Dump(Region::KeyTable);
    const auto code = devsim::KeyboardLayoutCodes()[static_cast<size_t>(index)];
    // Entries are three bytes (type, p1, p2), and the bound stops before a partial entry. The
    // first match wins, so a code found twice gives the lower slot.
    for (size_t k = 0; k + 2 < table.size(); k += 3) {
      if (table[k] == code.type && table[k + 1] == code.p1 && table[k + 2] == code.p2) return k / 3;
    }
    // Returns 0 after recording the failure, so the test goes on instead of indexing past the
    // table.
    ADD_FAILURE() << "no slot for " << index;
    return 0;
  }

  bool Logged(const std::string& part) {
    std::lock_guard lock(debugLock_);
    // Matches a substring anywhere in any captured line.
    for (const std::string& l : debug_) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }

  EmulatedDevices devices_;
  std::unique_ptr<CTessaronKeyboardDevice> kb_;
  fs::path profilePath_;
  std::mutex debugLock_;
  std::vector<std::string> debug_;
};

// --- attach ---------------------------------------------------------------------------

TEST_F(KeyboardDeviceTest, AttachFindsEverySlotAndAdoptsTheActiveBlock) {
  // Block 1 is active: mode 5 (code 5), brightness 2, speed byte 1 (speed 3),
  // direction 1, one colour, group 2, six-key 1, W 0, Windows lock 1.
  PokeBlock(1, {0x00, 0x05, 0x02, 0x01, 0x01, 0x00, 0x10, 0x20, 0x30, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
                0x77, 0xB1, 0x02, 0x00, 0x01, 0x01, 0x02, 0xB7, 0xB8, 0x02, 0xBA, 0xBB});
  // The profile says mode 1 and polling 3 while the block on the keyboard says otherwise, so the
  // checks below show which source wins for each field.
  CTessaronKeyboardDevice& kb = Keyboard(Profile(LightInfo(1, 4, 2, 1, 255, 0, 0)));
  Attach(kb);
  // There are 132 slots. Each key's slot is the first emulator slot holding its factory code, and
  // its colour slot is the KeyIndex byte at that slot.
  EXPECT_EQ(kb.Memory().SlotCount(), 132);
  const std::vector<uint8_t> index = Sim().Dump(Region::KeyIndex);
  for (int j : {kEsc, kF1, kQ, 110, 125}) {
    SCOPED_TRACE(j);
    EXPECT_EQ(kb.Slots()[static_cast<size_t>(j)], EmulatorSlot(j));
    EXPECT_EQ(kb.ColourSlotMap()[static_cast<size_t>(j)], index[EmulatorSlot(j)]);
  }
  // Places without a key have neither.
  EXPECT_EQ(kb.Slots()[18], keyboard::kNoSlot);
  EXPECT_EQ(kb.ColourSlotMap()[140], keyboard::kNoSlot);

  // Byte 0 of memory holds 1, so block 1, at offset 28, is the one read.
  EXPECT_EQ(kb.ActiveProfileNumber(), 1);
  const config_store::LightSetting l = config_store::LightSettingFromWords(kb.GetLightInfoWords());
  EXPECT_EQ(l.selectItem, 5);
  EXPECT_EQ(l.light, 2);
  // Speed byte 1 reads back as 4 minus 1 = 3.
  EXPECT_EQ(l.speed, 3);
  EXPECT_EQ(l.fx, 1);
  EXPECT_EQ(l.multiColor, 0);
  EXPECT_EQ((std::array<int, 3>{l.red, l.green, l.blue}), (std::array<int, 3>{0x10, 0x20, 0x30}));
  EXPECT_EQ(l.customGroup, 2);
  // Key6Flag and WinFlag come from bytes 20 and 21 (both 1). The block's polling byte is 2, but
  // the profile's 3 is kept.
  EXPECT_EQ(kb.SystemStages().key6Flag, 1);
  EXPECT_EQ(kb.SystemStages().winFlag, 1);
  EXPECT_EQ(kb.SystemStages().pollingRate, 3) << "the polling rate is the profile's";
  // The block held 0x77 at byte 16, but the kept copy has it cleared.
  EXPECT_EQ(kb.BlockCopy()[16], 0) << "byte 16 is cleared";
  EXPECT_EQ(kb.PreviewStateCopy().mode, 5);
  // ... and saved.
  const Json::Value saved = Saved();
  // The adopted values are written back to the profile file, as these reads from disk show.
  EXPECT_EQ(saved["LightInfo"]["SelectItem"].asInt(), 5);
  EXPECT_EQ(saved["LightInfo"]["Speed"].asInt(), 3);
  EXPECT_EQ(saved["SystemStages"]["WinFlag"].asInt(), 1);
}

TEST_F(KeyboardDeviceTest, SlotMapKeptWhenRemappedKeysHideTheirFactoryFunction) {
  {
    CTessaronKeyboardDevice& kb = Keyboard(Profile(LightInfo(6, 4, 2, 0, 1, 2, 3)));
    // The first object attaches against the factory key table and keeps its slot map in the
    // keyboard folder, which SetUp emptied.
    ASSERT_TRUE(kb.AttachRead());
  }
  const size_t escSlot = EmulatorSlot(kEsc), f1Slot = EmulatorSlot(kF1);
  // Esc now plays F1 and F1 plays F2 on the keyboard: Esc's code is gone and
  // the first slot holding F1's code is Esc's.
  const auto codes = devsim::KeyboardLayoutCodes();
  const uint8_t f1[] = {codes[kF1].type, codes[kF1].p1, codes[kF1].p2};
  const uint8_t f2[] = {codes[kF2].type, codes[kF2].p1, codes[kF2].p2};
  // Esc's slot now holds F1's code and F1's slot holds F2's. A fresh search for F1's code would
  // therefore stop at Esc's slot, which comes first.
  ASSERT_TRUE(Sim().Poke(Region::KeyTable, 3 * escSlot, f1));
  ASSERT_TRUE(Sim().Poke(Region::KeyTable, 3 * f1Slot, f2));
  ASSERT_LT(escSlot, f1Slot);

  CTessaronKeyboardDevice& kb = Keyboard(Profile(LightInfo(6, 4, 2, 0, 1, 2, 3),
                                                 System(3), KeyList({{kEsc, Code(0x20, 0, 0x29)}})));
  // The second object uses the kept map, so each key keeps its own slot even though its factory
  // code is no longer where a search would find it.
  ASSERT_TRUE(kb.AttachRead());
  EXPECT_EQ(kb.Slots()[kEsc], escSlot);
  EXPECT_EQ(kb.Slots()[kF1], f1Slot) << "not Esc's slot, where F1's code is found first";
  // Q now sends Home: its byte lands on Q's slot and Esc's and F1's slots
  // get the profile's assignments back.
  kb.ReloadFromProfile();
  kb.SelectKey(kQ);
  KeyAssignmentEntry e;
  ASSERT_TRUE(kb.GetKeyEntry(kQ, &e));
  e.current.SetCode(Code(0x20, 0x00, 0x4A));
  ASSERT_TRUE(kb.SetKeyAssignment(e));
  const size_t q = EmulatorSlot(kQ);
  // Returns 1 on success. The whole table is written, so Esc's and F1's slots get the profile's
  // assignments back over what was poked.
  ASSERT_EQ(kb.WriteKeysFromProfile(0), 1);
  const std::vector<uint8_t> table = Sim().Dump(Region::KeyTable);
  EXPECT_EQ((std::vector<uint8_t>(table.begin() + 3 * q, table.begin() + 3 * q + 3)),
            (std::vector<uint8_t>{0x20, 0x00, 0x4A}));
  EXPECT_EQ((std::vector<uint8_t>(table.begin() + 3 * escSlot, table.begin() + 3 * escSlot + 3)),
            (std::vector<uint8_t>{0x20, 0x00, 0x29}));
  EXPECT_EQ((std::vector<uint8_t>{table[3 * f1Slot], table[3 * f1Slot + 1], table[3 * f1Slot + 2]}),
            (std::vector<uint8_t>{codes[kF1].type, codes[kF1].p1, codes[kF1].p2}));
}

TEST_F(KeyboardDeviceTest, TableOverFiveHundredTwelveBytesStopsAfterTheInformationBlock) {
  // 171 slots of three bytes need 513 bytes, one more than the 512 the table may take, so the
  // attach stops after the information block.
  const uint8_t slotCount[] = {171};
  ASSERT_TRUE(Sim().Poke(Region::Info, devlink::kInfoKeySlots, slotCount));
  CTessaronKeyboardDevice& kb = Keyboard(Profile(LightInfo(6, 4, 2, 0, 1, 2, 3)));
  Attach(kb);
  EXPECT_FALSE(kb.Memory().Attached());
  EXPECT_EQ(CommandCount(devlink::CMD_READ_KEY_TABLE), 0u);
  EXPECT_EQ(kb.Slots()[kEsc], keyboard::kNoSlot);
  Sim().ClearFrames();
  // With no key table read, the write returns -1 without sending a frame, and the reason goes to
  // the debug log.
  EXPECT_EQ(kb.WriteKeysFromProfile(0), -1);
  EXPECT_EQ(CommandCount(devlink::CMD_WRITE_KEY_TABLE), 0u);
  EXPECT_TRUE(Logged("more than its key table can hold"));
}

TEST_F(KeyboardDeviceTest, ClosedTransportDoesNothingAndReturnsZero) {
  // Without a link, every write returns 0, and neither the power read nor the link check puts a
  // frame on the wire.
  CTessaronKeyboardDevice& kb = Keyboard(Profile(LightInfo(6, 4, 2, 0, 1, 2, 3)), /*link=*/false);
  kb.OnAttached();
  kb.StopLightThread();
  Sim().ClearFrames();
  EXPECT_EQ(kb.WriteSettingsBlock(0, 0, 0, 0, 0), 0);
  EXPECT_EQ(kb.WriteKeyTable({}), 0);
  EXPECT_EQ(kb.WriteMacroImage({0}), 0);
  EXPECT_FALSE(kb.CheckLink());
  kb.ReadPowerStatus();
  EXPECT_TRUE(Sim().Frames().empty());
}

// --- the settings block ------------------------------------------------------------------

TEST_F(KeyboardDeviceTest, SettingsBlockBytesFromTheProfile) {
  // Bytes the profile does not set (0xA9-0xAF at 9-15, 0xB1 at 17, and 0xB7, 0xB8, 0xBA, 0xBB)
  // must come through the write unchanged.
  PokeBlock(0, {0x00, 0x01, 0x04, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
                0x00, 0xB1, 0x00, 0x00, 0x00, 0x00, 0x03, 0xB7, 0xB8, 0x00, 0xBA, 0xBB});
  struct Case {
    const char* what;
    std::string light;
    std::string system;
    std::vector<uint8_t> bytes1to8;
    uint8_t zzcc, w, key6, win, polling, group;
  };
  // Bytes 1-8 hold the code, brightness, 4 minus speed, Fx, multi colour, then red, green and
  // blue. The last six fields of each case land in bytes 18-22 and 25.
  const std::vector<Case> cases = {
      {"speed 0 is 4, speed 4 is 0", LightInfo(3, 4, 0, 1, 9, 8, 7, 1, 1, 2), System(2, 1, 0, 1),
       {0x03, 0x04, 0x04, 0x01, 0x01, 0x09, 0x08, 0x07}, 2, 0, 1, 1, 2, 1},
      {"modes 29 and 30 are streamed", LightInfo(29, 2, 4, 0, 1, 2, 3), System(1, 0, 1, 0),
       {0xFE, 0x02, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03}, 0, 1, 0, 0, 1, 0},
      {"mode 30", LightInfo(30, 1, 1, 0, 0, 0, 0), System(0), {0xFE, 0x01, 0x03, 0x00, 0x00, 0, 0, 0}, 0, 0, 0, 0, 0, 0},
      {"brightness and speed above 4 are 4; polling 7 is option 0", LightInfo(6, 9, 7, 0, 1, 1, 1), System(7),
       {0x06, 0x04, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01}, 0, 0, 0, 0, 0, 0},
      {"a mode outside the map writes mode 0's code", LightInfo(31, 1, 1, 0, 0, 0, 0), System(0),
       {0x00, 0x01, 0x03, 0x00, 0x00, 0, 0, 0}, 0, 0, 0, 0, 0, 0},
      {"a group not offered keeps byte 25", LightInfo(6, 1, 1, 0, 0, 0, 0, 4), System(0),
       {0x06, 0x01, 0x03, 0x00, 0x00, 0, 0, 0}, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTessaronKeyboardDevice& kb = Keyboard(Profile(c.light, c.system));
    kb.ReloadFromProfile();
    // Returns 1 when the block was written; bytes not taken from the profile come from the copy
    // read before the write.
    ASSERT_EQ(kb.WriteSettingsBlock(0, 0, 0, 0, 0), 1);
    const std::vector<uint8_t> m = Sim().Dump(Region::Memory, 0, 28);
    std::vector<uint8_t> want = {0x00};
    want.insert(want.end(), c.bytes1to8.begin(), c.bytes1to8.end());
    for (uint8_t b : {0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF}) want.push_back(b);
    // Byte 16 goes out as 0 and byte 17 keeps 0xB1, with the profile's ZZCC, flags and polling
    // following in bytes 18-22.
    want.insert(want.end(), {0x00, 0xB1, c.zzcc, c.w, c.key6, c.win, c.polling, 0xB7, 0xB8, c.group, 0xBA, 0xBB});
    EXPECT_EQ(m, want);
    // The block written becomes the next write's copy; restore the keyboard's.
    PokeBlock(0, {0x00, 0x01, 0x04, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
                  0x00, 0xB1, 0x00, 0x00, 0x00, 0x00, 0x03, 0xB7, 0xB8, 0x00, 0xBA, 0xBB});
  }
}

TEST_F(KeyboardDeviceTest, StreamedCodeReadBackKeepsTheModeAndSpeedFourReadsAsZero) {
  // 0xFE is the code of both streamed modes, 29 and 30, so it cannot tell them apart and the
  // profile's 30 stays. Speed byte 4 reads as speed 0.
  PokeBlock(0, {0x00, 0xFE, 0x03, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00});
  CTessaronKeyboardDevice& kb = Keyboard(Profile(LightInfo(30, 1, 2, 0, 5, 6, 7)));
  Attach(kb);
  const config_store::LightSetting l = config_store::LightSettingFromWords(kb.GetLightInfoWords());
  EXPECT_EQ(l.selectItem, 30);
  EXPECT_EQ(l.light, 3);
  EXPECT_EQ(l.speed, 0);
  EXPECT_EQ(l.multiColor, 1);
}

TEST_F(KeyboardDeviceTest, FailedBlockReadChangesNothing) {
  for (devsim::FaultKind kind : {devsim::FaultKind::StatusFE, devsim::FaultKind::StatusFF, devsim::FaultKind::Unplug}) {
    SCOPED_TRACE(devsim::FaultKindName(kind));
    // The block's mode code 0x0B and brightness 0 differ from the profile's 3 and 4, so any
    // adopted byte would show in the checks below.
    PokeBlock(0, {0x00, 0x0B, 0x00, 0x04, 0x00, 0x00});
    CTessaronKeyboardDevice& kb = Keyboard(Profile(LightInfo(3, 4, 2, 1, 9, 9, 9), System(2, 1, 1, 1)));
    kb.ReloadFromProfile();
    // Saving first makes the file match the loaded state, so the byte comparison below catches any
    // later write.
    kb.SaveProfile();
    const std::string before = [&] {
      std::ifstream in(profilePath_);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    devsim::Fault f;
    f.kind = kind;
    f.command = devlink::CMD_READ_MEMORY;
    f.frame = 2;  // the block itself, after the profile number
    Sim().InjectFault(f);
    // The read reports failure, and the light info, WFlag and profile file all keep the profile's
    // values.
    EXPECT_FALSE(kb.ReadActiveBlock());
    const config_store::LightSetting l = config_store::LightSettingFromWords(kb.GetLightInfoWords());
    EXPECT_EQ(l.selectItem, 3);
    EXPECT_EQ(l.light, 4);
    EXPECT_EQ(kb.SystemStages().wFlag, 1);
    std::ifstream in(profilePath_);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
    kb_.reset();
    Sim().ClearFaults();
    // The Unplug case leaves the receiver unplugged, so it is plugged back in before the next
    // pass.
    if (!Sim().IsPlugged("keyboard-receiver")) {
      ASSERT_TRUE(Sim().Plug());
    }
  }
  // A keyboard asleep behind its receiver answers 0xAA: nothing is read.
  CTessaronKeyboardDevice& kb = Keyboard(Profile(LightInfo(3, 4, 2, 1, 9, 9, 9)));
  kb.ReloadFromProfile();
  // While the keyboard sleeps, reads and AttachRead fail and the block write returns 0, the same
  // as with no link.
  ASSERT_TRUE(Sim().Sleep());
  EXPECT_FALSE(kb.ReadActiveBlock());
  EXPECT_FALSE(kb.AttachRead());
  EXPECT_EQ(config_store::LightSettingFromWords(kb.GetLightInfoWords()).selectItem, 3);
  EXPECT_EQ(kb.WriteSettingsBlock(0, 0, 0, 0, 0), 0);
  ASSERT_TRUE(Sim().Wake());
}

// --- keys and macros ---------------------------------------------------------------------

class KeyboardMacroTest : public KeyboardDeviceTest {
 protected:
  // n macros in the keyboard's folder, macro i with `events[i]` events.
  void MakeMacros(const std::vector<int>& events) {
    // The library works on the keyboard object's profile folder, so kb_ must exist before this is
    // called.
    config_store::MacroLibrary library;
    library.SetFolder(kb_->ProfileFolder());
    library.Load();
    for (size_t i = 0; i < events.size(); ++i) {
      const int m = library.NewMacro();
      ASSERT_GE(m, 0);
      std::vector<config_store::MacroEvent> list;
      // Macro i gets events[i] events with key byte 4 + i, a third field alternating true and
      // false, and a last field of 10.
      for (int e = 0; e < events[i]; ++e) list.push_back({1, static_cast<uint8_t>(4 + i), e % 2 == 0, 10});
      ASSERT_TRUE(library.SaveEvents(m, list));
    }
  }
};

TEST_F(KeyboardMacroTest, UsedMacrosAreRenumberedInTheKeyTable) {
  // Esc plays macro 5, F1 macro 2, Q macro 5 again; F2 macro 6, which is gone.
  CTessaronKeyboardDevice& kb = Keyboard(Profile(
      LightInfo(6, 4, 2, 0, 1, 2, 3), System(3),
      KeyList({{kEsc, Code(0x70, 5, 0)}, {kF1, Code(0x70, 2, 1)}, {kQ, Code(0x71, 5, 0)}, {kF2, Code(0x70, 6, 0)}})));
  // Six macros with 1, 1, 2, 1, 1 and 3 events, so with ids in creation order, macro 2 has two
  // events and macro 5 three.
  MakeMacros({1, 1, 2, 1, 1, 3});
  Attach(kb);
  // Used ids come in order of first use, Esc's 5 before F1's 2, each only once. F2's 6 is not
  // among the six macros.
  EXPECT_EQ(kb.GetUsedMacroIds(), (std::vector<int>{5, 2}));
  std::map<int, size_t> slot;
  for (int key : {kEsc, kF1, kQ, kF2}) slot[key] = EmulatorSlot(key);
  // In the table, each used id is replaced by its place in that list (5 becomes 0, 2 becomes 1)
  // while the type and last byte stay, so F1's 0x70, 2, 1 goes out as 0x70, 1, 1.
  ASSERT_EQ(kb.WriteKeysFromProfile(0), 1);
  const std::vector<uint8_t> t = Sim().Dump(Region::KeyTable);
  auto at = [&](int key) {
    const size_t k = slot[key];
    return std::vector<uint8_t>{t[3 * k], t[3 * k + 1], t[3 * k + 2]};
  };
  const auto codes = devsim::KeyboardLayoutCodes();
  EXPECT_EQ(at(kEsc), (std::vector<uint8_t>{0x70, 0, 0}));
  EXPECT_EQ(at(kF1), (std::vector<uint8_t>{0x70, 1, 1}));
  EXPECT_EQ(at(kQ), (std::vector<uint8_t>{0x71, 0, 0}));
  EXPECT_EQ(at(kF2), (std::vector<uint8_t>{codes[kF2].type, codes[kF2].p1, codes[kF2].p2})) << "macro 6 of 6";
  // The image only: the profile still says macro 6.
  EXPECT_EQ(Saved()["KeyList"][kF2]["Assignment"].asUInt(), Code(0x70, 6, 0));

  // The macro image: macro 5 (3 events) then macro 2 (2 events).
  std::vector<uint8_t> ids;
  for (int id : kb.GetUsedMacroIds()) ids.push_back(static_cast<uint8_t>(id));
  // Returns 0 when the image was written. The length read covers a 16-byte header, 6 bytes for
  // each of the two macros and 4 bytes for each of their 5 events.
  ASSERT_EQ(kb.WriteMacroImage(ids), 0);
  const std::vector<uint8_t> image = Sim().Dump(Region::Macros, 0, 16 + 6 * 2 + 4 * 5);
  EXPECT_EQ(image[0], 0xAA);
  EXPECT_EQ(image[1], 0x55);
}

TEST_F(KeyboardMacroTest, MacroNumberEqualToTheCountIsWrittenAsTheDefaultAndPrunedFromTheProfile) {
  CTessaronKeyboardDevice& kb =
      Keyboard(Profile(LightInfo(6, 4, 2, 0, 1, 2, 3), System(3), KeyList({{kF1, Code(0x70, 5, 0)}})));
  // Five macros take ids 0-4, so F1's macro 5 equals the count and has no macro behind it.
  MakeMacros({1, 1, 1, 1, 1});
  Attach(kb);
  EXPECT_TRUE(kb.GetUsedMacroIds().empty());
  ASSERT_EQ(kb.WriteKeysFromProfile(0), 1);
  const auto codes = devsim::KeyboardLayoutCodes();
  const size_t k = EmulatorSlot(kF1);
  const std::vector<uint8_t> t = Sim().Dump(Region::KeyTable, 3 * k, 3);
  // The key table gets F1's factory code, while the profile still holds the macro code until
  // PruneMacroKeys rewrites it to that factory code.
  EXPECT_EQ(t, (std::vector<uint8_t>{codes[kF1].type, codes[kF1].p1, codes[kF1].p2}));
  EXPECT_EQ(Saved()["KeyList"][kF1]["Assignment"].asUInt(), Code(0x70, 5, 0));
  kb.PruneMacroKeys();
  EXPECT_EQ(Saved()["KeyList"][kF1]["Assignment"].asUInt(), Code(codes[kF1].type, codes[kF1].p1, codes[kF1].p2));
}

TEST_F(KeyboardMacroTest, MacrosOverCapacityReportTheEventsToRemoveAndSendNothing) {
  CTessaronKeyboardDevice& kb =
      Keyboard(Profile(LightInfo(6, 4, 2, 0, 1, 2, 3), System(3), KeyList({{kF1, Code(0x70, 0, 0)}})));
  // One macro of 1100 events at 4 bytes each overflows the 4096-byte area.
  MakeMacros({1100});
  Attach(kb);
  Sim().ClearFrames();
  // 16 + 6 + 4400 = 4422 bytes in 4096: ((4422 - 4096) >> 2) + 1 = 82.
  EXPECT_EQ(kb.WriteMacroImage({0}), 82);
  // Over capacity, not a single macro frame is sent.
  EXPECT_EQ(CommandCount(devlink::CMD_WRITE_MACROS), 0u);
}

TEST_F(KeyboardMacroTest, UnplugDuringTheKeyTableLeavesTheProfileAndReportsFailure) {
  CTessaronKeyboardDevice& kb = Keyboard(Profile(LightInfo(6, 4, 2, 0, 1, 2, 3)));
  Attach(kb);
  kb.SelectKey(kQ);
  KeyAssignmentEntry e;
  ASSERT_TRUE(kb.GetKeyEntry(kQ, &e));
  e.current.SetCode(Code(0x20, 0x00, 0x4A));
  ASSERT_TRUE(kb.SetKeyAssignment(e));
  devsim::Fault f;
  f.kind = devsim::FaultKind::Unplug;
  f.command = devlink::CMD_WRITE_KEY_TABLE;
  // The unplug hits frame 3 of the key table write, partway through the table.
  f.frame = 3;
  Sim().InjectFault(f);
  EXPECT_EQ(kb.WriteKeysFromProfile(0), -1);
  // SetKeyAssignment had already saved Q's new code, and the failed write does not take it back
  // out of the profile.
  EXPECT_EQ(Saved()["KeyList"][kQ]["Assignment"].asUInt(), Code(0x20, 0x00, 0x4A));
}

TEST_F(KeyboardDeviceTest, KeyPanelWorksOnKeysOnly) {
  CTessaronKeyboardDevice& kb = Keyboard(Profile(LightInfo(6, 4, 2, 0, 1, 2, 3)));
  kb.ReloadFromProfile();
  kb.SelectKey(kQ);
  EXPECT_EQ(kb.GetSelectedKey(), kQ);
  // None of these is a key; selecting one keeps Q selected, and GetKeyEntry refuses it.
  for (int notAKey : {18, 104, 126, 169, -1, 170}) {
    SCOPED_TRACE(notAKey);
    kb.SelectKey(notAKey);
    EXPECT_EQ(kb.GetSelectedKey(), kQ);
    KeyAssignmentEntry e;
    EXPECT_FALSE(kb.GetKeyEntry(notAKey, &e));
  }
  KeyAssignmentEntry e;
  ASSERT_TRUE(kb.GetKeyEntry(kQ, &e));
  EXPECT_EQ(e.current.keyIndex, kQ);
  // A fresh entry's current function is its default one.
  EXPECT_TRUE(e.current.SameFunction(e.byDefault));
  e.current.SetCode(Code(0x20, 0x02, 0x04));
  ASSERT_TRUE(kb.SetKeyAssignment(e));
  // SetKeyAssignment puts the code both in the profile file and in the object's table.
  EXPECT_EQ(Saved()["KeyList"][kQ]["Assignment"].asUInt(), Code(0x20, 0x02, 0x04));
  EXPECT_EQ(kb.KeyAssignments()[kQ].current.Code(), Code(0x20, 0x02, 0x04));
}

// --- custom groups --------------------------------------------------------------------------

TEST_F(KeyboardDeviceTest, ModeTwentyReadsTheGroupAndASelectionIsSavedAndWrittenOnce) {
  // Block 0 is active in mode 20 with group 1. Bank 0, group 0's table, is recorded to show it is
  // never touched.
  PokeBlockFor(20, 4, 2, 0, 0x11, 0x22, 0x33, 1);
  const std::vector<uint8_t> bank0 = Sim().Dump(Region::ColorTable, 0, 3 * 132, 0);
  CTessaronKeyboardDevice& kb = Keyboard(Profile(LightInfo(20, 4, 2, 0, 0x11, 0x22, 0x33, 1)));
  // Group 1 on the keyboard: Esc's colour slot holds 1, 2, 3.
  ASSERT_TRUE(kb.AttachRead());
  const size_t escColour = kb.ColourSlotMap()[kEsc], qColour = kb.ColourSlotMap()[kQ];
  const uint8_t esc[] = {1, 2, 3};
  ASSERT_TRUE(Sim().Poke(Region::ColorTable, 3 * escColour, esc, 1));
  // The attach reads group 1's table, so the preview and the saved LightColorInfo[1] now show Esc
  // as 1, 2, 3.
  Attach(kb);
  EXPECT_EQ(kb.PreviewFrame()[kEsc].red, 1);
  EXPECT_EQ(kb.PreviewFrame()[kEsc].blue, 3);
  EXPECT_EQ(Saved()["CustomLightMode"]["LightColorInfo"][1][kEsc]["Red"].asInt(), 1);

  Sim().ClearFrames();
  // Index 150 is passed along with Esc and Q, but only Esc and Q are checked, both in group 1's
  // bank.
  const int keys[] = {kEsc, kQ, 150};
  kb.SetCustomKeyColours(keys, {0x40, 0x50, 0x60});
  const std::vector<uint8_t> bank = Sim().Dump(Region::ColorTable, 0, 3 * 132, 1);
  EXPECT_EQ((std::vector<uint8_t>{bank[3 * escColour], bank[3 * escColour + 1], bank[3 * escColour + 2]}),
            (std::vector<uint8_t>{0x40, 0x50, 0x60}));
  EXPECT_EQ((std::vector<uint8_t>{bank[3 * qColour], bank[3 * qColour + 1], bank[3 * qColour + 2]}),
            (std::vector<uint8_t>{0x40, 0x50, 0x60}));
  // One table of 396 bytes in 24-byte chunks over the receiver.
  EXPECT_EQ(CommandCount(devlink::CMD_WRITE_COLOR_TABLE), 17u);
  EXPECT_EQ(Saved()["CustomLightMode"]["LightColorInfo"][1][kQ]["Green"].asInt(), 0x50);
  EXPECT_EQ(Sim().Dump(Region::ColorTable, 0, 3 * 132, 0), bank0) << "group 0 untouched";

  // SetCustomKeyColour takes the light colour.
  kb.SetCustomKeyColour(kF1);
  const size_t f1Colour = kb.ColourSlotMap()[kF1];
  // F1 gets the light colour 0x11, 0x22, 0x33 in group 1's bank.
  EXPECT_EQ(Sim().Dump(Region::ColorTable, 3 * f1Colour, 3, 1), (std::vector<uint8_t>{0x11, 0x22, 0x33}));
}

TEST_F(KeyboardDeviceTest, GroupsNotOfferedAndOtherModesWriteNoColours) {
  // Group 5 is set on the keyboard and in the profile alike.
  PokeBlockFor(20, 4, 2, 0, 9, 9, 9, 5);
  CTessaronKeyboardDevice& kb = Keyboard(Profile(LightInfo(20, 4, 2, 0, 9, 9, 9, 5)));
  Attach(kb);
  Sim().ClearFrames();
  const int keys[] = {kEsc};
  kb.SetCustomKeyColours(keys, {1, 1, 1});  // group 5 of the 4 offered
  // Groups 4, 5 and 200 are all refused, with neither a colour read nor a write, while group 3
  // below is accepted.
  kb.SelectCustomGroup(4);
  kb.SelectCustomGroup(200);
  EXPECT_EQ(CommandCount(devlink::CMD_WRITE_COLOR_TABLE), 0u);
  EXPECT_EQ(CommandCount(devlink::CMD_READ_COLOR_TABLE), 0u);

  // Selecting group 3 writes its table in 17 chunks and saves the number both in
  // CustomLightModeGroupIndex and in LightInfo's CustomGroup.
  kb.SelectCustomGroup(3);
  EXPECT_EQ(CommandCount(devlink::CMD_WRITE_COLOR_TABLE), 17u);
  EXPECT_EQ(Saved()["CustomLightMode"]["CustomLightModeGroupIndex"].asInt(), 3);
  EXPECT_EQ(Saved()["LightInfo"]["CustomGroup"].asInt(), 3);

  PokeBlockFor(6, 4, 2, 0, 9, 9, 9, 1);
  CTessaronKeyboardDevice& other = Keyboard(Profile(LightInfo(6, 4, 2, 0, 9, 9, 9, 1)));
  Attach(other);
  Sim().ClearFrames();
  // Mode 6 is not the custom mode, so colours set in it are not written.
  other.SetCustomKeyColours(keys, {1, 1, 1});
  EXPECT_EQ(CommandCount(devlink::CMD_WRITE_COLOR_TABLE), 0u);
}

TEST_F(KeyboardDeviceTest, FailedColourReadKeepsTheProfilesColours) {
  CTessaronKeyboardDevice& kb = Keyboard(Profile(LightInfo(20, 4, 2, 0, 9, 9, 9, 2)));
  ASSERT_TRUE(kb.AttachRead());
  kb.ReloadFromProfile();
  const int keys[] = {kQ};
  // Group 2's Q colour 7, 8, 9 is set and saved first; after that, the reload's colour read fails.
  kb.SetCustomKeyColours(keys, {7, 8, 9});
  ASSERT_EQ(Saved()["CustomLightMode"]["LightColorInfo"][2][kQ]["Blue"].asInt(), 9);
  devsim::Fault f;
  f.kind = devsim::FaultKind::StatusFE;
  f.command = devlink::CMD_READ_COLOR_TABLE;
  Sim().InjectFault(f);
  kb.ReloadFromProfile();  // mode 20: reads the group again
  // The failed read leaves both the saved colour and the preview at the profile's 9.
  EXPECT_EQ(Saved()["CustomLightMode"]["LightColorInfo"][2][kQ]["Blue"].asInt(), 9);
  EXPECT_EQ(kb.PreviewFrame()[kQ].blue, 9);
}

// --- power, link and events -------------------------------------------------------------------

TEST_F(KeyboardDeviceTest, PowerOverTheReceiverAndEventReports) {
  CTessaronKeyboardDevice& kb = Keyboard(Profile(LightInfo(6, 4, 2, 0, 1, 2, 3)));
  Attach(kb);
  EXPECT_TRUE(kb.CheckLink());
  Sim().ClearFrames();
  kb.ReadPowerStatus();
  // Each ReadPowerStatus sends one power request.
  EXPECT_EQ(CommandCount(devlink::CMD_READ_POWER), 1u);
  ASSERT_TRUE(Sim().Sleep());
  // A sleeping keyboard fails the link check even though its receiver is present.
  EXPECT_FALSE(kb.CheckLink());
  ASSERT_TRUE(Sim().Wake());

  // Events come over a separate interface of the receiver, opened by its path.
  ASSERT_TRUE(kb.OpenEventLink(devices_.Slot(talvo::test::kRowKeyboardReceiverEvent).path, false));
  ASSERT_TRUE(Sim().SendEvent(0x1135));
  // EventPass returns the code it handled; this one sets the reported state to 5 and the high
  // nibble of block byte 17 to 3.
  EXPECT_EQ(kb.EventPass(2000), 0x1135);
  EXPECT_EQ(kb.ReportedState(), 5);
  EXPECT_EQ(kb.BlockCopy()[17] & 0xF0, 0x30);
  ASSERT_TRUE(Sim().SendEvent(0x404));
  EXPECT_EQ(kb.EventPass(2000), 0x404);
  // This code is counted as ignored.
  EXPECT_EQ(kb.IgnoredReports(), 1u);
  ASSERT_TRUE(Sim().SendEvent(0x402));
  EXPECT_EQ(kb.EventPass(2000), 0x402);
  // This code marks a profile change on the keyboard, and OnSyncRequest clears the mark.
  EXPECT_TRUE(kb.ProfileChangedOnKeyboard());
  kb.OnSyncRequest();
  EXPECT_FALSE(kb.ProfileChangedOnKeyboard());
}

TEST_F(KeyboardDeviceTest, AProfileSwitchWritesTheWholeProfile) {
  // The keyboard holds mode 6, but Commit writes the profile's values, not the keyboard's.
  PokeBlockFor(6, 4, 2, 0, 1, 2, 3);
  CTessaronKeyboardDevice& kb =
      Keyboard(Profile(LightInfo(3, 2, 1, 1, 9, 8, 7), System(2), KeyList({{kQ, Code(0x20, 0x00, 0x4A)}})));
  ASSERT_TRUE(kb.AttachRead());
  const size_t q = EmulatorSlot(kQ);
  ASSERT_EQ(kb.Commit(), devlink::RESULT_OK);
  // The block gets mode 3, brightness 2, 4 minus speed 1 = 3, Fx 0, multi colour 1 and 9, 8, 7.
  // Byte 22 then holds polling 2, and Q's slot the Home code from the key list.
  EXPECT_EQ(Sim().Dump(Region::Memory, 0, 9), (std::vector<uint8_t>{0x00, 0x03, 0x02, 0x03, 0x00, 0x01, 9, 8, 7}));
  EXPECT_EQ(Sim().Dump(Region::Memory, 22, 1), std::vector<uint8_t>{0x02});
  EXPECT_EQ(Sim().Dump(Region::KeyTable, 3 * q, 3), (std::vector<uint8_t>{0x20, 0x00, 0x4A}));
}

// --- light loop and stream ---------------------------------------------------------------------

TEST_F(KeyboardDeviceTest, SpeedsZeroToFourStepEvery144To16Ms) {
  CTessaronKeyboardDevice& kb = Keyboard(Profile(LightInfo(1, 4, 0, 1, 0, 0, 0)));
  Attach(kb);
  struct Case {
    int mode, speed;
    uint32_t intervalMs;
  };
  // The clock goes on from where the attach left the light loop.
  uint64_t now = sys::TickMs() + 1000;
  // Mode 1 steps every 144, 96, 64, 32 and 16 ms for speeds 0-4. Mode 2 at speed 0 is slower at
  // 208 ms, and mode 29 at speed 0 steps every 32 ms.
  for (const Case c : {Case{1, 0, 144}, Case{1, 1, 96}, Case{1, 2, 64}, Case{1, 3, 32}, Case{1, 4, 16}, Case{2, 0, 208},
                       Case{2, 3, 16}, Case{29, 0, 32}}) {
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.speed));
    kb.SetPreviewEffect(static_cast<uint8_t>(c.mode), 4, static_cast<uint8_t>(c.speed), 0, true, {});
    std::vector<uint64_t> steps;
    // The clock moves in 16 ms ticks over 1040 ms, five of the longest intervals. It is not reset
    // between cases, so each case starts where the last one stopped.
    for (const uint64_t end = now + 5 * 208; now < end; now += 16) {
      const devices::PreviewPassResult r = kb.PreviewPass(now);
      if (r.state == devices::PreviewPassResult::State::Stepped) steps.push_back(now);
      // Between steps the thread sleeps until the next one is due (mode 29
      // streams, so its thread wakes every tick).
      if (r.state == devices::PreviewPassResult::State::Stepped) {
        // waitMs is how long the thread may sleep: never past the interval, and more than the
        // interval minus one tick when the interval is longer than a tick.
        EXPECT_LE(r.waitMs, c.mode == 29 ? 16u : c.intervalMs);
        if (c.intervalMs > 16 && c.mode != 29) {
          EXPECT_GT(r.waitMs, c.intervalMs - 16);
        }
      }
    }
    // Four steps leave two gaps to check once the first gap is skipped; even 208 ms fits five
    // steps into 1040 ms.
    ASSERT_GE(steps.size(), 4u);
    // The first step after a change may come early (the count goes on).
    for (size_t i = 2; i < steps.size(); ++i) EXPECT_EQ(steps[i] - steps[i - 1], c.intervalMs);
  }
}

TEST_F(KeyboardDeviceTest, StreamOnEveryTickInModes29And30Only) {
  PokeBlockFor(6, 4, 2, 0, 1, 2, 3);
  CTessaronKeyboardDevice& kb = Keyboard(Profile(LightInfo(6, 4, 2, 0, 1, 2, 3)));
  Attach(kb);
  // Mode 6 is not streamed, so ten passes offer no frame and the emulator receives none.
  for (uint64_t now = 1000; now < 1000 + 10 * 16; now += 16) kb.PreviewPass(now);
  EXPECT_EQ(kb.StreamFramesOffered(), 0u);
  EXPECT_EQ(Sim().LightFrames(), 0u);

  config_store::LightSetting l = config_store::LightSettingFromWords(kb.GetLightInfoWords());
  l.selectItem = 29;
  const auto w29 = config_store::LightSettingToWords(l);
  kb.SetLightInfo(w29[0], w29[1], w29[2], w29[3]);
  // SyncLightState after SetLightInfo brings the preview to mode 29 before the next passes.
  kb.SyncLightState();
  for (uint64_t now = 2000; now < 2000 + 10 * 16; now += 16) kb.PreviewPass(now);
  EXPECT_EQ(kb.StreamFramesOffered(), 10u) << "one frame per 16 ms tick, though mode 29 steps every second tick";
  const uint32_t wanted = 1;
  // Frames reach the emulator through the stream worker, so the test polls for up to a second.
  for (int i = 0; i < 200 && Sim().LightFrames() < wanted; ++i) usleep(5000);
  EXPECT_GE(Sim().LightFrames(), wanted);
}

TEST_F(KeyboardDeviceTest, HostColourOfModeThirtyReachesTheKeyboardScaledByTheLevel) {
  PokeBlockFor(30, 4, 2, 0, 0, 0, 0);
  CTessaronKeyboardDevice& kb = Keyboard(Profile(LightInfo(30, 4, 2, 0, 0, 0, 0)));
  Attach(kb);
  // As the main window hands the companion's bytes to the first keyboard.
  const std::array<uint8_t, 6> bytes = {255, 1, 0, 9, 9, 9};
  // ReceiveAudioBytes is called through the base class, the way the main window reaches the
  // keyboard.
  devices::CTessaronUSBDevice& device = kb;
  device.ReceiveAudioBytes(bytes);
  const uint32_t before = Sim().LightFrames();
  const uint64_t t0 = sys::TickMs() + 1000;
  // Four passes at 16 ms ticks offer mode 30 frames carrying the host colour.
  for (uint64_t now = t0; now < t0 + 4 * 16; now += 16) kb.PreviewPass(now);
  // Waits up to a second for at least one frame past the count taken before the passes.
  for (int i = 0; i < 200 && Sim().LightFrames() < before + 1; ++i) usleep(5000);
  // The last frame sent is the newest one: every LED with a colour slot at
  // (255, 1, 0) x 255 >> 8 = FE 00 00.
  for (int i = 0; i < 200 && kb.StreamWorker().GetCounts().sent + kb.StreamWorker().GetCounts().failed <
                                 kb.StreamWorker().GetCounts().offered - kb.StreamWorker().GetCounts().replaced;
       ++i)
    usleep(5000);
  // By now every offered frame that was not replaced has been sent or has failed, so this dump
  // holds the worker's last frame.
  const std::vector<uint8_t> frame = Sim().Dump(Region::LightStream);
  // The stream region holds three bytes per colour slot, for 132 slots.
  ASSERT_EQ(frame.size(), 3u * 132);
  for (int j : {kEsc, kQ, 125}) {
    // Each LED's bytes sit at three times its colour slot.
    const size_t c = kb.ColourSlotMap()[static_cast<size_t>(j)];
    EXPECT_EQ((std::vector<uint8_t>{frame[3 * c], frame[3 * c + 1], frame[3 * c + 2]}),
              (std::vector<uint8_t>{0xFE, 0x00, 0x00}))
        << j;
  }
}

TEST_F(KeyboardDeviceTest, LightThreadStreamsUntilTheKeyboardGoes) {
  // Mode 29 at speed 4 with multi colour 1, left running on the light thread.
  PokeBlockFor(29, 4, 4, 1, 0, 0, 0);
  CTessaronKeyboardDevice& kb = Keyboard(Profile(LightInfo(29, 4, 4, 1, 0, 0, 0)));
  kb.OnAttached();
  EXPECT_TRUE(kb.IsLightThreadRunning());
  // Of the 25 levels, the first seven are given, including the largest and smallest int32 values;
  // the rest are zero.
  const std::array<int32_t, 25> levels = {2000, 1500, 1000, 500, 0, 2147483647, -2147483647 - 1};
  devices::CTessaronUSBDevice& device = kb;
  // Levels are fed every 5 ms, for up to 2 s, until five frames have arrived.
  for (int i = 0; i < 400 && Sim().LightFrames() < 5; ++i) {
    device.ReceiveAudioLevels(levels);
    usleep(5000);
  }
  // Five frames show that the thread and the worker are running when the object is destroyed
  // below.
  EXPECT_GE(Sim().LightFrames(), 5u);
  // Going away while the thread and the worker are busy.
  kb_.reset();
}

}  // namespace
