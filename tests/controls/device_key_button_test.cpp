// Key buttons: the light tinted with the LED's colour at its brightness, the
// two marks shown while their flags are 0, the pushed look of a selected
// key, "dbclick", and the layout attributes.

#include "controls/device_key_button_ui.h"

#include <gtest/gtest.h>

#include "controls_test_util.h"

using controls::CDeviceKeyButtonUI;
using namespace talvo::test;

namespace {

// key_0 carries every image attribute, a link to its light and a name colour. key_1 has none of
// them and is disabled, for the double-click check.
const char* kLayout = R"(<Window><HorizontalLayout>
    <DeviceKeyButton name="key_0" userdata="light_0" width="48" height="48"
        normalimage="controls/key_normal.svg" pushedimage="controls/key_pushed.svg"
        lightimage="controls/key_light.svg" keysetimage="controls/key_set.svg"
        keyunsetimage="controls/key_unset.svg" gmnametextcolor="#FFD700"/>
    <DeviceKeyButton name="key_1" width="48" height="48" enabled="false"/>
  </HorizontalLayout></Window>)";

// Each test opens a new window from kLayout and destroys it in TearDown, so no state set on a key
// carries over to the next test.
class KeyButton : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpControlsTest();
    // The window is 200 by 100, enough for both 48 by 48 keys side by side.
    w.Open(200, 100);
    key = w.Find<CDeviceKeyButtonUI>("key_0");
    ASSERT_NE(key, nullptr);
  }
  void TearDown() override { w.DestroyWindow(); }
  // At takes a fresh picture on every call, so each reading shows the key's latest state.
  QRgb At(QPoint p) { return Shot(key).pixel(p); }

  TestWindow w{QString::fromLatin1(kLayout)};
  CDeviceKeyButtonUI* key = nullptr;
};

// The points are in the key's own coordinates; for a 48 by 48 key the centre is 24,24.
constexpr QPoint kCentre(24, 24);
constexpr QPoint kSetMark(37, 11);    // centre of the key-set dot
constexpr QPoint kUnsetMark(12, 31);  // on the key-unset ring
constexpr QPoint kCapEdge(4, 24);     // the cap's outline

TEST_F(KeyButton, BuildsFromItsAttributes) {
  EXPECT_TRUE(w.GetBuildIssues().empty()) << w.GetBuildIssues().front().ToString().toStdString();
  EXPECT_EQ(key->GetClass(), "DeviceKeyButton");
  EXPECT_EQ(key->GetLightImage(), "controls/key_light.svg");
  EXPECT_EQ(key->GetKeySetImage(), "controls/key_set.svg");
  EXPECT_EQ(key->GetKeyUnsetImage(), "controls/key_unset.svg");
  // "#FFD700" has no alpha digits and reads as fully opaque, 0xFFFFD700.
  EXPECT_EQ(key->GetGmNameTextColor(), 0xFFFFD700u);
  // The state a page finds before its preview runs.
  EXPECT_FALSE(key->IsLightOn());
  // Both flags start at 1, so neither mark shows until a page sets a flag to 0.
  EXPECT_EQ(key->GetKeySetMark(), 1);
  EXPECT_EQ(key->GetKeyUnsetMark(), 1);
  EXPECT_FALSE(key->IsSelected());
}

TEST(KeyButtonAttributes, NameTextColourWithOrWithoutHash) {
  struct Row {
    const char* text;
    bool ok;
    dui::ARGB color;
  };
  // Six hex digits get an alpha of FF, and eight digits put the alpha first. A wrong length, a
  // non-hex digit or empty text is refused and leaves the colour at 0.
  for (const Row& r : {Row{"#112233", true, 0xFF112233u}, Row{"112233", true, 0xFF112233u},
                       Row{"#80112233", true, 0x80112233u}, Row{"80112233", true, 0x80112233u},
                       Row{"#12345", false, 0}, Row{"#GG1122", false, 0}, Row{"", false, 0}}) {
    // A new key for each row, so a refused row cannot show a colour left by an earlier row.
    CDeviceKeyButtonUI key;
    EXPECT_EQ(key.SetAttribute("gmnametextcolor", r.text), r.ok) << r.text;
    EXPECT_EQ(key.GetGmNameTextColor(), r.color) << r.text;
  }
}

