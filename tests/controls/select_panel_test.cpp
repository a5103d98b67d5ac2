// Rubber-band selection with real mouse input: a band that touches a key's
// edge selects it, keys outside are deselected, a press and release without
// a move changes nothing, and the end of a selection raises
// "click_select_end".

#include "controls/select_panel_ui.h"

#include <gtest/gtest.h>

#include "controls/device_key_button_ui.h"
#include "controls_test_util.h"
#include "platform/dui/label.h"

using controls::CDeviceKeyButtonUI;
using controls::CSelectPanelUI;
using namespace talvo::test;

namespace {

// Keys (pixels, right and bottom inclusive): key_0 100..139 x 50..89,
// key_1 200..239 x 50..89, key_2 100..139 x 120..159; key_3 is hidden.
const char* kLayout = R"(<Window><VerticalLayout>
    <SelectPanel name="device_key_light" width="300" height="200" bkcolor="#FF1E2228">
      <DeviceKeyButton name="key_0" float="true" pos="100,50,140,90" normalimage="controls/key_normal.svg"/>
      <DeviceKeyButton name="key_1" float="true" pos="200,50,240,90" normalimage="controls/key_normal.svg"/>
      <DeviceKeyButton name="key_2" float="true" pos="100,120,140,160" normalimage="controls/key_normal.svg"/>
      <DeviceKeyButton name="key_3" float="true" pos="20,150,60,190" visible="false"/>
      <Label name="caption" float="true" pos="160,170,290,195" text="Keyboard"/>
    </SelectPanel></VerticalLayout></Window>)";

// Every test works in panel-local pixels, which match the key ranges listed above kLayout only
// because this check holds.
class SelectPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpControlsTest();
    w.Open(320, 220);
    panel = w.Find<CSelectPanelUI>("device_key_light");
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < 4; ++i) keys[i] = w.Find<CDeviceKeyButtonUI>(QStringLiteral("key_%1").arg(i));
    // key_0 is expected at (100,50) relative to the panel's top left; if the layout moved it,
    // every drag point below would miss by that offset, so this fails early instead.
    ASSERT_EQ(keys[0]->GetPos().topLeft() - panel->GetPos().topLeft(), QPoint(100, 50));
  }
  void TearDown() override { w.DestroyWindow(); }

  // Presses at from, moves through each point in order, and releases at the last point, so through
  // must not be empty. Settle then lets queued work run before results are read.
  void Drag(QPoint from, std::initializer_list<QPoint> through) {
    QTest::mousePress(panel, Qt::LeftButton, {}, from);
    for (QPoint p : through) QTest::mouseMove(panel, p);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, *(through.end() - 1));
    TestWindow::Settle();
  }
  // Selection of key_0..key_3 in that order; the hidden key_3 is always the last entry.
  std::vector<bool> Selected() const {
    std::vector<bool> out;
    for (auto* k : keys) out.push_back(k->IsSelected());
    return out;
  }

  TestWindow w{QString::fromLatin1(kLayout)};
  CSelectPanelUI* panel = nullptr;
  CDeviceKeyButtonUI* keys[4] = {};
};

using Sel = std::vector<bool>;

TEST_F(SelectPanel, BandTouchingAKeyEdgeSelectsItAndDeselectsTheRest) {
  keys[1]->SetSelected(true);  // from an earlier selection
  // The band ends at (100,60): x 100 is key_0's first column and y 50..60 overlaps its rows, so
  // one column of contact is enough. key_1 starts at x 200 and key_2 at y 120, so both stay
  // outside, and key_1's earlier selection is cleared.
  Drag(QPoint(20, 20), {QPoint(60, 40), QPoint(100, 60)});  // x 100 is key_0's first column
  EXPECT_EQ(Selected(), (Sel{true, false, false, false}));
  // The rectangle runs from the press point to the last move point, with both corners inside it.
  EXPECT_EQ(panel->GetSelectionRect(), QRect(QPoint(20, 20), QPoint(100, 60)));
  EXPECT_EQ(w.recorder.Count("click_select_end", "device_key_light"), 1);
  EXPECT_FALSE(panel->IsPressed());
  EXPECT_FALSE(panel->IsSelecting());
}

