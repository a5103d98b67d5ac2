/*
 * Connects the headset's audio state to its two panels. Bind stores the panels as guarded
 * pointers, and Show copies the stages, curve names and bands onto them. Each On handler reads the
 * panel's value, calls the matching HeadsetAudio operation, then writes back what is in force, so
 * a refused change is undone on screen. Every handler that needs a panel returns early when that
 * panel is gone. Messages go out through the callback.
 */
#include "devices/headset/headset_audio_ui.h"

namespace headset {

HeadsetAudioUi::HeadsetAudioUi(HeadsetAudio& audio, MessageBox showMessage)
    : audio_(audio), showMessage_(std::move(showMessage)) {}

void HeadsetAudioUi::Bind(panels::CVoice6533ControlUI* audioPanel, panels::CMagicControlUI* voicePanel) {
  audioPanel_ = audioPanel;
  voicePanel_ = voicePanel;
}

void HeadsetAudioUi::ShowMessage(const std::string& key) {
  // An empty key shows nothing, and with no callback set the message is dropped.
  if (!key.empty() && showMessage_) showMessage_(key.c_str());
}

void HeadsetAudioUi::ShowBands(const EqBands& bands) {
  if (!audioPanel_) return;
  for (int i = 0; i < kEqBandCount; ++i) audioPanel_->SetBandValue(i, bands[static_cast<size_t>(i)]);
}

void HeadsetAudioUi::Show() {
  const config_store::HeadsetSystemSetStages& s = audio_.Stages();
  if (voicePanel_) {
    voicePanel_->SetVoiceChangerOption(s.magicEnable != 0);
    voicePanel_->SelectVoiceOption(s.magicType);
  }
  // The voice panel is filled first, so a missing audio panel cuts short only the audio part.
  if (!audioPanel_) return;
  audioPanel_->SetMicOption(s.micInSelect != 0);
  audioPanel_->SetMicSlider(s.micInValue);
  audioPanel_->SetMonitorOption(s.micMonitorSelect != 0);
  audioPanel_->SetMonitorSlider(s.micMonitorValue);
  audioPanel_->SelectEqOption(s.eqType);
  // The list is cleared before it is refilled, so names from an earlier Show are not doubled; the
  // selection is set only once the names exist.
  audioPanel_->ClearCurveNames();
  for (const std::wstring& name : audio_.CurveNames()) audioPanel_->AddCurveName(QString::fromStdWString(name));
  audioPanel_->SelectCurve(s.customEqSelectIndex);
  // The custom area opens only when the type in force is the custom curve (13).
  audioPanel_->SetCustomAreaEnabled(s.eqType == kCustomEqType);
  ShowBands(audio_.Bands());
}

void HeadsetAudioUi::OnVoiceChangerOption() {
  if (!voicePanel_) return;
  audio_.SetVoiceChanger(voicePanel_->IsVoiceChangerOn());
  // What is in force: the switch goes back when the headset refused.
  voicePanel_->SetVoiceChangerOption(audio_.Stages().magicEnable != 0);
}

void HeadsetAudioUi::OnVoiceOption(int n) {
  // Option 0 is ignored. After the call the panel shows the voice in force, so a refused selection
  // snaps back.
  if (n == 0 || !voicePanel_) return;
  audio_.SelectVoice(n);
  voicePanel_->SelectVoiceOption(audio_.Stages().magicType);
}

void HeadsetAudioUi::OnMicOption() {
  audio_.SetMicMute();
  // The option is read back after the toggle and shows on while the microphone is not muted.
  if (audioPanel_) audioPanel_->SetMicOption(!audio_.MicMuted());
}

void HeadsetAudioUi::OnMonitorOption() {
  audio_.SetMonitorMute();
  if (audioPanel_) audioPanel_->SetMonitorOption(!audio_.MonitorMuted());
}

void HeadsetAudioUi::OnMicSlider() {
  if (audioPanel_) audio_.SetMicLevel(audioPanel_->GetMicSlider());
}

void HeadsetAudioUi::OnMonitorSlider() {
  if (audioPanel_) audio_.SetMonitorLevel(audioPanel_->GetMonitorSlider());
}

void HeadsetAudioUi::OnEqOption(int n) {
  if (!audioPanel_) return;
  // Presets 1 to 12 update the bands and close the custom area only when SetEqPreset returns 1; on
  // any other result the panel goes back to the type in force.
  if (n >= 1 && n <= kEqPresetCount) {
    if (audio_.SetEqPreset(n) == 1) {
      ShowBands(audio_.Bands());
      audioPanel_->SelectEqOption(n);
      audioPanel_->SetCustomAreaEnabled(false);
    } else {
      audioPanel_->SelectEqOption(audio_.Stages().eqType);  // the preset in force stays shown
    }
  } else if (n == kCustomEqType) {
    // The custom choice ignores SetEqPreset's result and loads the curve selected in the list; any
    // n outside 1-13 does nothing.
    audio_.SetEqPreset(kCustomEqType);
    audioPanel_->SelectEqOption(kCustomEqType);
    audioPanel_->SetCustomAreaEnabled(true);
    OnCurveSelected();
  }
}

void HeadsetAudioUi::OnBandSlider(int band) {
  if (!audioPanel_) return;
  bool switched = false;
  // When SetEqBand returns 1 and reports switched, the panel shows the custom type with no curve
  // selected (-1).
  if (audio_.SetEqBand(band, audioPanel_->GetBandValue(band), &switched) == 1 && switched) {
    audioPanel_->SelectEqOption(kCustomEqType);
    audioPanel_->SelectCurve(-1);
    audioPanel_->SetCustomAreaEnabled(true);
  }
}

void HeadsetAudioUi::OnCurveSelected() {
  if (!audioPanel_) return;
  const int selection = audioPanel_->GetCurveSelection();
  // A negative selection means no curve is picked, so nothing is loaded.
  if (selection < 0) return;
  if (audio_.ApplyCustomEq(selection) == 1) ShowBands(audio_.Bands());
}

void HeadsetAudioUi::OnSaveCurve() {
  if (!audioPanel_) return;
  EqBands values{};
  // The values saved come from the panel's sliders, not from the audio half's bands.
  for (int i = 0; i < kEqBandCount; ++i) values[static_cast<size_t>(i)] = audioPanel_->GetBandValue(i);
  const SaveCurveResult r =
      audio_.SaveCustomEq(audioPanel_->GetCurveName().toStdWString(), audioPanel_->GetCurveSelection(), values);
  // A new curve (newIndex >= 0) is taken to be the last of CurveNames; it is added to the list and
  // selected. The message is shown whatever the result.
  if (r.result == 1 && r.newIndex >= 0) {
    audioPanel_->AddCurveName(QString::fromStdWString(audio_.CurveNames().back()));
    audioPanel_->SelectCurve(r.newIndex);
  }
  ShowMessage(r.messageKey);
}

void HeadsetAudioUi::OnDeleteCurve() {
  if (!audioPanel_) return;
  const int selection = audioPanel_->GetCurveSelection();
  const DeleteCurveResult r = audio_.DeleteCustomEq(selection);
  // The list row is removed only after the audio half deleted the curve, at the same index.
  if (!r.deleted) return;
  audioPanel_->RemoveCurveAt(selection);
  // With no curves left the panel falls back to preset 1 and closes the custom area; otherwise the
  // first curve is selected. Both paths show the bands the audio half now holds.
  if (!r.curvesLeft) {
    audioPanel_->SelectEqOption(1);
    ShowBands(audio_.Bands());
    audioPanel_->SetCustomAreaEnabled(false);
  } else {
    audioPanel_->SelectCurve(0);
    ShowBands(audio_.Bands());
  }
}

}  // namespace headset
