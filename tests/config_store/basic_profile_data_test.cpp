/*
 * Tests for the per-device profile store, CBasicProfiledata, using a temporary folder that holds a
 * default document and one profile file. LoadProfile returns the JSON section at the current
 * device index of the "Device" array. When that section is missing or the file cannot be parsed,
 * it copies the default section into the file and keeps the file's other members. The typed
 * getters and setters read and write members of that section, and SaveProfile merges it back into
 * the file at the stored path. Light effect steps come from the device's light configuration row,
 * the selected effect position, and the ".light" file that the entry's Guid names.
 */
#include "config_store/basic_profile_data.h"

#include <gtest/gtest.h>

#include "config_store/device_folders.h"
#include "config_store/keyboard_profile_data.h"
#include "config_test_files.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/paths.h"
#include "test_env.h"

namespace fs = std::filesystem;
using namespace config_store;
using config_store::test::Parse;
using config_store::test::ReadJson;
using config_store::test::ReadText;
using config_store::test::WriteText;

namespace {

// The default document holds a single device section, so each "created from the default" check
// compares against Device[0] of this text.
constexpr const char* kDefaultDoc = R"({
  "Device": [ {
    "LightInfo": {"SelectItem": 3, "Light": 4, "Speed": 2, "Fx": 1, "MultiColor": 0,
                  "Red": 10, "Green": 20, "Blue": 30, "ZZCCLedMode": 0, "CustomGroup": 0, "OldLedmode": 0},
    "KeyList": [ {"Assignment": 1048832, "DefaultAssignment": 1048832},
                 {"Assignment": 1049088, "DefaultAssignment": 1049088},
                 {"Assignment": 1049600, "DefaultAssignment": 1049600} ]
  } ]
})";

// A new fixture is built for each TEST_F, so each test starts with its own default file and a
// profile path that does not exist yet.
class ProfileFiles : public ::testing::Test {
 protected:
  // The default file is written before the store is pointed at it, because LoadProfile falls back
  // to that file whenever a profile lacks a usable section.
  void SetUp() override {
    WriteText(defaults, kDefaultDoc);
    data.SetDefaultProfilePath(defaults);
    data.SetDeviceIndex(0);
  }

  // Declared before defaults and profile because members initialise in declaration order and both
  // paths are built from dir.
  const fs::path dir = talvo::test::MakeTempDir("profile");
  const fs::path defaults = dir / "default.Json";
  const fs::path profile = dir / "2024_05_06_13_45_10_123.Json";
  CBasicProfiledata data{"testdevice", 0};
};

}  // namespace

TEST_F(ProfileFiles, FirstLoadCreatesTheProfileFileFromTheDefault) {
  const Json::Value defaultSection = Parse(kDefaultDoc)["Device"][0];
  ASSERT_FALSE(fs::exists(profile));

  // The profile file does not exist yet, so the returned section and the file's only element must
  // both equal the default section.
  EXPECT_EQ(data.LoadProfile(profile), defaultSection);

  const Json::Value written = ReadJson(profile);
  EXPECT_EQ(written["Device"].size(), 1u);
  EXPECT_EQ(written["Device"][0], defaultSection);
  // The typed getter reads the section that was just copied in, so SelectItem 3 from the default
  // is returned.
  EXPECT_EQ(data.GetLightSection().selectItem, 3);
}

TEST_F(ProfileFiles, AProfileWithoutSectionTakesTheDefaultAndKeepsItsOtherMembers) {
  const Json::Value defaultSection = Parse(kDefaultDoc)["Device"][0];
  // Shapes of a profile file without a device section at the device index.
  const std::pair<const char*, const char*> cases[] = {
      {"malformed", "{\"Device\": ["},
      {"not an object", "[1, 2]"},
      {"empty Device", R"({"profilename": "P", "Device": []})"},
      {"null element", R"({"profilename": "P", "Device": [null]})"},
      {"Device not an array", R"({"profilename": "P", "Device": {"0": {}}})"},
      {"no Device", R"({"profilename": "P", "profileUUID": "U"})"},
  };
  // Each case overwrites the same profile file, so every iteration starts from its own text and
  // not from what the previous load wrote.
  for (const auto& [name, text] : cases) {
    WriteText(profile, text);
    EXPECT_EQ(data.LoadProfile(profile), defaultSection) << name;
    const Json::Value written = ReadJson(profile);
    EXPECT_EQ(written["Device"][0], defaultSection) << name;
    // Only the object-shaped cases contain "profilename"; the malformed and array cases have no
    // members worth keeping, so only the Device element is checked for them.
    if (std::string(text).find("profilename") != std::string::npos) {
      EXPECT_EQ(written["profilename"], "P") << name;
    }
  }
}

