// The record button's pulse: the fade sequence step by step (timer events
// delivered by hand), the real 50 ms timer with id 100, the fore image it
// builds, and stopping.

#include "controls/redio_macro_button_ui.h"

#include <gtest/gtest.h>

#include "controls_test_util.h"
#include "platform/dui/container.h"

using controls::CRedioMacroButtonUI;
using namespace talvo::test;

namespace {

class RedioMacroButton : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpControlsTest();
    w.Open(120, 60);
    btn = w.Find<CRedioMacroButtonUI>("macro_btn_stopredio");
    ASSERT_NE(btn, nullptr);
  }
  void TearDown() override { w.DestroyWindow(); }
  // One expiry of the pulse timer, as the paint manager delivers it.
  void Tick(dui::UINT id = CRedioMacroButtonUI::kPulseTimerId) {
    dui::TEventUI e;
    e.Type = dui::UIEVENT_TIMER;
    e.pSender = btn;
    e.wParam = id;
    btn->DoEvent(e);
  }

  TestWindow w{QStringLiteral(R"(<Window><HorizontalLayout bkcolor="#FF000000">
      <RedioMacroButton name="macro_btn_stopredio" width="40" height="40" redioimage="controls/record.svg"
          foreimage="controls/key_set.svg"/></HorizontalLayout></Window>)")};
  CRedioMacroButtonUI* btn = nullptr;
};

TEST_F(RedioMacroButton, FadesDownToEightyAndBackUpInStepsOfTwenty) {
  btn->StopPulse();  // the timer of the window must not step in between
  btn->StartPulse();
  w.pm().KillTimer(btn, CRedioMacroButtonUI::kPulseTimerId);
  ASSERT_EQ(btn->GetFade(), 255);
  const int expected[] = {235, 215, 195, 175, 155, 135, 115, 95, 80,                // down
                          100, 120, 140, 160, 180, 200, 220, 240, 255,             // up
                          235, 215, 195, 175, 155, 135, 115, 95, 80, 100};         // and again
  for (int fade : expected) {
    Tick();
    ASSERT_EQ(btn->GetFade(), fade);
    ASSERT_EQ(btn->GetForeImage(), QStringLiteral("res='controls/record.svg' fade='%1'").arg(fade));
  }
  // Timers of other ids are not the pulse.
  Tick(7);
  EXPECT_EQ(btn->GetFade(), 100);
  EXPECT_EQ(w.recorder.Count("timer", "macro_btn_stopredio"), 1);
}

TEST_F(RedioMacroButton, FadeShowsInThePicture) {
  btn->StartPulse();
  w.pm().KillTimer(btn, CRedioMacroButtonUI::kPulseTimerId);
  const QImage before = ShotOn(btn, Qt::black);
  const int back = qRed(before.pixel(1, 1));  // what the picture lies on
  const int full = qRed(before.pixel(20, 20));
  for (int i = 0; i < 9; ++i) Tick();
  ASSERT_EQ(btn->GetFade(), 80);
  const int faint = qRed(ShotOn(btn, Qt::black).pixel(20, 20));
  EXPECT_GT(full, 200);
  EXPECT_NEAR(faint, back + (full - back) * 80 / 255, 6);
}

TEST_F(RedioMacroButton, RunsOnTimerHundredEveryFiftyMilliseconds) {
  EXPECT_FALSE(w.pm().HasTimer(btn, CRedioMacroButtonUI::kPulseTimerId));
  btn->StartPulse();
  EXPECT_TRUE(btn->IsPulsing());
  EXPECT_TRUE(w.pm().HasTimer(btn, CRedioMacroButtonUI::kPulseTimerId));
  ASSERT_TRUE(WaitFor([&] { return btn->GetFade() <= 195; }));  // three expiries at least
  // The pulse's own timer raises no "timer" notification.
  EXPECT_EQ(w.recorder.Count("timer"), 0);
  // Starting again does not restart the fade.
  const int fade = btn->GetFade();
  btn->StartPulse();
  EXPECT_LE(btn->GetFade(), fade);
}

TEST_F(RedioMacroButton, StoppingEndsTheTimerAndRestoresTheForeImage) {
  btn->StartPulse();
  ASSERT_TRUE(WaitFor([&] { return btn->GetFade() < 255; }));
  btn->StopPulse();
  EXPECT_FALSE(btn->IsPulsing());
  EXPECT_FALSE(w.pm().HasTimer(btn, CRedioMacroButtonUI::kPulseTimerId));
  EXPECT_EQ(btn->GetForeImage(), "controls/key_set.svg");
  EXPECT_EQ(btn->GetFade(), 255);
  const QString fore = btn->GetForeImage();
  QTest::qWait(120);
  EXPECT_EQ(btn->GetForeImage(), fore);
  // A timer event arriving late does nothing.
  Tick();
  EXPECT_EQ(btn->GetForeImage(), fore);
}

TEST(RedioMacroButtonAlone, PulseStartedBeforeJoiningAWindowRunsOnceItJoins) {
  SetUpControlsTest();
  TestWindow w(QStringLiteral(R"(<Window><HorizontalLayout name="row"/></Window>)"));
  w.Open(100, 60);
  auto* btn = new CRedioMacroButtonUI();
  btn->SetRedioImage(QStringLiteral("controls/record.svg"));
  btn->StartPulse();
  w.Find<dui::CContainerUI>("row")->Add(btn);
  EXPECT_TRUE(w.pm().HasTimer(btn, CRedioMacroButtonUI::kPulseTimerId));
  ASSERT_TRUE(WaitFor([&] { return btn->GetFade() < 255; }));
  w.DestroyWindow();
}

}  // namespace
