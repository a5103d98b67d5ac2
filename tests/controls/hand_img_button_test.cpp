// Picture buttons with a delete badge: the badge rectangle (scaled by the
// DPI), the badge shown only while hovering with the badge allowed, a release
// on it raising "click_handdelete" instead of "click", "msenter" and
// "msleave", and pictures named by file.

#include "controls/hand_img_button_ui.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "controls_test_util.h"

using controls::CHandImgButtonUI;
using namespace talvo::test;

namespace {

// The plain "elsewhere" control sits beside the button, so moving the pointer onto it takes the
// pointer off the button and should raise "msleave". The bkcolor here is the same value as kBack.
const char* kLayout = R"(<Window><HorizontalLayout>
    <HandImgButton name="pic" width="100" height="80" bkcolor="#FF101010"
        deletenormalimage="controls/delete_normal.svg" deletehotimage="controls/delete_hot.svg"/>
    <Control name="elsewhere" width="100" height="80"/>
  </HorizontalLayout></Window>)";

// At 96 DPI the badge rectangle is (70, 51, 20, 20), which covers x 70..89 and y 51..70. So (74,
// 61) lies inside it, and (10, 10) is on the button but well outside the badge.
constexpr QPoint kOnBadge(74, 61);   // inside the badge's circle, off its cross
constexpr QPoint kAwayFromBadge(10, 10);
// kBack matches the layout's bkcolor; the other two are the colours expected at kOnBadge when the
// normal or the hot badge picture is drawn.
constexpr QRgb kBack = 0xFF101010;
constexpr QRgb kBadgeNormal = 0xFF3A404B;
constexpr QRgb kBadgeHot = 0xFFE4572E;

class HandImgButton : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpControlsTest();
    w.Open(240, 180);
    pic = w.Find<CHandImgButtonUI>("pic");
    ASSERT_NE(pic, nullptr);
  }
  void TearDown() override { w.DestroyWindow(); }
  // Settling after the move lets the hover state and the queued notifications be processed before
  // a test reads pixels or counts.
  void Hover(QPoint p) {
    QTest::mouseMove(pic, p);
    TestWindow::Settle();
  }

  TestWindow w{QString::fromLatin1(kLayout)};
  CHandImgButtonUI* pic = nullptr;
};

TEST_F(HandImgButton, BadgeRectangleScalesWithTheDpi) {
  // In the 100x80 button the badge is 20x20 and ends at x 90 and y 71, i.e. 10 in from the right
  // and 9 up from the bottom.
  EXPECT_EQ(pic->GetBadgeRect(), QRect(70, 51, 20, 20));
  // Doubling the DPI doubles every number: the button becomes 200x160 and the badge (140, 102, 40,
  // 40).
  w.pm().SetDPI(192);
  TestWindow::Settle();
  ASSERT_EQ(pic->size(), QSize(200, 160));
  EXPECT_EQ(pic->GetBadgeRect(), QRect(140, 102, 40, 40));
}

TEST_F(HandImgButton, BadgeShowsOnHoverWhenAllowedAndTurnsHotOverItself) {
  pic->AllowDeleteBadge(true);
  // The badge is allowed but nothing hovers yet, so the badge point still shows the background.
  EXPECT_COLOR_NEAR(Shot(pic).pixel(kOnBadge), kBack);  // not hovered: no badge
  Hover(kAwayFromBadge);
  EXPECT_EQ(w.recorder.Count("msenter", "pic"), 1);
  EXPECT_COLOR_NEAR(Shot(pic).pixel(kOnBadge), kBadgeNormal);
  EXPECT_EQ(pic->GetCurrentBadgeImage(), "controls/delete_normal.svg");
  // Moving from elsewhere on the button onto the badge itself swaps the normal picture for the hot
  // one.
  Hover(kOnBadge);
  EXPECT_COLOR_NEAR(Shot(pic).pixel(kOnBadge), kBadgeHot);
  EXPECT_EQ(pic->GetCurrentBadgeImage(), "controls/delete_hot.svg");
  QTest::mouseMove(w.Find("elsewhere"), QPoint(50, 40));
  TestWindow::Settle();
  EXPECT_EQ(w.recorder.Count("msleave", "pic"), 1);
  EXPECT_COLOR_NEAR(Shot(pic).pixel(kOnBadge), kBack);
}

