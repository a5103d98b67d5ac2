/*
 * Runs one body on a thread with a Run block that holds its exit and done events. The thread
 * captures the raw Run pointer, so run_ must outlive the thread. Stop and Reap both set exit, but
 * only Reap waits without bound.
 */
#include "worker_thread.h"

namespace sys {

struct WorkerThread::Run {
  Event exit{Event::ResetMode::Manual, false};
  Event done{Event::ResetMode::Manual, false};
  std::thread thread;
};

const char* StopOutcomeName(StopOutcome outcome) {
  switch (outcome) {
    case StopOutcome::NotRunning: return "not running";
    case StopOutcome::Ended: return "ended";
    case StopOutcome::TimedOut: return "time-out";
  }
  return "?";
}

WorkerThread::WorkerThread() = default;
WorkerThread::~WorkerThread() { Reap(); }

void WorkerThread::Reap() {
  if (!run_) return;
  run_->exit.Set();
  // Joining before reset keeps Run alive while the thread still uses its events.
  if (run_->thread.joinable()) run_->thread.join();
  run_.reset();
}

void WorkerThread::Start(Body body) {
  Reap();
  run_ = std::make_unique<Run>();
  Run* r = run_.get();
  try {
    r->thread = std::thread([r, body = std::move(body)] {
      body(r->exit);
      r->done.Set();
    });
  } catch (...) {
    // No thread: nothing runs, and a later Stop must not wait for one.
    run_.reset();
    throw;
  }
}

StopOutcome WorkerThread::Stop(uint32_t boundMs) {
  if (!run_) return StopOutcome::NotRunning;
  run_->exit.Set();
  // On time-out run_ is kept, so the later Reap can join the thread.
  if (!run_->done.Wait(boundMs)) return StopOutcome::TimedOut;
  run_->thread.join();
  run_.reset();
  return StopOutcome::Ended;
}

bool WorkerThread::IsRunning() const { return run_ && !run_->done.IsSet(); }

// Wait returns true as soon as exit is set, which ends the loop before the next step; a step
// already running is not interrupted.
void RunLoop(Event& exitEvent, const std::function<void()>& step, uint32_t periodMs) {
  while (!exitEvent.Wait(periodMs)) step();
}

}  // namespace sys
