/*
 * Builds the headset audio panel and gives typed access to its children. DoInit builds kLayout
 * when the panel is empty, then puts the 13 preset options into a group unique to this panel.
 * Fixed-name children go through Cached, which keeps each one in a QPointer slot after the first
 * successful lookup. Numbered presets and band sliders are found by name on every call through
 * EqOption and BandSlider. Each setter and getter quietly does nothing, or returns a fallback,
 * when its child is missing.
 */
#include "panels/headset_audio/voice6533_control_ui.h"

#include "platform/dui/dialog_builder.h"
#include "platform/dui/list.h"
#include "platform/sys/debug_output.h"

namespace panels {
namespace {

// For example, Indexed("6533_eq_hz_slider_", 3) gives "6533_eq_hz_slider_3".
QString Indexed(const char* prefix, int n) { return QString::asprintf("%s%d", prefix, n); }

}  // namespace

CVoice6533ControlUI::CVoice6533ControlUI() = default;

QString CVoice6533ControlUI::GetClass() const { return QString::fromLatin1(kClassName); }

void CVoice6533ControlUI::DoInit() {
  CHorizontalLayoutUI::DoInit();
  if (GetCount() == 0) {
    dui::CDialogBuilder builder;
    if (!builder.Create(QString::fromLatin1(kLayout), nullptr, GetManager(), this)) {
      sys::DebugOutF("CVoice6533ControlUI: layout %s could not be built", kLayout);
    }
  }
  // Option groups reach across the whole window: the presets get a group of
  // this panel's own.
  const QString group = "6533_eq_" + QString::number(reinterpret_cast<quintptr>(this), 16);
  // Presets are numbered 1 to 13; an absent number is skipped.
  for (int n = 1; n <= kEqOptionCount; ++n) {
    if (dui::COptionUI* o = EqOption(n)) o->SetGroup(group);
  }
}

// The lookup runs only while the slot is null, so a found control is reused until it is destroyed.
// A miss is reported and returns null, and it is retried on the next call.
template <typename T>
T* CVoice6533ControlUI::Cached(QPointer<T>& slot, const char* name) {
  if (!slot) {
    slot = dynamic_cast<T*>(FindSubControl(QString::fromLatin1(name)));
    if (!slot) sys::DebugInternalBug(std::string("CVoice6533ControlUI: no control \"") + name + "\"");
  }
  return slot.data();
}

dui::COptionUI* CVoice6533ControlUI::EqOption(int n) const {
  return dynamic_cast<dui::COptionUI*>(FindSubControl(Indexed(kEqOptionPrefix, n)));
}

dui::CSliderUI* CVoice6533ControlUI::BandSlider(int band) const {
  return dynamic_cast<dui::CSliderUI*>(FindSubControl(Indexed(kBandSliderPrefix, band)));
}

void CVoice6533ControlUI::SelectEqOption(int n) {
  // Every preset is cleared before the chosen one is selected. An n outside 1-13 therefore leaves
  // all 13 cleared.
  for (int k = 1; k <= kEqOptionCount; ++k) {
    if (dui::COptionUI* o = EqOption(k)) o->Selected(false, false);
  }
  if (n < 1 || n > kEqOptionCount) return;
  if (dui::COptionUI* o = EqOption(n)) o->Selected(true, false);
}

void CVoice6533ControlUI::SetCustomAreaEnabled(bool enabled) {
  if (auto* c = Cached(customArea_, kCustomAreaName)) c->SetEnabled(enabled);
}

void CVoice6533ControlUI::SetBandValue(int band, int value) {
  if (dui::CSliderUI* s = BandSlider(band)) s->SetValue(value);
}

int CVoice6533ControlUI::GetBandValue(int band) {
  dui::CSliderUI* s = BandSlider(band);
  // -1 stands for a missing slider, for example a band outside 0-9.
  return s ? s->GetValue() : -1;
}

void CVoice6533ControlUI::SetMicOption(bool selected) {
  if (auto* o = Cached(micOption_, kMicOptionName)) o->Selected(selected, false);
}

void CVoice6533ControlUI::SetMonitorOption(bool selected) {
  if (auto* o = Cached(monitorOption_, kMonitorOptionName)) o->Selected(selected, false);
}

void CVoice6533ControlUI::SetMicSlider(int value) {
  if (auto* s = Cached(micSlider_, kMicSliderName)) s->SetValue(value);
}

void CVoice6533ControlUI::SetMonitorSlider(int value) {
  if (auto* s = Cached(monitorSlider_, kMonitorSliderName)) s->SetValue(value);
}

int CVoice6533ControlUI::GetMicSlider() {
  auto* s = Cached(micSlider_, kMicSliderName);
  return s ? s->GetValue() : -1;
}

int CVoice6533ControlUI::GetMonitorSlider() {
  auto* s = Cached(monitorSlider_, kMonitorSliderName);
  return s ? s->GetValue() : -1;
}

void CVoice6533ControlUI::SetCurveName(const QString& text) {
  if (auto* e = Cached(curveNameEdit_, kCurveNameEditName)) e->SetText(text);
}

QString CVoice6533ControlUI::GetCurveName() {
  auto* e = Cached(curveNameEdit_, kCurveNameEditName);
  return e ? e->GetText() : QString();
}

void CVoice6533ControlUI::AddCurveName(const QString& name) {
  auto* combo = Cached(curveCombo_, kCurveComboName);
  if (!combo) return;
  // The name goes into both the text and the user data. The row height is fixed at
  // kCurveItemHeight, which is 30.
  auto* item = new dui::CListLabelElementUI();
  item->SetResourceText(false);  // a curve name is shown as typed, never as a language key
  item->SetText(name);
  item->SetUserData(name);
  item->SetFixedHeight(kCurveItemHeight);
  combo->Add(item);
}

int CVoice6533ControlUI::GetCurveSelection() {
  auto* combo = Cached(curveCombo_, kCurveComboName);
  return combo ? combo->GetCurSel() : -1;
}

int CVoice6533ControlUI::GetCurveCount() {
  auto* combo = Cached(curveCombo_, kCurveComboName);
  return combo ? combo->GetCount() : 0;
}

QString CVoice6533ControlUI::GetCurveNameAt(int index) {
  auto* combo = Cached(curveCombo_, kCurveComboName);
  // An index outside 0 to count-1, or a missing combo, gives empty text instead of reaching
  // GetItemAt.
  if (!combo || index < 0 || index >= combo->GetCount()) return {};
  dui::CControlUI* item = combo->GetItemAt(index);
  return item ? item->GetText() : QString();
}

void CVoice6533ControlUI::SelectCurve(int index) {
  // The name edit is emptied after the selection, even when the combo is missing. This keeps the
  // edit from showing a name that belongs to a different curve.
  if (auto* combo = Cached(curveCombo_, kCurveComboName)) combo->SelectItem(index, false, false);
  SetCurveName(QString());
}

void CVoice6533ControlUI::RemoveCurveAt(int index) {
  auto* combo = Cached(curveCombo_, kCurveComboName);
  // An index out of range is ignored rather than passed to RemoveAt.
  if (combo && index >= 0 && index < combo->GetCount()) combo->RemoveAt(index);
}

void CVoice6533ControlUI::ClearCurveNames() {
  if (auto* combo = Cached(curveCombo_, kCurveComboName)) combo->RemoveAll();
}

}  // namespace panels