TEST_F(ProfileFiles, AnExistingSectionIsLoadedWithoutRewritingTheFile) {
  const std::string text = R"({"profilename": "mine", "Device": [ {"LightInfo": {"SelectItem": 7}} ]})";
  WriteText(profile, text);
  EXPECT_EQ(data.LoadProfile(profile)["LightInfo"]["SelectItem"], 7);
  // A byte-for-byte comparison proves the file was not rewritten, not even with different spacing.
  EXPECT_EQ(ReadText(profile), text);
}

// With a default that has no "Device" array, there is no section to copy in. The load returns
// null, the file gets a single null element, and each getter returns a value-initialised struct or
// an empty list.
TEST_F(ProfileFiles, WithoutAnySectionGettersFallBackAndTheFileHoldsANullElement) {
  WriteText(defaults, R"({"profilename": "no device here"})");
  EXPECT_TRUE(data.LoadProfile(profile).isNull());

  EXPECT_EQ(data.GetLightSection(), LightSetting{});
  EXPECT_EQ(data.GetAudioLightSection(), AudioLightSetting{});
  EXPECT_TRUE(data.GetLightList().empty());
  EXPECT_TRUE(data.GetKeyList().empty());
  EXPECT_EQ(ReadJson(profile), Parse(R"({"Device": [null]})"));
}

// SetProfilePath is needed because SaveProfile writes to the stored path and not to the last path
// passed to LoadProfile.
TEST_F(ProfileFiles, SavingKeepsTheNameTheIdentifierAndOtherMembers) {
  WriteText(profile, R"({"profilename": "Work", "profileUUID": "2024_05_06_13_45_10_123", "extra": [1],
                          "Device": [ {"LightInfo": {"SelectItem": 1}, "Other": "kept"} ]})");
  data.SetProfilePath(profile);
  data.LoadProfile(profile);
  LightSetting light;
  light.selectItem = 9;
  light.red = 200;
  data.SetLightSection(light);
  // SaveProfile rewrites only LightInfo inside Device[0]. Top-level members such as "extra" and
  // sibling section members such as "Other" must survive.
  ASSERT_TRUE(data.SaveProfile());

  const Json::Value saved = ReadJson(profile);
  EXPECT_EQ(saved["profilename"], "Work");
  EXPECT_EQ(saved["profileUUID"], "2024_05_06_13_45_10_123");
  EXPECT_EQ(saved["extra"][0], 1);
  EXPECT_EQ(saved["Device"][0]["Other"], "kept");
  EXPECT_EQ(saved["Device"][0]["LightInfo"]["SelectItem"], 9);
  EXPECT_EQ(saved["Device"][0]["LightInfo"]["Red"], 200);
}

TEST_F(ProfileFiles, SaveNeedsAPathAndCreatesAMissingDocument) {
  // A store built without arguments has no profile path, so SaveProfile fails instead of writing
  // anywhere.
  CBasicProfiledata fresh;
  EXPECT_FALSE(fresh.SaveProfile());
  fresh.SetProfilePath("");  // ignored
  EXPECT_TRUE(fresh.GetProfilePath().empty());

  const Json::Value section = Parse(R"({"LightInfo": {"Light": 2}})");
  // SaveDeviceSection creates a missing file as a document whose "Device" array has the section at
  // the current index.
  ASSERT_TRUE(data.SaveDeviceSection(section, dir / "new.Json"));
  EXPECT_EQ(ReadJson(dir / "new.Json"), Parse(R"({"Device": [{"LightInfo": {"Light": 2}}]})"));

  // Another device index writes its own element and leaves element 0 alone.
  data.SetDeviceIndex(1);
  // Index 1 is one past the end of the one-element array, so the section is appended and element 0
  // is unchanged.
  ASSERT_TRUE(data.SaveDeviceSection(Parse(R"({"x": 1})"), dir / "new.Json"));
  EXPECT_EQ(ReadJson(dir / "new.Json"), Parse(R"({"Device": [{"LightInfo": {"Light": 2}}, {"x": 1}]})"));
  // A negative index is rejected, so the index set before it, 1, is kept.
  data.SetDeviceIndex(-1);  // ignored
  EXPECT_EQ(data.GetDeviceIndex(), 1);
}

