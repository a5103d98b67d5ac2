#pragma once
// The emulator's control language, one command per line, shared by the
// terminal prompt and the control socket of talvo-devsim (and usable by
// anything that holds a Simulator). ControlHelp() lists the commands.

#include <string>
#include <string_view>

namespace devsim {

class Simulator;

struct ControlResult {
  std::string output;  // text for the user, ending in a newline (empty for a blank line)
  bool ok = true;      // false: the command was not understood or could not be done
  bool quit = false;   // "quit" was given
};

ControlResult RunControlCommand(Simulator& sim, std::string_view line);

std::string ControlHelp();

}  // namespace devsim
