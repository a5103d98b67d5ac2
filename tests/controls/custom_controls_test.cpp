// Registration: the classes go to the factory in the program's order, a
// layout element of each class name creates it, and every attribute that
// the skin's class declarations promise is understood by the class.

#include "controls/custom_controls.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>

#include <memory>

#include "controls/audio_record_ui.h"
#include "controls/chart_view_ui.h"
#include "controls/circle_progress_ui.h"
#include "controls/cloud_share_list_item_ui.h"
#include "controls/combo_edit_container_element_ui.h"
#include "controls/device_key_button_ui.h"
#include "controls/hand_img_button_ui.h"
#include "controls/hand_img_select_button_ui.h"
#include "controls/redio_macro_button_ui.h"
#include "controls/select_panel_ui.h"
#include "controls/wnd_ui.h"
#include "controls_test_util.h"
#include "platform/dui/container.h"

using namespace controls;
using namespace talvo::test;

namespace {

// RegisterCustomControls returns the names it registered, in registration order. The whole list is
// compared, so the order counts: twelve names with CDeviceProfileUI last. The call is made even if
// SetUpControlsTest already registered the classes in this process, so the expected result must
// hold on a repeated registration too.
TEST(CustomControls, RegisteredInTheProgramsOrder) {
  auto& factory = *dui::CControlFactory::GetInstance();
  const QStringList own = RegisterCustomControls(factory);
  EXPECT_EQ(own, (QStringList{"CCircleProgressUI", "CChartViewUI", "CWndUI", "CSelectPanelUI", "CDeviceKeyButtonUI",
                              "CCloudShareListItemUI", "CComboEditContainerElementUI", "CHandImgButtonUI",
                              "CHandImgSelectButtonUI", "CRedioMacroButtonUI", "CAudioRecordUI", "CDeviceProfileUI"}));
  // Each returned name must be known to the factory afterwards, not just listed.
  for (const QString& name : own) EXPECT_TRUE(factory.IsRegistered(name)) << name.toStdString();

  // Classes of the panels and devices slot in at their places; unknown ones come last.
  auto layout = [] { return new dui::CHorizontalLayoutUI(); };
  // Extra classes are passed as name and creator pairs. All four share a creator that makes a
  // horizontal layout, because only where their names land in the returned list is checked.
  const QStringList all = RegisterCustomControls(
      factory, {{"CZoomTestUI", layout}, {"CTessaronUSBDevice", layout}, {"CLightControlUI", layout},
                {"CUpdateInfoListItemUI", layout}});
  // Known extras slot in after their neighbours: CUpdateInfoListItemUI after
  // CCloudShareListItemUI, CLightControlUI after CAudioRecordUI, and CTessaronUSBDevice after
  // CDeviceProfileUI. CZoomTestUI has no place in the program's order and ends the list.
  EXPECT_EQ(all, (QStringList{"CCircleProgressUI", "CChartViewUI", "CWndUI", "CSelectPanelUI", "CDeviceKeyButtonUI",
                              "CCloudShareListItemUI", "CUpdateInfoListItemUI", "CComboEditContainerElementUI",
                              "CHandImgButtonUI", "CHandImgSelectButtonUI", "CRedioMacroButtonUI", "CAudioRecordUI",
                              "CLightControlUI", "CDeviceProfileUI", "CTessaronUSBDevice", "CZoomTestUI"}));
  // The factory's own list keeps the order of first registration.
  const QStringList names = factory.GetClassNames();
  // indexOf gives -1 for a missing name, so these checks test relative order only. The second
  // registration above must not have moved classes that were already registered.
  EXPECT_LT(names.indexOf("CCircleProgressUI"), names.indexOf("CChartViewUI"));
  EXPECT_LT(names.indexOf("CRedioMacroButtonUI"), names.indexOf("CAudioRecordUI"));
}

// Element names are the class names the factory knows. Most drop the C prefix and the UI suffix,
// but CloudShareListItemUI keeps its suffix, as the skin's class list also does.
TEST(CustomControls, LayoutElementsCreateTheClasses) {
  SetUpControlsTest();
  // The list items sit inside a List. The key button floats inside the SelectPanel at pos
  // 0,0,20,20, which is how device pages place their keys.
  TestWindow w(QStringLiteral(R"(<Window><VerticalLayout>
      <CircleProgress name="c1" width="40" height="40"/>
      <ChartView name="c2" view="histpgram" height="40"/>
      <Wnd name="c3" height="20"/>
      <SelectPanel name="c4" height="60"><DeviceKeyButton name="c5" float="true" pos="0,0,20,20"/></SelectPanel>
      <List name="list" height="80">
        <CloudShareListItemUI name="c6" height="30"/>
        <ComboEditContainerElement name="c7" height="30"/>
      </List>
      <HorizontalLayout height="40">
        <HandImgButton name="c8" width="40"/><HandImgSelectButton name="c9" width="40"/>
        <RedioMacroButton name="c10" width="40"/><AudioRecord name="c11"/>
      </HorizontalLayout></VerticalLayout></Window>)"));
  w.Open(300, 400);
  // The streamed message is evaluated only when the check fails, so front() is only reached when
  // the issue list is not empty.
  EXPECT_TRUE(w.GetBuildIssues().empty()) << w.GetBuildIssues().front().ToString().toStdString();
  EXPECT_NE(w.Find<CCircleProgressUI>("c1"), nullptr);
  EXPECT_NE(w.Find<CChartViewUI>("c2"), nullptr);
  EXPECT_NE(w.Find<CWndUI>("c3"), nullptr);
  EXPECT_NE(w.Find<CSelectPanelUI>("c4"), nullptr);
  EXPECT_NE(w.Find<CDeviceKeyButtonUI>("c5"), nullptr);
  EXPECT_NE(w.Find<CCloudShareListItemUI>("c6"), nullptr);
  EXPECT_NE(w.Find<CComboEditContainerElementUI>("c7"), nullptr);
  EXPECT_NE(w.Find<CHandImgButtonUI>("c8"), nullptr);
  EXPECT_NE(w.Find<CHandImgSelectButtonUI>("c9"), nullptr);
  EXPECT_NE(w.Find<CRedioMacroButtonUI>("c10"), nullptr);
  EXPECT_NE(w.Find<CAudioRecordUI>("c11"), nullptr);
  // Device pages find their key buttons by class name.
  EXPECT_EQ(w.pm().FindSubControlsByClass(w.Find("c4"), "DeviceKeyButton").size(), 1);
  // A null root searches the whole window, and the first SelectPanel found is c4.
  EXPECT_EQ(w.pm().FindSubControlByClass(nullptr, "SelectPanel"), w.Find("c4"));
  w.DestroyWindow();
}

// What classes.xml declares for the layout checker is what the code reads.
TEST(CustomControls, DeclaredAttributesAreUnderstood) {
  SetUpControlsTest();
  // The skin's class declarations are read from the same skin folder the layouts load from.
  QFile file(SkinDir() + QStringLiteral("/classes.xml"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  const QStringList ours = {"CircleProgress", "DeviceKeyButton", "HandImgButton", "HandImgSelectButton",
                            "RedioMacroButton", "SelectPanel", "Wnd", "AudioRecord", "ChartView",
                            "CloudShareListItemUI", "ComboEditContainerElement"};
  QStringList seen;
  // Values each attribute accepts.
  const QHash<QString, QString> values = {{"view", "pie"}, {"shadowimageheight", "10"}, {"pillarimagewidth", "10"},
                                          {"showhtml", "true"}, {"showtext", "true"}, {"font", "1"},
                                          {"cursor", "hand"}, {"gmnametextcolor", "#FFFFFF"}};
  while (!xml.atEnd()) {
    // Only Class start elements are looked at. Text, end tags and other elements are skipped.
    if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Class")) continue;
    const QString name = xml.attributes().value("name").toString();
    // Classes declared for the platform's own controls are not this test's concern.
    if (!ours.contains(name)) continue;
    seen << name;
    // The factory creates the control by its declared name. It belongs to no window, so the
    // unique_ptr is its only owner.
    std::unique_ptr<dui::CControlUI> c(dui::CControlFactory::GetInstance()->CreateControl(name));
    ASSERT_NE(c, nullptr) << name.toStdString();
    EXPECT_EQ(c->GetClass(), name);
    // The declaration lists its attributes as one space-separated string. SkipEmptyParts drops the
    // gaps left by repeated spaces.
    for (const QString& attr : xml.attributes().value("attributes").toString().split(' ', Qt::SkipEmptyParts)) {
      // An attribute missing from the values table gets an image path, since the rest are image
      // attributes. SetAttribute returns true only when the class handles the name.
      EXPECT_TRUE(c->SetAttribute(attr, values.value(attr, QStringLiteral("controls/key_set.svg"))))
          << name.toStdString() << " " << attr.toStdString();
    }
  }
  // Each of the eleven classes must be declared, counted once per Class element seen.
  EXPECT_EQ(seen.size(), ours.size());
}

}  // namespace
