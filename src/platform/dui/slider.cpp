/*
 * CProgressUI draws a bar whose filled share follows where the value sits between a minimum and a
 * maximum. CSliderUI builds on it with a thumb, mouse dragging and arrow, page, Home and End keys.
 * Every value change goes through SetValue, which clamps to the range and repaints only on a real
 * change. The slider raises its move notification from MoveTo while dragging, and its value
 * notification on button-up or after a key. TrackRect, FilledPart and GetThumbRect all start from
 * Fraction, so the fill, the thumb and the mouse mapping in ValueAt stay in step.
 */
#include "platform/dui/slider.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace dui {
namespace {
// Used when the control's own colour is 0, which means no colour was set.
constexpr ARGB kDefaultTrackColor = 0xFF3A404Bu;
constexpr ARGB kDefaultFillColor = 0xFF46B3A6u;
}  // namespace

CProgressUI::CProgressUI() { SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE); }

QString CProgressUI::GetClass() const { return QStringLiteral("Progress"); }

void CProgressUI::SetHorizontal(bool horizontal) {
  horizontal_ = horizontal;
  Invalidate();
}

// Raising the minimum above the maximum drags the maximum along: with min 0, max 100 and value 50,
// SetMinValue(150) leaves min 150, max 150 and value 150.
void CProgressUI::SetMinValue(int min) {
  min_ = min;
  if (max_ < min_) max_ = min_;
  value_ = std::clamp(value_, min_, max_);
  Invalidate();
}

// Mirror of SetMinValue: a maximum below the minimum pulls the minimum down, and the value is
// clamped into the new range.
void CProgressUI::SetMaxValue(int max) {
  max_ = max;
  if (min_ > max_) min_ = max_;
  value_ = std::clamp(value_, min_, max_);
  Invalidate();
}

// Callers such as MoveTo and ChangeByKey compare the value before and after this call, so an input
// that clamps to the current value is a no-op and does not repaint.
void CProgressUI::SetValue(int value) {
  value = std::clamp(value, min_, max_);
  if (value == value_) return;
  value_ = value;
  Invalidate();
}

void CProgressUI::SetForeImage(const QString& image) {
  foreImage_ = image;
  Invalidate();
}

void CProgressUI::SetForeColor(ARGB color) {
  foreColor_ = color;
  Invalidate();
}

void CProgressUI::SetStretchForeImage(bool stretch) {
  stretchFore_ = stretch;
  Invalidate();
}

// A value that does not parse makes this return false and leaves the control unchanged. Names not
// listed here go to CLabelUI.
bool CProgressUI::SetAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("hor") || name == QLatin1String("isstretchfore")) {
    auto b = ParseBool(value);
    if (!b) return false;
    if (name == QLatin1String("hor")) SetHorizontal(*b);
    else SetStretchForeImage(*b);
    return true;
  }
  if (name == QLatin1String("min") || name == QLatin1String("max") || name == QLatin1String("value")) {
    auto v = ParseInt(value);
    if (!v) return false;
    if (name == QLatin1String("min")) SetMinValue(*v);
    else if (name == QLatin1String("max")) SetMaxValue(*v);
    else SetValue(*v);
    return true;
  }
  if (name == QLatin1String("foreimage")) {
    SetForeImage(value);
    return true;
  }
  if (name == QLatin1String("forecolor")) {
    auto c = ParseColor(value);
    if (!c) return false;
    SetForeColor(*c);
    return true;
  }
  return CLabelUI::SetAttribute(name, value);
}

// An empty range gives 0, so nothing divides by zero. With min 0, max 200 and value 50 the result
// is 0.25.
double CProgressUI::Fraction() const {
  if (max_ <= min_) return 0.0;
  return double(value_ - min_) / double(max_ - min_);
}

