/*
 * Implements list rows and the list that owns them. Both row kinds share input handling through
 * RowEvent and painting through the owner's TListInfoUI, which supplies the colours, font, padding
 * and alignment a row leaves unset. Selection lives in two places: each row's selected flag, and
 * curSel_, the index of the current selected row or -1. The add, remove and select methods keep
 * the two in step. Row presses go to the owner's ItemClicked, which picks single selection or a
 * Ctrl-toggle, and changes send an item-select notification with the new and old index.
 */
#include "platform/dui/list.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/dui/paint_manager.h"

namespace dui {
namespace {
constexpr ARGB kDefaultTextColor = 0xFFE6E8EBu;
constexpr ARGB kDefaultDisabledTextColor = 0xFF6B7280u;
}  // namespace

// True when the name is an item attribute, whatever the value; *ok then tells whether the value
// parsed, and on failure the field keeps its old value. False means the name is not an item
// attribute, and *ok stays true.
bool TListInfoUI::SetAttribute(const QString& name, const QString& value, bool* ok) {
  *ok = true;
  auto color = [&](ARGB& out) {
    auto c = ParseColor(value);
    if (!c) *ok = false;
    else out = *c;
    return true;
  };
  if (name == QLatin1String("itemtextcolor")) return color(dwTextColor);
  if (name == QLatin1String("itembkcolor")) return color(dwBkColor);
  if (name == QLatin1String("itemselectedtextcolor")) return color(dwSelectedTextColor);
  if (name == QLatin1String("itemselectedbkcolor")) return color(dwSelectedBkColor);
  if (name == QLatin1String("itemhottextcolor")) return color(dwHotTextColor);
  if (name == QLatin1String("itemhotbkcolor")) return color(dwHotBkColor);
  if (name == QLatin1String("itemdisabledtextcolor")) return color(dwDisabledTextColor);
  if (name == QLatin1String("itemlinecolor")) return color(dwLineColor);
  if (name == QLatin1String("itemfont")) {
    auto v = ParseInt(value);
    if (!v) *ok = false;
    else nFont = *v;
    return true;
  }
  if (name == QLatin1String("itemtextpadding")) {
    auto m = ParseMargins(value);
    if (!m) *ok = false;
    else rcTextPadding = *m;
    return true;
  }
  if (name == QLatin1String("itemalign")) {
    auto a = ParseAlign(value, false);
    if (!a) {
      *ok = false;
      return true;
    }
    // Only the horizontal bits are replaced: Center sets DT_CENTER, End sets DT_RIGHT, and any
    // other accepted value leaves neither bit, which is left alignment.
    uTextStyle &= ~(DT_CENTER | DT_RIGHT);
    if (*a == Align::Center) uTextStyle |= DT_CENTER;
    if (*a == Align::End) uTextStyle |= DT_RIGHT;
    return true;
  }
  return false;
}

int IListItemUI::GetIndex() const {
  if (!owner_) return -1;
  // The owner indexes rows as controls, so the interface is cast to the control this row also is.
  return owner_->GetItemIndex(dynamic_cast<CControlUI*>(const_cast<IListItemUI*>(this)));
}

void IListItemUI::SetSelectedState(bool selected) {
  // Unchanged state returns early, so no repaint is queued.
  if (selected_ == selected) return;
  selected_ = selected;
  if (auto* row = dynamic_cast<CControlUI*>(this)) row->Invalidate();
}

void IListItemUI::SetHot(bool hot) {
  if (hot_ == hot) return;
  hot_ = hot;
  if (auto* row = dynamic_cast<CControlUI*>(this)) row->Invalidate();
}

bool IListItemUI::Activate() {
  auto* row = dynamic_cast<CControlUI*>(this);
  // Disabled rows, and items that are not controls, are not activated and return false.
  if (!row || !row->isEnabled()) return false;
  row->SendNotify(QString::fromLatin1(notify::kItemActivate));
  return true;
}

bool IListItemUI::Select(bool select, bool triggerEvent) {
  // Without an owner only the row's own flag changes.
  if (!owner_) {
    SetSelectedState(select);
    return true;
  }
  // Selecting goes through the owner without taking focus; in a list this clears every other row.
  if (select) return owner_->SelectItem(GetIndex(), false, triggerEvent);
  if (auto* list = dynamic_cast<CListUI*>(owner_)) return list->UnSelectItem(GetIndex(), triggerEvent);
  // A drop-down (or another single-selection owner): only the selected row
  // can be unselected, which leaves no selection.
  if (owner_->GetCurSel() == GetIndex()) return owner_->SelectItem(-1, false, triggerEvent);
  // Unselecting a row that is not the drop-down's current one changes nothing but still reports
  // true.
  return true;
}

// The colour falls back in order: the selected background, then the hot background (enabled rows
// only), then the row's own colour, then the list's item background. Zero counts as unset at each
// step, and if the result is still zero nothing is painted.
void PaintListItemBackground(CControlUI* row, IListItemUI* item, QPainter& painter, const QRect& rc) {
  const TListInfoUI* info = item->GetOwner() ? item->GetOwner()->GetListInfo() : nullptr;
  ARGB color = row->GetBkColor();
  if (info) {
    if (item->IsSelected() && info->dwSelectedBkColor) color = info->dwSelectedBkColor;
    else if (item->IsHot() && row->isEnabled() && info->dwHotBkColor) color = info->dwHotBkColor;
    else if (!color) color = info->dwBkColor;
  }
  if (!color) return;
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(ToQColor(color));
  const QSize r = row->GetBorderRound();
  // A non-empty border round gives a rounded rectangle with radii scaled from layout units;
  // otherwise the rectangle is filled.
  if (!r.isEmpty()) painter.drawRoundedRect(QRectF(rc), row->Scale(r.width()), row->Scale(r.height()));
  else painter.fillRect(rc, ToQColor(color));
  painter.restore();
}

namespace {
void PaintItemLine(CControlUI* row, IListItemUI* item, QPainter& painter, const QRect& rc) {
  const TListInfoUI* info = item->GetOwner() ? item->GetOwner()->GetListInfo() : nullptr;
  if (!info || !info->dwLineColor) return;
  // Draws a one-pixel line at the row's bottom edge; nothing is drawn without list info or with a
  // zero line colour.
  painter.fillRect(QRect(rc.left(), rc.bottom(), rc.width(), 1), ToQColor(info->dwLineColor));
  (void)row;
}

// Common input of rows: hot tracking, press selects, double click and Enter
// activate. True when the event was taken.
bool RowEvent(CControlUI* row, IListItemUI* item, TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_MOUSEENTER:
      item->SetHot(true);
      return true;
    case UIEVENT_MOUSELEAVE:
      item->SetHot(false);
      return true;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN: {
      if (!row->isEnabled()) return true;
      // Click handlers may delete the row; the guarded pointer detects that, so the owner is never
      // called with a dead control.
      QPointer<CControlUI> self(row);
      if (event.Type == UIEVENT_BUTTONDOWN) row->SendNotify(QString::fromLatin1(notify::kItemClick));
      if (!self) return true;
      // A right press reaches ItemClicked only for an unselected row, so right-clicking inside a
      // multi-selection keeps it; a left press always does.
      if (item->GetOwner() && (event.Type == UIEVENT_BUTTONDOWN || !item->IsSelected())) {
        item->GetOwner()->ItemClicked(row, event.wKeyState);
      }
      return true;
    }
    case UIEVENT_DBLCLICK: {
      if (!row->isEnabled()) return true;
      QPointer<CControlUI> self(row);
      // A double click first selects the row if needed, then activates it only if that selection
      // did not destroy it.
      if (item->GetOwner() && !item->IsSelected()) item->GetOwner()->ItemClicked(row, event.wKeyState);
      if (self) item->Activate();
      return true;
    }
    // Returning true keeps these events from the base control's handler.
    case UIEVENT_BUTTONUP:
    case UIEVENT_RBUTTONUP:
    case UIEVENT_MOUSEMOVE:
      return true;
    case UIEVENT_KEYDOWN:
      if (event.chKey == Qt::Key_Return || event.chKey == Qt::Key_Enter) {
        if (row->isEnabled()) item->Activate();
        return true;
      }
      return false;
    default:
      return false;
  }
}
}  // namespace

