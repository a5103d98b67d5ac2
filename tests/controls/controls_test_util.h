#pragma once
// Helpers of the custom-control tests: the classes registered once, windows
// built from layout text, pictures of controls and colour checks.

#include <QColor>
#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <cstdlib>
#include <ostream>

#include "../platform/dui/dui_test_util.h"
#include "controls/custom_controls.h"
#include "platform/dui/control_factory.h"
#include "platform/dui/types.h"

namespace talvo::test {

// At the start of every test: the classes registered (once), and the
// pointer parked away from where test windows open, so that no control
// starts hovered by what an earlier test left behind.
inline void SetUpControlsTest() {
  static const bool done = [] {
    controls::RegisterCustomControls(*dui::CControlFactory::GetInstance());
    return true;
  }();
  (void)done;
  QCursor::setPos(QPoint(4000, 4000));
  QCoreApplication::processEvents();
}

// The control as it is on screen (with its children), one pixel per unit.
inline QImage Shot(QWidget* w) {
  return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The control drawn over an opaque background, so that see-through parts
// show as a blend.
inline QImage ShotOn(QWidget* w, QColor background) {
  QImage out(w->size(), QImage::Format_ARGB32);
  out.fill(background);
  QPainter p(&out);
  p.drawPixmap(0, 0, w->grab());
  return out;
}

// The colour of a pixel as #AARRGGBB, for readable failures.
inline QString Hex(QRgb c) { return QStringLiteral("#%1").arg(c, 8, 16, QLatin1Char('0')).toUpper(); }

// Colours equal up to tol in every channel (antialiasing, rounding).
inline bool Near(QRgb a, QRgb b, int tol = 6) {
  return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
         std::abs(qBlue(a) - qBlue(b)) <= tol && std::abs(qAlpha(a) - qAlpha(b)) <= tol;
}

// Folder of the test's own pictures.
inline QString ControlsFixtureDir() {
  return QString::fromStdString((TestSourceDir() / "controls" / "fixtures").string());
}

}  // namespace talvo::test

#define EXPECT_COLOR_NEAR(actual, expected)                                                                    \
  EXPECT_TRUE(talvo::test::Near((actual), (expected)))                                                          \
      << "pixel " << talvo::test::Hex(actual).toStdString() << " expected " << talvo::test::Hex(expected).toStdString()