TEST_F(ProfileFiles, ASaveThatFailsHalfWayLeavesThePreviousDocument) {
  data.SetProfilePath(profile);
  // No profile file exists yet, so this load creates it from the default, and before therefore
  // holds Red 10.
  data.LoadProfile(profile);
  const std::string before = ReadText(profile);

  LightSetting light = data.GetLightSection();
  light.red = 99;
  data.SetLightSection(light);
  // The test hook makes writes fail after 40 bytes. It is reset to -1 right after the save so that
  // the retry below and later tests write normally.
  sys::SetWriteFailureAfterBytesForTesting(40);  // full disk part-way through the file
  const bool saved = data.SaveProfile();
  sys::SetWriteFailureAfterBytesForTesting(-1);

  EXPECT_FALSE(saved);
  // The text must be unchanged, not just still parseable: a failed save may not leave a
  // half-written profile in place.
  EXPECT_EQ(ReadText(profile), before);
  EXPECT_EQ(ReadJson(profile)["Device"][0]["LightInfo"]["Red"], 10);
  // The edit is still in memory and the next save succeeds.
  ASSERT_TRUE(data.SaveProfile());
  EXPECT_EQ(ReadJson(profile)["Device"][0]["LightInfo"]["Red"], 99);
}

// Both the load path and the save path must copy a file that cannot be parsed to a name containing
// ".damaged-" before the default section replaces it.
TEST_F(ProfileFiles, ADamagedProfileIsKeptAsideBeforeTheDefaultReplacesIt) {
  const std::string damaged = "{\"profilename\": \"mine\", \"Device\": [ {\"LightInfo\": ";  // cut short
  for (bool viaSave : {false, true}) {
    SCOPED_TRACE(viaSave ? "save" : "load");
    WriteText(profile, damaged);
    data.SetProfilePath(profile);
    if (viaSave) {
      // With a damaged file on disk, SaveProfile still succeeds, because the document is rebuilt
      // from the default before the merge.
      ASSERT_TRUE(data.SaveProfile());
    } else {
      data.LoadProfile(profile);
    }
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().filename().string().find(".damaged-") != std::string::npos) aside.push_back(e.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadText(aside[0]), damaged);
    EXPECT_FALSE(ReadJson(profile).isNull()) << "the profile itself is usable again";
    // The copy is removed so that the second iteration again finds exactly one ".damaged-" file.
    fs::remove(aside[0]);
  }
}

// Unlike SaveProfile and SaveDeviceSection, WriteDocument replaces the whole file, so
// "profilename" and "Device" disappear.
TEST_F(ProfileFiles, WriteDocumentWritesTheWholeDocumentWithoutMerging) {
  WriteText(profile, R"({"profilename": "old", "Device": [{}]})");
  ASSERT_TRUE(data.WriteDocument(Parse(R"({"a": 1})"), profile));
  EXPECT_EQ(ReadJson(profile), Parse(R"({"a": 1})"));
}

