#pragma once
// The one clock of every light effect.
//
// Effect speeds are counted in passes of a loop ("step when the pass counter
// reaches the threshold of the mode and speed"), and a pass is one tick of a
// coarse system clock of about 16 ms. Counting passes of a 1 ms wait on Linux
// would run every preview and the synchronised lighting 8-16 times too fast,
// so one pass is kPreviewTickMs of the steady clock, everywhere: device
// previews, per-LED effects and the synchronised lighting.

#include <cstdint>

namespace effects {

inline constexpr uint32_t kPreviewTickMs = 16;

// Threshold 0 and 1 both mean "every pass".
constexpr uint32_t PassesPerStep(uint32_t threshold) { return threshold == 0 ? 1 : threshold; }
constexpr uint32_t StepIntervalMs(uint32_t threshold) { return PassesPerStep(threshold) * kPreviewTickMs; }

// Counts preview passes off a steady millisecond clock and says when the
// effect step is due, so a thread can sleep until then instead of waking
// every tick. A thread that wakes late counts the passes it missed but runs
// at most one step for them (no burst after a stall or a suspend). The phase
// of the passes is kept, so steps do not drift with wake-up latency.
//
//   PreviewPacer pacer(sys::TickMs());
//   while (!exitEvent.Wait(pacer.MsUntilStep(sys::TickMs(), threshold))) {
//     if (pacer.StepDue(sys::TickMs(), threshold)) RunStep();
//   }
//
// Not thread-safe: one pacer belongs to one loop.
class PreviewPacer {
 public:
  explicit PreviewPacer(uint64_t nowMs = 0) { Restart(nowMs); }

  // Pass counter back to 0; the next pass is one tick after nowMs.
  void Restart(uint64_t nowMs) {
    lastPassMs_ = nowMs;
    passes_ = 0;
  }

  // Counts the passes that fell due up to nowMs; true (and the counter back
  // to 0) when it has reached the threshold.
  bool StepDue(uint64_t nowMs, uint32_t threshold);

  // Milliseconds from nowMs until StepDue can next be true (0: now).
  uint32_t MsUntilStep(uint64_t nowMs, uint32_t threshold) const;

  uint32_t Passes() const { return passes_; }

 private:
  uint64_t lastPassMs_ = 0;  // time of the last counted pass
  uint32_t passes_ = 0;
};

}  // namespace effects
