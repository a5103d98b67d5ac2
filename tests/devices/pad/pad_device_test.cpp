// The pad object against the emulated pad through the production HID path:
// the block read at attach and on a sync request, the bytes written from the
// profile, what is not written (closed link, no read yet, a mode without a
// code), a failed read and an unplug during a write, and the preview with
// the per-LED records and the custom effect list.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devices/base/device_tables.h"
#include "devices/pad/tessaron_mouse_pad_device.h"
#include "emulated_devices.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/paths.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

using devices::CTessaronMousePadDevice;
using devsim::DeviceKind;
using devsim::Region;
using effects::LedEntry;
using talvo::test::EmulatedDevices;

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The pad's modes have the codes 0x10 + n in this data folder.
std::string DefaultLight(int padModes) {
  std::string row;
  for (int n = 0; n < padModes; ++n) {
    if (n) row += ",";
    row += R"({"LightName":"light_mode_static","visible":true,"value":)" + std::to_string(0x10 + n) + "}";
  }
  return R"({"DefaultLightName":[[],[],[)" + row + R"(]],"AreaLightName":[[],[],[]]})";
}

// LightInfo, and per-LED records as "LightList" elements.
std::string Profile(const std::string& lightInfo, const std::string& lightList = "[]") {
  return R"({"Device":[{"LightInfo":)" + lightInfo + R"(,"LightList":)" + lightList + R"(}],"profilename":"p","profileUUID":"p"})";
}

std::string Light(int mode, int light, int speed, int multi, int r, int g, int b, int fx = 0) {
  return "{\"SelectItem\":" + std::to_string(mode) + ",\"Light\":" + std::to_string(light) +
         ",\"Speed\":" + std::to_string(speed) + ",\"Fx\":" + std::to_string(fx) +
         ",\"MultiColor\":" + std::to_string(multi) + ",\"Red\":" + std::to_string(r) +
         ",\"Green\":" + std::to_string(g) + ",\"Blue\":" + std::to_string(b) + "}";
}

class PadDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* data = std::getenv("TALVO_DATA_DIR");
    savedDataDir_ = data ? data : "";
    dataDir_ = talvo::test::MakeTempDir("paddata");
    WriteText(dataDir_ / "DefaultData" / "default_light.json", DefaultLight(9));
    WriteText(dataDir_ / "DefaultData" / "MousePad.Json", Profile(Light(0, 4, 2, 1, 255, 0, 0)));
    ::setenv("TALVO_DATA_DIR", dataDir_.c_str(), 1);
    std::string error;
    ASSERT_TRUE(devices_.Start(talvo::test::MakeTempDir("devsim"), &error)) << error;
    sys::SetDebugSink([this](std::string_view l) {
      std::lock_guard lock(debugLock_);
      debug_.emplace_back(l);
    });
  }
  void TearDown() override {
    pad_.reset();
    devices_.Stop();
    sys::SetDebugSink(nullptr);
    ::setenv("TALVO_DATA_DIR", savedDataDir_.c_str(), 1);
  }

  devsim::SimDevice& Sim() { return devices_.Device(DeviceKind::Pad); }

  // The pad's memory: profile number and the block of that profile.
  void PokePad(uint8_t profile, uint8_t code, uint8_t padSpeed) {
    std::vector<uint8_t> block(28, 0);
    block[0] = profile;
    block[1] = code;
    block[2] = 1;
    block[3] = padSpeed;
    block[4] = 0x01;
    for (int i = 9; i <= 20; ++i) block[static_cast<size_t>(i)] = static_cast<uint8_t>(0xA0 + (i - 9));
    ASSERT_TRUE(Sim().Poke(Region::Memory, size_t{profile} * 28, block));
    const uint8_t number[] = {profile};
    ASSERT_TRUE(Sim().Poke(Region::Memory, 0, number));
  }

  // A pad object on the emulated pad, its profile document at hand.
  CTessaronMousePadDevice& Pad(const std::string& profile) {
    pad_ = std::make_unique<CTessaronMousePadDevice>();
    pad_->SetUpFromTables(devices::kClassMousePad, QString(), nullptr, EmulatedDevices::IdentityRow(talvo::test::kRowPad),
                          nullptr);
    const fs::path path = talvo::test::MakeTempDir("profile") / "p.Json";
    WriteText(path, profile);
    pad_->ProfileData().SetProfilePath(path);
    EXPECT_EQ(pad_->AttachLink(devices_.Slot(talvo::test::kRowPad)), devlink::RESULT_OK);
    return *pad_;
  }

  std::vector<uint8_t> Memory(size_t offset, size_t length) { return Sim().Dump(Region::Memory, offset, length); }
  bool Logged(const std::string& part) {
    std::lock_guard lock(debugLock_);
    for (const std::string& l : debug_) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }
  size_t WriteFrames() {
    size_t n = 0;
    for (const devsim::FrameRecord& f : Sim().Frames()) {
      if (f.type == devsim::FrameRecord::Type::Command && f.request.size() > 3 && f.request[3] == devlink::CMD_WRITE_MEMORY) ++n;
    }
    return n;
  }

  EmulatedDevices devices_;
  std::unique_ptr<CTessaronMousePadDevice> pad_;
  fs::path dataDir_;
  std::string savedDataDir_;
  std::mutex debugLock_;
  std::vector<std::string> debug_;
};