TEST_F(ProfileFiles, LightInfoFieldsNarrowToBytesAndFlagsReadAsOneOrZero) {
  struct Case {
    const char* json;  // "LightInfo" members
    LightSetting expected;
  };
  LightSetting multi2;
  multi2.multiColor = 1;  // "MultiColor" 2 reads back as 1
  LightSetting lowBits;
  lowBits.selectItem = 44;  // 300 keeps its low byte
  lowBits.light = 255;      // -1 too
  lowBits.red = 3;          // 3.9 is truncated
  LightSetting wrongTypes;  // strings, arrays and objects read as 0
  const Case cases[] = {
      {R"({"MultiColor": 2})", multi2},
      {R"({"SelectItem": 300, "Light": -1, "Red": 3.9})", lowBits},
      {R"({"SelectItem": "5", "Light": [4], "Red": {"v": 1}, "MultiColor": "yes"})", wrongTypes},
  };
  for (const Case& c : cases) {
    WriteText(profile, std::string(R"({"Device": [ {"LightInfo": )") + c.json + "} ]}");
    data.LoadProfile(profile);
    EXPECT_EQ(data.GetLightSection(), c.expected) << c.json;
    // The cached setting must match what the getter just returned.
    EXPECT_EQ(data.CachedLightSetting(), c.expected) << c.json;
  }
}

// The section starts with a "Stale" key that must disappear, which shows the whole LightInfo
// object is replaced rather than merged key by key.
TEST_F(ProfileFiles, SetLightSectionReplacesTheWholeMemberWithTheStoredKeys) {
  WriteText(profile, R"({"Device": [ {"LightInfo": {"Stale": 1, "SelectItem": 2}} ]})");
  data.LoadProfile(profile);
  LightSetting light{};
  light.selectItem = 1, light.light = 2, light.speed = 3, light.fx = 1, light.multiColor = 1;
  light.red = 5, light.green = 6, light.blue = 7, light.present = 1, light.zzccLedMode = 2, light.customGroup = 3;
  light.oldLedmode = 4;
  data.SetLightSection(light);
  EXPECT_EQ(data.GetDeviceSection()["LightInfo"],
            Parse(R"({"SelectItem": 1, "Light": 2, "Speed": 3, "Fx": 1, "MultiColor": 1, "Red": 5, "Green": 6,
                      "Blue": 7, "ZZCCLedMode": 2, "CustomGroup": 3, "OldLedmode": 4})"));
  LightSetting readBack = light;
  // present is not written to LightInfo, so it reads back as 0 even though it was set to 1.
  readBack.present = 0;  // not stored
  EXPECT_EQ(data.GetLightSection(), readBack);
}

// LightList elements use other key names: LEDREGMode fills selectItem, LEDBrightness fills light,
// LEDSpeed fills speed, and LEDDirection fills the fx flag, so 5 reads as 1. A null element gives
// an all-zero entry with present 0, while any object, even an empty one, gives present 1.
TEST_F(ProfileFiles, LightListElementsArePresentUnlessNull) {
  WriteText(profile, R"({"Device": [ {"LightList": [ null,
      {"LEDREGMode": 3, "LEDBrightness": 4, "LEDSpeed": 2, "LEDDirection": 5, "LEDMultiColor": 1,
       "red": 1, "green": 2, "blue": 3},
      {} ]} ]})");
  data.LoadProfile(profile);
  const std::vector<LightSetting> list = data.GetLightList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], LightSetting{});
  LightSetting led1;
  led1.selectItem = 3, led1.light = 4, led1.speed = 2, led1.fx = 1, led1.multiColor = 1;
  led1.red = 1, led1.green = 2, led1.blue = 3, led1.present = 1;
  EXPECT_EQ(list[1], led1);
  LightSetting led2;
  led2.present = 1;
  EXPECT_EQ(list[2], led2);
  EXPECT_EQ(data.CachedLightList(), list);
}

