#pragma once
// What the audio configuration library needs from a sound system: the
// headset sound cards present, and the volume and switch of the card's "Mic"
// element on its capture side (the microphone) and its playback side (the
// microphone monitoring). Two backends serve it: ALSA (alsa_backend.h) and
// an in-memory card for tests and the demo (fake_audio_backend.h).
//
// A card is named by a key that survives a re-plug into the same port (the
// USB device's sysfs path, plus its serial when it has one); the backend
// finds the card's current ALSA number from the key on every call.

#include <optional>
#include <string>
#include <vector>

namespace audio {

enum class MixerSide { Capture, Playback };

struct SoundCard {
  std::string key;            // stable identity of the headset's sound card
  std::string usbDevicePath;  // sysfs path of its USB device ("/devices/...")
  int cardIndex = -1;         // ALSA card number right now
};

// Raw range of a volume control and, when the card describes it, the same
// range in hundredths of a dB.
struct MixerRange {
  long rawMin = 0;
  long rawMax = 0;
  bool hasDb = false;
  long dbMin = 0;
  long dbMax = 0;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // Headset sound cards present now (USB identity 0c76:1630), in the order
  // the system numbers them.
  virtual std::vector<SoundCard> ListCards() = 0;

  // Each call names the card by key; false when the card is gone or the
  // element or side is missing. channel -1 means every channel (for a get:
  // the first); a channel the element lacks falls back to its first.
  virtual bool GetRange(const std::string& key, MixerSide side, MixerRange* range) = 0;
  virtual bool GetVolume(const std::string& key, MixerSide side, int channel, long* raw) = 0;
  virtual bool SetVolume(const std::string& key, MixerSide side, int channel, long raw) = 0;
  virtual bool GetSwitch(const std::string& key, MixerSide side, bool* on) = 0;
  virtual bool SetSwitch(const std::string& key, MixerSide side, bool on) = 0;

  // A descriptor that becomes readable when cards may have come or gone
  // (-1: none; the library then rescans on its slow safety pass only), and
  // the call that consumes what made it readable.
  virtual int ChangeFd() { return -1; }
  virtual void DrainChange() {}

  // The feature text of a card when the backend wants to give its own
  // (used to simulate a card that answers badly); nothing = the library's.
  virtual std::optional<std::string> FeatureTextOverride(const std::string& /*key*/, int /*flow*/) {
    return std::nullopt;
  }
};

}  // namespace audio
