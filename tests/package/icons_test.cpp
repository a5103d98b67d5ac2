// The program's icon in the hicolor theme: the SVG and a PNG for each size
// the desktop asks for, each PNG the SVG drawn at that size.
//
// After changing the SVG, write the PNGs again with
//   TALVO_WRITE_ICONS=1 build-test/tests/package/package_icons_test

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/sys/paths.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

fs::path HicolorDir() { return sys::DataDir() / "linux" / "icons" / "hicolor"; }
fs::path PngPath(int size) {
  return HicolorDir() / (std::to_string(size) + "x" + std::to_string(size)) / "apps" / "talvo-qm640.png";
}

QImage Render(QSvgRenderer& svg, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  svg.render(&p, QRectF(0, 0, size, size));
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

int LargestChannelDifference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return worst;
}

TEST(Icons, ScalableIconIsASquareSvg) {
  QSvgRenderer svg(QString::fromStdString((HicolorDir() / "scalable/apps/talvo-qm640.svg").string()));
  ASSERT_TRUE(svg.isValid());
  EXPECT_EQ(svg.viewBox().width(), svg.viewBox().height());
}

TEST(Icons, EveryPngIsTheSvgAtItsSize) {
  QSvgRenderer svg(QString::fromStdString((HicolorDir() / "scalable/apps/talvo-qm640.svg").string()));
  ASSERT_TRUE(svg.isValid());
  const bool write = std::getenv("TALVO_WRITE_ICONS") != nullptr;
  for (int size : kSizes) {
    SCOPED_TRACE(size);
    const QImage drawn = Render(svg, size);
    const QString path = QString::fromStdString(PngPath(size).string());
    if (write) {
      fs::create_directories(PngPath(size).parent_path());
      ASSERT_TRUE(drawn.save(path, "PNG"));
    }
    QImage png(path);
    ASSERT_FALSE(png.isNull()) << "missing: " << path.toStdString();
    EXPECT_EQ(png.size(), QSize(size, size));
    png = png.convertToFormat(QImage::Format_ARGB32);
    // Not pixel-exact: another Qt version may round edges differently.
    EXPECT_LE(LargestChannelDifference(png, drawn), 24) << "out of date: " << path.toStdString();
    // Something is drawn, and the corners of the rounded tile stay clear.
    EXPECT_GT(qAlpha(png.pixel(size / 2, size / 2)), 200);
    EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);
  }
}

}  // namespace
