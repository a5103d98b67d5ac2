#pragma once
// The ALSA backend: headset sound cards from the sysfs sound class
// (/sys/class/sound/cardN whose USB device is 0c76:1630), the "Mic" simple
// mixer element of "hw:N" through alsa-lib's mixer API, and libudev's
// monitor of the sound subsystem for arrivals and removals.
//
// A card is named by its USB device's sysfs path (and serial): after a
// re-plug the card is found again under whatever number it got, and an open
// mixer whose card went away is reopened on the next call.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace audio {

inline constexpr const char* kHeadsetUsbVendor = "0c76";
inline constexpr const char* kHeadsetUsbProduct = "1630";

// The headset sound cards under a sysfs root ("/sys"), by card number.
std::vector<SoundCard> FindHeadsetSoundCards(const std::string& sysRoot = "/sys");

class AlsaBackend : public AudioBackend {
 public:
  explicit AlsaBackend(std::string sysRoot = "/sys");
  ~AlsaBackend() override;

  std::vector<SoundCard> ListCards() override;
  bool GetRange(const std::string& key, MixerSide side, MixerRange* range) override;
  bool GetVolume(const std::string& key, MixerSide side, int channel, long* raw) override;
  bool SetVolume(const std::string& key, MixerSide side, int channel, long raw) override;
  bool GetSwitch(const std::string& key, MixerSide side, bool* on) override;
  bool SetSwitch(const std::string& key, MixerSide side, bool on) override;
  int ChangeFd() override;
  void DrainChange() override;

 private:
  struct Mixer;
  // The open mixer of the card with this key (opened or reopened as needed);
  // nullptr when the card or its "Mic" element is missing.
  Mixer* MixerFor(const std::string& key, bool reopen);
  template <typename Fn>
  bool WithMixer(const std::string& key, Fn&& fn);

  std::string sysRoot_;
  std::map<std::string, std::unique_ptr<Mixer>> mixers_;
  struct Monitor;
  std::unique_ptr<Monitor> monitor_;
};

}  // namespace audio
