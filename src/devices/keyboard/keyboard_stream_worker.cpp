#include "devices/keyboard/keyboard_stream_worker.h"

#include <string>
#include <system_error>
#include <utility>

#include "platform/sys/debug_output.h"

namespace devices {

KeyboardStreamWorker::KeyboardStreamWorker(SendFn send, uint32_t backOffMs)
    : send_(std::move(send)), backOffMs_(backOffMs) {}

KeyboardStreamWorker::~KeyboardStreamWorker() { Stop(); }

void KeyboardStreamWorker::Start() {
  if (thread_.IsRunning()) return;
  try {
    thread_.Start([this](sys::Event& exitEvent) { Body(exitEvent); });
  } catch (const std::system_error& e) {
    sys::DebugInternalBug(std::string("light stream thread could not start: ") + e.what());
  }
}

void KeyboardStreamWorker::Stop() {
  // Every wait of the body is on the exit event, so it ends within a send.
  if (thread_.Stop(sys::kInfinite) == sys::StopOutcome::NotRunning) return;
  std::lock_guard lock(lock_);
  hasPending_ = false;
}

void KeyboardStreamWorker::Offer(std::span<const uint8_t> frame) {
  {
    std::lock_guard lock(lock_);
    ++counts_.offered;
    if (hasPending_) ++counts_.replaced;
    pending_.assign(frame.begin(), frame.end());
    hasPending_ = true;
  }
  wake_.Set();
}

KeyboardStreamWorker::Counts KeyboardStreamWorker::GetCounts() const {
  std::lock_guard lock(lock_);
  return counts_;
}

void KeyboardStreamWorker::Body(sys::Event& exitEvent) {
  std::vector<uint8_t> frame;
  while (sys::Event::WaitAny({&exitEvent, &wake_}, sys::kInfinite) != 0) {
    {
      std::lock_guard lock(lock_);
      if (!hasPending_) continue;
      frame.swap(pending_);
      hasPending_ = false;
    }
    const bool ok = send_(frame) == 1;
    {
      std::lock_guard lock(lock_);
      ++(ok ? counts_.sent : counts_.failed);
    }
    // After a failure the link gets a rest; a newer frame waits meanwhile.
    if (!ok && exitEvent.Wait(backOffMs_)) break;
    // A frame offered while this one was out is sent next.
    bool more = false;
    {
      std::lock_guard lock(lock_);
      more = hasPending_;
    }
    if (more) wake_.Set();
  }
}

}  // namespace devices
