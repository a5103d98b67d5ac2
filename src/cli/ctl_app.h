#pragma once
// talvo-qm640ctl: the command line, its help texts (from which the man page
// and the bash completion are generated), and the output of each command as
// text for people or JSON for scripts.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "cli/ctl_route.h"

namespace cli {

inline constexpr const char* kToolName = "talvo-qm640ctl";

// Runs one command line (without the program name). route: the way to the
// devices; null chooses it: through the running program when it owns its
// name on the session bus, else directly. Returns the exit code.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, CtlRoute* route = nullptr);

// The route Run chooses when given none; message says why it could not
// choose one (then null).
std::unique_ptr<CtlRoute> ChooseRoute(std::string* message);

// The generated documents: a man page (troff) and a bash completion script.
std::string ManPage();
std::string BashCompletion();

}  // namespace cli
