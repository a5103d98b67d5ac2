// Every custom control in its states on one sheet, in the program's theme,
// rendered at 100 % and 200 % to PNG files (TALVO_GALLERY_DIR, else /tmp)
// for looking at. The test checks the pixels that carry the states.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>

#include <cmath>
#include <vector>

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
#include "platform/dui/edit.h"
#include "platform/dui/list.h"
#include "platform/dui/resource_manager.h"

using namespace controls;
using namespace talvo::test;

namespace {

// Markup for the whole sheet. The key style is shared by every DeviceKeyButton, and %PANORAMA% is
// a placeholder replaced with the fixture picture's path before the window is built. Keys inside
// the SelectPanel float at fixed positions, 48 pixels square and 54 pixels apart along a row.
const char* kSheet = R"xml(<Window>
<Style name="key" width="48" height="48" normalimage="controls/key_normal.svg" hotimage="controls/key_hot.svg"
    pushedimage="controls/key_pushed.svg" lightimage="controls/key_light.svg" keysetimage="controls/key_set.svg"
    keyunsetimage="controls/key_unset.svg" bkcolor="#00000000" hotbkcolor="#00000000" pushedbkcolor="#00000000"
    disabledbkcolor="#00000000" bordersize="0"/>
<Style name="caption" height="22" style="quiet_label"/>
<VerticalLayout name="sheet" bkcolor="#FF1B1E23" inset="16,12,16,12" childpadding="8">
  <Label text="Custom controls" height="26" style="title_label"/>
  <HorizontalLayout height="140" childpadding="16">
    <VerticalLayout width="400" childpadding="4"><Label text="CircleProgress: 0, 35 %, 70 %, 100 %" style="caption"/>
      <HorizontalLayout childpadding="16">
        <CircleProgress name="cp0" width="80" height="80" bkcolor="#FF3A404B" forecolor="#FF46B3A6" max="100" value="0"
            text="0" textcolor="#FF1B1E23"/>
        <CircleProgress name="cp1" width="80" height="80" bkcolor="#FF3A404B" forecolor="#FF46B3A6" max="100" value="35"/>
        <CircleProgress name="cp2" width="80" height="80" bkcolor="#FF3A404B" forecolor="#FF46B3A6" min="50" max="150" value="120"/>
        <CircleProgress name="cp3" width="80" height="80" bkcolor="#FF3A404B" forecolor="#FF46B3A6" max="100" value="100"/>
      </HorizontalLayout></VerticalLayout>
    <VerticalLayout childpadding="4"><Label text="RedioMacroButton: resting, fade 255, 160, 80" style="caption"/>
      <HorizontalLayout childpadding="16" height="48">
        <RedioMacroButton name="rec_rest" width="48" height="48" redioimage="controls/record.svg" text="Rec"/>
        <RedioMacroButton name="rec_255" width="48" height="48" redioimage="controls/record.svg"/>
        <RedioMacroButton name="rec_160" width="48" height="48" redioimage="controls/record.svg"/>
        <RedioMacroButton name="rec_80" width="48" height="48" redioimage="controls/record.svg"/>
      </HorizontalLayout>
      <Label text="AudioRecord" style="caption"/>
      <AudioRecord name="levels" width="300" height="36" bkcolor="#FFC9CED6"/>
    </VerticalLayout>
  </HorizontalLayout>
  <Label text="DeviceKeyButton: plain, hot, red, green at half brightness, blue with key-set mark, key-unset mark, selected, disabled" style="caption"/>
  <HorizontalLayout height="48" childpadding="10">
    <DeviceKeyButton name="k_plain" style="key"/>
    <DeviceKeyButton name="k_hot" style="key"/>
    <DeviceKeyButton name="k_red" style="key"/>
    <DeviceKeyButton name="k_green" style="key"/>
    <DeviceKeyButton name="k_set" style="key"/>
    <DeviceKeyButton name="k_unset" style="key"/>
    <DeviceKeyButton name="k_sel" style="key"/>
    <DeviceKeyButton name="k_off" style="key" enabled="false"/>
  </HorizontalLayout>
  <HorizontalLayout height="170" childpadding="16">
    <VerticalLayout width="420" childpadding="4"><Label text="SelectPanel: a band being dragged; three keys selected before" style="caption"/>
      <SelectPanel name="panel" height="140" bkcolor="#FF15181C" borderround="6,6">
        <DeviceKeyButton name="p0" style="key" float="true" pos="12,12,60,60"/>
        <DeviceKeyButton name="p1" style="key" float="true" pos="66,12,114,60"/>
        <DeviceKeyButton name="p2" style="key" float="true" pos="120,12,168,60"/>
        <DeviceKeyButton name="p3" style="key" float="true" pos="174,12,222,60"/>
        <DeviceKeyButton name="p4" style="key" float="true" pos="228,12,276,60"/>
        <DeviceKeyButton name="p5" style="key" float="true" pos="12,72,60,120"/>
        <DeviceKeyButton name="p6" style="key" float="true" pos="66,72,114,120"/>
        <DeviceKeyButton name="p7" style="key" float="true" pos="120,72,168,120"/>
        <DeviceKeyButton name="p8" style="key" float="true" pos="174,72,222,120"/>
        <DeviceKeyButton name="p9" style="key" float="true" pos="228,72,276,120"/>
      </SelectPanel></VerticalLayout>
    <VerticalLayout childpadding="4"><Label text="HandImgButton: plain, hovered with badge, badge hot; HandImgSelectButton panned" style="caption"/>
      <HorizontalLayout childpadding="12" height="100">
        <HandImgButton name="h_plain" width="100" height="80" bkcolor="#FF2C313A" handimage="%PANORAMA%"
            deletenormalimage="controls/delete_normal.svg" deletehotimage="controls/delete_hot.svg"/>
        <HandImgButton name="h_badge" width="100" height="80" bkcolor="#FF2C313A" handimage="%PANORAMA%"
            deletenormalimage="controls/delete_normal.svg" deletehotimage="controls/delete_hot.svg"/>
        <HandImgButton name="h_hot" width="100" height="80" bkcolor="#FF2C313A" handimage="%PANORAMA%"
            deletenormalimage="controls/delete_normal.svg" deletehotimage="controls/delete_hot.svg"/>
        <HandImgSelectButton name="pan" width="100" height="80" cursor="sizeall"/>
      </HorizontalLayout></VerticalLayout>
  </HorizontalLayout>
  <HorizontalLayout height="170" childpadding="16">
    <VerticalLayout width="300" childpadding="4"><Label text="ChartView: pie with legend and shadow" style="caption"/>
      <ChartView name="pie" height="140" showtext="true" shadowimage="controls/chart_shadow.svg" shadowimageheight="14"/></VerticalLayout>
    <VerticalLayout width="260" childpadding="4"><Label text="ChartView: bars with pillars and text" style="caption"/>
      <ChartView name="bars" height="140" view="histpgram" showtext="true" showhtml="true" pillarimage="controls/chart_pillar.svg"
          pillarimagewidth="22" shadowimage="controls/chart_shadow.svg" shadowimageheight="10"/></VerticalLayout>
    <VerticalLayout childpadding="4"><Label text="Wnd hosting a plain widget" style="caption"/>
      <Wnd name="host" height="80"/></VerticalLayout>
  </HorizontalLayout>
  <HorizontalLayout height="140" childpadding="16">
    <VerticalLayout width="420" childpadding="4"><Label text="CloudShareListItemUI: hovered, selected, plain" style="caption"/>
      <List name="shares" height="110">
        <CloudShareListItemUI name="s0" height="34" inset="10,0,10,0"><Label text="Profile from a friend (hovered)"/></CloudShareListItemUI>
        <CloudShareListItemUI name="s1" height="34" inset="10,0,10,0"><Label text="Shared lighting (selected)"/></CloudShareListItemUI>
        <CloudShareListItemUI name="s2" height="34" inset="10,0,10,0"><Label text="Macro set"/></CloudShareListItemUI>
      </List></VerticalLayout>
    <VerticalLayout childpadding="4"><Label text="ComboEditContainerElement: selected, hot, plain" style="caption"/>
      <List name="actions" height="110" multiselect="true">
        <ComboEditContainerElement name="a0" height="34"/>
        <ComboEditContainerElement name="a1" height="34"/>
        <ComboEditContainerElement name="a2" height="34"/>
      </List></VerticalLayout>
  </HorizontalLayout>
</VerticalLayout></Window>)xml";

