// The colour picker's file and the audio-light style file: what is written
// (members written out by hand), what is read back, and what happens when a
// copy is missing or unreadable.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "config_store/audio_style_file.h"
#include "config_store/colour_option_file.h"
#include "config_store/device_folders.h"
#include "config_store/json_file_util.h"
#include "test_env.h"

using namespace config_store;

namespace {

// Reads the whole file in binary mode so the text is compared byte for byte.
std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Opening without append truncates the file, so each call replaces the whole content.
void WriteText(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Parses through the same JsonFileUtil routine that the code under test uses.
Json::Value Parse(const std::string& text) { return JsonFileUtil::ParseJsonText(text); }

}  // namespace

// ---- colour option file -------------------------------------------------------

TEST(ColourOptionFile, ColourTextIsReadAsBase16) {
  // Colour text is read as base 16. Leading spaces and an optional "0x" are accepted, reading
  // stops at the first non-hex character, and text with no leading digit ("zz12", "", "-5", "0x")
  // gives 0. A value too large for 32 bits gives 0xFFFFFFFF.
  struct Case {
    const char* text;
    uint32_t expected;
  } cases[] = {
      {"FF00FF00", 0xFF00FF00u}, {"ff12ab34", 0xFF12AB34u}, {"000000FF", 0x000000FFu}, {"0x7F", 0x7Fu},
      {"  FF", 0xFFu},           {"12zz", 0x12u},           {"zz12", 0u},              {"", 0u},
      {"-5", 0u},                {"1FFFFFFFF", 0xFFFFFFFFu}, {"0x", 0u},
  };
  for (const Case& c : cases) EXPECT_EQ(ColourOptionFile::ParseColourText(c.text), c.expected) << c.text;
}

TEST(ColourOptionFile, SavingPresetsAndCollectedColoursWritesTheirMembers) {
  const auto dir = talvo::test::MakeTempDir("colour");
  // The default path does not exist. The saves below must create the user file without one.
  ColourOptionFile file(dir / "color_option_info.config", dir / "missing.config");
  PresetColours presets;
  presets[0] = 0xFFFF0000u;
  presets[19] = 0xFF0A0B0Cu;
  // The second argument is stored as "palletDialogcoloroption_selectitem".
  ASSERT_TRUE(file.SavePresets(presets, 7));
  CollectedColours slots;
  slots[2] = CollectedColour{0xFF00AB00u, "1"};
  slots[3] = CollectedColour{0xFFFFFFFFu, ""};
  ASSERT_TRUE(file.SaveCollected(slots, 2));

  const Json::Value doc = Parse(ReadText(file.UserPath()));
  const Json::Value& root = doc["coloroptioninfo"];
  // Colours are written as eight uppercase hex digits with leading zeros, so 0xFF0A0B0C gives
  // "FF0A0B0C".
  EXPECT_EQ(root["palletDialogcoloroption"][0]["color"].asString(), "FFFF0000");
  EXPECT_EQ(root["palletDialogcoloroption"][19]["color"].asString(), "FF0A0B0C");
  EXPECT_TRUE(root["palletDialogcoloroption"][1].isNull());  // no such option: left alone
  EXPECT_EQ(root["palletDialogcoloroption_selectitem"].asInt(), 7);
  EXPECT_EQ(root["palletDialogcollectcoloroption"][2]["color"].asString(), "FF00AB00");
  EXPECT_EQ(root["palletDialogcollectcoloroption"][2]["UserData"].asString(), "1");
  EXPECT_EQ(root["palletDialogcollectcoloroption"][3]["color"].asString(), "FFFFFFFF");
  EXPECT_EQ(root["palletDialogcollectcoloroption"][3]["UserData"].asString(), "");
  // The selected collected slot, 2, is stored next to the slot array in the same way as the
  // palette index.
  EXPECT_EQ(root["palletDialogcollectcoloroption_selectitem"].asInt(), 2);

  // Read back through the window's readers.
  const Json::Value read = file.ReadForWindow();
  EXPECT_EQ(ColourOptionFile::StoredPaletteIndex(read), 7);
  // Slot 2 carries UserData "1", so the document counts as holding a stored collected slot.
  EXPECT_TRUE(ColourOptionFile::HasStoredCollectedSlot(read));
  const auto slot2 = ColourOptionFile::StoredCollected(read, 2);
  ASSERT_TRUE(slot2);
  EXPECT_EQ(slot2->colour, 0xFF00AB00u);
  EXPECT_EQ(slot2->userData, "1");
  // Slot 4 was never given a colour, so no value is returned for it.
  EXPECT_FALSE(ColourOptionFile::StoredCollected(read, 4));
}

// An empty user file and one that cannot be parsed are both overwritten with the default copy when
// the window reads, so the palette index 3 is seen both in memory and on disk.
TEST(ColourOptionFile, AnUnreadableUserCopyIsReplacedByTheDefaultCopy) {
  const auto dir = talvo::test::MakeTempDir("colour");
  WriteText(dir / "default.config", R"({"coloroptioninfo": {"palletDialogcoloroption_selectitem": 3}})");
  for (const char* userText : {"", "not json {"}) {
    SCOPED_TRACE(userText);
    WriteText(dir / "user.config", userText);
    ColourOptionFile file(dir / "user.config", dir / "default.config");
    const Json::Value doc = file.ReadForWindow();
    EXPECT_EQ(ColourOptionFile::StoredPaletteIndex(doc), 3);
    EXPECT_EQ(ColourOptionFile::StoredPaletteIndex(Parse(ReadText(dir / "user.config"))), 3);
  }
}

// With no default copy there is nothing to restore from, so the read returns null and the damaged
// user file keeps its exact text.
TEST(ColourOptionFile, WithoutADefaultCopyTheUserCopyIsLeftAsItIs) {
  const auto dir = talvo::test::MakeTempDir("colour");
  WriteText(dir / "user.config", "half a file {\"coloroptioninfo\"");
  ColourOptionFile file(dir / "user.config", dir / "no-default.config");
  EXPECT_TRUE(file.ReadForWindow().isNull());
  EXPECT_EQ(ReadText(dir / "user.config"), "half a file {\"coloroptioninfo\"");
}

// Checks the default file that Standard() points to. No collected slot has UserData "1", which
// matches the twenty empty slots named in the test.
TEST(ColourOptionFile, TheShippedDefaultHoldsTwentyPresetsAndTwentyEmptySlots) {
  const ColourOptionFile file = ColourOptionFile::Standard();
  const Json::Value doc = JsonFileUtil().ParseJsonFile(file.DefaultPath());
  ASSERT_TRUE(doc.isObject());
  const Json::Value& root = doc["coloroptioninfo"];
  ASSERT_EQ(root["palletDialogcoloroption"].size(), 20u);
  EXPECT_EQ(root["palletDialogcoloroption"][0]["color"].asString(), "FFFF0000");
  EXPECT_EQ(root["palletDialogcoloroption_selectitem"].asInt(), 4);
  ASSERT_EQ(root["palletDialogcollectcoloroption"].size(), 20u);
  for (Json::ArrayIndex i = 0; i < 20; ++i) {
    EXPECT_NE(root["palletDialogcollectcoloroption"][i]["UserData"].asString(), "1") << i;
  }
}

// ---- audio styles ---------------------------------------------------------------

TEST(AudioStyles, ReadFromTheDocumentWithLevelsCutToEightBits) {
  // Names use keys numbered 1 to 4 for names[0] to names[3], while levels use keys numbered 0 to
  // 3. Levels keep their low byte, so 300 gives 44 and -1 gives 255. A name that is not text reads
  // as "", and a missing level reads as 0.
  const Json::Value device = Parse(R"({"AudioLightInfo": {
      "nAudioStyle": 2, "nStyleName1": "Rock", "nStyleName3": "夜", "nStyleName4": 5,
      "nStyleR0": 9, "nStyleG0": 300, "nStyleB0": -1,
      "nStyleR1": 1, "nStyleG1": 2, "nStyleB1": 3,
      "nStyleR3": 7, "nStyleB3": 8}})");
  const AudioStyleSet set = AudioStylesFromDocument(device);
  EXPECT_EQ(set.current, 2);
  EXPECT_EQ(set.names[0], "Rock");
  EXPECT_EQ(set.names[1], "");
  EXPECT_EQ(set.names[2], "夜");
  EXPECT_EQ(set.names[3], "");  // not text
  EXPECT_EQ(set.levels[0], (std::array<uint8_t, 3>{9, 44, 255}));
  EXPECT_EQ(set.levels[1], (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(set.levels[2], (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(set.levels[3], (std::array<uint8_t, 3>{7, 0, 8}));
  // A null document and one without "AudioLightInfo" both give a default-constructed set.
  EXPECT_EQ(AudioStylesFromDocument(Json::Value()), AudioStyleSet{});
  EXPECT_EQ(AudioStylesFromDocument(Parse(R"({"Other": 1})")), AudioStyleSet{});
}

// CurrentLevels returns the levels of the style in use when current is 0 to 3, and style 0's
// levels for any larger value up to 255.
TEST(AudioStyles, TheStyleInUseOutsideTheFourGivesStyleZerosLevels) {
  AudioStyleSet set;
  set.levels = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {9, 9, 0}}};
  struct Case {
    uint8_t current;
    std::array<uint8_t, 3> levels;
  } cases[] = {{0, {1, 2, 3}}, {3, {9, 9, 0}}, {4, {1, 2, 3}}, {7, {1, 2, 3}}, {255, {1, 2, 3}}};
  for (const Case& c : cases) {
    set.current = c.current;
    EXPECT_EQ(set.CurrentLevels(), c.levels) << int(c.current);
  }
}

TEST(AudioStyles, StoredSetHoldsEveryMemberAndTheRestOfTheFileStays) {
  const auto dir = talvo::test::MakeTempDir("styles");
  WriteText(dir / "AudioFile.json", R"({"Device": {"Kept": true, "AudioLightInfo": {"Old": 1}}, "Other": "x"})");
  AudioStyleKeeper keeper(dir / "AudioFile.json", dir / "none.json");
  // Start reads the user file before Store replaces the set in memory; SaveFile then writes that
  // set out.
  keeper.Start();
  AudioStyleSet set;
  set.current = 3;
  set.names = {"A", "B", "第三组", "D"};
  set.levels = {{{1, 0, 2}, {3, 4, 5}, {6, 7, 8}, {9, 1, 0}}};
  keeper.Store(set);
  EXPECT_EQ(keeper.Current(), set);
  ASSERT_TRUE(keeper.SaveFile());

  const Json::Value file = Parse(ReadText(dir / "AudioFile.json"));
  EXPECT_EQ(file["Other"].asString(), "x");
  EXPECT_TRUE(file["Device"]["Kept"].asBool());
  const Json::Value& info = file["Device"]["AudioLightInfo"];
  // "AudioLightInfo" is rebuilt from the set with exactly 17 members (1 + 4 + 12), so the old
  // "Old" key is dropped, while "Kept" and the top-level "Other" stay.
  EXPECT_EQ(info.size(), 17u);  // the style in use, four names, twelve levels
  EXPECT_EQ(info["nAudioStyle"].asInt(), 3);
  EXPECT_EQ(info["nStyleName1"].asString(), "A");
  EXPECT_EQ(info["nStyleName3"].asString(), "第三组");
  EXPECT_EQ(info["nStyleR0"].asInt(), 1);
  EXPECT_EQ(info["nStyleG0"].asInt(), 0);
  EXPECT_EQ(info["nStyleB0"].asInt(), 2);
  EXPECT_EQ(info["nStyleG1"].asInt(), 4);
  EXPECT_EQ(info["nStyleB2"].asInt(), 8);
  EXPECT_EQ(info["nStyleR3"].asInt(), 9);
  EXPECT_EQ(info["nStyleB3"].asInt(), 0);
  EXPECT_FALSE(info.isMember("Old"));
}

// The user file holds JSON null, which has no "Device", so Start copies the default file over it
// and reads the set from that copy.
TEST(AudioStyles, StartCopiesTheDefaultOverAUserCopyWithoutDevice) {
  const auto dir = talvo::test::MakeTempDir("styles");
  const std::string defaults = R"({"Device": {"AudioLightInfo": {"nAudioStyle": 1, "nStyleG1": 6}}})";
  WriteText(dir / "default.json", defaults);
  WriteText(dir / "AudioFile.json", "null");
  AudioStyleKeeper keeper(dir / "AudioFile.json", dir / "default.json");
  const AudioStyleSet& set = keeper.Start();
  EXPECT_EQ(set.current, 1);
  EXPECT_EQ(set.levels[1][1], 6);
  EXPECT_EQ(Parse(ReadText(dir / "AudioFile.json")), Parse(defaults));
}

// A user file that cannot be parsed is left untouched when there is no default copy, and Start
// returns an empty set.
TEST(AudioStyles, WithoutADefaultCopyTheUserCopyIsNotOverwritten) {
  const auto dir = talvo::test::MakeTempDir("styles");
  WriteText(dir / "AudioFile.json", "{ broken");
  AudioStyleKeeper keeper(dir / "AudioFile.json", dir / "none.json");
  EXPECT_EQ(keeper.Start(), AudioStyleSet{});
  EXPECT_EQ(ReadText(dir / "AudioFile.json"), "{ broken");
  // Restoring without a default changes nothing either.
  EXPECT_FALSE(keeper.RestoreDefault());
  EXPECT_EQ(ReadText(dir / "AudioFile.json"), "{ broken");
}

// RestoreDefault overwrites the user file with the default copy and reloads the set in memory from
// it.
TEST(AudioStyles, RestoringTheDefaultReplacesTheUserCopyAndTheSet) {
  const auto dir = talvo::test::MakeTempDir("styles");
  const std::string defaults = R"({"Device": {"AudioLightInfo": {"nAudioStyle": 0, "nStyleR0": 9}}})";
  WriteText(dir / "default.json", defaults);
  WriteText(dir / "AudioFile.json", R"({"Device": {"AudioLightInfo": {"nAudioStyle": 2, "nStyleR0": 1}}})");
  AudioStyleKeeper keeper(dir / "AudioFile.json", dir / "default.json");
  EXPECT_EQ(keeper.Start().current, 2);
  ASSERT_TRUE(keeper.RestoreDefault());
  EXPECT_EQ(keeper.Current().current, 0);
  EXPECT_EQ(keeper.Current().levels[0][0], 9);
  EXPECT_EQ(Parse(ReadText(dir / "AudioFile.json")), Parse(defaults));
}

// The shipped default names four styles in order, and style 0, the one in use, has levels {9, 0,
// 0}.
TEST(AudioStyles, TheShippedDefaultHasFourNamedStyles) {
  const AudioStyleKeeper keeper = AudioStyleKeeper::Standard();
  const AudioStyleSet set = AudioStylesFromDocument(JsonFileUtil().ParseJsonFile(keeper.DefaultPath())["Device"]);
  EXPECT_EQ(set.current, 0);
  EXPECT_EQ(set.names, (std::array<std::string, 4>{"Red", "Green", "Blue", "White"}));
  EXPECT_EQ(set.levels[0], (std::array<uint8_t, 3>{9, 0, 0}));
  EXPECT_EQ(set.levels[3], (std::array<uint8_t, 3>{9, 9, 9}));
}
