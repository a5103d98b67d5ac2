/*
 * Base control widget for the layout format. Each CControlUI is a QWidget that stores its layout
 * properties (fixed position and size in unscaled units, padding, min/max, float), its look
 * (colours, background image, border) and its text settings, and turns Qt input events into
 * TEventUI records that Dispatch passes to the virtual DoEvent. DoEvent reports the event as
 * handled or passes it on, and the Qt event is accepted or left for the parent widget accordingly.
 * The paint manager set by SetManager supplies DPI scaling, fonts, styles, timers, focus and
 * notification delivery. Without a manager, scaling is 1, a 14-pixel default font is used and
 * timers and notifications do nothing. Painting runs through DoPaint in a fixed order that
 * subclasses extend through the Paint* hooks.
 */
#include "platform/dui/control.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <QWheelEvent>

#include "platform/dui/image.h"
#include "platform/dui/paint_manager.h"
#include "platform/dui/resource_manager.h"
#include "platform/sys/tick.h"

namespace dui {
namespace {
// Text colours used when neither the layout nor the theme gives one.
constexpr ARGB kDefaultTextColor = 0xFFE6E8EBu;
constexpr ARGB kDefaultDisabledTextColor = 0xFF6B7280u;

// Builds the MK_* key-state mask that TEventUI carries from Qt modifier and button flags. For
// example, Shift held with the left button down gives MK_SHIFT | MK_LBUTTON.
UINT KeyState(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  UINT s = 0;
  if (mods & Qt::ShiftModifier) s |= MK_SHIFT;
  if (mods & Qt::ControlModifier) s |= MK_CONTROL;
  if (mods & Qt::AltModifier) s |= MK_ALT;
  if (buttons & Qt::LeftButton) s |= MK_LBUTTON;
  if (buttons & Qt::RightButton) s |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) s |= MK_MBUTTON;
  return s;
}
}  // namespace

// The last single-line text DrawText laid out. It is kept so that repeated paints with the same
// text, font, elide flag and (when eliding) width reuse the prepared QStaticText instead of
// eliding and preparing it again.
struct CControlUI::TextCache {
  QString text;
  QFont font;
  int width = 0;
  bool elide = false;
  QStaticText shown;
};

CControlUI::CControlUI() {
  // Without mouse tracking, Qt sends move events only while a button is held, and
  // UIEVENT_MOUSEMOVE would be missing for plain hovering.
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover, false);
  // Focus policy follows keyboardEnabled_, so it must be set up here as well as in
  // SetKeyboardEnabled.
  ApplyFocusPolicy();
}

CControlUI::~CControlUI() {
  if (manager_) manager_->ReapObjects(this);
}

QString CControlUI::GetClass() const { return QStringLiteral("Control"); }

void CControlUI::SetName(const QString& name) {
  if (name == name_) return;
  const QString old = name_;
  name_ = name;
  setObjectName(name);
  if (manager_) manager_->OnControlRenamed(this, old);
}

// May be called again with another manager or parent. The mouse transparency depends on the parent
// chain, so it is recomputed. The name is registered on every call with init, but DoInit runs only
// once per control because of inited_.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  manager_ = manager;
  parent_ = parent;
  ApplyMouseTransparency();
  if (manager && init) {
    manager->RegisterName(this);
    if (!inited_) {
      inited_ = true;
      DoInit();
    }
  }
  // Runs even without a manager, so the font switches to the new manager's (or the default) font.
  OnScaleChanged();
}

// --- text ----------------------------------------------------------------

QString CControlUI::GetText() const {
  // With resource text on, text_ is a key for the resource manager. When the lookup is empty, the
  // key itself is shown; e.g. a key with no entry displays as written.
  if (!resourceText_) return text_;
  const QString t = CResourceManager::GetInstance()->GetText(text_);
  return t.isEmpty() ? text_ : t;
}

void CControlUI::SetText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  Invalidate();
}

void CControlUI::SetResourceText(bool on) {
  if (on == resourceText_) return;
  resourceText_ = on;
  // The Qt tooltip holds the already resolved string, so it must be resolved again whenever
  // resourceText_ changes.
  RefreshToolTip();
  Invalidate();
}

