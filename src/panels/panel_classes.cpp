#include "panels/panel_classes.h"

#include "panels/device_list/device_option_ui.h"
#include "panels/device_list/mp_device_power_ui.h"
#include "panels/shoot/shoot_control_ui.h"

namespace panels {

std::vector<controls::ControlClass> PanelControlClasses() {
  return {
      {"CDeviceOptionUI", [] { return new CDeviceOptionUI(); }},
      {"CMpDevicePowerUI", [] { return new CMpDevicePowerUI(); }},
      {"CShootControlUI", [] { return new CShootControlUI(); }},
  };
}

}  // namespace panels