// An unset or empty TALVO_GALLERY_DIR falls back to /tmp.
QString OutputDir() {
  const char* dir = std::getenv("TALVO_GALLERY_DIR");
  return QString::fromLocal8Bit(dir && *dir ? dir : "/tmp");
}

// Runs the controls setup before the base class's skin-resource setup.
class ControlSheet : public SkinResourcesTest {
 protected:
  void SetUp() override {
    SetUpControlsTest();
    SkinResourcesTest::SetUp();
  }
};

// Builds a UI event of the given type at the given point and hands it straight to the control's
// DoEvent, so a hover state can be set without real mouse input.
void Event(dui::CControlUI* c, int type, QPoint pt) {
  dui::TEventUI e;
  e.Type = type;
  e.pSender = c;
  e.ptMouse = pt;
  c->DoEvent(e);
}

// One window builds the whole sheet. Every state is set first, then the sheet is rendered and
// saved, and the checks read the state-carrying pixels from both renders.
TEST_F(ControlSheet, AllControlsInTheirStates) {
  TestWindow w{QString::fromLatin1(kSheet).replace(QStringLiteral("%PANORAMA%"),
                                                   ControlsFixtureDir() + QStringLiteral("/panorama.svg"))};
  w.Open(960, 820);
  // Any build issue fails the test at once; the message shows only the first.
  ASSERT_TRUE(w.GetBuildIssues().empty()) << w.GetBuildIssues().front().ToString().toStdString();

  // Key buttons.
  w.Find<CDeviceKeyButtonUI>("k_hot")->SetButtonState(dui::UISTATE_HOT);
  // SetLight takes on/off, colour and brightness; 255 and 128 give the full and half brightness
  // the caption names.
  w.Find<CDeviceKeyButtonUI>("k_red")->SetLight(true, 0xFFFF2020u, 255);
  w.Find<CDeviceKeyButtonUI>("k_green")->SetLight(true, 0xFF20FF40u, 128);
  auto* kset = w.Find<CDeviceKeyButtonUI>("k_set");
  kset->SetLight(true, 0xFF3060FFu, 255);
  kset->SetKeySetMark(0);
  // This key gets the key-unset mark alone with no light, next to k_set, which has both a light
  // and the key-set mark.
  w.Find<CDeviceKeyButtonUI>("k_unset")->SetKeyUnsetMark(0);
  w.Find<CDeviceKeyButtonUI>("k_sel")->SetSelected(true);
  // The disabled key gets a light too, so the sheet shows how a lit key looks when disabled.
  w.Find<CDeviceKeyButtonUI>("k_off")->SetLight(true, 0xFFFF2020u, 255);

  // The panel: a wheel of colours, three keys selected, a band under way.
  auto* panel = w.Find<CSelectPanelUI>("panel");
  const QList<CDeviceKeyButtonUI*> keys = panel->GetKeyButtons();
  for (int i = 0; i < keys.size(); ++i) {
    // Ten keys at a hue step of 36 cover 0 to 324 degrees, so the lights go once round the colour
    // wheel while brightness rises from 200 to 245.
    const QColor c = QColor::fromHsv(i * 36, 230, 255);
    keys[i]->SetLight(true, c.rgb(), 200 + i * 5);
  }
  keys[0]->SetSelected(true);
  keys[1]->SetSelected(true);
  keys[5]->SetSelected(true);
  keys[7]->SetKeySetMark(0);
  // The press and moves drag a band from (300, 130) to (150, 40) without releasing, so the band is
  // still on screen when the sheet is rendered; the release comes only after the images are saved.
  QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(300, 130));
  QTest::mouseMove(panel, QPoint(200, 90));
  QTest::mouseMove(panel, QPoint(150, 40));

  // Picture buttons.
  auto* badge = w.Find<CHandImgButtonUI>("h_badge");
  badge->AllowDeleteBadge(true);
  Event(badge, dui::UIEVENT_MOUSEENTER, QPoint(10, 10));
  auto* hot = w.Find<CHandImgButtonUI>("h_hot");
  hot->AllowDeleteBadge(true);
  // h_badge is entered near its top left, while h_hot is entered at (80, 60), close to the offset
  // (74, 61) that the checks below read.
  Event(hot, dui::UIEVENT_MOUSEENTER, QPoint(80, 60));
  auto* pan = w.Find<CHandImgSelectButtonUI>("pan");
  pan->SetHandImage(ControlsFixtureDir() + QStringLiteral("/panorama.svg"));
  // Dragging from x 90 to x 40 pans the picture by 50 pixels, the shift the last two checks depend
  // on.
  QTest::mousePress(pan, Qt::LeftButton, {}, QPoint(90, 40));
  QTest::mouseMove(pan, QPoint(40, 40));
  QTest::mouseRelease(pan, Qt::LeftButton, {}, QPoint(40, 40));

  // Record buttons at three fades.
  for (auto [name, steps] : {std::pair{"rec_255", 0}, std::pair{"rec_160", 5}, std::pair{"rec_80", 9}}) {
    auto* b = w.Find<CRedioMacroButtonUI>(name);
    b->StartPulse();
    // Killing the pulse timer freezes the fade so that only the explicit StepPulse calls advance
    // it; 0, 5 and 9 steps produce the three fades of the caption on every run.
    w.pm().KillTimer(b, CRedioMacroButtonUI::kPulseTimerId);
    for (int i = 0; i < steps; ++i) b->StepPulse();
  }

  // Level graph.
  std::vector<int> levels(500);
  // 4096 plus or minus at most 3800 keeps every level between 296 and 7896, inside the graph's
  // range, so none is clamped.
  for (int i = 0; i < 500; ++i) levels[i] = static_cast<int>(4096 + 3800 * std::sin(i / 9.0) * std::cos(i / 31.0));
  w.Find<CAudioRecordUI>("levels")->SetLevels(levels);

  // Charts.
  auto* pie = w.Find<CChartViewUI>("pie");
  // Shares of 42, 30, 18 and 10 total 100, so each value is also its percentage of the pie.
  pie->AddItem("Mouse", 42);
  pie->AddItem("Keyboard", 30);
  pie->AddItem("Pad", 18);
  pie->AddItem("Headset", 10);
  auto* bars = w.Find<CChartViewUI>("bars");
  // These labels carry markup, for the bars chart that has showhtml set.
  bars->AddItem("<b>Mon</b>", 12);
  bars->AddItem("Tue", 30);
  bars->AddItem("<font color='#F2A541'>Wed</font>", 21);
  bars->AddItem("Thu", 8);

  // A plain widget in the host.
  auto* label = new QLabel(QStringLiteral("A plain Qt widget"));
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("background:#2F6F68; color:white; border-radius:6px;"));
  w.Find<CWndUI>("host")->Attach(label);

  // Rows.
  dynamic_cast<dui::IListItemUI*>(w.Find("s0"))->SetHot(true);
  w.Find<CCloudShareListItemUI>("s1")->Select(true);
  const char* texts[][2] = {{"Left button", "down"}, {"Key A", "up"}, {"Move left", "12"}};
  for (int i = 0; i < 3; ++i) {
    auto* row = w.Find<CComboEditContainerElementUI>(QStringLiteral("a%1").arg(i));
    row->GetText1()->SetText(QString::fromLatin1(texts[i][0]));
    row->GetText2()->SetText(QString::fromLatin1(texts[i][1]));
    // Rows a0 to a2 get delays of 50, 100 and 150.
    row->GetDelayEdit()->SetText(QString::number(50 * (i + 1)));
  }
  w.Find<CComboEditContainerElementUI>("a0")->Select(true);
  w.Find<CComboEditContainerElementUI>("a1")->SetHot(true);
  // Called once all states are set and before rendering.
  TestWindow::Settle();

  QWidget* root = w.GetWidget();
  // The same root is rendered at device pixel ratios 1 and 2; the saved files are for looking at,
  // so a failed save is an EXPECT, not an ASSERT.
  const QImage one = Render(root, 1.0);
  const QImage two = Render(root, 2.0);
  const QString dir = OutputDir();
  EXPECT_TRUE(one.save(dir + QStringLiteral("/controls-sheet.png")));
  EXPECT_TRUE(two.save(dir + QStringLiteral("/controls-sheet@2x.png")));
  // Releasing after the render ends the band drag begun above.
  QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(150, 40));

  // Maps a control's origin into root coordinates, adds a logical offset and scales by the image's
  // pixel ratio, so one offset reads the same spot in both images. For example, cp0 at root
  // position (x, y) with offset (40, 4) reads pixel ((x + 40) * 2, (y + 4) * 2) in the 2x image.
  auto at = [&](const QImage& img, const char* name, QPoint inside) {
    dui::CControlUI* c = w.Find(QString::fromLatin1(name));
    return img.pixel((c->mapTo(root, QPoint(0, 0)) + inside) * img.devicePixelRatio());
  };
  for (const QImage* img : {&one, &two}) {
    // Offset (40, 4) lies in the top of the 80-pixel ring: cp0 at value 0 shows only its bkcolor,
    // and cp3 at 100 only its forecolor.
    EXPECT_COLOR_NEAR(at(*img, "cp0", QPoint(40, 4)), 0xFF3A404B);  // empty ring
    EXPECT_COLOR_NEAR(at(*img, "cp3", QPoint(40, 4)), 0xFF46B3A6);  // full ring
    // The centre of the 48-pixel key carries the full-brightness red light.
    EXPECT_GT(qRed(at(*img, "k_red", QPoint(24, 24))), 200);
    // (37, 11) falls on the key-set mark near the key's upper right corner.
    EXPECT_COLOR_NEAR(at(*img, "k_set", QPoint(37, 11)), 0xFFF2A541);
    EXPECT_COLOR_NEAR(at(*img, "h_hot", QPoint(74, 61)), 0xFFE4572E);
    EXPECT_COLOR_NEAR(at(*img, "h_badge", QPoint(74, 61)), 0xFF3A404B);
    // h_plain never allowed the badge, so neither badge colour appears at that spot.
    EXPECT_FALSE(Near(at(*img, "h_plain", QPoint(74, 61)), 0xFF3A404B, 20));  // no badge
    EXPECT_FALSE(Near(at(*img, "h_plain", QPoint(74, 61)), 0xFFE4572E, 20));
    EXPECT_COLOR_NEAR(at(*img, "pan", QPoint(25, 40)), 0xFFFF0000);  // panned by 50: red, then green
    EXPECT_COLOR_NEAR(at(*img, "pan", QPoint(75, 40)), 0xFF00FF00);
  }
  w.DestroyWindow();
}

}  // namespace
