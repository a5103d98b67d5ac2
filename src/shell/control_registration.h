#pragma once
// Registers the program's own control classes with the control factory, so
// that layouts can name them: the custom controls, and the panels and device
// pages that build on them once they exist.

#include <QString>
#include <QStringList>

namespace dui {
class CControlUI;
}

namespace shell {

// The class names registered, in registration order.
QStringList RegisterCustomControls();

// The device objects the factory does not make (the mouse and the keyboard):
// the main window's control-creation callback asks here for a layout element
// such as "TessaronMouseDevice". Null for any other element.
dui::CControlUI* CreateDeviceObject(const QString& element);

}  // namespace shell
