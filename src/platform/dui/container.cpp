/*
 * Implements the layout containers. The base container stacks every child in the same inner rect,
 * the horizontal and vertical layouts share free length along one axis, and the tab layout shows
 * one child at a time. Each container owns its children in items_ and mirrors them into a private
 * QLayout, so Qt's layout passes reach ArrangeChildren through the layout's setGeometry and the
 * LayoutRequest event. Arrangement measures children with EstimateSize, applies padding, min/max
 * sizes and alignment, and places them with setGeometry, recursing into nested containers whose
 * geometry changed. An optional vertical QScrollBar is sized from the content height the
 * arrangement returns and offsets the children.
 */
#include "platform/dui/container.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollBar>

#include <algorithm>
#include <vector>

#include "platform/dui/paint_manager.h"

namespace dui {
namespace {

// The Qt layout of a container: it keeps Qt's bookkeeping of the children
// and hands every geometry change to the container's arrangement.
class ContainerLayout : public QLayout {
 public:
  // Constructing with the owner as parent installs it as the container's layout, which LayoutOf
  // relies on.
  explicit ContainerLayout(CContainerUI* owner) : QLayout(owner), owner_(owner) {
    setContentsMargins(0, 0, 0, 0);
    setSizeConstraint(QLayout::SetNoConstraint);
  }
  // Deletes only the QWidgetItem wrappers; the widgets belong to the container.
  ~ContainerLayout() override {
    while (!items_.isEmpty()) delete items_.takeFirst();
  }
  void addItem(QLayoutItem* item) override { items_.append(item); }
  // The index is clamped, so the layout order follows items_ even for inserts at the end.
  void InsertWidget(int index, QWidget* w) { items_.insert(std::clamp<int>(index, 0, items_.size()), new QWidgetItem(w)); }
  void RemoveWidget(QWidget* w) {
    for (int i = 0; i < items_.size(); ++i) {
      if (items_[i]->widget() == w) {
        delete items_.takeAt(i);
        return;
      }
    }
  }
  int count() const override { return items_.size(); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override {
    return (index >= 0 && index < items_.size()) ? items_.takeAt(index) : nullptr;
  }
  // Reports the container's fixed width and height as its hint.
  QSize sizeHint() const override { return QSize(owner_->GetFixedWidth(), owner_->GetFixedHeight()); }
  QSize minimumSize() const override { return QSize(0, 0); }
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
  // Every geometry Qt assigns triggers a full arrangement over the widget's own rect.
  void setGeometry(const QRect& r) override {
    QLayout::setGeometry(r);
    owner_->ArrangeChildren(owner_->rect());
  }

 private:
  CContainerUI* owner_;
  QList<QLayoutItem*> items_;
};

// The static cast holds because every CContainerUI constructs a ContainerLayout as its layout.
ContainerLayout* LayoutOf(QWidget* w) { return static_cast<ContainerLayout*>(w->layout()); }

constexpr int kScrollBarWidth = 8;
constexpr int kScrollLine = 30;

// Children first, then the control, so the manager drops the whole subtree.
void ReapTree(CPaintManagerUI* manager, CControlUI* control) {
  for (CControlUI* c : control->GetChildControls()) ReapTree(manager, c);
  manager->ReapObjects(control);
}

// The upper bound is raised to lo when below it, so the minimum wins; e.g. Clamp(50, 20, 10) gives
// 20.
int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, std::max(lo, hi))); }

}  // namespace

CContainerUI::CContainerUI() { new ContainerLayout(this); }

CContainerUI::~CContainerUI() {
  // items_ is emptied before deleting, so lookups during a child's deletion find no entries.
  const QList<CControlUI*> items = items_;
  items_.clear();
  for (CControlUI* c : items) delete c;
}

QString CContainerUI::GetClass() const { return QStringLiteral("Container"); }

CControlUI* CContainerUI::GetItemAt(int index) const { return items_.value(index, nullptr); }

int CContainerUI::GetItemIndex(CControlUI* control) const { return items_.indexOf(control); }

bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
  // Needs an existing child and a valid target; the Qt layout is reordered too so both lists
  // agree.
  const int from = items_.indexOf(control);
  if (from < 0 || index < 0 || index >= items_.size()) return false;
  items_.move(from, index);
  LayoutOf(this)->RemoveWidget(control);
  LayoutOf(this)->InsertWidget(index, control);
  NeedUpdate();
  return true;
}

