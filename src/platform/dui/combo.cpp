/*
 * Implements a drop-down combo box on top of a button. Its rows live in a vertical layout inside a
 * frameless Qt pop-up, and the combo tracks the selected row index and a separate hot row used
 * while the pop-up is open. Row edits pass through to the layout, and then curSel_ is shifted so
 * it keeps pointing at the same row. Opening measures the visible rows, places the pop-up below
 * the box (or above it when the screen lacks room) and sends "dropdown". In the pop-up, keys move
 * the hot row and Enter commits it through SelectItem, which sends "itemselect". Every close goes
 * through the pop-up's hideEvent to PopupClosed.
 */
#include "platform/dui/combo.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "platform/dui/image.h"
#include "platform/dui/paint_manager.h"

namespace dui {

// The pop-up window of a combo box. Qt closes it when the user clicks
// elsewhere.
class ComboPopup : public QWidget {
 public:
  // Parented to the combo so it is destroyed with it; Qt::Popup makes it a top-level window that
  // takes input while shown.
  explicit ComboPopup(CComboUI* owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), owner_(owner) {
    setAttribute(Qt::WA_TranslucentBackground, false);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x23, 0x27, 0x2E));
    p.setPen(QColor(0x3A, 0x40, 0x4B));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  // All keys go to the combo, which owns the hot-row logic.
  void keyPressEvent(QKeyEvent* e) override { owner_->PopupKey(e->key()); }
  void hideEvent(QHideEvent* e) override {
    QWidget::hideEvent(e);
    // Reached for Escape, a chosen row and clicks outside alike, so the combo's cleanup lives in
    // one place.
    owner_->PopupClosed();
  }
  // The row list fills the pop-up inside its one-pixel border.
  void resizeEvent(QResizeEvent*) override { owner_->list_->setGeometry(rect().adjusted(1, 1, -1, -1)); }

 private:
  CComboUI* owner_;
};

// The list's widget parent is the pop-up, but it is registered with this combo as its control
// parent.
CComboUI::CComboUI() : popup_(new ComboPopup(this)), list_(new CVerticalLayoutUI()) {
  list_->setParent(popup_);
  list_->EnableScrollBar(true);
  list_->SetManager(nullptr, this, false);
  SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  SetTextPadding(QMargins(8, 0, 24, 0));
}

CComboUI::~CComboUI() {
  // Rows go before the combo so none of them reaches back into it.
  delete popup_;
}

QString CComboUI::GetClass() const { return QStringLiteral("Combo"); }

QList<CControlUI*> CComboUI::GetChildControls() const { return list_->GetChildControls(); }

int CComboUI::GetCount() const { return list_->GetCount(); }
CControlUI* CComboUI::GetItemAt(int index) const { return list_->GetItemAt(index); }
int CComboUI::GetItemIndex(CControlUI* item) const { return list_->GetItemIndex(item); }

bool CComboUI::SetItemIndex(CControlUI* item, int index) {
  // The selected row's pointer is kept so its index can be recomputed after the move; e.g.
  // selection at 2, moving row 0 to 4 makes it 1.
  CControlUI* selected = GetItemAt(curSel_);
  if (!list_->SetItemIndex(item, index)) return false;
  curSel_ = selected ? GetItemIndex(selected) : -1;
  Invalidate();
  return true;
}

bool CComboUI::Add(CControlUI* item) { return AddAt(item, GetCount()); }

bool CComboUI::AddAt(CControlUI* item, int index) {
  if (!list_->AddAt(item, index)) return false;
  const int at = GetItemIndex(item);
  // Inserting at or before the selection shifts it down by one.
  if (curSel_ >= 0 && at <= curSel_) ++curSel_;
  if (auto* row = dynamic_cast<IListItemUI*>(item)) {
    row->SetOwner(this);
    if (row->IsSelected()) {
      // A row added already selected takes over, and the previous selection, at its shifted index,
      // is unmarked so only one row shows selected.
      if (IListItemUI* old = dynamic_cast<IListItemUI*>(GetItemAt(curSel_)); old && old != row) old->SetSelectedState(false);
      curSel_ = at;
    }
  }
  Invalidate();
  return true;
}

bool CComboUI::Remove(CControlUI* item, bool doNotDestroy) { return RemoveAt(GetItemIndex(item), doNotDestroy); }

bool CComboUI::RemoveAt(int index, bool doNotDestroy) {
  auto* row = dynamic_cast<IListItemUI*>(GetItemAt(index));
  if (!list_->RemoveAt(index, doNotDestroy)) return false;
  // A row kept alive is detached from the combo and unmarked.
  if (row && doNotDestroy) {
    row->SetOwner(nullptr);
    row->SetSelectedState(false);
  }
  // Removing the selected row clears the selection; removing an earlier row shifts it up.
  if (index == curSel_) curSel_ = -1;
  else if (index < curSel_) --curSel_;
  if (hotIndex_ >= GetCount()) hotIndex_ = -1;
  Invalidate();
  return true;
}

