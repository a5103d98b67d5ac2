// The headset's audio pages: equaliser presets, band sliders, custom curves,
// microphone and monitoring (page 6), voice changer (page 7). Every row acts
// only while the selected device is a headset (device type 7); the headset's
// own object then does the work and updates its panels.

#include "devices/headset/headset_audio_owner.h"
#include "panels/device_list/device_option_ui.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/device_type.h"
#include "shell/routing/panel_rows.h"
#include "shell/routing/route_dialogs.h"

namespace shell::routing {

namespace {

// The layouts the rows below name: the equaliser, microphone and monitoring rows use the first,
// the voice changer rows the second.
constexpr const char* kAudioPanel = "XML\\CustomControlXML\\Voice6533Control.xml";
constexpr const char* kVoicePanel = "XML\\CustomControlXML\\MagicControl.xml";

headset::HeadsetAudioUi* AudioUiOf(RouteCall& c) {
  // Any other device type returns null without a log, so a row stays silent for a non-headset even
  // though every row here is gated only by kAnyDevice.
  if (!c.device.entry || c.device.entry->GetDeviceType() != sys::DEVICE_HEADSET) return nullptr;
  auto* owner = dynamic_cast<headset::IHeadsetAudioOwner*>(c.device.device);
  headset::HeadsetAudioUi* ui = owner ? owner->AudioUi() : nullptr;
  // A headset whose object is not an IHeadsetAudioOwner, or that has no audio UI yet, is logged
  // and skipped.
  if (!ui) {
    sys::DebugOutF("%s: the selected headset has no audio panels", c.name.toUtf8().constData());
    return nullptr;
  }
  // The operation's messages appear over this window.
  CMainWnd* window = &c.window;
  // The window is captured by address and the callback is set again on every routed call, so the
  // headset's messages go to the window of the latest call.
  ui->SetMessageBox([window](const char* key) { Notice(*window, key); });
  return ui;
}

void VoiceChanger(RouteCall& c) {
  if (auto* ui = AudioUiOf(c)) ui->OnVoiceChangerOption();
}
void Voice(RouteCall& c) {
  // For the "magic_option_" prefix row, c.index carries the number after the prefix and picks the
  // voice.
  if (auto* ui = AudioUiOf(c)) ui->OnVoiceOption(c.index);
}
void MicOption(RouteCall& c) {
  if (auto* ui = AudioUiOf(c)) ui->OnMicOption();
}
void MonitorOption(RouteCall& c) {
  if (auto* ui = AudioUiOf(c)) ui->OnMonitorOption();
}
void MicSlider(RouteCall& c) {
  if (auto* ui = AudioUiOf(c)) ui->OnMicSlider();
}
void MonitorSlider(RouteCall& c) {
  if (auto* ui = AudioUiOf(c)) ui->OnMonitorSlider();
}
void EqOption(RouteCall& c) {
  // As with the voices, c.index is the number after "6533_eq_option_" and picks the preset.
  if (auto* ui = AudioUiOf(c)) ui->OnEqOption(c.index);
}
void Band(RouteCall& c) {
  // c.index is the number after "6533_eq_hz_slider_", so each slider moves its own band.
  if (auto* ui = AudioUiOf(c)) ui->OnBandSlider(c.index);
}
void Curve(RouteCall& c) {
  if (auto* ui = AudioUiOf(c)) ui->OnCurveSelected();
}
void SaveCurve(RouteCall& c) {
  if (auto* ui = AudioUiOf(c)) ui->OnSaveCurve();
}
void DeleteCurve(RouteCall& c) {
  if (auto* ui = AudioUiOf(c)) ui->OnDeleteCurve();
}

}  // namespace

// Options answer selectchanged, sliders valuechanged, the curve combo itemselect and the save and
// delete buttons click.
std::vector<RouteRow> HeadsetAudioRows() {
  return {
      Exact("selectchanged", "magic_enable_option", Gate::kAnyDevice, VoiceChanger, kVoicePanel),
      Prefix("selectchanged", "magic_option_", Gate::kAnyDevice, Voice, kVoicePanel),
      Exact("selectchanged", "6533_MicIn_option", Gate::kAnyDevice, MicOption, kAudioPanel),
      Exact("selectchanged", "6533_MicMoniter_option", Gate::kAnyDevice, MonitorOption, kAudioPanel),
      Prefix("selectchanged", "6533_eq_option_", Gate::kAnyDevice, EqOption, kAudioPanel),
      Exact("valuechanged", "6533_MicIn_slider", Gate::kAnyDevice, MicSlider, kAudioPanel),
      Exact("valuechanged", "6533_MicMoniter_slider", Gate::kAnyDevice, MonitorSlider, kAudioPanel),
      Prefix("valuechanged", "6533_eq_hz_slider_", Gate::kAnyDevice, Band, kAudioPanel),
      Exact("itemselect", "custom_eq_name_combo", Gate::kAnyDevice, Curve, kAudioPanel),
      Exact("click", "hs_EQ_btn_save", Gate::kAnyDevice, SaveCurve, kAudioPanel),
      Exact("click", "hs_EQ_btn_delete", Gate::kAnyDevice, DeleteCurve, kAudioPanel),
  };
}

}  // namespace shell::routing
