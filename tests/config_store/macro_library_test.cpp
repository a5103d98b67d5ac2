// The macro library and macro files: naming, rename, import and export,
// reading what a user or another program may have written, the file format
// of a save, identifiers that would leave the folder, and the whole delete
// that renumbers key assignments in every profile, all or nothing.

#include "config_store/macro_library.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "config_store/basic_profile_data.h"
#include "config_store/device_folders.h"
#include "config_store/profile_list.h"
#include "config_test_files.h"
#include "device_link/event_image.h"
#include "platform/sys/atomic_file.h"
#include "test_env.h"

namespace fs = std::filesystem;
using namespace config_store;
using config_store::test::Parse;
using config_store::test::ReadJson;
using config_store::test::ReadText;
using config_store::test::WriteText;

namespace {

// Each test points the library at the folder from MakeTempDir before anything is loaded; dir is
// declared before lib, so it is already set when SetUp runs.
class Macros : public ::testing::Test {
 protected:
  void SetUp() override { lib.SetFolder(dir); }

  // A library file with these names and identifiers g0, g1, ...
  void WriteLibrary(std::initializer_list<const char*> names) {
    // The document holds only a "MacroInfo" array of {"MacroName", "Guid"} objects, and the
    // identifier names the macro's file in the folder: "g0" is read and written as dir/g0.mac.
    Json::Value doc(Json::objectValue);
    doc["MacroInfo"] = Json::Value(Json::arrayValue);
    int i = 0;
    for (const char* name : names) {
      Json::Value e(Json::objectValue);
      e["MacroName"] = name;
      e["Guid"] = "g" + std::to_string(i++);
      doc["MacroInfo"].append(e);
    }
    WriteText(dir / "macro.config", JsonFileUtil::StyledText(doc));
    // The reload makes the library's entries match the file just written; without it the library
    // would still hold whatever it loaded before.
    lib.Load();
  }

  // Reads the names from the file on disk, not from the library's entries, so a check sees what
  // was actually written.
  std::vector<std::string> LibraryNames() const {
    std::vector<std::string> out;
    const Json::Value doc = ReadJson(dir / "macro.config");
    for (const Json::Value& e : doc["MacroInfo"]) out.push_back(e["MacroName"].asString());
    return out;
  }

  const fs::path dir = talvo::test::MakeTempDir("macros");
  MacroLibrary lib;
};

}  // namespace

TEST_F(Macros, NewMacrosTakeTheLowestFreeNumberWhateverTheCase) {
  lib.Load();
  // With no library file yet, Load gives an empty library.
  EXPECT_EQ(lib.Count(), 0);
  EXPECT_EQ(lib.NewMacro(), 0);
  EXPECT_EQ(lib.Entries()[0].name, L"macro_1");
  // The file path is known as soon as the entry exists, but the file is only created by a save.
  EXPECT_FALSE(fs::exists(*lib.MacroFilePath(0))) << "no macro file before the first save";

  WriteLibrary({"Macro_1", "macro_3"});
  // The names are compared without regard to case. "Macro_1" takes number 1 and "macro_3" takes 3,
  // so the lowest free number is 2 and the new entry goes at index 2.
  EXPECT_EQ(lib.NewMacro(), 2);
  EXPECT_EQ(lib.Entries()[2].name, L"macro_2");
  // NewMacro writes the library file at once. It appends the new entry and leaves the case of the
  // existing names as it was.
  EXPECT_EQ(LibraryNames(), (std::vector<std::string>{"Macro_1", "macro_3", "macro_2"}));
  // Every entry gets its own identifier, a plain file name.
  lib.Load();
  // Reading the file back gives all three entries, so the new one was stored with an identifier of
  // its own.
  EXPECT_EQ(lib.Count(), 3);
  EXPECT_NE(lib.Entries()[2].guid, "");
  EXPECT_TRUE(lib.MacroFilePath(2).has_value());
}

