/*
 * Tests ProfileList against real files in temporary folders: a list file that holds each profile's
 * name and identifier plus the selected index, and one JSON document per profile named after its
 * identifier. The fixture writes a default document and points the list at both folders. Most
 * tests then build a known starting list through Start, which also loads it. Each test calls one
 * or more operations and checks the returned index or result, the list file and the documents on
 * disk. Some tests also change the list file behind the object's back, or make writes fail after a
 * set number of bytes, to see what survives.
 */
#include "config_store/profile_list.h"

#include <regex>

#include <gtest/gtest.h>

#include "config_store/text_util.h"
#include "config_test_files.h"
#include "platform/sys/atomic_file.h"
#include "test_env.h"

namespace fs = std::filesystem;
using namespace config_store;
using config_store::test::Parse;
using config_store::test::ReadJson;
using config_store::test::ReadText;
using config_store::test::WriteText;

namespace {

// Default document for new profiles and for Reset; tests compare against its single Device entry
// to tell that a document came from the default.
constexpr const char* kDefaultDoc = R"({
  "Device": [ {
    "LightInfo": {"SelectItem": 1, "Light": 4, "Red": 255},
    "SystemSetStages": {"EqType": 5, "CustomEqSeletIndex": -1}
  } ]
})";

// A profile document of the fixture lists: its section records which profile
// it belongs to.
std::string ProfileDoc(const std::string& name, const std::string& id, int marker) {
  // The marker becomes LightInfo.Light so documents can be told apart: ProfileDoc("a", "id0", 0)
  // gives a Device entry with Light 0 plus profilename "a" and profileUUID "id0".
  return R"({"Device": [ {"LightInfo": {"Light": )" + std::to_string(marker) + R"(}} ], "profilename": ")" +
         name + R"(", "profileUUID": ")" + id + "\"}";
}

// Each test gets a fresh profile folder and a separate defaults folder. Clearing the profile
// folder inside a case loop therefore never removes the default document.
class ProfileListFiles : public ::testing::Test {
 protected:
  // The default is written before the list is pointed at it, so a first Load finds a document to
  // copy; device type 2 applies unless a test sets another before Start.
  void SetUp() override {
    WriteText(defaults, kDefaultDoc);
    list.SetFolders(dir, defaults);
    list.SetDeviceType(2);
  }

  // Writes a list with the given names, identifiers "id0", "id1", ... and one
  // document per profile, then loads it.
  void Start(const std::vector<std::wstring>& names, int select = 0) {
    Json::Value file(Json::objectValue);
    file["profilelist"] = Json::Value(Json::arrayValue);
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string id = "id" + std::to_string(i);
      const std::string name = WideToUtf8(names[i]);
      Json::Value entry;
      entry["profilename"] = name;
      entry["profileUUID"] = id;
      entry["profileislink"] = 0;
      entry["profilelinkmame"] = "";
      file["profilelist"].append(entry);
      // Each document's marker is its index, so id0 holds Light 0 and id1 holds Light 1; the
      // rename tests rely on id1 still holding Light 1 afterwards.
      WriteText(Doc(id), ProfileDoc(name, id, static_cast<int>(i)));
    }
    file["profileselect"] = select;
    // The list is written with the same JSON writer the program uses, so its bytes can be compared
    // with later reads of the file.
    ASSERT_TRUE(JsonFileUtil().WriteJsonFile(file, ListPath()));
    // Load returns the selected index, so a list that loads with a different selection stops the
    // test here.
    ASSERT_EQ(list.Load(), select);
  }

  // The list file and the documents share one folder.
  fs::path ListPath() const { return dir / "ProfileList.ini"; }
  // A document path is the identifier plus ".Json"; Start uses "id0", "id1", and so on.
  fs::path Doc(const std::string& id) const { return dir / (id + ".Json"); }
  Json::Value ListFile() const { return ReadJson(ListPath()); }
  // Names and identifiers are read from the file on disk, not from the object, so a test can check
  // that both agree.
  std::vector<std::string> FileNames() const {
    std::vector<std::string> out;
    const Json::Value file = ListFile();
    for (const Json::Value& e : file["profilelist"]) out.push_back(e["profilename"].asString());
    return out;
  }
  std::vector<std::string> FileIds() const {
    std::vector<std::string> out;
    const Json::Value file = ListFile();
    for (const Json::Value& e : file["profilelist"]) out.push_back(e["profileUUID"].asString());
    return out;
  }
  // Only entries whose extension is exactly ".Json" are counted, which leaves out the list file.
  size_t DocumentCount() const {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(dir)) n += entry.path().extension() == ".Json";
    return n;
  }

  const fs::path dir = talvo::test::MakeTempDir("profiles");
  const fs::path defaults = talvo::test::MakeTempDir("defaults") / "HD.Json";
  ProfileList list;
};

// Four digits, then five groups of two digits and one group of three, joined by underscores.
// Identifiers that ProfileList makes itself must match it; the "id" identifiers from Start do not.
const std::regex kIdPattern(R"(\d{4}_\d{2}_\d{2}_\d{2}_\d{2}_\d{2}_\d{3})");

}  // namespace