bool CContainerUI::Add(CControlUI* control) { return AddAt(control, items_.size()); }

bool CContainerUI::AddAt(CControlUI* control, int index) {
  // Null, self and duplicates are refused; the index is clamped, so out-of-range values prepend or
  // append.
  if (!control || control == this || items_.contains(control)) return false;
  index = std::clamp<int>(index, 0, items_.size());
  items_.insert(index, control);
  ReparentChild(control, index);
  // The manager is passed down with init after the widget is in place.
  control->SetManager(manager_, this, true);
  NeedUpdate();
  return true;
}

void CContainerUI::ReparentChild(CControlUI* control, int index) {
  if (control->parentWidget() != this) control->setParent(this);
  LayoutOf(this)->InsertWidget(index, control);
  // Visibility follows the child's own flag because setParent hides a widget.
  control->setVisible(control->IsOwnVisible());
  // Floating children and the scroll bar are raised so they stay above siblings added later.
  if (control->IsFloat()) control->raise();
  if (vscroll_) vscroll_->raise();
}

void CContainerUI::DetachChild(CControlUI* control) {
  LayoutOf(this)->RemoveWidget(control);
  // Only a managed child has manager records to reap.
  if (manager_) ReapTree(manager_, control);
  control->SetManager(nullptr, nullptr, false);
}

bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy) {
  const int index = items_.indexOf(control);
  if (index < 0) return false;
  return RemoveAt(index, doNotDestroy);
}

bool CContainerUI::RemoveAt(int index, bool doNotDestroy) {
  if (index < 0 || index >= items_.size()) return false;
  // Taken out of items_ before detaching so arrangement no longer sees it.
  CControlUI* control = items_.takeAt(index);
  DetachChild(control);
  control->hide();
  // A kept child becomes a parentless widget owned by the caller; otherwise deleteLater keeps the
  // pointer valid until control returns to the event loop.
  if (doNotDestroy) {
    control->setParent(nullptr);
  } else {
    control->deleteLater();
  }
  NeedUpdate();
  return true;
}

void CContainerUI::RemoveAll() {
  while (!items_.isEmpty()) RemoveAt(items_.size() - 1);
}

CControlUI* CContainerUI::FindSubControl(const QString& name) const {
  // Without a manager, a depth-first case-insensitive name search that returns the first match;
  // with one, the manager does the lookup.
  if (!manager_) {
    for (CControlUI* c : items_) {
      if (c->GetName().compare(name, Qt::CaseInsensitive) == 0) return c;
      if (auto* cc = dynamic_cast<CContainerUI*>(c)) {
        if (CControlUI* found = cc->FindSubControl(name)) return found;
      }
    }
    return nullptr;
  }
  return manager_->FindSubControlByName(const_cast<CContainerUI*>(this), name);
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // Children first, then the container itself.
  for (CControlUI* c : items_) c->SetManager(manager, this, init);
  CControlUI::SetManager(manager, parent, init);
}

// --- properties ------------------------------------------------------------------

void CContainerUI::SetInset(const QMargins& inset) {
  inset_ = inset;
  NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding) {
  childPadding_ = padding;
  NeedUpdate();
}

void CContainerUI::SetChildAlign(Align align) {
  childAlign_ = align;
  NeedUpdate();
}

void CContainerUI::SetChildVAlign(Align align) {
  childVAlign_ = align;
  NeedUpdate();
}

void CContainerUI::SetMouseChildEnabled(bool enabled) {
  // Stored inverted; each child is then asked to reapply its transparency.
  blocksChildMouse_ = !enabled;
  for (CControlUI* c : items_) c->ApplyMouseTransparency();
}

void CContainerUI::SetMouseEnabled(bool enabled) { CControlUI::SetMouseEnabled(enabled); }

void CContainerUI::ApplyMouseTransparency() {
  // Recurses so the change reaches the whole subtree.
  CControlUI::ApplyMouseTransparency();
  for (CControlUI* c : items_) c->ApplyMouseTransparency();
}

void CContainerUI::OnScaleChanged() {
  CControlUI::OnScaleChanged();
  NeedUpdate();
}

