/*
 * Wraps steady_clock as milliseconds; GetTickCount keeps the low 32 bits, so it wraps after about
 * 49.7 days.
 */
#include "tick.h"

#include <chrono>
#include <thread>

namespace sys {

uint64_t TickMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t GetTickCount() { return static_cast<uint32_t>(TickMs()); }

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace sys
