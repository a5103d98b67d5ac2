#pragma once
// Waitable event in the manner of the worker loops: manual or auto reset,
// waited on alone or as "any of" several, with a millisecond time-out.
//
// All events share one process-wide lock; waits are rare and short, and one
// lock keeps "any of" waits free of lock-order problems.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

namespace sys {

inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;
inline constexpr int kWaitTimeout = -1;

class Event {
 public:
  enum class ResetMode { Manual, Auto };

  explicit Event(ResetMode mode = ResetMode::Manual, bool initiallySet = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;

  // Runs `hook` every time Set() is called, under the events' lock: a thread
  // that sleeps in poll() on file descriptors learns of the event through it
  // (the hook writes to an eventfd). The hook must be short and must not
  // touch any event. Replaces an earlier hook; an empty one removes it, and
  // once that call has returned the old hook is not running and never runs
  // again.
  void SetOnSet(std::function<void()> hook);

  // True when the event was (or became) set within the time-out. An auto-reset
  // event is consumed by the wait that sees it.
  bool Wait(uint32_t timeoutMs);

  // Index of the first set event (consumed if auto-reset), or kWaitTimeout.
  static int WaitAny(std::span<Event* const> events, uint32_t timeoutMs);
  static int WaitAny(std::initializer_list<Event*> events, uint32_t timeoutMs);

 private:
  struct Waiter;
  friend struct Waiter;
  ResetMode mode_;
  bool set_;
  std::vector<Waiter*> waiters_;
  std::function<void()> onSet_;
};

}  // namespace sys
