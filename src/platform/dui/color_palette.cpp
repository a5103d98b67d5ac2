/*
 * Implements a colour picker that keeps its choice as three marker values (hue in whole degrees,
 * saturation and brightness) plus the exact opaque colour last set or picked. Mouse events go
 * through DoEvent to PickAt. PickAt maps the point into the hue-saturation area or the brightness
 * bar, moves one or two markers, rebuilds the colour from them and passes it to NotifyChanged,
 * which rate-limits the notice while dragging. SetSelectColor works the other way: it derives the
 * markers from a colour and sends no notice. Painting draws a cached pixel image of the area, a
 * gradient bar and two marker rings.
 */
#include "platform/dui/color_palette.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

#include "platform/sys/tick.h"

namespace dui {
namespace {
// Minimum gap between notices during a drag; presses and releases skip it through the force flag.
constexpr uint32_t kDragNotifyIntervalMs = 50;
constexpr int kMarkerRadius = 6;
}  // namespace

CColorPaletteUI::CColorPaletteUI() {
  ApplyFocusPolicy();
  // Starts on opaque red so the markers and the selection agree from construction: hue 0, full
  // saturation and brightness.
  SetSelectColor(0xFFFF0000u);
}

QString CColorPaletteUI::GetClass() const { return QStringLiteral("ColorPalette"); }

ARGB CColorPaletteUI::GetSelectColor() const { return selected_; }

ARGB CColorPaletteUI::ColourFromMarkers() const {
  // QColor takes hue as a fraction, so degrees are divided by 360; e.g. hue 120 with sat 1 and val
  // 1 packs to 0xFF00FF00.
  const QColor c = QColor::fromHsvF(hue_ / 360.0, sat_, val_);
  return 0xFF000000u | (static_cast<ARGB>(c.red()) << 16) | (static_cast<ARGB>(c.green()) << 8) |
         static_cast<ARGB>(c.blue());
}

void CColorPaletteUI::SetSelectColor(ARGB color) {
  // Alpha is forced to full, so GetSelectColor returns an opaque colour whatever the caller
  // passes.
  selected_ = color | 0xFF000000u;
  const QColor c = ToQColor(selected_);
  float h, s, v;
  c.getHsvF(&h, &s, &v);
  // Greys report hue -1 or zero saturation, so the hue marker keeps its old place; otherwise e.g.
  // h 0.5 rounds to 180.
  if (h >= 0 && s > 0) hue_ = std::clamp(static_cast<int>(h * 360.0f + 0.5f), 0, 359);
  sat_ = s;
  val_ = v;
  Invalidate();
}

void CColorPaletteUI::SetPalletHeight(int height) {
  // Negative heights become 0, which lets the area take whatever the bar leaves.
  palletHeight_ = std::max(0, height);
  Invalidate();
}

void CColorPaletteUI::SetBarHeight(int height) {
  // Heights below 4 are raised to 4.
  barHeight_ = std::max(4, height);
  Invalidate();
}

void CColorPaletteUI::SetThumbImage(const QString& image) {
  thumbImage_ = image;
  Invalidate();
}

bool CColorPaletteUI::SetAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("palletheight") || name == QLatin1String("barheight")) {
    auto v = ParseInt(value);
    // An unparsable number rejects the attribute and keeps the old height.
    if (!v) return false;
    if (name == QLatin1String("palletheight")) SetPalletHeight(*v);
    else SetBarHeight(*v);
    return true;
  }
  if (name == QLatin1String("thumbimage")) {
    SetThumbImage(value);
    return true;
  }
  if (name == QLatin1String("selectcolor")) {
    auto c = ParseColor(value);
    if (!c) return false;
    SetSelectColor(*c);
    return true;
  }
  return CControlUI::SetAttribute(name, value);
}

// Both areas keep the markers' radius free on every side, so a marker at
// an end stays whole.
QRect CColorPaletteUI::BarRect() const {
  const int m = Scale(kMarkerRadius);
  const int bar = Scale(barHeight_);
  // The bar sits at the bottom and is lifted by how much the marker radius exceeds half its
  // height; e.g. radius 6 and bar 4 give top = height - 4 - 4.
  return QRect(m, height() - bar - std::max(0, m - bar / 2), std::max(0, width() - 2 * m), bar);
}

QRect CColorPaletteUI::PalletRect() const {
  const int m = Scale(kMarkerRadius);
  const int bottom = BarRect().top() - Scale(8);
  // The area ends 8 px above the bar; an explicit height is capped by the space left, and 0 takes
  // all of it.
  const int h = palletHeight_ > 0 ? std::min(Scale(palletHeight_), bottom - m) : bottom - m;
  return QRect(m, m, std::max(0, width() - 2 * m), std::max(0, h));
}

