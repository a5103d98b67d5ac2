#pragma once
// The panels' control classes, handed to the control registration at
// start-up (controls::RegisterCustomControls puts them in the program's
// order).

#include <vector>

#include "controls/custom_controls.h"

namespace panels {

std::vector<controls::ControlClass> PanelControlClasses();

}  // namespace panels
