// Shooting-pattern files: the bullet layout of six events, reading what a
// user or another program may have left in a file, import that refuses what
// is not a pattern, export, reset from the default copies, and the shipped
// default patterns.

#include "config_store/shoot_patterns.h"

#include <gtest/gtest.h>

#include <climits>

#include "config_store/device_folders.h"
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

// One event as "Action/Button/Delay/Type", the way the layout table reads.
std::string Event(const Json::Value& e) {
  // A null slot reads "null", so missing events can be compared as text as well.
  if (e.isNull()) return "null";
  return e["Action"].asString() + "/" + std::to_string(e["Button"].asInt()) + "/" +
         std::to_string(e["Delay"].asInt()) + "/" + std::to_string(e["Type"].asInt());
}

class ShootFiles : public ::testing::Test {
 protected:
  const fs::path dir = talvo::test::MakeTempDir("shoot");
  // Every test of this fixture writes to gun 2's pattern file.
  const fs::path file = ShootPatternPath(dir, 2);
  ShootPatternFiles files;
};

}  // namespace

TEST(ShootPatternPath, IsFolderPrefixGunAndExtension) {
  // A trailing slash in the folder gives the same path shape as a folder without one.
  EXPECT_EQ(ShootPatternPath("/a/b", 0), fs::path("/a/b/ShootData_0.Shoot"));
  EXPECT_EQ(ShootPatternPath("/a/b/", 3), fs::path("/a/b/ShootData_3.Shoot"));
}

TEST_F(ShootFiles, SavingBulletTwoWritesExactlyItsSixEvents) {
  // 12 to the left, 30 downwards, 80 ms: positions 12 to 17.
  ASSERT_TRUE(files.SaveBullet(file, 2, {12, 30, 80, /*xLeft=*/true, /*yUp=*/false}));
  const Json::Value doc = ReadJson(file);
  // The list grows only to the end of the bullet written: bullets 0 to 2 make 18 slots, and the
  // first 12 stay null.
  ASSERT_EQ(doc["Events"].size(), 18u);
  const char* expected[6] = {"down/1/10/1", "up/1/0/1", "down/12/5/4", "up/30/80/5", "down/0/0/4", "up/0/0/5"};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Event(doc["Events"][12 + k]), expected[k]) << 12 + k;
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(doc["Events"][i].isNull()) << i;
  // The delay is written as a number, not as text.
  EXPECT_TRUE(doc["Events"][15]["Delay"].isInt());
  // A save into a missing file starts a document that holds only "Events".
  EXPECT_EQ(doc.getMemberNames(), std::vector<std::string>{"Events"});
}

TEST_F(ShootFiles, SavingKeepsEveryOtherEventAndKey) {
  Json::Value doc = Parse(R"({"Name":"mine","Events":[{"Action":"down","Button":1,"Delay":10,"Type":1,"Note":"x"}]})");
  // Slots 1 to 179 are filled with an event that SaveBullet would never write, so any slot it
  // touches shows.
  for (int i = 1; i < kShootEventCount; ++i) doc["Events"][i] = Parse(R"({"Action":"up","Button":7,"Delay":3,"Type":4})");
  ASSERT_TRUE(sys::WriteFileAtomic(file, JsonFileUtil::StyledText(doc)));

  ASSERT_TRUE(files.SaveBullet(file, 0, {1, 2, 3, false, true}));
  const Json::Value after = ReadJson(file);
  EXPECT_EQ(after["Name"].asString(), "mine");
  EXPECT_EQ(after["Events"].size(), 180u);
  // Only the four keys of an event are written; an extra key stays.
  EXPECT_EQ(after["Events"][0]["Note"].asString(), "x");
  EXPECT_EQ(Event(after["Events"][3]), "down/2/3/5");
  // Slots beyond bullet 0's six keep their values.
  for (int i = 6; i < kShootEventCount; ++i) ASSERT_EQ(after["Events"][i], doc["Events"][i]) << i;
}

