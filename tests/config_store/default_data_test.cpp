// The shipped default data (data/DefaultData), loaded through the profile
// classes the way the device objects load it: a new profile is created from
// the default document of its device.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "config_store/device_folders.h"
#include "config_store/headset_profile_data.h"
#include "config_store/keyboard_profile_data.h"
#include "config_store/light_name_lists.h"
#include "config_store/mouse_profile_data.h"
#include "config_test_files.h"
#include "test_env.h"

namespace fs = std::filesystem;
using namespace config_store;
using config_store::test::ReadJson;
using config_store::test::ReadText;

namespace {

// Loads a fresh profile of the device from its default document, as the
// first start of a device does.
template <typename Data>
void LoadNewProfile(Data& data, std::string_view folder) {
  const fs::path defaults = DefaultProfilePath(folder);
  ASSERT_TRUE(fs::exists(defaults)) << defaults;
  // The bytes of the default document are kept so the final check can tell whether loading the new
  // profile touched it.
  const std::string before = ReadText(defaults);
  // The new profile goes into a temporary folder named after the device, and the exists check
  // after LoadProfile shows the load leaves a file at this path.
  const fs::path profile = talvo::test::MakeTempDir(std::string(folder)) / "new.Json";
  data.SetDefaultProfilePath(defaults);
  data.SetDeviceIndex(0);
  data.SetProfilePath(profile);
  // A null document from LoadProfile counts as a failed load, and the folder name in the message
  // tells which device's defaults failed.
  ASSERT_FALSE(data.LoadProfile(profile).isNull()) << folder;
  ASSERT_TRUE(fs::exists(profile));
  EXPECT_EQ(ReadText(defaults), before) << "the default document is never written";
}

// Turns the member names into a set so the comparison ignores order yet still fails on any section
// added or missing.
std::set<std::string> MemberNames(const Json::Value& v) {
  const auto names = v.getMemberNames();
  return {names.begin(), names.end()};
}

// Packs a function code as type in bits 16-23, p1 in bits 8-15 and p2 in bits 0-7; for example
// Code(0xA0, 0x1B, 0) is 0xA01B00 and Modifier(0x02) is 0x200200.
uint32_t Code(uint8_t type, uint8_t p1, uint8_t p2) { return (uint32_t{type} << 16) | (uint32_t{p1} << 8) | p2; }
uint32_t Usage(uint8_t usage) { return Code(0x20, 0, usage); }
uint32_t Modifier(uint8_t bit) { return Code(0x20, bit, 0); }

// Factory functions of the keyboard's layout indexes.
std::map<int, uint32_t> KeyboardFactoryFunctions() {
  // Keyed by layout index; the gaps at 18, 19, 20 and 104 and every index from 126 up get no
  // entry, and the keyboard test expects Code(0x20, 0, 0) there.
  std::map<int, uint32_t> k;
  // Letters are consecutive from usage 0x04 for 'A', so 'Q' gives 0x04 + 16 = 0x14 and the packed
  // code 0x200014.
  auto letter = [](char c) { return Usage(static_cast<uint8_t>(0x04 + (c - 'A'))); };
  k[0] = Usage(0x29);                                      // Esc
  for (int i = 0; i < 12; ++i) k[1 + i] = Usage(0x3A + i);  // F1-F12
  k[13] = Usage(0x46), k[14] = Usage(0x47), k[15] = Usage(0x48);  // Print Screen, Scroll Lock, Pause
  k[16] = Code(0xA0, 0x1B, 0);                              // GM
  k[17] = Code(0xA0, 0x24, 0);
  k[21] = Usage(0x35);                                      // `
  for (int i = 0; i < 10; ++i) k[22 + i] = Usage(0x1E + i);  // 1-9, 0
  k[32] = Usage(0x2D), k[33] = Usage(0x2E), k[34] = Usage(0x2A);  // - = BackSpace
  k[35] = Usage(0x49), k[36] = Usage(0x4A), k[37] = Usage(0x4B);  // Insert Home PageUp
  k[38] = Usage(0x53), k[39] = Usage(0x54), k[40] = Usage(0x55), k[41] = Usage(0x56);  // NumLock kp/ kp* kp-
  k[42] = Usage(0x2B);                                      // Tab
  const char* row1 = "QWERTYUIOP";
  for (int i = 0; i < 10; ++i) k[43 + i] = letter(row1[i]);
  k[53] = Usage(0x2F), k[54] = Usage(0x30), k[55] = Usage(0x31);  // [ ] backslash
  k[56] = Usage(0x4C), k[57] = Usage(0x4D), k[58] = Usage(0x4E);  // Delete End PageDown
  k[59] = Usage(0x5F), k[60] = Usage(0x60), k[61] = Usage(0x61);  // kp7-9
  k[62] = Usage(0x32), k[63] = Usage(0x39);                        // K42, Caps Lock
  const char* row2 = "ASDFGHJKL";
  for (int i = 0; i < 9; ++i) k[64 + i] = letter(row2[i]);
  k[73] = Usage(0x33), k[74] = Usage(0x34), k[75] = Usage(0x28);  // ; ' Enter
  k[76] = Usage(0x5C), k[77] = Usage(0x5D), k[78] = Usage(0x5E);  // kp4-6
  k[79] = Usage(0x8A), k[80] = Usage(0x8B), k[81] = Usage(0x90), k[82] = Usage(0x91), k[83] = Usage(0x88);
  k[84] = Modifier(0x02);                                   // LShift
  const char* row3 = "ZXCVBNM";
  for (int i = 0; i < 7; ++i) k[85 + i] = letter(row3[i]);
  k[92] = Usage(0x36), k[93] = Usage(0x37), k[94] = Usage(0x38);  // , . /
  k[95] = Modifier(0x20), k[96] = Usage(0x52);                     // RShift, Up
  k[97] = Usage(0x59), k[98] = Usage(0x5A), k[99] = Usage(0x5B);  // kp1-3
  k[100] = Usage(0x87), k[101] = Usage(0x89), k[102] = Usage(0x64), k[103] = Usage(0x85);  // K56 K14 K45 K107
  k[105] = Modifier(0x01), k[106] = Modifier(0x08), k[107] = Modifier(0x04);  // LCtrl LWin LAlt
  k[108] = Usage(0x2C), k[109] = Modifier(0x40);            // Space, RAlt
  k[110] = Code(0xA0, 0x01, 0);                             // FN
  k[111] = Usage(0x65), k[112] = Modifier(0x10);            // Application, RCtrl
  k[113] = Usage(0x50), k[114] = Usage(0x51), k[115] = Usage(0x4F);  // Left Down Right
  k[116] = Usage(0x62), k[117] = Usage(0x63), k[118] = Usage(0x58), k[119] = Usage(0x57);  // kp0 kp. kpEnter kp+
  // M1-M5 differ only in p2, so M1 at index 120 is 0xD0A201 and M5 at index 124 is 0xD0A205.
  for (int i = 0; i < 5; ++i) k[120 + i] = Code(0xD0, 0xA2, static_cast<uint8_t>(1 + i));  // M1-M5
  k[125] = Modifier(0x80);                                  // RWin
  return k;
}

// The count is asserted first so a list of the wrong length stops the check at once, before each
// entry is compared with a default-constructed LightSetting.
void ExpectFollowsTheGlobalEffect(const std::vector<LightSetting>& leds, size_t count) {
  ASSERT_EQ(leds.size(), count);
  for (const LightSetting& led : leds) EXPECT_EQ(led, LightSetting{});  // present 0: no per-LED effect
}

DefaultLightModes Modes(int row) {
  // Parses the light names document on every call and hands the row choice to
  // ReadDefaultLightModes; rows it does not hold come back with empty lists, as the -1 and 4
  // checks show.
  return ReadDefaultLightModes(JsonFileUtil().ParseJsonFile(DefaultLightNamesPath()), row);
}

}  // namespace