// The limit is kMaxMacros entries. The check on the file at the end shows that this is 50.
TEST_F(Macros, FiftyMacrosAtMost) {
  lib.Load();
  for (int i = 0; i < kMaxMacros; ++i) ASSERT_EQ(lib.NewMacro(), i);
  // When the library is full, NewMacro gives -1 instead of an index.
  EXPECT_EQ(lib.NewMacro(), -1);
  const fs::path m = dir / "m.mac";
  WriteText(m, R"({"Events":[]})");
  // Import meets the same limit and writes nothing, so the file keeps exactly 50 entries.
  EXPECT_EQ(lib.Import(m).error, MacroLibrary::ImportResult::kFull);
  EXPECT_EQ(ReadJson(dir / "macro.config")["MacroInfo"].size(), 50u);
}

TEST_F(Macros, RenameRules) {
  WriteLibrary({"alpha", "beta"});
  using R = MacroLibrary::RenameResult;
  // A name counts as taken even when the only entry holding it is the one being renamed.
  EXPECT_EQ(lib.Rename(0, L"alpha"), R::kTaken);  // its own name
  EXPECT_EQ(lib.Rename(0, L"BETA"), R::kTaken);
  // Blank means empty or only whitespace, tabs included.
  EXPECT_EQ(lib.Rename(0, L"  \t"), R::kBlank);
  EXPECT_EQ(lib.Rename(0, L""), R::kBlank);
  // Indices are checked at both ends, past the last entry and below zero.
  EXPECT_EQ(lib.Rename(5, L"x"), R::kNoSuchMacro);
  EXPECT_EQ(lib.Rename(-1, L"x"), R::kNoSuchMacro);
  // None of the refused renames touched the file.
  EXPECT_EQ(LibraryNames(), (std::vector<std::string>{"alpha", "beta"}));
  // Names are not limited to ASCII, and Find matches them without regard to case, as shown by the
  // lower-case omega.
  EXPECT_EQ(lib.Rename(1, L"Gamma Ω"), R::kDone);
  EXPECT_EQ(LibraryNames(), (std::vector<std::string>{"alpha", "Gamma Ω"}));
  EXPECT_EQ(lib.Find(L"gamma ω"), 1);
}

TEST_F(Macros, ALibraryWriteThatFailsChangesNothing) {
  WriteLibrary({"alpha"});
  const std::string before = ReadText(dir / "macro.config");
  sys::SetWriteFailureAfterBytesForTesting(5);
  EXPECT_EQ(lib.Rename(0, L"beta"), MacroLibrary::RenameResult::kWriteFailed);
  // NewMacro reports the failed write as -1, the same value it gives for a full library.
  EXPECT_EQ(lib.NewMacro(), -1);
  sys::SetWriteFailureAfterBytesForTesting(-1);
  EXPECT_EQ(ReadText(dir / "macro.config"), before);
  // Neither the count nor the name in memory changed, because the entries are only updated after
  // the file is written.
  EXPECT_EQ(lib.Count(), 1);
  EXPECT_EQ(lib.Entries()[0].name, L"alpha");
}

TEST_F(Macros, ImportTwiceGivesNameAndNameOne) {
  lib.Load();
  const fs::path m = talvo::test::MakeTempDir("src") / "m.mac";
  // The file's own MacroName "other" and its Guid, which points two folders up, are both ignored
  // by Import.
  const std::string text = "{\"MacroName\":\"other\",\"Guid\":\"../../x\",\"Events\":[],\"Version\":64}";
  WriteText(m, text);
  auto first = lib.Import(m);
  auto second = lib.Import(m);
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(second.ok());
  // The new entry is named after the source file's stem, "m", and a second import of the same file
  // gets "m_1".
  EXPECT_EQ(first.name, L"m");
  EXPECT_EQ(second.name, L"m_1");
  // "m_1" is taken too: the counter grows and appends to the current name.
  WriteLibrary({"m", "m_1"});
  // "m" is taken, so the counter starts at 1 and gives "m_1". That is taken too, so the counter
  // goes to 2 and is appended to the current name, giving "m_1_2".
  EXPECT_EQ(lib.Import(m).name, L"m_1_2");
  // The copy is the file byte for byte, under the new identifier; the
  // identifier inside the file does not count.
  lib.Load();
  // After the reload, entry 2 is the last import. Its file holds the source text unchanged,
  // including the Version and the foreign Guid.
  EXPECT_EQ(ReadText(*lib.MacroFilePath(2)), text);
  // This path is where the Guid inside the file would have led.
  EXPECT_FALSE(fs::exists(dir.parent_path().parent_path() / "x.mac"));
}