TEST_F(ShootFiles, SavingBulletTwentyNineIntoAnEmptyListGrowsTo180WithNullsBefore) {
  WriteText(file, R"({"Events":[]})");
  // Bullet 29 takes slots 174 to 179, so the 174 slots before it stay null.
  ASSERT_TRUE(files.SaveBullet(file, 29, {4, 5, 6, false, false}));
  const Json::Value events = ReadJson(file)["Events"];
  ASSERT_EQ(events.size(), 180u);
  int nulls = 0;
  for (int i = 0; i < 174; ++i) nulls += events[i].isNull() ? 1 : 0;
  EXPECT_EQ(nulls, 174);
  EXPECT_EQ(Event(events[174]), "down/1/10/1");
  EXPECT_EQ(Event(events[177]), "up/5/6/5");
  EXPECT_EQ(Event(events[179]), "up/0/0/5");
}

TEST_F(ShootFiles, ReadingTakesCapitalsNumbersAsTextAndMissingEntries) {
  struct Case {
    const char* doc;
    // Bullet 0 is read from slots 2 and 3 alone; the expected values are x distance, y distance,
    // delay, left and up.
    BulletSetting expected;
  } cases[] = {
      // "DOWN" in capitals counts as down on both axes.
      {R"({"Events":[null,null,{"Action":"DOWN","Button":9},{"Action":"Down","Button":8,"Delay":70}]})", {9, 8, 70, true, true}},
      // Delay as text, the way macro files hold it.
      {R"({"Events":[null,null,{"Action":"up","Button":"12"},{"Action":"up","Button":3,"Delay":"80"}]})", {12, 3, 80, false, false}},
      // Short list, wrong types, not an object: everything reads as 0.
      {R"({"Events":[null,null,{"Action":"down"}]})", {0, 0, 0, true, false}},
      {R"({"Events":[1,2,[3],"x"]})", {}},
      {R"({"Events":{"2":{"Button":5}}})", {}},
      {R"([1,2,3])", {}},
      {R"("Events")", {}},
      {R"({"Events":[null,null,{"Action":true,"Button":1.5e300},{"Action":"down","Button":-4,"Delay":99999999999}]})", {0, -4, INT_MAX, false, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadBullet(Parse(c.doc), 0), c.expected) << c.doc;
  // Bullets outside 0..29 read as zeros and write nothing.
  Json::Value doc(Json::objectValue);
  // Out-of-range bullet indices write nothing, not even an Events member.
  WriteBullet(doc, 30, {1, 1, 1, true, true});
  WriteBullet(doc, -1, {1, 1, 1, true, true});
  EXPECT_EQ(doc, Json::Value(Json::objectValue));
}

TEST_F(ShootFiles, SavingWhatWasReadWritesLowerCase) {
  WriteText(file, R"({"Events":[null,null,{"Action":"DOWN","Button":9,"Delay":5,"Type":4},{"Action":"DOWN","Button":8,"Delay":70,"Type":5}]})");
  const BulletSetting loaded = files.LoadBullet(file, 0);
  // "DOWN" was read as left and up, and the save writes it back in lower case.
  ASSERT_TRUE(loaded.xLeft && loaded.yUp);
  ASSERT_TRUE(files.SaveBullet(file, 0, loaded));
  const Json::Value events = ReadJson(file)["Events"];
  EXPECT_EQ(Event(events[2]), "down/9/5/4");
  EXPECT_EQ(Event(events[3]), "down/8/70/5");
}

TEST_F(ShootFiles, SavingIntoADamagedFileKeepsItAside) {
  WriteText(file, "{\"Events\": [ broken");
  ASSERT_TRUE(files.SaveBullet(file, 0, {1, 2, 3, true, true}));
  // The damaged file is not merged; the save starts a new list for bullet 0 alone.
  EXPECT_EQ(ReadJson(file)["Events"].size(), 6u);
  int aside = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with("ShootData_2.Shoot.damaged-")) {
      ++aside;
      EXPECT_EQ(ReadText(entry.path()), "{\"Events\": [ broken");
    }
  }
  EXPECT_EQ(aside, 1);
}