// --- text row ------------------------------------------------------------------------

CListLabelElementUI::CListLabelElementUI() { SetTextPadding(QMargins()); }

QString CListLabelElementUI::GetClass() const { return QStringLiteral("ListLabelElement"); }

QSize CListLabelElementUI::EstimateSize(QSize available) {
  QSize s = CLabelUI::EstimateSize(available);
  // A zero estimated height becomes the font's line height plus 12 scaled units, using the list's
  // item font when the row sets none; a 17-pixel line at scale 1 gives 29.
  if (s.height() == 0) {
    const TListInfoUI* info = owner_ ? owner_->GetListInfo() : nullptr;
    const int font = (GetFont() == -1 && info) ? info->nFont : GetFont();
    s.setHeight(QFontMetrics(GetQFont(font)).height() + Scale(12));
  }
  return s;
}

bool CListLabelElementUI::SetAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("selected")) {
    auto b = ParseBool(value);
    if (!b) return false;
    SetSelectedState(*b);
    return true;
  }
  return CLabelUI::SetAttribute(name, value);
}

void CListLabelElementUI::DoEvent(TEventUI& event) {
  if (RowEvent(this, this, event)) return;
  CLabelUI::DoEvent(event);
}

void CListLabelElementUI::PaintBkColor(QPainter& painter, const QRect& rc) {
  PaintListItemBackground(this, this, painter, rc);
}

