#pragma once
// The lighting panel as a device's audio-light view: a device class that
// finds "LightControlItem" on its page binds it with
//   audioView_.Bind(panel); SetAudioLightView(&audioView_);
// so that SetAudioLightSetting shows the record in the panel and
// GetAudioLightSetting reads it back from there. A panel that has gone, or
// whose layout lacks an audio control, gives nothing back (the device keeps
// what it stored).

#include <QPointer>

#include "config_store/light_record_words.h"
#include "devices/base/tessaron_usb_device.h"
#include "panels/light/light_control_ui.h"

namespace devices {

class LightPanelAudioView : public IAudioLightView {
 public:
  void Bind(panels::CLightControlUI* panel) { panel_ = panel; }
  panels::CLightControlUI* Panel() const { return panel_.data(); }

  void SetAudioLightInfo(const std::array<uint32_t, 3>& words) override {
    if (panel_) panel_->SetAudioLightInfo(config_store::AudioLightFromWords(words));
  }
  bool GetAudioLightInfo(bool takeColour, std::array<uint32_t, 3>* words) override {
    config_store::AudioLightSetting audio;
    if (!panel_ || !words || !panel_->GetAudioLightInfo(takeColour, audio).ok()) return false;
    *words = config_store::AudioLightToWords(audio);
    return true;
  }

 private:
  QPointer<panels::CLightControlUI> panel_;
};

}  // namespace devices
