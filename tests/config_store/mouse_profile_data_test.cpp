/*
 * These tests cover how CMouseProfiledata reads and writes one mouse device section, with each
 * test writing a profile file by hand and loading it. The DPI stage list is cached across loads.
 * Reading merges the document's stages with cached ones beyond its length. Saving overwrites only
 * as many document stages as were set and leaves the rest. The active stage is read only by
 * GetDpiStages. The system settings come from three separate sections, and the correction entries
 * are read with wide-string names.
 */
#include "config_store/mouse_profile_data.h"

#include <gtest/gtest.h>

#include "config_test_files.h"
#include "test_env.h"

namespace fs = std::filesystem;
using namespace config_store;
using config_store::test::Parse;
using config_store::test::ReadJson;
using config_store::test::WriteText;

namespace {

// Builds n stage objects with a DPI of first + i on both axes and a red of i. For example,
// StageJson(5, 10) gives DPIs 10 to 14 and reds 0 to 4.
std::string StageJson(int n, int first) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    if (i) out += ",";
    const int v = first + i;
    out += "{\"StageActive\": 1, \"StageXY\": 0, \"StageDPIX\": " + std::to_string(v) + ", \"StageDPIY\": " +
           std::to_string(v) + ", \"StageColorR\": " + std::to_string(i) + ", \"StageColorG\": 0, \"StageColorB\": 0}";
  }
  return out;
}

// Builds an enabled stage with equal X and Y DPI and the given red; green, blue and the XY flag
// keep their defaults.
DpiStage Stage(uint16_t v, uint8_t red) {
  DpiStage s;
  s.enabled = 1;
  s.dpiX = v;
  s.dpiY = v;
  s.red = red;
  return s;
}

class MouseProfile : public ::testing::Test {
 protected:
  // Writes the file with a fixed profilename and then loads it. Calling it again on the same
  // object keeps that object's caches.
  void Load(const std::string& section) {
    WriteText(profile, "{\"profilename\": \"m\", \"Device\": [" + section + "]}");
    mouse.SetProfilePath(profile);
    mouse.LoadProfile(profile);
  }
  const fs::path profile = talvo::test::MakeTempDir("mouse") / "m.Json";
  CMouseProfiledata mouse;
};

}  // namespace

TEST_F(MouseProfile, ThreeStagesSavedOverFiveLeaveFiveInTheDocument) {
  Load("{\"DPIStages\": {\"StageActive\": 2, \"StageDPIs\": [" + StageJson(5, 10) + "]}}");
  ASSERT_EQ(mouse.GetDpiStages().size(), 5u);
  EXPECT_EQ(mouse.GetActiveDpiStage(), 2);

  mouse.SetDpiStages({Stage(40, 7), Stage(41, 8), Stage(42, 9)});
  EXPECT_EQ(mouse.CachedDpiStages().size(), 3u);
  ASSERT_TRUE(mouse.SaveProfile());

  const Json::Value stages = ReadJson(profile)["Device"][0]["DPIStages"]["StageDPIs"];
  // Only the first three stages in the document were overwritten. Stages 3 and 4 keep DPIs 13 and
  // 14, even though the cache held three stages.
  ASSERT_EQ(stages.size(), 5u);
  EXPECT_EQ(stages[0], Parse(R"({"StageActive": 1, "StageXY": 0, "StageDPIX": 40, "StageDPIY": 40,
                                  "StageColorR": 7, "StageColorG": 0, "StageColorB": 0})"));
  EXPECT_EQ(stages[2]["StageDPIX"], 42);
  EXPECT_EQ(stages[3]["StageDPIX"], 13);  // untouched
  EXPECT_EQ(stages[4]["StageDPIX"], 14);

  const std::vector<DpiStage> again = mouse.GetDpiStages();
  ASSERT_EQ(again.size(), 5u);
  EXPECT_EQ(again[1], Stage(41, 8));
  // Reading again gives five stages: the three that were set, followed by the document's remaining
  // stages, where stage 4 is DPI 14 with red 4.
  EXPECT_EQ(again[4], Stage(14, 4));
}

TEST_F(MouseProfile, CachedStagesBeyondTheDocumentSurviveAndAMissingSectionKeepsTheCache) {
  Load("{\"DPIStages\": {\"StageActive\": 4, \"StageDPIs\": [" + StageJson(5, 10) + "]}}");
  mouse.GetDpiStages();

  Load("{\"DPIStages\": {\"StageActive\": 1, \"StageDPIs\": [" + StageJson(3, 20) + "]}}");
  std::vector<DpiStage> merged = mouse.GetDpiStages();
  ASSERT_EQ(merged.size(), 5u);
  // The new document supplies stages 0 to 2 (20 + 2 = 22), and the cache supplies stages 3 and 4.
  EXPECT_EQ(merged[2].dpiX, 22);
  EXPECT_EQ(merged[3].dpiX, 13);  // from the earlier profile
  EXPECT_EQ(mouse.GetActiveDpiStage(), 1);

  Load("{\"LightInfo\": {}}");
  // A section without "DPIStages" leaves both the stage cache and the active stage as they were.
  EXPECT_EQ(mouse.GetDpiStages(), merged);
  EXPECT_EQ(mouse.GetActiveDpiStage(), 1);
}