TEST(DefaultData, MouseProfile) {
  CMouseProfiledata mouse;
  // Each profile test starts from the shipped defaults through LoadNewProfile, so the assertions
  // below describe what a device sees on its first start.
  LoadNewProfile(mouse, kMouseFolder);
  // The set of sections must match exactly, so a default document gaining or losing a section
  // fails here.
  EXPECT_EQ(MemberNames(mouse.GetDeviceSection()),
            (std::set<std::string>{"LightInfo", "LightList", "KeyList", "DPIStages", "SystemStages", "ReportStages",
                                   "ReportStages24g", "CorrectInfo"}));

  // Factory functions of keys 0-10, current and default alike.
  const uint32_t factory[11] = {0x100100, 0x100200, 0x100400, 0x101000, 0x100800, 0x130100,
                                0x130200, 0x130300, 0xA01B00, 0x169001, 0x147802};
  // current and byDefault both hold the factory function, so a new profile starts with no key
  // remapped.
  const std::vector<KeyAssignmentEntry> keys = mouse.GetKeyList();
  ASSERT_EQ(keys.size(), 11u);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(keys[i].current.Code(), factory[i]) << "key " << i;
    EXPECT_EQ(keys[i].byDefault.Code(), factory[i]) << "key " << i;
  }

  // Five enabled stages of 400, 800, 1600, 3200 and 6400 DPI as DPI indexes
  // of the mouse's sensor (step 100 from 200; 200 per index above 5000).
  const std::vector<DpiStage> stages = mouse.GetDpiStages();
  ASSERT_EQ(stages.size(), 5u);
  // With the sensor scale described above, index 2 is 200 + 2 * 100 = 400 DPI, and since 5000 DPI
  // is index 48, 6400 DPI is 48 + 1400 / 200 = 55.
  const uint16_t indexes[5] = {2, 6, 14, 30, 55};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(stages[i].enabled, 1);
    EXPECT_EQ(stages[i].separateXY, 0);
    EXPECT_EQ(stages[i].dpiX, indexes[i]);
    EXPECT_EQ(stages[i].dpiY, indexes[i]);
    EXPECT_LE(stages[i].dpiX, 73);  // the slider range
  }
  EXPECT_EQ(mouse.GetActiveDpiStage(), 1);

  EXPECT_EQ(mouse.GetMouseSystemStages(), (MouseSystemStages{500, 10, 1, 0, 3, 3, 3}));

  const std::vector<CorrectEntry> presets = mouse.GetCorrectInfo();
  ASSERT_EQ(presets.size(), 4u);
  EXPECT_EQ(presets[0], (CorrectEntry{0, 0, 1, L"Off"}));  // the one selected: no correction
  // Only preset 0 is selected in the defaults, so every later entry must have select 0.
  for (size_t i = 1; i < presets.size(); ++i) EXPECT_EQ(presets[i].select, 0);
  EXPECT_EQ(presets[3], (CorrectEntry{8, 64, 0, L"High"}));

  ExpectFollowsTheGlobalEffect(mouse.GetLightList(), 15);
  EXPECT_EQ(mouse.GetLightSection().selectItem, 1);  // colour cycle
}

