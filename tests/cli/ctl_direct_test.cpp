// talvo-qm640ctl opening the emulated devices itself (the program is not
// running): the commands run in-process through the production HID path,
// and once as the built program with TALVO_VIRTUAL_HID_DIR.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <json/reader.h>
#include <json/value.h>

#include "../devsim/devsim_test_util.h"
#include "cli/ctl_app.h"
#include "cli/direct_route.h"
#include "cli/profile_files.h"
#include "config_store/json_file_util.h"
#include "config_store/light_name_lists.h"
#include "config_store/device_folders.h"
#include "config_store/macro_library.h"
#include "config_store/mouse_profile_data.h"
#include "config_store/shoot_patterns.h"
#include "devices/keyboard/keyboard_layout.h"
#include "devices/mouse/mouse_images.h"
#include "platform/sys/paths.h"

using devsim::Region;

namespace {

// Outcome of one in-process run: the exit code stays -1 unless cli::Run returns, and the two
// strings hold what the command wrote to standard output and standard error.
struct Result {
  int code = -1;
  std::string out;
  std::string err;
};

// Fixture for the emulated mouse, keyboard, pad and headset from SimulatorTest, with the
// command-line tool given a DirectRoute so each command opens the devices itself instead of going
// through a running program.
class CtlDirectTest : public devsim::test::SimulatorTest {
 protected:
  void SetUp() override {
    SimulatorTest::SetUp();
    // Deleting the per-device user folders makes every test start from the default profiles, so a
    // new macro library hands out macro 0 and the mouse's profile list holds exactly one profile.
    for (const char* folder : {"mouse", "keyboard", "MousePad", "HD"}) std::filesystem::remove_all(sys::UserDataDir() / folder);
    devlink::LinkTimeouts t;
    // All four link timeouts, for cable and receiver, logged and quiet, get the same value of 300
    // before the route is built with them.
    t.cableLogged = t.receiverLogged = t.cableQuiet = t.receiverQuiet = 300;
    route_ = std::make_unique<cli::DirectRoute>(t);
  }

  // Runs the tool in the test process through cli::Run with the fixture's route and captures both
  // streams, so every test can check the exit code and the exact text without starting a child
  // process.
  Result Ctl(std::vector<std::string> args) {
    std::ostringstream out, err;
    Result r;
    r.code = cli::Run(args, out, err, route_.get());
    r.out = out.str();
    r.err = err.str();
    return r;
  }

  // Parses the tool's --json output; a parse failure is a non-fatal EXPECT that prints the
  // parser's errors and the text, and the possibly partial value is still returned.
  static Json::Value ParseJson(const std::string& text) {
    Json::Value v;
    std::istringstream in(text);
    Json::CharReaderBuilder b;
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(b, in, &v, &errors)) << errors << "\n" << text;
    return v;
  }

  // The mouse's settings block for a profile: 78 bytes starting at 128 times the profile number,
  // so Block(1) covers bytes 128 to 205.
  std::vector<uint8_t> Block(int profile = 0) { return Mouse().Dump(Region::Memory, 128 * profile, 78); }

  devsim::SimDevice& Sim(const std::string& kind) {
    // Names other than "mouse", "keyboard" and "pad" all fall through to the headset, so a
    // misspelt kind reads the headset rather than failing.
    return kind == "mouse" ? Mouse() : kind == "keyboard" ? Keyboard() : kind == "pad" ? Pad() : Headset();
  }
  // The active settings block: 28 bytes at 28 x the active profile.
  std::vector<uint8_t> ActiveBlock(devsim::SimDevice& d) {
    // Byte 0 of memory holds the active profile number, e.g. profile 2 makes the block bytes 56 to
    // 83.
    const int profile = d.Dump(Region::Memory, 0, 1)[0];
    return d.Dump(Region::Memory, 28 * profile, 28);
  }
  // The block a device's light and DPI settings live in: the mouse's first
  // profile block, the active block of the others.
  std::vector<uint8_t> SettingsBlock(const std::string& kind) { return kind == "mouse" ? Block() : ActiveBlock(Sim(kind)); }

  // Joins the arguments with a space after each one; used only as the SCOPED_TRACE label of a
  // table case.
  static std::string Line(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& a : args) line += a + " ";
    return line;
  }

  // Created again in every SetUp, after the simulator is ready, and shared by all Ctl calls of one
  // test.
  std::unique_ptr<cli::DirectRoute> route_;
};

// The order matches the names Sim and SettingsBlock accept and the index order used when blocks
// are saved and compared.
const char* const kDevices[] = {"mouse", "keyboard", "pad", "headset"};

// ---- list ------------------------------------------------------------------------