TEST_F(ProfileFiles, AudioLightSectionRoundTripsAndReadsFlags) {
  WriteText(profile, R"({"Device": [ {"AudioLightInfo": {"AudioMode": 2, "BkColorR": 1, "BkColorG": 2,
      "BkColorB": 3, "FgColorR": 4, "FgColorG": 5, "FgColorB": 6, "7ColorFlags": 9, "ColorTypeFlags": 0}} ]})");
  data.SetProfilePath(profile);
  data.LoadProfile(profile);
  // Fields in JSON order: AudioMode, the three background levels, the three foreground levels,
  // then the two flags. "7ColorFlags" 9 reads as the flag value 1.
  const AudioLightSetting expected{2, 1, 2, 3, 4, 5, 6, 1, 0};
  EXPECT_EQ(data.GetAudioLightSection(), expected);

  const AudioLightSetting changed{5, 10, 20, 30, 40, 50, 60, 0, 1};
  data.SetAudioLightSection(changed);
  ASSERT_TRUE(data.SaveProfile());
  EXPECT_EQ(ReadJson(profile)["Device"][0]["AudioLightInfo"],
            Parse(R"({"AudioMode": 5, "BkColorR": 10, "BkColorG": 20, "BkColorB": 30, "FgColorR": 40,
                      "FgColorG": 50, "FgColorB": 60, "7ColorFlags": 0, "ColorTypeFlags": 1})"));
  EXPECT_EQ(data.CachedAudioLightSetting(), changed);
}

// Each Assignment is split into three bytes: type in the high byte, param1 in the middle and
// param2 in the low byte. For example, 2097193 is 0x200029, so param2 is 0x29. keyIndex comes from
// the element's position in the list.
TEST_F(ProfileFiles, KeyListReadsBothHalvesAndWritesOnlyTheCurrentAssignment) {
  WriteText(profile, R"({"Device": [ {"KeyList": [
      {"Assignment": 1048832, "DefaultAssignment": 1048832},
      {"Assignment": 7340544, "DefaultAssignment": 1049088},
      {"Assignment": 2097193, "DefaultAssignment": 2097193} ]} ]})");
  data.SetProfilePath(profile);
  data.LoadProfile(profile);

  std::vector<KeyAssignmentEntry> keys = data.GetKeyList();
  ASSERT_EQ(keys.size(), 3u);
  for (uint16_t i = 0; i < 3; ++i) {
    EXPECT_EQ(keys[i].current.keyIndex, i);
    EXPECT_EQ(keys[i].byDefault.keyIndex, i);
  }
  // 7340544 = 0x700200: macro 2, play mode 0; its default is 0x100200.
  EXPECT_EQ(keys[1].current.type, 0x70);
  EXPECT_EQ(keys[1].current.param1, 0x02);
  EXPECT_EQ(keys[1].current.param2, 0x00);
  EXPECT_EQ(keys[1].byDefault.type, 0x10);
  EXPECT_EQ(keys[1].byDefault.param1, 0x02);
  EXPECT_EQ(keys[2].current.param2, 0x29);

  // Change key 0, scribble over the default half and the key indexes: only
  // "Assignment" of each element is written, in list order.
  keys[0].current.SetCode(0x30E900);  // volume up: consumer usage 0x00E9
  keys[0].current.keyIndex = 77;
  keys[0].byDefault.SetCode(0xFFFFFF);
  // Dropping the last entry shows that SetKeyList writes only as many elements as it is given and
  // leaves element 2 of the file as it was.
  keys.pop_back();  // a shorter list leaves later elements alone
  data.SetKeyList(keys);
  ASSERT_TRUE(data.SaveProfile());

  // Key 0's Assignment 3205376 is 0x30E900. Every DefaultAssignment keeps its stored value despite
  // the 0xFFFFFF written into byDefault, and keyIndex 77 has no effect because elements are
  // written in list order.
  EXPECT_EQ(ReadJson(profile)["Device"][0]["KeyList"], Parse(R"([
      {"Assignment": 3205376, "DefaultAssignment": 1048832},
      {"Assignment": 7340544, "DefaultAssignment": 1049088},
      {"Assignment": 2097193, "DefaultAssignment": 2097193} ])"));
  EXPECT_EQ(data.CachedKeyList(), keys);
}

