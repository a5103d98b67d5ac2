// Profile files are user files: a hand edit or another program can leave
// any member with the wrong JSON type. JsonCpp throws when a value is used as
// the wrong type; the profile classes must instead fall back and carry on.

#include <gtest/gtest.h>

#include "config_store/headset_profile_data.h"
#include "config_store/keyboard_profile_data.h"
#include "config_store/mouse_profile_data.h"
#include "config_test_files.h"
#include "test_env.h"

namespace fs = std::filesystem;
using namespace config_store;
using config_store::test::ReadJson;
using config_store::test::WriteText;

namespace {

// Every section present with a type it must not have.
constexpr const char* kWrongTypes = R"({
  "LightInfo": 5, "LightList": {"a": 1}, "AudioLightInfo": [1, 2], "KeyList": "keys",
  "DPIStages": [1], "SystemStages": "x", "ReportStages": 3, "ReportStages24g": [], "CorrectInfo": {"n": 1},
  "CustomLightMode": {"LightColorInfo": {"0": 1}, "CustomLightModeGroupIndex": "two"},
  "SystemSetStages": true, "EQHzValueInfo": {"1": 2}, "CustomEQNameInfo": 7, "CustomEQHzValueInfo": "c"
})";

// Sections whose inner elements have the wrong type.
constexpr const char* kWrongElements = R"({
  "LightList": [1, "x", [2]], "KeyList": [3, {"Assignment": "a"}], "CorrectInfo": [null, 4],
  "DPIStages": {"StageActive": [], "StageDPIs": [5, "y"]},
  "CustomLightMode": {"LightColorInfo": [7, [8]]},
  "EQHzValueInfo": [1, "p", [9]], "CustomEQNameInfo": [1, {"Name": 2}], "CustomEQHzValueInfo": [[null]]
})";

// Each parameter is the raw text of a device section. SetUp wraps it as {"Device": [text]}, so
// "5", "\"section\"" and "[]" make the section itself a number, a string and an array.
class MalformedSection : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { WriteText(profile, std::string("{\"Device\": [") + GetParam() + "]}"); }
  const fs::path profile = talvo::test::MakeTempDir("malformed") / "p.Json";
};

}  // namespace

TEST_P(MalformedSection, MouseFallsBackAndStillSaves) {
  CMouseProfiledata mouse;
  mouse.SetProfilePath(profile);
  // Every getter and setter runs on the malformed section and must fall back instead of letting a
  // JsonCpp type exception escape.
  ASSERT_NO_THROW({
    mouse.LoadProfile(profile);
    mouse.GetLightSection();
    mouse.GetLightList();
    mouse.GetKeyList();
    mouse.GetDpiStages();
    mouse.GetMouseSystemStages();
    mouse.GetCorrectInfo();
    mouse.SetLightSection({});
    mouse.SetKeyList(std::vector<KeyAssignmentEntry>(2));
    mouse.SetDpiStages(std::vector<DpiStage>(5));
    mouse.SetActiveDpiStage(1);
    mouse.SetMouseSystemStages({500, 10, 1, 0, 3, 1, 2});
  });
  // The light section reads as a default LightSetting.
  EXPECT_EQ(mouse.GetLightSection(), LightSetting{});
  // The save must succeed even when the section was not an object. Reloading shows that the values
  // set above were written.
  ASSERT_TRUE(mouse.SaveProfile());
  CMouseProfiledata reloaded;
  reloaded.LoadProfile(profile);
  EXPECT_EQ(reloaded.GetMouseSystemStages(), (MouseSystemStages{500, 10, 1, 0, 3, 1, 2}));
  EXPECT_EQ(reloaded.GetDpiStages().size(), 5u);
  EXPECT_EQ(reloaded.GetKeyList().size(), 2u);
}

TEST_P(MalformedSection, KeyboardFallsBackAndStillSaves) {
  CKeyboardProfiledata keyboard;
  keyboard.SetProfilePath(profile);
  // Custom light colours are read for groups 0 and 1 over 170 keys, and then written to group 1.
  ASSERT_NO_THROW({
    keyboard.LoadProfile(profile);
    keyboard.GetAudioLightSection();
    keyboard.GetSystemStages();
    keyboard.GetCustomLightGroup();
    keyboard.GetCustomLightColors(0, 170);
    keyboard.GetCustomLightColors(1, 170);
    keyboard.SetAudioLightSection({});
    keyboard.SetSystemStages({});
    keyboard.SetCustomLightColors(std::vector<KeyColor>(170, KeyColor{1, 2, 3, 4}), 1);
    keyboard.SetCustomLightGroup(1);
  });
  ASSERT_TRUE(keyboard.SaveProfile());
  CKeyboardProfiledata reloaded;
  reloaded.LoadProfile(profile);
  // All 170 colours written to group 1 come back after the reload, along with the chosen group.
  EXPECT_EQ(reloaded.GetCustomLightColors(1, 170), std::vector<KeyColor>(170, KeyColor{1, 2, 3, 4}));
  EXPECT_EQ(reloaded.GetCustomLightGroup(), 1);
}

TEST_P(MalformedSection, HeadsetFallsBackAndStillSaves) {
  CHs6533Profiledata headset;
  headset.SetProfilePath(profile);
  ASSERT_NO_THROW({
    headset.LoadProfile(profile);
    headset.GetSystemSetStages();
    headset.GetCustomEqNames();
    for (int preset = 0; preset <= 14; ++preset) headset.GetEqValues(preset);
    headset.GetCustomEqValues(0);
    headset.RemoveCustomEqValues(0);
    headset.SetSystemSetStages({});
    headset.SetEqValues(3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    headset.SetCustomEqNames({L"a"});
    headset.SetCustomEqValues(0, {});
  });
  ASSERT_TRUE(headset.SaveProfile());
  CHs6533Profiledata reloaded;
  reloaded.LoadProfile(profile);
  // The values set for preset 3 and the custom names survive the save and the reload.
  EXPECT_EQ(reloaded.GetEqValues(3), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(reloaded.GetCustomEqNames(), std::vector<std::wstring>{L"a"});
}

static std::string ShapeName(const ::testing::TestParamInfo<const char*>& info) {
  static const char* const kNames[] = {"WrongTypes", "WrongElements", "Number", "String", "EmptyArray"};
  return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(Shapes, MalformedSection,
                         ::testing::Values(kWrongTypes, kWrongElements, "5", "\"section\"", "[]"), ShapeName);
