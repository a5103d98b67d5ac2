// The preview clock: one pass is 16 ms, thresholds count passes, and the
// pacer says when a step is due on a clock the test drives by hand.

#include <gtest/gtest.h>

#include "devices/effects/preview_clock.h"

namespace effects {
namespace {

TEST(PreviewClock, OnePassIsSixteenMilliseconds) {
  EXPECT_EQ(kPreviewTickMs, 16u);
  EXPECT_EQ(StepIntervalMs(8), 128u);
  EXPECT_EQ(StepIntervalMs(1), 16u);
  EXPECT_EQ(StepIntervalMs(0), 16u);  // threshold 0 steps on every pass
  EXPECT_EQ(StepIntervalMs(16), 256u);
}

TEST(PreviewPacer, StepsEveryThresholdPasses) {
  PreviewPacer pacer(1000);
  EXPECT_EQ(pacer.MsUntilStep(1000, 8), 128u);
  int steps = 0;
  uint64_t firstStep = 0;
  for (uint64_t t = 1000; t <= 1000 + 128 * 3; ++t) {
    if (pacer.StepDue(t, 8)) {
      if (steps == 0) firstStep = t;
      ++steps;
    }
  }
  EXPECT_EQ(firstStep, 1128u);
  EXPECT_EQ(steps, 3);
}

TEST(PreviewPacer, SleepsUntilTheNextStepAndKeepsThePhaseWhenWokenLate) {
  PreviewPacer pacer(0);
  EXPECT_FALSE(pacer.StepDue(127, 8));
  EXPECT_EQ(pacer.MsUntilStep(127, 8), 1u);
  EXPECT_TRUE(pacer.StepDue(130, 8));  // 2 ms late
  EXPECT_EQ(pacer.MsUntilStep(130, 8), 126u);  // due at 256, not at 258
  EXPECT_FALSE(pacer.StepDue(255, 8));
  EXPECT_TRUE(pacer.StepDue(256, 8));
}

TEST(PreviewPacer, ALongStallGivesOneStepNotABurst) {
  PreviewPacer pacer(0);
  EXPECT_TRUE(pacer.StepDue(60000, 4));
  EXPECT_FALSE(pacer.StepDue(60000, 4));
  EXPECT_FALSE(pacer.StepDue(60063, 4));
  EXPECT_TRUE(pacer.StepDue(60064, 4));
}

TEST(PreviewPacer, RestartCountsFromNow) {
  PreviewPacer pacer(0);
  EXPECT_FALSE(pacer.StepDue(100, 8));
  EXPECT_EQ(pacer.Passes(), 6u);
  pacer.Restart(5000);
  EXPECT_EQ(pacer.Passes(), 0u);
  EXPECT_EQ(pacer.MsUntilStep(5000, 2), 32u);
  EXPECT_FALSE(pacer.StepDue(5031, 2));
  EXPECT_TRUE(pacer.StepDue(5032, 2));
}

TEST(PreviewPacer, AClockThatGoesBackDoesNotCount) {
  PreviewPacer pacer(1000);
  EXPECT_FALSE(pacer.StepDue(500, 1));
  EXPECT_EQ(pacer.MsUntilStep(500, 1), 516u);
  EXPECT_TRUE(pacer.StepDue(1016, 1));
}

}  // namespace
}  // namespace effects
