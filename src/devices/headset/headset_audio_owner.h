#pragma once
// What the main window's routing needs of a device with the headset's audio
// panels: the object that turns the panels' user actions into the audio
// operations. The headset device implements it.

#include "devices/headset/headset_audio_ui.h"

namespace headset {

class IHeadsetAudioOwner {
 public:
  virtual ~IHeadsetAudioOwner() = default;
  // Null while the headset has no audio panels bound.
  virtual HeadsetAudioUi* AudioUi() = 0;
};

}  // namespace headset
