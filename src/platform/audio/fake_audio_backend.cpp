/*
 * Keeps an in-memory list of cards, each with a capture and a playback SideState, behind one
 * mutex, and answers the AudioBackend calls from that list. Every backend call first passes Enter,
 * which counts it in calls_ and may fail it by the countdown that FailNext stored in faults_.
 * PlugCard and UnplugCard change the list under the lock, then add to an eventfd so a watcher
 * polling ChangeFd wakes, and DrainChange empties it again. Feature texts live in their own map
 * keyed by card key and flow, whether or not that card is plugged.
 */
#include "platform/audio/fake_audio_backend.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace audio {

// Non-blocking, so DrainChange returns at once when nothing is pending; the counter starts at
// zero, so the fd is not readable before the first plug or unplug.
FakeAudioBackend::FakeAudioBackend() : changeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

FakeAudioBackend::~FakeAudioBackend() {
  // A failed eventfd leaves a negative value, which must not be closed.
  if (changeFd_ >= 0) close(changeFd_);
}

void FakeAudioBackend::SignalChange() {
  const uint64_t one = 1;
  // Adds 1 to the eventfd counter, so several changes before one drain merge into a single
  // readable state.
  [[maybe_unused]] const ssize_t written = write(changeFd_, &one, sizeof one);
}

void FakeAudioBackend::DrainChange() {
  uint64_t count = 0;
  // One read returns the accumulated count and resets it to zero, so a single drain clears any
  // number of signals; on a zero counter the non-blocking read just fails.
  [[maybe_unused]] const ssize_t got = read(changeFd_, &count, sizeof count);
}

void FakeAudioBackend::PlugCard(const std::string& key, const std::string& usbDevicePath, int cardIndex) {
  {
    std::lock_guard lock(mutex_);
    // Plugging a present key keeps the existing card with its state and sends no signal.
    if (Find(key)) return;
    // Both sides start from SideState's defaults.
    cards_.push_back({{key, usbDevicePath, cardIndex}, {}, {}});
  }
  SignalChange();
}

void FakeAudioBackend::UnplugCard(const std::string& key) {
  {
    std::lock_guard lock(mutex_);
    // An unknown key removes nothing but still signals a change.
    std::erase_if(cards_, [&](const Card& c) { return c.card.key == key; });
  }
  SignalChange();
}

void FakeAudioBackend::FailNext(Op op, int count) {
  std::lock_guard lock(mutex_);
  // Replaces any earlier count for op: 0 lets calls through, a negative count fails every call
  // until ClearFaults.
  faults_[op] = count;
}

void FakeAudioBackend::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

void FakeAudioBackend::SetFeatureText(const std::string& key, int flow, std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  if (text) {
    featureTexts_[{key, flow}] = *text;
  } else {
    // Removing the entry makes FeatureTextOverride answer nothing for that key and flow.
    featureTexts_.erase({key, flow});
  }
}

std::optional<FakeAudioBackend::SideState> FakeAudioBackend::Side(const std::string& key, MixerSide side) const {
  std::lock_guard lock(mutex_);
  for (const Card& c : cards_) {
    // The state is returned by value, so later changes to the card don't show in it.
    if (c.card.key == key) return side == MixerSide::Capture ? c.capture : c.playback;
  }
  return std::nullopt;
}

void FakeAudioBackend::SetSide(const std::string& key, MixerSide side, const SideState& state) {
  std::lock_guard lock(mutex_);
  // Ignored for an absent card; the whole state is replaced, range included, and raw is not
  // checked against it.
  if (SideState* s = SideOf(key, side)) *s = state;
}

int FakeAudioBackend::CallCount(Op op) const {
  std::lock_guard lock(mutex_);
  const auto it = calls_.find(op);
  return it == calls_.end() ? 0 : it->second;
}

bool FakeAudioBackend::Enter(Op op) {
  // Counted before the fault check, so failed calls show in CallCount too.
  ++calls_[op];
  const auto it = faults_.find(op);
  if (it == faults_.end() || it->second == 0) return true;
  // FailNext(op, 2) fails two calls, then the entry sits at 0 and passes; negative counts are
  // never decremented.
  if (it->second > 0) --it->second;
  return false;
}

// Caller must hold mutex_; the pointer is only valid until cards_ changes.
FakeAudioBackend::Card* FakeAudioBackend::Find(const std::string& key) {
  for (Card& c : cards_) {
    if (c.card.key == key) return &c;
  }
  return nullptr;
}

FakeAudioBackend::SideState* FakeAudioBackend::SideOf(const std::string& key, MixerSide side) {
  Card* c = Find(key);
  if (!c) return nullptr;
  return side == MixerSide::Capture ? &c->capture : &c->playback;
}

std::vector<SoundCard> FakeAudioBackend::ListCards() {
  std::lock_guard lock(mutex_);
  // A fault reads as an empty card list.
  if (!Enter(Op::ListCards)) return {};
  std::vector<SoundCard> out;
  for (const Card& c : cards_) out.push_back(c.card);
  // Ordered by card index, not plug order: plugging index 3 and then 1 lists 1 first.
  std::sort(out.begin(), out.end(), [](const SoundCard& a, const SoundCard& b) { return a.cardIndex < b.cardIndex; });
  return out;
}

bool FakeAudioBackend::GetRange(const std::string& key, MixerSide side, MixerRange* range) {
  std::lock_guard lock(mutex_);
  if (!Enter(Op::GetRange)) return false;
  const SideState* s = SideOf(key, side);
  if (!s) return false;
  *range = s->range;
  return true;
}

// The channel is ignored: each side keeps one raw value for all channels.
bool FakeAudioBackend::GetVolume(const std::string& key, MixerSide side, int, long* raw) {
  std::lock_guard lock(mutex_);
  if (!Enter(Op::GetVolume)) return false;
  const SideState* s = SideOf(key, side);
  if (!s) return false;
  *raw = s->raw;
  return true;
}

bool FakeAudioBackend::SetVolume(const std::string& key, MixerSide side, int, long raw) {
  std::lock_guard lock(mutex_);
  if (!Enter(Op::SetVolume)) return false;
  SideState* s = SideOf(key, side);
  // With the default range 0 to 16, raw 16 is stored and 17 is refused, leaving the old value.
  if (!s || raw < s->range.rawMin || raw > s->range.rawMax) return false;
  s->raw = raw;
  return true;
}

bool FakeAudioBackend::GetSwitch(const std::string& key, MixerSide side, bool* on) {
  std::lock_guard lock(mutex_);
  if (!Enter(Op::GetSwitch)) return false;
  const SideState* s = SideOf(key, side);
  if (!s) return false;
  *on = s->on;
  return true;
}

bool FakeAudioBackend::SetSwitch(const std::string& key, MixerSide side, bool on) {
  std::lock_guard lock(mutex_);
  if (!Enter(Op::SetSwitch)) return false;
  SideState* s = SideOf(key, side);
  if (!s) return false;
  s->on = on;
  return true;
}

// Not routed through Enter, so it is neither counted nor faultable.
std::optional<std::string> FakeAudioBackend::FeatureTextOverride(const std::string& key, int flow) {
  std::lock_guard lock(mutex_);
  const auto it = featureTexts_.find({key, flow});
  if (it == featureTexts_.end()) return std::nullopt;
  return it->second;
}

}  // namespace audio