const std::vector<uint8_t> kA0toAB = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB};

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(PadDeviceTest, AttachReadsTheBlockSoTheFirstWriteCarriesThePadsOwnBytes) {
  PokePad(2, 0x12, 2);
  CTessaronMousePadDevice& pad = Pad(Profile(Light(9, 3, 1, 0, 10, 20, 30)));
  pad.OnAttached();
  ASSERT_TRUE(pad.HasReadBlock());
  EXPECT_EQ(pad.ProfileNumber(), 2);
  ASSERT_EQ(pad.WriteSettingsBlock(0, 0, 1, 1920, 1080), devlink::RESULT_OK);
  const std::vector<uint8_t> want =
      Concat({0x02, 0x10, 0x03, 0x03, 0x01, 0x00, 0x0A, 0x14, 0x1E}, kA0toAB);
  EXPECT_EQ(Memory(0, 21), want);
  // The copy still holds mode 9: a second write sends mode 0's code again.
  Sim().ClearFrames();
  ASSERT_EQ(pad.WriteSettingsBlock(0, 0, 1, 0, 0), devlink::RESULT_OK);
  EXPECT_EQ(Memory(0, 21), want);
  EXPECT_EQ(WriteFrames(), 1u);
  // The preview keeps mode 9: the custom effect list (empty here: dark).
  EXPECT_EQ(pad.PreviewStateCopy().mode, 9);
  pad.StopLightThread();
  pad.PreviewPass(1000);
  for (const LedEntry& e : pad.PreviewFrame()) EXPECT_EQ(e, LedEntry{});
}

TEST_F(PadDeviceTest, ASyncRequestReadsTheBlockBackAndTheNextWriteSendsItsBytes) {
  PokePad(0, 0x10, 2);
  CTessaronMousePadDevice& pad = Pad(Profile(Light(1, 4, 2, 1, 0, 0, 0)));
  pad.OnAttached();
  pad.StopLightThread();
  PokePad(2, 0x13, 0x01);
  pad.OnSyncRequest();
  EXPECT_EQ(pad.ProfileNumber(), 2);
  EXPECT_EQ(pad.SettingsCopy()[1], 3) << "code 0x13 is mode 3";
  EXPECT_EQ(pad.SettingsCopy()[3], 3) << "the pad's 1 is speed 3";
  EXPECT_EQ(pad.PreviewStateCopy().speed, 3);
  EXPECT_TRUE(Logged("on-board profile 2"));
  ASSERT_EQ(pad.WriteSettingsBlock(0, 0, 1, 0, 0), devlink::RESULT_OK);
  EXPECT_EQ(Memory(0, 4), (std::vector<uint8_t>{0x02, 0x13, 0x01, 0x01}));

  // A code no mode has stays the number; a write sends mode 0's code.
  PokePad(0, 0x40, 0x02);
  pad.OnSyncRequest();
  EXPECT_EQ(pad.SettingsCopy()[1], 0x40);
  ASSERT_EQ(pad.WriteSettingsBlock(0, 0, 1, 0, 0), devlink::RESULT_OK);
  EXPECT_EQ(Memory(0, 4), (std::vector<uint8_t>{0x00, 0x10, 0x01, 0x02}));
}