QString CControlUI::GetToolTip() const {
  if (!resourceText_) return toolTip_;
  const QString t = CResourceManager::GetInstance()->GetText(toolTip_);
  return t.isEmpty() ? toolTip_ : t;
}

void CControlUI::SetToolTip(const QString& text) {
  toolTip_ = text;
  RefreshToolTip();
}

void CControlUI::RefreshToolTip() { setToolTip(GetToolTip()); }

void CControlUI::SetTextColor(ARGB color) {
  textColor_ = color;
  Invalidate();
}

void CControlUI::SetDisabledTextColor(ARGB color) {
  disabledTextColor_ = color;
  Invalidate();
}

void CControlUI::SetFont(int id) {
  font_ = id;
  OnScaleChanged();
  Invalidate();
}

void CControlUI::SetTextStyle(UINT style) {
  textStyle_ = style;
  Invalidate();
}

void CControlUI::SetTextPadding(const QMargins& padding) {
  textPadding_ = padding;
  Invalidate();
}

ARGB CControlUI::CurrentTextColor() const {
  // A colour of 0 means unset and falls back to the built-in default. isEnabled() is Qt's state,
  // which is also false when an ancestor widget is disabled.
  if (!isEnabled()) return disabledTextColor_ ? disabledTextColor_ : kDefaultDisabledTextColor;
  return textColor_ ? textColor_ : kDefaultTextColor;
}

// Only resource-text controls show different strings after a language change; others skip the
// repaint.
void CControlUI::OnLanguageChanged() {
  if (!resourceText_) return;
  RefreshToolTip();
  Invalidate();
}

void CControlUI::OnScaleChanged() {
  QWidget::setFont(GetQFont(font_));
  Invalidate();
}

// --- look ----------------------------------------------------------------

void CControlUI::SetBkColor(ARGB color) {
  if (color == bkColor_) return;
  bkColor_ = color;
  Invalidate();
}

void CControlUI::SetBkImage(const QString& image) {
  if (image == bkImage_) return;
  bkImage_ = image;
  Invalidate();
}

void CControlUI::SetBorderColor(ARGB color) {
  borderColor_ = color;
  Invalidate();
}

void CControlUI::SetFocusBorderColor(ARGB color) {
  focusBorderColor_ = color;
  Invalidate();
}

void CControlUI::SetBorderSize(int size) {
  borderSize_ = qMax(0, size);
  Invalidate();
}

void CControlUI::SetBorderRound(QSize radii) {
  borderRound_ = radii;
  Invalidate();
}

// --- geometry --------------------------------------------------------------

QRect CControlUI::GetPos() const {
  // Position in the top-level window's coordinates; the window itself is at (0,0).
  const QWidget* top = window();
  return QRect(top == this ? QPoint(0, 0) : mapTo(top, QPoint(0, 0)), size());
}

// Takes a window rectangle in device pixels, makes the control floating and stores the position
// relative to the parent, divided by the DPI scale so the stored values are layout units. For
// example, at scale 1.5 a 150-pixel-wide rectangle stores fixedWidth_ 100.
void CControlUI::SetPos(const QRect& rcWindow) {
  float_ = true;
  QPoint topLeft = rcWindow.topLeft();
  if (QWidget* p = parentWidget()) topLeft = p->mapFrom(window(), topLeft);
  const double s = manager_ ? manager_->GetDPIScale() : 1.0;
  fixedXY_ = QSize(qRound(topLeft.x() / s), qRound(topLeft.y() / s));
  fixedWidth_ = qRound(rcWindow.width() / s);
  fixedHeight_ = qRound(rcWindow.height() / s);
  NeedParentUpdate();
}

void CControlUI::SetPadding(const QMargins& padding) {
  padding_ = padding;
  NeedParentUpdate();
}

void CControlUI::SetFixedXY(QSize xy) {
  fixedXY_ = xy;
  NeedParentUpdate();
}

