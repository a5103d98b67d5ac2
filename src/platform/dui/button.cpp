/*
 * Implements three buttons on top of a label: CButtonUI tracks hot, pushed and captured bits in
 * state_ from mouse and key events and raises "click" through Activate; COptionUI adds a selected
 * flag and exclusive groups registered with the paint manager; CCheckBoxUI adds "checkclick" after
 * the option's handling. Painting picks a background colour, a state image and a fore image from
 * state_ folded with the enabled and focus state by EffectiveState, drawing a faded image when
 * disabled. Attributes go through tables of name-to-setter rows, and names no table knows fall to
 * the base class.
 */
#include "platform/dui/button.h"

#include <QPainter>

#include <optional>
#include <type_traits>
#include <utility>

#include "platform/dui/paint_manager.h"

namespace dui {
namespace {

// Sets an attribute named in a table of image or colour setters; nullopt when
// the table has no row of that name.
template <typename Control, typename Arg, size_t N>
std::optional<bool> SetFromTable(Control* control, const std::pair<const char*, void (Control::*)(Arg)> (&rows)[N],
                                 const QString& name, const QString& value) {
  // True after setting; false when a colour fails to parse, so the attribute fails without
  // reaching the base class.
  for (const auto& [n, setter] : rows) {
    if (name != QLatin1String(n)) continue;
    // Decided at compile time: colour tables parse the text first, image tables store it
    // unchanged.
    if constexpr (std::is_same_v<Arg, ARGB>) {
      auto c = ParseColor(value);
      if (!c) return false;
      (control->*setter)(*c);
    } else {
      (control->*setter)(value);
    }
    return true;
  }
  // nullopt tells the caller to try the next table or the base class.
  return std::nullopt;
}

}  // namespace

CButtonUI::CButtonUI() {
  SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  ApplyFocusPolicy();
}

QString CButtonUI::GetClass() const { return QStringLiteral("Button"); }

bool CButtonUI::Activate() {
  // A hidden or disabled button raises nothing, whether reached by mouse, key or direct call.
  if (!isEnabled() || !IsVisible()) return false;
  SendNotify(QString::fromLatin1(notify::kClick));
  return true;
}

void CButtonUI::SetButtonState(UINT state) {
  // Replaces every bit, the captured bit included.
  state_ = state;
  Invalidate();
}

// Each setter stores the value and repaints, even when the value is unchanged.
#define DUI_SETTER(Class, Name, Type, member) \
  void Class::Set##Name(Type value) {          \
    member = value;                             \
    Invalidate();                               \
  }
DUI_SETTER(CButtonUI, NormalImage, const QString&, normalImage_)
DUI_SETTER(CButtonUI, HotImage, const QString&, hotImage_)
DUI_SETTER(CButtonUI, PushedImage, const QString&, pushedImage_)
DUI_SETTER(CButtonUI, FocusedImage, const QString&, focusedImage_)
DUI_SETTER(CButtonUI, DisabledImage, const QString&, disabledImage_)
DUI_SETTER(CButtonUI, ForeImage, const QString&, foreImage_)
DUI_SETTER(CButtonUI, HotForeImage, const QString&, hotForeImage_)
DUI_SETTER(CButtonUI, PushedForeImage, const QString&, pushedForeImage_)
DUI_SETTER(CButtonUI, HotBkColor, ARGB, hotBkColor_)
DUI_SETTER(CButtonUI, PushedBkColor, ARGB, pushedBkColor_)
DUI_SETTER(CButtonUI, DisabledBkColor, ARGB, disabledBkColor_)
DUI_SETTER(CButtonUI, HotTextColor, ARGB, hotTextColor_)
DUI_SETTER(CButtonUI, PushedTextColor, ARGB, pushedTextColor_)
DUI_SETTER(CButtonUI, FocusedTextColor, ARGB, focusedTextColor_)
DUI_SETTER(COptionUI, SelectedImage, const QString&, selectedImage_)
DUI_SETTER(COptionUI, SelectedHotImage, const QString&, selectedHotImage_)
DUI_SETTER(COptionUI, SelectedPushedImage, const QString&, selectedPushedImage_)
DUI_SETTER(COptionUI, SelectedDisabledImage, const QString&, selectedDisabledImage_)
DUI_SETTER(COptionUI, SelectedForeImage, const QString&, selectedForeImage_)
DUI_SETTER(COptionUI, SelectedBkColor, ARGB, selectedBkColor_)
DUI_SETTER(COptionUI, SelectedHotBkColor, ARGB, selectedHotBkColor_)
DUI_SETTER(COptionUI, SelectedTextColor, ARGB, selectedTextColor_)
#undef DUI_SETTER

