#pragma once
// The tool's way to the devices while the program runs: every request goes
// to the program over its D-Bus service (docs/dbus-interface.md, "Device
// requests"), which carries it out as if the user had clicked. Error replies
// become the tool's exit codes.

#include <memory>

#include "cli/ctl_route.h"

namespace cli {

enum class BusState {
  kNoProgram,       // no session bus, or nobody owns the program's name
  kProgramRunning,  // the program owns its name on the session bus
};

// Whether the program runs on the session bus.
BusState ProgramOnBus();

// A route over the session bus to the running program.
std::unique_ptr<CtlRoute> MakeBusRoute();

}  // namespace cli