void CControlUI::SetFixedWidth(int cx) {
  // Negative widths are ignored, not clamped, unlike the min/max setters, which clamp to 0. An
  // unchanged value skips the relayout.
  if (cx < 0 || cx == fixedWidth_) return;
  fixedWidth_ = cx;
  NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0 || cy == fixedHeight_) return;
  fixedHeight_ = cy;
  NeedParentUpdate();
}

void CControlUI::SetMinWidth(int cx) {
  minWidth_ = qMax(0, cx);
  NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int cx) {
  maxWidth_ = qMax(0, cx);
  NeedParentUpdate();
}

void CControlUI::SetMinHeight(int cy) {
  minHeight_ = qMax(0, cy);
  NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int cy) {
  maxHeight_ = qMax(0, cy);
  NeedParentUpdate();
}

void CControlUI::SetFloat(bool on) {
  float_ = on;
  // Raising puts a floating child above its siblings in Qt's stacking order, so it paints over the
  // laid-out children.
  if (on) raise();
  NeedParentUpdate();
}

// Base estimate is the scaled fixed size, whatever space is offered; subclasses may measure
// content instead.
QSize CControlUI::EstimateSize(QSize /*available*/) { return QSize(Scale(fixedWidth_), Scale(fixedHeight_)); }

// --- state -----------------------------------------------------------------

bool CControlUI::IsVisible() const {
  // Visible only if visible_ and internVisible_ are both true on this control and on every
  // ancestor along parent_.
  for (const CControlUI* c = this; c; c = c->parent_) {
    if (!c->visible_ || !c->internVisible_) return false;
  }
  return true;
}

void CControlUI::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // A control outside any parent stays hidden: showing it would open a window.
  if (parentWidget()) QWidget::setVisible(visible_ && internVisible_);
  NeedParentUpdate();
}

void CControlUI::SetInternVisible(bool visible) {
  if (visible == internVisible_) return;
  internVisible_ = visible;
  // Changes only what Qt shows. Unlike SetVisible, it asks no parent for a new layout.
  if (parentWidget()) QWidget::setVisible(visible_ && internVisible_);
}

void CControlUI::SetEnabled(bool enabled) {
  enabled_ = enabled;
  // Qt's setEnabled also disables the child widgets, so text colour falls back to the disabled
  // colour for them too.
  QWidget::setEnabled(enabled);
  Invalidate();
}

void CControlUI::SetMouseEnabled(bool enabled) {
  mouseEnabled_ = enabled;
  ApplyMouseTransparency();
}

// The control ignores the mouse when its own mouse flag is off or when any ancestor blocks its
// children's mouse. Qt then delivers those events to the widget beneath.
void CControlUI::ApplyMouseTransparency() {
  bool blocked = !mouseEnabled_;
  for (CControlUI* p = parent_; p && !blocked; p = p->parent_) {
    if (p->blocksChildMouse_) blocked = true;
  }
  setAttribute(Qt::WA_TransparentForMouseEvents, blocked);
}

void CControlUI::SetKeyboardEnabled(bool enabled) {
  keyboardEnabled_ = enabled;
  ApplyFocusPolicy();
}

void CControlUI::ApplyFocusPolicy() { setFocusPolicy(keyboardEnabled_ ? PreferredFocusPolicy() : Qt::NoFocus); }

void CControlUI::SetFocus() {
  // Goes through the manager when there is one, so the manager's focus handling sees the change.
  if (manager_) manager_->SetFocus(this);
  else setFocus(Qt::OtherFocusReason);
}

QString CControlUI::GetVirtualWnd() const {
  // The nearest non-empty virtual window name up the parent chain, so children inherit their
  // container's name.
  for (const CControlUI* c = this; c; c = c->parent_) {
    if (!c->virtualWnd_.isEmpty()) return c->virtualWnd_;
  }
  return {};
}

// --- attributes ------------------------------------------------------------