void CListLabelElementUI::PaintText(QPainter& painter, const QRect& rc) {
  const TListInfoUI* info = owner_ ? owner_->GetListInfo() : nullptr;
  ARGB color = GetTextColor();
  int font = GetFont();
  QMargins padding = GetTextPadding();
  UINT style = GetTextStyle();
  // The row's own colour and font are used unless unset (0 or -1), while the list's selected and
  // hot colours override the colour. Padding falls back only when all four sides are zero. With an
  // owner, the list's text style always replaces the row's.
  if (info) {
    if (!color) color = info->dwTextColor;
    if (selected_ && info->dwSelectedTextColor) color = info->dwSelectedTextColor;
    else if (hot_ && info->dwHotTextColor) color = info->dwHotTextColor;
    if (font == -1) font = info->nFont;
    if (padding.isNull()) padding = info->rcTextPadding;
    style = info->uTextStyle;
  }
  // Disabled rows take the row's disabled colour, then the list's, then the built-in default.
  if (!isEnabled()) {
    color = GetDisabledTextColor() ? GetDisabledTextColor()
            : (info && info->dwDisabledTextColor) ? info->dwDisabledTextColor
                                                  : kDefaultDisabledTextColor;
  }
  // A colour still unset after every fallback uses the built-in text colour.
  if (!color) color = kDefaultTextColor;
  DrawText(painter, rc.marginsRemoved(Scale(padding)), GetText(), color, style, font);
}

void CListLabelElementUI::PaintBorder(QPainter& painter, const QRect& rc) {
  // The item line is drawn before the base border, so the border paints over it.
  PaintItemLine(this, this, painter, rc);
  CLabelUI::PaintBorder(painter, rc);
}

// --- container row ---------------------------------------------------------------------

QString CListContainerElementUI::GetClass() const { return QStringLiteral("ListContainerElement"); }

bool CListContainerElementUI::SetAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("selected")) {
    auto b = ParseBool(value);
    if (!b) return false;
    SetSelectedState(*b);
    return true;
  }
  return CHorizontalLayoutUI::SetAttribute(name, value);
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
  if (RowEvent(this, this, event)) return;
  CHorizontalLayoutUI::DoEvent(event);
}

void CListContainerElementUI::PaintBkColor(QPainter& painter, const QRect& rc) {
  PaintListItemBackground(this, this, painter, rc);
}

void CListContainerElementUI::PaintBorder(QPainter& painter, const QRect& rc) {
  PaintItemLine(this, this, painter, rc);
  CHorizontalLayoutUI::PaintBorder(painter, rc);
}

// --- list ------------------------------------------------------------------------------

CListUI::CListUI() {
  EnableScrollBar(true);
  ApplyFocusPolicy();
}

QString CListUI::GetClass() const { return QStringLiteral("List"); }

IListItemUI* CListUI::ItemAt(int index) const { return dynamic_cast<IListItemUI*>(GetItemAt(index)); }