TEST_F(ProfileListFiles, FirstStartCreatesTheListWithProfile1AndACopyOfTheDefault) {
  // No Start here: the folder has no list file, which is the first-start case.
  ASSERT_FALSE(fs::exists(ListPath()));
  EXPECT_EQ(list.Load(), 0);

  const Json::Value file = ListFile();
  ASSERT_EQ(file["profilelist"].size(), 1u);
  const std::string id = file["profilelist"][0]["profileUUID"].asString();
  // The identifier is made by ProfileList, so it is read from the file and then used to build the
  // expected list and document.
  EXPECT_TRUE(std::regex_match(id, kIdPattern)) << id;
  const Json::Value expectedList = Parse(R"({"profilelist": [ {"profilename": "profile1", "profileUUID": ")" + id +
                                         R"(", "profileislink": 0, "profilelinkmame": ""} ], "profileselect": 0})");
  EXPECT_EQ(file, expectedList);

  // The new document is the default with the profile's name and identifier added at the top level.
  Json::Value expectedDoc = Parse(kDefaultDoc);
  expectedDoc["profilename"] = "profile1";
  expectedDoc["profileUUID"] = id;
  EXPECT_EQ(ReadJson(Doc(id)), expectedDoc);
  EXPECT_EQ(list.GetNames(), std::vector<std::wstring>{L"profile1"});

  // Select(0) makes the first profile current; only after that do the current identifier and path
  // point at its document.
  ASSERT_TRUE(list.Select(0));
  EXPECT_EQ(list.GetCurrentProfileId(), id);
  EXPECT_EQ(list.GetCurrentProfilePath(), Doc(id));
}

TEST_F(ProfileListFiles, ASecondStartKeepsTheListAndItsSelection) {
  Start({L"a", L"b", L"c"}, 2);
  const std::string before = ReadText(ListPath());
  // A second object over the same folders stands for the next start; it gets no device type, and
  // loading must not rewrite the list.
  ProfileList again;
  again.SetFolders(dir, defaults);
  EXPECT_EQ(again.Load(), 2);
  EXPECT_EQ(again.GetNames(), (std::vector<std::wstring>{L"a", L"b", L"c"}));
  EXPECT_EQ(ReadText(ListPath()), before);
}

TEST_F(ProfileListFiles, NewProfilesAreNamedByTheNamingRules) {
  enum Op { kAdd, kCopy, kImport };
  // Each case gives the names already in the list, the operation, and the name the new profile
  // must get.
  struct Case {
    std::vector<std::wstring> existing;
    Op op;
    int copyIndex;          // kCopy: the profile copied
    const char* importFile; // kImport: the file name imported
    std::wstring expected;
  };
  // Add takes the lowest free "profileN", compared without case: with profile1 and profile3 it
  // gives profile2, with PROFILE1 it gives profile2, and with only profile2 it gives profile1.
  // Copy appends " copy" until the name is free, again without case: from "A" with "A copy" and "A
  // copy copy" present, the result is "A copy copy copy". Copying "A copy" itself with only "A"
  // present also gives "A copy copy", because that is the first free name.
  const Case cases[] = {
      {{L"profile1", L"profile3"}, kAdd, 0, nullptr, L"profile2"},
      {{L"PROFILE1"}, kAdd, 0, nullptr, L"profile2"},
      {{L"profile2"}, kAdd, 0, nullptr, L"profile1"},
      {{L"A", L"A copy"}, kCopy, 0, nullptr, L"A copy copy"},
      {{L"A", L"A copy", L"A copy copy"}, kCopy, 0, nullptr, L"A copy copy copy"},
      {{L"A copy copy", L"A", L"A copy"}, kCopy, 1, nullptr, L"A copy copy copy"},
      {{L"A", L"a COPY"}, kCopy, 0, nullptr, L"A copy copy"},
      {{L"A", L"A copy"}, kCopy, 1, nullptr, L"A copy copy"},
      {{L"A"}, kCopy, 0, nullptr, L"A copy"},
      {{L"x", L"x(1)"}, kImport, 0, "x.json", L"x(1)(2)"},
      {{L"X"}, kImport, 0, "x.json", L"x(1)"},
      {{L"y"}, kImport, 0, "x.json", L"x"},
      {{L"\u00c4rger"}, kImport, 0, "\u00e4rger.json", L"\u00e4rger(1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.expected));
    // The folder is emptied so that no document or list from the previous case remains.
    fs::remove_all(dir);
    fs::create_directories(dir);
    Start(c.existing);
    std::optional<int> index;
    switch (c.op) {
      case kAdd: index = list.Add(); break;
      case kCopy: index = list.Copy(c.copyIndex); break;
      // Import names the profile after the file's stem, never after the name inside the document
      // ("elsewhere"). A taken name gets "(n)" appended, without case and beyond ASCII. For the
      // stem "x", with "x" and "x(1)" present: "x" is taken, "x(1)" is taken, so the result is
      // "x(1)(2)". An upper-case "X" already blocks "x", and "Ärger" blocks "ärger", so both get
      // "(1)".
      case kImport: {
        const fs::path file = talvo::test::MakeTempDir("import") / c.importFile;
        // The imported document carries its own name and an identifier in the ProfileList pattern;
        // neither may end up in the list.
        WriteText(file, ProfileDoc("elsewhere", "2020_01_01_00_00_00_000", 99));
        index = list.Import(file);
        break;
      }
    }
    // A new profile is always appended, so its index equals the count before the call.
    ASSERT_EQ(index, static_cast<int>(c.existing.size()));
    EXPECT_EQ(list.GetNames().back(), c.expected);
    const Json::Value entry = ListFile()["profilelist"][*index];
    EXPECT_EQ(entry["profilename"].asString(), WideToUtf8(c.expected));
    // The new document is looked up by the identifier in the list and must carry that same
    // identifier and the new name.
    const Json::Value doc = ReadJson(Doc(entry["profileUUID"].asString()));
    EXPECT_EQ(doc["profilename"].asString(), WideToUtf8(c.expected));
    EXPECT_EQ(doc["profileUUID"], entry["profileUUID"]);
  }
}

TEST_F(ProfileListFiles, AddWritesADefaultDocumentAndMarksItSelectedForTheNextStart) {
  Start({L"a", L"b"}, 0);
  ASSERT_TRUE(list.Select(0));
  ASSERT_EQ(list.Add(), 2);

  const Json::Value file = ListFile();
  // Add stores the new profile as selected in the file, so the next start opens it.
  EXPECT_EQ(file["profileselect"], 2);
  const Json::Value entry = file["profilelist"][2];
  // With "a" and "b" present, "profile1" is free, so Add takes it.
  EXPECT_EQ(entry, Parse(R"({"profilename": "profile1", "profileUUID": ")" + entry["profileUUID"].asString() +
                         R"(", "profileislink": 0, "profilelinkmame": ""})"));
  EXPECT_TRUE(std::regex_match(entry["profileUUID"].asString(), kIdPattern));
  // Only Device is compared, because the name and identifier are added to the default.
  EXPECT_EQ(ReadJson(Doc(entry["profileUUID"].asString()))["Device"], Parse(kDefaultDoc)["Device"]);
  // This session keeps its profile.
  EXPECT_EQ(list.GetCurrentProfileId(), "id0");

  // A fresh object stands for the next start and loads the selection Add wrote.
  ProfileList next;
  next.SetFolders(dir, defaults);
  EXPECT_EQ(next.Load(), 2);
}