TEST_F(MouseProfile, ActiveStageIsCachedAndWritten) {
  Load("{\"DPIStages\": {\"StageActive\": 3}}");
  // Until GetDpiStages runs, the active stage is the cached 0 rather than the document's 3.
  EXPECT_EQ(mouse.GetActiveDpiStage(), 0);  // not read until GetDpiStages
  EXPECT_TRUE(mouse.GetDpiStages().empty());
  EXPECT_EQ(mouse.GetActiveDpiStage(), 3);
  mouse.SetActiveDpiStage(1);
  EXPECT_EQ(mouse.GetActiveDpiStage(), 1);
  ASSERT_TRUE(mouse.SaveProfile());
  // With no stages set, the save writes only "StageActive" and adds no stage list.
  EXPECT_EQ(ReadJson(profile)["Device"][0]["DPIStages"], Parse(R"({"StageActive": 1})"));
}

TEST_F(MouseProfile, SystemStagesFallBackPerSection) {
  const std::string system =
      R"("SystemStages": {"DoubleClickTime": 500, "MouseSpeed": 10, "PointerPrecision": 1, "ScorllPage": 1,
                          "WheelScorlllinse": 3})";
  const std::string report = R"("ReportStages": {"StageActive": 2})";
  const std::string report24g = R"("ReportStages24g": {"StageActive24g": 4})";
  // The seven fields are five from "SystemStages" followed by the two active report stages. With
  // no "SystemStages", every field reads 0 even when the report sections are present. A missing
  // report section gives 0 for its field alone.
  const std::pair<std::string, MouseSystemStages> cases[] = {
      {"{" + report + "," + report24g + "}", {}},  // no "SystemStages": everything 0
      {"{" + system + "," + report + "," + report24g + "}", {500, 10, 1, 1, 3, 2, 4}},
      {"{" + system + "," + report + "}", {500, 10, 1, 1, 3, 2, 0}},
      {"{" + system + "," + report24g + "}", {500, 10, 1, 1, 3, 0, 4}},
  };
  for (const auto& [section, expected] : cases) {
    Load(section);
    EXPECT_EQ(mouse.GetMouseSystemStages(), expected) << section;
    EXPECT_EQ(mouse.CachedMouseSystemStages(), expected) << section;
  }
}

TEST_F(MouseProfile, SetSystemStagesWritesTheThreeSections) {
  Load("{}");
  // One call writes all three sections under the key spellings they are read with, and leaves the
  // top-level "profilename" alone.
  mouse.SetMouseSystemStages({400, 12, 0, 1, 5, 3, 1});
  ASSERT_TRUE(mouse.SaveProfile());
  const Json::Value section = ReadJson(profile)["Device"][0];
  EXPECT_EQ(section["SystemStages"],
            Parse(R"({"DoubleClickTime": 400, "MouseSpeed": 12, "PointerPrecision": 0, "ScorllPage": 1,
                      "WheelScorlllinse": 5})"));
  EXPECT_EQ(section["ReportStages"], Parse(R"({"StageActive": 3})"));
  EXPECT_EQ(section["ReportStages24g"], Parse(R"({"StageActive24g": 1})"));
  EXPECT_EQ(ReadJson(profile)["profilename"], "m");
}

TEST_F(MouseProfile, CorrectInfoIsReadWithWideNames) {
  Load(R"({"CorrectInfo": [
      {"CorrectPixThresh": 4, "CorrectMinSq": 16, "CorrectSelect": 0, "CorrectName": "Medium"},
      {"CorrectPixThresh": 8, "CorrectMinSq": 64, "CorrectSelect": 1, "CorrectName": "\u5f3a"} ]})");
  const std::vector<CorrectEntry> entries = mouse.GetCorrectInfo();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (CorrectEntry{4, 16, 0, L"Medium"}));
  EXPECT_EQ(entries[1], (CorrectEntry{8, 64, 1, L"\u5f3a"}));
  EXPECT_EQ(mouse.CachedCorrectInfo(), entries);

  Load("{}");
  // Unlike the DPI stages, an absent "CorrectInfo" gives an empty list rather than the entries
  // read earlier.
  EXPECT_TRUE(mouse.GetCorrectInfo().empty());
}
