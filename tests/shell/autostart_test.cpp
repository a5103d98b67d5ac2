// "Start with the desktop": the autostart entry's exact text, the quoting of
// unusual program paths, reading back whether the session starts the
// program (also after the desktop's own settings switched it off), and
// failures that leave the state as it was.

#include "shell/autostart.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sys/atomic_file.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

class ScopedConfigHome {
 public:
  ScopedConfigHome() : dir_(talvo::test::MakeTempDir("config")) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    old_ = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  ~ScopedConfigHome() { ::setenv("XDG_CONFIG_HOME", old_.c_str(), 1); }
  const fs::path& Dir() const { return dir_; }

 private:
  fs::path dir_;
  std::string old_;
};

void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

std::string ExecLine(const std::string& text) {
  const size_t at = text.find("\nExec=");
  if (at == std::string::npos) return {};
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST(Autostart, EntryPathFollowsXdgConfigHome) {
  ScopedConfigHome home;
  EXPECT_EQ(shell::AutostartEntryPath(), home.Dir() / "autostart" / "talvo-qm640.desktop");
  // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
  EXPECT_EQ(shell::AutostartEntryPath(), fs::path(std::getenv("HOME")) / ".config/autostart/talvo-qm640.desktop");
}

TEST(Autostart, EntryTextForAPlainPath) {
  EXPECT_EQ(shell::AutostartEntryText("/usr/bin/talvo-qm640"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=TALVO QM640\n"
            "Comment=Starts the TALVO QM640 configuration program in the tray\n"
            "Icon=talvo-qm640\n"
            "TryExec=/usr/bin/talvo-qm640\n"
            "Exec=/usr/bin/talvo-qm640 --minimized\n"
            "Terminal=false\n"
            "NoDisplay=true\n"
            "X-GNOME-Autostart-enabled=true\n");
}

TEST(Autostart, ExecLineQuotesReservedCharacters) {
  struct Case {
    const char* program;
    const char* exec;
  };
  // Written out by hand from the desktop entry rules: arguments with reserved
  // characters are double-quoted, '"', '`', '$' and '\' escaped inside the
  // quotes, and the value's own backslashes doubled; '%' is doubled.
  const Case cases[] = {
      {"/opt/my apps/talvo-qm640", R"(Exec="/opt/my apps/talvo-qm640" --minimized)"},
      {"/opt/$HOME/talvo-qm640", R"(Exec="/opt/\\$HOME/talvo-qm640" --minimized)"},
      {"/opt/a\"b/talvo-qm640", R"(Exec="/opt/a\\"b/talvo-qm640" --minimized)"},
      {"/opt/a\\b/talvo-qm640", R"(Exec="/opt/a\\\\b/talvo-qm640" --minimized)"},
      {"/opt/100%/talvo-qm640", R"(Exec=/opt/100%%/talvo-qm640 --minimized)"},
      {"/opt/it's/talvo-qm640", R"(Exec="/opt/it's/talvo-qm640" --minimized)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExecLine(shell::AutostartEntryText(c.program)), c.exec) << c.program;
  }
}

TEST(Autostart, PathsAnEntryCannotHoldAreRefused) {
  EXPECT_EQ(shell::AutostartEntryText("talvo-qm640"), "");
  EXPECT_EQ(shell::AutostartEntryText("/opt/new\nline/talvo-qm640"), "");
  ScopedConfigHome home;
  std::string error;
  EXPECT_FALSE(shell::SetAutostart(true, &error, "bin/talvo-qm640"));
  EXPECT_NE(error.find("bin/talvo-qm640"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(shell::AutostartEntryPath()));
}

TEST(Autostart, EnableWritesTheEntryAndDisableRemovesIt) {
  ScopedConfigHome home;
  EXPECT_FALSE(shell::IsAutostartEnabled());
  std::string error;
  ASSERT_TRUE(shell::SetAutostart(true, &error, "/usr/bin/talvo-qm640")) << error;
  EXPECT_TRUE(shell::IsAutostartEnabled());
  EXPECT_EQ(sys::ReadWholeFile(home.Dir() / "autostart/talvo-qm640.desktop"),
            shell::AutostartEntryText("/usr/bin/talvo-qm640"));
  // Enabling again just rewrites it.
  ASSERT_TRUE(shell::SetAutostart(true, &error, "/usr/bin/talvo-qm640")) << error;
  EXPECT_TRUE(shell::IsAutostartEnabled());
  ASSERT_TRUE(shell::SetAutostart(false, &error)) << error;
  EXPECT_FALSE(shell::IsAutostartEnabled());
  EXPECT_FALSE(fs::exists(home.Dir() / "autostart/talvo-qm640.desktop"));
  // Disabling what is off is no error.
  EXPECT_TRUE(shell::SetAutostart(false, &error)) << error;
}

TEST(Autostart, DefaultProgramIsTheRunningExecutable) {
  ScopedConfigHome home;
  ASSERT_TRUE(shell::SetAutostart(true));
  const auto text = sys::ReadWholeFile(shell::AutostartEntryPath());
  ASSERT_TRUE(text);
  const fs::path self = fs::read_symlink("/proc/self/exe");
  EXPECT_NE(text->find("TryExec=" + self.string() + "\n"), std::string::npos) << *text;
}

TEST(Autostart, EnabledStateReadsTheDesktopsOwnSwitches) {
  struct Case {
    const char* text;
    bool enabled;
  };
  const Case cases[] = {
      {"[Desktop Entry]\nType=Application\nExec=talvo-qm640 --minimized\n", true},
      {"[Desktop Entry]\nExec=talvo-qm640\nHidden=true\n", false},
      {"[Desktop Entry]\nExec=talvo-qm640\nHidden = true\n", false},
      {"[Desktop Entry]\nExec=talvo-qm640\nHidden=false\n", true},
      {"[Desktop Entry]\r\nExec=talvo-qm640\r\nX-GNOME-Autostart-enabled=false\r\n", false},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", true},
      // Keys of another group do not switch the entry off.
      {"[Desktop Entry]\nExec=talvo-qm640\n[Desktop Action x]\nHidden=true\n", true},
      // Not an entry at all.
      {"", false},
      {"Exec=talvo-qm640\n", false},
  };
  ScopedConfigHome home;
  for (const Case& c : cases) {
    WriteFile(shell::AutostartEntryPath(), c.text);
    EXPECT_EQ(shell::IsAutostartEnabled(), c.enabled) << c.text;
  }
}

TEST(Autostart, FailuresSayWhyAndChangeNothing) {
  ScopedConfigHome home;
  // The autostart folder's place is taken by a file: nothing can be written.
  WriteFile(home.Dir() / "autostart", "not a folder");
  std::string error;
  EXPECT_FALSE(shell::SetAutostart(true, &error, "/usr/bin/talvo-qm640"));
  EXPECT_NE(error.find("autostart"), std::string::npos) << error;
  EXPECT_FALSE(shell::IsAutostartEnabled());
  EXPECT_EQ(sys::ReadWholeFile(home.Dir() / "autostart"), "not a folder");

  // The entry's place is a folder with something in it: it cannot be removed.
  ScopedConfigHome other;
  WriteFile(shell::AutostartEntryPath() / "keep", "x");
  error.clear();
  EXPECT_FALSE(shell::SetAutostart(false, &error));
  EXPECT_NE(error.find("cannot remove"), std::string::npos) << error;
  EXPECT_TRUE(fs::exists(shell::AutostartEntryPath() / "keep"));
}

// The desktop's own validator accepts the entry, also for a path that needs quoting.
TEST(Autostart, EntryPassesDesktopFileValidate) {
  ScopedConfigHome home;
  for (const char* program : {"/usr/bin/talvo-qm640", "/opt/my $apps/talvo-qm640"}) {
    ASSERT_TRUE(shell::SetAutostart(true, nullptr, program));
    const std::string command = "desktop-file-validate '" + shell::AutostartEntryPath().string() + "' 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    const int status = ::pclose(p);
    ASSERT_NE(status, -1);
    ASSERT_NE(WEXITSTATUS(status), 127) << "desktop-file-validate is missing: run scripts/install-deps.sh";
    EXPECT_EQ(WEXITSTATUS(status), 0) << program << ": " << out;
    EXPECT_EQ(out, "") << program;
  }
}

}  // namespace