TEST_F(ProfileListFiles, AddStopsAtFiftyProfilesWhileCopyAndImportGoOn) {
  std::vector<std::wstring> names;
  for (int i = 1; i <= 50; ++i) names.push_back(L"p" + std::to_wstring(i));
  // Fifty profiles, "p1" to "p50", are exactly at Add's limit.
  Start(names, 0);
  const std::string before = ReadText(ListPath());

  // The refused Add changes neither the list file nor the documents.
  EXPECT_EQ(list.Add(), std::nullopt);
  EXPECT_EQ(ReadText(ListPath()), before);
  EXPECT_EQ(DocumentCount(), 50u);
  EXPECT_EQ(list.GetCount(), 50);

  // Copy and Import are not held to the limit: the count goes from 50 to 52.
  EXPECT_EQ(list.Copy(3), 50);
  const fs::path file = talvo::test::MakeTempDir("import") / "shared.json";
  WriteText(file, ProfileDoc("shared", "whatever", 7));
  EXPECT_EQ(list.Import(file), 51);
  EXPECT_EQ(ListFile()["profilelist"].size(), 52u);
  EXPECT_EQ(DocumentCount(), 52u);
  // At 52, Add is still refused.
  EXPECT_EQ(list.Add(), std::nullopt);

  // Below the limit again after a delete.
  ASSERT_TRUE(list.Delete(0));
  ASSERT_TRUE(list.Delete(0));
  ASSERT_TRUE(list.Delete(0));
  // Three deletes leave 49 profiles, below 50, so Add appends at index 49.
  EXPECT_EQ(list.Add(), 49);
}

TEST_F(ProfileListFiles, CopyTakesTheSelectedDocumentUnderAFreshIdentifier) {
  Start({L"a", L"b"}, 0);
  // Copy takes the source's Device under a new identifier and the copied name, "b copy".
  ASSERT_EQ(list.Copy(1), 2);
  const std::string id = FileIds()[2];
  EXPECT_NE(id, "id1");
  const Json::Value copy = ReadJson(Doc(id));
  EXPECT_EQ(copy["Device"], ReadJson(Doc("id1"))["Device"]);
  EXPECT_EQ(copy["profilename"], "b copy");
  EXPECT_EQ(copy["profileUUID"], id);
  // Unlike Add, Copy leaves the stored selection where it was.
  EXPECT_EQ(ListFile()["profileselect"], 0);
  // After the copy there are three profiles, so both -1 and 3 are outside 0..2.
  EXPECT_EQ(list.Copy(-1), std::nullopt);
  EXPECT_EQ(list.Copy(3), std::nullopt);
}