TEST_F(PadDeviceTest, NothingIsWrittenWithoutALinkARealBlockOrAModeCode) {
  PokePad(0, 0x10, 2);
  CTessaronMousePadDevice& pad = Pad(Profile(Light(6, 4, 2, 0, 1, 2, 3)));
  // Before any read: the pad's own bytes are unknown.
  pad.ReloadFromProfile();
  Sim().ClearFrames();
  EXPECT_EQ(pad.WriteSettingsBlock(0, 0, 1, 0, 0), 0);
  EXPECT_TRUE(Logged("never read"));
  EXPECT_TRUE(Sim().Frames().empty());

  ASSERT_EQ(pad.ReadSettingsBlock(), devlink::RESULT_OK);
  pad.ReloadFromProfile();
  // A short mode-code list: mode 6 has no code.
  WriteText(dataDir_ / "DefaultData" / "default_light.json", DefaultLight(3));
  pad.LoadLightAndMacroNames();
  Sim().ClearFrames();
  EXPECT_EQ(pad.WriteSettingsBlock(0, 0, 1, 0, 0), 0);
  EXPECT_TRUE(Logged("has no code"));
  EXPECT_TRUE(Sim().Frames().empty());

  // The link closed.
  WriteText(dataDir_ / "DefaultData" / "default_light.json", DefaultLight(9));
  pad.LoadLightAndMacroNames();
  pad.DetachLink();
  Sim().ClearFrames();
  EXPECT_EQ(pad.WriteSettingsBlock(0, 0, 1, 0, 0), 0);
  EXPECT_TRUE(Sim().Frames().empty());
}

TEST_F(PadDeviceTest, AFailedReadKeepsTheCopyAndAnUnplugDuringAWriteEndsIt) {
  PokePad(1, 0x12, 2);
  CTessaronMousePadDevice& pad = Pad(Profile(Light(2, 4, 2, 0, 1, 2, 3)));
  ASSERT_EQ(pad.ReadSettingsBlock(), devlink::RESULT_OK);
  const pad::Block before = pad.SettingsCopy();
  PokePad(1, 0x14, 0);
  devsim::Fault refused;
  refused.kind = devsim::FaultKind::StatusFE;
  refused.command = devlink::CMD_READ_MEMORY;
  refused.frame = 2;  // the block, after the profile number
  Sim().InjectFault(refused);
  EXPECT_NE(pad.ReadSettingsBlock(), devlink::RESULT_OK);
  EXPECT_EQ(pad.SettingsCopy(), before);

  devsim::Fault unplug;
  unplug.kind = devsim::FaultKind::Unplug;
  unplug.command = devlink::CMD_WRITE_MEMORY;
  Sim().InjectFault(unplug);
  EXPECT_NE(pad.WriteSettingsBlock(0, 0, 1, 0, 0), devlink::RESULT_OK);
  pad.DetachLink();
  EXPECT_EQ(pad.WriteSettingsBlock(0, 0, 1, 0, 0), 0);
}

