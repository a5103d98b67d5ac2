/*
 * Implements rubber-band selection over key buttons. DoEvent follows a press, the moves and the
 * release on the panel and keeps the band in selection_. ShowBand draws the band through a child
 * widget raised above the keys. On release the panel collects every key button in its child tree,
 * sets each one's selected flag from the band and raises the end notification.
 */
#include "controls/select_panel_ui.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>

#include "controls/device_key_button_ui.h"

namespace controls {
namespace {
// The band's look: the theme's accent, mostly see-through.
constexpr QRgb kBandColor = 0xFF46B3A6u;
constexpr int kBandFillAlpha = 48;

class SelectionBand : public QWidget {
 public:
  explicit SelectionBand(QWidget* parent) : QWidget(parent) {
    // The band lets the mouse through, so the pointer moves keep reaching the panel under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QColor fill = QColor::fromRgba(kBandColor);
    fill.setAlpha(kBandFillAlpha);
    p.fillRect(rect(), fill);
    p.setPen(QColor::fromRgba(kBandColor));
    p.setBrush(Qt::NoBrush);
    // The outline is shrunk by one pixel so its right and bottom lines fall inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

void CollectKeys(const dui::CControlUI* parent, QList<CDeviceKeyButtonUI*>& out) {
  for (dui::CControlUI* c : parent->GetChildControls()) {
    if (auto* key = dynamic_cast<CDeviceKeyButtonUI*>(c)) out.append(key);
    // The search goes into every child, key buttons included, depth first.
    CollectKeys(c, out);
  }
}
}  // namespace

CSelectPanelUI::CSelectPanelUI() : band_(new SelectionBand(this)) {}

QString CSelectPanelUI::GetClass() const { return QString::fromLatin1(kClassName); }

QList<CDeviceKeyButtonUI*> CSelectPanelUI::GetKeyButtons() const {
  QList<CDeviceKeyButtonUI*> out;
  CollectKeys(this, out);
  return out;
}

QList<CDeviceKeyButtonUI*> CSelectPanelUI::GetSelectedKeyButtons() const {
  QList<CDeviceKeyButtonUI*> out;
  for (CDeviceKeyButtonUI* key : GetKeyButtons()) {
    if (key->IsSelected()) out.append(key);
  }
  return out;
}

void CSelectPanelUI::ShowBand(bool show) {
  // The band is hidden when not asked for or when no band has been spanned.
  if (!show || selection_.isEmpty()) {
    band_->hide();
    return;
  }
  band_->setGeometry(selection_);
  // Raised so it stays above keys added after it.
  band_->raise();
  band_->show();
}

void CSelectPanelUI::DoEvent(dui::TEventUI& event) {
  switch (event.Type) {
    case dui::UIEVENT_BUTTONDOWN:
      if (!isEnabled()) break;
      pressed_ = true;
      selecting_ = false;
      start_ = current_ = event.ptMouse;
      // A handled press returns without the base layout seeing it; a press on a disabled panel
      // goes to the base.
      return;
    case dui::UIEVENT_MOUSEMOVE:
      if (!pressed_) break;
      selecting_ = true;
      current_ = event.ptMouse;
      // Both corners are pixels of the band: touching a key's edge counts.
      selection_ = QRect(QPoint(std::min(start_.x(), current_.x()), std::min(start_.y(), current_.y())),
                         QPoint(std::max(start_.x(), current_.x()), std::max(start_.y(), current_.y())));
      ShowBand(true);
      return;
    case dui::UIEVENT_BUTTONUP: {
      if (!pressed_) break;
      // Copied before the flags are reset.
      const bool selected = selecting_;
      pressed_ = false;
      selecting_ = false;
      ShowBand(false);
      // A click without a move only hides the band: the keys keep their flags and no notification
      // is raised.
      if (!selected) return;
      for (CDeviceKeyButtonUI* key : GetKeyButtons()) {
        // The key's rectangle is mapped into the panel's coordinates to be compared with the band.
        const QRect r(key->mapTo(this, QPoint(0, 0)), key->size());
        // A hidden key is always deselected.
        key->SetSelected(key->IsVisible() && r.intersects(selection_));
      }
      Invalidate();
      SendNotify(QString::fromLatin1(kSelectEnd));
      return;
    }
    default:
      break;
  }
  CVerticalLayoutUI::DoEvent(event);
}

}  // namespace controls
