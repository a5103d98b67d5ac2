#pragma once
// Paces the settings writes of a slider being dragged: at most one write per
// interval, and the last value always goes out. The owner asks Request()
// with the clock each time the value moves: kNow means write at once, kLater
// means a write is due after the returned delay (the owner arms one timer and
// calls Due() when it fires), kPending means such a timer is armed already.
// Flush() is for the release of the slider: the final value goes out now and
// any pending write is dropped. Plain and single-threaded (the UI thread).

#include <cstdint>

namespace mouse {

inline constexpr uint32_t kSliderWriteIntervalMs = 50;

class WritePacer {
 public:
  enum class Decision { kNow, kLater, kPending };

  explicit WritePacer(uint32_t intervalMs = kSliderWriteIntervalMs) : interval_(intervalMs) {}

  // A new value is there at nowMs. With kLater, *delayMs is when to call Due().
  Decision Request(uint64_t nowMs, uint32_t* delayMs) {
    if (pending_) return Decision::kPending;
    if (!wrote_ || nowMs >= last_ + interval_) {
      wrote_ = true;
      last_ = nowMs;
      return Decision::kNow;
    }
    pending_ = true;
    if (delayMs) *delayMs = static_cast<uint32_t>(last_ + interval_ - nowMs);
    return Decision::kLater;
  }
  // The armed timer fired: true when the (latest) value must be written now.
  bool Due(uint64_t nowMs) {
    if (!pending_) return false;
    pending_ = false;
    wrote_ = true;
    last_ = nowMs;
    return true;
  }
  // The final value is written now; a pending write is no longer needed.
  void Flush(uint64_t nowMs) {
    pending_ = false;
    wrote_ = true;
    last_ = nowMs;
  }
  bool HasPending() const { return pending_; }

 private:
  uint32_t interval_;
  uint64_t last_ = 0;
  bool wrote_ = false;
  bool pending_ = false;
};

}  // namespace mouse
