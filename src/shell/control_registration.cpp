#include "shell/control_registration.h"

#include "controls/custom_controls.h"
#include "panels/panel_classes.h"
#include "platform/dui/control_factory.h"

namespace shell {

QStringList RegisterCustomControls() {
  // The controls library keeps the program's order; the panels and device
  // pages hand their classes in here.
  return controls::RegisterCustomControls(*dui::CControlFactory::GetInstance(), panels::PanelControlClasses());
}

}  // namespace shell
