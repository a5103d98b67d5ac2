/*
 * Tests the keyboard profile class on profiles written by hand: system stages round-trip through
 * the file, custom light colours per group are padded with zero colours in memory, written and
 * read back, and bad group numbers or counts leave the section unchanged. Load rewrites the file
 * and reloads the same object, so one test can load new content several times.
 */
#include "config_store/keyboard_profile_data.h"

#include <gtest/gtest.h>

#include "config_test_files.h"
#include "test_env.h"

namespace fs = std::filesystem;
using namespace config_store;
using config_store::test::Parse;
using config_store::test::ReadJson;
using config_store::test::WriteText;

namespace {

class KeyboardProfile : public ::testing::Test {
 protected:
  void Load(const std::string& section) {
    // The one-element Device array holds the section text each test passes in.
    WriteText(profile, "{\"profileUUID\": \"k\", \"Device\": [" + section + "]}");
    keyboard.SetProfilePath(profile);
    keyboard.LoadProfile(profile);
  }
  const fs::path profile = talvo::test::MakeTempDir("keyboard") / "k.Json";
  CKeyboardProfiledata keyboard;
};

}  // namespace

TEST_F(KeyboardProfile, SystemStagesRoundTrip) {
  Load("{}");
  EXPECT_EQ(keyboard.GetSystemStages(), KeyboardSystemStages{});
  // Fields in struct order are Repeat, RepeatDelay, Key6Flag, PollingRate, WFlag and WinFlag, as
  // the stored keys below show.
  keyboard.SetSystemStages({20, 2, 1, 3, 0, 1});
  ASSERT_TRUE(keyboard.SaveProfile());
  EXPECT_EQ(ReadJson(profile)["Device"][0]["SystemStages"],
            Parse(R"({"Repeat": 20, "RepeatDelay": 2, "Key6Flag": 1, "PollingRate": 3, "WFlag": 0, "WinFlag": 1})"));
  // Loading again into the same object must replace the values just set, the cached copy included.
  Load(R"({"SystemStages": {"Repeat": 31, "RepeatDelay": 1, "Key6Flag": 0, "PollingRate": 2, "WFlag": 1,
                            "WinFlag": 0}})");
  EXPECT_EQ(keyboard.GetSystemStages(), (KeyboardSystemStages{31, 1, 0, 2, 1, 0}));
  EXPECT_EQ(keyboard.CachedSystemStages(), (KeyboardSystemStages{31, 1, 0, 2, 1, 0}));
}

TEST_F(KeyboardProfile, MissingGroupColoursAreCreatedAsZero) {
  Load(R"({"CustomLightMode": {"LightColorInfo": [ [ {"Red": 1, "Green": 2, "Blue": 3, "Alpha": 255} ] ]}})");

  // Group 0 has one key; keys 1 and 2 are created.
  const std::vector<KeyColor> group0 = keyboard.GetCustomLightColors(0, 3);
  // Key 0 keeps its stored colour, while keys 1 and 2 come back as default KeyColor values and are
  // written into group 0 as zero colours.
  EXPECT_EQ(group0, (std::vector<KeyColor>{{1, 2, 3, 255}, {}, {}}));
  EXPECT_EQ(keyboard.GetDeviceSection()["CustomLightMode"]["LightColorInfo"][0][2],
            Parse(R"({"Red": 0, "Green": 0, "Blue": 0, "Alpha": 0})"));

  // Group 2 does not exist: two zero colours, created with all four members.
  EXPECT_EQ(keyboard.GetCustomLightColors(2, 2), (std::vector<KeyColor>(2)));
  // The cached colours are those of the last read, group 2.
  EXPECT_EQ(keyboard.CachedKeyColors(), (std::vector<KeyColor>(2)));
  const Json::Value groups = keyboard.GetDeviceSection()["CustomLightMode"]["LightColorInfo"];
  ASSERT_EQ(groups.size(), 3u);
  // Group 1 is skipped over and stays null.
  EXPECT_TRUE(groups[1].isNull());
  EXPECT_EQ(groups[2].size(), 2u);
  EXPECT_EQ(groups[2][1], Parse(R"({"Red": 0, "Green": 0, "Blue": 0, "Alpha": 0})"));

  // Creation stays in memory until a save.
  EXPECT_EQ(ReadJson(profile)["Device"][0]["CustomLightMode"]["LightColorInfo"].size(), 1u);
}

TEST_F(KeyboardProfile, GroupColoursAreWrittenAndReadBack) {
  Load("{}");
  std::vector<KeyColor> colours(170);
  for (size_t k = 0; k < colours.size(); ++k) {
    // The casts wrap to eight bits: for k = 169 green is 255 - 169 = 86 and blue is 507 - 256 =
    // 251, the values checked below.
    colours[k] = {static_cast<uint8_t>(k), static_cast<uint8_t>(255 - k), static_cast<uint8_t>(k * 3), 255};
  }
  keyboard.SetCustomLightColors(colours, 1);
  keyboard.SetCustomLightGroup(1);
  ASSERT_TRUE(keyboard.SaveProfile());

  CKeyboardProfiledata reloaded;
  reloaded.LoadProfile(profile);
  EXPECT_EQ(reloaded.GetCustomLightColors(1, 170), colours);
  EXPECT_EQ(reloaded.GetCustomLightGroup(), 1);
  EXPECT_EQ(ReadJson(profile)["Device"][0]["CustomLightMode"]["LightColorInfo"][1][169],
            Parse(R"({"Red": 169, "Green": 86, "Blue": 251, "Alpha": 255})"));
}

TEST_F(KeyboardProfile, OutOfRangeGroupsAndCountsTouchNothing) {
  Load("{}");
  const Json::Value before = keyboard.GetDeviceSection();
  EXPECT_EQ(keyboard.GetCustomLightColors(-1, 4), std::vector<KeyColor>(4));
  EXPECT_EQ(keyboard.GetCustomLightColors(100000, 4), std::vector<KeyColor>(4));
  // A count of 100000 still returns zero colours, but unlike the three-key read in the test above
  // it leaves the section unchanged, as the final equality shows.
  EXPECT_EQ(keyboard.GetCustomLightColors(0, 100000), std::vector<KeyColor>(100000));
  // A negative count gives an empty list.
  EXPECT_TRUE(keyboard.GetCustomLightColors(0, -5).empty());
  // Writes to group -1 and group 1 << 30 are dropped, and the selected group stays 0.
  keyboard.SetCustomLightColors({{1, 1, 1, 1}}, -1);
  keyboard.SetCustomLightColors({{1, 1, 1, 1}}, 1 << 30);
  EXPECT_EQ(keyboard.GetDeviceSection(), before);
  EXPECT_EQ(keyboard.GetCustomLightGroup(), 0);
}
