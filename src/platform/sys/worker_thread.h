#pragma once
// Worker thread with the program's loop pattern: the body waits on its exit
// event (1 ms, or until its next due time) and returns once the event is set.
// Stopping signals the event and waits a bounded time. A thread is never
// killed: every blocking call a worker makes can be woken, so a time-out only
// means the worker is late, and it is joined later (next Start or destruction).

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "event.h"

namespace sys {

enum class StopOutcome {
  NotRunning,  // nothing was started
  Ended,       // the thread finished within the bound
  TimedOut,    // still running after the bound; it will be joined later
};

const char* StopOutcomeName(StopOutcome outcome);

class WorkerThread {
 public:
  using Body = std::function<void(Event& exitEvent)>;

  WorkerThread();
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Stops (and joins) any previous run, then starts the body on a new thread
  // with a fresh, unset exit event. When no thread can be created it throws
  // std::system_error and is left not running.
  void Start(Body body);

  // Signals the exit event and waits up to boundMs for the body to return.
  StopOutcome Stop(uint32_t boundMs = 1000);

  bool IsRunning() const;

 private:
  struct Run;
  void Reap();
  std::unique_ptr<Run> run_;
};

// The common loop: calls step() every periodMs until the exit event is set.
void RunLoop(Event& exitEvent, const std::function<void()>& step, uint32_t periodMs = 1);

}  // namespace sys
