/*
 * Implements the device key button. The setters store light, marks, selection and picture
 * descriptions and repaint only when something visible changed, and SetAttribute maps layout
 * attributes onto them. PaintStatusImage redraws the button's state pictures, then the tinted
 * light and the marks, all taken prepared from ControlImageCache at the painter's pixel ratio and
 * the manager's DPI scale and drawn through DrawPrepared.
 */
#include "controls/device_key_button_ui.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <optional>

#include "controls/control_image_cache.h"
#include "platform/dui/paint_manager.h"

namespace controls {
namespace {
// Opacity of a normal image standing in for a missing disabled image.
constexpr qreal kDisabledFallbackOpacity = 0.45;

// "#RRGGBB", "RRGGBB", "#AARRGGBB" or "AARRGGBB".
std::optional<dui::ARGB> ParseHexColor(QString text) {
  text = text.trimmed();
  if (text.startsWith('#')) text.remove(0, 1);
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  bool ok = false;
  const uint v = text.toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  // "#FF8000" becomes 0xFFFF8000; eight digits such as "80FF8000" keep their alpha 0x80. Any other
  // length or a non-hex character gives nullopt.
  return text.size() == 6 ? (0xFF000000u | v) : v;
}
}  // namespace

QString CDeviceKeyButtonUI::GetClass() const { return QString::fromLatin1(kClassName); }

void CDeviceKeyButtonUI::SetLight(bool on, dui::ARGB color, int brightness) {
  const quint32 rgb = color & 0x00FFFFFFu;
  brightness = std::clamp(brightness, 0, 255);
  // Setting the light already shown returns here, so frequent identical updates cost nothing.
  if (on == lightOn_ && rgb == lightRgb_ && brightness == brightness_) return;
  const bool visibleBefore = lightOn_ && brightness_ > 0;
  lightOn_ = on;
  lightRgb_ = rgb;
  brightness_ = brightness;
  // Repaints only if the light was or now is visible: recolouring a light that is off, or at
  // brightness 0, does not invalidate.
  if (visibleBefore || (lightOn_ && brightness_ > 0)) Invalidate();
}

void CDeviceKeyButtonUI::SetKeySetMark(int flag) {
  if (flag == keySetFlag_) return;
  keySetFlag_ = flag;
  Invalidate();
}

void CDeviceKeyButtonUI::SetKeyUnsetMark(int flag) {
  if (flag == keyUnsetFlag_) return;
  keyUnsetFlag_ = flag;
  Invalidate();
}

void CDeviceKeyButtonUI::SetSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  Invalidate();
}

void CDeviceKeyButtonUI::SetLightImage(const QString& image) {
  lightImage_ = image;
  Invalidate();
}

void CDeviceKeyButtonUI::SetKeySetImage(const QString& image) {
  keySetImage_ = image;
  Invalidate();
}

void CDeviceKeyButtonUI::SetKeyUnsetImage(const QString& image) {
  keyUnsetImage_ = image;
  Invalidate();
}

bool CDeviceKeyButtonUI::SetAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("lightimage")) {
    SetLightImage(value);
    return true;
  }
  if (name == QLatin1String("keysetimage")) {
    SetKeySetImage(value);
    return true;
  }
  if (name == QLatin1String("keyunsetimage")) {
    SetKeyUnsetImage(value);
    return true;
  }
  if (name == QLatin1String("gmnametextcolor")) {
    auto c = ParseHexColor(value);
    if (!c) return false;
    gmNameTextColor_ = *c;
    return true;
  }
  return CButtonUI::SetAttribute(name, value);
}

void CDeviceKeyButtonUI::DoEvent(dui::TEventUI& event) {
  // Counts only on an enabled button and inside its rect.
  if (event.Type == dui::UIEVENT_DBLCLICK && isEnabled() && rect().contains(event.ptMouse)) {
    QPointer<CDeviceKeyButtonUI> self(this);
    SendNotify(QString::fromLatin1(kDoubleClick));
    // SendNotify may delete this button; the QPointer turns null then, and returning avoids
    // running the base handler on a destroyed object.
    if (!self) return;  // a handler removed the key
  }
  CButtonUI::DoEvent(event);
}

dui::ARGB CDeviceKeyButtonUI::StateTextColor() const {
  // A selected key uses the pushed text colour, when one is set (nonzero).
  if (selected_ && isEnabled() && GetPushedTextColor()) return GetPushedTextColor();
  return CButtonUI::StateTextColor();
}