TEST_F(SelectPanel, BandOnePixelShortSelectsNothing) {
  keys[0]->SetSelected(true);
  // Ending at x 99 stops one column before key_0, so its earlier selection is cleared, yet the end
  // event still fires once.
  Drag(QPoint(20, 20), {QPoint(99, 60)});
  EXPECT_EQ(Selected(), (Sel{false, false, false, false}));
  EXPECT_EQ(w.recorder.Count("click_select_end"), 1);
}

TEST_F(SelectPanel, BandDrawnUpwardsIsNormalised) {
  // From the bottom right up to key_1's bottom right corner pixel.
  Drag(QPoint(290, 190), {QPoint(260, 120), QPoint(239, 89)});
  // A band drawn from the bottom right comes back with (239,89) as its top left, and that single
  // corner pixel selects key_1.
  EXPECT_EQ(panel->GetSelectionRect(), QRect(QPoint(239, 89), QPoint(290, 190)));
  EXPECT_EQ(Selected(), (Sel{false, true, false, false}));
}

TEST_F(SelectPanel, BandOverSeveralKeysSelectsThemAllButHiddenOnes) {
  // The band covers key_3's rectangle (20..59 x 150..189), but a hidden key stays unselected;
  // GetKeyButtons still counts it, giving 4 against 3 selected.
  Drag(QPoint(10, 10), {QPoint(150, 100), QPoint(299, 199)});
  EXPECT_EQ(Selected(), (Sel{true, true, true, false}));
  EXPECT_EQ(panel->GetSelectedKeyButtons().size(), 3);
  EXPECT_EQ(panel->GetKeyButtons().size(), 4);
}

TEST_F(SelectPanel, PressAndReleaseWithoutMoveChangesNothing) {
  keys[1]->SetSelected(true);
  keys[2]->SetSelected(true);
  // A press and release at one point, with no move in between, starts no selection.
  QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(20, 20));
  TestWindow::Settle();
  EXPECT_EQ(Selected(), (Sel{false, true, true, false}));
  EXPECT_EQ(w.recorder.Count("click_select_end"), 0);
  EXPECT_FALSE(panel->IsPressed());
}

TEST_F(SelectPanel, BandShowsWhileDragging) {
  // A press only sets the pressed state; selecting starts with the first move.
  QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_TRUE(panel->IsPressed());
  EXPECT_FALSE(panel->IsSelecting());
  QTest::mouseMove(panel, QPoint(80, 70));
  EXPECT_TRUE(panel->IsSelecting());
  TestWindow::Settle();
  // The band's accent shows over the panel's background.
  const QImage shot = Shot(panel);
  // (50,45) lies inside the band (20..80 x 20..70) and must differ from the background by more
  // than 4. (150,45) lies outside the band and between key_0 (ends at x 139) and key_1 (starts at
  // x 200), so only the background shows there.
  EXPECT_FALSE(Near(shot.pixel(50, 45), 0xFF1E2228, 4)) << Hex(shot.pixel(50, 45)).toStdString();
  EXPECT_COLOR_NEAR(shot.pixel(150, 45), 0xFF1E2228);
  QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(80, 70));
  TestWindow::Settle();
  EXPECT_COLOR_NEAR(Shot(panel).pixel(50, 45), 0xFF1E2228);
}

TEST_F(SelectPanel, PressOnAKeyStartsNoBand) {
  // The coordinates are relative to key_0. The drag starts on a key rather than on the panel's
  // background, so no band is drawn and no event is raised.
  QTest::mousePress(keys[0], Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseMove(keys[0], QPoint(150, 100));
  QTest::mouseRelease(keys[0], Qt::LeftButton, {}, QPoint(150, 100));
  TestWindow::Settle();
  EXPECT_EQ(Selected(), (Sel{false, false, false, false}));
  EXPECT_EQ(w.recorder.Count("click_select_end"), 0);
}

TEST_F(SelectPanel, DisabledPanelSelectsNothing) {
  panel->SetEnabled(false);
  Drag(QPoint(20, 20), {QPoint(299, 199)});
  EXPECT_EQ(Selected(), (Sel{false, false, false, false}));
  EXPECT_EQ(w.recorder.Count("click_select_end"), 0);
}

}  // namespace
