// The command line: every option of the table parses, bad input is refused
// with a reason, and the usage names every option.

#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One parse's outcome: what ParseCommandLine returned, the CommandLine it filled and the error
// text it wrote.
struct Parsed {
  bool ok;
  shell::CommandLine cmd;
  std::string error;
};

// args is a copy, so putting the program name in front as argv[0] leaves the caller's list
// untouched, and the parser sees the given words as arguments only.
Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "talvo-qm640");
  Parsed p;
  p.ok = shell::ParseCommandLine(static_cast<int>(args.size()), args.data(), &p.cmd, &p.error);
  return p;
}

TEST(CommandLine, GoodLines) {
  // An empty line is valid, so the defaults alone must parse.
  EXPECT_TRUE(Parse({}).ok);
  EXPECT_TRUE(Parse({"--demo"}).cmd.demo);
  EXPECT_TRUE(Parse({"--help"}).cmd.help);
  EXPECT_TRUE(Parse({"--list-hid"}).cmd.listHid);
  EXPECT_TRUE(Parse({"--minimized"}).cmd.minimized);
  // Flags are independent: adding --minimized keeps --demo, and --demo alone leaves minimized
  // false.
  EXPECT_TRUE(Parse({"--minimized", "--demo"}).cmd.demo);
  EXPECT_FALSE(Parse({"--demo"}).cmd.minimized);
  const Parsed shot = Parse({"--demo", "--screenshot", "a.png", "--page", "headset"});
  ASSERT_TRUE(shot.ok) << shot.error;
  EXPECT_TRUE(shot.cmd.demo);
  EXPECT_EQ(shot.cmd.screenshot, "a.png");
  EXPECT_EQ(shot.cmd.page, "headset");
  // With only --page given, window falls back to "main" and tab stays empty.
  EXPECT_EQ(shot.cmd.window, "main");
  EXPECT_EQ(shot.cmd.tab, "");
  const Parsed tab = Parse({"--demo", "--screenshot", "a.png", "--page", "mouse", "--tab", "macro"});
  ASSERT_TRUE(tab.ok) << tab.error;
  EXPECT_EQ(tab.cmd.tab, "macro");
  // Value options also take the "--name=value" form.
  const Parsed inlineValues = Parse({"--screenshot=b.png", "--window=about"});
  ASSERT_TRUE(inlineValues.ok) << inlineValues.error;
  EXPECT_EQ(inlineValues.cmd.screenshot, "b.png");
  EXPECT_EQ(inlineValues.cmd.window, "about");
  // Qt's own options (and their values) are Qt's business.
  const Parsed qt = Parse({"-platform", "offscreen", "--style", "Fusion", "-reverse", "--demo"});
  // The Qt options and their values are skipped, and --demo after them is still read.
  ASSERT_TRUE(qt.ok) << qt.error;
  EXPECT_TRUE(qt.cmd.demo);
}

TEST(CommandLine, BadLinesAreRefusedWithTheReason) {
  struct Case {
    std::vector<const char*> args;
    const char* reason;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option: --bogus"},
      {{"demo"}, "unknown option: demo"},
      {{"-d"}, "unknown option: -d"},
      {{"--demo=1"}, "--demo takes no value"},
      {{"--screenshot"}, "--screenshot needs a value"},
      {{"--screenshot", "a.png", "--window", "settings"}, "--window takes main, about, message, colour or styles"},
      {{"--screenshot", "a.png", "--page", "mouse2"}, "--page takes mouse, keyboard, pad or headset"},
      {{"--page", "mouse"}, "--page works with --screenshot"},
      {{"--screenshot", "a.png", "--window", "about", "--page", "pad"}, "--page shows a page of the main window"},
      {{"--screenshot", "a.png", "--page", "mouse", "--tab", "macros"}, "--tab takes light, keys, macro, system"},
      {{"--screenshot", "a.png", "--tab", "macro"}, "--tab works with --page"},
      {{"--platform=xcb"}, "unknown option: --platform=xcb"},
      {{"--minimized=yes"}, "--minimized takes no value"},
      {{"--minimized", "--screenshot", "a.png"}, "--minimized starts the program in the tray"},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    SCOPED_TRACE(c.args[0]);
    EXPECT_FALSE(p.ok);
    // rfind(reason, 0) == 0 holds only when the error starts with the reason, so the parser may
    // add text after it; "unknown option: --bogus (see --help)" would still match the first case.
    EXPECT_EQ(p.error.rfind(c.reason, 0), 0u) << p.error;
  }
}

TEST(CommandLine, UsageNamesEveryOptionAndItsValues) {
  const std::string usage = shell::UsageText("talvo-qm640");
  // The same prefix check: the usage must begin with this line.
  EXPECT_EQ(usage.rfind("Usage: talvo-qm640 [OPTION]...", 0), 0u);
  for (const char* line : {"--help", "--demo", "--minimized", "--list-hid", "--screenshot FILE", "--window main|about|message|colour|styles",
                           "--page mouse|keyboard|pad|headset",
                           "--tab light|keys|macro|system|cursor|voice|magic|virtual"}) {
    // Each option line may appear anywhere in the usage, but it must appear exactly as written,
    // values included.
    EXPECT_NE(usage.find(line), std::string::npos) << line;
  }
}

}  // namespace
