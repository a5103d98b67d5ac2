#pragma once
// The main window's twenty worker-thread slots. Slot 0 runs device
// detection and slot 8 the host-synchronised lighting; the others stay empty
// and are there for the window's other workers. Stopping signals every
// slot's exit event first and then waits for each slot in turn, so all
// workers wind down in parallel.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/worker_thread.h"

namespace shell {

inline constexpr int kThreadSlotCount = 20;
inline constexpr int kDetectionSlot = 0;
inline constexpr int kLightSyncSlot = 8;
inline constexpr uint32_t kThreadStopBoundMs = 1000;

class CThreadSlots {
 public:
  CThreadSlots() = default;
  ~CThreadSlots() = default;  // each slot signals and joins its worker
  CThreadSlots(const CThreadSlots&) = delete;
  CThreadSlots& operator=(const CThreadSlots&) = delete;

  // Starts body in the slot with a fresh, unset exit event. False for a
  // slot number outside the table.
  bool Start(int slot, sys::WorkerThread::Body body);
  bool IsRunning(int slot) const;
  // Signals every exit event, then waits up to boundMs for each slot in slot
  // order. Returns each slot's outcome and writes one debug line per slot.
  std::array<sys::StopOutcome, kThreadSlotCount> StopAll(uint32_t boundMs = kThreadStopBoundMs);

 private:
  std::array<sys::WorkerThread, kThreadSlotCount> slots_;
};

}  // namespace shell
