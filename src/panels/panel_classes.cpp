/*
 * Lists the panel control classes by the name a layout uses for each, each paired with a factory
 * that creates that panel.
 */
#include "panels/panel_classes.h"

#include "panels/device_list/device_option_ui.h"
#include "panels/device_list/mp_device_power_ui.h"
#include "panels/headset_audio/magic_control_ui.h"
#include "panels/headset_audio/voice6533_control_ui.h"
#include "panels/keyset/key_set_control_ui.h"
#include "panels/light/light_control_ui.h"
#include "panels/macro/macro_control_ui.h"
#include "panels/shoot/shoot_control_ui.h"

namespace panels {

std::vector<controls::ControlClass> PanelControlClasses() {
  // Each lambda allocates a fresh panel with new on every call and hands the raw pointer to its
  // caller; the list itself is rebuilt on each call.
  return {
      {"CDeviceOptionUI", [] { return new CDeviceOptionUI(); }},
      {"CMpDevicePowerUI", [] { return new CMpDevicePowerUI(); }},
      {"CLightControlUI", [] { return new CLightControlUI(); }},
      {"CShootControlUI", [] { return new CShootControlUI(); }},
      {"CKeySetControlUI", [] { return new CKeySetControlUI(); }},
      {"CMacroControlUI", [] { return new CMacroControlUI(); }},
      {"CVoice6533ControlUI", [] { return new CVoice6533ControlUI(); }},
      {"CMagicControlUI", [] { return new CMagicControlUI(); }},
  };
}

}  // namespace panels