bool CButtonUI::SetAttribute(const QString& name, const QString& value) {
  static const std::pair<const char*, void (CButtonUI::*)(const QString&)> images[] = {
      {"normalimage", &CButtonUI::SetNormalImage},     {"hotimage", &CButtonUI::SetHotImage},
      {"pushedimage", &CButtonUI::SetPushedImage},     {"focusedimage", &CButtonUI::SetFocusedImage},
      {"disabledimage", &CButtonUI::SetDisabledImage}, {"foreimage", &CButtonUI::SetForeImage},
      {"hotforeimage", &CButtonUI::SetHotForeImage},   {"pushedforeimage", &CButtonUI::SetPushedForeImage},
  };
  // Images first, then colours, then the label's attributes; the first table with a matching row
  // decides.
  if (auto handled = SetFromTable(this, images, name, value)) return *handled;
  static const std::pair<const char*, void (CButtonUI::*)(ARGB)> colors[] = {
      {"hotbkcolor", &CButtonUI::SetHotBkColor},         {"pushedbkcolor", &CButtonUI::SetPushedBkColor},
      {"disabledbkcolor", &CButtonUI::SetDisabledBkColor}, {"hottextcolor", &CButtonUI::SetHotTextColor},
      {"pushedtextcolor", &CButtonUI::SetPushedTextColor}, {"focusedtextcolor", &CButtonUI::SetFocusedTextColor},
  };
  if (auto handled = SetFromTable(this, colors, name, value)) return *handled;
  return CLabelUI::SetAttribute(name, value);
}

void CButtonUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_MOUSEENTER:
      if (isEnabled()) {
        // A disabled button doesn't light up on hover, but leaving always clears the hot bit.
        state_ |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      state_ &= ~UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // A press or double-click inside captures the mouse, so the moves and the release that
      // follow are handled here.
      if (isEnabled() && rect().contains(event.ptMouse)) {
        state_ |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      if (state_ & UISTATE_CAPTURED) {
        // While captured, dragging out un-pushes and dragging back re-pushes, keeping the capture.
        if (rect().contains(event.ptMouse)) state_ |= UISTATE_PUSHED;
        else state_ &= ~UISTATE_PUSHED;
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if (state_ & UISTATE_CAPTURED) {
        state_ &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
        // Released inside clicks; released outside only drops the capture. The state is cleared
        // and repainted before Activate runs.
        if (rect().contains(event.ptMouse)) Activate();
      }
      return;
    case UIEVENT_KEYDOWN:
      // These keys are consumed even when disabled, so they never reach the label.
      if (event.chKey == Qt::Key_Space || event.chKey == Qt::Key_Return || event.chKey == Qt::Key_Enter) {
        if (isEnabled()) Activate();
        return;
      }
      break;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

UINT CButtonUI::EffectiveState() const {
  UINT s = state_;
  // The disabled bit is derived from the widget, so any stored value is overridden.
  if (!isEnabled()) s |= UISTATE_DISABLED;
  else s &= ~UISTATE_DISABLED;
  if (IsFocused()) s |= UISTATE_FOCUSED;
  return s;
}

void CButtonUI::FillState(QPainter& painter, const QRect& rc, ARGB color) {
  // A colour of 0 means unset and draws nothing.
  if (!color) return;
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(ToQColor(color));
  const QSize r = GetBorderRound();
  // Rounded with the scaled border radius when one is set, else a square fill.
  if (!r.isEmpty()) painter.drawRoundedRect(QRectF(rc), Scale(r.width()), Scale(r.height()));
  else painter.fillRect(rc, ToQColor(color));
  painter.restore();
}

void CButtonUI::DrawStateImage(QPainter& painter, const QRect& rc, const QString& image, const QString& fallback) {
  if (!image.isEmpty()) {
    DrawImage(painter, image, rc);
  } else if (!fallback.isEmpty()) {
    painter.save();
    // Multiplies the current opacity, so an already faded painter fades further.
    painter.setOpacity(painter.opacity() * 0.45);
    DrawImage(painter, fallback, rc);
    painter.restore();
  }
}

void CButtonUI::PaintStatusImage(QPainter& painter, const QRect& rc) {
  const UINT s = EffectiveState();
  if (s & UISTATE_DISABLED) {
    FillState(painter, rc, disabledBkColor_);
    DrawStateImage(painter, rc, disabledImage_, normalImage_);
  } else {
    // Pushed without a pushed colour falls back to the hot colour.
    if (s & UISTATE_PUSHED) FillState(painter, rc, pushedBkColor_ ? pushedBkColor_ : hotBkColor_);
    else if (s & UISTATE_HOT) FillState(painter, rc, hotBkColor_);
    // Priority is pushed, then hot (pushed also counts here), then focused, then normal, each
    // skipping an empty image; hot and focused with no hot image draws the focused image.
    const QString& img = ((s & UISTATE_PUSHED) && !pushedImage_.isEmpty()) ? pushedImage_
                         : ((s & (UISTATE_HOT | UISTATE_PUSHED)) && !hotImage_.isEmpty()) ? hotImage_
                         : ((s & UISTATE_FOCUSED) && !focusedImage_.isEmpty()) ? focusedImage_
                                                                                 : normalImage_;
    if (!img.isEmpty()) DrawImage(painter, img, rc);
  }
  const QString& fore = ((s & UISTATE_PUSHED) && !pushedForeImage_.isEmpty()) ? pushedForeImage_
                        : ((s & (UISTATE_HOT | UISTATE_PUSHED)) && !hotForeImage_.isEmpty()) ? hotForeImage_
                                                                                            : foreImage_;
  if (!fore.isEmpty()) {
    // A disabled button draws its fore image at reduced opacity through the fallback path.
    if (s & UISTATE_DISABLED) DrawStateImage(painter, rc, QString(), fore);
    else DrawImage(painter, fore, rc);
  }
}

ARGB CButtonUI::StateTextColor() const {
  const UINT s = EffectiveState();
  // Disabled text skips every state colour.
  if (s & UISTATE_DISABLED) return CurrentTextColor();
  if ((s & UISTATE_PUSHED) && pushedTextColor_) return pushedTextColor_;
  // Pushed without a pushed colour uses the hot colour.
  if ((s & (UISTATE_HOT | UISTATE_PUSHED)) && hotTextColor_) return hotTextColor_;
  if ((s & UISTATE_FOCUSED) && focusedTextColor_) return focusedTextColor_;
  return CurrentTextColor();
}

void CButtonUI::PaintText(QPainter& painter, const QRect& rc) {
  // The padding is scaled before it is removed from the rect.
  DrawText(painter, rc.marginsRemoved(Scale(GetTextPadding())), GetText(), StateTextColor(), GetTextStyle());
}

// --- option ----------------------------------------------------------------------

QString COptionUI::GetClass() const { return QStringLiteral("Option"); }

void COptionUI::ClearGroupPeers() {
  // Without a manager or a group there are no peers to clear.
  if (!manager_ || group_.isEmpty()) return;
  for (CControlUI* c : manager_->GetOptionGroup(group_)) {
    auto* peer = dynamic_cast<COptionUI*>(c);
    // Peers are changed directly rather than through Selected, so they raise no selectchanged and
    // don't clear the group in turn.
    if (peer && peer != this && peer->selected_) {
      peer->selected_ = false;
      peer->state_ &= ~UISTATE_SELECTED;
      peer->Invalidate();
    }
  }
}

void COptionUI::Selected(bool selected, bool triggerEvent) {
  // No change means no repaint and no notification.
  if (selected == selected_) return;
  selected_ = selected;
  if (selected) {
    state_ |= UISTATE_SELECTED;
    ClearGroupPeers();
  } else {
    state_ &= ~UISTATE_SELECTED;
  }
  Invalidate();
  // wParam is 1 when selected and 0 when cleared.
  if (triggerEvent) SendNotify(QString::fromLatin1(notify::kSelectChanged), selected ? 1 : 0);
}

void COptionUI::SetGroup(const QString& group) {
  if (group == group_) return;
  // Leaves the old group before joining the new one; an empty group leaves the option on its own.
  if (manager_ && !group_.isEmpty()) manager_->RemoveOptionGroup(group_, this);
  group_ = group;
  if (manager_ && !group_.isEmpty()) {
    manager_->AddOptionGroup(group_, this);
    // Joining while selected clears the others already in the group.
    if (selected_) ClearGroupPeers();
  }
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  CButtonUI::SetManager(manager, parent, init);
  // A group set while there was no manager is registered here, at init.
  if (manager && init && !group_.isEmpty()) {
    manager->AddOptionGroup(group_, this);
    if (selected_) ClearGroupPeers();
  }
}

bool COptionUI::Activate() {
  // Watches for a "click" handler destroying the option.
  QPointer<COptionUI> self(this);
  if (!CButtonUI::Activate()) return false;
  if (!self) return true;  // a handler of "click" removed the option
  // In a group a click only selects, so clicking the selected option changes nothing; alone it
  // toggles.
  if (!group_.isEmpty()) Selected(true, true);
  else Selected(!selected_, true);
  return true;
}

bool COptionUI::SetAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("group")) {
    SetGroup(value);
    return true;
  }
  if (name == QLatin1String("selected")) {
    // Unreadable text fails; a valid value changes the selection without a notification.
    auto b = ParseBool(value);
    if (!b) return false;
    Selected(*b, false);
    return true;
  }
  static const std::pair<const char*, void (COptionUI::*)(const QString&)> images[] = {
      {"selectedimage", &COptionUI::SetSelectedImage},
      {"selectedhotimage", &COptionUI::SetSelectedHotImage},
      {"selectedpushedimage", &COptionUI::SetSelectedPushedImage},
      {"selecteddisabledimage", &COptionUI::SetSelectedDisabledImage},
      {"selectedforeimage", &COptionUI::SetSelectedForeImage},
  };
  if (auto handled = SetFromTable(this, images, name, value)) return *handled;
  static const std::pair<const char*, void (COptionUI::*)(ARGB)> colors[] = {
      {"selectedbkcolor", &COptionUI::SetSelectedBkColor},
      {"selectedhotbkcolor", &COptionUI::SetSelectedHotBkColor},
      {"selectedtextcolor", &COptionUI::SetSelectedTextColor},
  };
  if (auto handled = SetFromTable(this, colors, name, value)) return *handled;
  return CButtonUI::SetAttribute(name, value);
}

void COptionUI::PaintStatusImage(QPainter& painter, const QRect& rc) {
  // An unselected option paints exactly like a plain button.
  if (!selected_) {
    CButtonUI::PaintStatusImage(painter, rc);
    return;
  }
  const UINT s = EffectiveState();
  if (s & UISTATE_DISABLED) {
    FillState(painter, rc, selectedBkColor_);
    DrawStateImage(painter, rc, selectedDisabledImage_, selectedImage_);
  } else {
    // Hot or pushed uses the selected-hot colour when set, else the selected colour.
    FillState(painter, rc, ((s & (UISTATE_HOT | UISTATE_PUSHED)) && selectedHotBkColor_) ? selectedHotBkColor_ : selectedBkColor_);
    // Falls back to the normal image when no selected image is set; no focused image is used here.
    const QString& img = ((s & UISTATE_PUSHED) && !selectedPushedImage_.isEmpty()) ? selectedPushedImage_
                         : ((s & (UISTATE_HOT | UISTATE_PUSHED)) && !selectedHotImage_.isEmpty()) ? selectedHotImage_
                         : !selectedImage_.isEmpty() ? selectedImage_
                                                     : GetNormalImage();
    if (!img.isEmpty()) DrawImage(painter, img, rc);
  }
  // The selected fore image ignores hot and pushed; without it the plain fore image is used.
  const QString fore = !selectedForeImage_.isEmpty() ? selectedForeImage_ : GetForeImage();
  if (!fore.isEmpty()) {
    if (s & UISTATE_DISABLED) DrawStateImage(painter, rc, QString(), fore);
    else DrawImage(painter, fore, rc);
  }
}

ARGB COptionUI::StateTextColor() const {
  // The selected text colour applies only when enabled; otherwise the button's rules decide.
  if (selected_ && isEnabled() && selectedTextColor_) return selectedTextColor_;
  return CButtonUI::StateTextColor();
}

QString CCheckBoxUI::GetClass() const { return QStringLiteral("CheckBox"); }

bool CCheckBoxUI::Activate() {
  QPointer<CCheckBoxUI> self(this);
  if (!COptionUI::Activate()) return false;
  // Sent only if the option survived the click and selectchanged handlers; wParam is the state
  // after the click.
  if (self) SendNotify(QString::fromLatin1(notify::kCheckClick), IsSelected() ? 1 : 0);
  return true;
}

}  // namespace dui