TEST_F(KeyButton, LightTakesTheLedColourAndBrightness) {
  const QRgb off = At(kCentre);
  key->SetLight(true, 0xFFFF0000u, 255);
  const QRgb red = At(kCentre);
  EXPECT_GT(qRed(red), 220) << Hex(red).toStdString();
  EXPECT_LT(qGreen(red), 40);
  EXPECT_LT(qBlue(red), 40);

  key->SetLight(true, 0xFF00FF00u, 255);
  const QRgb green = At(kCentre);
  EXPECT_GT(qGreen(green), 220) << Hex(green).toStdString();
  EXPECT_LT(qRed(green), 40);

  // Half the brightness lies half way between the key and the full light.
  key->SetLight(true, 0xFF00FF00u, 128);
  const QRgb half = At(kCentre);
  // For example, if the bare key's green is 40 and full green light is 250, brightness 128 should
  // give about 145, within 12.
  EXPECT_NEAR(qGreen(half), (qGreen(off) + qGreen(green)) / 2, 12) << Hex(half).toStdString();

  // Brightness 0 and the light switched off both show the bare key.
  key->SetLight(true, 0xFF00FF00u, 0);
  EXPECT_COLOR_NEAR(At(kCentre), off);
  // Switching the light off hides it but keeps the stored colour and brightness, as the next two
  // checks show.
  key->SetLight(false, 0xFF00FF00u, 255);
  EXPECT_COLOR_NEAR(At(kCentre), off);
  EXPECT_EQ(key->GetLightColor(), 0xFF00FF00u);
  EXPECT_EQ(key->GetLightBrightness(), 255);

  // Out-of-range brightness is clamped.
  key->SetLight(true, 0xFFFF0000u, 999);
  EXPECT_EQ(key->GetLightBrightness(), 255);
  key->SetLight(true, 0xFFFF0000u, -5);
  EXPECT_EQ(key->GetLightBrightness(), 0);
}

TEST_F(KeyButton, MarksShowWhileTheirFlagIsZero) {
  const QRgb setOff = At(kSetMark);
  const QRgb unsetOff = At(kUnsetMark);
  // This precondition matters: if the spot already looked like the mark colour without the mark,
  // the later checks would prove nothing.
  EXPECT_FALSE(Near(setOff, 0xFFF2A541, 30));

  key->SetKeySetMark(0);
  EXPECT_COLOR_NEAR(At(kSetMark), 0xFFF2A541);
  EXPECT_COLOR_NEAR(At(kUnsetMark), unsetOff);

  key->SetKeySetMark(1);
  key->SetKeyUnsetMark(0);
  EXPECT_COLOR_NEAR(At(kSetMark), setOff);
  const QRgb ring = At(kUnsetMark);
  // The unset ring reads as red-orange, high in red and low in blue.
  EXPECT_GT(qRed(ring), 170) << Hex(ring).toStdString();
  EXPECT_LT(qBlue(ring), 110);

  // The marks lie over the light.
  key->SetKeySetMark(0);
  key->SetLight(true, 0xFF0000FFu, 255);
  // The set mark keeps its own colour under a full blue light, so the marks are drawn after the
  // light.
  EXPECT_COLOR_NEAR(At(kSetMark), 0xFFF2A541);
}

TEST_F(KeyButton, SelectedKeyLooksPushed) {
  // The cap's outline is where the pushed image differs from the normal one.
  const QRgb normal = At(kCapEdge);
  key->SetSelected(true);
  EXPECT_TRUE(key->IsSelected());
  const QRgb selected = At(kCapEdge);
  EXPECT_FALSE(Near(selected, normal, 20));
  // The pushed look is compared loosely, within 40 per channel, because the point sits on an
  // antialiased outline.
  EXPECT_TRUE(Near(selected, 0xFF46B3A6, 40)) << Hex(selected).toStdString();
  key->SetSelected(false);
  EXPECT_COLOR_NEAR(At(kCapEdge), normal);
}

TEST_F(KeyButton, DoubleClickRaisesDbclickOnlyWhenEnabled) {
  // The release after the double click completes the press, and Settle runs the queued events
  // before the notifications are counted.
  QTest::mouseDClick(key, Qt::LeftButton, {}, kCentre);
  QTest::mouseRelease(key, Qt::LeftButton, {}, kCentre);
  TestWindow::Settle();
  EXPECT_EQ(w.recorder.Count("dbclick", "key_0"), 1);

  auto* disabled = w.Find<CDeviceKeyButtonUI>("key_1");
  QTest::mouseDClick(disabled, Qt::LeftButton, {}, kCentre);
  QTest::mouseRelease(disabled, Qt::LeftButton, {}, kCentre);
  TestWindow::Settle();
  // A disabled key raises no dbclick at all.
  EXPECT_EQ(w.recorder.Count("dbclick", "key_1"), 0);
}

}  // namespace
