#pragma once
// The headset's lighting on the wire: the lighting block through the command
// set, and the light stream handed to a writer thread so that the thread
// that computes frames never waits on USB.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "device_link/command_transport.h"
#include "devices/effects/preview_effects.h"
#include "devices/headset/headset_light_stream.h"
#include "devices/headset/headset_lighting_block.h"
#include "platform/sys/event.h"
#include "platform/sys/worker_thread.h"

namespace headset {

// CMD_CONFIG_BEGIN, CMD_WRITE_MEMORY of the 21 bytes at 64 x profile,
// CMD_CONFIG_END. RESULT_NOT_DONE while the transport is closed or when the
// mode has no device effect code; else the first failing command's result.
int WriteLightingBlock(devlink::CCommandTransport& t, const LightingBlock& stored, std::span<const int> modeMap,
                       int profile);

// CMD_READ_MEMORY of 1 byte at 0 (the active profile P), then 28 bytes at
// 28 x P; the block in its stored form (see BlockFromDevice).
int ReadLightingBlock(devlink::CCommandTransport& t, std::span<const int> modeMap, uint8_t currentMode,
                      LightingBlock* stored, int* activeProfile);

// Sends one 17-byte report; false when it did not go out.
using LightReportSender = std::function<bool(const LightReport& report)>;

// The production sender: an output report on the command link under the
// transport's light lock; nothing is sent while the transport is closed.
LightReportSender TransportLightSender(devlink::CCommandTransport& t);

// A thread that sends the newest submitted frame as its twelve reports. A
// frame submitted while an older one waits replaces it; a failed report is
// not retried (the next frame follows soon).
class HeadsetLightWriter {
 public:
  explicit HeadsetLightWriter(LightReportSender send);
  ~HeadsetLightWriter();
  HeadsetLightWriter(const HeadsetLightWriter&) = delete;
  HeadsetLightWriter& operator=(const HeadsetLightWriter&) = delete;

  void Start();
  void Stop();
  bool IsRunning() const { return thread_.IsRunning(); }

  // Any thread; never blocks on the device.
  void Submit(std::span<const effects::LedEntry> frame);

  uint64_t FramesSent() const { return framesSent_.load(); }
  uint64_t ReportsFailed() const { return reportsFailed_.load(); }

 private:
  void Loop(sys::Event& exitEvent);

  LightReportSender send_;
  std::mutex mutex_;  // pending_, hasPending_
  std::vector<effects::LedEntry> pending_;
  bool hasPending_ = false;
  sys::Event work_{sys::Event::ResetMode::Auto, false};
  sys::WorkerThread thread_;
  std::atomic<uint64_t> framesSent_{0};
  std::atomic<uint64_t> reportsFailed_{0};
};

}  // namespace headset