// The side profile has its own section, so reading and saving another file's keys must leave the
// current device section as it was.
TEST_F(ProfileFiles, TheSideSectionEditsAnotherProfilesKeysWithoutTouchingTheCurrentOne) {
  const fs::path other = dir / "other.Json";
  WriteText(other, R"({"profilename": "Other", "Device": [ {"KeyList": [ {"Assignment": 5, "DefaultAssignment": 5} ]} ]})");
  data.SetProfilePath(profile);
  data.LoadProfile(profile);
  const Json::Value currentBefore = data.GetDeviceSection();

  data.LoadOtherProfile(other);
  std::vector<KeyAssignmentEntry> keys = data.GetOtherKeyList();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].current.Code(), 5u);
  keys[0].current.SetCode(0x700000);
  data.SetOtherKeyList(keys);
  ASSERT_TRUE(data.SaveOtherProfile(other));

  const Json::Value saved = ReadJson(other);
  EXPECT_EQ(saved["profilename"], "Other");
  // 7340032 is the decimal form of 0x700000. DefaultAssignment stays 5.
  EXPECT_EQ(saved["Device"][0]["KeyList"][0], Parse(R"({"Assignment": 7340032, "DefaultAssignment": 5})"));
  EXPECT_EQ(data.GetDeviceSection(), currentBefore);
  EXPECT_EQ(data.CachedOtherKeyList(), keys);
  // A side profile without a file is created from the default like the current one.
  EXPECT_EQ(data.LoadOtherProfile(dir / "third.Json"), Parse(kDefaultDoc)["Device"][0]);
  EXPECT_TRUE(fs::exists(dir / "third.Json"));
}

// ---- Custom light effects ----

namespace {

// Two effect steps. The second has a Time of 70000, above 16 bits, which checks that time is read
// without narrowing. The step's cycle is read from the key "Cyle".
constexpr const char* kLightFile = R"({"LEDEffectList": [
    {"LEDREGMode": 1, "LEDDirection": 1, "LEDBrightness": 4, "LEDSpeed": 3, "LEDMultiColor": 0,
     "red": 255, "green": 128, "blue": 0, "Time": 1500, "Cyle": 2},
    {"LEDREGMode": 4, "LEDDirection": 0, "LEDBrightness": 0, "LEDSpeed": 0, "LEDMultiColor": 1,
     "red": 0, "green": 0, "blue": 0, "Time": 70000, "Cyle": 0} ]})";

}  // namespace

// The store is built with row 1, and SelectItem 1 picks position 1 within a row. Row 1 position 1
// names the file holding kLightFile, while row 0 position 1 names row0b.light, which has one step.
TEST(LightEffectSteps, StepsComeFromTheDevicesRowAndItsUserDataFolder) {
  const fs::path folder = sys::DeviceDataDir("stepsdevice");
  // Row 0 and row 1 name different files for the same effect position.
  WriteText(folder / "vorne_light.config", R"({"LightInfo": [
      [ {"LightName": "row0-a", "Guid": "row0a"}, {"LightName": "row0-b", "Guid": "row0b"} ],
      [ {"LightName": "row1-a", "Guid": "row1a"}, {"LightName": "row1-b", "Guid": "2024_01_01_00_00_00_000"} ] ]})");
  WriteText(folder / "2024_01_01_00_00_00_000.light", kLightFile);
  WriteText(folder / "row0b.light", R"({"LEDEffectList": [ {"LEDREGMode": 9} ]})");

  CBasicProfiledata data("stepsdevice", 1);
  const fs::path profile = talvo::test::MakeTempDir("steps") / "p.Json";
  WriteText(profile, R"({"Device": [ {"LightInfo": {"SelectItem": 1}} ]})");
  data.LoadProfile(profile);
  data.GetLightSection();
  data.SetLightConfigPath(folder / "vorne_light.config");
  // The configuration path is stored and then read back, so LoadLightConfig receives the same
  // path.
  ASSERT_FALSE(data.LoadLightConfig(data.GetLightConfigPath()).isNull());

  const std::vector<LightEffectStep> steps = data.GetLightEffectSteps();
  ASSERT_EQ(steps.size(), 2u);
  LightEffectStep first;
  first.mode = 1, first.brightness = 4, first.speed = 3, first.direction = 1, first.multiColor = 0;
  first.red = 255, first.green = 128, first.blue = 0, first.time = 1500, first.cycle = 2;
  EXPECT_EQ(steps[0], first);
  EXPECT_EQ(steps[1].mode, 4);
  EXPECT_EQ(steps[1].multiColor, 1);
  EXPECT_EQ(steps[1].time, 70000u);
  EXPECT_EQ(data.CachedLightEffectSteps(), steps);

  // The same effect position on row 0 (the keyboard's row) names another file.
  data.SetLightConfigRow(0);
  ASSERT_EQ(data.GetLightEffectSteps().size(), 1u);
  EXPECT_EQ(data.CachedLightEffectSteps()[0].mode, 9);
}

