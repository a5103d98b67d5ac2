// The circular progress on rendered pixels: at the minimum only the
// background ring shows, at the maximum the whole ring is in the fore
// colour, in between the fore colour runs clockwise from the bottom; the
// centre stays white.

#include "controls/circle_progress_ui.h"

#include <gtest/gtest.h>

#include "controls_test_util.h"

using controls::CCircleProgressUI;
using namespace talvo::test;

namespace {
constexpr QRgb kBack = 0xFF2040C0;
constexpr QRgb kFore = 0xFF30C040;
constexpr QRgb kWhite = 0xFFFFFFFF;

// Points in the 10-unit ring of an 80 x 80 control, away from slice edges.
const QPoint kTop(40, 4), kBottom(40, 75), kLeft(4, 40), kRight(75, 40);
const QPoint kBottomLeft(15, 65), kBottomRight(65, 65), kTopLeft(15, 15), kTopRight(65, 15);
const QPoint kCentre(40, 40);

struct Case {
  int min, max, value;
  // Expected colour at kBottomLeft, kTopLeft, kTopRight, kBottomRight.
  QRgb bottomLeft, topLeft, topRight, bottomRight;
};

class CircleProgress : public ::testing::TestWithParam<Case> {};

TEST_P(CircleProgress, FillsTheRingClockwiseFromTheBottom) {
  SetUpControlsTest();
  const Case c = GetParam();
  TestWindow w(QStringLiteral(R"(<Window><VerticalLayout>
      <CircleProgress name="cp" width="80" height="80" bkcolor="#FF2040C0" forecolor="#FF30C040"/>
      </VerticalLayout></Window>)"));
  w.Open(120, 120);
  auto* cp = w.Find<CCircleProgressUI>("cp");
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->GetClass(), "CircleProgress");
  cp->SetMinValue(c.min);
  cp->SetMaxValue(c.max);
  cp->SetValue(c.value);
  const QImage img = Shot(cp);
  ASSERT_EQ(img.size(), QSize(80, 80));
  EXPECT_COLOR_NEAR(img.pixel(kBottomLeft), c.bottomLeft);
  EXPECT_COLOR_NEAR(img.pixel(kTopLeft), c.topLeft);
  EXPECT_COLOR_NEAR(img.pixel(kTopRight), c.topRight);
  EXPECT_COLOR_NEAR(img.pixel(kBottomRight), c.bottomRight);
  EXPECT_COLOR_NEAR(img.pixel(kCentre), kWhite);
  EXPECT_COLOR_NEAR(img.pixel(QPoint(40, 28)), kWhite);  // just inside the ring
  w.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(
    Values, CircleProgress,
    ::testing::Values(Case{0, 100, 0, kBack, kBack, kBack, kBack},        // only the background ring
                      Case{0, 100, 100, kFore, kFore, kFore, kFore},      // the whole ring
                      Case{0, 100, 25, kFore, kBack, kBack, kBack},       // bottom to left: clockwise
                      Case{0, 100, 50, kFore, kFore, kBack, kBack},
                      Case{0, 100, 75, kFore, kFore, kFore, kBack},
                      Case{100, 200, 100, kBack, kBack, kBack, kBack},    // a range that does not start at 0
                      Case{100, 200, 200, kFore, kFore, kFore, kFore},
                      Case{100, 200, 150, kFore, kFore, kBack, kBack},
                      Case{5, 5, 5, kBack, kBack, kBack, kBack}));        // empty range: nothing to fill

TEST(CircleProgress, RingEdgesAtMinimumAndMaximum) {
  SetUpControlsTest();
  TestWindow w(QStringLiteral(R"(<Window><VerticalLayout>
      <CircleProgress name="cp" width="80" height="80" bkcolor="#FF2040C0" forecolor="#FF30C040" max="10"/>
      </VerticalLayout></Window>)"));
  w.Open(120, 120);
  auto* cp = w.Find<CCircleProgressUI>("cp");
  for (const QPoint p : {kTop, kBottom, kLeft, kRight}) EXPECT_COLOR_NEAR(Shot(cp).pixel(p), kBack);
  cp->SetValue(10);
  for (const QPoint p : {kTop, kBottom, kLeft, kRight}) EXPECT_COLOR_NEAR(Shot(cp).pixel(p), kFore);
  // Corners lie outside the circle: nothing of the ring there.
  EXPECT_FALSE(Near(Shot(cp).pixel(1, 1), kFore));
  w.DestroyWindow();
}

}  // namespace