TEST_F(ProfileListFiles, ImportTakesOnlyProfileDocumentsAndAlwaysGivesAFreshIdentifier) {
  Start({L"a"});
  const fs::path folder = talvo::test::MakeTempDir("import");
  // Each refused file lacks something a profile document needs: valid JSON, a top-level object, a
  // profilename that is not null, or a profileUUID.
  const struct {
    const char* file;
    const char* text;
  } refused[] = {
      {"garbage.json", "{ not json"},
      {"empty.json", ""},
      {"noname.json", R"({"Device": [ {} ], "profileUUID": "u"})"},
      {"noid.json", R"({"Device": [ {} ], "profilename": "n"})"},
      {"nullname.json", R"({"Device": [ {} ], "profilename": null, "profileUUID": "u"})"},
      {"array.json", R"([ {"profilename": "n", "profileUUID": "u"} ])"},
  };
  const std::string before = ReadText(ListPath());
  for (const auto& r : refused) {
    WriteText(folder / r.file, r.text);
    EXPECT_EQ(list.Import(folder / r.file), std::nullopt) << r.file;
  }
  EXPECT_EQ(list.Import(folder / "missing.json"), std::nullopt);
  // Neither the refused files nor the missing file change the list or add a document.
  EXPECT_EQ(ReadText(ListPath()), before);
  EXPECT_EQ(DocumentCount(), 1u);

  // A document that claims the identifier of an existing profile.
  const fs::path clash = folder / "clash.json";
  // This document claims the identifier of the existing profile "a".
  WriteText(clash, ProfileDoc("other", "id0", 42));
  ASSERT_EQ(list.Import(clash), 1);
  const std::string id = FileIds()[1];
  // The import gets its own identifier in the generated pattern, so the existing id0 document is
  // not overwritten.
  EXPECT_NE(id, "id0");
  EXPECT_TRUE(std::regex_match(id, kIdPattern)) << id;
  // id0 still holds exactly what Start wrote.
  EXPECT_EQ(ReadJson(Doc("id0")), Parse(ProfileDoc("a", "id0", 0)));
  const Json::Value imported = ReadJson(Doc(id));
  EXPECT_EQ(imported["Device"][0]["LightInfo"]["Light"], 42);
  // The name again comes from the file stem "clash", not from the "other" inside the document.
  EXPECT_EQ(imported["profilename"], "clash");
  EXPECT_EQ(imported["profileUUID"], id);
}

TEST_F(ProfileListFiles, DeleteRemovesTheProfileAndItsDocument) {
  struct Case {
    int deleted;
    int select;
    std::vector<std::string> left;
  };
  // Profile 2 of three is selected. Delete returns the index before the deleted one, or 0 when the
  // first profile is deleted, and also writes it to the file: deleting 0 gives 0, deleting 1 gives
  // 0, deleting 2 gives 1.
  const Case cases[] = {
      {0, 0, {"b", "c"}},
      {1, 0, {"a", "c"}},
      {2, 1, {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted);
    fs::remove_all(dir);
    fs::create_directories(dir);
    Start({L"a", L"b", L"c"}, 2);
    EXPECT_EQ(list.Delete(c.deleted), c.select);
    EXPECT_EQ(ListFile()["profileselect"], c.select);
    EXPECT_EQ(FileNames(), c.left);
    // Start gave profile i the identifier "id" + i, so the deleted profile's document is known by
    // name.
    EXPECT_FALSE(fs::exists(Doc("id" + std::to_string(c.deleted))));
    EXPECT_EQ(DocumentCount(), 2u);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(WideToUtf8(list.GetNames()[0]), c.left[0]);
    EXPECT_EQ(WideToUtf8(list.GetNames()[1]), c.left[1]);
  }
}

TEST_F(ProfileListFiles, TheLastProfileCannotBeDeleted) {
  Start({L"only"});
  const std::string before = ReadText(ListPath());
  // The only profile is refused, and neither the list file nor its document changes.
  EXPECT_EQ(list.Delete(0), std::nullopt);
  EXPECT_EQ(ReadText(ListPath()), before);
  EXPECT_TRUE(fs::exists(Doc("id0")));
  EXPECT_EQ(list.GetCount(), 1);

  // Start is called again without clearing the folder; it overwrites the list and the id0 document
  // and adds id1.
  Start({L"a", L"b"});
  // Out-of-range indices are refused without changing the count.
  EXPECT_EQ(list.Delete(-1), std::nullopt);
  EXPECT_EQ(list.Delete(2), std::nullopt);
  EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(ProfileListFiles, RenameResults) {
  struct Case {
    int selected;
    std::wstring name;
    RenameResult result;
  };
  // Renaming to the profile's own name, in any case, is allowed. Another profile's name in any
  // case is taken, and a name that is empty or only whitespace is blank. Indices outside 0..1
  // fail.
  const Case cases[] = {
      {1, L"Beta", kRenameDone},      // its own name in another case
      {1, L"b", kRenameDone},         // its own name unchanged
      {1, L"ALPHA", kRenameNameTaken},
      {1, L"  \t ", kRenameBlankName},
      {1, L"", kRenameBlankName},
      {1, L"new name", kRenameDone},
      {-1, L"new name", kRenameFailed},
      {2, L"new name", kRenameFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.name));
    Start({L"alpha", L"b"});
    EXPECT_EQ(list.Rename(c.selected, c.name), c.result);
    // On any result other than kRenameDone, the name stays "b" in the file, in the object and in
    // the document.
    const std::string expected = c.result == kRenameDone ? WideToUtf8(c.name) : "b";
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"alpha", expected}));
    EXPECT_EQ(WideToUtf8(list.GetNames()[1]), expected);
    // The document's name follows the rename, while its identifier and Device entry (marker 1 from
    // Start) stay as they were.
    const Json::Value doc = ReadJson(Doc("id1"));
    EXPECT_EQ(doc["profilename"].asString(), expected);
    EXPECT_EQ(doc["profileUUID"], "id1");
    EXPECT_EQ(doc["Device"][0]["LightInfo"]["Light"], 1);
  }
}

