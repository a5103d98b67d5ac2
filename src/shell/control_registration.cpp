#include "shell/control_registration.h"

#include "controls/custom_controls.h"
#include "platform/dui/control_factory.h"

namespace shell {

QStringList RegisterCustomControls() {
  // The controls library keeps the program's order; classes of the panels and
  // device pages are handed in here as those libraries arrive.
  return controls::RegisterCustomControls(*dui::CControlFactory::GetInstance());
}

}  // namespace shell