bool CContainerUI::SetAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("inset")) {
    auto m = ParseMargins(value);
    if (!m) return false;
    SetInset(*m);
    return true;
  }
  if (name == QLatin1String("childpadding")) {
    auto v = ParseInt(value);
    if (!v) return false;
    SetChildPadding(*v);
    return true;
  }
  if (name == QLatin1String("childalign") || name == QLatin1String("childvalign")) {
    auto a = ParseAlign(value, name == QLatin1String("childvalign"));
    if (!a) return false;
    if (name == QLatin1String("childalign")) SetChildAlign(*a);
    else SetChildVAlign(*a);
    return true;
  }
  if (name == QLatin1String("mousechild")) {
    auto b = ParseBool(value);
    if (!b) return false;
    SetMouseChildEnabled(*b);
    return true;
  }
  if (name == QLatin1String("vscrollbar")) {
    auto b = ParseBool(value);
    if (!b) return false;
    EnableScrollBar(*b);
    return true;
  }
  return CControlUI::SetAttribute(name, value);
}

// --- scrolling -------------------------------------------------------------------

void CContainerUI::EnableScrollBar(bool enableVertical) {
  scrollEnabled_ = enableVertical;
  if (enableVertical && !vscroll_) {
    // Created once and kept; disabling only hides it and resets it to the top.
    vscroll_ = new QScrollBar(Qt::Vertical, this);
    vscroll_->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical{background:transparent;width:8px;margin:0;}"
        "QScrollBar::handle:vertical{background:#4A515C;border-radius:4px;min-height:24px;}"
        "QScrollBar::handle:vertical:hover{background:#5E6672;}"
        "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
        "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none;}"));
    vscroll_->hide();
    // Any change of the scroll value re-arranges the children at the new offset.
    QObject::connect(vscroll_, &QScrollBar::valueChanged, this, [this] { ArrangeChildren(rect()); });
  }
  if (!enableVertical && vscroll_) {
    vscroll_->setValue(0);
    vscroll_->hide();
  }
  NeedUpdate();
}

// Both report 0 when scrolling is off, even if a bar exists.
int CContainerUI::GetScrollPos() const { return (vscroll_ && scrollEnabled_) ? vscroll_->value() : 0; }
int CContainerUI::GetScrollRange() const { return (vscroll_ && scrollEnabled_) ? vscroll_->maximum() : 0; }

void CContainerUI::SetScrollPos(int pos) {
  if (vscroll_ && scrollEnabled_) vscroll_->setValue(pos);
}

void CContainerUI::LineUp() { SetScrollPos(GetScrollPos() - Scale(kScrollLine)); }
void CContainerUI::LineDown() { SetScrollPos(GetScrollPos() + Scale(kScrollLine)); }
// A page is the inner height.
void CContainerUI::PageUp() { SetScrollPos(GetScrollPos() - InnerRect(rect()).height()); }
void CContainerUI::PageDown() { SetScrollPos(GetScrollPos() + InnerRect(rect()).height()); }

void CContainerUI::EnsureChildVisible(CControlUI* child) {
  if (!child || !scrollEnabled_ || !vscroll_) return;
  // Pending layout is applied first so the child's geometry is current.
  CPaintManagerUI::FlushLayout();
  const QRect inner = InnerRect(rect());
  const QRect r = child->geometry();
  // Scrolls by the least amount needed; e.g. inner bottom 200, child bottom 260 and position 0
  // give position 60.
  if (r.top() < inner.top()) {
    SetScrollPos(GetScrollPos() - (inner.top() - r.top()));
  } else if (r.bottom() > inner.bottom()) {
    SetScrollPos(GetScrollPos() + (r.bottom() - inner.bottom()));
  }
}

void CContainerUI::UpdateScrollBar(int contentHeight, const QRect& rc) {
  contentHeight_ = contentHeight;
  if (!vscroll_) return;
  const QRect inner = rc.marginsRemoved(Scale(inset_));
  // The range is content minus visible height, 0 when all fits or scrolling is off; e.g. content
  // 500 and inner 300 give 0..200.
  const int range = scrollEnabled_ ? std::max(0, contentHeight - inner.height()) : 0;
  // Blocking stops range updates that clamp the value from emitting valueChanged back into
  // arrangement.
  const QSignalBlocker block(vscroll_);
  vscroll_->setRange(0, range);
  vscroll_->setPageStep(std::max(1, inner.height()));
  vscroll_->setSingleStep(Scale(kScrollLine));
  vscroll_->setVisible(range > 0);
  // The bar sits on the right edge of the full rect, ignoring the inset.
  vscroll_->setGeometry(rc.right() + 1 - Scale(kScrollBarWidth), rc.top(), Scale(kScrollBarWidth), rc.height());
  vscroll_->raise();
}

void CContainerUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_SCROLLWHEEL && scrollEnabled_ && GetScrollRange() > 0) {
    const int before = GetScrollPos();
    // A nonzero wParam scrolls up.
    if (event.wParam) LineUp();
    else LineDown();
    // If the position did not move (already at an end), the wheel goes on to the base handler.
    if (GetScrollPos() != before) return;
  }
  CControlUI::DoEvent(event);
}

// --- arrangement -----------------------------------------------------------------

bool CContainerUI::event(QEvent* e) {
  // Qt layout requests get a full arrangement before normal handling.
  if (e->type() == QEvent::LayoutRequest) ArrangeChildren(rect());
  return CControlUI::event(e);
}

QRect CContainerUI::InnerRect(const QRect& rc) const {
  QRect inner = rc.marginsRemoved(Scale(inset_));
  // The bar's width is reserved only while it is shown.
  if (scrollEnabled_ && vscroll_ && vscroll_->isVisibleTo(const_cast<CContainerUI*>(this))) {
    inner.setRight(inner.right() - Scale(kScrollBarWidth));
  }
  return inner;
}

// Floating children sit at their fixed offset and size relative to rc, outside the flow.
bool CContainerUI::PlaceFloat(CControlUI* child, const QRect& rc) {
  if (!child->IsFloat()) return false;
  const QRect r(rc.left() + Scale(child->GetFixedXY().width()), rc.top() + Scale(child->GetFixedXY().height()),
                Scale(child->GetFixedWidth()), Scale(child->GetFixedHeight()));
  child->setGeometry(r);
  return true;
}

namespace {
void Place(CControlUI* child, const QRect& r) {
  // Compared before setting so the recursion below runs only on a real change.
  const bool changed = child->geometry() != r;
  child->setGeometry(r);
  // Nested containers arrange now, also while the window is hidden, so
  // positions are known before the first paint.
  if (auto* c = dynamic_cast<CContainerUI*>(child); c && changed) c->ArrangeChildren(c->rect());
}
}  // namespace

int CContainerUI::ArrangeStacked(const QRect& inner) {
  for (CControlUI* c : items_) {
    // Floats are placed against the whole rect, not the inner one.
    if (!c->IsVisible() || PlaceFloat(c, rect())) continue;
    QRect r = inner.marginsRemoved(Scale(c->GetPadding()));
    const QSize est = c->EstimateSize(r.size());
    // Each child gets its estimate capped at the room, or all the room without one, then min/max,
    // then alignment inside its padded rect.
    int w = est.width() > 0 ? std::min(est.width(), r.width()) : r.width();
    int h = est.height() > 0 ? std::min(est.height(), r.height()) : r.height();
    w = Clamp(w, Scale(c->GetMinWidth()), Scale(c->GetMaxWidth()));
    h = Clamp(h, Scale(c->GetMinHeight()), Scale(c->GetMaxHeight()));
    int x = r.left();
    int y = r.top();
    if (childAlign_ == Align::Center) x += (r.width() - w) / 2;
    if (childAlign_ == Align::End) x += r.width() - w;
    if (childVAlign_ == Align::Center) y += (r.height() - h) / 2;
    if (childVAlign_ == Align::End) y += r.height() - h;
    Place(c, QRect(x, y, w, h));
  }
  // Reports the inner height as the content height.
  return inner.height();
}