void CListUI::SetMultiSelect(bool on) {
  multiSelect_ = on;
  // Turning multi-selection off keeps only the current row, because reselecting it through
  // SelectItem clears every other row.
  if (!on && curSel_ >= 0) SelectItem(curSel_);
}

bool CListUI::AddAt(CControlUI* control, int index) {
  if (!CVerticalLayoutUI::AddAt(control, index)) return false;
  // The row's actual position is read back after the base insert.
  const int at = GetItemIndex(control);
  // A row inserted at or before the current selection pushes it down: current 2, insert at 1,
  // giving 3.
  if (curSel_ >= 0 && at <= curSel_) ++curSel_;
  if (auto* item = dynamic_cast<IListItemUI*>(control)) {
    item->SetOwner(this);
    // A row added already selected becomes current; in single mode every other row is cleared.
    if (item->IsSelected()) {
      if (!multiSelect_) {
        for (int i = 0; i < GetCount(); ++i) {
          if (i != at) {
            if (auto* other = ItemAt(i)) other->SetSelectedState(false);
          }
        }
      }
      curSel_ = at;
    }
  }
  return true;
}

bool CListUI::RemoveAt(int index, bool doNotDestroy) {
  // Fetched before removal, because afterwards the index no longer names this row.
  IListItemUI* item = ItemAt(index);
  if (!CVerticalLayoutUI::RemoveAt(index, doNotDestroy)) return false;
  // A detached row lives on, so its owner and selected flag are cleared; destroyed rows are left
  // as they are.
  if (item && doNotDestroy) {
    item->SetOwner(nullptr);
    item->SetSelectedState(false);
  }
  // Removing the current row falls back to the first row still selected, or -1. Removing a row
  // above it shifts it up: current 4, remove 1, giving 3.
  if (index == curSel_) {
    curSel_ = -1;
    const QList<int> left = GetSelectedItems();
    if (!left.isEmpty()) curSel_ = left.first();
  } else if (index < curSel_) {
    --curSel_;
  }
  return true;
}

void CListUI::RemoveAll() {
  CVerticalLayoutUI::RemoveAll();
  curSel_ = -1;
}

void CListUI::Changed(int old, bool triggerEvent) {
  // The new index goes as WPARAM and the old one as the last argument; -1 means none.
  if (triggerEvent) SendNotify(QString::fromLatin1(notify::kItemSelect), static_cast<WPARAM>(curSel_), old);
}

bool CListUI::SelectItem(int index, bool takeFocus, bool triggerEvent) {
  // -1 is allowed and clears the selection; an index naming a control that is not a row is
  // refused.
  if (index < -1 || index >= GetCount()) return false;
  IListItemUI* target = index >= 0 ? ItemAt(index) : nullptr;
  if (index >= 0 && !target) return false;
  const int old = curSel_;
  bool changed = false;
  // Every row except index is cleared, so this also ends any multi-selection.
  for (int i = 0; i < GetCount(); ++i) {
    IListItemUI* item = ItemAt(i);
    if (!item) continue;
    const bool want = (i == index);
    if (item->IsSelected() != want) {
      item->SetSelectedState(want);
      changed = true;
    }
  }
  curSel_ = index;
  if (takeFocus) setFocus(Qt::OtherFocusReason);
  // Notifies only when a row flag changed or the current index moved, so reselecting the only
  // selected row sends nothing.
  if (changed || old != index) Changed(old, triggerEvent);
  return true;
}

bool CListUI::SelectMultiItem(int index, bool triggerEvent) {
  // Without multi-selection this is a plain single selection that does not take focus.
  if (!multiSelect_) return SelectItem(index, false, triggerEvent);
  IListItemUI* item = ItemAt(index);
  if (!item) return false;
  // An already selected row leaves curSel_ as it is and sends no notification.
  if (item->IsSelected()) return true;
  const int old = curSel_;
  item->SetSelectedState(true);
  curSel_ = index;
  Changed(old, triggerEvent);
  return true;
}

bool CListUI::UnSelectItem(int index, bool triggerEvent) {
  IListItemUI* item = ItemAt(index);
  if (!item) return false;
  if (!item->IsSelected()) return true;
  const int old = curSel_;
  item->SetSelectedState(false);
  if (curSel_ == index) {
    const QList<int> left = GetSelectedItems();
    // When the current row is unselected, the last row still selected becomes current: with 1, 3
    // and 5 selected and 5 current, unselecting 5 makes 3 current.
    curSel_ = left.isEmpty() ? -1 : left.last();
  }
  Changed(old, triggerEvent);
  return true;
}