TEST_F(Macros, ImportRefusesWhatIsNoMacro) {
  WriteLibrary({"alpha"});
  const std::string before = ReadText(dir / "macro.config");
  const fs::path src = talvo::test::MakeTempDir("src");
  struct Case {
    const char* name;
    // Cases whose text is null are never written, so their path does not exist.
    const char* text;  // null: no such file
    MacroLibrary::ImportResult::Error error;
  } cases[] = {
      {"none.mac", nullptr, MacroLibrary::ImportResult::kUnreadable},
      {"empty.mac", "", MacroLibrary::ImportResult::kNotMacro},
      {"text.mac", "hello", MacroLibrary::ImportResult::kNotMacro},
      {"profile.mac", R"({"profileUUID":"x"})", MacroLibrary::ImportResult::kNotMacro},
      {"list.mac", R"([{"Events":[]}])", MacroLibrary::ImportResult::kNotMacro},
      {"events.mac", R"({"Events":{}})", MacroLibrary::ImportResult::kNotMacro},
  };
  for (const Case& c : cases) {
    if (c.text) WriteText(src / c.name, c.text);
    EXPECT_EQ(lib.Import(src / c.name).error, c.error) << c.name;
  }
  // An empty path has an error of its own. A folder given as the path reads as unreadable.
  EXPECT_EQ(lib.Import("").error, MacroLibrary::ImportResult::kEmptyPath);
  EXPECT_EQ(lib.Import(src).error, MacroLibrary::ImportResult::kUnreadable);
  // No refused import touched the library file or the count, and none left a .mac file in the
  // folder.
  EXPECT_EQ(ReadText(dir / "macro.config"), before);
  EXPECT_EQ(lib.Count(), 1);
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.path().extension() == ".mac";
  EXPECT_EQ(files, 0);
}

TEST_F(Macros, ExportCopiesAndRefusesIdentifiersOutsideTheFolder) {
  WriteLibrary({"a", "b", "c", "d"});
  // Identifiers that would reach outside the folder.
  Json::Value doc = ReadJson(dir / "macro.config");
  // Entry 1 climbs out of the folder, entry 2 is an absolute path and entry 3 is empty. Each must
  // resolve to no file.
  doc["MacroInfo"][1]["Guid"] = "../escape";
  doc["MacroInfo"][2]["Guid"] = "/etc/passwd";
  doc["MacroInfo"][3]["Guid"] = "";
  WriteText(dir / "macro.config", JsonFileUtil::StyledText(doc));
  lib.Load();
  ASSERT_EQ(lib.Count(), 4) << "entries keep their places so that the numbering stays right";
  WriteText(dir / "g0.mac", R"({"Events":[]})");
  // This file is exactly where "../escape" with the .mac extension would point. Its content is
  // checked again at the end.
  WriteText(dir.parent_path() / "escape.mac", "secret");
  const fs::path out = talvo::test::MakeTempDir("out") / "x.mac";
  // Export copies the macro's file to the chosen path as it is.
  EXPECT_TRUE(lib.Export(0, out));
  EXPECT_EQ(ReadText(out), R"({"Events":[]})");
  // An identifier that is refused gives no path. Export and SaveEvents then fail, and LoadEvents
  // reads empty instead of reaching a file outside the folder.
  for (int i = 1; i < 4; ++i) {
    EXPECT_FALSE(lib.MacroFilePath(i).has_value()) << i;
    EXPECT_FALSE(lib.Export(i, out)) << i;
    EXPECT_FALSE(lib.SaveEvents(i, {})) << i;
    EXPECT_TRUE(lib.LoadEvents(i).empty()) << i;
  }
  // The failed exports did not overwrite the earlier copy.
  EXPECT_EQ(ReadText(out), R"({"Events":[]})");
  EXPECT_EQ(ReadText(dir.parent_path() / "escape.mac"), "secret");
  // An empty destination path fails even for an entry that is valid.
  EXPECT_FALSE(lib.Export(0, ""));
}

