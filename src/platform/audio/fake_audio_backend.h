#pragma once
// An in-memory headset sound card for tests and the demo: the "Mic" element
// with capture and playback volume (raw 0-16 by default, with a dB range)
// and switches, cards that come and go, and injected faults. Thread-safe:
// a test may plug and unplug cards while the library's watcher runs.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace audio {

class FakeAudioBackend : public AudioBackend {
 public:
  // What a fault can hit.
  enum class Op { ListCards, GetRange, GetVolume, SetVolume, GetSwitch, SetSwitch };

  struct SideState {
    MixerRange range{0, 16, true, -1200, 1200};
    long raw = 8;
    bool on = true;
  };

  FakeAudioBackend();
  ~FakeAudioBackend() override;

  // A card with default controls; plugging a key that is present does nothing.
  void PlugCard(const std::string& key, const std::string& usbDevicePath, int cardIndex);
  void UnplugCard(const std::string& key);

  // The next `count` calls of op fail (count < 0: every call until cleared).
  void FailNext(Op op, int count);
  void ClearFaults();
  // The card's "GetSupportFeature" text (nothing: the library's own).
  void SetFeatureText(const std::string& key, int flow, std::optional<std::string> text);

  // The raw state of a card's side, for checks; nothing when the card is absent.
  std::optional<SideState> Side(const std::string& key, MixerSide side) const;
  void SetSide(const std::string& key, MixerSide side, const SideState& state);
  // How many calls of op reached the card (faults included).
  int CallCount(Op op) const;

  std::vector<SoundCard> ListCards() override;
  bool GetRange(const std::string& key, MixerSide side, MixerRange* range) override;
  bool GetVolume(const std::string& key, MixerSide side, int channel, long* raw) override;
  bool SetVolume(const std::string& key, MixerSide side, int channel, long raw) override;
  bool GetSwitch(const std::string& key, MixerSide side, bool* on) override;
  bool SetSwitch(const std::string& key, MixerSide side, bool on) override;
  int ChangeFd() override { return changeFd_; }
  void DrainChange() override;
  std::optional<std::string> FeatureTextOverride(const std::string& key, int flow) override;

 private:
  struct Card {
    SoundCard card;
    SideState capture;
    SideState playback;
  };
  bool Enter(Op op);  // counts the call; false when a fault hits it
  Card* Find(const std::string& key);
  SideState* SideOf(const std::string& key, MixerSide side);
  void SignalChange();

  mutable std::mutex mutex_;
  std::vector<Card> cards_;
  std::map<Op, int> faults_;
  std::map<Op, int> calls_;
  std::map<std::pair<std::string, int>, std::string> featureTexts_;
  int changeFd_ = -1;
};

}  // namespace audio
