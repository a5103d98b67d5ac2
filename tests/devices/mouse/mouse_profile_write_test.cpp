// The whole profile into the emulated mouse: every image built first, then
// written macros, key table, settings block, shooting patterns, stopping at
// the step that fails.

#include "devices/mouse/mouse_profile_write.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../../devsim/devsim_test_util.h"
#include "config_store/macro_library.h"
#include "device_link/command_set.h"
#include "test_env.h"

using namespace mouse;
using devsim::Region;

namespace {

class MouseProfileWriteTest : public devsim::test::SimulatorTest {
 protected:
  void SetUp() override {
    SimulatorTest::SetUp();
    folder_ = talvo::test::MakeTempDir("mouse-folder");
    defaults_ = talvo::test::MakeTempDir("mouse-defaults");
  }

  // Key 2 plays macro 0 (press and release of button 4); light mode 1 in
  // one colour; stage 1 active.
  ProfileSource Source() {
    config_store::MacroLibrary library;
    library.SetFolder(folder_);
    library.Load();
    EXPECT_EQ(library.NewMacro(), 0);
    EXPECT_TRUE(library.SaveEvents(0, {{1, 4, true, 20}, {1, 4, false, 30}}));
    ProfileSource s;
    s.folder = folder_;
    s.defaultFolder = defaults_;
    s.settings.light.selectItem = 1;
    s.settings.light.light = 3;
    s.settings.light.speed = 1;
    s.settings.light.red = 0x11;
    s.settings.light.green = 0x22;
    s.settings.light.blue = 0x33;
    s.settings.modeCodes = {5, 6};
    s.settings.activeStage = 1;
    config_store::KeyAssignmentEntry key;
    key.current.keyIndex = key.byDefault.keyIndex = 2;
    key.current.SetCode(0x700000);
    key.byDefault.SetCode(0x100400);
    s.keys = {key};
    return s;
  }

  static void WriteFile(const std::filesystem::path& path, const char* text) { std::ofstream(path) << text; }

  // Gun 0 from the user folder, gun 1 from the default folder (the user
  // folder has no file), gun 2 empty in the user folder although the default
  // has an event, gun 3 in neither.
  void WriteGuns() {
    WriteFile(folder_ / "ShootData_0.Shoot",
              R"({"Events":[{"Action":"down","Button":1,"Type":1,"Delay":10},)"
              R"({"Action":"up","Button":1,"Type":1,"Delay":0}]})");
    WriteFile(defaults_ / "ShootData_1.Shoot", R"({"Events":[{"Action":"down","Button":5,"Type":5,"Delay":40}]})");
    WriteFile(folder_ / "ShootData_2.Shoot", R"({"Events":[]})");
    WriteFile(defaults_ / "ShootData_2.Shoot", R"({"Events":[{"Action":"up","Button":9,"Type":4,"Delay":1}]})");
  }

  std::vector<uint8_t> WriteCommands() {
    std::vector<uint8_t> codes;
    for (const auto& f : Mouse().Frames()) {
      if (f.request.size() < 4) continue;
      const uint8_t c = f.request[3];
      if (c == devlink::CMD_WRITE_MEMORY || c == devlink::CMD_WRITE_KEY_TABLE || c == devlink::CMD_WRITE_MACROS ||
          c == devlink::CMD_WRITE_SHOOT_DATA) {
        if (codes.empty() || codes.back() != c) codes.push_back(c);
      }
    }
    return codes;
  }

