/*
 * Holds one shared LED frame under a mutex, with a version that rises on every real change: Resize
 * always raises it, while Publish and SetEntry raise it only when an entry actually differs.
 * Writers replace the whole frame or single entries. Readers take single entries, a snapshot, or
 * use CopyIfChanged, which copies only when the version differs from the one the caller last saw.
 */
#include "devices/effects/led_frame_exchange.h"

#include <algorithm>

namespace effects {

LedFrameExchange::LedFrameExchange(size_t ledCount) : frame_(ledCount) {}

void LedFrameExchange::Resize(size_t ledCount) {
  std::lock_guard lock(mutex_);
  frame_.assign(ledCount, LedEntry{});
  ++version_;
}

size_t LedFrameExchange::Size() const {
  std::lock_guard lock(mutex_);
  return frame_.size();
}

bool LedFrameExchange::Publish(std::span<const LedEntry> frame) {
  std::lock_guard lock(mutex_);
  const size_t n = std::min(frame.size(), frame_.size());
  // The comparison happens before the copy, so publishing an identical frame keeps the version.
  // Entries beyond the publisher's shorter frame are zeroed below.
  bool changed = !std::equal(frame.begin(), frame.begin() + n, frame_.begin());
  std::copy_n(frame.begin(), n, frame_.begin());
  for (size_t i = n; i < frame_.size(); ++i) {
    if (frame_[i] != LedEntry{}) {
      frame_[i] = LedEntry{};
      changed = true;
    }
  }
  if (changed) ++version_;
  return changed;
}

void LedFrameExchange::SetEntry(size_t index, LedEntry entry) {
  std::lock_guard lock(mutex_);
  // Writing an equal entry leaves the version as it is, so the reader skips a repaint.
  if (index >= frame_.size() || frame_[index] == entry) return;
  frame_[index] = entry;
  ++version_;
}

LedEntry LedFrameExchange::Entry(size_t index) const {
  std::lock_guard lock(mutex_);
  return index < frame_.size() ? frame_[index] : LedEntry{};
}

bool LedFrameExchange::CopyIfChanged(uint64_t& seenVersion, std::vector<LedEntry>& out) const {
  std::lock_guard lock(mutex_);
  if (version_ == seenVersion) return false;
  out.assign(frame_.begin(), frame_.end());
  seenVersion = version_;
  return true;
}

std::vector<LedEntry> LedFrameExchange::Snapshot() const {
  std::lock_guard lock(mutex_);
  return frame_;
}

uint64_t LedFrameExchange::Version() const {
  std::lock_guard lock(mutex_);
  return version_;
}

}  // namespace effects
