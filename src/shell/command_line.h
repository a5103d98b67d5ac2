#pragma once
// The program's command line. Every option is a row of one table, which
// both the parser and the usage text read; an option the table does not
// know ends the program with the usage on standard error and exit code 2.
// Qt's own options (-platform, -style, ...) pass through to Qt.

#include <string>
#include <vector>

namespace shell {

struct CommandLine {
  bool help = false;
  bool listHid = false;
  bool demo = false;              // emulated devices instead of real ones
  bool minimized = false;         // start hidden in the tray
  std::string screenshot;         // PNG to render; empty: run normally
  std::string window = "main";    // main, about, message, colour or styles
  std::string page;               // device page to show: mouse, keyboard, pad or headset; empty: none
  std::string tab;                // with page: the feature tab to show (FeatureTabNames); empty: as it comes up
  std::string skin;               // with window main: "open", a background picture, #AARRGGBB or "reset"
};

// Parses argv[1..]. False with a one-line reason for unknown options,
// missing or bad values and options that need another one.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine* out, std::string* error);

// Every option with its value and a line of help.
std::string UsageText(const char* program);

// The --page names.
const std::vector<std::string>& DevicePageNames();
// The --tab names, for the profile bar's feature tabs 1 to 8 in order.
const std::vector<std::string>& FeatureTabNames();

}  // namespace shell
