// The chart: slices clockwise from twelve o'clock in proportion to the
// values, bars in proportion to the largest value, pictures for bars, and
// its layout attributes.

#include "controls/chart_view_ui.h"

#include <gtest/gtest.h>

#include <cmath>

#include "controls_test_util.h"

using controls::CChartViewUI;
using namespace talvo::test;

namespace {

// kBack matches the chart's bkcolor in the markup, so pixels outside the pie are compared against
// it.
constexpr QRgb kBack = 0xFF101010;
constexpr dui::ARGB kRed = 0xFFD02020, kBlue = 0xFF2040D0, kGreen = 0xFF20B040;

// Each test gets a fresh 100 x 100 chart in its own window; the ASSERT in SetUp ends the test
// early if the control is not found.
class Chart : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpControlsTest();
    w.Open(200, 140);
    chart = w.Find<CChartViewUI>("chart");
    ASSERT_NE(chart, nullptr);
  }
  void TearDown() override { w.DestroyWindow(); }

  TestWindow w{QStringLiteral(R"(<Window><VerticalLayout>
      <ChartView name="chart" width="100" height="100" bkcolor="#FF101010"/></VerticalLayout></Window>)")};
  CChartViewUI* chart = nullptr;
};

TEST_F(Chart, PieSlicesRunClockwiseFromTwelve) {
  chart->AddItem("a", 1, kRed);
  chart->AddItem("b", 1, kBlue);
  // The pie is inset by 6 on each side: 100 - 2 * 6 = 88. With two equal slices the first covers
  // the right half and the second the left.
  EXPECT_EQ(chart->PieRect(), QRectF(6, 6, 88, 88));
  QImage img = Shot(chart);
  EXPECT_COLOR_NEAR(img.pixel(75, 50), kRed);
  EXPECT_COLOR_NEAR(img.pixel(25, 50), kBlue);

  chart->RemoveAllItems();
  chart->AddItem("a", 1, kRed);
  chart->AddItem("b", 1, kBlue);
  // Values 1, 1 and 2 share a total of 4: red runs from twelve to three, blue from three to six,
  // and green takes the whole left half.
  chart->AddItem("c", 2, kGreen);
  img = Shot(chart);
  EXPECT_COLOR_NEAR(img.pixel(70, 30), kRed);
  EXPECT_COLOR_NEAR(img.pixel(70, 70), kBlue);
  EXPECT_COLOR_NEAR(img.pixel(30, 50), kGreen);
  EXPECT_COLOR_NEAR(img.pixel(2, 2), kBack);
}

// Negative and NaN values add no slice, so the single positive item fills the disc at all four
// test points.
TEST_F(Chart, ValuesThatAreNotPositiveTakeNoRoom) {
  chart->AddItem("a", 3, kRed);
  chart->AddItem("b", -4, kBlue);
  chart->AddItem("c", std::nan(""), kGreen);
  const QImage img = Shot(chart);
  for (QPoint p : {QPoint(75, 50), QPoint(25, 50), QPoint(50, 20), QPoint(50, 80)}) EXPECT_COLOR_NEAR(img.pixel(p), kRed);
}

// With no items the disc is still drawn in a colour apart from the background, and a zero item
// changes nothing.
TEST_F(Chart, EmptyPieIsAPlainDisc) {
  const QRgb centre = Shot(chart).pixel(50, 50);
  EXPECT_FALSE(Near(centre, kBack, 10));
  chart->AddItem("zero", 0, kRed);
  EXPECT_COLOR_NEAR(Shot(chart).pixel(50, 50), centre);
}

// Heights scale against the largest value: 40 takes the full 88, 20 gets 44 and 10 gets 22. Bars
// share a bottom and run left to right without touching; an index past the last item gives an
// empty rectangle.
TEST_F(Chart, BarsGrowWithTheirValues) {
  ASSERT_TRUE(chart->SetAttribute("view", "histpgram"));
  chart->AddItem("a", 10, kRed);
  chart->AddItem("b", 20, kBlue);
  chart->AddItem("c", 40, kGreen);
  const QRect b0 = chart->BarRect(0), b1 = chart->BarRect(1), b2 = chart->BarRect(2);
  EXPECT_EQ(b2.height(), 88);  // the content height
  EXPECT_EQ(b1.height(), 44);
  EXPECT_EQ(b0.height(), 22);
  EXPECT_EQ(b0.bottom(), b2.bottom());
  EXPECT_LT(b0.right(), b1.left());
  EXPECT_LT(b1.right(), b2.left());
  const QImage img = Shot(chart);
  EXPECT_COLOR_NEAR(img.pixel(b2.center()), kGreen);
  EXPECT_COLOR_NEAR(img.pixel(b0.center()), kRed);
  EXPECT_COLOR_NEAR(img.pixel(b0.center().x(), b0.top() - 5), kBack);
  EXPECT_TRUE(chart->BarRect(3).isEmpty());
}

// The pillar width replaces the bar's own width, and the picture covers the bar, so its centre is
// not the item colour.
TEST_F(Chart, PillarPictureAndWidth) {
  ASSERT_TRUE(chart->SetAttribute("view", "histpgram"));
  ASSERT_TRUE(chart->SetAttribute("pillarimage", "controls/chart_pillar.svg"));
  ASSERT_TRUE(chart->SetAttribute("pillarimagewidth", "12"));
  chart->AddItem("a", 5, kRed);
  chart->AddItem("b", 5, kBlue);
  const QRect b0 = chart->BarRect(0);
  EXPECT_EQ(b0.width(), 12);
  const QRgb mid = Shot(chart).pixel(b0.center());
  EXPECT_FALSE(Near(mid, kRed, 30)) << Hex(mid).toStdString();
  EXPECT_GT(qGreen(mid), qRed(mid));  // the pillar's own teal
}

// Parsed without a window: SetAttribute returns false for an unknown name, an unknown view value,
// a negative height or a width that is not a number.
TEST(ChartAttributes, ReadAndRefused) {
  CChartViewUI chart;
  EXPECT_EQ(chart.GetView(), CChartViewUI::View::Pie);
  EXPECT_TRUE(chart.SetAttribute("view", "histpgram"));
  EXPECT_EQ(chart.GetView(), CChartViewUI::View::Histogram);
  EXPECT_TRUE(chart.SetAttribute("view", "pie"));
  EXPECT_EQ(chart.GetView(), CChartViewUI::View::Pie);
  EXPECT_FALSE(chart.SetAttribute("view", "donut"));
  EXPECT_TRUE(chart.SetAttribute("shadowimageheight", "14"));
  EXPECT_EQ(chart.GetShadowImageHeight(), 14);
  EXPECT_FALSE(chart.SetAttribute("shadowimageheight", "-1"));
  EXPECT_FALSE(chart.SetAttribute("pillarimagewidth", "wide"));
  EXPECT_TRUE(chart.SetAttribute("showtext", "true"));
  EXPECT_TRUE(chart.IsShowText());
  EXPECT_TRUE(chart.SetAttribute("showhtml", "1"));
  EXPECT_TRUE(chart.IsShowHtml());
  EXPECT_TRUE(chart.SetAttribute("font", "3"));
  EXPECT_EQ(chart.GetFont(), 3);
  EXPECT_TRUE(chart.SetAttribute("shadowimage", "controls/chart_shadow.svg"));
  EXPECT_FALSE(chart.SetAttribute("nonsense", "1"));
}

}  // namespace