// A horizontal fill grows from the left and a vertical fill grows from the bottom. For a vertical
// bar 100 high at 0.25, h is 25 and the part starts 75 below the top.
QRect CProgressUI::FilledPart(const QRect& bar) const {
  const double f = Fraction();
  if (horizontal_) return QRect(bar.left(), bar.top(), qRound(bar.width() * f), bar.height());
  const int h = qRound(bar.height() * f);
  return QRect(bar.left(), bar.top() + bar.height() - h, bar.width(), h);
}

void CProgressUI::PaintStatusImage(QPainter& painter, const QRect& rc) {
  const QRect part = FilledPart(rc);
  // At the minimum the part is empty and nothing is drawn.
  if (part.isEmpty()) return;
  if (!foreImage_.isEmpty()) {
    // A stretched image is squeezed into the filled part. Otherwise it is drawn over the whole bar
    // and clipped, so a growing value reveals more of a fixed image.
    if (stretchFore_) {
      DrawImage(painter, foreImage_, part);
    } else {
      painter.save();
      painter.setClipRect(part);
      DrawImage(painter, foreImage_, rc);
      painter.restore();
    }
    return;
  }
  const ARGB c = foreColor_ ? foreColor_ : kDefaultFillColor;
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(ToQColor(c));
  const QSize r = GetBorderRound();
  if (!r.isEmpty()) {
    // Clip the filled part to the rounded bar so both ends stay round.
    QPainterPath bar;
    bar.addRoundedRect(QRectF(rc), Scale(r.width()), Scale(r.height()));
    painter.setClipPath(bar);
  }
  painter.drawRect(part);
  painter.restore();
}

// --- slider ------------------------------------------------------------------------

CSliderUI::CSliderUI() { ApplyFocusPolicy(); }

QString CSliderUI::GetClass() const { return QStringLiteral("Slider"); }

// A step of at least 1 keeps the division in ValueAt and the key steps well defined; 0 or a
// negative step becomes 1.
void CSliderUI::SetChangeStep(int step) { step_ = std::max(1, step); }

void CSliderUI::SetThumbSize(QSize size) {
  thumbSize_ = size;
  Invalidate();
}

void CSliderUI::SetTrackSize(int size) {
  trackSize_ = std::max(1, size);
  Invalidate();
}

void CSliderUI::SetThumbImage(const QString& image) {
  thumbImage_ = image;
  Invalidate();
}

void CSliderUI::SetThumbHotImage(const QString& image) {
  thumbHotImage_ = image;
  Invalidate();
}

void CSliderUI::SetThumbPushedImage(const QString& image) {
  thumbPushedImage_ = image;
  Invalidate();
}

bool CSliderUI::SetAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("step")) {
    auto v = ParseInt(value);
    if (!v) return false;
    SetChangeStep(*v);
    return true;
  }
  if (name == QLatin1String("thumbsize")) {
    auto s = ParseSize(value);
    if (!s) return false;
    SetThumbSize(*s);
    return true;
  }
  if (name == QLatin1String("tracksize")) {
    auto v = ParseInt(value);
    if (!v) return false;
    SetTrackSize(*v);
    return true;
  }
  if (name == QLatin1String("thumbimage")) { SetThumbImage(value); return true; }
  if (name == QLatin1String("thumbhotimage")) { SetThumbHotImage(value); return true; }
  if (name == QLatin1String("thumbpushedimage")) { SetThumbPushedImage(value); return true; }
  if (name == QLatin1String("sendmove")) {
    auto b = ParseBool(value);
    if (!b) return false;
    SetSendMove(*b);
    return true;
  }
  return CProgressUI::SetAttribute(name, value);
}

// The track is inset by half the thumb at each end, so the thumb stays inside the control even at
// the range ends. With width 200 and a 14-wide thumb, the track starts 7 in and is 186 wide. It is
// centred across the control, and it is never negative when the control is smaller than the thumb.
QRect CSliderUI::TrackRect() const {
  const QRect rc = rect();
  const QSize t(Scale(thumbSize_.width()), Scale(thumbSize_.height()));
  const int track = Scale(trackSize_);
  if (horizontal_) {
    return QRect(rc.left() + t.width() / 2, rc.center().y() - track / 2, std::max(0, rc.width() - t.width()), track);
  }
  return QRect(rc.center().x() - track / 2, rc.top() + t.height() / 2, track, std::max(0, rc.height() - t.height()));
}