  std::filesystem::path folder_;
  std::filesystem::path defaults_;
};

TEST_F(MouseProfileWriteTest, EveryImageIsWrittenInOrderWithTheBytesTheProfileGives) {
  WriteGuns();
  MouseMemory m(Open("mouse-cable"));
  ASSERT_TRUE(m.AttachRead());
  ASSERT_TRUE(m.ReadSettings());
  const std::vector<uint8_t> blockBefore = Mouse().Dump(Region::Memory, 0, 78);
  const ProfileBuild build = BuildProfileImages(m, Source());
  ASSERT_TRUE(build.ok()) << build.status;
  Mouse().ClearFrames();
  EXPECT_EQ(WriteProfileImages(m, build.images), ProfileStep::kNone);

  EXPECT_EQ(WriteCommands(), (std::vector<uint8_t>{devlink::CMD_WRITE_MACROS, devlink::CMD_WRITE_KEY_TABLE,
                                                   devlink::CMD_WRITE_MEMORY, devlink::CMD_WRITE_SHOOT_DATA}));
  // One list of two events: press of button 4 then 20 ms, release then 30 ms.
  const std::vector<uint8_t> macros = {0xAA, 0x55, 0x1E, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0x12, 0x00, 0x02, 0x00, 0x00, 0x00, 0x14, 0x00, 0x81, 0x04,
                                       0x1E, 0x00, 0x01, 0x04};
  EXPECT_EQ(Mouse().Dump(Region::Macros, 0, macros.size()), macros);
  // Key 2 sits in slot 8 of the emulated mouse and plays macro 0.
  const std::vector<uint8_t> table = Mouse().Dump(Region::KeyTable);
  EXPECT_EQ((std::vector<uint8_t>(table.begin() + 24, table.begin() + 27)), (std::vector<uint8_t>{0x70, 0x00, 0x00}));
  // Profile 0 active, mode 1's code 6, brightness 3, speed 1 as 4 - 1,
  // direction 0, one colour 112233; byte 12 the active stage, byte 59 set.
  const std::vector<uint8_t> block = Mouse().Dump(Region::Memory, 0, 78);
  EXPECT_EQ((std::vector<uint8_t>(block.begin(), block.begin() + 10)),
            (std::vector<uint8_t>{0x00, 0x06, 0x03, 0x03, 0x00, 0x00, 0x11, 0x22, 0x33, 0x00}));
  EXPECT_EQ(block[12], 1);
  EXPECT_EQ(block[59], 1);
  EXPECT_EQ(block[10], blockBefore[10]);
  // Four lists, three events: gun 0 a click, gun 1 the default's vertical
  // move, guns 2 and 3 empty.
  const std::vector<uint8_t> shoot = {0xAA, 0x55, 0x34, 0x00, 0x04, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      0x18, 0x00, 0x24, 0x00, 0x2C, 0x00, 0x30, 0x00,
                                      0x02, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x81, 0x01, 0x00, 0x00, 0x01, 0x01,
                                      0x01, 0x00, 0x00, 0x00, 0x28, 0x00, 0x85, 0x05,
                                      0x00, 0x00, 0x00, 0x00,
                                      0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(Mouse().Dump(Region::ShootData, 0, shoot.size()), shoot);
  EXPECT_FALSE(Mouse().ConfigOpen());
}

TEST_F(MouseProfileWriteTest, MacrosTooLongForTheMouseWriteNothing) {
  ProfileSource source = Source();
  config_store::MacroLibrary library;
  library.SetFolder(folder_);
  library.Load();
  // 600 events: 16 + 6 + 2400 bytes against 16 x 128; (2422 - 2048) / 4 + 1 too many.
  ASSERT_TRUE(library.SaveEvents(0, std::vector<config_store::MacroEvent>(600, {1, 4, true, 5})));
  MouseMemory m(Open("mouse-cable"));
  ASSERT_TRUE(m.AttachRead());
  ASSERT_TRUE(m.ReadSettings());
  const ProfileBuild build = BuildProfileImages(m, source);
  EXPECT_EQ(build.status, ProfileBuild::kMacrosTooLong);
  EXPECT_EQ(build.overflowEvents, 94);

  MouseMemory fresh(Open("mouse-cable"));
  EXPECT_EQ(BuildProfileImages(fresh, source).status, ProfileBuild::kNotAttached);
}

TEST_F(MouseProfileWriteTest, AFailedStepStopsTheWriteAndIsNamed) {
  struct Case {
    uint8_t command;
    ProfileStep step;
    const char* text;
  };
  const Case cases[] = {{devlink::CMD_WRITE_MACROS, ProfileStep::kMacros, "writing the macros"},
                        {devlink::CMD_WRITE_KEY_TABLE, ProfileStep::kKeyTable, "writing the key table"},
                        {devlink::CMD_WRITE_MEMORY, ProfileStep::kSettings, "writing the settings block"},
                        {devlink::CMD_WRITE_SHOOT_DATA, ProfileStep::kShoot, "writing the shooting patterns"}};
  const ProfileSource source = Source();
  WriteGuns();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MouseMemory m(Open("mouse-cable", 200));
    ASSERT_TRUE(m.AttachRead());
    ASSERT_TRUE(m.ReadSettings());
    const ProfileBuild build = BuildProfileImages(m, source);
    ASSERT_TRUE(build.ok());
    devsim::Fault fault;
    fault.kind = devsim::FaultKind::StatusFF;
    fault.command = c.command;
    Mouse().InjectFault(fault);
    Mouse().ClearFrames();
    EXPECT_EQ(WriteProfileImages(m, build.images), c.step);
    EXPECT_EQ(ProfileStepText(c.step), c.text);
    // Nothing after the failed step was sent.
    const std::vector<uint8_t> sent = WriteCommands();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), c.command);
    Mouse().ClearFaults();
  }
}

}  // namespace