TEST_F(Macros, ASaveWritesVersion64AndDelaysAsText) {
  WriteLibrary({"alpha"});
  // MacroEvent is given as {type, button, down, delay}, as the JSON checks below show, and 65535
  // is the largest delay.
  const std::vector<MacroEvent> events = {{10, 0x04, true, 1500}, {10, 0x04, false, 0}, {4, 44, false, 65535}};
  ASSERT_TRUE(lib.SaveEvents(0, events));
  const Json::Value doc = ReadJson(dir / "g0.mac");
  // The save stamps Version 64 and copies the entry's name and identifier into the file.
  EXPECT_EQ(doc["Version"], 64);
  EXPECT_EQ(doc["MacroName"], "alpha");
  EXPECT_EQ(doc["Guid"], "g0");
  ASSERT_EQ(doc["Events"].size(), 3u);
  // Delays are written as JSON strings, not numbers, while Button and Type stay numbers.
  EXPECT_EQ(doc["Events"][0]["Delay"], Json::Value("1500"));
  EXPECT_EQ(doc["Events"][1]["Delay"], Json::Value("0"));
  EXPECT_EQ(doc["Events"][2]["Delay"], Json::Value("65535"));
  EXPECT_EQ(doc["Events"][0]["Action"], "down");
  EXPECT_EQ(doc["Events"][1]["Action"], "up");
  EXPECT_EQ(doc["Events"][2]["Button"], 44);
  EXPECT_EQ(doc["Events"][2]["Type"], 4);
  // Reading the file back gives exactly the events that were saved.
  EXPECT_EQ(lib.LoadEvents(0), events);
  // More than 4000 events: the first 4000 are kept.
  ASSERT_TRUE(lib.SaveEvents(0, std::vector<MacroEvent>(4100, MacroEvent{1, 1, true, 5})));
  EXPECT_EQ(ReadJson(dir / "g0.mac")["Events"].size(), 4000u);
}

TEST(MacroEvents, TheDeviceRecordOfAnEvent) {
  // "Delay" 1500, "down", type 10, button 0x04: DC 05 8A 04.
  const std::vector<MacroEvent> events =
      ReadMacroEvents(Parse(R"({"Events":[{"Action":"down","Button":4,"Type":10,"Delay":"1500"}]})"));
  // The delay arrives as the string "1500" and is parsed to a number.
  ASSERT_EQ(events.size(), 1u);
  const MacroEvent& e = events[0];
  // 1500 is 0x05DC, which fills the first two bytes low byte first.
  EXPECT_EQ(devlink::MakeEventRecord(e.delay, e.type, e.down, e.button), (devlink::EventRecord{0xDC, 0x05, 0x8A, 0x04}));
}

