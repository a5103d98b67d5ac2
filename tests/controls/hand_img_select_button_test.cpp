// Panning a picture larger than its button by dragging: the visible source
// rectangle moves against the pointer, stays at 0 when dragged past the
// picture's origin and never runs past its right or bottom edge; a picture
// that fits shows whole; the "cursor" names; "msenter" and "msleave".

#include "controls/hand_img_select_button_ui.h"

#include <gtest/gtest.h>

#include "controls_test_util.h"

using controls::CHandImgSelectButtonUI;
using namespace talvo::test;

namespace {

// The 400x300 panorama is larger than the 100x80 button in both directions, so only a window of it
// can show.
class HandImgSelect : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpControlsTest();
    // The picture is named by an absolute path, which then appears verbatim in the fore image
    // string.
    picture = ControlsFixtureDir() + QStringLiteral("/panorama.svg");
    w.Open(260, 200);
    btn = w.Find<CHandImgSelectButtonUI>("pan");
    ASSERT_NE(btn, nullptr);
    btn->SetHandImage(picture);
    TestWindow::Settle();
  }
  void TearDown() override { w.DestroyWindow(); }
  // Press at from, move by each step in turn, release.
  void Drag(QPoint from, std::initializer_list<QPoint> steps) {
    QTest::mousePress(btn, Qt::LeftButton, {}, from);
    QPoint at = from;
    for (QPoint s : steps) {
      at += s;
      QTest::mouseMove(btn, at);
    }
    QTest::mouseRelease(btn, Qt::LeftButton, {}, at);
    TestWindow::Settle();
  }

  // The "elsewhere" control gives the pointer somewhere to go for "msleave".
  TestWindow w{QStringLiteral(R"(<Window><HorizontalLayout>
      <HandImgSelectButton name="pan" width="100" height="80" cursor="hand"/>
      <Control name="elsewhere"/></HorizontalLayout></Window>)")};
  CHandImgSelectButtonUI* btn = nullptr;
  QString picture;
};

TEST_F(HandImgSelect, LargePictureShowsAWindowOfTheButtonsSize) {
  EXPECT_EQ(btn->GetHandImageSize(), QSize(400, 300));
  EXPECT_EQ(btn->GetSourceRect(), QRect(0, 0, 100, 80));
  // The source attribute is left,top,right,bottom rather than a width and height: 150,0,250,80
  // below is the rectangle (150, 0, 100, 80).
  EXPECT_EQ(btn->GetForeImage(), QStringLiteral("file='%1' source='0,0,100,80'").arg(picture));
  const QImage shot = Shot(btn);
  EXPECT_COLOR_NEAR(shot.pixel(10, 40), 0xFFFF0000);
  // Both ends show the same colour, which would not hold if the whole 400-wide picture were
  // squeezed into 100 pixels.
  EXPECT_COLOR_NEAR(shot.pixel(90, 40), 0xFFFF0000);  // drawn 1:1, not squeezed
}

TEST_F(HandImgSelect, DraggingPastTheOriginKeepsOffsetZero) {
  // The pointer moves +60 in x and +10 in y, which would push the offset negative; it is held at 0
  // instead.
  Drag(QPoint(20, 20), {QPoint(30, 0), QPoint(30, 10)});  // the picture pulled right and down
  EXPECT_EQ(btn->GetSourceRect().topLeft(), QPoint(0, 0));
  EXPECT_FALSE(btn->IsDragging());
}

TEST_F(HandImgSelect, SourceMovesAgainstThePointer) {
  // Moving the pointer 150 left shifts the source 150 right, to x 150; 150 + 100 = 250 is still
  // within the 400-wide picture.
  Drag(QPoint(90, 40), {QPoint(-50, 0), QPoint(-100, 0)});
  EXPECT_EQ(btn->GetSourceRect(), QRect(150, 0, 100, 80));
  EXPECT_EQ(btn->GetForeImage(), QStringLiteral("file='%1' source='150,0,250,80'").arg(picture));
  const QImage shot = Shot(btn);
  EXPECT_COLOR_NEAR(shot.pixel(25, 40), 0xFF00FF00);
  EXPECT_COLOR_NEAR(shot.pixel(75, 40), 0xFF0000FF);
  // Back to the right by 40: the window moves left by 40.
  Drag(QPoint(10, 40), {QPoint(40, 0)});
  EXPECT_EQ(btn->GetSourceRect().topLeft(), QPoint(110, 0));
}

