// "main.ini": the skin choice is set in its section, other lines stay, and a
// write that fails leaves the old file whole.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/sys/atomic_file.h"
#include "shell/skin/skin_ini.h"
#include "test_env.h"

namespace {

using shell::skin::SetIniValue;

// Table-driven: `after` is the whole text SetIniValue returns for section SKINIMAGE. Section and
// key are matched without case, yet an existing header is kept as written while the key takes the
// caller's spelling ("flags=0" becomes "FLAGS=1"). Lines read with "\r\n" come out with "\n", and
// spaces around the name are dropped.
TEST(SkinIniTest, SetIniValueKeepsEveryOtherLine) {
  struct Case {
    const char* what;
    const char* before;
    const char* key;
    const char* value;
    const char* after;
  };
  const Case cases[] = {
      {"empty file", "", "FLAGS", "1", "[SKINIMAGE]\nFLAGS=1\n"},
      {"key replaced in place, any case", "[skinimage]\nflags=0\nIMAGE=a.png\n", "FLAGS", "1",
       "[skinimage]\nFLAGS=1\nIMAGE=a.png\n"},
      {"key added at the end of its section", "[SKINIMAGE]\nFLAGS=1\n\n[OTHER]\nX=2\n", "IMAGE", "b.svg",
       "[SKINIMAGE]\nFLAGS=1\nIMAGE=b.svg\n\n[OTHER]\nX=2\n"},
      {"section added after the others", "[OTHER]\nFLAGS=9\n", "FLAGS", "0", "[OTHER]\nFLAGS=9\n[SKINIMAGE]\nFLAGS=0\n"},
      {"same key in another section untouched", "[OTHER]\nIMAGE=x\n[SKINIMAGE]\nIMAGE=y\n", "IMAGE", "z",
       "[OTHER]\nIMAGE=x\n[SKINIMAGE]\nIMAGE=z\n"},
      {"CRLF lines read, spaces around the name", "[SKINIMAGE]\r\n FLAGS =1\r\n", "FLAGS", "0", "[SKINIMAGE]\nFLAGS=0\n"},
  };
  for (const Case& c : cases) {
    // c.what names the case that failed.
    EXPECT_EQ(SetIniValue(c.before, "SKINIMAGE", c.key, c.value), c.after) << c.what;
  }
}

// Each WriteSkinChoice call writes both FLAGS and IMAGE, replacing the earlier values.
TEST(SkinIniTest, WriteSkinChoiceWritesBothKeysAndFailsWithoutHarm) {
  const auto file = talvo::test::MakeTempDir("ini") / "main.ini";
  ASSERT_TRUE(shell::skin::WriteSkinChoice(file, "1", "background/ocean.svg"));
  EXPECT_EQ(sys::ReadWholeFile(file).value_or(""), "[SKINIMAGE]\nFLAGS=1\nIMAGE=background/ocean.svg\n");
  ASSERT_TRUE(shell::skin::WriteSkinChoice(file, "0", "common/background.png"));
  EXPECT_EQ(sys::ReadWholeFile(file).value_or(""), "[SKINIMAGE]\nFLAGS=0\nIMAGE=common/background.png\n");

  // Makes the write fail after 5 bytes; false is returned and the old file must survive intact.
  // Reset to -1 before reading, so later writes are not affected.
  sys::SetWriteFailureAfterBytesForTesting(5);
  EXPECT_FALSE(shell::skin::WriteSkinChoice(file, "1", "background/dusk.svg"));
  sys::SetWriteFailureAfterBytesForTesting(-1);
  EXPECT_EQ(sys::ReadWholeFile(file).value_or(""), "[SKINIMAGE]\nFLAGS=0\nIMAGE=common/background.png\n");

  // A folder that cannot hold the file: nothing is written, nothing thrown.
  EXPECT_FALSE(shell::skin::WriteSkinChoice(file / "not_a_folder" / "main.ini", "1", "x"));
}

}  // namespace
