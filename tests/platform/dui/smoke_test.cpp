/*
 * Checks that a button topping a vertical layout spans the full 300-unit width at its set height
 * of 30, and that one left click raises exactly one "click" notification.
 */
#include <gtest/gtest.h>

#include "dui_test_util.h"
#include "platform/dui/button.h"

using namespace dui;
using talvo::test::TestWindow;

TEST(Smoke, ClickRaisesClick) {
  TestWindow w(QStringLiteral(R"(<Window size="300,200"><VerticalLayout name="root">
      <Button name="b1" height="30" text="One"/><Control/></VerticalLayout></Window>)"));
  w.Open();
  auto* b = w.Find<CButtonUI>("b1");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetPos(), QRect(0, 0, 300, 30));
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(w.recorder.Count("click", "b1"), 1);
  w.DestroyWindow();
}
