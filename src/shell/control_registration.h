#pragma once
// Registers the program's own control classes with the control factory, so
// that layouts can name them: the custom controls, and the panels and device
// pages that build on them once they exist.

#include <QStringList>

namespace shell {

// The class names registered, in registration order.
QStringList RegisterCustomControls();

}  // namespace shell
