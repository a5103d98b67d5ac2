/*
 * A list row that builds its children from kLayout in DoInit unless it already has some, and keeps
 * the three named children in QPointers. SetManager registers the row as a notifier when called
 * with init, and the destructor unregisters it. Notify raises changed_ on a "selectchanged" from a
 * descendant or a "return" from the delay edit. DoEvent turns a press and release on the row into
 * "itemclick" followed by selection, and Enter into "return". All other events go to the base row.
 */
#include "controls/combo_edit_container_element_ui.h"

#include <QPointer>

#include "platform/dui/dialog_builder.h"
#include "platform/dui/edit.h"
#include "platform/dui/paint_manager.h"
#include "platform/sys/debug_output.h"

namespace controls {

CComboEditContainerElementUI::CComboEditContainerElementUI() { ApplyFocusPolicy(); }

CComboEditContainerElementUI::~CComboEditContainerElementUI() {
  // While the row belongs to a window that window is alive (a window that
  // goes, or lets go of its controls, clears every row's manager first).
  if (dui::CPaintManagerUI* pm = GetManager()) pm->RemoveNotifier(this);
}

QString CComboEditContainerElementUI::GetClass() const { return QString::fromLatin1(kClassName); }

// Null when the control named delay_edit is gone or is not an edit.
dui::CEditUI* CComboEditContainerElementUI::GetDelayEdit() const {
  return dynamic_cast<dui::CEditUI*>(delayEdit_.data());
}

void CComboEditContainerElementUI::DoInit() {
  CListContainerElementUI::DoInit();
  // Building only into an empty row keeps a repeated DoInit from adding a second copy of the
  // layout.
  if (GetCount() == 0) {
    dui::CDialogBuilder builder;
    if (!builder.Create(QString::fromLatin1(kLayout), nullptr, GetManager(), this)) {
      sys::DebugOut(("ComboEditContainerElement: cannot build " + QString::fromLatin1(kLayout)).toStdString());
    }
  }
  // The QPointers become null if a child is deleted later.
  text1_ = FindSubControl(QStringLiteral("text1"));
  text2_ = FindSubControl(QStringLiteral("text2"));
  delayEdit_ = FindSubControl(QStringLiteral("delay_edit"));
  if (!text1_ || !text2_ || !GetDelayEdit()) {
    sys::DebugOut("ComboEditContainerElement: text1, text2 or delay_edit missing from its layout");
  }
}

void CComboEditContainerElementUI::SetManager(dui::CPaintManagerUI* manager, dui::CControlUI* parent, bool init) {
  CListContainerElementUI::SetManager(manager, parent, init);
  // Registration happens only with a manager and init set.
  if (manager && init) manager->AddNotifier(this);
}

bool CComboEditContainerElementUI::SetAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("normalimage") || name == QLatin1String("hotimage") ||
      name == QLatin1String("selectedimage")) {
    // Returning true marks these attributes as handled, so the base row never applies them.
    return true;
  }
  return CListContainerElementUI::SetAttribute(name, value);
}

bool CComboEditContainerElementUI::Contains(const dui::CControlUI* control) const {
  // Walks up the parent chain; the row itself also matches, which Notify excludes.
  for (const dui::CControlUI* c = control; c; c = c->GetParent()) {
    if (c == this) return true;
  }
  return false;
}

void CComboEditContainerElementUI::Notify(dui::TNotifyUI& msg) {
  if (msg.sType == QLatin1String(dui::notify::kSelectChanged)) {
    if (msg.pSender != this && Contains(msg.pSender)) changed_ = true;
  } else if (msg.sType == QLatin1String(dui::notify::kReturn)) {
    // Checking pSender first keeps a null sender from matching a null delayEdit_.
    if (msg.pSender && msg.pSender == delayEdit_.data()) changed_ = true;
  }
}

void CComboEditContainerElementUI::ClickSelect(bool toggle) {
  dui::IListOwnerUI* owner = GetOwner();
  if (!owner) {
    // Without an owner only the row's own state changes.
    SetSelectedState(toggle ? !IsSelected() : true);
    return;
  }
  const int index = GetIndex();
  auto* list = dynamic_cast<dui::CListUI*>(owner);
  if (!toggle) {
    // A plain click selects this index through the owner.
    owner->SelectItem(index, false, true);
  } else if (!IsSelected()) {
    // The Ctrl toggle adds to or removes from a CListUI's multi-selection. Other owners select
    // only this row, or select -1 to clear.
    if (list) list->SelectMultiItem(index, true);
    else owner->SelectItem(index, false, true);
  } else {
    if (list) list->UnSelectItem(index, true);
    else owner->SelectItem(-1, false, true);
  }
}

void CComboEditContainerElementUI::DoEvent(dui::TEventUI& event) {
  switch (event.Type) {
    case dui::UIEVENT_KEYDOWN:
      if (event.chKey == Qt::Key_Return || event.chKey == Qt::Key_Enter) {
        // Enter is consumed even when the row is disabled; it only notifies when enabled.
        if (isEnabled()) SendNotify(QString::fromLatin1(dui::notify::kReturn));
        return;
      }
      break;
    case dui::UIEVENT_BUTTONDOWN:
    case dui::UIEVENT_DBLCLICK:
      // A double click also counts as a press. A disabled press records false, so the release that
      // follows is ignored.
      pressed_ = isEnabled();
      return;
    case dui::UIEVENT_BUTTONUP: {
      if (!pressed_) return;
      pressed_ = false;
      // A release outside the row cancels the click.
      if (!isEnabled() || !rect().contains(event.ptMouse)) return;
      // A handler of "itemclick" may delete the row, so selection runs only if it still exists.
      QPointer<CComboEditContainerElementUI> self(this);
      SendNotify(QString::fromLatin1(dui::notify::kItemClick));
      // The MK_CONTROL bit in the key state selects toggling.
      if (self) ClickSelect(event.wKeyState & dui::MK_CONTROL);
      return;
    }
    default:
      break;
  }
  CListContainerElementUI::DoEvent(event);
}

}  // namespace controls