TEST_F(ProfileListFiles, ResetOfAHeadsetProfileKeepsItsCustomEqualisers) {
  // The headset type is set before Start, overriding the type from SetUp.
  list.SetDeviceType(kHeadsetDeviceType);
  Start({L"a", L"mine"});
  const char* customDoc = R"({
    "Device": [ {
      "LightInfo": {"SelectItem": 7, "Light": 1, "Red": 3},
      "SystemSetStages": {"EqType": 13, "CustomEqSeletIndex": 1},
      "CustomEQNameInfo": [ {"Name": "Bass"}, {"Name": "Voice"} ],
      "CustomEQHzValueInfo": [ [ {"value": 1}, {"value": 2} ], [ {"value": -3}, {"value": 4} ] ]
    } ],
    "profilename": "mine", "profileUUID": "id1"
  })";
  WriteText(Doc("id1"), customDoc);
  const std::string listBefore = ReadText(ListPath());

  // For a headset, Reset takes the default but carries over the two custom equaliser members of
  // the old Device entry. Everything else, such as SelectItem 7 and EqType 13, comes from the
  // default.
  ASSERT_TRUE(list.Reset(1));

  Json::Value expected = Parse(kDefaultDoc);
  expected["Device"][0]["CustomEQNameInfo"] = Parse(customDoc)["Device"][0]["CustomEQNameInfo"];
  expected["Device"][0]["CustomEQHzValueInfo"] = Parse(customDoc)["Device"][0]["CustomEQHzValueInfo"];
  expected["profilename"] = "mine";
  expected["profileUUID"] = "id1";
  EXPECT_EQ(ReadJson(Doc("id1")), expected);
  // Reset rewrites only the document, never the list file.
  EXPECT_EQ(ReadText(ListPath()), listBefore);
}

TEST_F(ProfileListFiles, ResetOfOtherDevicesTakesTheWholeDefault) {
  Start({L"a", L"mine"});
  WriteText(Doc("id1"), R"({"Device": [ {"CustomEQNameInfo": [ {"Name": "x"} ], "Extra": 1} ],
                            "profilename": "mine", "profileUUID": "id1"})");
  // For other device types, the custom equaliser names and the extra key are both dropped.
  ASSERT_TRUE(list.Reset(1));
  Json::Value expected = Parse(kDefaultDoc);
  expected["profilename"] = "mine";
  expected["profileUUID"] = "id1";
  EXPECT_EQ(ReadJson(Doc("id1")), expected);
  // Only profiles 0 and 1 exist.
  EXPECT_FALSE(list.Reset(2));
}

TEST_F(ProfileListFiles, ResetWithoutADefaultKeepsTheProfile) {
  Start({L"a"});
  const std::string before = ReadText(Doc("id0"));
  fs::remove(defaults);
  // Without a default, Reset fails and leaves the document byte for byte.
  EXPECT_FALSE(list.Reset(0));
  EXPECT_EQ(ReadText(Doc("id0")), before);
}

TEST_F(ProfileListFiles, ExportWritesTheDocumentUnchanged) {
  Start({L"a", L"b"});
  // A document as the program writes it.
  ASSERT_TRUE(JsonFileUtil().WriteJsonFile(Parse(ProfileDoc("b", "id1", 1)), Doc("id1")));
  const fs::path target = talvo::test::MakeTempDir("export") / "out.json";
  ASSERT_TRUE(list.Export(1, target));
  // The expected text is the writer's own layout: three-space indents, CRLF line ends, members in
  // sorted order (profileUUID before profilename) and a trailing blank line. Export keeps all of
  // it.
  EXPECT_EQ(ReadText(target),
            "{\r\n"
            "   \"Device\" : [\r\n"
            "      {\r\n"
            "         \"LightInfo\" : {\r\n"
            "            \"Light\" : 1\r\n"
            "         }\r\n"
            "      }\r\n"
            "   ],\r\n"
            "   \"profileUUID\" : \"id1\",\r\n"
            "   \"profilename\" : \"b\"\r\n"
            "}\r\n"
            "\r\n");
  EXPECT_EQ(ReadText(target), ReadText(Doc("id1")));

  // An unreadable document never replaces the user's file.
  WriteText(target, "keep me");
  // With id0's document removed, profile 0 cannot be read; index 5 does not exist. Both exports
  // must fail without touching the target.
  fs::remove(Doc("id0"));
  EXPECT_FALSE(list.Export(0, target));
  EXPECT_FALSE(list.Export(5, target));
  EXPECT_EQ(ReadText(target), "keep me");
}