TEST(DefaultData, KeyboardProfile) {
  CKeyboardProfiledata keyboard;
  LoadNewProfile(keyboard, kKeyboardFolder);
  EXPECT_EQ(MemberNames(keyboard.GetDeviceSection()),
            (std::set<std::string>{"LightInfo", "LightList", "AudioLightInfo", "KeyList", "SystemStages",
                                   "CustomLightMode"}));

  const std::map<int, uint32_t> factory = KeyboardFactoryFunctions();
  // Indexes 0 to 125 make 126 positions; 18, 19, 20 and 104 have no entry, which leaves 122.
  ASSERT_EQ(factory.size(), 122u);  // 126 key positions, four of them empty
  const std::vector<KeyAssignmentEntry> keys = keyboard.GetKeyList();
  // The layout holds 170 indexes, more than the 126 key positions, and the loop covers every one
  // of them.
  ASSERT_EQ(keys.size(), 170u);
  for (int i = 0; i < 170; ++i) {
    const auto it = factory.find(i);
    // Any index without a factory function, whether in a gap or above 125, must carry Code(0x20,
    // 0, 0), which is 0x200000.
    const uint32_t expected = it != factory.end() ? it->second : Code(0x20, 0, 0);
    EXPECT_EQ(keys[i].current.Code(), expected) << "layout index " << i;
    EXPECT_EQ(keys[i].byDefault.Code(), expected) << "layout index " << i;
    // keyIndex must equal the entry's position, so the key list is ordered by layout index.
    EXPECT_EQ(keys[i].current.keyIndex, i);
  }

  EXPECT_EQ(keyboard.GetSystemStages(), (KeyboardSystemStages{31, 1, 0, 3, 0, 0}));
  EXPECT_EQ(keyboard.GetCustomLightGroup(), 0);
  // Group 0 of the custom colours must hold 170 zero colours, one for each layout index.
  EXPECT_EQ(keyboard.GetCustomLightColors(0, 170), std::vector<KeyColor>(170));
  EXPECT_EQ(keyboard.GetAudioLightSection(), (AudioLightSetting{0, 0, 0, 0, 255, 0, 0, 1, 1}));
  ExpectFollowsTheGlobalEffect(keyboard.GetLightList(), 170);

  const LightSetting light = keyboard.GetLightSection();
  EXPECT_EQ(light.selectItem, 1);  // wave
  EXPECT_EQ(light.light, 4);
  EXPECT_EQ(light.multiColor, 1);
}