TEST_F(CtlDirectTest, ListJsonShowsEveryDeviceWithItsLink) {
  // With nothing unplugged, the list shows all four devices, each on its default link.
  const Result r = Ctl({"list", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const Json::Value devices = ParseJson(r.out)["devices"];
  ASSERT_EQ(devices.size(), 4u) << r.out;
  struct Want {
    const char* kind;
    const char* usb;
    const char* link;
    int battery;  // -1: none shown
  };
  const Want want[] = {{"mouse", "320f:222e", "cable", 80},
                       {"keyboard", "320f:50a9", "receiver", 65},
                       {"pad", "320f:1004", "cable", -1},
                       {"headset", "0c76:1630", "cable", -1}};
  // Indexes are 1-based and follow the kind order of the want table; a negative battery means the
  // JSON field must be null and no power or charging fields are checked.
  for (Json::ArrayIndex i = 0; i < 4; ++i) {
    SCOPED_TRACE(want[i].kind);
    EXPECT_EQ(devices[i]["index"].asInt(), static_cast<int>(i) + 1);
    EXPECT_EQ(devices[i]["kind"].asString(), want[i].kind);
    EXPECT_EQ(devices[i]["usb"].asString(), want[i].usb);
    EXPECT_EQ(devices[i]["link"].asString(), want[i].link);
    EXPECT_EQ(devices[i]["firmware"].asString(), "0105");
    if (want[i].battery < 0) {
      EXPECT_TRUE(devices[i]["battery"].isNull());
    } else {
      EXPECT_EQ(devices[i]["battery"].asInt(), want[i].battery);
      EXPECT_EQ(devices[i]["power"].asString(), "on battery");
      EXPECT_FALSE(devices[i]["charging"].asBool());
    }
  }
  // Only the mouse entry is checked for its on-board profile number, which is reported 1-based.
  EXPECT_EQ(devices[0]["onboardProfile"].asInt(), 1);
}

TEST_F(CtlDirectTest, MouseOnlyOnItsReceiverIsListedThereAndAsleepAsNotAnswering) {
  // With its cable gone the mouse is reached only through its receiver, and charging is reported
  // even on that link.
  Mouse().Unplug("mouse-cable");
  Mouse().SetCharging(true);
  Result r = Ctl({"list", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  Json::Value mouse = ParseJson(r.out)["devices"][0];
  EXPECT_EQ(mouse["kind"].asString(), "mouse");
  EXPECT_EQ(mouse["link"].asString(), "receiver");
  EXPECT_TRUE(mouse["answering"].asBool());
  EXPECT_TRUE(mouse["charging"].asBool());

  // A sleeping mouse stays in the list but as not answering, with no battery level, and the list
  // command still succeeds.
  ASSERT_TRUE(Mouse().Sleep());
  r = Ctl({"list", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  mouse = ParseJson(r.out)["devices"][0];
  EXPECT_FALSE(mouse["answering"].asBool());
  EXPECT_TRUE(mouse["battery"].isNull());
  // Asking the sleeping mouse for its DPI is a device error, said in one line.
  r = Ctl({"dpi", "mouse"});
  // Exit code 1 marks a device error, as opposed to 2 for bad usage and 3 for a missing device.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("does not answer through its receiver"), std::string::npos) << r.err;
}

// ---- DPI -------------------------------------------------------------------------

TEST_F(CtlDirectTest, DpiStageChangesExactlyTheStageBytes) {
  // The whole 78-byte block is compared afterwards, so any stray byte the command touches outside
  // the stage fails the test.
  const std::vector<uint8_t> before = Block();
  const Result r = Ctl({"dpi", "mouse", "2", "1600", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<uint8_t> expected = before;
  // Stage 2 is the second 9-byte record from byte 14; 1600 DPI is index
  // (1600 - 200) / 100 = 14 on both axes.
  expected[25] = 0x0E;
  // Each axis is stored as two bytes, low byte first: X at 25 and 26, Y at 27 and 28, i.e. stage
  // record start 23 plus 2.
  expected[26] = 0x00;
  expected[27] = 0x0E;
  expected[28] = 0x00;
  EXPECT_EQ(Block(), expected);
  const Json::Value v = ParseJson(r.out);
  EXPECT_EQ(v["stage"]["stage"].asInt(), 2);
  EXPECT_EQ(v["stage"]["dpiX"].asInt(), 1600);
  EXPECT_EQ(v["stage"]["dpiY"].asInt(), 1600);
  // The command must close the mouse's configuration session when it is done.
  EXPECT_FALSE(Mouse().ConfigOpen());
}

TEST_F(CtlDirectTest, DpiAboveTheWideStepAndTheSelectedProfileFollows) {
  config_store::ProfileList list;
  ASSERT_TRUE(cli::LoadProfileList(cli::Kind::kMouse, list));
  // Stage 5's record starts at 14 + 4 x 9 = 50, so its DPI bytes are 52 to 55.
  const Result r = Ctl({"dpi", "mouse", "5", "5400"});
  ASSERT_EQ(r.code, 0) << r.err;
  // 5400 on sensor 0x3325: (5400 - 5000) / 200 + 48 = 50.
  const std::vector<uint8_t> block = Block();
  EXPECT_EQ((std::vector<uint8_t>(block.begin() + 52, block.begin() + 56)), (std::vector<uint8_t>{50, 0, 50, 0}));
  // The profile list is reloaded to see what the command saved: the selected profile document now
  // stores the device index 50, not the DPI, for stage 5.
  list.Load();
  ASSERT_TRUE(list.Select(0));
  config_store::CMouseProfiledata doc;
  doc.LoadProfile(list.GetCurrentProfilePath());
  const auto stages = doc.GetDpiStages();
  ASSERT_GE(stages.size(), 5u);
  EXPECT_EQ(stages[4].dpiX, 50);
  EXPECT_EQ(stages[4].dpiY, 50);
  // Index 6 is (800 - 200) / 100, so stage 2 of the default profile stands at 800 DPI and was left
  // alone.
  EXPECT_EQ(stages[1].dpiX, 6);  // the others as the default profile has them
}

TEST_F(CtlDirectTest, BadUsageAndValuesAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;  // part of the one line on standard error
  };
  // Code 2 is for bad usage or a value out of range, 3 for a device number that does not exist, 1
  // for a device that lacks the feature. 1650 is not on the 100 step; 5100 is above 5000 and not
  // on the 200 step.
  const Case cases[] = {
      {{"dpi", "mouse", "2", "1650"}, 2, "200-10000 in steps of 100, above 5000 in steps of 200"},
      {{"dpi", "mouse", "2", "100"}, 2, "200-10000"},
      {{"dpi", "mouse", "2", "10200"}, 2, "200-10000"},
      {{"dpi", "mouse", "2", "5100"}, 2, "200-10000"},
      {{"dpi", "mouse", "6", "800"}, 2, "outside 1-5"},
      {{"dpi", "mouse", "0", "800"}, 2, "outside 1-5"},
      {{"dpi", "mouse", "two", "800"}, 2, "STAGE must be a number"},
      {{"dpi", "mouse", "2", "1600", "9"}, 2, "too many arguments"},
      {{"dpi"}, 2, "DEVICE is missing"},
      {{"dpi", "trackball"}, 2, "unknown device"},
      {{"dpi", "pad"}, 2, "only the mouse"},
      {{"light", "mouse", "2", "--brightness", "5"}, 2, "--brightness 5 is outside 0-4"},
      {{"light", "mouse", "2", "--color", "12345"}, 2, "RRGGBB"},
      {{"light", "mouse", "12"}, 2, "outside 0-11"},
      {{"info", "mouse", "--speed", "2"}, 2, "unknown option --speed"},
      {{"info", "5"}, 3, "there is no device 5"},
      {{"frobnicate"}, 2, "unknown command"},
      {{}, 2, "a command is missing"},
      {{"profile"}, 2, "profile needs one of"},
      {{"profile", "select", "mouse", "nonesuch"}, 2, "no profile \"nonesuch\""},
      // Values outside the keyboard's, the pad's and the headset's ranges name the range.
      {{"light", "keyboard", "31"}, 2, "light mode 31 is outside 0-30"},
      {{"light", "keyboard", "29"}, 2, "drawn by the program"},
      {{"light", "pad", "9"}, 2, "light mode 9 is outside 0-8"},
      {{"light", "headset", "9"}, 2, "light mode 9 is outside 0-8"},
      {{"light", "headset", "2", "--speed", "7"}, 2, "--speed 7 is outside 0-4"},
      {{"light", "pad", "2", "--direction", "1"}, 2, "the pad keeps its own effect direction"},
      {{"dpi", "keyboard", "1", "800"}, 2, "the keyboard has no DPI stages; only the mouse has DPI stages"},
      {{"dpi", "headset"}, 2, "only the mouse has DPI stages"},
      {{"battery", "headset"}, 1, "the headset has no battery"},
      {{"battery", "pad"}, 1, "the pad has no battery"},
  };
  // Each device's settings block is kept and its frame log cleared, so only frames sent by the
  // cases below are inspected afterwards.
  std::vector<std::vector<uint8_t>> before;
  for (const char* device : kDevices) {
    before.push_back(SettingsBlock(device));
    Sim(device).ClearFrames();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(Line(c.args));
    const Result r = Ctl(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Every refusal is exactly one line on standard error and nothing on standard output.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  for (size_t i = 0; i < std::size(kDevices); ++i) {
    SCOPED_TRACE(kDevices[i]);
    EXPECT_EQ(SettingsBlock(kDevices[i]), before[i]);
    // Reading is allowed during the refusals, but no recorded frame may carry the memory-write
    // command in byte 3.
    for (const auto& f : Sim(kDevices[i]).Frames()) {
      ASSERT_GT(f.request.size(), 3u);
      EXPECT_NE(f.request[3], devlink::CMD_WRITE_MEMORY);
    }
  }
}

TEST_F(CtlDirectTest, DeviceInUseByTheProgramIsNotWritten) {
  // The program holds the mouse's command interface for writing (a shared
  // lock); the tool's exclusive open is refused.
  hid::CHidInterface program;
  // Opened by the test itself through the same HID class, on the mouse's cable command interface;
  // the flags are passed as the program would open it.
  ASSERT_TRUE(program.Open(devsim::test::CommandPath("mouse-cable"), true, true, true, false));
  const std::vector<uint8_t> before = Block();
  const Result r = Ctl({"dpi", "mouse", "2", "1600"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("another program is using it"), std::string::npos) << r.err;
  // The refusal must leave the block as it was; after Close the same command goes through with
  // code 0.
  EXPECT_EQ(Block(), before);
  program.Close();
  EXPECT_EQ(Ctl({"dpi", "mouse", "2", "1600"}).code, 0);
}

TEST_F(CtlDirectTest, Battery) {
  // The emulated battery level and charging state set here are what the JSON must echo, along with
  // the cable link the mouse uses by default.
  Mouse().SetBattery(42);
  Mouse().SetCharging(true);
  Result r = Ctl({"battery", "mouse", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  Json::Value v = ParseJson(r.out);
  EXPECT_EQ(v["battery"].asInt(), 42);
  EXPECT_TRUE(v["charging"].asBool());
  EXPECT_EQ(v["link"].asString(), "cable");
  // The pad has no battery, which is a device error (1), not a usage error.
  EXPECT_EQ(Ctl({"battery", "pad"}).code, 1);
}

TEST_F(CtlDirectTest, InfoShowsEachDevicesLimits) {
  struct Case {
    const char* device;  // as given on the command line
    const char* kind;
    const char* link;
    int keySlots;
    int macroMemory;
    int onboardProfiles;
  };
  // The emulated mouse: 16 slots of 128 bytes of macro memory, five on-board
  // profiles. The keyboard: 132 slots, 32 x 128 bytes of macro memory; the
  // pad and the headset have neither; all three hold four on-board profiles.
  const Case cases[] = {{"1", "mouse", "cable", 16, 16 * 128, 5},
                        {"keyboard", "keyboard", "receiver", 132, 4096, 4},
                        {"pad", "pad", "cable", 0, 0, 4},
                        {"headset", "headset", "cable", 0, 0, 4}};
  // Devices are named both by 1-based index ("1" is the mouse) and by kind; the JSON has a dpiMin
  // member only for the mouse.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    const Result r = Ctl({"info", c.device, "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Json::Value v = ParseJson(r.out);
    EXPECT_EQ(v["kind"].asString(), c.kind);
    EXPECT_EQ(v["link"].asString(), c.link);
    EXPECT_EQ(v["keySlots"].asInt(), c.keySlots);
    EXPECT_EQ(v["macroMemory"].asInt(), c.macroMemory);
    EXPECT_EQ(v["onboardProfiles"].asInt(), c.onboardProfiles);
    EXPECT_EQ(v.isMember("dpiMin"), std::string(c.kind) == "mouse");
  }

  // Only the mouse has a sensor and DPI limits.
  const Result r = Ctl({"info", "1", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const Json::Value v = ParseJson(r.out);
  EXPECT_EQ(v["sensor"].asString(), "3325");
  EXPECT_EQ(v["dpiMin"].asInt(), 200);
  EXPECT_EQ(v["dpiMax"].asInt(), 10000);
  EXPECT_EQ(v["dpiStep"].asInt(), 100);
  // The first 16 bytes of the information block, as space-separated hex, are compared against the
  // emulated mouse's contents.
  EXPECT_EQ(v["informationBlock"].asString().substr(0, 47), "05 01 02 00 00 10 10 00 00 25 33 64 00 00 C8 00");
}

// ---- profiles --------------------------------------------------------------------

class CtlProfileTest : public CtlDirectTest {
 protected:
  // The selected profile with key 2 on macro 0, a two-event macro, stage 3
  // at 1000 DPI and light mode 2 in blue.
  std::filesystem::path PrepareProfile() {
    // Works on the selected default profile document on disk, then builds the macro that the key
    // will point at.
    config_store::ProfileList list;
    EXPECT_TRUE(cli::LoadProfileList(cli::Kind::kMouse, list));
    EXPECT_TRUE(list.Select(0));
    const std::filesystem::path path = list.GetCurrentProfilePath();
    config_store::CMouseProfiledata doc;
    doc.SetProfilePath(path);
    doc.LoadProfile(path);
    auto keys = doc.GetKeyList();
    EXPECT_GE(keys.size(), 3u);
    // Type 0x70 with parameter 0 is the key action the key table check later expects in slot 8:
    // three bytes 0x70, 0, 0.
    keys[2].current.type = 0x70;
    keys[2].current.param1 = 0;
    keys[2].current.param2 = 0;
    doc.SetKeyList(keys);
    auto stages = doc.GetDpiStages();
    // DPI is stored as device index: 8 is (1000 - 200) / 100, i.e. 1000 DPI for stage 3.
    stages[2].dpiX = stages[2].dpiY = 8;
    doc.SetDpiStages(stages);
    config_store::LightSetting light = doc.GetLightSection();
    light.selectItem = 2;
    light.multiColor = 0;
    light.red = 0;
    light.green = 0;
    light.blue = 0xFF;
    doc.SetLightSection(light);
    EXPECT_TRUE(doc.SaveProfile());
    config_store::MacroLibrary library;
    library.SetFolder(sys::DeviceDataDir("mouse"));
    library.Load();
    // SetUp left the mouse folder empty, so the first new macro is number 0, the one the key
    // refers to.
    const int m = library.NewMacro();
    EXPECT_EQ(m, 0);
    EXPECT_TRUE(library.SaveEvents(m, {{1, 4, true, 20}, {1, 4, false, 30}}));
    return path;
  }
};

TEST_F(CtlProfileTest, ApplyWritesTheImagesTheMouseBuilderMakesForTheDocument) {
  // The mouse's memory, key table and macro image are read before the apply so the expected images
  // can be built over the same factory contents.
  const std::filesystem::path path = PrepareProfile();
  const std::vector<uint8_t> factoryBlock = Block();
  const std::vector<uint8_t> factoryTable = Mouse().Dump(Region::KeyTable);
  const Result r = Ctl({"profile", "apply", "mouse"});
  ASSERT_EQ(r.code, 0) << r.err;

  // What the mouse's own builders make of the document over the factory memory.
  config_store::CMouseProfiledata doc;
  doc.LoadProfile(path);
  // The default light name table gives the mouse row's mode codes that SettingsSourceFromProfile
  // turns into the block's mode byte.
  const Json::Value lights = config_store::JsonFileUtil().ParseJsonFile(config_store::DefaultLightNamesPath());
  mouse::SettingsBlock copy{};
  std::copy(factoryBlock.begin(), factoryBlock.end(), copy.begin());
  // The expected block is built by the same builder the apply path uses, over a copy of the
  // factory block, for the cable link.
  const mouse::SettingsBlock block = mouse::BuildSettingsBlock(
      copy,
      mouse::SettingsSourceFromProfile(doc, config_store::ReadDefaultLightModes(lights, config_store::kMouseLightRow).codes),
      mouse::Link::kCable);
  EXPECT_EQ(Block(), std::vector<uint8_t>(block.begin(), block.end()));
  // The emulated mouse has 16 key slots; the slots are located in the factory table before the
  // expected key table is built from the document's key list.
  const mouse::SlotMap slots = mouse::FindKeySlots(factoryTable, 16);
  const std::vector<uint8_t> table = mouse::BuildKeyTable(factoryTable, 16, doc.GetKeyList(), slots, 1);
  EXPECT_EQ(Mouse().Dump(Region::KeyTable), table);
  // The macro image is built from the one macro prepared above against 16 x 128 bytes of macro
  // memory, and must report kReady before its bytes are compared.
  const mouse::MacroImage image = mouse::BuildMacroImage({{{1, 4, true, 20}, {1, 4, false, 30}}}, 16 * 128);
  ASSERT_EQ(image.status, mouse::MacroImage::kReady);
  EXPECT_EQ(Mouse().Dump(Region::Macros, 0, image.image.size()), image.image);
  // The user folder has no shooting patterns yet: the mouse gets the default
  // ones, as the shooting panel would have copied them.
  const auto shoot = mouse::BuildShootImage(config_store::ReadShootEventLists(config_store::DefaultDataFolder()));
  ASSERT_TRUE(shoot);
  // The shoot image must be larger than 24 bytes, so the check covers pattern data and not an
  // empty image.
  EXPECT_GT(shoot->size(), 16u + 8u);
  EXPECT_EQ(Mouse().Dump(Region::ShootData, 0, shoot->size()), *shoot);

  // And by hand: profile 0 active, mode 2 (code 2), brightness 4, speed 2
  // written as 4 - 2, one colour 0000FF, stage 2 active, stage 3 at index 8,
  // byte 59 set; key 2 sits in slot 8 of the emulated mouse and plays macro 0.
  const std::vector<uint8_t> got = Block();
  // Light bytes after the profile byte are mode, brightness, speed, direction, a
  // one-or-many-colours flag and red, green, blue; speed 2 is written as 4 - 2 = 2.
  EXPECT_EQ((std::vector<uint8_t>(got.begin(), got.begin() + 9)),
            (std::vector<uint8_t>{0x00, 0x02, 0x04, 0x02, 0x00, 0x00, 0x00, 0x00, 0xFF}));
  EXPECT_EQ(got[12], 1);
  // Stage 3's record starts at 14 + 2 x 9 = 32; bytes 34 and 36 hold index 8 for X and Y.
  EXPECT_EQ((std::vector<uint8_t>(got.begin() + 32, got.begin() + 41)),
            (std::vector<uint8_t>{0x01, 0x00, 0x08, 0x00, 0x08, 0x00, 0x00, 0x00, 0xFF}));
  EXPECT_EQ(got[59], 1);
  const std::vector<uint8_t> keyTable = Mouse().Dump(Region::KeyTable);
  // Three bytes per key slot, so slot 8 is bytes 24 to 26.
  EXPECT_EQ((std::vector<uint8_t>(keyTable.begin() + 24, keyTable.begin() + 27)), (std::vector<uint8_t>{0x70, 0, 0}));
  EXPECT_FALSE(Mouse().ConfigOpen());
}

TEST_F(CtlProfileTest, AFileThatIsNotAProfileChangesNothing) {
  // Each broken file goes through both apply and import; neither may reach the mouse or the
  // profile list.
  const std::filesystem::path dir = talvo::test::MakeTempDir("ctl");
  struct Case {
    const char* name;
    const char* text;
  };
  // Cut-off JSON, an array instead of an object, an object without a Device array, and one without
  // a profile name.
  const Case cases[] = {{"broken.json", "{ \"profilename\": "},
                        {"array.json", "[1, 2]"},
                        {"nodevice.json", "{\"profilename\": \"x\", \"profileUUID\": \"y\"}"},
                        {"noname.json", "{\"Device\": [{}]}"}};
  Mouse().ClearFrames();
  const std::vector<uint8_t> before = Block();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir / c.name) << c.text;
    Result r = Ctl({"profile", "apply", "mouse", (dir / c.name).string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("is not a profile document"), std::string::npos) << r.err;
    r = Ctl({"profile", "import", "mouse", (dir / c.name).string()});
    EXPECT_EQ(r.code, 1);
  }
  EXPECT_EQ(Ctl({"profile", "apply", "mouse", (dir / "missing.json").string()}).code, 1);
  // Not even a read frame is sent: the file is checked before the mouse is opened.
  EXPECT_TRUE(Mouse().Frames().empty());
  EXPECT_EQ(Block(), before);
  config_store::ProfileList list;
  ASSERT_TRUE(cli::LoadProfileList(cli::Kind::kMouse, list));
  // Import added nothing, so the list still holds only the default profile.
  EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(CtlProfileTest, ExportImportSelectAndApplyAFile) {
  PrepareProfile();
  const std::filesystem::path dir = talvo::test::MakeTempDir("ctl");
  const std::filesystem::path file = dir / "Gaming.json";
  // Export writes the selected profile to the file; importing it twice adds "Gaming" and then
  // "Gaming(1)", as the second name is taken.
  ASSERT_EQ(Ctl({"profile", "export", "mouse", file.string()}).code, 0);
  Result r = Ctl({"profile", "import", "mouse", file.string(), "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ParseJson(r.out)["added"].asString(), "Gaming");
  r = Ctl({"profile", "import", "mouse", file.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Added profile \"Gaming(1)\".\n");

  // Names are matched without regard to case: "GAMING" selects "Gaming".
  ASSERT_EQ(Ctl({"profile", "select", "mouse", "GAMING"}).code, 0);
  r = Ctl({"profile", "list", "mouse", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  Json::Value v = ParseJson(r.out);
  EXPECT_EQ(v["selected"].asString(), "Gaming");
  ASSERT_EQ(v["profiles"].size(), 3u);
  EXPECT_EQ(v["profiles"][0].asString(), "profile1");
  EXPECT_EQ(v["profiles"][2].asString(), "Gaming(1)");
  r = Ctl({"profile", "list", "mouse"});
  // The plain listing marks the selected profile with "* " and indents the others by two spaces,
  // in list order.
  EXPECT_EQ(r.out, "  profile1\n* Gaming\n  Gaming(1)\n");
  // Selecting wrote the profile: stage 3 at index 8.
  EXPECT_EQ(Block()[34], 8);

  // A document file straight into the mouse, without adding it.
  config_store::CMouseProfiledata doc;
  // Editing the exported file itself: stage 3 becomes index 20, i.e. 200 + 20 x 100 = 2200 DPI.
  doc.SetProfilePath(file);
  doc.LoadProfile(file);
  auto stages = doc.GetDpiStages();
  stages[2].dpiX = stages[2].dpiY = 20;
  doc.SetDpiStages(stages);
  ASSERT_TRUE(doc.SaveProfile());
  // Apply with a file path writes that document to the mouse without adding it as a profile.
  ASSERT_EQ(Ctl({"profile", "apply", "mouse", file.string()}).code, 0);
  EXPECT_EQ(Block()[34], 20);
  EXPECT_EQ(Ctl({"profile", "list", "mouse", "--json"}).code, 0);
}

// ---- light ---------------------------------------------------------------------

TEST_F(CtlDirectTest, LightChangesOnlyTheLightBytesOfEachDevice) {
  // Mode 3 (code 3), brightness 1, speed 4 written as 0, direction 1 (not
  // for the pad, which keeps its own), one colour 10A0FF.
  struct Case {
    const char* device;
    bool direction;
  };
  const Case cases[] = {{"mouse", true}, {"keyboard", true}, {"pad", false}, {"headset", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    const std::vector<uint8_t> before = SettingsBlock(c.device);
    // Speed 4 is written as 4 - 4 = 0; the pad gets no --direction because it rejects that option.
    std::vector<std::string> args = {"light", c.device, "3", "--color", "10A0FF", "--brightness", "1", "--speed", "4"};
    if (c.direction) args.insert(args.end(), {"--direction", "1"});
    const Result r = Ctl(args);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<uint8_t> expected = before;
    // The eight light bytes replace block bytes 1 to 8; for the pad, byte 4 keeps its value from
    // before.
    const std::vector<uint8_t> light = {0x03, 0x01, 0x00, c.direction ? uint8_t{1} : before[4], 0x00, 0x10, 0xA0, 0xFF};
    std::copy(light.begin(), light.end(), expected.begin() + 1);
    EXPECT_EQ(SettingsBlock(c.device), expected);
    // Each device's configuration session must be closed once the light command returns.
    EXPECT_FALSE(Sim(c.device).ConfigOpen());
  }
  // The selected profiles keep the new lighting.
  config_store::ProfileList list;
  ASSERT_TRUE(cli::LoadProfileList(cli::Kind::kKeyboard, list));
  // The value Load returns is passed to Select to pick the keyboard's selected profile, whose
  // saved light section must hold the mode, brightness, speed and colour given on the command
  // line.
  ASSERT_TRUE(list.Select(list.Load()));
  config_store::CBasicProfiledata doc("keyboard", 0);
  doc.LoadProfile(list.GetCurrentProfilePath());
  const config_store::LightSetting saved = doc.GetLightSection();
  EXPECT_EQ(saved.selectItem, 3);
  EXPECT_EQ(saved.light, 1);
  EXPECT_EQ(saved.speed, 4);
  EXPECT_EQ(saved.red, 0x10);
  EXPECT_EQ(saved.blue, 0xFF);
}

// ---- keyboard, pad and headset -----------------------------------------------------

class CtlOtherDevicesTest : public CtlProfileTest {
 protected:
  // The keyboard's selected profile with F1 (layout index 1) on macro 0,
  // whose events are given, and light mode 2 in blue at brightness 4, speed 1.
  void PrepareKeyboardProfile(const std::vector<config_store::MacroEvent>& macro) {
    // ASSERTs in this void helper only leave the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    config_store::ProfileList list;
    ASSERT_TRUE(cli::LoadProfileList(cli::Kind::kKeyboard, list));
    ASSERT_TRUE(list.Select(0));
    const std::filesystem::path path = list.GetCurrentProfilePath();
    config_store::CBasicProfiledata doc("keyboard", 0);
    doc.SetProfilePath(path);
    doc.LoadProfile(path);
    auto keys = doc.GetKeyList();
    ASSERT_GT(keys.size(), 1u);
    // Layout index 1 must be the second entry of the key list, the key whose code is replaced.
    ASSERT_EQ(keys[1].current.keyIndex, 1);
    // The key table check later expects this code to become the three bytes 0x70, 0, 0.
    keys[1].current.SetCode(0x700000);
    doc.SetKeyList(keys);
    config_store::LightSetting light = doc.GetLightSection();
    light.selectItem = 2;
    light.light = 4;
    light.speed = 1;
    light.fx = 0;
    light.multiColor = 0;
    light.red = 0;
    light.green = 0;
    light.blue = 0xFF;
    doc.SetLightSection(light);
    ASSERT_TRUE(doc.SaveProfile());
    config_store::MacroLibrary library;
    library.SetFolder(sys::DeviceDataDir("keyboard"));
    library.Load();
    // The keyboard folder was wiped in SetUp, so the new macro gets number 0.
    ASSERT_EQ(library.NewMacro(), 0);
    ASSERT_TRUE(library.SaveEvents(0, macro));
  }
};

// Layout index 1's factory function: where the emulated keyboard keeps that
// key is looked up in its table as read before.
TEST_F(CtlOtherDevicesTest, KeyboardProfileApplyWritesMacrosKeyTableAndBlock) {
  // The emulated keyboard's slot for layout index 1 is found in its table read before the apply.
  ASSERT_NO_FATAL_FAILURE(PrepareKeyboardProfile({{1, 4, true, 20}, {1, 4, false, 30}}));

  const std::vector<uint8_t> tableBefore = Keyboard().Dump(Region::KeyTable);
  const keyboard::KeyCode code = keyboard::LayoutCodes()[1];
  size_t slot = tableBefore.size();
  // Entries are three bytes each: type and two parameters; slot stays at the table size when no
  // entry matches, which the ASSERT below catches.
  for (size_t k = 0; k + 2 < tableBefore.size(); k += 3) {
    if (tableBefore[k] == code.type && tableBefore[k + 1] == code.p1 && tableBefore[k + 2] == code.p2) {
      slot = k;
      break;
    }
  }
  ASSERT_LT(slot, tableBefore.size());
  const std::vector<uint8_t> blockBefore = Keyboard().Dump(Region::Memory, 0, 28);

  // The frame log is cleared so the order check below sees only the apply's own frames.
  Keyboard().ClearFrames();
  const Result r = Ctl({"profile", "apply", "keyboard"});
  ASSERT_EQ(r.code, 0) << r.err;
  // One list of two events (the event-list image).
  const std::vector<uint8_t> macros = {0xAA, 0x55, 0x1E, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0x12, 0x00, 0x02, 0x00, 0x00, 0x00, 0x14, 0x00, 0x81, 0x04,
                                       0x1E, 0x00, 0x01, 0x04};
  EXPECT_EQ(Keyboard().Dump(Region::Macros, 0, macros.size()), macros);
  std::vector<uint8_t> table = tableBefore;
  // Only the three bytes of the found slot may change; every other slot of the table stays as
  // read.
  table[slot] = 0x70;
  table[slot + 1] = 0x00;
  table[slot + 2] = 0x00;
  EXPECT_EQ(Keyboard().Dump(Region::KeyTable), table);
  // Block 0: profile 0, mode 2, brightness 4, speed 1 as 3, direction 0,
  // one colour 0000FF.
  const std::vector<uint8_t> block = Keyboard().Dump(Region::Memory, 0, 28);
  // Speed 1 is written as 4 - 1 = 3; bytes 9 to 15 must be left as they were.
  EXPECT_EQ((std::vector<uint8_t>(block.begin(), block.begin() + 9)),
            (std::vector<uint8_t>{0x00, 0x02, 0x04, 0x03, 0x00, 0x00, 0x00, 0x00, 0xFF}));
  EXPECT_EQ((std::vector<uint8_t>(block.begin() + 9, block.begin() + 16)),
            (std::vector<uint8_t>(blockBefore.begin() + 9, blockBefore.begin() + 16)));
  // Macros before the key table before the block.
  std::vector<uint8_t> order;
  // Runs of frames with the same write command are collapsed into one entry, so a write split over
  // several frames counts once.
  for (const auto& f : Keyboard().Frames()) {
    if (f.request.size() < 4) continue;
    const uint8_t c = f.request[3];
    if ((c == devlink::CMD_WRITE_MACROS || c == devlink::CMD_WRITE_KEY_TABLE || c == devlink::CMD_WRITE_MEMORY) &&
        (order.empty() || order.back() != c))
      order.push_back(c);
  }
  EXPECT_EQ(order, (std::vector<uint8_t>{devlink::CMD_WRITE_MACROS, devlink::CMD_WRITE_KEY_TABLE,
                                         devlink::CMD_WRITE_MEMORY}));
}

TEST_F(CtlOtherDevicesTest, KeyboardMacrosThatDoNotFitWriteNothing) {
  // 1100 events: 16 + 6 + 4400 bytes against 32 x 128; ((4422 - 4096) >> 2) + 1 too many.
  ASSERT_NO_FATAL_FAILURE(PrepareKeyboardProfile(std::vector<config_store::MacroEvent>(1100, {1, 4, true, 5})));
  const std::vector<uint8_t> block = Keyboard().Dump(Region::Memory, 0, 28);
  const std::vector<uint8_t> table = Keyboard().Dump(Region::KeyTable);
  Keyboard().ClearFrames();
  const Result r = Ctl({"profile", "apply", "keyboard"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("the macros do not fit the keyboard's memory (82 events too many); nothing was written"),
            std::string::npos)
      << r.err;
  // No write frame of any of the three kinds, so the size check happens before any write starts.
  for (const auto& f : Keyboard().Frames()) {
    ASSERT_GT(f.request.size(), 3u);
    EXPECT_NE(f.request[3], devlink::CMD_WRITE_MEMORY);
    EXPECT_NE(f.request[3], devlink::CMD_WRITE_KEY_TABLE);
    EXPECT_NE(f.request[3], devlink::CMD_WRITE_MACROS);
  }
  EXPECT_EQ(Keyboard().Dump(Region::Memory, 0, 28), block);
  EXPECT_EQ(Keyboard().Dump(Region::KeyTable), table);
}

TEST_F(CtlOtherDevicesTest, PadAndHeadsetProfileApplyWriteTheirLightBlock) {
  // Mode 4, brightness 2, speed 3 (written 1), direction 1, colourful, colour 203040.
  for (const char* device : {"pad", "headset"}) {
    SCOPED_TRACE(device);
    // Both names are known kinds, so the optional KindFromName returns is dereferenced without a
    // check.
    const cli::Kind kind = *cli::KindFromName(device);
    config_store::ProfileList list;
    ASSERT_TRUE(cli::LoadProfileList(kind, list));
    ASSERT_TRUE(list.Select(0));
    const std::filesystem::path path = list.GetCurrentProfilePath();
    config_store::CBasicProfiledata doc(std::string(cli::KindFolder(kind)), 0);
    doc.SetProfilePath(path);
    doc.LoadProfile(path);
    config_store::LightSetting light = doc.GetLightSection();
    light.selectItem = 4;
    light.light = 2;
    light.speed = 3;
    light.fx = 1;
    light.multiColor = 1;
    light.red = 0x20;
    light.green = 0x30;
    light.blue = 0x40;
    doc.SetLightSection(light);
    ASSERT_TRUE(doc.SaveProfile());
    devsim::SimDevice& d = kind == cli::Kind::kPad ? Pad() : Headset();
    const std::vector<uint8_t> before = d.Dump(Region::Memory, 0, 28);
    const Result r = Ctl({"profile", "apply", device});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<uint8_t> expected = before;
    // The pad keeps its own direction byte.
    const std::vector<uint8_t> bytes = {0x04, 0x02, 0x01, kind == cli::Kind::kPad ? before[4] : uint8_t{1},
                                        0x01, 0x20, 0x30, 0x40};
    std::copy(bytes.begin(), bytes.end(), expected.begin() + 1);
    EXPECT_EQ(d.Dump(Region::Memory, 0, 28), expected);
  }
}

TEST_F(CtlOtherDevicesTest, UnplugDuringApplySaysWhichStepFailed) {
  // The device is unplugged while the named command is written: exit 1 and
  // one line naming the step.
  struct Case {
    const char* device;
    uint8_t command;
    const char* message;
  };
  const Case cases[] = {
      {"mouse", devlink::CMD_WRITE_KEY_TABLE, "profile apply: writing the key table failed"},
      {"keyboard", devlink::CMD_WRITE_KEY_TABLE, "profile apply: writing the key table failed"},
      {"headset", devlink::CMD_WRITE_MEMORY, "profile apply: writing the lighting block failed"},
  };
  // Both the mouse and the keyboard profiles are prepared, so the mouse and keyboard cases have a
  // key table and macros to write.
  PrepareProfile();
  ASSERT_NO_FATAL_FAILURE(PrepareKeyboardProfile({{1, 4, true, 20}, {1, 4, false, 30}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    // The emulated device unplugs itself when the named command arrives, so the failure happens
    // partway through the apply.
    devsim::Fault fault;
    fault.kind = devsim::FaultKind::Unplug;
    fault.command = c.command;
    Sim(c.device).InjectFault(fault);
    const Result r = Ctl({"profile", "apply", c.device});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The failure is one line that names the step, with exit code 1.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// ---- the built program -----------------------------------------------------------

Result RunProgram(const std::string& args) {
  // The code stays -1 when popen fails or the child does not exit normally; standard error is
  // merged into out by the shell's 2>&1.
  Result r;
  FILE* p = ::popen((std::string(TALVO_CTL_PATH) + " " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST_F(CtlDirectTest, TheProgramHonoursTheVirtualDeviceFolderAndItsExitCodes) {
  // No session bus for the child: it must open the devices itself.
  ::setenv("TALVO_VIRTUAL_HID_DIR", dir_.c_str(), 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  Result r = RunProgram("list --json");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("\"kind\" : \"keyboard\""), std::string::npos) << r.out;
  // Exit codes from the real binary: 2 for a DPI off the step, 3 for a device number that does not
  // exist.
  EXPECT_EQ(RunProgram("dpi mouse 2 1650").code, 2);
  EXPECT_EQ(RunProgram("battery 9").code, 3);
  r = RunProgram("dpi mouse 2 3200");
  EXPECT_EQ(r.code, 0) << r.out;
  // 3200 DPI is index (3200 - 200) / 100 = 30, written by the child into stage 2's first DPI byte.
  EXPECT_EQ(Block()[25], 30);
  Mouse().Unplug();
  // Once the mouse is unplugged it is no longer present, so even the read is exit 3.
  EXPECT_EQ(RunProgram("dpi mouse").code, 3);
  ::unsetenv("TALVO_VIRTUAL_HID_DIR");
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST(CtlHelpTest, EveryCommandHasHelpAndTheManPageAndCompletionCarryThem) {
  // TALVO_CTL_MAN_PATH names the installed man page; an empty read fails the test at once.
  std::ifstream in(TALVO_CTL_MAN_PATH);
  std::stringstream man;
  man << in.rdbuf();
  ASSERT_FALSE(man.str().empty()) << TALVO_CTL_MAN_PATH;
  const std::string completion = cli::BashCompletion();
  // Each pair holds the command words and its synopsis in the man page, with the hyphens of
  // options written as \- escapes.
  const char* const commands[][2] = {{"list", "list [\\-\\-json]"},
                                     {"info", "info DEVICE"},
                                     {"battery", "battery DEVICE"},
                                     {"dpi", "dpi DEVICE [STAGE [VALUE]]"},
                                     {"light", "light DEVICE MODE [\\-\\-color RRGGBB]"},
                                     {"profile list", "profile list DEVICE"},
                                     {"profile select", "profile select DEVICE NAME"},
                                     {"profile export", "profile export DEVICE FILE [NAME]"},
                                     {"profile import", "profile import DEVICE FILE"},
                                     {"profile apply", "profile apply DEVICE [NAME|FILE]"}};
  for (const auto& c : commands) {
    SCOPED_TRACE(c[0]);
    std::istringstream words(c[0]);
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    args.push_back("--help");
    std::ostringstream out, err;
    // Help runs with a null route: it needs no device, and must exit 0.
    EXPECT_EQ(cli::Run(args, out, err, nullptr), 0);
    // rfind with position 0 only matches at the start, so this checks that the usage line begins
    // the help text.
    EXPECT_EQ(out.str().rfind(std::string("Usage: talvo-qm640ctl ") + c[0], 0), 0u) << out.str();
    EXPECT_NE(man.str().find(c[1]), std::string::npos);
    // For "profile" subcommands the completion must contain the second word; for the others the
    // command itself.
    EXPECT_NE(completion.find(args.size() == 3 ? args[1] : args[0]), std::string::npos);
  }
  // The completion script registers its function for the tool's name, and the man page has an exit
  // status section.
  EXPECT_NE(completion.find("complete -F _talvo_qm640ctl talvo-qm640ctl"), std::string::npos);
  EXPECT_NE(man.str().find(".SH EXIT STATUS"), std::string::npos);
}

}  // namespace