TEST_F(ProfileListFiles, ADamagedProfileSelectSelectsTheFirstProfileAndIsRepaired) {
  // Out-of-range values (5, 3, -1 with three profiles) and values that are not integers (text,
  // fraction, null, array, boolean) are all treated as damaged.
  const char* damaged[] = {"5", "3", "-1", "\"1\"", "1.5", "null", "[1]", "true"};
  for (const char* value : damaged) {
    SCOPED_TRACE(value);
    Start({L"a", L"b", L"c"}, 0);
    Json::Value file = ListFile();
    file["profileselect"] = Parse(value);
    ASSERT_TRUE(JsonFileUtil().WriteJsonFile(file, ListPath()));
    ProfileList fresh;
    fresh.SetFolders(dir, defaults);
    // A fresh Load falls back to 0, writes 0 back to the file and keeps every profile.
    EXPECT_EQ(fresh.Load(), 0);
    EXPECT_EQ(ListFile()["profileselect"], 0);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"a", "b", "c"}));
  }
  // No "profileselect" at all.
  Json::Value file = ListFile();
  file.removeMember("profileselect");
  ASSERT_TRUE(JsonFileUtil().WriteJsonFile(file, ListPath()));
  EXPECT_EQ(list.Load(), 0);
  EXPECT_EQ(ListFile()["profileselect"], 0);
}

TEST_F(ProfileListFiles, IdentifiersThatAreNotFileNamesAreDroppedAndNeverUsed) {
  // A file outside the device folder that a crafted list points at.
  const fs::path outside = dir.parent_path() / "victim.Json";
  WriteText(outside, "precious");
  // Only "good" and "also good" have identifiers that are plain file names. The others use a
  // parent-folder step, an absolute path or "..", have no identifier, or are not objects at all.
  Json::Value file = Parse(R"({"profilelist": [
      {"profilename": "up", "profileUUID": "../victim"},
      {"profilename": "good", "profileUUID": "id1"},
      {"profilename": "abs", "profileUUID": "/tmp/x"},
      {"profilename": "dots", "profileUUID": ".."},
      {"profilename": "none"},
      7,
      {"profilename": "also good", "profileUUID": "id6"}
    ], "profileselect": 6})");
  ASSERT_TRUE(JsonFileUtil().WriteJsonFile(file, ListPath()));
  WriteText(Doc("id1"), ProfileDoc("good", "id1", 1));
  WriteText(Doc("id6"), ProfileDoc("also good", "id6", 6));

  // profileselect 6 points at "also good" in the file; once the five bad entries are dropped, it
  // sits at index 1.
  EXPECT_EQ(list.Load(), 1);
  EXPECT_EQ(list.GetNames(), (std::vector<std::wstring>{L"good", L"also good"}));
  // Load rewrites the list without the dropped entries.
  EXPECT_EQ(FileIds(), (std::vector<std::string>{"id1", "id6"}));
  EXPECT_EQ(ListFile()["profileselect"], 1);

  // The list is crafted again while the program runs.
  file = ListFile();
  // "good" gets an identifier that points outside the folder again.
  file["profilelist"][0]["profileUUID"] = "../victim";
  ASSERT_TRUE(JsonFileUtil().WriteJsonFile(file, ListPath()));
  // The names follow the file, without the crafted entry: "good" is gone,
  // so an operation on it (index 0 as shown before) fails and touches nothing.
  EXPECT_FALSE(list.Reset(0));
  EXPECT_EQ(list.GetNames(), (std::vector<std::wstring>{L"also good"}));
  // GetProfileCount counts the entries as they stand in the file, the crafted one included, but
  // that entry has no path.
  EXPECT_EQ(list.GetProfileCount(), 2);  // enumeration reads the file as it is
  EXPECT_EQ(list.GetProfilePathAt(0), fs::path());
  EXPECT_EQ(list.GetProfilePathAt(1), Doc("id6"));
  // Index 0 is now "also good"; a change writes the list without the crafted entry.
  EXPECT_EQ(list.Rename(0, L"renamed"), kRenameDone);
  EXPECT_EQ(FileIds(), (std::vector<std::string>{"id6"}));
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"renamed"}));
  EXPECT_EQ(ReadJson(Doc("id6"))["profilename"].asString(), "renamed");
  // Only one usable profile is left, so Delete refuses it.
  EXPECT_EQ(list.Delete(0), std::nullopt);  // the last profile stays
  // No operation reached the file outside the folder or created a file there.
  EXPECT_EQ(ReadText(outside), "precious");
  EXPECT_FALSE(fs::exists(dir.parent_path() / "victim"));
}