TEST_F(HandImgButton, ReleaseOnTheBadgeDeletesInsteadOfClicking) {
  pic->AllowDeleteBadge(true);
  Hover(kOnBadge);
  // The press and the release both land on the badge, so the release is taken as a delete and no
  // ordinary click is raised.
  QTest::mouseClick(pic, Qt::LeftButton, {}, kOnBadge);
  TestWindow::Settle();
  EXPECT_EQ(w.recorder.Count("click_handdelete", "pic"), 1);
  EXPECT_EQ(w.recorder.Count("click", "pic"), 0);
  // The same click away from the badge is an ordinary "click", and the delete count stays at one.
  QTest::mouseClick(pic, Qt::LeftButton, {}, kAwayFromBadge);
  TestWindow::Settle();
  EXPECT_EQ(w.recorder.Count("click", "pic"), 1);
  EXPECT_EQ(w.recorder.Count("click_handdelete", "pic"), 1);
}

TEST_F(HandImgButton, NoDeleteFlagHidesTheBadgeAndMakesItAPlainClick) {
  ASSERT_FALSE(pic->IsDeleteBadgeAllowed());  // the flag is set until allowed
  Hover(kOnBadge);
  EXPECT_COLOR_NEAR(Shot(pic).pixel(kOnBadge), kBack);
  QTest::mouseClick(pic, Qt::LeftButton, {}, kOnBadge);
  TestWindow::Settle();
  EXPECT_EQ(w.recorder.Count("click", "pic"), 1);
  // Count without a sender name counts the type over all senders.
  EXPECT_EQ(w.recorder.Count("click_handdelete"), 0);
  // Allowed, then forbidden again.
  pic->AllowDeleteBadge(true);
  // Forbidding the badge after allowing it makes a click on the badge plain again, so the click
  // count reaches 2.
  pic->AllowDeleteBadge(false);
  QTest::mouseClick(pic, Qt::LeftButton, {}, kOnBadge);
  TestWindow::Settle();
  EXPECT_EQ(w.recorder.Count("click", "pic"), 2);
  EXPECT_EQ(w.recorder.Count("click_handdelete"), 0);
}

TEST_F(HandImgButton, DisabledButtonRaisesNothing) {
  pic->AllowDeleteBadge(true);
  pic->SetEnabled(false);
  Hover(kOnBadge);
  QTest::mouseClick(pic, Qt::LeftButton, {}, kOnBadge);
  TestWindow::Settle();
  // The regular expression matches whole type names only; on failure the message lists every type
  // that was raised.
  EXPECT_TRUE(w.recorder.Types().filter(QRegularExpression("^(msenter|click|click_handdelete)$")).isEmpty())
      << w.recorder.Types().join(',').toStdString();
}

TEST_F(HandImgButton, PictureNamedByAFileIsDrawnEvenWithAnEqualsSign) {
  // The hand image lies over the button's background.
  pic->SetHandImage(QStringLiteral("controls/record.svg"));
  // The record picture covers the button's centre, where it shows the same colour as the hot
  // badge.
  EXPECT_COLOR_NEAR(Shot(pic).pixel(50, 40), kBadgeHot);
  const QString dir = QString::fromStdString(MakeTempDir().string());
  // The "=" in the file name must not make the string be read as a key='value' description.
  const QString file = dir + QStringLiteral("/my=picture.svg");
  ASSERT_TRUE(QFile::copy(SkinDir() + QStringLiteral("/controls/delete_normal.svg"), file));
  pic->SetHandImage(file);
  EXPECT_COLOR_NEAR(Shot(pic).pixel(20, 40), kBadgeNormal);
  // A description still works.
  pic->SetHandImage(QStringLiteral("file='controls/record.svg' dest='0,0,50,40'"));
  EXPECT_COLOR_NEAR(Shot(pic).pixel(25, 20), kBadgeHot);
  EXPECT_COLOR_NEAR(Shot(pic).pixel(75, 60), kBack);
}

}  // namespace
