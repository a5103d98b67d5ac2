#include "controls/circle_progress_ui.h"

#include <QPainter>

namespace controls {
namespace {
// The fore colour of progress bars without one of their own (the theme's accent).
constexpr dui::ARGB kDefaultForeColor = 0xFF46B3A6u;

QRectF CircleRect(const QRect& rc) { return QRectF(rc); }
}  // namespace

QString CCircleProgressUI::GetClass() const { return QString::fromLatin1(kClassName); }

void CCircleProgressUI::PaintBkColor(QPainter& painter, const QRect& rc) {
  if (GetBkColor() == 0) return;
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(dui::ToQColor(GetBkColor()));
  painter.drawEllipse(CircleRect(rc));
  painter.restore();
}

void CCircleProgressUI::PaintStatusImage(QPainter& painter, const QRect& rc) {
  const QRectF circle = CircleRect(rc);
  if (circle.isEmpty()) return;
  painter.save();
  painter.setPen(Qt::NoPen);
  // Fraction() measures from the minimum, so a range that does not start at
  // 0 still fills the ring exactly at its maximum.
  const double fraction = Fraction();
  if (fraction > 0.0) {
    painter.setBrush(dui::ToQColor(GetForeColor() ? GetForeColor() : kDefaultForeColor));
    if (fraction >= 1.0) {
      painter.drawEllipse(circle);
    } else {
      // From the bottom (90 degrees, clockwise from three o'clock on screen)
      // on clockwise; Qt counts angles counter-clockwise in 1/16 degree.
      painter.drawPie(circle, -90 * 16, -qRound(fraction * 360.0 * 16.0));
    }
  }
  const qreal inset = Scale(kRingWidth);
  const QRectF inner = circle.adjusted(inset, inset, -inset, -inset);
  if (!inner.isEmpty()) {
    painter.setBrush(Qt::white);
    painter.drawEllipse(inner);
  }
  painter.restore();
}

}  // namespace controls