bool CControlUI::SetAttribute(const QString& name, const QString& value) {
  // Each parsing helper returns false on a malformed value and then leaves the property untouched.
  auto setColor = [&](void (CControlUI::*setter)(ARGB)) {
    auto c = ParseColor(value);
    if (!c) return false;
    (this->*setter)(*c);
    return true;
  };
  auto setInt = [&](void (CControlUI::*setter)(int)) {
    auto v = ParseInt(value);
    if (!v) return false;
    (this->*setter)(*v);
    return true;
  };
  // Takes any callable, since the boolean setters are called through lambdas rather than as member
  // pointers.
  auto setBool = [&](auto fn) {
    auto v = ParseBool(value);
    if (!v) return false;
    fn(*v);
    return true;
  };

  if (name == QLatin1String("name")) { SetName(value); return true; }
  if (name == QLatin1String("text")) { SetText(value); return true; }
  if (name == QLatin1String("tooltip")) { SetToolTip(value); return true; }
  if (name == QLatin1String("userdata")) { SetUserData(value); return true; }
  if (name == QLatin1String("virtualwnd")) { SetVirtualWnd(value); return true; }
  if (name == QLatin1String("tag")) {
    bool ok = false;
    // Base 0 lets Qt accept decimal, "0x" hexadecimal and leading-zero octal forms.
    const qulonglong t = value.trimmed().toULongLong(&ok, 0);
    if (!ok) return false;
    SetTag(static_cast<UINT_PTR>(t));
    return true;
  }
  if (name == QLatin1String("style")) return ApplyStyle(value);
  if (name == QLatin1String("visible")) return setBool([this](bool v) { SetVisible(v); });
  if (name == QLatin1String("enabled")) return setBool([this](bool v) { SetEnabled(v); });
  if (name == QLatin1String("mouse")) return setBool([this](bool v) { SetMouseEnabled(v); });
  if (name == QLatin1String("keyboard")) return setBool([this](bool v) { SetKeyboardEnabled(v); });
  if (name == QLatin1String("menu")) return setBool([this](bool v) { SetContextMenuUsed(v); });
  if (name == QLatin1String("resourcetext")) return setBool([this](bool v) { SetResourceText(v); });
  if (name == QLatin1String("float")) return setBool([this](bool v) { SetFloat(v); });
  // Writes the fields directly: negative sizes are clamped to 0 rather than ignored, and float_ is
  // not changed.
  if (name == QLatin1String("pos")) {
    auto r = ParseRect(value);
    if (!r) return false;
    fixedXY_ = QSize(r->left(), r->top());
    fixedWidth_ = qMax(0, r->width());
    fixedHeight_ = qMax(0, r->height());
    NeedParentUpdate();
    return true;
  }
  if (name == QLatin1String("width")) return setInt(&CControlUI::SetFixedWidth);
  if (name == QLatin1String("height")) return setInt(&CControlUI::SetFixedHeight);
  if (name == QLatin1String("minwidth")) return setInt(&CControlUI::SetMinWidth);
  if (name == QLatin1String("maxwidth")) return setInt(&CControlUI::SetMaxWidth);
  if (name == QLatin1String("minheight")) return setInt(&CControlUI::SetMinHeight);
  if (name == QLatin1String("maxheight")) return setInt(&CControlUI::SetMaxHeight);
  if (name == QLatin1String("padding")) {
    auto m = ParseMargins(value);
    if (!m) return false;
    SetPadding(*m);
    return true;
  }
  if (name == QLatin1String("bkcolor")) return setColor(&CControlUI::SetBkColor);
  if (name == QLatin1String("bkimage")) { SetBkImage(value); return true; }
  if (name == QLatin1String("bordercolor")) return setColor(&CControlUI::SetBorderColor);
  if (name == QLatin1String("focusbordercolor")) return setColor(&CControlUI::SetFocusBorderColor);
  if (name == QLatin1String("bordersize")) return setInt(&CControlUI::SetBorderSize);
  if (name == QLatin1String("borderround")) {
    auto s = ParseSize(value);
    if (!s) return false;
    SetBorderRound(*s);
    return true;
  }
  // Text attributes are accepted only by controls whose UsesText() is true; for others they count
  // as unknown.
  if (!UsesText()) return false;
  if (name == QLatin1String("textcolor")) return setColor(&CControlUI::SetTextColor);
  if (name == QLatin1String("disabledtextcolor")) return setColor(&CControlUI::SetDisabledTextColor);
  if (name == QLatin1String("font")) return setInt(&CControlUI::SetFont);
  if (name == QLatin1String("textpadding")) {
    auto m = ParseMargins(value);
    if (!m) return false;
    SetTextPadding(*m);
    return true;
  }
  if (name == QLatin1String("align")) {
    auto a = ParseAlign(value, false);
    if (!a) return false;
    // Both horizontal bits are cleared first, so Start leaves left alignment and the flags never
    // combine.
    UINT s = textStyle_ & ~(DT_CENTER | DT_RIGHT);
    if (*a == Align::Center) s |= DT_CENTER;
    if (*a == Align::End) s |= DT_RIGHT;
    SetTextStyle(s);
    return true;
  }
  if (name == QLatin1String("valign")) {
    auto a = ParseAlign(value, true);
    if (!a) return false;
    UINT s = textStyle_ & ~(DT_VCENTER | DT_BOTTOM);
    if (*a == Align::Center) s |= DT_VCENTER;
    if (*a == Align::End) s |= DT_BOTTOM;
    SetTextStyle(s);
    return true;
  }
  if (name == QLatin1String("endellipsis")) {
    return setBool([this](bool v) { SetTextStyle(v ? (textStyle_ | DT_END_ELLIPSIS) : (textStyle_ & ~DT_END_ELLIPSIS)); });
  }
  if (name == QLatin1String("wordbreak") || name == QLatin1String("multiline")) {
    return setBool([this](bool v) {
      // Word break and single line are kept mutually exclusive; turning one on clears the other.
      SetTextStyle(v ? ((textStyle_ | DT_WORDBREAK) & ~DT_SINGLELINE) : ((textStyle_ & ~DT_WORDBREAK) | DT_SINGLELINE));
    });
  }
  return false;
}

