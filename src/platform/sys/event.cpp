/*
 * Implements Event on one process-wide mutex: Set raises the flag, wakes the condition variable of
 * every registered waiter and runs the optional hook. A wait registers one Waiter with every event
 * it watches. WaitAny checks the events in order, so when several are set the lowest index wins
 * and only that one is consumed.
 */
#include "event.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace sys {
namespace {
std::mutex& EventLock() {
  static std::mutex m;
  return m;
}
}  // namespace

struct Event::Waiter {
  std::condition_variable cv;
};

Event::Event(ResetMode mode, bool initiallySet) : mode_(mode), set_(initiallySet) {}

Event::~Event() = default;

void Event::Set() {
  std::lock_guard lock(EventLock());
  set_ = true;
  for (Waiter* w : waiters_) w->cv.notify_all();
  if (onSet_) onSet_();
}

void Event::SetOnSet(std::function<void()> hook) {
  std::lock_guard lock(EventLock());
  onSet_ = std::move(hook);
}

void Event::Reset() {
  std::lock_guard lock(EventLock());
  set_ = false;
}

bool Event::IsSet() const {
  std::lock_guard lock(EventLock());
  return set_;
}

bool Event::Wait(uint32_t timeoutMs) {
  Event* self = this;
  return WaitAny(std::span<Event* const>(&self, 1), timeoutMs) == 0;
}

int Event::WaitAny(std::initializer_list<Event*> events, uint32_t timeoutMs) {
  return WaitAny(std::span<Event* const>(events.begin(), events.size()), timeoutMs);
}

int Event::WaitAny(std::span<Event* const> events, uint32_t timeoutMs) {
  std::unique_lock lock(EventLock());
  auto firstSet = [&]() -> int {
    for (size_t i = 0; i < events.size(); ++i) {
      if (events[i]->set_) {
        // Only auto-reset events are cleared by the wait; a manual one stays set for every other
        // waiter.
        if (events[i]->mode_ == ResetMode::Auto) events[i]->set_ = false;
        return static_cast<int>(i);
      }
    }
    return kWaitTimeout;
  };
  int hit = firstSet();
  // A zero time-out is a poll: no Waiter is registered.
  if (hit != kWaitTimeout || timeoutMs == 0) return hit;

  Waiter waiter;
  for (Event* e : events) e->waiters_.push_back(&waiter);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while ((hit = firstSet()) == kWaitTimeout) {
    if (timeoutMs == kInfinite) {
      waiter.cv.wait(lock);
    } else if (waiter.cv.wait_until(lock, deadline) == std::cv_status::timeout) {
      hit = firstSet();
      break;
    }
  }
  // The Waiter lives in this stack frame, so it must be removed from every event before returning;
  // each event holds exactly one pointer to it.
  for (Event* e : events) {
    auto& w = e->waiters_;
    w.erase(std::find(w.begin(), w.end(), &waiter));
  }
  return hit;
}

}  // namespace sys