TEST_F(ShootFiles, AFailedSaveLeavesTheOldFile) {
  files.SaveBullet(file, 0, {1, 2, 3, true, true});
  const std::string before = ReadText(file);
  // The 10-byte limit makes the save fail, and the file keeps its earlier bytes.
  sys::SetWriteFailureAfterBytesForTesting(10);
  EXPECT_FALSE(files.SaveBullet(file, 1, {4, 5, 6, true, true}));
  sys::SetWriteFailureAfterBytesForTesting(-1);
  EXPECT_EQ(ReadText(file), before);
}

TEST(ShootLeadingNumber, ReadsLikeTheCLibrary) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"12", 12}, {"  7x", 7}, {"+5", 5}, {"-3", -3}, {"", 0}, {"abc", 0}, {"x12", 0},
      {"99999999999999999999", INT_MAX}, {"-99999999999999999999", INT_MIN}, {"2147483647", INT_MAX},
  };
  // Leading blanks and one sign are skipped, reading stops at the first non-digit, no digits gives
  // 0, and values beyond int are clamped to INT_MAX or INT_MIN.
  for (const Case& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
}

TEST(ShootLimit, KeepsWhatTheDeviceRecordCarries) {
  // Distances are clamped to 0..255 and the delay to 0..65535; the direction flags pass through
  // unchanged.
  EXPECT_EQ(LimitToDevice({300, -2, 70000, true, false}), (BulletSetting{255, 0, 65535, true, false}));
  EXPECT_EQ(LimitToDevice({255, 0, 65535, false, true}), (BulletSetting{255, 0, 65535, false, true}));
}

TEST(ShootDocumentCheck, TellsWhatIsWrong) {
  struct Case {
    const char* text;
    ShootDocumentProblem problem;
    int badIndex;
  } cases[] = {
      {R"({"Events":[]})", ShootDocumentProblem::kNone, -1},
      {R"({"Events":[null,{"Action":"DOWN","Button":"1"}]})", ShootDocumentProblem::kBadEvent, 1},  // a text button
      {R"({"Events":[null,{"Action":"DOWN","Button":255,"Delay":"65535","Type":5}],"Version":64})", ShootDocumentProblem::kNone, -1},
      {R"({"Events":[{"Action":"down","Button":4,"Delay":"10","Type":10}]})", ShootDocumentProblem::kBadEvent, 0},  // a key press
      {R"({"Events":[{"Type":1},{"Delay":65536}]})", ShootDocumentProblem::kBadEvent, 1},
      {R"({"Events":[{"Delay":"-1"}]})", ShootDocumentProblem::kBadEvent, 0},
      {R"({"Events":[{"Button":256}]})", ShootDocumentProblem::kBadEvent, 0},
      {R"({"Events":[{"Action":"left"}]})", ShootDocumentProblem::kBadEvent, 0},
      {R"({"Events":[{"Button":1.5}]})", ShootDocumentProblem::kBadEvent, 0},
      {R"({"Events":[true]})", ShootDocumentProblem::kBadEvent, 0},
      {R"({"Events":{}})", ShootDocumentProblem::kNoEventList, -1},
      {R"({"profileUUID":"x"})", ShootDocumentProblem::kNoEventList, -1},
      {R"([{"Events":[]}])", ShootDocumentProblem::kNoEventList, -1},
      {"null", ShootDocumentProblem::kNotJson, -1},
  };
  for (const Case& c : cases) {
    // bad starts at 99, so each case also proves that the check sets it: to the first bad slot, or
    // to -1 when no slot is at fault.
    int bad = 99;
    // Null slots pass, and Action may be "up" or "down" in any case. Button must be an integer
    // from 0 to 255 and may not be text, while Delay may be a number or text from 0 to 65535. Type
    // 10 and slots that are not objects are bad events. Events must be an array inside an object.
    EXPECT_EQ(CheckShootDocument(Parse(c.text), &bad), c.problem) << c.text;
    EXPECT_EQ(bad, c.badIndex) << c.text;
  }
  Json::Value big(Json::objectValue);
  // Writing slot 180 makes 181 events, one more than the 30 bullets of six allow.
  big["Events"][180] = Json::Value();
  EXPECT_EQ(CheckShootDocument(big), ShootDocumentProblem::kTooManyEvents);
  big["Events"] = Json::Value(Json::arrayValue);
  big["Events"][179] = Json::Value();
  EXPECT_EQ(CheckShootDocument(big), ShootDocumentProblem::kNone);
}

