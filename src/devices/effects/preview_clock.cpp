/*
 * Counts PreviewPacer passes in whole 16 ms ticks from lastPassMs_, keeping the remainder so the
 * step phase stays fixed. It also reports how long a loop may sleep. For example, with threshold
 * 4, 1 pass counted and the last pass at 1000 ms, the next step falls due at 1048 ms.
 */
#include "devices/effects/preview_clock.h"

#include <algorithm>

namespace effects {

bool PreviewPacer::StepDue(uint64_t nowMs, uint32_t threshold) {
  // A time earlier than the last counted pass adds no passes.
  if (nowMs > lastPassMs_) {
    const uint64_t elapsed = (nowMs - lastPassMs_) / kPreviewTickMs;
    if (elapsed > 0) {
      lastPassMs_ += elapsed * kPreviewTickMs;
      // Saturate: after a long stall one step is due, never a burst.
      passes_ = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{passes_} + elapsed, UINT32_MAX));
    }
  }
  if (passes_ >= PassesPerStep(threshold)) {
    passes_ = 0;
    return true;
  }
  return false;
}

uint32_t PreviewPacer::MsUntilStep(uint64_t nowMs, uint32_t threshold) const {
  const uint32_t need = PassesPerStep(threshold);
  if (passes_ >= need) return 0;
  const uint64_t dueMs = lastPassMs_ + uint64_t{need - passes_} * kPreviewTickMs;
  if (dueMs <= nowMs) return 0;
  return static_cast<uint32_t>(std::min<uint64_t>(dueMs - nowMs, UINT32_MAX));
}

}  // namespace effects