bool CControlUI::ApplyAttributeList(const QString& list) {
  auto parsed = ParseAttributeList(list);
  if (!parsed) return false;
  return ApplyAttributeList(*parsed);
}

bool CControlUI::ApplyAttributeList(const AttributeList& list) {
  bool all = true;
  // SetAttribute is evaluated before && all, so every attribute is applied even after a failure.
  // The result is false if any attribute failed.
  for (const auto& [n, v] : list) all = SetAttribute(n, v) && all;
  return all;
}

bool CControlUI::ApplyStyle(const QString& styleName) {
  // Styles come from the manager, so a control without one cannot apply a style.
  if (!manager_) return false;
  const AttributeList* style = manager_->GetStyle(styleName);
  if (!style) return false;
  return ApplyAttributeList(*style);
}

// --- updates and timers ----------------------------------------------------

void CControlUI::Invalidate() { update(); }

// Invalidates this control's own layout and posts a LayoutRequest, so its children are arranged
// again from the event loop rather than inside this call.
void CControlUI::NeedUpdate() {
  if (layout()) {
    layout()->invalidate();
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
  }
  update();
}

// Size and position properties are decided by the parent's layout, so the parent is asked to
// relayout. A CControlUI parent goes through NeedUpdate, a plain widget parent with a layout gets
// the same treatment directly, and with no parent only a repaint happens.
void CControlUI::NeedParentUpdate() {
  if (QWidget* p = parentWidget()) {
    if (auto* c = dynamic_cast<CControlUI*>(p)) {
      c->NeedUpdate();
    } else if (p->layout()) {
      p->layout()->invalidate();
      QCoreApplication::postEvent(p, new QEvent(QEvent::LayoutRequest));
    }
  }
  update();
}

// Fails (returns false) when no manager is set.
bool CControlUI::SetTimer(UINT id, UINT elapseMs) { return manager_ && manager_->SetTimer(this, id, elapseMs); }
bool CControlUI::KillTimer(UINT id) { return manager_ && manager_->KillTimer(this, id); }
void CControlUI::KillTimer() {
  if (manager_) manager_->KillTimer(this);
}

// Without a manager, values pass through unscaled.
int CControlUI::Scale(int value) const { return manager_ ? manager_->Scale(value) : value; }