TEST_F(ShootFiles, ImportCopiesAPatternByteForByte) {
  const fs::path source = dir / "mine.shoot";
  // Extra keys, spacing and CRLF are part of the source, and import must keep every byte.
  const std::string text = "{ \"Events\" : [ {\"Action\":\"up\",\"Button\":1,\"Delay\":10,\"Type\":1} ],\r\n \"Author\": \"me\" }";
  WriteText(source, text);
  WriteText(file, R"({"Events":[]})");
  const ShootImportResult r = files.Import(source, file);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(ReadText(file), text);
}

TEST_F(ShootFiles, ImportOfWhatIsNoPatternChangesNothing) {
  const std::string before = R"({"Events":[null,null,{"Action":"down","Button":3,"Delay":5,"Type":4}]})";
  struct Case {
    const char* name;
    // For a null text, no source file is written.
    const char* text;  // null: no such file
    ShootImportResult::Error error;
    ShootDocumentProblem problem;
  } cases[] = {
      {"missing.shoot", nullptr, ShootImportResult::kUnreadable, ShootDocumentProblem::kNone},
      {"empty.shoot", "", ShootImportResult::kNotPattern, ShootDocumentProblem::kNotJson},
      {"text.shoot", "hello", ShootImportResult::kNotPattern, ShootDocumentProblem::kNotJson},
      {"profile.Json", R"({"profileUUID":"a","KeyList":[]})", ShootImportResult::kNotPattern, ShootDocumentProblem::kNoEventList},
      {"macro.mac", R"({"Events":[{"Action":"down","Button":4,"Delay":"10","Type":10}],"Version":64})",
       ShootImportResult::kNotPattern, ShootDocumentProblem::kBadEvent},
  };
  for (const Case& c : cases) {
    WriteText(file, before);
    const fs::path source = dir / c.name;
    if (c.text) WriteText(source, c.text);
    const ShootImportResult r = files.Import(source, file);
    EXPECT_EQ(r.error, c.error) << c.name;
    EXPECT_EQ(r.problem, c.problem) << c.name;
    // Every refusal leaves the target file exactly as it was.
    EXPECT_EQ(ReadText(file), before) << c.name;
  }
  // A folder, and an empty path.
  EXPECT_EQ(files.Import(dir, file).error, ShootImportResult::kUnreadable);
  EXPECT_EQ(files.Import("", file).error, ShootImportResult::kEmptyPath);
  // A file far beyond any pattern's size is not read whole.
  const fs::path huge = dir / "huge.shoot";
  // Valid JSON followed by 2 MiB of spaces is refused for its size alone.
  WriteText(huge, "{\"Events\":[]}" + std::string(2 * 1024 * 1024, ' '));
  const ShootImportResult r = files.Import(huge, file);
  EXPECT_EQ(r.error, ShootImportResult::kNotPattern);
  EXPECT_EQ(r.problem, ShootDocumentProblem::kTooLarge);
  EXPECT_EQ(ReadText(file), before);
}

TEST_F(ShootFiles, ExportCopiesAndNeverEmptiesATargetItCannotFill) {
  const std::string text = "{\"Events\":[]}\r\n";
  WriteText(file, text);
  const fs::path target = dir / "out.shoot";
  EXPECT_TRUE(files.Export(file, target));
  EXPECT_EQ(ReadText(target), text);

  WriteText(target, "kept");
  // A failed export leaves the target's old content, and an empty target path fails.
  EXPECT_FALSE(files.Export(dir / "ShootData_3.Shoot", target));  // no such gun file
  EXPECT_EQ(ReadText(target), "kept");
  EXPECT_FALSE(files.Export(file, ""));
}

