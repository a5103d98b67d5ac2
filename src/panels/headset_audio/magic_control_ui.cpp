/*
 * Builds and drives a voice-changer panel with one on/off switch and four numbered voice options.
 * DoInit builds the children from kLayout when the panel has none, then gives the numbered options
 * a group of this panel's own. The switch and the voice area are held in QPointer slots; a slot
 * that is null is looked up again by name on its next use. Every select here is made without
 * notifications.
 */
#include "panels/headset_audio/magic_control_ui.h"

#include "platform/dui/dialog_builder.h"
#include "platform/sys/debug_output.h"

namespace panels {

CMagicControlUI::CMagicControlUI() = default;

QString CMagicControlUI::GetClass() const { return QString::fromLatin1(kClassName); }

void CMagicControlUI::DoInit() {
  CHorizontalLayoutUI::DoInit();
  if (GetCount() == 0) {
    dui::CDialogBuilder builder;
    if (!builder.Create(QString::fromLatin1(kLayout), nullptr, GetManager(), this)) {
      sys::DebugOutF("CMagicControlUI: layout %s could not be built", kLayout);
    }
  }
  // The group name carries this panel's address in hex, so two panels in one window never share
  // one option group.
  const QString group = "magic_voice_" + QString::number(reinterpret_cast<quintptr>(this), 16);
  for (int n = 1; n <= kVoiceCount; ++n) {
    if (auto* o = dynamic_cast<dui::COptionUI*>(FindSubControl(QString::asprintf("%s%d", kVoiceOptionPrefix, n)))) {
      o->SetGroup(group);
    }
  }
}

dui::COptionUI* CMagicControlUI::EnableOption() {
  if (!enableOption_) {
    enableOption_ = dynamic_cast<dui::COptionUI*>(FindSubControl(QString::fromLatin1(kEnableOptionName)));
    // A miss is reported on every call while the control is absent, because the null slot is
    // searched again each time.
    if (!enableOption_) sys::DebugInternalBug("CMagicControlUI: no control \"magic_enable_option\"");
  }
  return enableOption_.data();
}

dui::CContainerUI* CMagicControlUI::VoiceArea() {
  if (!voiceArea_) {
    voiceArea_ = dynamic_cast<dui::CContainerUI*>(FindSubControl(QString::fromLatin1(kVoiceAreaName)));
    if (!voiceArea_) sys::DebugInternalBug("CMagicControlUI: no control \"magic_option_layout\"");
  }
  return voiceArea_.data();
}

void CMagicControlUI::SetVoiceChangerOption(bool on) {
  dui::COptionUI* o = EnableOption();
  if (!o) return;
  // The switch is selected first and the voice area then follows its state. A missing switch
  // leaves the voice area untouched.
  o->Selected(on, false);
  SetVoiceOptionsEnabled(on);
}

bool CMagicControlUI::IsVoiceChangerOn() {
  dui::COptionUI* o = EnableOption();
  return o && o->IsSelected();
}

void CMagicControlUI::SetVoiceOptionsEnabled(bool enabled) {
  if (dui::CContainerUI* c = VoiceArea()) c->SetEnabled(enabled);
}

void CMagicControlUI::SelectVoiceOption(int n) {
  // All four voices are cleared first, so an n outside 1-4, such as 0, leaves no voice selected.
  for (int k = 1; k <= kVoiceCount; ++k) {
    if (auto* o = dynamic_cast<dui::COptionUI*>(FindSubControl(QString::asprintf("%s%d", kVoiceOptionPrefix, k)))) {
      o->Selected(false, false);
    }
  }
  if (n < 1 || n > kVoiceCount) return;
  if (auto* o = dynamic_cast<dui::COptionUI*>(FindSubControl(QString::asprintf("%s%d", kVoiceOptionPrefix, n)))) {
    o->Selected(true, false);
  }
}

}  // namespace panels
