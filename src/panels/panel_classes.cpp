#include "panels/panel_classes.h"

#include "panels/shoot/shoot_control_ui.h"

namespace panels {

std::vector<controls::ControlClass> PanelControlClasses() {
  return {
      {"CShootControlUI", [] { return new CShootControlUI(); }},
  };
}

}  // namespace panels