TEST_F(ProfileListFiles, DamagedFilesAreKeptAsideBeforeTheyAreReplaced) {
  const auto asideFiles = [this](const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      // rfind with position 0 matches only at the start, so this collects every file whose name
      // begins with the prefix and ".damaged-".
      if (name.rfind(prefix + ".damaged-", 0) == 0) out.push_back(ReadText(entry.path()));
    }
    return out;
  };
  // A list file cut off halfway through an entry.
  WriteText(ListPath(), "{\"profilelist\": [ {\"profilename\": \"mine\", ");
  // Load treats it like a first start and makes profile1, after the damaged bytes are kept aside.
  EXPECT_EQ(list.Load(), 0);
  EXPECT_EQ(list.GetNames(), std::vector<std::wstring>{L"profile1"});
  EXPECT_EQ(asideFiles("ProfileList.ini"),
            std::vector<std::string>{"{\"profilelist\": [ {\"profilename\": \"mine\", "});

  const std::string id = FileIds()[0];
  // The new profile's document is damaged; Rename still succeeds and keeps the broken bytes aside
  // before it writes the new document.
  WriteText(Doc(id), "{ broken");
  EXPECT_EQ(list.Rename(0, L"renamed"), kRenameDone);
  EXPECT_EQ(asideFiles(id + ".Json"), std::vector<std::string>{"{ broken"});
  EXPECT_EQ(ReadJson(Doc(id))["profilename"], "renamed");
}

TEST_F(ProfileListFiles, SelectWritesTheSelectionAndMakesTheProfileCurrent) {
  Start({L"a", L"b", L"c"});
  ASSERT_TRUE(list.Select(2));
  // Select makes the profile current and stores its index as the selection for the next start.
  EXPECT_EQ(list.GetCurrentProfileId(), "id2");
  EXPECT_EQ(ListFile()["profileselect"], 2);
  // Out-of-range indices leave both the current profile and the stored selection as they were.
  EXPECT_FALSE(list.Select(3));
  EXPECT_FALSE(list.Select(-1));
  EXPECT_EQ(list.GetCurrentProfileId(), "id2");
  EXPECT_EQ(ListFile()["profileselect"], 2);
}

TEST_F(ProfileListFiles, EnumerationReadsTheListFile) {
  Start({L"a", L"b", L"c"});
  ASSERT_EQ(list.GetProfileCount(), 3);
  EXPECT_EQ(list.GetProfilePathAt(0), Doc("id0"));
  EXPECT_EQ(list.GetProfilePathAt(2), Doc("id2"));
  // An index outside the file's entries gives an empty path.
  EXPECT_EQ(list.GetProfilePathAt(3), fs::path());
  EXPECT_EQ(list.GetProfilePathAt(-1), fs::path());
}

TEST_F(ProfileListFiles, AListFileLostWhileRunningIsRebuiltFromTheLastSavedList) {
  Start({L"a", L"b"}, 1);
  // The list file disappears while the object still holds the list it last saved.
  fs::remove(ListPath());
  ASSERT_EQ(list.Add(), 2);
  EXPECT_EQ(FileIds().size(), 3u);
  EXPECT_EQ(FileIds()[0], "id0");
  EXPECT_EQ(FileIds()[1], "id1");
  // Add rebuilds the file from that list and appends the new profile, keeping a, b and their
  // identifiers in order.
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"a", "b", "profile1"}));

}

TEST_F(ProfileListFiles, ProfilesAddedOrRemovedInTheFileWhileRunningAreKept) {
  Start({L"a", L"b", L"c"}, 0);
  // By hand (or by another program): "b" removed, "extra" added at the end.
  Json::Value file = ListFile();
  // The file is rebuilt with "b" left out and a new entry "extra" at the end, with its own
  // document.
  Json::Value entries(Json::arrayValue);
  entries.append(file["profilelist"][0]);
  entries.append(file["profilelist"][2]);
  Json::Value extra;
  extra["profilename"] = "extra";
  extra["profileUUID"] = "idx";
  extra["profileislink"] = 0;
  extra["profilelinkmame"] = "";
  entries.append(extra);
  file["profilelist"] = entries;
  ASSERT_TRUE(JsonFileUtil().WriteJsonFile(file, ListPath()));
  WriteText(Doc("idx"), ProfileDoc("extra", "idx", 7));

  // Renaming "c" (index 2 as the names showed it) renames "c", now at index 1.
  EXPECT_EQ(list.Rename(2, L"C2"), kRenameDone);
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"a", "C2", "extra"}));
  EXPECT_EQ(FileIds(), (std::vector<std::string>{"id0", "id2", "idx"}));
  EXPECT_EQ(list.GetNames(), (std::vector<std::wstring>{L"a", L"C2", L"extra"}));
  EXPECT_EQ(ReadJson(Doc("id2"))["profilename"].asString(), "C2");

  // An added profile goes after the hand-made one, which stays.
  ASSERT_EQ(list.Add(), 3);
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"a", "C2", "extra", "profile1"}));

  // A profile removed in the file cannot be worked on any more.
  file = ListFile();
  // Index 2 is "extra" in the file as it now stands.
  file["profilelist"].removeIndex(2, nullptr);
  ASSERT_TRUE(JsonFileUtil().WriteJsonFile(file, ListPath()));
  // The copy is refused because "extra" is no longer in the file, and the names are reread from
  // the file.
  EXPECT_EQ(list.Copy(2), std::nullopt);  // "extra", as the names showed it
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"a", "C2", "profile1"}));
  EXPECT_EQ(list.GetNames(), (std::vector<std::wstring>{L"a", L"C2", L"profile1"}));
  // Deleting by the new index works.
  ASSERT_EQ(list.Delete(2), 1);
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"a", "C2"}));
}