TEST(MacroEvents, BadInputLoadsWhatIsValidAndCountsTheRest) {
  struct Case {
    const char* events;
    std::vector<MacroEvent> expected;
    MacroReadReport report;
  } cases[] = {
      {R"([{"Action":"down","Button":4,"Type":10,"Delay":"20"},{"Action":"up","Button":4,"Type":10,"Delay":7}])",
       {{10, 4, true, 20}, {10, 4, false, 7}}, {}},
      // Missing, empty, non-numeric, negative and huge delays.
      {R"([{"Button":1,"Type":1},{"Button":1,"Type":1,"Delay":""},{"Button":1,"Type":1,"Delay":"abc"},
          {"Button":1,"Type":1,"Delay":"-5"},{"Button":1,"Type":1,"Delay":-5},{"Button":1,"Type":1,"Delay":"70000"},
          {"Button":1,"Type":1,"Delay":1e12},{"Button":1,"Type":1,"Delay":"99999999999999999999999"},
          {"Button":1,"Type":1,"Delay":"-0"},{"Button":1,"Type":1,"Delay":" 12ms"}])",
       {{1, 1, false, 0}, {1, 1, false, 0}, {1, 1, false, 0}, {1, 1, false, 0}, {1, 1, false, 0},
        {1, 1, false, 65535}, {1, 1, false, 65535}, {1, 1, false, 65535}, {1, 1, false, 0}, {1, 1, false, 12}},
       {3, 2, 3, 0, 0, 0}},
      // Unknown kinds and events that are no events are left out; 2 and 3 are kept.
      {R"([{"Button":1,"Type":7},{"Button":1},{"Button":1,"Type":"10"},{"Button":1,"Type":2,"Delay":"1"},
          {"Button":1,"Type":3,"Delay":"1"},null,5,"x",{"Button":300,"Type":10},{"Button":-1,"Type":10},
          {"Type":10,"Delay":"1"},{"Action":"DOWN","Button":1,"Type":1,"Delay":"1"}])",
       {{2, 1, false, 1}, {3, 1, false, 1}, {1, 1, false, 1}},
       {0, 0, 0, 3, 6, 0}},
  };
  for (const Case& c : cases) {
    MacroReadReport r;
    // Each row of the table is only an array, so it is wrapped as the "Events" member of an
    // object.
    const std::string doc = std::string(R"({"Events":)") + c.events + "}";
    EXPECT_EQ(ReadMacroEvents(Parse(doc), &r), c.expected) << c.events;
    EXPECT_EQ(r.missingDelays, c.report.missingDelays) << c.events;
    EXPECT_EQ(r.negativeDelays, c.report.negativeDelays) << c.events;
    EXPECT_EQ(r.hugeDelays, c.report.hugeDelays) << c.events;
    EXPECT_EQ(r.unknownKinds, c.report.unknownKinds) << c.events;
    EXPECT_EQ(r.badEvents, c.report.badEvents) << c.events;
    // All the lists are far below 4000 events, so nothing can be counted as beyond the limit.
    EXPECT_EQ(r.beyondLimit, 0) << c.events;
  }
  // Documents without an event list read as empty, whatever they are.
  for (const char* text : {"null", "[]", "5", R"({"Events":"x"})", R"({"events":[]})"}) {
    MacroReadReport r;
    EXPECT_TRUE(ReadMacroEvents(Parse(text), &r).empty()) << text;
    EXPECT_TRUE(r.Clean()) << text;
  }
}

TEST(MacroEvents, MoreThan4000RowsLoadTheFirst4000) {
  Json::Value doc(Json::objectValue);
  // Row i gets the delay i, so the delay shows which file row an event came from. Buttons wrap at
  // 256.
  for (int i = 0; i < 4500; ++i) {
    Json::Value e(Json::objectValue);
    e["Action"] = i % 2 ? "up" : "down";
    e["Button"] = i % 256;
    e["Type"] = 10;
    e["Delay"] = std::to_string(i);
    doc["Events"].append(e);
  }
  doc["Events"][10] = "not an event";  // left out, so event 4000 of the file still fits
  MacroReadReport r;
  const auto events = ReadMacroEvents(doc, &r);
  // 4500 rows minus the one bad row leaves 4499 events. The first 4000 are kept and the other 499
  // are counted in beyondLimit.
  ASSERT_EQ(events.size(), 4000u);
  EXPECT_EQ(r.badEvents, 1);
  EXPECT_EQ(r.beyondLimit, 499);
  // Row 10 was dropped, so event 10 is file row 11 and the last event kept is file row 4000.
  EXPECT_EQ(events[10].delay, 11);
  EXPECT_EQ(events[3999].delay, 4000);
}

// ---- Deleting a macro everywhere ----