int CContainerUI::ArrangeLinear(const QRect& inner, bool horizontal, int scroll) {
  struct Entry {
    CControlUI* c;
    int main;  // fixed length along the axis, 0 = share
    int minMain, maxMain;
    bool stretch;
  };
  std::vector<Entry> entries;
  const int pad = Scale(childPadding_);
  int paddingSum = 0;
  for (CControlUI* c : items_) {
    if (!c->IsVisible() || PlaceFloat(c, rect())) continue;
    const QMargins p = Scale(c->GetPadding());
    const QSize est = c->EstimateSize(inner.size());
    Entry e{c, horizontal ? est.width() : est.height(),
            horizontal ? Scale(c->GetMinWidth()) : Scale(c->GetMinHeight()),
            horizontal ? Scale(c->GetMaxWidth()) : Scale(c->GetMaxHeight()), false};
    // A child with no estimate along the axis shares the leftover length.
    e.stretch = e.main <= 0;
    if (!e.stretch) e.main = Clamp(e.main, e.minMain, e.maxMain);
    paddingSum += horizontal ? p.left() + p.right() : p.top() + p.bottom();
    entries.push_back(e);
  }
  if (entries.empty()) return 0;
  // One gap per adjacent pair of children.
  paddingSum += pad * (static_cast<int>(entries.size()) - 1);
  const int avail = horizontal ? inner.width() : inner.height();
  auto fixedLength = [&] {
    int s = paddingSum;
    for (const Entry& e : entries) s += e.stretch ? 0 : e.main;
    return s;
  };

  // Shares of what is left; a share below a minimum or above a maximum turns
  // that child into a fixed one, and the rest is shared again.
  int stretchCount = static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.stretch; }));
  for (bool changed = true; changed && stretchCount > 0;) {
    changed = false;
    // E.g. avail 300, fixed 100, one stretcher with min 120 and one with none: share 100 is below
    // 120, so the first is fixed at 120 and the other then gets 80.
    const int share = std::max(0, avail - fixedLength()) / stretchCount;
    for (Entry& e : entries) {
      if (!e.stretch || (share >= e.minMain && share <= e.maxMain)) continue;
      e.main = share < e.minMain ? e.minMain : e.maxMain;
      e.stretch = false;
      --stretchCount;
      changed = true;
      // One child is converted per pass, since each conversion changes the share for the rest.
      break;
    }
  }
  const int remaining = std::max(0, avail - fixedLength());
  int lastStretch = -1;
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    if (entries[i].stretch) lastStretch = i;
  }
  const int share = stretchCount > 0 ? remaining / stretchCount : 0;
  // The remainder goes to the last stretcher so lengths fill the room exactly; e.g. 100 over 3
  // gives 33, 33, 34.
  const int leftover = stretchCount > 0 ? remaining - share * stretchCount : 0;
  const int total = fixedLength() + (stretchCount > 0 ? remaining : 0);
  int pos = horizontal ? inner.left() : inner.top();
  // Alignment along the axis applies only when nothing stretches and there is slack.
  if (stretchCount == 0 && total < avail) {
    const Align a = horizontal ? childAlign_ : childVAlign_;
    if (a == Align::Center) pos += (avail - total) / 2;
    if (a == Align::End) pos += avail - total;
  }
  const int start = pos;
  const Align cross = horizontal ? childVAlign_ : childAlign_;
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const Entry& e = entries[i];
    CControlUI* c = e.c;
    const QMargins p = Scale(c->GetPadding());
    int len = e.stretch ? share + (i == lastStretch ? leftover : 0) : e.main;
    const int crossAvail = horizontal ? inner.height() - p.top() - p.bottom() : inner.width() - p.left() - p.right();
    const QSize est = c->EstimateSize(inner.size());
    int crossLen = horizontal ? est.height() : est.width();
    // Across the axis the child takes its estimate capped at the room, or all the room without
    // one, then min/max.
    crossLen = crossLen > 0 ? std::min(crossLen, crossAvail) : crossAvail;
    crossLen = horizontal ? Clamp(crossLen, Scale(c->GetMinHeight()), Scale(c->GetMaxHeight()))
                          : Clamp(crossLen, Scale(c->GetMinWidth()), Scale(c->GetMaxWidth()));
    int crossPos = horizontal ? inner.top() + p.top() : inner.left() + p.left();
    if (cross == Align::Center) crossPos += (crossAvail - crossLen) / 2;
    if (cross == Align::End) crossPos += crossAvail - crossLen;
    QRect r;
    if (horizontal) {
      pos += p.left();
      r = QRect(pos, crossPos, len, crossLen);
      pos += len + p.right() + pad;
    } else {
      pos += p.top();
      // Only the vertical axis is shifted by the scroll offset.
      r = QRect(crossPos, pos - scroll, crossLen, len);
      pos += len + p.bottom() + pad;
    }
    Place(c, r);
  }
  // The content length along the axis, from the aligned start to the end of the last child.
  return pos - pad - start;
}

void CContainerUI::ArrangeChildren(const QRect& rc) {
  // arranging_ blocks re-entry from geometry changes and scroll-bar signals.
  if (arranging_) return;
  arranging_ = true;
  ArrangeStacked(InnerRect(rc));
  // A content height of 0 gives the bar no range.
  UpdateScrollBar(0, rc);
  arranging_ = false;
}

