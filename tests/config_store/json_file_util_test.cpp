/*
 * Tests how JsonFileUtil reads and writes profile documents: the exact styled text with CR LF line
 * ends, UTF-8 output that still reads older escaped files, null results for missing or broken
 * files, the debug trace lines, saves that fail without harming the previous file, timestamp names
 * and file titles. DebugCapture routes the debug sink into a vector for the life of one test and
 * resets it when destroyed.
 */
#include "config_store/json_file_util.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <set>
#include <vector>

#include "config_test_files.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/debug_output.h"
#include "test_env.h"

namespace fs = std::filesystem;
using namespace config_store;
using config_store::test::ReadText;
using config_store::test::WriteText;

namespace {

// Collects the debug lines written while it lives.
struct DebugCapture {
  std::vector<std::string> lines;
  DebugCapture() {
    // The sink keeps this pointer, so the capture must stay in place while it lives, and the
    // destructor clears the sink so later output never reaches a destroyed vector.
    sys::SetDebugSink([this](std::string_view l) { lines.emplace_back(l); });
  }
  ~DebugCapture() { sys::SetDebugSink(nullptr); }
};

}  // namespace

TEST(JsonFileUtil, WritesTheStyledTextWithCrLfLineEnds) {
  Json::Value doc(Json::objectValue);
  doc["b"].append(1);
  doc["b"].append(2);
  doc["a"]["x"] = "t\xc3\xa9";
  doc["a"]["n"] = Json::Value();
  doc["e"] = Json::Value(Json::arrayValue);
  doc["neg"] = -3;
  doc["o"] = Json::Value(Json::objectValue);
  doc["profilename"] = "profile1";

  const fs::path file = talvo::test::MakeTempDir("json") / "doc.Json";
  ASSERT_TRUE(JsonFileUtil().WriteJsonFile(doc, file));

  // Members sorted by key, three-space indentation, short arrays on one
  // line, " : " between key and value, then one extra line end; every line
  // end is CR LF.
  const std::string expected =
      "{\r\n"
      "   \"a\" : {\r\n"
      "      \"n\" : null,\r\n"
      "      \"x\" : \"t\xc3\xa9\"\r\n"
      "   },\r\n"
      "   \"b\" : [ 1, 2 ],\r\n"
      "   \"e\" : [],\r\n"
      "   \"neg\" : -3,\r\n"
      "   \"o\" : {},\r\n"
      "   \"profilename\" : \"profile1\"\r\n"
      "}\r\n"
      "\r\n";
  // The same text must come from the file and from StyledText, and the file must parse back to the
  // document, so every path shares one format.
  EXPECT_EQ(ReadText(file), expected);
  EXPECT_EQ(JsonFileUtil::StyledText(doc), expected);
  EXPECT_EQ(JsonFileUtil().ParseJsonFile(file), doc);
}

TEST(JsonFileUtil, TextIsWrittenAsUtf8AndBothFormsRead) {
  struct Case {
    const char* value;     // as stored in the document (UTF-8)
    const char* written;   // between the quotes in the file
  };
  // Each case gives a stored value and the exact text expected between the quotes, and that
  // expected text must also parse back to the value.
  const Case cases[] = {
      {"\xe9\x85\x8d\xe7\xbd\xae\xe4\xb8\x80", "\xe9\x85\x8d\xe7\xbd\xae\xe4\xb8\x80"},  // a Chinese name stays readable
      {"\xf0\x9f\x8e\xae pad", "\xf0\x9f\x8e\xae pad"},  // outside the basic plane (a surrogate pair in escapes)
      {"tab\there", "tab\\there"},                        // control characters stay escaped
      {"\x01", "\\u0001"},
      {"quote \" and \\u00e9", "quote \\\" and \\\\u00e9"},  // a backslash before u is no escape
  };
  for (const Case& c : cases) {
    Json::Value doc(Json::objectValue);
    doc["profilename"] = c.value;
    const std::string expected = std::string("{\r\n   \"profilename\" : \"") + c.written + "\"\r\n}\r\n\r\n";
    EXPECT_EQ(JsonFileUtil::StyledText(doc), expected) << c.value;
    EXPECT_EQ(JsonFileUtil::ParseJsonText(expected), doc) << c.value;
  }
  // A file written by an earlier version, with escapes, reads the same.
  EXPECT_EQ(JsonFileUtil::ParseJsonText("{\"profilename\" : \"\\u914d\\u7f6e\\u4e00\"}")["profilename"].asString(),
            "\xe9\x85\x8d\xe7\xbd\xae\xe4\xb8\x80");
}

TEST(JsonFileUtil, LongArraysTakeOneLinePerElementAndCommentsSurvive) {
  const fs::path dir = talvo::test::MakeTempDir("json");
  // Three 20-character strings make the array too long for one line, and the leading comment must
  // survive the read.
  WriteText(dir / "in.json", "// made by hand\r\n{\"k\": [\"aaaaaaaaaaaaaaaaaaaa\", \"bbbbbbbbbbbbbbbbbbbb\", \"cccccccccccccccccccc\"]}");
  JsonFileUtil util;
  const Json::Value doc = util.ParseJsonFile(dir / "in.json");
  ASSERT_TRUE(util.WriteJsonFile(doc, dir / "out.json"));
  // The kept comment is written after an empty line and before the root object.
  EXPECT_EQ(ReadText(dir / "out.json"),
            "\r\n"
            "// made by hand\r\n"
            "{\r\n"
            "   \"k\" : [\r\n"
            "      \"aaaaaaaaaaaaaaaaaaaa\",\r\n"
            "      \"bbbbbbbbbbbbbbbbbbbb\",\r\n"
            "      \"cccccccccccccccccccc\"\r\n"
            "   ]\r\n"
            "}\r\n"
            "\r\n");
}

