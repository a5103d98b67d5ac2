/*
 * Tests an INI-style settings store kept in a file. Values set through one instance are read back
 * by a new instance on the same file. Lines that do not parse are skipped, and GetInt falls back
 * to its default when a value is not a whole number. Newlines in a value cannot create sections or
 * keys.
 */
#include "platform/sys/settings_store.h"

#include <gtest/gtest.h>

#include "platform/sys/atomic_file.h"
#include "test_env.h"

TEST(SettingsStore, ValuesSurviveAReload) {
  const auto file = talvo::test::MakeTempDir("set") / "settings.ini";
  {
    sys::SettingsStore s(file);
    EXPECT_TRUE(s.SetString("TALVO QM640", "LANGUAGE", "en"));
    EXPECT_TRUE(s.SetInt("Main", "Skin", 3));
  }
  sys::SettingsStore s(file);
  EXPECT_EQ(s.GetString("TALVO QM640", "LANGUAGE"), "en");
  EXPECT_EQ(s.GetInt("Main", "Skin"), 3);
  EXPECT_EQ(s.GetInt("Main", "Missing", -7), -7);
  EXPECT_FALSE(s.Get("Nope", "x").has_value());
}

TEST(SettingsStore, DamagedLinesAreIgnoredAndNonNumbersFallBack) {
  const auto file = talvo::test::MakeTempDir("set") / "settings.ini";
  // A line before any section and an empty key are dropped, "12x" is not a number, and the spaces
  // around "5" are trimmed.
  ASSERT_TRUE(sys::WriteFileAtomic(file, "garbage\n[S]\nn=12x\nok = 5 \n=\n"));
  sys::SettingsStore s(file);
  EXPECT_EQ(s.GetInt("S", "n", 9), 9);
  EXPECT_EQ(s.GetInt("S", "ok"), 5);
}

TEST(SettingsStore, ValuesWithNewlinesCannotInjectKeys) {
  const auto file = talvo::test::MakeTempDir("set") / "settings.ini";
  {
    sys::SettingsStore s(file);
    s.SetString("S", "a", "x\n[Other]\nb=1");
  }
  sys::SettingsStore s(file);
  EXPECT_FALSE(s.Get("Other", "b").has_value());
}