void CComboUI::RemoveAll() {
  list_->RemoveAll();
  curSel_ = -1;
  hotIndex_ = -1;
  Invalidate();
}

bool CComboUI::SelectItem(int index, bool takeFocus, bool triggerEvent) {
  // -1 is allowed and clears the selection.
  if (index < -1 || index >= GetCount()) return false;
  if (takeFocus) setFocus(Qt::OtherFocusReason);
  // Focus is taken even when the selection does not change.
  if (index == curSel_) return true;
  // Only list rows can be selected; other controls in the list are refused.
  if (index >= 0 && !dynamic_cast<IListItemUI*>(GetItemAt(index))) return false;
  const int old = curSel_;
  if (auto* prev = dynamic_cast<IListItemUI*>(GetItemAt(old))) prev->SetSelectedState(false);
  curSel_ = index;
  if (auto* now = dynamic_cast<IListItemUI*>(GetItemAt(index))) now->SetSelectedState(true);
  Invalidate();
  // wParam is the new index and lParam the old one, -1 meaning none.
  if (triggerEvent) SendNotify(QString::fromLatin1(notify::kItemSelect), static_cast<WPARAM>(curSel_), old);
  return true;
}

void CComboUI::ItemClicked(CControlUI* item, UINT) {
  const int index = GetItemIndex(item);
  // The pop-up is closed before the selection changes, so the notice arrives with it already
  // hidden.
  HideDropDown();
  if (index >= 0) SelectItem(index, true, true);
}

QString CComboUI::GetText() const {
  if (CControlUI* c = GetItemAt(curSel_)) return c->GetText();
  return CButtonUI::GetText();
}

bool CComboUI::Activate() {
  if (!isEnabled() || !IsVisible()) return false;
  ShowDropDown();
  return true;
}

void CComboUI::ShowDropDown() {
  if (IsDropDownVisible() || !isEnabled()) return;
  // Height: the visible rows, up to the drop box height (300 by default).
  int content = 2;
  // Rows are measured against the box width with a large height, so their height estimates are not
  // constrained.
  const QSize avail(width(), 10000);
  for (CControlUI* c : list_->GetChildControls()) {
    if (!c->IsVisible()) continue;
    content += c->EstimateSize(avail).height() + Scale(c->GetPadding().top() + c->GetPadding().bottom());
  }
  const QMargins inset = Scale(list_->GetInset());
  content += inset.top() + inset.bottom();
  const int maxHeight = Scale(dropBoxSize_.height() > 0 ? dropBoxSize_.height() : 300);
  const int w = dropBoxSize_.width() > 0 ? Scale(dropBoxSize_.width()) : width();
  const int h = std::min(content, maxHeight);
  QPoint at = mapToGlobal(QPoint(0, height()));
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    // Flips above the box only when the pop-up would pass the screen bottom and fits above;
    // otherwise it stays below.
    if (at.y() + h > area.bottom() && mapToGlobal(QPoint(0, 0)).y() - h >= area.top()) {
      at = mapToGlobal(QPoint(0, -h));
    }
  }
  popup_->setGeometry(QRect(at, QSize(w, h)));
  // The pressed state keeps the box drawn as pushed until PopupClosed clears it.
  state_ |= UISTATE_PUSHED;
  SetHotIndex(curSel_);
  // A dropdown handler may destroy the combo; the guarded pointer ends the method if it does.
  QPointer<CComboUI> self(this);
  SendNotify(QString::fromLatin1(notify::kDropDown));
  if (!self) return;
  popup_->show();
  popup_->setFocus(Qt::PopupFocusReason);
  // Rows are arranged after show, so the list has its final size and the selected row can be
  // scrolled into view.
  list_->ArrangeChildren(list_->rect());
  if (CControlUI* c = GetItemAt(curSel_)) list_->EnsureChildVisible(c);
  Invalidate();
}

void CComboUI::HideDropDown() {
  if (popup_->isVisible()) popup_->hide();
}

bool CComboUI::IsDropDownVisible() const { return popup_->isVisible(); }

void CComboUI::PopupClosed() {
  state_ &= ~(UISTATE_PUSHED | UISTATE_HOT);
  SetHotIndex(-1);
  Invalidate();
}

void CComboUI::SetHotIndex(int index) {
  // GetItemAt gives null for -1 or out of range, so either side may have no hot row.
  if (auto* old = dynamic_cast<IListItemUI*>(GetItemAt(hotIndex_))) old->SetHot(false);
  hotIndex_ = index;
  if (auto* now = dynamic_cast<IListItemUI*>(GetItemAt(hotIndex_))) now->SetHot(true);
}