namespace {

// A profile document whose key list plays macros: key i has "Assignment"
// codes[i] and a default of (0x20 << 16) | i.
std::string Profile(std::initializer_list<uint32_t> codes) {
  Json::Value doc(Json::objectValue);
  doc["profilename"] = "p";
  doc["profileUUID"] = "u";
  // The keys live in "Device"[0]["KeyList"], the same place Codes reads them back from.
  Json::Value& keys = doc["Device"][0]["KeyList"];
  int i = 0;
  for (uint32_t code : codes) {
    keys[i]["Assignment"] = static_cast<int>(code);
    keys[i]["DefaultAssignment"] = static_cast<int>((0x20u << 16) | static_cast<uint32_t>(i));
    ++i;
  }
  // This unrelated member lets a test check that rewriting a profile keeps what it does not touch.
  doc["Device"][0]["Other"] = "kept";
  return JsonFileUtil::StyledText(doc);
}

// The code is the type in bits 16 and up, the macro number in bits 8 to 15, and 1 in the low byte.
// For example, Macro(2) ends in 0x0201.
uint32_t Macro(int n, uint8_t type = kMacroAssignmentType) { return (uint32_t{type} << 16) | (uint32_t(n) << 8) | 1; }

// Reads back the "Assignment" code of every key in the profile file, in key order.
std::vector<uint32_t> Codes(const fs::path& profile) {
  std::vector<uint32_t> out;
  const Json::Value doc = ReadJson(profile);
  for (const Json::Value& k : doc["Device"][0]["KeyList"]) out.push_back(k["Assignment"].asUInt());
  return out;
}

}  // namespace

TEST(MacroAssignments, RenumberingOneList) {
  std::vector<KeyAssignmentEntry> keys(5);
  // The keys hold macros 0, 2 and 3 (the last of the other macro type), then a code that is no
  // macro, then macro 4. Key i defaults to 0x200000 + i + 10.
  const uint32_t codes[5] = {Macro(0), Macro(2), Macro(3, kMacroAssignmentTypeAlt), (0x20u << 16) | 2, Macro(4)};
  for (size_t i = 0; i < 5; ++i) {
    keys[i].current.keyIndex = static_cast<uint16_t>(i);
    keys[i].current.SetCode(codes[i]);
    keys[i].byDefault.keyIndex = static_cast<uint16_t>(i);
    keys[i].byDefault.SetCode(0x200000 | static_cast<uint32_t>(i + 10));
  }
  EXPECT_TRUE(UsesMacro(keys, 2));
  EXPECT_FALSE(UsesMacro(keys, 1));
  EXPECT_FALSE(UsesMacro(keys, 0x20));  // a key code whose param1 happens to be 2 is no macro
  // Deleting macro 2 does three things. The key that plays it goes back to its own default,
  // 0x200000 + 11, and keeps its key index. Higher macro numbers drop by one and keep their type.
  // Lower numbers and non-macro codes stay as they are.
  ASSERT_TRUE(RenumberMacroAssignments(keys, 2));
  EXPECT_EQ(keys[0].current.Code(), Macro(0));
  EXPECT_EQ(keys[1].current.Code(), 0x200000u | 11);  // back to its default
  EXPECT_EQ(keys[1].current.keyIndex, 1);
  EXPECT_EQ(keys[2].current.Code(), Macro(2, kMacroAssignmentTypeAlt));
  EXPECT_EQ(keys[3].current.Code(), (0x20u << 16) | 2);
  EXPECT_EQ(keys[4].current.Code(), Macro(3));
  std::vector<KeyAssignmentEntry> none = {keys[0]};
  // When no key plays the deleted macro or a higher one, nothing changes and the result is false.
  EXPECT_FALSE(RenumberMacroAssignments(none, 3));
}