void CDeviceKeyButtonUI::DrawCached(QPainter& painter, const QString& description, const QRect& rc) const {
  if (description.isEmpty()) return;
  const qreal dpr = PaintPixelRatio(painter);
  // Without a manager the layout scale is taken as 1.
  const double scale = GetManager() ? GetManager()->GetDPIScale() : 1.0;
  const QPixmap pm = ControlImageCache::Instance().Rendered(description, rc.size(), dpr, scale);
  DrawPrepared(painter, rc.topLeft(), pm);
}

// The button's looks as CButtonUI draws them (a selected key as pushed), but
// from prepared pictures; then the light and the marks.
void CDeviceKeyButtonUI::PaintStatusImage(QPainter& painter, const QRect& rc) {
  dui::UINT s = EffectiveState();
  if (selected_) s |= dui::UISTATE_PUSHED;
  const bool pushed = s & dui::UISTATE_PUSHED;
  // hot includes pushed, so a pushed key without a pushed image falls back to its hot image.
  const bool hot = s & (dui::UISTATE_HOT | dui::UISTATE_PUSHED);
  if (s & dui::UISTATE_DISABLED) {
    FillState(painter, rc, GetDisabledBkColor());
    if (!GetDisabledImage().isEmpty()) {
      DrawCached(painter, GetDisabledImage(), rc);
    } else if (!GetNormalImage().isEmpty()) {
      const qreal o = painter.opacity();
      // Opacity is multiplied, not set, so an outer fade still applies; it is restored after, so
      // later drawing is not dimmed.
      painter.setOpacity(o * kDisabledFallbackOpacity);
      DrawCached(painter, GetNormalImage(), rc);
      painter.setOpacity(o);
    }
  } else {
    // A pushed key is filled with the pushed colour, or the hot colour when the pushed one is 0.
    if (pushed) FillState(painter, rc, GetPushedBkColor() ? GetPushedBkColor() : GetHotBkColor());
    else if (s & dui::UISTATE_HOT) FillState(painter, rc, GetHotBkColor());
    // First non-empty of pushed, hot, focused images, else the normal image.
    const QString img = (pushed && !GetPushedImage().isEmpty())        ? GetPushedImage()
                        : (hot && !GetHotImage().isEmpty())             ? GetHotImage()
                        : ((s & dui::UISTATE_FOCUSED) && !GetFocusedImage().isEmpty()) ? GetFocusedImage()
                                                                                      : GetNormalImage();
    DrawCached(painter, img, rc);
  }
  const QString fore = (pushed && !GetPushedForeImage().isEmpty()) ? GetPushedForeImage()
                       : (hot && !GetHotForeImage().isEmpty())     ? GetHotForeImage()
                                                                   : GetForeImage();
  if (!fore.isEmpty()) {
    const qreal o = painter.opacity();
    // The fore image is dimmed on a disabled key like a fallback image.
    if (s & dui::UISTATE_DISABLED) painter.setOpacity(o * kDisabledFallbackOpacity);
    DrawCached(painter, fore, rc);
    painter.setOpacity(o);
  }

  if (lightOn_ && brightness_ > 0 && !lightImage_.isEmpty()) {
    const qreal dpr = PaintPixelRatio(painter);
    const double scale = GetManager() ? GetManager()->GetDPIScale() : 1.0;
    // Cached per colour only; brightness is applied as opacity below, so a changing brightness
    // reuses the same pixmap.
    const QPixmap pm = ControlImageCache::Instance().Tinted(lightImage_, rc.size(), dpr, scale, lightRgb_);
    if (!pm.isNull()) {
      const qreal o = painter.opacity();
      const qreal dim = (s & dui::UISTATE_DISABLED) ? kDisabledFallbackOpacity : 1.0;
      // Example: brightness 128 on a disabled key draws at 0.45 × 128/255, about 0.23 of the
      // current opacity.
      painter.setOpacity(o * dim * brightness_ / 255.0);
      DrawPrepared(painter, rc.topLeft(), pm);
      painter.setOpacity(o);
    }
  }
  // Marks come last, over the light; the set mark is drawn after the unset mark, so it lies on top
  // when both show. Empty descriptions draw nothing.
  if (keyUnsetFlag_ == 0) DrawCached(painter, keyUnsetImage_, rc);
  if (keySetFlag_ == 0) DrawCached(painter, keySetImage_, rc);
}

}  // namespace controls