TEST_F(HandImgSelect, NeverPastTheRightOrBottomEdge) {
  // The offsets are clamped to 400 - 100 = 300 and 300 - 80 = 220.
  Drag(QPoint(90, 70), {QPoint(-400, -300), QPoint(-600, -600)});
  EXPECT_EQ(btn->GetSourceRect(), QRect(300, 220, 100, 80));
  const QImage shot = Shot(btn);
  // The white column in the darker lower third.
  EXPECT_COLOR_NEAR(shot.pixel(50, 10), 0xFF808080);
  EXPECT_COLOR_NEAR(shot.pixel(50, 70), 0xFF808080);
  // Dragging down by 300 would take y from 220 to -80, so it stops at 0.
  Drag(QPoint(50, 40), {QPoint(0, 300)});
  EXPECT_COLOR_NEAR(Shot(btn).pixel(50, 40), 0xFFFFFFFF);
}

TEST_F(HandImgSelect, MovesAfterTheReleaseDoNotPan) {
  // The drag moves the pointer 20 left, shifting the source to x 20.
  Drag(QPoint(90, 40), {QPoint(-20, 0)});
  ASSERT_EQ(btn->GetSourceRect().topLeft(), QPoint(20, 0));
  QTest::mouseMove(btn, QPoint(10, 10));
  QTest::mouseMove(btn, QPoint(60, 10));
  EXPECT_EQ(btn->GetSourceRect().topLeft(), QPoint(20, 0));
}

// The source stays 100x80 in picture units even though the button is 200x160 on screen. A
// 100-pixel pointer move is 50 layout units.
TEST_F(HandImgSelect, PointerMovesCountInLayoutUnits) {
  w.pm().SetDPI(192);
  TestWindow::Settle();
  ASSERT_EQ(btn->size(), QSize(200, 160));
  EXPECT_EQ(btn->GetSourceRect(), QRect(0, 0, 100, 80));
  Drag(QPoint(180, 80), {QPoint(-100, 0)});
  EXPECT_EQ(btn->GetSourceRect().topLeft(), QPoint(50, 0));
}

// A 32x32 picture fits in the button, so the source is the whole picture and the fore image has no
// source part, even after dragging.
TEST_F(HandImgSelect, PictureThatFitsShowsWhole) {
  btn->SetHandImage(QStringLiteral("controls/record.svg"));
  EXPECT_EQ(btn->GetHandImageSize(), QSize(32, 32));
  EXPECT_EQ(btn->GetSourceRect(), QRect(0, 0, 32, 32));
  EXPECT_EQ(btn->GetForeImage(), QStringLiteral("file='controls/record.svg'"));
  Drag(QPoint(50, 40), {QPoint(-30, -20)});
  EXPECT_EQ(btn->GetForeImage(), QStringLiteral("file='controls/record.svg'"));
}

TEST_F(HandImgSelect, EnterAndLeaveAreNotified) {
  QTest::mouseMove(btn, QPoint(50, 40));
  TestWindow::Settle();
  EXPECT_EQ(w.recorder.Count("msenter", "pan"), 1);
  QTest::mouseMove(w.Find("elsewhere"), QPoint(20, 20));
  TestWindow::Settle();
  EXPECT_EQ(w.recorder.Count("msleave", "pan"), 1);
}

TEST(HandImgSelectCursor, NamesSelectTheSystemPointers) {
  struct Row {
    const char* name;
    Qt::CursorShape shape;
  };
  // Both "icon" and "arrow" give the arrow, and both "size" and "sizeall" give SizeAll.
  for (const Row& r : {Row{"arrow", Qt::ArrowCursor}, Row{"ibeam", Qt::IBeamCursor}, Row{"wait", Qt::WaitCursor},
                       Row{"cross", Qt::CrossCursor}, Row{"uparrow", Qt::UpArrowCursor}, Row{"size", Qt::SizeAllCursor},
                       Row{"icon", Qt::ArrowCursor}, Row{"sizenwse", Qt::SizeFDiagCursor},
                       Row{"sizenesw", Qt::SizeBDiagCursor}, Row{"sizewe", Qt::SizeHorCursor},
                       Row{"sizens", Qt::SizeVerCursor}, Row{"sizeall", Qt::SizeAllCursor},
                       Row{"no", Qt::ForbiddenCursor}, Row{"hand", Qt::PointingHandCursor}}) {
    // A fresh button for each row keeps one name's shape from carrying into the next check.
    CHandImgSelectButtonUI b;
    EXPECT_TRUE(b.SetAttribute("cursor", r.name)) << r.name;
    EXPECT_EQ(b.cursor().shape(), r.shape) << r.name;
  }
  CHandImgSelectButtonUI b;
  // An unknown name is rejected.
  EXPECT_FALSE(b.SetAttribute("cursor", "pointy"));
}

}  // namespace