TEST_F(Macros, DeletingMacroTwoOfFiveRenumbersEveryProfile) {
  WriteLibrary({"m0", "m1", "m2", "m3", "m4"});
  for (int i = 0; i < 5; ++i) WriteText(dir / ("g" + std::to_string(i) + ".mac"), R"({"Events":[]})");
  const fs::path p1 = dir / "p1.Json", p2 = dir / "p2.Json", p3 = dir / "p3.Json", damaged = dir / "bad.Json";
  // The default of key i is 0x200000 + i. Deleting macro 2 turns p1's key 2 into 0x200002 and
  // moves macros 3 and 4 down to 2 and 3.
  WriteText(p1, Profile({Macro(0), Macro(1), Macro(2), Macro(3), Macro(4)}));
  // The other macro type is matched too: p2's key 0 goes back to its default 0x200000.
  WriteText(p2, Profile({Macro(2, kMacroAssignmentTypeAlt), 0x200005}));
  const std::string untouched = Profile({Macro(0), Macro(1), 0x200001});
  WriteText(p3, untouched);
  // A profile that cannot be parsed and a path that does not exist are skipped without making the
  // whole delete fail.
  WriteText(damaged, "{ broken");

  const auto r = lib.DeleteEverywhere(2, {p1, p2, p3, damaged, dir / "missing.Json"});
  ASSERT_TRUE(r.ok());
  // Only the profiles that were rewritten are listed, in the order they were passed.
  EXPECT_EQ(r.changedProfiles, (std::vector<fs::path>{p1, p2}));
  EXPECT_EQ(Codes(p1), (std::vector<uint32_t>{Macro(0), Macro(1), 0x200002, Macro(2), Macro(3)}));
  EXPECT_EQ(Codes(p2), (std::vector<uint32_t>{0x200000, 0x200005}));
  EXPECT_EQ(ReadJson(p1)["Device"][0]["Other"], "kept");
  EXPECT_EQ(ReadJson(p1)["profilename"], "p");
  EXPECT_EQ(ReadText(p3), untouched) << "a profile without changes is not rewritten";
  EXPECT_EQ(ReadText(damaged), "{ broken");
  EXPECT_FALSE(fs::exists(dir / "missing.Json"));
  // The library loses entry m2 and its file g2.mac. The other files keep their identifiers, so
  // g3.mac is not renamed.
  EXPECT_EQ(LibraryNames(), (std::vector<std::string>{"m0", "m1", "m3", "m4"}));
  EXPECT_FALSE(fs::exists(dir / "g2.mac"));
  EXPECT_TRUE(fs::exists(dir / "g3.mac"));
  EXPECT_EQ(lib.Count(), 4);
  EXPECT_EQ(lib.Entries()[2].name, L"m3");
  // Profiles are staged next to themselves as "<name>.pending-<pid>". No staged copy may remain
  // after a delete that succeeds.
  for (const auto& e : fs::directory_iterator(dir)) {
    EXPECT_EQ(e.path().string().find(".pending-"), std::string::npos) << e.path();
  }
}

TEST_F(Macros, ADeleteThatCannotWriteOneProfileChangesNothing) {
  WriteLibrary({"m0", "m1", "m2"});
  WriteText(dir / "g1.mac", R"({"Events":[]})");
  const fs::path p1 = dir / "p1.Json", p2 = dir / "p2.Json";
  WriteText(p1, Profile({Macro(1), Macro(2)}));
  WriteText(p2, Profile({Macro(2), Macro(1)}));
  const std::string library = ReadText(dir / "macro.config"), before1 = ReadText(p1), before2 = ReadText(p2);
  // p2 cannot be staged: a folder stands where its staged copy would go.
  fs::create_directory(dir / ("p2.Json.pending-" + std::to_string(::getpid())));

  // Staging p1 succeeds before p2 fails, yet p1 is not committed: every profile is staged before
  // any of them replaces its file.
  const auto r = lib.DeleteEverywhere(1, {p1, p2});
  EXPECT_EQ(r.error, MacroLibrary::DeleteResult::kWriteFailed);
  EXPECT_EQ(r.failedPath, p2);
  EXPECT_TRUE(r.changedProfiles.empty());
  EXPECT_EQ(ReadText(p1), before1);
  EXPECT_EQ(ReadText(p2), before2);
  EXPECT_EQ(ReadText(dir / "macro.config"), library);
  EXPECT_TRUE(fs::exists(dir / "g1.mac"));
  EXPECT_EQ(lib.Count(), 3);
  // The staged copy that succeeded is removed when the delete is abandoned.
  EXPECT_FALSE(fs::exists(dir / ("p1.Json.pending-" + std::to_string(::getpid()))));

  // With three entries, index 3 and index -1 are both out of range.
  EXPECT_EQ(lib.DeleteEverywhere(3, {p1}).error, MacroLibrary::DeleteResult::kNoSuchMacro);
  EXPECT_EQ(lib.DeleteEverywhere(-1, {p1}).error, MacroLibrary::DeleteResult::kNoSuchMacro);
}

