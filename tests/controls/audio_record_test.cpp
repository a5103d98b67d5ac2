// The level graph: levels from the companion program are cut to 500 and
// clamped to 0-8192; bar i is one black pixel column at x = 2i, rising from
// the bottom by level / 8192 of the height.

#include "controls/audio_record_ui.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls_test_util.h"

using controls::CAudioRecordUI;
using namespace talvo::test;

namespace {

TEST(AudioRecord, KeepsAtMostFiveHundredLevelsInRange) {
  CAudioRecordUI graph;
  std::vector<int> levels(600, 100);
  levels[0] = -5;
  levels[1] = 9000;
  levels[499] = 8192;
  graph.SetLevels(levels);
  ASSERT_EQ(graph.GetLevels().size(), 500u);
  EXPECT_EQ(graph.GetLevels()[0], 0);
  EXPECT_EQ(graph.GetLevels()[1], 8192);
  EXPECT_EQ(graph.GetLevels()[2], 100);
  EXPECT_EQ(graph.GetLevels()[499], 8192);
  graph.SetLevels({});
  EXPECT_TRUE(graph.GetLevels().empty());
}

TEST(AudioRecord, DrawsOneColumnPerLevelFromTheBottom) {
  SetUpControlsTest();
  TestWindow w(QStringLiteral(R"(<Window><VerticalLayout>
      <AudioRecord name="levels" width="100" height="50" bkcolor="#FFFFFFFF"/></VerticalLayout></Window>)"));
  w.Open(120, 70);
  auto* graph = w.Find<CAudioRecordUI>("levels");
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->GetClass(), "AudioRecord");
  const std::vector<int> levels = {8192, 4096, 0, 2048, 8192};
  graph->SetLevels(levels);
  const QImage img = Shot(graph);
  const QRgb black = 0xFF000000, white = 0xFFFFFFFF;
  // Column 0: the full height.
  EXPECT_EQ(img.pixel(0, 0), black);
  EXPECT_EQ(img.pixel(0, 49), black);
  // Column 2: half: rows 25-49.
  EXPECT_EQ(img.pixel(2, 24), white);
  EXPECT_EQ(img.pixel(2, 25), black);
  EXPECT_EQ(img.pixel(2, 49), black);
  // Column 4: level 0 draws nothing.
  EXPECT_EQ(img.pixel(4, 49), white);
  // Column 6: a quarter: rows 38-49 (50 * 2048 / 8192 = 12 rows).
  EXPECT_EQ(img.pixel(6, 37), white);
  EXPECT_EQ(img.pixel(6, 38), black);
  // Odd columns and columns past the last level stay background.
  for (int x : {1, 3, 5, 7, 9, 10, 50, 99}) EXPECT_EQ(img.pixel(x, 49), white) << x;
  EXPECT_EQ(img.pixel(8, 0), black);
  w.DestroyWindow();
}

TEST(AudioRecord, BarsStopAtTheRightEdge) {
  SetUpControlsTest();
  TestWindow w(QStringLiteral(R"(<Window><HorizontalLayout>
      <AudioRecord name="levels" width="21" height="10" bkcolor="#FFFFFFFF"/>
      <Control name="right" width="40" bkcolor="#FFFFFFFF"/></HorizontalLayout></Window>)"));
  w.Open(80, 20);
  auto* graph = w.Find<CAudioRecordUI>("levels");
  graph->SetLevels(std::vector<int>(500, 8192));
  TestWindow::Settle();
  const QImage img = Shot(graph);
  EXPECT_EQ(img.pixel(20, 5), 0xFF000000u);  // bar 10 at x 20 is inside
  EXPECT_EQ(img.pixel(19, 5), 0xFFFFFFFFu);
  // The row as a whole: nothing of the graph beyond its own 21 columns.
  const QImage row = Shot(w.Find("right")->parentWidget());
  EXPECT_EQ(row.pixel(22, 5), 0xFFFFFFFFu);
  w.DestroyWindow();
}

}  // namespace