// The thumb centre sits Fraction() along the track. Vertically it is measured up from the bottom,
// so the maximum is at the top, matching FilledPart.
QRect CSliderUI::GetThumbRect() const {
  const QRect track = TrackRect();
  const QSize t(Scale(thumbSize_.width()), Scale(thumbSize_.height()));
  const double f = Fraction();
  if (horizontal_) {
    const int cx = track.left() + qRound(track.width() * f);
    return QRect(cx - t.width() / 2, rect().top() + (rect().height() - t.height()) / 2, t.width(), t.height());
  }
  const int cy = track.top() + track.height() - qRound(track.height() * f);
  return QRect(rect().left() + (rect().width() - t.width()) / 2, cy - t.height() / 2, t.width(), t.height());
}

// This is the inverse of GetThumbRect, snapped to whole steps counted from min_. With range
// 0..100, step 10 and a 186-wide track, a point 60 in gives f ≈ 0.32, raw ≈ 32.3, 3 steps and
// value 30. The last clamp matters at the top: with range 0..95 and step 10, f = 1 rounds to 10
// steps, which is 100, and that is clamped to 95.
int CSliderUI::ValueAt(QPoint pt) const {
  const QRect track = TrackRect();
  double f;
  if (horizontal_) f = track.width() > 0 ? double(pt.x() - track.left()) / track.width() : 0.0;
  else f = track.height() > 0 ? double(track.top() + track.height() - pt.y()) / track.height() : 0.0;
  f = std::clamp(f, 0.0, 1.0);
  const double raw = min_ + f * (max_ - min_);
  const int steps = static_cast<int>(std::lround((raw - min_) / step_));
  return std::clamp(min_ + steps * step_, min_, max_);
}

void CSliderUI::MoveTo(int value) {
  // The value is clamped first so the comparison sees what SetValue would store; no notification
  // follows an input that leaves the value unchanged.
  value = std::clamp(value, min_, max_);
  if (value == value_) return;
  SetValue(value);
  if (sendMove_) SendNotify(QString::fromLatin1(notify::kMoveValueChanged), value_);
}

void CSliderUI::ChangeByKey(int delta) {
  // The clamp can absorb the whole delta at either end, so the value is only reported when it
  // really moved. Keys report at once because no button-up follows them.
  const int before = value_;
  SetValue(value_ + delta);
  if (value_ != before) SendNotify(QString::fromLatin1(notify::kValueChanged), value_);
}

void CSliderUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (!isEnabled()) return;
      dragging_ = true;
      // The value at the press is kept so that button-up reports a change only if the drag ended
      // on a different value.
      pressValue_ = value_;
      // A press on the thumb keeps the pointer's offset from its centre, so the thumb does not
      // jump. A press elsewhere moves the value to that point, and the drag then continues with no
      // offset.
      if (GetThumbRect().contains(event.ptMouse)) {
        const QPoint c = GetThumbRect().center();
        dragOffset_ = horizontal_ ? event.ptMouse.x() - c.x() : event.ptMouse.y() - c.y();
      } else {
        dragOffset_ = 0;
        MoveTo(ValueAt(event.ptMouse));
      }
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE: {
      if (dragging_) {
        // The offset is removed so ValueAt sees where the thumb centre should be, not where the
        // pointer is.
        const QPoint p = horizontal_ ? event.ptMouse - QPoint(dragOffset_, 0) : event.ptMouse - QPoint(0, dragOffset_);
        MoveTo(ValueAt(p));
      }
      // The hot state is checked again after the move, because the thumb may have moved under or
      // away from the pointer.
      const bool hot = GetThumbRect().contains(event.ptMouse);
      if (hot != thumbHot_) {
        thumbHot_ = hot;
        Invalidate();
      }
      return;
    }
    case UIEVENT_BUTTONUP:
      // Only a drag that started on this control ends here.
      if (dragging_) {
        dragging_ = false;
        Invalidate();
        if (value_ != pressValue_) SendNotify(QString::fromLatin1(notify::kValueChanged), value_);
      }
      return;
    case UIEVENT_MOUSELEAVE:
      thumbHot_ = false;
      Invalidate();
      return;
    case UIEVENT_KEYDOWN: {
      if (!isEnabled()) break;
      // A page is a tenth of the range but never less than one step. Range 0..100 with step 1
      // gives 10; range 0..5 gives 1.
      const int page = std::max(step_, (max_ - min_) / 10);
      switch (event.chKey) {
        case Qt::Key_Left:
        case Qt::Key_Down: ChangeByKey(-step_); return;
        case Qt::Key_Right:
        case Qt::Key_Up: ChangeByKey(step_); return;
        case Qt::Key_PageDown: ChangeByKey(-page); return;
        case Qt::Key_PageUp: ChangeByKey(page); return;
        // These deltas land exactly on the bounds, and the result goes through the same change
        // check as the other keys.
        case Qt::Key_Home: ChangeByKey(min_ - value_); return;
        case Qt::Key_End: ChangeByKey(max_ - value_); return;
        default: break;
      }
      break;
    }
    default:
      break;
  }
  // Reached only by disabled key presses, unhandled keys and other event types. The mouse cases
  // above return without calling the base class.
  CProgressUI::DoEvent(event);
}

// The background is the track only, not rc. A radius of half the thinner side gives it fully round
// ends.
void CSliderUI::PaintBkColor(QPainter& painter, const QRect&) {
  const QRect track = TrackRect();
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(ToQColor(GetBkColor() ? GetBkColor() : kDefaultTrackColor));
  const qreal r = std::min(track.width(), track.height()) / 2.0;
  painter.drawRoundedRect(QRectF(track), r, r);
  painter.restore();
}

void CSliderUI::PaintStatusImage(QPainter& painter, const QRect&) {
  const QRect track = TrackRect();
  // The fill is measured on the track, so it ends under the thumb centre. It is dimmed when the
  // control is disabled.
  const QRect part = FilledPart(track);
  const bool enabled = isEnabled();
  if (!part.isEmpty()) {
    painter.save();
    if (!enabled) painter.setOpacity(0.4);
    if (!foreImage_.isEmpty()) {
      DrawImage(painter, foreImage_, part);
    } else {
      painter.setPen(Qt::NoPen);
      painter.setBrush(ToQColor(foreColor_ ? foreColor_ : kDefaultFillColor));
      const qreal r = std::min(track.width(), track.height()) / 2.0;
      painter.drawRoundedRect(QRectF(part), r, r);
    }
    painter.restore();
  }
  const QRect thumb = GetThumbRect();
  // Pushed image while dragging, hot image while hovered or dragging, then the plain image. Each
  // falls back to the next when it is empty.
  const QString& img = (dragging_ && !thumbPushedImage_.isEmpty()) ? thumbPushedImage_
                       : ((thumbHot_ || dragging_) && !thumbHotImage_.isEmpty()) ? thumbHotImage_
                                                                                 : thumbImage_;
  painter.save();
  if (!enabled) painter.setOpacity(0.5);
  if (!img.isEmpty()) {
    DrawImage(painter, img, thumb);
  } else {
    // With no image, the thumb is a circle with a dark ring, filled with the fore colour, or grey
    // when disabled.
    painter.setPen(QPen(ToQColor(0xFF1B1E23u), Scale(2)));
    painter.setBrush(ToQColor(enabled ? (foreColor_ ? foreColor_ : kDefaultFillColor) : 0xFF6B7280u));
    painter.drawEllipse(QRectF(thumb).adjusted(1, 1, -1, -1));
  }
  painter.restore();
}

}  // namespace dui
