#pragma once
// Registration of the program's own control classes with the control
// factory, in the program's fixed order. This library provides the custom
// controls; the panels and device pages, which build on it, hand their
// classes in, so that the whole list is registered by one call at start-up:
//
//   controls::RegisterCustomControls(*dui::CControlFactory::GetInstance(),
//                                    {{"CLightControlUI", [] { return new CLightControlUI(); }}, ...});
//
// A class registered as "CNameUI" is created for the layout element <Name>.

#include <QStringList>

#include <vector>

#include "platform/dui/control_factory.h"

namespace controls {

struct ControlClass {
  const char* name;  // class name, "CNameUI"
  dui::CControlFactory::CreateClass create;
};

// Every class name the program registers, in registration order.
inline constexpr const char* kCustomControlOrder[] = {
    "CCircleProgressUI",   "CChartViewUI",         "CWndUI",
    "CSelectPanelUI",      "CDeviceKeyButtonUI",   "CCloudShareListItemUI",
    "CUpdateInfoListItemUI", "CDeviceOptionUI",    "CMpDevicePowerUI",
    "CComboEditContainerElementUI", "CHandImgButtonUI", "CHandImgSelectButtonUI",
    "CRedioMacroButtonUI", "CAudioRecordUI",       "CLightControlUI",
    "CMacroControlUI",     "CKeySetControlUI",     "CDeviceProfileUI",
    "CShootControlUI",     "CMagicControlUI",      "CVoice6533ControlUI",
    "CTessaronUSBDevice",  "CTessaronMousePadDevice", "CTessaronHS6533Device",
};

// The classes this library provides.
std::vector<ControlClass> OwnControlClasses();

// Registers this library's classes and those in more, in the order of
// kCustomControlOrder; a name of the order that nobody provides is left out,
// a provided name that is not in the order comes last. A class in more
// replaces this library's class of the same name. Returns the names
// registered, in order.
QStringList RegisterCustomControls(dui::CControlFactory& factory, const std::vector<ControlClass>& more = {});

}  // namespace controls
