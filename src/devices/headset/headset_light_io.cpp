/*
 * Moves the headset's lighting to the device: the lighting block is written and read through the
 * command set, and the light stream goes through HeadsetLightWriter. The writer's thread takes the
 * newest frame Submit left, builds its reports and hands each one to the sender. Submit and the
 * thread share pending_ under mutex_, and work_ wakes the thread. Stop passes 1000 to the worker
 * thread's Stop.
 */
#include "devices/headset/headset_light_io.h"

#include "device_link/command_set.h"
#include "platform/sys/debug_output.h"

namespace headset {

int WriteLightingBlock(devlink::CCommandTransport& t, const LightingBlock& stored, std::span<const int> modeMap,
                       int profile) {
  if (!t.IsOpen()) return devlink::RESULT_NOT_DONE;
  const std::optional<LightingBlock> out = BlockForWrite(stored, modeMap, profile);
  // A mode the map cannot translate is logged, and nothing is sent to the device.
  if (!out) {
    sys::DebugInternalBug("headset: lighting mode " + std::to_string(stored[kBlockEffect]) + " has no effect code");
    return devlink::RESULT_NOT_DONE;
  }
  int rc = devlink::ConfigBegin(t);
  if (rc != devlink::RESULT_OK) return rc;
  rc = devlink::WriteMemory(t, out->data(), static_cast<uint32_t>(out->size()), LightingBlockAddress(profile));
  // ConfigEnd runs even after a failed write, and the write's error is returned over the end's.
  const int end = devlink::ConfigEnd(t);
  return rc != devlink::RESULT_OK ? rc : end;
}

int ReadLightingBlock(devlink::CCommandTransport& t, std::span<const int> modeMap, uint8_t currentMode,
                      LightingBlock* stored, int* activeProfile) {
  if (!t.IsOpen()) return devlink::RESULT_NOT_DONE;
  uint8_t profile = 0;
  int rc = devlink::ReadMemory(t, &profile, 1, 0);
  if (rc != devlink::RESULT_OK) return rc;
  uint8_t block[kLightingReadSize] = {};
  // Profile blocks lie kLightingReadSize bytes apart, so profile 2 is read at 2 x
  // kLightingReadSize.
  rc = devlink::ReadMemory(t, block, kLightingReadSize, kLightingReadSize * uint32_t{profile});
  if (rc != devlink::RESULT_OK) return rc;
  *stored = BlockFromDevice(block, modeMap, currentMode);
  // The profile is reported only when the caller passed a place for it.
  if (activeProfile) *activeProfile = profile;
  return devlink::RESULT_OK;
}

LightReportSender TransportLightSender(devlink::CCommandTransport& t) {
  return [&t](const LightReport& report) {
    if (!t.IsOpen()) return false;
    std::lock_guard lock(t.LightLock());
    // The I/O lock keeps the link from closing under the write.
    std::lock_guard io(t.IoLock());
    // The open check is repeated under the locks, since the transport can close between the first
    // check and taking them.
    if (!t.IsOpen()) return false;
    return t.CableLink().SetOutputReport(report.data(), static_cast<uint32_t>(report.size()), 100);
  };
}

HeadsetLightWriter::HeadsetLightWriter(LightReportSender send) : send_(std::move(send)) {}

HeadsetLightWriter::~HeadsetLightWriter() { Stop(); }

void HeadsetLightWriter::Start() {
  if (thread_.IsRunning()) return;
  thread_.Start([this](sys::Event& exitEvent) { Loop(exitEvent); });
}

void HeadsetLightWriter::Stop() { thread_.Stop(1000); }

void HeadsetLightWriter::Submit(std::span<const effects::LedEntry> frame) {
  {
    std::lock_guard lock(mutex_);
    // Any frame not yet taken is overwritten, so only the newest frame goes out.
    pending_.assign(frame.begin(), frame.end());
    hasPending_ = true;
  }
  work_.Set();
}

void HeadsetLightWriter::Loop(sys::Event& exitEvent) {
  std::vector<effects::LedEntry> frame;
  sys::RateLimiter failureLog(5000);  // a headset that went away fails every report
  // The loop goes on while work_ is the event that fired; the exit event or any other result ends
  // it.
  while (sys::Event::WaitAny({&exitEvent, &work_}, sys::kInfinite) == 1) {
    {
      std::lock_guard lock(mutex_);
      // A wake with no frame pending goes back to waiting.
      if (!hasPending_) continue;
      // The swap moves the frame out and leaves the old buffer behind, so the lock is held only
      // briefly.
      frame.swap(pending_);
      hasPending_ = false;
    }
    for (const LightReport& report : BuildLightStream(frame)) {
      // The exit event is checked between reports, so Stop does not wait for a whole frame to
      // finish.
      if (exitEvent.IsSet()) return;
      if (!send_(report)) {
        reportsFailed_.fetch_add(1);
        if (failureLog.Allow()) sys::DebugOutF("headset: light report %02X %02X not sent", report[1], report[2]);
      }
    }
    // The frame is counted even when some of its reports failed.
    framesSent_.fetch_add(1);
  }
}

}  // namespace headset
