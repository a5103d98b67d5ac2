#pragma once
// Steady millisecond clock and sleeping.

#include <cstdint>

namespace sys {

// Milliseconds since an arbitrary start, never going backwards.
uint64_t TickMs();

// The same clock truncated to 32 bits; wraps like the classic tick counter.
uint32_t GetTickCount();

void SleepMs(uint32_t ms);

}  // namespace sys