TEST(LightEffectSteps, EmptyWithoutConfigurationEntryOrFile) {
  const fs::path folder = sys::DeviceDataDir("emptysteps");
  WriteText(folder / "vorne_light.config", R"({"LightInfo": [ [ {"LightName": "a", "Guid": "nofile"} ] ]})");
  CBasicProfiledata data("emptysteps", 0);
  // No light configuration has been loaded, so there is no entry to look up.
  EXPECT_TRUE(data.GetLightEffectSteps().empty());  // nothing loaded yet

  data.LoadLightConfig(folder / "vorne_light.config");
  EXPECT_TRUE(data.GetLightEffectSteps().empty());  // "nofile.light" does not exist

  LightSetting light;
  // Position 5 is past the only entry in row 0.
  light.selectItem = 5;  // no such effect
  data.SetLightSection(light);
  EXPECT_TRUE(data.GetLightEffectSteps().empty());

  // Loading a missing configuration clears the one loaded before it, so the configuration reads as
  // null.
  data.LoadLightConfig(folder / "missing.config");
  EXPECT_TRUE(data.GetLightConfig().isNull());
  EXPECT_TRUE(data.GetLightEffectSteps().empty());
}

// A Guid is joined to the device folder only when it is a plain file name. Parent references,
// separators of either kind, absolute paths and the empty name all give no steps, and only "ok"
// reaches its two-step file.
TEST(LightEffectSteps, AGuidThatIsNotAPlainFileNameIsRefused) {
  const fs::path folder = sys::DeviceDataDir("guiddevice");
  // Files a crafted configuration could reach if the name were joined as is.
  WriteText(sys::UserDataDir() / "x.light", kLightFile);
  WriteText(folder / "ok.light", kLightFile);

  // In this C++ literal "..\\\\x" is the JSON text ..\\x, which decodes to a backslash path.
  const std::pair<const char*, size_t> cases[] = {
      {"../x", 0}, {"..", 0}, {"sub/../../x", 0}, {"..\\\\x", 0}, {"/etc/passwd", 0}, {"", 0}, {"ok", 2},
  };
  CBasicProfiledata data("guiddevice", 0);
  for (const auto& [guid, count] : cases) {
    WriteText(folder / "vorne_light.config",
              std::string(R"({"LightInfo": [ [ {"LightName": "n", "Guid": ")") + guid + "\"} ] ]}");
    data.LoadLightConfig(folder / "vorne_light.config");
    EXPECT_EQ(data.GetLightEffectSteps().size(), count) << guid;
  }

  // A device folder name that is not plain is refused as well.
  CBasicProfiledata badFolder("..", 0);
  WriteText(folder / "vorne_light.config", R"({"LightInfo": [ [ {"LightName": "n", "Guid": "x"} ] ]})");
  badFolder.LoadLightConfig(folder / "vorne_light.config");
  EXPECT_TRUE(badFolder.GetLightEffectSteps().empty());
}

// The keyboard uses the "keyboard" folder under the user data folder and row 0. With no profile
// loaded, the single entry at position 0 supplies the two steps.
TEST(LightEffectSteps, TheKeyboardUsesItsOwnFolderAndRow) {
  CKeyboardProfiledata keyboard;
  EXPECT_EQ(keyboard.GetDeviceFolder(), "keyboard");
  EXPECT_EQ(keyboard.GetLightConfigRow(), 0);
  const fs::path config = LightConfigPath(kKeyboardFolder);
  EXPECT_EQ(config, sys::UserDataDir() / "keyboard" / "vorne_light.config");
  WriteText(config, R"({"LightInfo": [ [ {"LightName": "mine", "Guid": "kb"} ] ]})");
  WriteText(config.parent_path() / "kb.light", kLightFile);
  keyboard.LoadLightConfig(config);
  EXPECT_EQ(keyboard.GetLightEffectSteps().size(), 2u);
}