TEST(DefaultData, MousePadProfile) {
  // The mouse pad is loaded through the basic profile class, which is given its folder and light
  // row at construction.
  CBasicProfiledata pad(kMousePadFolder, kMousePadLightRow);
  LoadNewProfile(pad, kMousePadFolder);
  EXPECT_EQ(MemberNames(pad.GetDeviceSection()), (std::set<std::string>{"LightInfo", "LightList"}));
  ExpectFollowsTheGlobalEffect(pad.GetLightList(), 15);
  EXPECT_EQ(pad.GetLightSection().selectItem, 0);  // wave
  // The mouse pad section has no key list, so GetKeyList returns an empty list.
  EXPECT_TRUE(pad.GetKeyList().empty());
}

TEST(DefaultData, HeadsetProfile) {
  CHs6533Profiledata headset;
  LoadNewProfile(headset, kHeadsetFolder);
  EXPECT_EQ(MemberNames(headset.GetDeviceSection()),
            (std::set<std::string>{"LightInfo", "LightList", "SystemSetStages", "EQHzValueInfo", "CustomEQNameInfo",
                                   "CustomEQHzValueInfo"}));

  // Element 0 is left empty so that each row's position equals its preset number; preset 5 is the
  // flat curve.
  const std::vector<int> presets[13] = {
      {},
      {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},
      {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
      {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},
      {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
      {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},
      {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
      {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},
      {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
      {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},
      {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
  };
  for (int preset = 1; preset <= 12; ++preset) EXPECT_EQ(headset.GetEqValues(preset), presets[preset]) << preset;
  // Preset 0 reads the same curve as preset 1, and 13, one past the last preset, reads nothing.
  EXPECT_EQ(headset.GetEqValues(0), presets[1]);
  EXPECT_TRUE(headset.GetEqValues(13).empty());

  EXPECT_EQ(headset.GetSystemSetStages(), (HeadsetSystemSetStages{0, 1, 5, -1, 1, 80, 0, 50}));
  EXPECT_TRUE(headset.GetCustomEqNames().empty());
  ExpectFollowsTheGlobalEffect(headset.GetLightList(), 13);
  EXPECT_EQ(headset.GetLightSection().selectItem, 0);  // wave
}

TEST(DefaultData, DefaultLightRowsListEveryPanelModeWithUniqueCodes) {
  struct Row {
    int row;
    size_t modes;
    std::set<int> hidden;
  };
  // For each light row of the names document: how many panel modes it lists and which of them must
  // be hidden.
  const Row rows[] = {
      {kKeyboardLightRow, 31, {0, 19}},  // keyboard modes 0-30; 0 and 19 show nothing
      {kMouseLightRow, 12, {}},          // mouse modes 0-11
      {kMousePadLightRow, 9, {}},        // mouse pad modes 0-8
      {kHeadsetLightRow, 9, {}},         // headset modes 0-8
  };
  for (const Row& r : rows) {
    const DefaultLightModes modes = Modes(r.row);
    ASSERT_EQ(modes.names.size(), r.modes) << "row " << r.row;
    ASSERT_EQ(modes.visible.size(), r.modes);
    ASSERT_EQ(modes.codes.size(), r.modes);
    EXPECT_FALSE(modes.areaNames.empty());
    // A set shrinks on any duplicate, so its size equalling the mode count proves every code can
    // map back to a single mode.
    std::set<int> codes(modes.codes.begin(), modes.codes.end());
    EXPECT_EQ(codes.size(), r.modes) << "codes must map back to one mode each, row " << r.row;
    for (size_t m = 0; m < r.modes; ++m) {
      EXPECT_EQ(modes.visible[m], r.hidden.count(static_cast<int>(m)) == 0) << "row " << r.row << " mode " << m;
      // rfind starting at position 0 can only match at the start, so this checks a prefix.
      EXPECT_EQ(modes.names[m].rfind(L"light_mode_", 0), 0u) << "names are language keys";
      // Code to mode must round-trip for every mode, hidden ones included.
      EXPECT_EQ(modes.ModeForCode(modes.codes[m]), static_cast<int>(m));
    }
  }
  // Rows outside the document give empty lists instead of failing.
  EXPECT_TRUE(Modes(4).names.empty());
  EXPECT_TRUE(Modes(-1).names.empty());
}

TEST(DefaultData, TheFiveCommonEffectsHaveTheirNamesInEveryFamily) {
  // Panel mode numbers of breathing, static, blink, colour cycle and off.
  struct Row {
    int row;
    int modes[5];
  };
  // Columns follow the names below: breathing, static, blink, colour cycle, off; the keyboard
  // numbers its panel modes differently from the other three rows.
  const Row rows[] = {
      {kKeyboardLightRow, {5, 6, 23, 4, 28}},
      {kMouseLightRow, {0, 2, 4, 1, 3}},
      {kMousePadLightRow, {2, 3, 4, 1, 8}},
      {kHeadsetLightRow, {2, 3, 4, 1, 8}},
  };
  const std::wstring names[5] = {L"light_mode_breathing", L"light_mode_static", L"light_mode_blink",
                                 L"light_mode_color_cycle", L"light_mode_off"};
  for (const Row& r : rows) {
    const DefaultLightModes modes = Modes(r.row);
    // at() throws on a mode number past the row's list, so a wrong table entry fails the test
    // instead of reading past the end.
    for (int e = 0; e < 5; ++e) EXPECT_EQ(modes.names.at(r.modes[e]), names[e]) << "row " << r.row;
  }
  // The keyboard's host-streamed modes and its custom colours.
  const DefaultLightModes keyboard = Modes(kKeyboardLightRow);
  EXPECT_EQ(keyboard.names[20], L"light_mode_custom");
  EXPECT_EQ(keyboard.names[29], L"light_mode_music");
  // The keyboard's mode 29 uses 29 as its code, while 31 lies past its 31 modes 0-30, so there is
  // no code and -1 comes back.
  EXPECT_EQ(keyboard.CodeForMode(29), 29);
  EXPECT_EQ(keyboard.CodeForMode(31), -1);
}

TEST(DefaultData, EachDefaultEffectIsAVisibleModeOfItsDevice) {
  struct Device {
    std::string_view folder;
    int row;
  };
  for (const Device& d : {Device{kMouseFolder, kMouseLightRow}, Device{kKeyboardFolder, kKeyboardLightRow},
                          Device{kMousePadFolder, kMousePadLightRow}, Device{kHeadsetFolder, kHeadsetLightRow}}) {
    const Json::Value doc = ReadJson(DefaultProfilePath(d.folder));
    // Reads the effect straight from the first device element of the default document, not through
    // the profile classes.
    const int mode = doc["Device"][0]["LightInfo"]["SelectItem"].asInt();
    const DefaultLightModes modes = Modes(d.row);
    // The mode is bounded before it indexes visible, so a default effect past the list fails as an
    // assertion.
    ASSERT_LT(static_cast<size_t>(mode), modes.visible.size()) << d.folder;
    EXPECT_TRUE(modes.visible[static_cast<size_t>(mode)]) << d.folder;
  }
}
