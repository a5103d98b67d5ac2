/*
 * Draws one update row. SetItemState looks up the state's entry in kLooks and sets the status
 * text, the busy bar and its value, the done mark, whether the check box is enabled, and which
 * text colours the box uses. The other setters write straight into named sub-controls found
 * through Part, and a missing sub-control makes that step a no-op.
 */
#include "shell/set_wnd/update_info_list_item_ui.h"

#include <algorithm>
#include <array>

#include "platform/dui/button.h"
#include "platform/dui/slider.h"

namespace shell {
namespace {

// The entries are in UpdateItemState order, one per state, from 0 to 8. States 1 and 2 look the
// same.
constexpr std::array<ItemStateLook, kItemStateCount> kLooks = {{
    {"LessUpdateText", false, false, false, true},
    {"NeedUpdateText", false, false, true, false},
    {"NeedUpdateText", false, false, true, false},
    {"DownloadWaitText", false, false, false, false},
    {"DownloadIngText", true, false, false, false},
    {"DownloadOkText", false, true, false, false},
    {"UpdateIngText", true, false, false, false},
    {"UpdateOkText", false, false, false, true},
    {"UpdateFailText", false, false, true, false},
}};

}  // namespace

const ItemStateLook& LookOfState(int state) {
  // Out-of-range states are clamped, so -1 gets the look of state 0 and 12 gets the look of state
  // 8.
  return kLooks[static_cast<size_t>(std::clamp(state, 0, kItemStateCount - 1))];
}

CUpdateInfoListItemUI::CUpdateInfoListItemUI() { SetFixedHeight(kHeight); }

QString CUpdateInfoListItemUI::GetClass() const { return QString::fromLatin1(kClassName); }

dui::CControlUI* CUpdateInfoListItemUI::Part(const char* name) const {
  return FindSubControl(QString::fromLatin1(name));
}

dui::COptionUI* CUpdateInfoListItemUI::CheckBox() const {
  return dynamic_cast<dui::COptionUI*>(Part("check_name_select"));
}

void CUpdateInfoListItemUI::SetItemState(int state) {
  // Setting the current state again returns early, so the busy progress is not reset to 0 and the
  // box's enabled state is not overwritten.
  if (state < 0 || state >= kItemStateCount || state == state_) return;
  state_ = state;
  const ItemStateLook& look = LookOfState(state);
  if (dui::CControlUI* text = Part("update_status_text")) {
    text->SetResourceText(true);
    text->SetText(QString::fromLatin1(look.statusText));
  }
  if (look.busy) SetProgress(0);
  if (dui::CControlUI* busy = Part("update_status_ing")) busy->SetVisible(look.busy);
  if (dui::CControlUI* value = Part("update_progress_value")) value->SetVisible(look.busy);
  if (dui::CControlUI* ok = Part("update_status_ok")) ok->SetVisible(look.done);
  // Callers that set the enabled state afterwards override the look's value.
  SetCheckEnabled(look.checkEnabled);
  ApplyCheckColours(look.plainColours);
}

void CUpdateInfoListItemUI::ApplyCheckColours(bool plain) {
  dui::COptionUI* box = CheckBox();
  if (!box) return;
  // The layout's own colours are saved on the first call, before any plain colours are applied, so
  // leaving states 0 and 7 restores them.
  if (!coloursSaved_) {
    coloursSaved_ = true;
    layoutText_ = box->GetTextColor();
    layoutDisabledText_ = box->GetDisabledTextColor();
    layoutSelectedText_ = box->GetSelectedTextColor();
  }
  box->SetTextColor(plain ? kPlainTextColour : layoutText_);
  box->SetDisabledTextColor(plain ? kPlainDisabledTextColour : layoutDisabledText_);
  box->SetSelectedTextColor(plain ? kPlainSelectedTextColour : layoutSelectedText_);
}

void CUpdateInfoListItemUI::SetProgress(int percent) {
  progress_ = std::clamp(percent, 0, 100);
  if (auto* bar = dynamic_cast<dui::CProgressUI*>(Part("update_status_ing"))) bar->SetValue(progress_);
  if (dui::CControlUI* value = Part("update_progress_value")) {
    value->SetResourceText(false);
    // For example, 42 is shown as "42%".
    value->SetText(QStringLiteral("%1%2").arg(progress_).arg(QLatin1Char('%')));
  }
}

void CUpdateInfoListItemUI::SetItemName(const QString& name) {
  if (dui::COptionUI* box = CheckBox()) {
    box->SetResourceText(false);
    box->SetText(name);
  }
}

QString CUpdateInfoListItemUI::GetItemName() const {
  const dui::COptionUI* box = CheckBox();
  return box ? box->GetText() : QString();
}

void CUpdateInfoListItemUI::SetOldRev(const QString& text) {
  if (dui::CControlUI* c = Part("OldRev")) {
    c->SetResourceText(false);
    c->SetText(text);
  }
}

QString CUpdateInfoListItemUI::GetOldRev() const {
  const dui::CControlUI* c = Part("OldRev");
  return c ? c->GetText() : QString();
}

void CUpdateInfoListItemUI::SetUpdateRev(const QString& text) {
  if (dui::CControlUI* c = Part("updateRev")) {
    c->SetResourceText(false);
    c->SetText(text);
    // An empty text hides the field, as when a row is up to date.
    c->SetVisible(!text.isEmpty());
  }
}

QString CUpdateInfoListItemUI::GetUpdateRev() const {
  const dui::CControlUI* c = Part("updateRev");
  return c ? c->GetText() : QString();
}

bool CUpdateInfoListItemUI::IsTicked() const {
  const dui::COptionUI* box = CheckBox();
  return box && box->IsSelected();
}

void CUpdateInfoListItemUI::SetTicked(bool ticked) {
  if (dui::COptionUI* box = CheckBox()) box->Selected(ticked, /*triggerEvent=*/false);
}

bool CUpdateInfoListItemUI::IsCheckEnabled() const {
  const dui::COptionUI* box = CheckBox();
  return box && box->IsEnabled();
}

void CUpdateInfoListItemUI::SetCheckEnabled(bool enabled) {
  if (dui::COptionUI* box = CheckBox()) box->SetEnabled(enabled);
}

}  // namespace shell