int CComboUI::NextVisible(int from, int direction) const {
  // Walks from from in direction and skips hidden, disabled and non-row entries; it returns -1
  // when none is found, so stepping stops at the ends.
  for (int i = from; i >= 0 && i < GetCount(); i += direction) {
    CControlUI* c = GetItemAt(i);
    if (c && c->IsVisible() && c->isEnabled() && dynamic_cast<IListItemUI*>(c)) return i;
  }
  return -1;
}

void CComboUI::PopupKey(int key) {
  switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_F4:
      HideDropDown();
      return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // With no hot row, Down starts at the first row and Up at the last.
      const int start = hotIndex_ < 0 ? (key == Qt::Key_Down ? 0 : GetCount() - 1)
                                      : hotIndex_ + (key == Qt::Key_Down ? 1 : -1);
      const int next = NextVisible(start, key == Qt::Key_Down ? 1 : -1);
      if (next >= 0) {
        SetHotIndex(next);
        list_->EnsureChildVisible(GetItemAt(next));
      }
      return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
      // Read before hiding because PopupClosed resets the hot row.
      const int chosen = hotIndex_;
      HideDropDown();
      if (chosen >= 0) SelectItem(chosen, true, true);
      return;
    }
    default:
      return;
  }
}

void CComboUI::SetArrowImage(const QString& image) {
  arrowImage_ = image;
  Invalidate();
}

// The list is not one of the combo's own children, so the manager is passed to it explicitly.
void CComboUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  CButtonUI::SetManager(manager, parent, init);
  list_->SetManager(manager, this, init);
}

void CComboUI::OnScaleChanged() {
  CButtonUI::OnScaleChanged();
  list_->OnScaleChanged();
}

bool CComboUI::SetAttribute(const QString& name, const QString& value) {
  bool ok = true;
  // info_ handles list-info attributes; every row is invalidated to pick up the change.
  if (info_.SetAttribute(name, value, &ok)) {
    for (CControlUI* c : list_->GetChildControls()) c->Invalidate();
    return ok;
  }
  if (name == QLatin1String("dropboxsize")) {
    auto s = ParseSize(value);
    if (!s) return false;
    SetDropBoxSize(*s);
    return true;
  }
  // Applies an attribute list to the pop-up's row container.
  if (name == QLatin1String("dropbox")) return list_->ApplyAttributeList(value);
  if (name == QLatin1String("arrowimage")) {
    SetArrowImage(value);
    return true;
  }
  return CButtonUI::SetAttribute(name, value);
}

void CComboUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_KEYDOWN && isEnabled()) {
    switch (event.chKey) {
      case Qt::Key_Up:
      case Qt::Key_Down: {
        const bool down = event.chKey == Qt::Key_Down;
        // Alt+Down opens the pop-up instead of stepping.
        if (down && (event.wKeyState & MK_ALT)) {
          ShowDropDown();
          return;
        }
        // Steps the selection of the closed box and notifies; the ends do not wrap.
        const int next = NextVisible(curSel_ < 0 ? (down ? 0 : GetCount() - 1) : curSel_ + (down ? 1 : -1), down ? 1 : -1);
        if (next >= 0) SelectItem(next, false, true);
        return;
      }
      case Qt::Key_F4:
        ShowDropDown();
        return;
      default:
        break;
    }
  }
  CButtonUI::DoEvent(event);
}

void CComboUI::PaintStatusImage(QPainter& painter, const QRect& rc) {
  CButtonUI::PaintStatusImage(painter, rc);
  // The arrow sits in the right-hand text padding.
  const int pad = Scale(GetTextPadding().right());
  // The arrow area is the right text padding, 24 from the constructor.
  const QRect area(rc.right() + 1 - pad, rc.top(), pad, rc.height());
  if (!arrowImage_.isEmpty()) {
    QSize s = GetImageSize(arrowImage_);
    s = QSize(Scale(s.width()), Scale(s.height()));
    const QRect r(area.left() + (area.width() - s.width()) / 2, area.top() + (area.height() - s.height()) / 2, s.width(), s.height());
    // Faded when disabled; opacity is reset afterwards so later drawing is unaffected.
    if (!isEnabled()) painter.setOpacity(0.45);
    DrawImage(painter, arrowImage_, r);
    painter.setOpacity(1.0);
    return;
  }
  const qreal u = Scale(4);
  const QPointF c = QRectF(area).center();
  QPainterPath chevron;
  // A downward chevron 2u wide and u tall, centred in the area.
  chevron.moveTo(c.x() - u, c.y() - u / 2);
  chevron.lineTo(c.x(), c.y() + u / 2);
  chevron.lineTo(c.x() + u, c.y() - u / 2);
  painter.save();
  painter.setPen(QPen(ToQColor(StateTextColor()), Scale(2) * 0.75, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(chevron);
  painter.restore();
}

void CComboUI::PaintText(QPainter& painter, const QRect& rc) {
  // Uses GetText, so the box shows the selected row's text.
  DrawText(painter, rc.marginsRemoved(Scale(GetTextPadding())), GetText(), StateTextColor(), GetTextStyle());
}

}  // namespace dui