TEST_F(Macros, ADamagedLibraryIsKeptAsideAndReadsEmpty) {
  WriteText(dir / "macro.config", "{ broken");
  lib.Load();
  // A library file that cannot be parsed gives an empty library and is renamed, so a later write
  // cannot overwrite it.
  EXPECT_EQ(lib.Count(), 0);
  EXPECT_FALSE(fs::exists(dir / "macro.config"));
  int aside = 0;
  // Exactly one file is set aside, under a name that begins "macro.config.damaged-".
  for (const auto& e : fs::directory_iterator(dir)) aside += e.path().filename().string().starts_with("macro.config.damaged-");
  EXPECT_EQ(aside, 1);
  // Keys the program does not know survive a rewrite.
  WriteText(dir / "macro.config", R"({"Extra":1,"MacroInfo":[{"MacroName":"a","Guid":"g0","Color":"red"}]})");
  lib.Load();
  // The file already has one entry, so the new macro lands at index 1. The rewrite keeps the
  // unknown "Extra" and "Color" members.
  ASSERT_EQ(lib.NewMacro(), 1);
  const Json::Value doc = ReadJson(dir / "macro.config");
  EXPECT_EQ(doc["Extra"], 1);
  EXPECT_EQ(doc["MacroInfo"][0]["Color"], "red");
}

TEST_F(Macros, DeletingOverTheDevicesProfileListReachesEveryProfile) {
  // Three mouse profiles made from the shipped default, as the profile bar makes them.
  ProfileList profiles;
  profiles.SetDeviceType(2);
  profiles.SetFolders(dir, DefaultProfilePath("mouse"));
  // The profile list takes device type 2 and the mouse default profile, the same one the key data
  // below is loaded against.
  ASSERT_EQ(profiles.Load(), 0);
  ASSERT_TRUE(profiles.Add().has_value());
  ASSERT_TRUE(profiles.Add().has_value());
  ASSERT_EQ(profiles.GetProfileCount(), 3);
  // Key 2 plays macro 1 in every profile, key 3 macro 2 in the last one.
  for (int i = 0; i < 3; ++i) {
    CBasicProfiledata data;
    data.SetDefaultProfilePath(DefaultProfilePath("mouse"));
    data.LoadOtherProfile(profiles.GetProfilePathAt(i));
    std::vector<KeyAssignmentEntry> keys = data.GetOtherKeyList();
    // At least four keys are needed, because keys 2 and 3 are changed below.
    ASSERT_GT(keys.size(), 3u);
    keys[2].current.SetCode(Macro(1));
    if (i == 2) keys[3].current.SetCode(Macro(2, kMacroAssignmentTypeAlt));
    data.SetOtherKeyList(keys);
    ASSERT_TRUE(data.SaveOtherProfile(profiles.GetProfilePathAt(i)));
  }
  WriteLibrary({"m0", "m1", "m2"});

  // This call takes the ProfileList itself instead of a list of paths, and reaches every profile
  // the list holds.
  const auto r = lib.DeleteEverywhere(1, profiles);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.changedProfiles.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    CBasicProfiledata data;
    data.LoadOtherProfile(profiles.GetProfilePathAt(i));
    const std::vector<KeyAssignmentEntry> keys = data.GetOtherKeyList();
    // Key 2 played the deleted macro 1, so it now does the same as its default. Macro 2 of the
    // other type becomes macro 1.
    EXPECT_TRUE(keys[2].current.SameFunction(keys[2].byDefault)) << i;
    if (i == 2) {
      EXPECT_EQ(keys[3].current.Code(), Macro(1, kMacroAssignmentTypeAlt));
    }
  }
  EXPECT_EQ(LibraryNames(), (std::vector<std::string>{"m0", "m2"}));
}
