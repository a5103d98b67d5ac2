#include "shell/control_registration.h"

#include "controls/device_profile_ui.h"
#include "platform/dui/control_factory.h"

namespace shell {

void RegisterCustomControls() {
  dui::CControlFactory* factory = dui::CControlFactory::GetInstance();
  factory->RegistControl(QStringLiteral("CDeviceProfileUI"), [] { return new controls::CDeviceProfileUI(); });
}

}  // namespace shell
