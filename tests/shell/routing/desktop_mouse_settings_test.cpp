// Finding the desktop's mouse settings program on a search path.

#include "shell/routing/desktop_mouse_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_env.h"

namespace fs = std::filesystem;
using shell::routing::FindDesktopMouseSettings;

namespace {

// Writes a small shell script. With executable set to false, only owner read and write are
// granted, so the finder has to reject the file for lacking the execute bit.
void MakeProgram(const fs::path& file, bool executable = true) {
  std::ofstream(file) << "#!/bin/sh\nexit 0\n";
  fs::permissions(file, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
}

// Joins the directories with ':' in the given order, the separator of a POSIX search path. Order
// matters because the earlier directory is searched first.
QString Path(std::initializer_list<fs::path> dirs) {
  QStringList parts;
  for (const auto& d : dirs) parts << QString::fromStdString(d.string());
  return parts.join(u':');
}

}  // namespace

TEST(DesktopMouseSettings, FirstKnownProgramWithItsFixedArguments) {
  const fs::path a = talvo::test::MakeTempDir("desk_a");
  const fs::path b = talvo::test::MakeTempDir("desk_b");
  MakeProgram(b / "xfce4-mouse-settings");
  auto found = FindDesktopMouseSettings(Path({a, b}));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->program, QString::fromStdString((b / "xfce4-mouse-settings").string()));
  EXPECT_TRUE(found->arguments.isEmpty());

  // While only b holds a known program, that program is found with no arguments. Once
  // gnome-control-center appears in a, the earlier directory on the path wins, and that program
  // carries the fixed argument "mouse".
  MakeProgram(a / "gnome-control-center");
  found = FindDesktopMouseSettings(Path({a, b}));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->program, QString::fromStdString((a / "gnome-control-center").string()));
  EXPECT_EQ(found->arguments, QStringList{QStringLiteral("mouse")});
}

TEST(DesktopMouseSettings, NoneWhenNothingExecutableIsThere) {
  const fs::path a = talvo::test::MakeTempDir("desk_none");
  MakeProgram(a / "systemsettings", /*executable=*/false);
  // A directory named like a known program is not accepted, even though create_directory gives it
  // execute permission.
  fs::create_directory(a / "xfce4-mouse-settings");
  EXPECT_FALSE(FindDesktopMouseSettings(Path({a})));
}