void CListUI::UnSelectAllItems() {
  for (int i = 0; i < GetCount(); ++i) {
    if (IListItemUI* item = ItemAt(i)) item->SetSelectedState(false);
  }
  // No notification is sent.
  curSel_ = -1;
}

QList<int> CListUI::GetSelectedItems() const {
  QList<int> out;
  for (int i = 0; i < GetCount(); ++i) {
    if (IListItemUI* item = ItemAt(i); item && item->IsSelected()) out.append(i);
  }
  return out;
}

void CListUI::EnsureVisible(int index) {
  if (CControlUI* c = GetItemAt(index)) EnsureChildVisible(c);
}

void CListUI::ItemClicked(CControlUI* item, UINT keyState) {
  const int index = GetItemIndex(item);
  if (index < 0) return;
  // In multi mode a Ctrl-click toggles the row and keeps the others; any other click selects only
  // this row and takes focus.
  if (multiSelect_ && (keyState & MK_CONTROL)) {
    IListItemUI* it = ItemAt(index);
    if (it && it->IsSelected()) UnSelectItem(index, true);
    else SelectMultiItem(index, true);
    setFocus(Qt::MouseFocusReason);
    return;
  }
  SelectItem(index, true, true);
}

int CListUI::NextVisible(int from, int direction) const {
  // Steps from from in direction until it finds a visible, enabled row; it returns -1 once the
  // walk leaves the list, at once if from is already out of range.
  for (int i = from; i >= 0 && i < GetCount(); i += direction) {
    CControlUI* c = GetItemAt(i);
    if (c && c->IsVisible() && c->isEnabled() && dynamic_cast<IListItemUI*>(c)) return i;
  }
  return -1;
}

bool CListUI::SetAttribute(const QString& name, const QString& value) {
  bool ok = true;
  // Item attributes are tried first. They repaint the list and every child, because rows read
  // these values while painting, and a malformed value returns false.
  if (info_.SetAttribute(name, value, &ok)) {
    Invalidate();
    for (CControlUI* c : GetChildControls()) c->Invalidate();
    return ok;
  }
  if (name == QLatin1String("multiselect")) {
    auto b = ParseBool(value);
    if (!b) return false;
    SetMultiSelect(*b);
    return true;
  }
  return CVerticalLayoutUI::SetAttribute(name, value);
}

void CListUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_KEYDOWN && isEnabled()) {
    // -2 marks a key that is not for navigation; -1 means there is no row to move to, and the key
    // is still consumed.
    int target = -2;
    // A page is the height divided by 30 scaled units, at least 1; a 300-pixel list at scale 1
    // moves 10 rows.
    const int page = std::max(1, height() / std::max(1, Scale(30)));
    switch (event.chKey) {
      // With no selection, Up starts from the last row and Down (curSel_ + 1 = 0) from the first.
      case Qt::Key_Up: target = NextVisible(curSel_ < 0 ? GetCount() - 1 : curSel_ - 1, -1); break;
      case Qt::Key_Down: target = NextVisible(curSel_ + 1, 1); break;
      case Qt::Key_Home: target = NextVisible(0, 1); break;
      case Qt::Key_End: target = NextVisible(GetCount() - 1, -1); break;
      // Page Up walks forward from the row a page above, landing on the first usable row at or
      // below it; with no selection it starts at 0.
      case Qt::Key_PageUp: target = NextVisible(std::max(0, curSel_ - page), 1); break;
      // Page Down walks back from the row a page below, clamped to the last row, landing on the
      // last usable row at or above it.
      case Qt::Key_PageDown: target = NextVisible(std::min(GetCount() - 1, curSel_ + page), -1); break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // Enter activates the current row and is always consumed, even when nothing is selected.
        if (IListItemUI* item = ItemAt(curSel_)) item->Activate();
        return;
      default: break;
    }
    if (target != -2) {
      if (target >= 0) {
        SelectItem(target, true, true);
        EnsureVisible(target);
      }
      return;
    }
  }
  CVerticalLayoutUI::DoEvent(event);
}

}  // namespace dui
