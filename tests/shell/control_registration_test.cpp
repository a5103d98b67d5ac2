// The start-up registers every control class of the program that exists, in
// the program's order, so that layouts can name them.

#include <gtest/gtest.h>

#include <QStringList>

#include "controls/custom_controls.h"
#include "platform/dui/control.h"
#include "platform/dui/control_factory.h"
#include "shell/control_registration.h"

namespace {

TEST(ControlRegistrationTest, EveryExistingClassInTheProgramsOrder) {
  const QStringList registered = shell::RegisterCustomControls();
  QStringList order;
  for (const char* name : controls::kCustomControlOrder) order << QString::fromLatin1(name);
  // The custom controls that exist today.
  for (const char* name : {"CCircleProgressUI", "CChartViewUI", "CWndUI", "CSelectPanelUI", "CDeviceKeyButtonUI",
                           "CCloudShareListItemUI", "CComboEditContainerElementUI", "CHandImgButtonUI",
                           "CHandImgSelectButtonUI", "CRedioMacroButtonUI", "CAudioRecordUI", "CDeviceProfileUI",
                           "CShootControlUI", "CDeviceOptionUI", "CMpDevicePowerUI", "CTessaronUSBDevice",
                           "CUpdateInfoListItemUI"}) {
    EXPECT_TRUE(registered.contains(QString::fromLatin1(name))) << name;
  }
  // In the order of the program's list.
  int last = -1;
  for (const QString& name : registered) {
    const int at = static_cast<int>(order.indexOf(name));
    ASSERT_GE(at, 0) << name.toStdString() << " is not a class of the program";
    EXPECT_GT(at, last) << name.toStdString();
    last = at;
  }
  // Layout elements find them under their short names.
  auto* factory = dui::CControlFactory::GetInstance();
  for (const char* element : {"CircleProgress", "SelectPanel", "DeviceKeyButton", "DeviceProfile", "ShootControl",
                              "DeviceOption", "MpDevicePower", "TessaronUSBDevice", "UpdateInfoListItemUI"}) {
    dui::CControlUI* c = factory->CreateControl(QString::fromLatin1(element));
    ASSERT_NE(c, nullptr) << element;
    EXPECT_EQ(c->GetClass(), QString::fromLatin1(element));
    delete c;
  }
}

}  // namespace