void CColorPaletteUI::PickAt(QPoint pt, bool fromPress) {
  const QRect pallet = PalletRect();
  const QRect bar = BarRect();
  // Only a press decides what is dragged; moves and releases keep acting on that choice even
  // outside the area.
  if (fromPress) {
    if (pallet.contains(pt)) drag_ = Drag::Pallet;
    else if (bar.adjusted(-Scale(kMarkerRadius), -Scale(4), Scale(kMarkerRadius), Scale(4)).contains(pt)) drag_ = Drag::Bar;
    else drag_ = Drag::None;
  }
  // A press within a marker radius outside the area's left, top or right edge still grabs the
  // area; the bar was tested first above.
  if (drag_ == Drag::None && fromPress && pallet.adjusted(-Scale(kMarkerRadius), -Scale(kMarkerRadius), Scale(kMarkerRadius), 0).contains(pt)) {
    drag_ = Drag::Pallet;  // the margin round the area picks its edge
  }
  // Points beyond the rect are clamped, so dragging past an edge pins the marker there; e.g. width
  // 360 and x at left+179 give hue 179.
  if (drag_ == Drag::Pallet && pallet.width() > 1 && pallet.height() > 1) {
    hue_ = std::clamp(static_cast<int>(359.0 * (pt.x() - pallet.left()) / (pallet.width() - 1)), 0, 359);
    sat_ = std::clamp(1.0 - double(pt.y() - pallet.top()) / (pallet.height() - 1), 0.0, 1.0);
  } else if (drag_ == Drag::Bar && bar.width() > 1) {
    val_ = std::clamp(double(pt.x() - bar.left()) / (bar.width() - 1), 0.0, 1.0);
  } else {
    // No drag or a degenerate area: nothing changes and no notice is sent.
    return;
  }
  selected_ = ColourFromMarkers();
  Invalidate();
  // A press always notifies; drag moves are throttled.
  NotifyChanged(fromPress);
}

void CColorPaletteUI::NotifyChanged(bool force) {
  const ARGB c = GetSelectColor();
  const uint32_t now = sys::GetTickCount();
  // Skipped when the colour is unchanged or the interval has not passed; unsigned subtraction
  // keeps the interval test right across tick wrap-around.
  if (!force && (c == lastNotified_ || now - lastNotify_ < kDragNotifyIntervalMs)) return;
  lastNotify_ = now;
  lastNotified_ = c;
  SendNotify(QString::fromLatin1(notify::kColorChanged), c);
}

void CColorPaletteUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
      if (isEnabled()) PickAt(event.ptMouse, true);
      return;
    case UIEVENT_MOUSEMOVE:
      // Disabling during a drag ends it, so later moves are ignored.
      if (!isEnabled()) drag_ = Drag::None;
      // Moves with the left button up do not pick.
      if (drag_ != Drag::None && (event.wKeyState & MK_LBUTTON)) PickAt(event.ptMouse, false);
      return;
    case UIEVENT_BUTTONUP:
      if (drag_ != Drag::None) {
        PickAt(event.ptMouse, false);
        drag_ = Drag::None;
        // The final colour is reported even if throttling dropped it, but not twice.
        if (GetSelectColor() != lastNotified_) NotifyChanged(true);
      }
      return;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

void CColorPaletteUI::PaintStatusImage(QPainter& painter, const QRect&) {
  const QRect pallet = PalletRect();
  const QRect bar = BarRect();
  const qreal dpr = devicePixelRatioF();
  // Disabled (itself or through a parent): the same picture, faded.
  if (!isEnabled()) painter.setOpacity(0.3);
  if (!pallet.isEmpty()) {
    const QSize px = pallet.size() * dpr;
    // The area image depends only on pixel size and brightness, so hue and saturation changes
    // reuse it.
    if (palletCache_.size() != px || palletCacheVal_ != val_) {
      palletCache_ = QImage(px, QImage::Format_RGB32);
      for (int y = 0; y < px.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(palletCache_.scanLine(y));
        const double s = px.height() > 1 ? 1.0 - double(y) / (px.height() - 1) : 1.0;
        for (int x = 0; x < px.width(); ++x) {
          const double h = px.width() > 1 ? double(x) / (px.width() - 1) : 0.0;
          // Hue is held just under 1.0 so the rightmost column stays short of a full turn.
          line[x] = QColor::fromHsvF(std::min(h, 0.9999), s, val_).rgb();
        }
      }
      // With the ratio set, drawImage draws the high-resolution image at its logical size.
      palletCache_.setDevicePixelRatio(dpr);
      palletCacheVal_ = val_;
    }
    painter.drawImage(pallet.topLeft(), palletCache_);
  }
  if (!bar.isEmpty()) {
    QLinearGradient g(bar.topLeft(), bar.topRight());
    g.setColorAt(0.0, Qt::black);
    // The bar runs from black to the current hue and saturation at full brightness.
    g.setColorAt(1.0, QColor::fromHsvF(hue_ / 360.0, sat_, 1.0));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawRoundedRect(QRectF(bar), bar.height() / 2.0, bar.height() / 2.0);
    painter.restore();
  }
  // Markers: a ring on the area and on the bar.
  const int r = Scale(kMarkerRadius);
  const QPoint onPallet(pallet.left() + qRound(hue_ / 359.0 * (pallet.width() - 1)),
                        pallet.top() + qRound((1.0 - sat_) * (pallet.height() - 1)));
  const QPoint onBar(bar.left() + qRound(val_ * (bar.width() - 1)), bar.center().y());
  for (const QPoint& p : {onPallet, onBar}) {
    const QRect ring(p.x() - r, p.y() - r, 2 * r, 2 * r);
    // A thumb image replaces the drawn rings.
    if (!thumbImage_.isEmpty()) {
      DrawImage(painter, thumbImage_, ring);
      continue;
    }
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // A wide dark ring under a thinner white one keeps the marker visible on light and dark
    // colours.
    painter.setPen(QPen(QColor(0, 0, 0, 160), Scale(3)));
    painter.drawEllipse(QRectF(ring));
    painter.setPen(QPen(Qt::white, Scale(2) * 0.75));
    painter.drawEllipse(QRectF(ring));
    painter.restore();
  }
}

}  // namespace dui