TEST_F(ProfileListFiles, ARenameWhoseDocumentCannotBeWrittenChangesNothing) {
  Start({L"a", L"b"});
  // A large document and a small list: a disk that fills up after 1000
  // bytes takes the list but not the document.
  WriteText(Doc("id1"), R"({"Device": [ {"Pad": ")" + std::string(3000, 'x') +
                            R"("} ], "profilename": "b", "profileUUID": "id1"})");
  const std::string listBefore = ReadText(ListPath());
  const std::string documentBefore = ReadText(Doc("id1"));
  // The write limit is lifted right after the call, so only the call under test meets it.
  sys::SetWriteFailureAfterBytesForTesting(1000);
  const RenameResult result = list.Rename(1, L"renamed");
  sys::SetWriteFailureAfterBytesForTesting(-1);
  // The document is too large to write, and the list file is left as it was, so the rename changes
  // nothing anywhere.
  EXPECT_EQ(result, kRenameFailed);
  EXPECT_EQ(ReadText(ListPath()), listBefore);
  EXPECT_EQ(ReadText(Doc("id1")), documentBefore);
  EXPECT_EQ(list.GetNames()[1], L"b");
}

TEST_F(ProfileListFiles, ARenameWhoseListCannotBeWrittenGivesTheDocumentItsOldBytesBack) {
  // A long name elsewhere makes the list larger than the renamed document.
  Start({L"a", std::wstring(2000, L'n')});
  const std::string listBefore = ReadText(ListPath());
  const std::string documentBefore = ReadText(Doc("id0"));
  sys::SetWriteFailureAfterBytesForTesting(1000);
  // The small renamed document fits under the limit, but the list with its 2000-character name
  // does not. The document must end up with its old bytes.
  const RenameResult result = list.Rename(0, L"z");
  sys::SetWriteFailureAfterBytesForTesting(-1);
  EXPECT_EQ(result, kRenameFailed);
  EXPECT_EQ(ReadText(ListPath()), listBefore);
  EXPECT_EQ(ReadText(Doc("id0")), documentBefore);
  EXPECT_EQ(list.GetNames()[0], L"a");
}

TEST_F(ProfileListFiles, AFirstStartThatCannotBeWrittenListsNothingAndLeavesNoFiles) {
  // With a limit of 0 bytes, not even the first list can be written.
  sys::SetWriteFailureAfterBytesForTesting(0);
  const int select = list.Load();
  sys::SetWriteFailureAfterBytesForTesting(-1);
  // Load reports -1, lists nothing and leaves neither a list file nor a document behind.
  EXPECT_EQ(select, -1);
  EXPECT_TRUE(list.GetNames().empty());
  EXPECT_FALSE(fs::exists(ListPath()));
  EXPECT_EQ(DocumentCount(), 0u);
  // The next start (the disk has room again) makes the first profile.
  EXPECT_EQ(list.Load(), 0);
  EXPECT_EQ(FileNames(), std::vector<std::string>{"profile1"});
}

TEST_F(ProfileListFiles, NothingIsListedWhenTheListCannotBeSaved) {
  // A long name makes the list larger than a profile document, so that a disk
  // that fills up after 1000 bytes takes the document and refuses the list.
  const std::wstring longName(2000, L'n');
  Start({longName});
  const std::string listBefore = ReadText(ListPath());
  sys::SetWriteFailureAfterBytesForTesting(1000);
  // Each of the three operations needs to rewrite the too-large list, so each one fails.
  EXPECT_EQ(list.Add(), std::nullopt);
  EXPECT_EQ(list.Copy(0), std::nullopt);
  EXPECT_EQ(list.Rename(0, std::wstring(2000, L'm')), kRenameFailed);
  sys::SetWriteFailureAfterBytesForTesting(-1);

  EXPECT_EQ(list.GetNames(), std::vector<std::wstring>{longName});
  EXPECT_EQ(ReadText(ListPath()), listBefore);
  // Documents written for the refused Add and Copy do not remain.
  EXPECT_EQ(DocumentCount(), 1u);  // no stray documents of the refused profiles
  EXPECT_EQ(ReadJson(Doc("id0"))["profilename"].asString(), WideToUtf8(longName));
}

TEST_F(ProfileListFiles, DeleteKeepsTheDocumentWhenTheListCannotBeSaved) {
  Start({L"a", std::wstring(2000, L'n')});
  sys::SetWriteFailureAfterBytesForTesting(1000);
  // Delete fails because the list cannot be saved, and the document of profile 0 stays on disk.
  EXPECT_EQ(list.Delete(0), std::nullopt);
  sys::SetWriteFailureAfterBytesForTesting(-1);
  EXPECT_TRUE(fs::exists(Doc("id0")));
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(FileIds(), (std::vector<std::string>{"id0", "id1"}));
}
