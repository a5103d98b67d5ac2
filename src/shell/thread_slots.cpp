#include "shell/thread_slots.h"

#include "platform/sys/debug_output.h"

namespace shell {

bool CThreadSlots::Start(int slot, sys::WorkerThread::Body body) {
  if (slot < 0 || slot >= kThreadSlotCount) return false;
  slots_[slot].Start(std::move(body));
  return true;
}

bool CThreadSlots::IsRunning(int slot) const {
  return slot >= 0 && slot < kThreadSlotCount && slots_[slot].IsRunning();
}

std::array<sys::StopOutcome, kThreadSlotCount> CThreadSlots::StopAll(uint32_t boundMs) {
  std::array<sys::StopOutcome, kThreadSlotCount> outcome{};
  // A zero bound only signals (and reaps a worker that has already ended).
  for (int i = 0; i < kThreadSlotCount; ++i) outcome[i] = slots_[i].Stop(0);
  for (int i = 0; i < kThreadSlotCount; ++i) {
    if (outcome[i] == sys::StopOutcome::TimedOut) outcome[i] = slots_[i].Stop(boundMs);
    switch (outcome[i]) {
      case sys::StopOutcome::Ended:
        sys::DebugOut("所有对象处于激发状态\n");
        break;
      case sys::StopOutcome::TimedOut:
        // Never killed: the worker is joined when the slot is reused or destroyed.
        sys::DebugOut("所有对象处于非激发状态，超时\n");
        break;
      case sys::StopOutcome::NotRunning:
        sys::DebugOutF("错误\n%d", i);
        break;
    }
  }
  return outcome;
}

}  // namespace shell