QMargins CControlUI::Scale(const QMargins& m) const {
  return QMargins(Scale(m.left()), Scale(m.top()), Scale(m.right()), Scale(m.bottom()));
}

QFont CControlUI::GetQFont(int id) const {
  if (manager_) return manager_->GetFont(id);
  QFont f;
  f.setPixelSize(14);
  return f;
}

// Notifications need the manager to deliver them and are dropped without one. ptMouse is the
// cursor in this control's coordinates.
void CControlUI::SendNotify(const QString& type, WPARAM wParam, LPARAM lParam, bool async) {
  if (!manager_) return;
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = this;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.ptMouse = mapFromGlobal(QCursor::pos());
  manager_->SendNotify(msg, async);
}

// --- events ----------------------------------------------------------------

TEventUI CControlUI::MakeEvent(int type) const {
  TEventUI e;
  e.Type = type;
  e.pSender = const_cast<CControlUI*>(this);
  e.dwTimestamp = sys::GetTickCount();
  e.ptMouse = mapFromGlobal(QCursor::pos());
  return e;
}

// Returns true when the event was handled. The QPointer detects a control deleted inside its own
// DoEvent; that case counts as handled, so the caller neither reads the deleted control nor passes
// the event on.
bool CControlUI::Dispatch(TEventUI& event) {
  event.bPassToParent = false;
  QPointer<CControlUI> self(this);
  DoEvent(event);
  return !self || !event.bPassToParent;
}

// Default handling: it tracks focus for the focus border and notifies, and it forwards timers as
// notifications. It sends a menu notification only when the menu is enabled, and it consumes mouse
// enter and leave. Anything else is marked to pass to the parent, which leaves the Qt event
// unaccepted.
void CControlUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
      focused_ = true;
      Invalidate();
      SendNotify(QString::fromLatin1(notify::kSetFocus));
      return;
    case UIEVENT_KILLFOCUS:
      focused_ = false;
      Invalidate();
      SendNotify(QString::fromLatin1(notify::kKillFocus));
      return;
    case UIEVENT_TIMER:
      SendNotify(QString::fromLatin1(notify::kTimer), event.wParam, event.lParam);
      return;
    case UIEVENT_CONTEXTMENU:
      if (menuUsed_) {
        SendNotify(QString::fromLatin1(notify::kMenu), event.wParam, event.lParam);
        return;
      }
      break;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      return;
    default:
      break;
  }
  event.bPassToParent = true;
}

namespace {
TEventUI MouseEvent(const CControlUI* c, int type, const QMouseEvent* e) {
  TEventUI ev;
  ev.Type = type;
  ev.pSender = const_cast<CControlUI*>(c);
  ev.dwTimestamp = sys::GetTickCount();
  ev.ptMouse = e->position().toPoint();
  ev.wKeyState = KeyState(e->modifiers(), e->buttons());
  return ev;
}
}  // namespace

void CControlUI::mousePressEvent(QMouseEvent* e) {
  TEventUI ev = MouseEvent(this, e->button() == Qt::RightButton ? UIEVENT_RBUTTONDOWN : UIEVENT_BUTTONDOWN, e);
  // Buttons other than left and right are ignored, so Qt offers them to the parent widget.
  if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) {
    e->ignore();
    return;
  }
  e->setAccepted(Dispatch(ev));
}

void CControlUI::mouseReleaseEvent(QMouseEvent* e) {
  TEventUI ev = MouseEvent(this, e->button() == Qt::RightButton ? UIEVENT_RBUTTONUP : UIEVENT_BUTTONUP, e);
  if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) {
    e->ignore();
    return;
  }
  e->setAccepted(Dispatch(ev));
}

