#pragma once
// Hand-over of the LED frame from a device's preview thread to the UI
// thread. The preview thread computes into its own frame and publishes a
// copy after each step; the UI thread's refresh timer copies the latest
// frame out. Both copies happen under one short lock (a few hundred bytes),
// so a reader never sees half of one step and half of another, and nothing
// is shared without synchronisation. The version number lets the reader skip
// repainting when nothing changed (a static effect publishes the same frame
// again and again without a repaint).

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "devices/effects/preview_effects.h"

namespace effects {

class LedFrameExchange {
 public:
  explicit LedFrameExchange(size_t ledCount = 0);

  // New LED count; every entry 0. Always counts as a change.
  void Resize(size_t ledCount);
  size_t Size() const;

  // Preview thread: replaces the shared frame by `frame` (its first Size()
  // entries; missing entries become 0). Returns whether anything changed;
  // an identical frame keeps the version.
  bool Publish(std::span<const LedEntry> frame);

  // One entry from any thread; an index out of range is ignored.
  void SetEntry(size_t index, LedEntry entry);
  // The entry, or all 0 for an index out of range.
  LedEntry Entry(size_t index) const;

  // UI thread: when the version differs from `seenVersion`, copies the whole
  // frame into `out`, updates `seenVersion` and returns true.
  bool CopyIfChanged(uint64_t& seenVersion, std::vector<LedEntry>& out) const;

  // Copies the frame whatever its version.
  std::vector<LedEntry> Snapshot() const;

  uint64_t Version() const;

 private:
  mutable std::mutex mutex_;
  std::vector<LedEntry> frame_;  // guarded by mutex_
  uint64_t version_ = 1;         // guarded by mutex_; 0 never occurs, so a reader may start at 0
};

}  // namespace effects