TEST(JsonFileUtil, MissingEmptyAndMalformedFilesReadAsNull) {
  const fs::path dir = talvo::test::MakeTempDir("json");
  // Each text must give a null document instead of an exception or a partial value.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"cut", "{\"Device\": [ {\"LightInfo\": {"},
      {"text", "not json at all"},
      {"binary", std::string("\0\x01\x02", 3)},
      // deeper than the reader's stack limit: the reader throws, we must not
      {"deep", std::string(5000, '[') + std::string(5000, ']')},
  };
  JsonFileUtil util;
  for (const auto& [name, text] : cases) {
    WriteText(dir / name, text);
    EXPECT_TRUE(util.ParseJsonFile(dir / name).isNull()) << name;
  }
  // A missing path and a folder also read as null, and readjsonFile gives empty text for a missing
  // file.
  EXPECT_TRUE(util.ParseJsonFile(dir / "missing").isNull());
  EXPECT_TRUE(util.ParseJsonFile(dir).isNull());  // a folder
  EXPECT_EQ(util.readjsonFile(dir / "missing"), "");
}

TEST(JsonFileUtil, ReadingTracesTheErrorCodeAndEmptyTextTracesThePath) {
  const fs::path dir = talvo::test::MakeTempDir("json");
  WriteText(dir / "ok.json", "{}");
  JsonFileUtil util;
  DebugCapture capture;
  EXPECT_EQ(util.readjsonFile(dir / "ok.json"), "{}");
  EXPECT_TRUE(util.ParseJsonFile(dir / "missing.json").isNull());
  // Three lines in this order: one code line per readjsonFile call, 0 for the readable file and 2
  // for the missing one, then the path, because the missing file's text is empty.
  ASSERT_EQ(capture.lines.size(), 3u);
  EXPECT_EQ(capture.lines[0], "readjsonFile 错误吗：：0\n");
  EXPECT_EQ(capture.lines[1], "readjsonFile 错误吗：：2\n");  // ENOENT
  EXPECT_EQ(capture.lines[2], (dir / "missing.json").string());
}

TEST(JsonFileUtil, AFailedSaveLeavesThePreviousDocumentReadable) {
  const fs::path file = talvo::test::MakeTempDir("json") / "p.Json";
  JsonFileUtil util;
  Json::Value before;
  before["profilename"] = "before";
  before["Device"].append(Json::Value(Json::objectValue));
  ASSERT_TRUE(util.WriteJsonFile(before, file));

  Json::Value after = before;
  after["profilename"] = "after, and much longer than before";
  // Writes fail after 10 bytes until reset, and the reset follows the one write at once so the
  // calls below and later tests write normally.
  sys::SetWriteFailureAfterBytesForTesting(10);  // the disk fills up part-way
  const bool written = util.WriteJsonFile(after, file);
  sys::SetWriteFailureAfterBytesForTesting(-1);

  EXPECT_FALSE(written);
  // The earlier document must still parse whole, so the failed write cannot have replaced the file
  // in place.
  EXPECT_EQ(util.ParseJsonFile(file), before);
  // A target folder that does not exist makes the save return false.
  EXPECT_FALSE(util.WriteJsonFile(after, file.parent_path() / "no" / "such" / "folder.Json"));
}

TEST(JsonFileUtil, TimestampNamesHaveTheFixedFormatAndNeverRepeat) {
  JsonFileUtil util;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);

  const std::string name = util.MakeTimestampName();
  std::smatch m;
  // Seven underscore-separated fields: a four-digit year, then month, day, hour, minute, second
  // and three-digit milliseconds.
  ASSERT_TRUE(std::regex_match(name, m, std::regex(R"((\d{4})_(\d{2})_(\d{2})_(\d{2})_(\d{2})_(\d{2})_(\d{3}))")))
      << name;
  // Only year and month are compared, against the local time read just before the call.
  EXPECT_EQ(std::stoi(m[1]), local.tm_year + 1900);
  EXPECT_EQ(std::stoi(m[2]), local.tm_mon + 1);

  // Names are file identifiers: a burst of calls must not produce the same
  // name twice.
  std::set<std::string> names;
  // The set keeps only distinct names, so its size shows any repeat among 500 calls in a tight
  // loop.
  for (int i = 0; i < 500; ++i) names.insert(util.MakeTimestampName());
  EXPECT_EQ(names.size(), 500u);
}

TEST(JsonFileUtil, FileTitleIsTheNameWithoutFolderAndExtension) {
  JsonFileUtil util;
  // Only the last extension is removed, a name without one is kept whole, and a UTF-8 name comes
  // back as the matching wide characters.
  const std::pair<fs::path, std::wstring> cases[] = {
      {"/home/u/export/x.json", L"x"},
      {"x.tar.gz", L"x.tar"},
      {"/a/noext", L"noext"},
      {"/a/\xe9\x85\x8d\xe7\xbd\xae.Json", L"\u914d\u7f6e"},
      {"/a/my profile.Json", L"my profile"},
  };
  for (const auto& [path, title] : cases) EXPECT_EQ(util.GetFileTitle(path), title) << path;
}
