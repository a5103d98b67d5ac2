#pragma once
// The headset's audio panels driven by its audio half: showing the state in
// the fixed order (voice changer, microphone and monitoring, preset, curve
// names and selection, custom area, bands) and turning each user action of
// the panels into the audio operation, then showing its outcome. Filling the
// panels raises no notification, so showing never starts an action again.
// UI thread only.

#include <QPointer>

#include <functional>

#include "devices/headset/headset_audio.h"
#include "panels/headset_audio/magic_control_ui.h"
#include "panels/headset_audio/voice6533_control_ui.h"

namespace headset {

class HeadsetAudioUi {
 public:
  // showMessage gets the language key of a message box to show.
  using MessageBox = std::function<void(const char* languageKey)>;

  HeadsetAudioUi(HeadsetAudio& audio, MessageBox showMessage);

  void Bind(panels::CVoice6533ControlUI* audioPanel, panels::CMagicControlUI* voicePanel);
  // Where the messages go from now on (the window that routes the actions).
  void SetMessageBox(MessageBox showMessage) { showMessage_ = std::move(showMessage); }
  void Show();

  void OnVoiceChangerOption();
  void OnVoiceOption(int n);
  void OnMicOption();
  void OnMonitorOption();
  void OnMicSlider();
  void OnMonitorSlider();
  void OnEqOption(int n);
  void OnBandSlider(int band);
  void OnCurveSelected();
  void OnSaveCurve();
  void OnDeleteCurve();

 private:
  void ShowBands(const EqBands& bands);
  void ShowMessage(const std::string& key);

  HeadsetAudio& audio_;
  MessageBox showMessage_;
  QPointer<panels::CVoice6533ControlUI> audioPanel_;
  QPointer<panels::CMagicControlUI> voicePanel_;
};

}  // namespace headset