TEST_F(PadDeviceTest, PerLedRecordsTakeTheirLedsOverTheGlobalEffect) {
  PokePad(0, 0x10, 2);
  // Global: static (mode 3) red at level 4. LED 3: static record (40, 50, 60) at level 2;
  // LED 4: a record whose enabled flag is 0; LED 5: off.
  const std::string list =
      R"([null,null,null,{"LEDREGMode":1,"LEDBrightness":2,"LEDSpeed":0,"LEDMultiColor":0,"red":40,"green":50,"blue":60},
      null,{"LEDREGMode":4,"LEDBrightness":4,"LEDSpeed":0,"LEDMultiColor":0,"red":1,"green":1,"blue":1},
      null,null,null,null,null,null,null,null,null])";
  CTessaronMousePadDevice& pad = Pad(Profile(Light(3, 4, 2, 0, 255, 0, 0), list));
  pad.ReloadFromProfile();
  pad.PreviewPass(1000);
  const std::vector<LedEntry> frame = pad.PreviewFrame();
  ASSERT_EQ(frame.size(), 15u);
  EXPECT_EQ(frame[3], (LedEntry{40, 50, 60, 135}));
  EXPECT_EQ(frame[4], (LedEntry{255, 0, 0, 255})) << "no record: the global effect";
  EXPECT_EQ(frame[5], (LedEntry{0, 0, 0, 0}));
  EXPECT_EQ(frame[14], (LedEntry{255, 0, 0, 255}));
}

TEST_F(PadDeviceTest, RipplesStartLitAfterAModeChange) {
  PokePad(0, 0x10, 2);
  for (int mode : {6, 7}) {
    SCOPED_TRACE(mode);
    CTessaronMousePadDevice& pad = Pad(Profile(Light(mode, 4, 4, 0, 0, 255, 0)));
    pad.ReloadFromProfile();
    bool lit = false;
    for (uint64_t t = 1000; t < 1000 + 40 * 16 && !lit; t += 16) {
      pad.PreviewPass(t);
      for (const LedEntry& e : pad.PreviewFrame()) lit = lit || e.brightness != 0;
    }
    EXPECT_TRUE(lit);
  }
}

TEST_F(PadDeviceTest, TheCustomListPlaysItsEntriesInTurn) {
  PokePad(0, 0x10, 2);
  // Custom effect 9 of the pad's row: static blue for 100 ms, then static green.
  const fs::path folder = sys::DeviceDataDir("MousePad");
  std::string row;
  for (int i = 0; i < 10; ++i) row += std::string(i ? "," : "") + R"({"LightName":"c","Guid":")" + (i == 9 ? "fx9" : "none") + "\"}";
  WriteText(folder / "vorne_light.config", R"({"LightInfo":[[],[],[)" + row + "]]}");
  WriteText(folder / "fx9.light",
            R"({"LEDEffectList":[{"LEDREGMode":3,"LEDBrightness":4,"LEDSpeed":4,"red":0,"green":0,"blue":255,"Time":100},
                                 {"LEDREGMode":3,"LEDBrightness":4,"LEDSpeed":4,"red":0,"green":255,"blue":0,"Time":100}]})");
  CTessaronMousePadDevice& pad = Pad(Profile(Light(9, 4, 2, 0, 0, 0, 0)));
  pad.SetLightConfigName("vorne_light");
  pad.ReloadFromProfile();
  pad.PreviewPass(1000);  // the first pass starts the clock; the list starts one tick later
  pad.PreviewPass(1016);
  EXPECT_EQ(pad.PreviewFrame()[0], (LedEntry{0, 0, 255, 255}));
  pad.PreviewPass(1066);
  EXPECT_EQ(pad.PreviewFrame()[7], (LedEntry{0, 0, 255, 255}));
  pad.PreviewPass(1116);
  EXPECT_EQ(pad.PreviewFrame()[0], (LedEntry{0, 255, 0, 255}));
  pad.PreviewPass(1216);
  EXPECT_EQ(pad.PreviewFrame()[0], (LedEntry{0, 0, 255, 255})) << "round again";
}

}  // namespace