void CControlUI::mouseDoubleClickEvent(QMouseEvent* e) {
  // Only left-button double clicks become UIEVENT_DBLCLICK.
  if (e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  TEventUI ev = MouseEvent(this, UIEVENT_DBLCLICK, e);
  e->setAccepted(Dispatch(ev));
}

void CControlUI::mouseMoveEvent(QMouseEvent* e) {
  TEventUI ev = MouseEvent(this, UIEVENT_MOUSEMOVE, e);
  e->setAccepted(Dispatch(ev));
}

void CControlUI::enterEvent(QEnterEvent* e) {
  TEventUI ev = MakeEvent(UIEVENT_MOUSEENTER);
  ev.ptMouse = e->position().toPoint();
  Dispatch(ev);
}

void CControlUI::leaveEvent(QEvent*) {
  TEventUI ev = MakeEvent(UIEVENT_MOUSELEAVE);
  Dispatch(ev);
}

void CControlUI::wheelEvent(QWheelEvent* e) {
  TEventUI ev = MakeEvent(UIEVENT_SCROLLWHEEL);
  ev.ptMouse = e->position().toPoint();
  // wParam is 1 for a positive vertical delta (wheel turned away) and 0 otherwise. lParam keeps
  // Qt's raw delta, which is 120 per standard wheel step.
  ev.wParam = e->angleDelta().y() > 0 ? 1 : 0;
  ev.lParam = e->angleDelta().y();
  ev.wKeyState = KeyState(e->modifiers(), e->buttons());
  e->setAccepted(Dispatch(ev));
}

void CControlUI::keyPressEvent(QKeyEvent* e) {
  TEventUI ev = MakeEvent(UIEVENT_KEYDOWN);
  ev.chKey = e->key();
  ev.wKeyState = KeyState(e->modifiers(), Qt::NoButton);
  e->setAccepted(Dispatch(ev));
}

void CControlUI::keyReleaseEvent(QKeyEvent* e) {
  TEventUI ev = MakeEvent(UIEVENT_KEYUP);
  ev.chKey = e->key();
  ev.wKeyState = KeyState(e->modifiers(), Qt::NoButton);
  e->setAccepted(Dispatch(ev));
}

void CControlUI::focusInEvent(QFocusEvent* e) {
  // The base handler runs first so Qt's focus bookkeeping is done before the notification is sent.
  QWidget::focusInEvent(e);
  TEventUI ev = MakeEvent(UIEVENT_SETFOCUS);
  Dispatch(ev);
}

void CControlUI::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  TEventUI ev = MakeEvent(UIEVENT_KILLFOCUS);
  Dispatch(ev);
}

void CControlUI::contextMenuEvent(QContextMenuEvent* e) {
  TEventUI ev = MakeEvent(UIEVENT_CONTEXTMENU);
  ev.ptMouse = e->pos();
  e->setAccepted(Dispatch(ev));
}

// --- painting --------------------------------------------------------------

void CControlUI::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  DoPaint(painter, rect());
}

// The border is painted last so it lies over the background, images and text.
void CControlUI::DoPaint(QPainter& painter, const QRect& rc) {
  PaintBkColor(painter, rc);
  PaintBkImage(painter, rc);
  PaintStatusImage(painter, rc);
  PaintText(painter, rc);
  PaintBorder(painter, rc);
}

namespace {
void FillRounded(QPainter& painter, const QRectF& rc, ARGB color, QSizeF radii) {
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(ToQColor(color));
  // Rounded when either radius is positive; otherwise a plain rectangle fill.
  if (radii.width() > 0 || radii.height() > 0) {
    painter.drawRoundedRect(rc, radii.width(), radii.height());
  } else {
    painter.fillRect(rc, ToQColor(color));
  }
  painter.restore();
}
}  // namespace

void CControlUI::PaintBkColor(QPainter& painter, const QRect& rc) {
  // 0 means no background colour.
  if (bkColor_ == 0) return;
  FillRounded(painter, rc, bkColor_, QSizeF(Scale(borderRound_.width()), Scale(borderRound_.height())));
}

void CControlUI::PaintBkImage(QPainter& painter, const QRect& rc) {
  if (!bkImage_.isEmpty()) DrawImage(painter, bkImage_, rc);
}

// Hook for subclasses; the base control has no state images.
void CControlUI::PaintStatusImage(QPainter&, const QRect&) {}

// Hook for subclasses; the base control paints no text.
void CControlUI::PaintText(QPainter&, const QRect&) {}

