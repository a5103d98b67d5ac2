// The keyboard's page: its controls, showing the profile on them, the system
// settings (polling rate, key-lock flags, key repeat) and the light buttons
// of the picture.

#include <QString>

#include "config_store/light_record_words.h"
#include "devices/keyboard/tessaron_keyboard_device.h"
#include "panels/light/light_control_ui.h"
#include "platform/dui/combo.h"
#include "platform/dui/edit.h"
#include "platform/dui/label.h"
#include "platform/dui/list.h"
#include "platform/dui/resource_manager.h"
#include "platform/dui/slider.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/device_type.h"

namespace devices {

namespace {

// Connects the keyboard's page to its state: InitControls looks up the page's controls by name,
// RefreshUi and ShowSystemSettings copy the profile and the system_ record onto them, and the
// setters write a changed setting into system_, store and save the profile and, for polling rate
// and the three key-lock flags, send the settings block. Any control pointer may be null when the
// page lacks that control or it has another type, so each use checks it first. RefreshPreview
// paints the picture's light buttons: dark on any tab but the lighting tab, and from the preview
// frame on it.
constexpr const char* kProfileBarName = "DeviceProfileItem";
constexpr const char* kRepeatDelayText = "Repeat_Delay_Time";
constexpr const char* kRepeatInputText = "Repeat_input_text";
constexpr const char* kCustomGroupText = "kb_custom_group_text";

// Builds numbered control names, e.g. Indexed("polling_rate_option_", 2) gives
// "polling_rate_option_2".
QString Indexed(const char* prefix, int n) { return QString::fromLatin1(prefix) + QString::number(n); }

// A null option is ignored, and Selected is called only when the state differs, so a refresh
// leaves options that are already right untouched.
void Select(dui::COptionUI* option, bool on) {
  if (option && option->IsSelected() != on) option->Selected(on);
}

}  // namespace

void CTessaronKeyboardDevice::InitControls() {
  // Without a page the keyboard keeps its 170 LEDs (the engine and the
  // stream work on them); the base would drop them with the page.
  if (!GetLayoutName().isEmpty()) CTessaronUSBDevice::InitControls();
  // Runs with or without a page, so the profile's folder, light row and default path are set
  // either way.
  InitDeviceControls();
}

void CTessaronKeyboardDevice::InitDeviceControls() {
  profile_.SetDeviceFolder(GetDeviceName());
  profile_.SetLightConfigRow(GetDefaultLightIndex());
  profile_.SetDefaultProfilePath(DefaultProfilePath());
  profile_.SetDeviceIndex(0);
  // FindSubControl gives the named control or nothing; each dynamic_cast below turns a missing or
  // differently typed control into null, which every later use checks.
  auto find = [this](const QString& name) { return FindSubControl(name); };
  // Without a page only the profile is prepared and no control is looked up.
  if (GetLayoutName().isEmpty()) return;
  // A missing light area is only logged; the other controls are still looked up.
  if (!find(QString::fromLatin1(kKeyboardLightArea)))
    sys::DebugOutF("%s: no \"%s\" on the page", GetDeviceName().c_str(), kKeyboardLightArea);
  for (int n = 0; n < keyboard::kPollingOptions; ++n)
    pollingOptions_[n] = dynamic_cast<dui::COptionUI*>(find(Indexed("polling_rate_option_", n)));
  for (int n = 0; n < keyboard::kRepeatDelayOptions; ++n)
    repeatDelayOptions_[n] = dynamic_cast<dui::COptionUI*>(find(Indexed("repeat_delay_check_", n)));
  winLockOption_ = dynamic_cast<dui::COptionUI*>(find(QStringLiteral("winlockflag_option")));
  wFlagOption_ = dynamic_cast<dui::COptionUI*>(find(QStringLiteral("wflag_option")));
  key6Option_ = dynamic_cast<dui::COptionUI*>(find(QStringLiteral("6flag_option")));
  repeatSlider_ = dynamic_cast<dui::CSliderUI*>(find(QStringLiteral("repeat_rate_slider")));
  repeatDelayLabel_ = dynamic_cast<dui::CLabelUI*>(find(QStringLiteral("repeat_delay_time_label1")));
  repeatField_ = dynamic_cast<dui::CEditUI*>(find(QStringLiteral("repeat_input_richedit")));
  profileBar_ = dynamic_cast<controls::CDeviceProfileUI*>(find(QString::fromLatin1(kProfileBarName)));
  lightPanel_ = find(QString::fromLatin1(panels::CLightControlUI::kItemName));
  // Only a real light panel gets the cable keyboard layout and the bound audio view; otherwise
  // SetAudioLightView is not called here.
  if (auto* light = dynamic_cast<panels::CLightControlUI*>(lightPanel_.data())) {
    light->SetLayoutKind(sys::DEVICE_KEYBOARD_CABLE);
    audioView_.Bind(light);
    SetAudioLightView(&audioView_);
  }
  ShowRepeatFieldTip();
  // Cleared before EnsureProfileBar, since the bar pointer was just looked up again for this page;
  // RefreshUi calls EnsureProfileBar as well.
  profileBarReady_ = false;
  EnsureProfileBar();
}

void CTessaronKeyboardDevice::ShowRepeatFieldTip() {
  // The field's text is the user's own, so its tip is set as text, not as an id.
  if (repeatField_) {
    repeatField_->SetToolTip(dui::CResourceManager::GetInstance()->GetText(QString::fromLatin1(kRepeatInputText)));
  }
}

void CTessaronKeyboardDevice::OnLanguageChanged() {
  // Base first, then each text composed here from resource strings is rebuilt in the new language;
  // the custom group count does not change, so ShowCustomGroups renames its items in place.
  CTessaronUSBDevice::OnLanguageChanged();
  ShowCustomGroups();
  ShowRepeatDelayLabel();
  ShowRepeatFieldTip();
}

panels::CLightControlUI* CTessaronKeyboardDevice::LightPanel() const {
  return dynamic_cast<panels::CLightControlUI*>(lightPanel_.data());
}

void CTessaronKeyboardDevice::RefreshUi() {
  EnsureProfileBar();
  LoadLightAndMacroNames();
  RefreshKeyLabels();
  // Without a light panel the mode list, custom groups and light setting are skipped; the system
  // settings are shown in any case.
  if (panels::CLightControlUI* light = LightPanel()) {
    light->FillModeList(modes_.names, modes_.visible, keyboard::kMaxLevel, keyboard::kMaxLevel);
    ShowCustomGroups();
    light->ShowLightSetting(config_store::LightSettingFromWords(GetLightInfoWords()));
    light->SetAudioLightInfo(profile_.GetAudioLightSection());
  }
  ShowSystemSettings();
}

void CTessaronKeyboardDevice::ShowCustomGroups() {
  panels::CLightControlUI* light = LightPanel();
  auto* combo = light ? light->ChildAs<dui::CComboUI>(panels::CLightControlUI::kCustomCombo) : nullptr;
  if (!combo) return;
  const int groups = CustomGroupsOffered();
  // The same number of groups: the items are renamed in place (a language
  // switch), otherwise the list is built again.
  const bool rename = combo->GetCount() == groups;
  if (!rename) combo->RemoveAll();
  const QString numbered = dui::CResourceManager::GetInstance()->GetText(QString::fromLatin1(kCustomGroupText));
  for (int g = 0; g < groups; ++g) {
    // When renaming, an item missing at g is replaced by a new one appended to the combo.
    dui::CControlUI* item = rename ? combo->GetItemAt(g) : nullptr;
    if (!item) {
      auto* made = new dui::CListLabelElementUI();
      made->SetFixedHeight(panels::CLightControlUI::kModeItemHeight);
      made->SetResourceText(false);  // composed here, not an id
      combo->Add(made);
      item = made;
    }
    // A group with a stored custom name shows it; the others show the numbered text with "%d"
    // replaced by the one-based number, so group index 2 shows 3.
    if (g < static_cast<int>(customNames_.size())) {
      item->SetText(QString::fromStdWString(customNames_[static_cast<size_t>(g)]));
    } else {
      item->SetText(QString(numbered).replace(QStringLiteral("%d"), QString::number(g + 1)));
    }
  }
  // A stored group at or past the number offered selects nothing (-1).
  const int group = config_store::LightSettingFromWords(GetLightInfoWords()).customGroup;
  combo->SelectItem(group < groups ? group : -1, false, false);
}

void CTessaronKeyboardDevice::ShowRepeatDelayLabel() {
  if (!repeatDelayLabel_) return;
  const QString text = dui::CResourceManager::GetInstance()->GetText(QString::fromLatin1(kRepeatDelayText));
  // If RepeatDelayMs gives 250, the label reads the resource text followed by "250ms".
  repeatDelayLabel_->SetText(text + QString::number(keyboard::RepeatDelayMs(system_.repeatDelay)) +
                             QStringLiteral("ms"));
}

void CTessaronKeyboardDevice::ShowSystemSettings() {
  // Each option is selected only when its index equals the option mapped from the stored value, so
  // at most one polling option and one repeat delay option are on.
  const int polling = keyboard::PollingOption(system_.pollingRate);
  for (int n = 0; n < keyboard::kPollingOptions; ++n) Select(pollingOptions_[n], n == polling);
  const int delay = keyboard::RepeatDelayOption(system_.repeatDelay);
  for (int n = 0; n < keyboard::kRepeatDelayOptions; ++n) Select(repeatDelayOptions_[n], n == delay);
  Select(winLockOption_, system_.winFlag != 0);
  Select(wFlagOption_, system_.wFlag != 0);
  Select(key6Option_, system_.key6Flag != 0);
  if (repeatSlider_) repeatSlider_->SetValue(system_.repeat);
  ShowRepeatDelayLabel();
}

// --- system settings ------------------------------------------------------------------------

void CTessaronKeyboardDevice::SetPollingRate(int option) {
  // The clicked option goes through the same PollingOption mapping used when showing; it is
  // stored, saved, sent, and the options are shown again so they match what was stored.
  system_.pollingRate = static_cast<uint16_t>(keyboard::PollingOption(option));
  StoreSystem();
  SaveProfile();
  WriteSettingsBlock(0, 0, 0, 0, 0);
  ShowSystemSettings();
}

void CTessaronKeyboardDevice::SetWinLock(bool on) {
  // No ShowSystemSettings call follows, so the options are left as the user set them.
  system_.winFlag = on ? 1 : 0;
  StoreSystem();
  SaveProfile();
  WriteSettingsBlock(0, 0, 0, 0, 0);
}

void CTessaronKeyboardDevice::SetWFlag(bool on) {
  system_.wFlag = on ? 1 : 0;
  StoreSystem();
  SaveProfile();
  WriteSettingsBlock(0, 0, 0, 0, 0);
}

void CTessaronKeyboardDevice::SetKey6Flag(bool on) {
  system_.key6Flag = on ? 1 : 0;
  StoreSystem();
  SaveProfile();
  WriteSettingsBlock(0, 0, 0, 0, 0);
}

void CTessaronKeyboardDevice::SetRepeatRate(int value) {
  // Kept in the profile only: the keyboard has no repeat setting.
  system_.repeat = static_cast<uint16_t>(std::max(value, 0));
  StoreSystem();
  SaveProfile();
}

void CTessaronKeyboardDevice::SetRepeatDelay(int option) {
  // Not sent to the keyboard either; ShowSystemSettings runs so the options and the delay label
  // match the stored value.
  system_.repeatDelay = static_cast<uint16_t>(keyboard::RepeatDelayOption(option));
  StoreSystem();
  SaveProfile();
  ShowSystemSettings();
}

void CTessaronKeyboardDevice::ResetRepeatField() {
  if (repeatField_) repeatField_->SetText(QString());
}

// --- the picture's lights (UI thread) ----------------------------------------------------------

void CTessaronKeyboardDevice::RefreshPreview() {
  // Without host lighting the picture's buttons are left as they are.
  if (!GetHostLighting()) return;
  if (GetFunctionTab() != 1) {
    // darkShown_ makes the black frame be painted once while another tab is shown, not on every
    // refresh.
    if (darkShown_) return;
    for (int i = 0; i < GetLedCount(); ++i) {
      // Opaque black (alpha 0xFF, no colour) with brightness 0.
      if (controls::CDeviceKeyButtonUI* b = LightButton(i)) b->SetLight(true, 0xFF000000u, 0);
    }
    darkShown_ = true;
    return;
  }
  if (darkShown_) {
    // Back on the lighting tab: the whole frame, changed or not.
    darkShown_ = false;
    const std::vector<effects::LedEntry> frame = PreviewFrame();
    for (size_t i = 0; i < frame.size(); ++i) {
      controls::CDeviceKeyButtonUI* b = LightButton(static_cast<int>(i));
      if (!b) continue;
      const effects::LedEntry& e = frame[i];
      // Packs the entry as opaque ARGB: red 0x12, green 0x34, blue 0x56 give 0xFF123456.
      b->SetLight(true, 0xFF000000u | (dui::ARGB{e.red} << 16) | (dui::ARGB{e.green} << 8) | e.blue, e.brightness);
    }
  }
  // Runs on every refresh on the lighting tab, including the one right after the full repaint.
  CTessaronUSBDevice::RefreshPreview();
}

}  // namespace devices
