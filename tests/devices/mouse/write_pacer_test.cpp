// The pacing of a dragged slider's writes, on a clock of the test's own.

#include "devices/mouse/write_pacer.h"

#include <gtest/gtest.h>

using mouse::WritePacer;
using D = WritePacer::Decision;

TEST(WritePacer, AtMostOneWritePerIntervalAndTheLastValueAlwaysGoesOut) {
  WritePacer p(50);
  uint32_t delay = 0;
  EXPECT_EQ(p.Request(1000, &delay), D::kNow);
  // Within the interval: one write is armed for the end of it.
  EXPECT_EQ(p.Request(1010, &delay), D::kLater);
  EXPECT_EQ(delay, 40u);
  EXPECT_EQ(p.Request(1020, &delay), D::kPending);
  EXPECT_EQ(p.Request(1049, &delay), D::kPending);
  // The armed write carries what came last.
  EXPECT_TRUE(p.Due(1050));
  EXPECT_FALSE(p.Due(1051));  // nothing more was asked for
  EXPECT_EQ(p.Request(1060, &delay), D::kLater);
  EXPECT_EQ(delay, 40u);
  // The release writes at once; the armed write is dropped.
  p.Flush(1070);
  EXPECT_FALSE(p.HasPending());
  EXPECT_FALSE(p.Due(1100));
  // After a quiet interval a move is written at once again.
  EXPECT_EQ(p.Request(1120, &delay), D::kNow);
  EXPECT_EQ(p.Request(1170, &delay), D::kNow);
}