TEST_F(ShootFiles, ResetCopiesTheDefaultAndAMissingDefaultLeavesAnEmptyFile) {
  const fs::path defaults = talvo::test::MakeTempDir("defaults");
  WriteText(ShootPatternPath(defaults, 2), "{\"Events\":[null]}");
  WriteText(file, "{\"Events\":[]}");
  EXPECT_TRUE(files.Reset(ShootPatternPath(defaults, 2), file));
  EXPECT_EQ(ReadText(file), "{\"Events\":[null]}");

  // No default exists for gun 1, so Reset leaves an empty file and still reports success.
  EXPECT_TRUE(files.Reset(ShootPatternPath(defaults, 1), file));
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 0u);
  EXPECT_FALSE(files.IsReadable(file));
  // An empty file reads as all zeros.
  EXPECT_EQ(files.LoadBullet(file, 0), BulletSetting{});
  // The first save then starts a document that holds only "Events".
  ASSERT_TRUE(files.SaveBullet(file, 0, {1, 1, 1, false, false}));
  EXPECT_EQ(ReadJson(file).getMemberNames(), std::vector<std::string>{"Events"});
}

TEST(ShootDefaults, FourGunsOfThirtyBulletsInTheBulletLayout) {
  // Checks each shipped default gun pattern.
  for (int gun = 0; gun < kShootGunCount; ++gun) {
    const fs::path path = ShootPatternPath(DefaultDataFolder(), gun);
    SCOPED_TRACE(path.string());
    const Json::Value doc = ReadJson(path);
    ASSERT_EQ(CheckShootDocument(doc), ShootDocumentProblem::kNone);
    const Json::Value& events = doc["Events"];
    ASSERT_EQ(events.size(), 180u);
    int firstDelay = -1;
    for (int b = 0; b < kShootBulletCount; ++b) {
      const BulletSetting s = ReadBullet(doc, b);
      // Rewriting the bullet from its own values gives the same six events:
      // the file follows the layout exactly.
      Json::Value copy = doc;
      // Writing each bullet back from its own values must leave the document unchanged, so every
      // slot follows the layout exactly.
      WriteBullet(copy, b, s);
      ASSERT_EQ(copy, doc) << "bullet " << b;
      EXPECT_EQ(LimitToDevice(s), s) << "bullet " << b;
      // Every shot pulls down against the climb, and a gun fires at one rate.
      EXPECT_FALSE(s.yUp) << "bullet " << b;
      EXPECT_GT(s.yDistance, 0) << "bullet " << b;
      if (firstDelay < 0) firstDelay = s.delay;
      EXPECT_EQ(s.delay, firstDelay) << "bullet " << b;
    }
  }
}

TEST_F(ShootFiles, WhatTheMouseIsGivenIsEachGunsEventsInOrder) {
  // Gun 0 from the default copy, gun 1 holds only bullet 29, gun 2 holds a
  // direction in capitals, gun 3 is missing.
  sys::WriteFileAtomic(ShootPatternPath(dir, 0), *sys::ReadWholeFile(ShootPatternPath(DefaultDataFolder(), 0)));
  WriteText(ShootPatternPath(dir, 1), R"({"Events":[]})");
  // The save into an empty list leaves 174 null slots before bullet 29.
  ASSERT_TRUE(files.SaveBullet(ShootPatternPath(dir, 1), 29, {12, 30, 80, true, false}));
  WriteText(ShootPatternPath(dir, 2), R"({"Events":[{"Action":"DOWN","Button":3,"Delay":"7","Type":4}]})");

  std::vector<MacroReadReport> report;
  const auto lists = ReadShootEventLists(dir, &report);
  ASSERT_EQ(lists.size(), 4u);
  EXPECT_EQ(lists[0].size(), 180u);
  EXPECT_TRUE(report[0].Clean());
  // The 174 nulls before bullet 29 are no events; its six are, in the layout's order.
  const std::vector<MacroEvent> bullet = {
      {1, 1, true, 10}, {1, 1, false, 0}, {4, 12, true, 5}, {5, 30, false, 80}, {4, 0, true, 0}, {5, 0, false, 0}};
  EXPECT_EQ(lists[1], bullet);
  // Each null slot is counted as a bad event, and none of them becomes an event.
  EXPECT_EQ(report[1].badEvents, 174);
  // The device compares "down" exactly: capitals count as up until the next save.
  ASSERT_EQ(lists[2].size(), 1u);
  EXPECT_FALSE(lists[2][0].down);
  // A missing gun file gives an empty list.
  EXPECT_TRUE(lists[3].empty());
}