void CControlUI::PaintBorder(QPainter& painter, const QRect& rc) {
  // The focus border colour is used only while focused and when it is set; otherwise the normal
  // border colour is used.
  const ARGB color = (focused_ && focusBorderColor_) ? focusBorderColor_ : borderColor_;
  if (borderSize_ <= 0 || color == 0) return;
  const qreal w = Scale(borderSize_);
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(ToQColor(color), w));
  // A pen is centred on its path, so insetting by half the width keeps the stroke inside rc. For
  // example, with w=2 a 0..100 rectangle is stroked along 1..99.
  const QRectF r = QRectF(rc).adjusted(w / 2, w / 2, -w / 2, -w / 2);
  // QSize::isEmpty is true when either radius is 0, so the border is rounded only when both radii
  // are positive.
  if (!borderRound_.isEmpty()) {
    painter.drawRoundedRect(r, Scale(borderRound_.width()), Scale(borderRound_.height()));
  } else {
    painter.drawRect(r);
  }
  painter.restore();
}

bool CControlUI::DrawImage(QPainter& painter, const QString& description, const QRect& rc) {
  return dui::DrawImage(painter, description, rc, manager_ ? manager_->GetDPIScale() : 1.0);
}

void CControlUI::DrawText(QPainter& painter, const QRect& rc, const QString& text, ARGB color, UINT style,
                          std::optional<int> fontId) {
  // Nothing is drawn for empty text, a zero colour or an empty rectangle.
  if (text.isEmpty() || color == 0 || rc.isEmpty()) return;
  const QFont font = GetQFont(fontId.value_or(font_));
  painter.save();
  painter.setFont(font);
  painter.setPen(ToQColor(color));
  // Wrapped text is drawn directly with Qt alignment flags and bypasses the cache.
  if (style & DT_WORDBREAK) {
    int flags = Qt::TextWordWrap;
    flags |= (style & DT_CENTER) ? Qt::AlignHCenter : (style & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (style & DT_VCENTER) ? Qt::AlignVCenter : (style & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    painter.drawText(rc, flags, text);
    painter.restore();
    return;
  }
  const bool elide = (style & DT_END_ELLIPSIS) != 0;
  // The cache is rebuilt when the text, font or elide flag changes. The width matters only when
  // eliding, since unelided text does not depend on it.
  if (!textCache_ || textCache_->text != text || textCache_->font != font || textCache_->elide != elide ||
      (elide && textCache_->width != rc.width())) {
    if (!textCache_) textCache_ = std::make_unique<TextCache>();
    textCache_->text = text;
    textCache_->font = font;
    textCache_->width = rc.width();
    textCache_->elide = elide;
    QString line = text;
    // This path draws one line, so newlines are shown as spaces.
    line.replace('\n', ' ');
    if (elide) line = QFontMetrics(font).elidedText(line, Qt::ElideRight, rc.width());
    textCache_->shown.setText(line);
    textCache_->shown.setTextFormat(Qt::PlainText);
    textCache_->shown.setPerformanceHint(QStaticText::AggressiveCaching);
    textCache_->shown.prepare(QTransform(), font);
  }
  const QSizeF size = textCache_->shown.size();
  qreal x = rc.left();
  if (style & DT_CENTER) x += (rc.width() - size.width()) / 2.0;
  else if (style & DT_RIGHT) x += rc.width() - size.width();
  qreal y = rc.top();
  if (style & DT_VCENTER) y += (rc.height() - size.height()) / 2.0;
  else if (style & DT_BOTTOM) y += rc.height() - size.height();
  // Clipping is used only when the text is larger than rc. Centred or right-aligned overflow
  // starts left of rc; e.g. 140-pixel text centred in a 100-pixel rectangle starts 20 pixels
  // before its left edge and is cut on both sides.
  if (size.width() > rc.width() || size.height() > rc.height()) painter.setClipRect(rc, Qt::IntersectClip);
  painter.drawStaticText(QPointF(x, y), textCache_->shown);
  painter.restore();
}

}  // namespace dui
