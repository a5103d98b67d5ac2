#pragma once
// Registers the program's own control classes with the control factory, so
// that layouts can name them.

namespace shell {

void RegisterCustomControls();

}  // namespace shell
