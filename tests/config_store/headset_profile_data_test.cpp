/*
 * Tests the headset profile class on profiles written by hand: preset numbers are mapped to
 * elements of EQHzValueInfo, missing presets and custom curves read as zeros and are created in
 * memory, and system settings and custom curves survive a save and reload. Each test writes a
 * one-device document through Load and checks either the getters or the first device element read
 * back after SaveProfile.
 */
#include "config_store/headset_profile_data.h"

#include <gtest/gtest.h>

#include "config_test_files.h"
#include "test_env.h"

namespace fs = std::filesystem;
using namespace config_store;
using config_store::test::Parse;
using config_store::test::ReadJson;
using config_store::test::WriteText;

namespace {

std::string Bands(std::initializer_list<int> values) {
  std::string out = "[";
  // The separator goes in only once something follows the opening bracket, so Bands({1, 2}) gives
  // [{"value": 1}, {"value": 2}].
  for (int v : values) out += (out.size() > 1 ? ", " : "") + std::string("{\"value\": ") + std::to_string(v) + "}";
  return out + "]";
}

class HeadsetProfile : public ::testing::Test {
 protected:
  void Load(const std::string& section) {
    // The section text becomes the only element of Device, so an empty object gives a headset with
    // no stored sections.
    WriteText(profile, "{\"profilename\": \"h\", \"Device\": [" + section + "]}");
    headset.SetProfilePath(profile);
    headset.LoadProfile(profile);
  }
  Json::Value Saved() {
    // The save result is checked here, so every caller of Saved also asserts that the save worked.
    EXPECT_TRUE(headset.SaveProfile());
    return ReadJson(profile)["Device"][0];
  }
  const fs::path profile = talvo::test::MakeTempDir("headset") / "h.Json";
  CHs6533Profiledata headset;
};

// Three elements, all zeros at 0 and two distinct curves at 1 and 2, so each read shows which
// element a preset number reached.
const std::string kPresets = "\"EQHzValueInfo\": [" + Bands({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + "," +
                             Bands({7, 11, 2, -3, -1, 4, 9, 12, 9, 5}) + "," +
                             Bands({7, 11, 6, -3, -11, -1, 6, 13, 6, 13}) + "]";

}  // namespace

TEST_F(HeadsetProfile, PresetNumbersAddressTheirElement) {
  struct Case {
    int eqType;
    std::vector<int> read;
  };
  const std::vector<int> preset1 = {7, 11, 2, -3, -1, 4, 9, 12, 9, 5};
  const std::vector<int> preset2 = {7, 11, 6, -3, -11, -1, 6, 13, 6, 13};
  // Presets 1 and 2 read their own elements, 13 reads nothing, and 0, 14, negative and large
  // numbers all fall back to element 1, so element 0 is never reached.
  const Case cases[] = {
      {0, preset1}, {1, preset1}, {2, preset2}, {13, {}}, {14, preset1}, {-3, preset1}, {99, preset1},
  };
  for (const Case& c : cases) {
    // Reloaded for each case so that data created by one read cannot affect the next.
    Load("{" + kPresets + "}");
    EXPECT_EQ(headset.GetEqValues(c.eqType), c.read) << c.eqType;
  }
  EXPECT_EQ(CHs6533Profiledata::EqPresetElement(12), 12);
  EXPECT_EQ(CHs6533Profiledata::EqPresetElement(13), -1);
}

TEST_F(HeadsetProfile, WritingPresetsZeroAndFourteenWritesElementOneAndThirteenWritesNothing) {
  const CHs6533Profiledata::EqBands values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (int eqType : {0, 14}) {
    Load("{" + kPresets + "}");
    headset.SetEqValues(eqType, values);
    // Element 1 takes the new values and element 0 stays zero, for preset 0 and preset 14 alike.
    const Json::Value saved = Saved();
    EXPECT_EQ(saved["EQHzValueInfo"][1], Parse(Bands({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}))) << eqType;
    EXPECT_EQ(saved["EQHzValueInfo"][0], Parse(Bands({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))) << eqType;
  }
  Load("{" + kPresets + "}");
  const Json::Value before = headset.GetDeviceSection();
  // Preset 13 has no element, so the whole section must stay equal to its earlier copy.
  headset.SetEqValues(13, values);
  EXPECT_EQ(headset.GetDeviceSection(), before);
}

TEST_F(HeadsetProfile, AMissingPresetReadsAsZerosAndIsCreated) {
  Load("{}");
  // Reading only preset 12 grows the array to 13 elements, and the untouched elements before it
  // stay null.
  EXPECT_EQ(headset.GetEqValues(12), std::vector<int>(10, 0));
  const Json::Value presets = headset.GetDeviceSection()["EQHzValueInfo"];
  ASSERT_EQ(presets.size(), 13u);
  EXPECT_EQ(presets[12], Parse(Bands({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
  EXPECT_TRUE(presets[5].isNull());
}

TEST_F(HeadsetProfile, SystemSetStagesRoundTrip) {
  Load("{}");
  // An empty section reads as the default-constructed settings.
  EXPECT_EQ(headset.GetSystemSetStages(), HeadsetSystemSetStages{});
  // Fields go in struct order and are stored under the keys below, spelled as the file has them.
  headset.SetSystemSetStages({1, 3, 13, -1, 1, 35, 0, 100});
  EXPECT_EQ(Saved()["SystemSetStages"],
            Parse(R"({"MagicEnable": 1, "MagicType": 3, "EqType": 13, "CustomEqSeletIndex": -1, "MicInSelect": 1,
                      "MicInValue": 35, "MicMoniterSelect": 0, "MicMoniterValue": 100})"));
  CHs6533Profiledata reloaded;
  reloaded.LoadProfile(profile);
  EXPECT_EQ(reloaded.GetSystemSetStages(), (HeadsetSystemSetStages{1, 3, 13, -1, 1, 35, 0, 100}));
  // The cached copy after the reload matches the stored values too.
  EXPECT_EQ(reloaded.CachedSystemSetStages(), (HeadsetSystemSetStages{1, 3, 13, -1, 1, 35, 0, 100}));
}

TEST_F(HeadsetProfile, CustomCurvesKeepTheirNamesAndValues) {
  Load("{}");
  EXPECT_TRUE(headset.GetCustomEqNames().empty());
  headset.SetCustomEqNames({L"Bass", L"\u4eba\u58f0", L"Flat"});
  headset.SetCustomEqValues(0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  headset.SetCustomEqValues(1, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
  headset.SetCustomEqValues(2, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3});
  const Json::Value saved = Saved();
  EXPECT_EQ(saved["CustomEQNameInfo"], Parse(R"([{"Name": "Bass"}, {"Name": "\u4eba\u58f0"}, {"Name": "Flat"}])"));
  EXPECT_EQ(saved["CustomEQHzValueInfo"][2], Parse(Bands({3, 3, 3, 3, 3, 3, 3, 3, 3, 3})));

  // Deleting the first curve: the others move down with their own values.
  headset.SetCustomEqNames({L"\u4eba\u58f0", L"Flat"});
  // Names and curves are stored apart: the names were replaced just before, and this removes curve
  // 0 so the later curves move down one index.
  headset.RemoveCustomEqValues(0);
  EXPECT_EQ(headset.GetCustomEqNames(), (std::vector<std::wstring>{L"\u4eba\u58f0", L"Flat"}));
  EXPECT_EQ(headset.GetCustomEqValues(0), std::vector<int>(10, 2));
  EXPECT_EQ(headset.GetCustomEqValues(1), std::vector<int>(10, 3));
  EXPECT_EQ(headset.GetDeviceSection()["CustomEQHzValueInfo"].size(), 2u);

  // Deleting the rest leaves no names stored.
  headset.SetCustomEqNames({});
  headset.RemoveCustomEqValues(1);
  headset.RemoveCustomEqValues(0);
  headset.RemoveCustomEqValues(0);  // nothing left: ignored
  const Json::Value empty = Saved();
  // Emptied lists are saved as empty arrays, not dropped from the section.
  EXPECT_EQ(empty["CustomEQNameInfo"], Json::Value(Json::arrayValue));
  EXPECT_EQ(empty["CustomEQHzValueInfo"], Json::Value(Json::arrayValue));
  CHs6533Profiledata reloaded;
  reloaded.LoadProfile(profile);
  EXPECT_TRUE(reloaded.GetCustomEqNames().empty());
}

TEST_F(HeadsetProfile, CustomValuesAtABadIndexAreIgnored) {
  Load("{}");
  const Json::Value before = headset.GetDeviceSection();
  headset.SetCustomEqValues(-1, {});
  // Neither a negative index nor 1 << 30 may grow the curve array.
  headset.SetCustomEqValues(1 << 30, {});
  // A bad index still reads ten zeros but creates nothing, as the equality below checks.
  EXPECT_EQ(headset.GetCustomEqValues(-1), std::vector<int>(10, 0));
  EXPECT_EQ(headset.GetDeviceSection(), before);
  // A missing curve at a valid index reads as zeros and is created.
  EXPECT_EQ(headset.GetCustomEqValues(1), std::vector<int>(10, 0));
  // Reading index 1 grows the curve array to two entries.
  EXPECT_EQ(headset.GetDeviceSection()["CustomEQHzValueInfo"].size(), 2u);
}
