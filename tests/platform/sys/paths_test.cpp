/*
 * Tests the program's folders: the user data folder under XDG_DATA_HOME with a per-device
 * subfolder, both created when asked for; a data folder that an environment variable overrides; a
 * config folder under XDG_CONFIG_HOME; and a check that a name is a single plain file name.
 */
#include "platform/sys/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "test_env.h"

namespace fs = std::filesystem;

TEST(Paths, UserDataFolderIsCreatedUnderXdgDataHome) {
  const fs::path home = talvo::test::MakeTempDir("xdg");
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  const fs::path dir = sys::UserDataDir();
  EXPECT_EQ(dir, home / "TALVO QM640");
  EXPECT_TRUE(fs::is_directory(dir));
  const fs::path dev = sys::DeviceDataDir("Mouse");
  EXPECT_EQ(dev, home / "TALVO QM640" / "Mouse");
  EXPECT_TRUE(fs::is_directory(dev));
}

TEST(Paths, DeviceFolderNamesThatLeaveTheFolderAreRefused) {
  const fs::path home = talvo::test::MakeTempDir("xdg");
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  // A device name that climbs out falls back to the user data folder itself, and nothing is
  // created outside it.
  EXPECT_EQ(sys::DeviceDataDir("../escape"), home / "TALVO QM640");
  EXPECT_FALSE(fs::exists(home / "escape"));
}

TEST(Paths, PlainFileNames) {
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {{"abc.Json", true}, {"{1234-ABCD}", true}, {"", false},        {".", false},
               {"..", false},      {"../x", false},     {"a/b", false},     {"a\\b", false},
               {"..x", true}};
  // Only the exact names "." and ".." are special, so "..x" is plain; the empty name, a slash or a
  // backslash make a name not plain.
  for (const auto& c : cases) EXPECT_EQ(sys::IsPlainFileName(c.name), c.plain) << c.name;
}

TEST(Paths, DataFolderFollowsTheEnvironmentOverride) {
  ::setenv("TALVO_DATA_DIR", "/some/where", 1);
  EXPECT_EQ(sys::DataDir(), fs::path("/some/where"));
  ::unsetenv("TALVO_DATA_DIR");
  // With the override removed, the folder falls back to a non-empty default.
  EXPECT_FALSE(sys::DataDir().empty());
}

TEST(Paths, ConfigFolderIsUnderXdgConfigHome) {
  const fs::path home = talvo::test::MakeTempDir("cfg");
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  EXPECT_EQ(sys::ConfigDir(), home / "talvo-qm640");
  EXPECT_TRUE(fs::is_directory(home / "talvo-qm640"));
}
