#pragma once
// The keyboard's live light stream (modes 29 and 30) off the light thread and
// the UI thread. The light thread offers each new frame; the worker sends the
// newest one it holds, so a slow link drops stale frames instead of queueing
// them, and nobody but the worker ever waits on the link. A failed send is
// followed by a pause (the back-off) in the worker, never in the offerer.
// No Qt.

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "platform/sys/event.h"
#include "platform/sys/worker_thread.h"

namespace devices {

inline constexpr uint32_t kStreamBackOffMs = 200;

class KeyboardStreamWorker {
 public:
  // Sends one frame; RESULT_OK (1) when it went out (or was dropped by the
  // transport because another exchange was running), anything else failed.
  using SendFn = std::function<int(std::span<const uint8_t>)>;

  explicit KeyboardStreamWorker(SendFn send, uint32_t backOffMs = kStreamBackOffMs);
  ~KeyboardStreamWorker();
  KeyboardStreamWorker(const KeyboardStreamWorker&) = delete;
  KeyboardStreamWorker& operator=(const KeyboardStreamWorker&) = delete;

  void Start();
  // Stops the thread; a frame still held is dropped.
  void Stop();
  bool IsRunning() const { return thread_.IsRunning(); }

  // The newest frame; it replaces one not sent yet. Never blocks on the link.
  void Offer(std::span<const uint8_t> frame);

  struct Counts {
    uint64_t offered = 0;
    uint64_t sent = 0;      // sends that succeeded
    uint64_t failed = 0;    // sends that failed (each followed by the back-off)
    uint64_t replaced = 0;  // frames replaced by a newer one before they were sent
  };
  Counts GetCounts() const;

 private:
  void Body(sys::Event& exitEvent);

  SendFn send_;
  const uint32_t backOffMs_;
  mutable std::mutex lock_;  // pending_, hasPending_, counts_
  std::vector<uint8_t> pending_;
  bool hasPending_ = false;
  Counts counts_;
  sys::Event wake_{sys::Event::ResetMode::Auto, false};
  sys::WorkerThread thread_;
};

}  // namespace devices