QString CHorizontalLayoutUI::GetClass() const { return QStringLiteral("HorizontalLayout"); }

void CHorizontalLayoutUI::ArrangeChildren(const QRect& rc) {
  if (arranging_) return;
  arranging_ = true;
  // Horizontal layouts never scroll: offset 0 and no range.
  ArrangeLinear(rc.marginsRemoved(Scale(inset_)), true, 0);
  UpdateScrollBar(0, rc);
  arranging_ = false;
}

QString CVerticalLayoutUI::GetClass() const { return QStringLiteral("VerticalLayout"); }

void CVerticalLayoutUI::ArrangeChildren(const QRect& rc) {
  if (arranging_) return;
  arranging_ = true;
  QRect inner = rc.marginsRemoved(Scale(inset_));
  if (!scrollEnabled_) {
    ArrangeLinear(inner, false, 0);
    UpdateScrollBar(0, rc);
  } else {
    // Measure first: the bar takes room only when the children need it.
    int needed = ArrangeLinear(inner, false, 0);
    // When the content overflows, arrange again narrower to leave room for the bar.
    if (needed > inner.height()) {
      inner.setRight(inner.right() - Scale(kScrollBarWidth));
      needed = ArrangeLinear(inner, false, 0);
    }
    // The range is set before the position is read, so a value past the new maximum is clamped
    // first.
    UpdateScrollBar(needed, rc);
    const int scroll = GetScrollPos();
    // The passes above used offset 0, so a third pass applies a nonzero scroll.
    if (scroll > 0) ArrangeLinear(inner, false, scroll);
  }
  arranging_ = false;
}

// --- tab layout ------------------------------------------------------------------

QString CTabLayoutUI::GetClass() const { return QStringLiteral("TabLayout"); }

bool CTabLayoutUI::Add(CControlUI* control) { return AddAt(control, items_.size()); }

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
  if (!CContainerUI::AddAt(control, index)) return false;
  const int at = items_.indexOf(control);
  // The first page added becomes current; inserting at or before the current page shifts it.
  if (curSel_ < 0) {
    curSel_ = 0;
  } else if (at <= curSel_) {
    ++curSel_;
  }
  // A page chosen in the layout becomes current once it exists.
  if (initialSel_ >= 0 && initialSel_ < items_.size()) {
    curSel_ = initialSel_;
    initialSel_ = -1;
  }
  ShowOnly(curSel_);
  return true;
}

bool CTabLayoutUI::RemoveAt(int index, bool doNotDestroy) {
  if (!CContainerUI::RemoveAt(index, doNotDestroy)) return false;
  if (items_.isEmpty()) {
    curSel_ = -1;
  } else if (index < curSel_ || curSel_ >= items_.size()) {
    curSel_ = std::max(0, curSel_ - 1);
  }
  ShowOnly(curSel_);
  return true;
}

void CTabLayoutUI::RemoveAll() {
  CContainerUI::RemoveAll();
  // Cleared explicitly once every page is gone.
  curSel_ = -1;
}

bool CTabLayoutUI::SelectItem(int index, bool triggerEvent) {
  if (index < 0 || index >= items_.size()) return false;
  // An explicit choice cancels any pending selectedid.
  initialSel_ = -1;
  if (index == curSel_) return true;
  const int old = curSel_;
  curSel_ = index;
  ShowOnly(index);
  // wParam is the new page and lParam the old one.
  if (triggerEvent) SendNotify(QString::fromLatin1(notify::kTabSelect), curSel_, old);
  return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control, bool triggerEvent) {
  return SelectItem(items_.indexOf(control), triggerEvent);
}

void CTabLayoutUI::ShowOnly(int index) {
  // Every page but index is hidden; with -1 all are hidden.
  for (int i = 0; i < items_.size(); ++i) items_[i]->SetInternVisible(i == index);
  NeedUpdate();
}

bool CTabLayoutUI::SetAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("selectedid")) {
    auto v = ParseInt(value);
    if (!v) return false;
    // An index not yet present is stored and applied by AddAt once enough pages exist.
    if (*v >= 0 && *v < items_.size()) SelectItem(*v);
    else initialSel_ = *v;
    return true;
  }
  return CContainerUI::SetAttribute(name, value);
}

// Tabs arrange like the base container: every page in the same inner rect.
void CTabLayoutUI::ArrangeChildren(const QRect& rc) { CContainerUI::ArrangeChildren(rc); }

}  // namespace dui
