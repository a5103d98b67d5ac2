#include "device_link/command_set.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/sys/debug_output.h"
#include "platform/sys/tick.h"

namespace devlink {
namespace {

enum class LockKind { Command, Light, None };

// Takes the command-level lock of a command, or none.
class CommandGuard {
 public:
  CommandGuard(CCommandTransport& t, LockKind kind)
      : mutex_(kind == LockKind::Command ? &t.CommandLock() : kind == LockKind::Light ? &t.LightLock() : nullptr) {
    if (mutex_) mutex_->lock();
  }
  ~CommandGuard() {
    if (mutex_) mutex_->unlock();
  }
  CommandGuard(const CommandGuard&) = delete;
  CommandGuard& operator=(const CommandGuard&) = delete;

 private:
  std::mutex* mutex_;
};

int StatusResult(const uint8_t* reply) {
  if (reply[kFrameStatus] == kStatusFF) return RESULT_STATUS_FF;
  if (reply[kFrameStatus] == kStatusFE) return RESULT_STATUS_FE;
  return RESULT_OK;
}

// The offsets of a transfer live in 16 bits; a transfer that would wrap
// round would overwrite the start of the device's memory.
bool FitsOffsets(uint32_t base, uint32_t length) { return base <= 0xFFFF && length <= 0x10000 - base; }

int SingleFrame(CCommandTransport& t, uint8_t code, uint8_t argument, uint16_t offset, bool checksum,
                uint8_t* reply, uint32_t* got) {
  uint8_t frame[kFrameSize] = {};
  SetFrameHeader(frame, code, argument, offset);
  if (checksum) SetFrameChecksum(frame);
  int r;
  {
    CommandGuard lock(t, LockKind::Command);
    r = t.Exchange(frame, kFrameSize, reply, kFrameSize, got);
  }
  if (r != RESULT_OK) return r;
  if (*got <= kFrameStatus) {
    sys::DebugDeviceFault("reply too short for its status byte");
    return RESULT_NOT_DONE;
  }
  return StatusResult(reply);
}

int SimpleCommand(CCommandTransport& t, uint8_t code, bool checksum = true) {
  uint8_t reply[kFrameSize];
  uint32_t got = 0;
  return SingleFrame(t, code, 0, 0, checksum, reply, &got);
}

// Until no other exchange runs or waits for the link (or the transport
// closes). Without this the thread that has just released the I/O lock
// tends to take it again before a waiting command wakes up.
void WaitWhileBusy(const CCommandTransport& t) {
  while (t.IsBusy() && t.IsOpen()) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

struct Transfer {
  uint8_t code;
  LockKind lock;
  bool quiet = false;
  // A light frame that finds another exchange running is dropped whole
  // rather than queued behind it. The decision is made once, at the first
  // chunk: a frame already begun goes out to its end (a frame missing some
  // of its chunks would show the rest of an older one), each further chunk
  // first letting an exchange that started meanwhile finish, so that a
  // command waits for one light chunk at most, never for a whole frame.
  bool dropWhileBusy = false;
  uint8_t fixedChunk = 0;  // 0: the transport's chunk size
};

int ChunkedWrite(CCommandTransport& t, const Transfer& x, const uint8_t* source, uint32_t total, uint32_t base) {
  if (total == 0) return RESULT_OK;
  if (!source || !FitsOffsets(base, total)) {
    sys::DebugInternalBug("chunked write outside the 16-bit offset range or without data");
    return RESULT_NOT_DONE;
  }
  uint8_t frame[kFrameSize] = {};
  uint8_t reply[kFrameSize];
  uint32_t position = 0;
  while (position < total) {
    const uint32_t step = x.fixedChunk ? x.fixedChunk : t.ChunkSize();
    const uint32_t chunk = position + step < total ? step : total - position;
    SetFrameHeader(frame, x.code, static_cast<uint8_t>(chunk), static_cast<uint16_t>(base + position));
    // Payload bytes past a shorter last chunk keep what the previous frame
    // left there; the checksum covers them like every other byte.
    std::memcpy(frame + kFramePayload, source + position, chunk);
    SetFrameChecksum(frame);
    if (x.dropWhileBusy && position == 0 && t.IsBusy()) {
      sys::DebugOut("放弃灯光数据");
      return RESULT_OK;
    }
    if (x.dropWhileBusy && position != 0) WaitWhileBusy(t);
    uint32_t got = 0;
    int r;
    {
      CommandGuard lock(t, x.lock);
      r = x.quiet ? t.ExchangeQuiet(frame, kFrameSize, reply, kFrameSize, &got)
                  : t.Exchange(frame, kFrameSize, reply, kFrameSize, &got);
    }
    if (r != RESULT_OK) return r;
    if (got <= kFrameStatus) {
      sys::DebugDeviceFault("reply too short for its status byte");
      return RESULT_NOT_DONE;
    }
    r = StatusResult(reply);
    if (r != RESULT_OK) return r;
    position += step;
  }
  return RESULT_OK;
}

int ChunkedRead(CCommandTransport& t, uint8_t code, uint8_t* dest, uint32_t total, uint32_t base) {
  if (total == 0) return RESULT_OK;
  if (!dest || !FitsOffsets(base, total)) {
    sys::DebugInternalBug("chunked read outside the 16-bit offset range or without a buffer");
    return RESULT_NOT_DONE;
  }
  uint8_t frame[kFrameSize] = {};
  uint8_t reply[kFrameSize];
  uint32_t position = 0;
  while (position < total) {
    const uint32_t step = t.ChunkSize();
    const uint32_t chunk = position + step < total ? step : total - position;
    SetFrameHeader(frame, code, static_cast<uint8_t>(chunk), static_cast<uint16_t>(base + position));
    SetFrameChecksum(frame);
    uint32_t got = 0;
    int r;
    {
      CommandGuard lock(t, LockKind::Command);
      r = t.Exchange(frame, kFrameSize, reply, kFrameSize, &got);
    }
    if (r != RESULT_OK) return r;
    // Copying a reply to another request (a late one, or the receiver's 0xAA
    // on the cable) or a cut-short one would store wrong bytes as the
    // device's memory.
    if (got < kFramePayload + chunk || reply[kFrameCommand] != code || reply[kFrameLength] != frame[kFrameLength] ||
        FrameOffset(reply) != FrameOffset(frame)) {
      static sys::RateLimiter limiter(1000, "\"read reply does not match\"");
      if (limiter.Allow()) sys::DebugDeviceFault("read reply does not match its request");
      return RESULT_NOT_DONE;
    }
    r = StatusResult(reply);
    if (r != RESULT_OK) return r;
    std::memcpy(dest + position, reply + kFramePayload, chunk);
    position += step;
  }
  return RESULT_OK;
}

}  // namespace

int ConfigBegin(CCommandTransport& t) { return SimpleCommand(t, CMD_CONFIG_BEGIN); }

int ConfigEnd(CCommandTransport& t) {
  sys::SleepMs(10);  // the device needs a moment after the last write
  return SimpleCommand(t, CMD_CONFIG_END);
}

int ResetDefaults(CCommandTransport& t) { return SimpleCommand(t, CMD_RESET_DEFAULTS, false); }

int HostLighting(CCommandTransport& t) { return SimpleCommand(t, CMD_HOST_LIGHTING); }

int ReadInfo(CCommandTransport& t, uint8_t block[kInfoBlockSize]) {
  uint8_t local[kInfoBlockSize] = {};
  const int r = ChunkedRead(t, CMD_READ_INFO, local, kInfoBlockSize, 0);
  if (r == RESULT_OK) std::memcpy(block, local, kInfoBlockSize);
  return r;
}

int ReadMemory(CCommandTransport& t, uint8_t* buffer, uint32_t length, uint32_t startAddress) {
  return ChunkedRead(t, CMD_READ_MEMORY, buffer, length, startAddress);
}

int WriteMemory(CCommandTransport& t, const uint8_t* buffer, uint32_t length, uint32_t startAddress) {
  return ChunkedWrite(t, {CMD_WRITE_MEMORY, LockKind::Command}, buffer, length, startAddress);
}

int ReadKeyTable(CCommandTransport& t, uint8_t* buffer) {
  return ChunkedRead(t, CMD_READ_KEY_TABLE, buffer, t.BlockSize(), 0);
}

int WriteKeyTable(CCommandTransport& t, const uint8_t* buffer, uint32_t bank) {
  if (bank != 0) return RESULT_BAD_BANK;
  return ChunkedWrite(t, {CMD_WRITE_KEY_TABLE, LockKind::Command}, buffer, t.BlockSize(), bank * kMaxBlockSize);
}

int ReadKeyIndex(CCommandTransport& t, uint8_t* buffer) {
  return ChunkedRead(t, CMD_READ_KEY_INDEX, buffer, t.BlockSize() / 3u, 0);
}

int ReadColorTable(CCommandTransport& t, uint8_t* buffer, uint32_t length, uint32_t bank, uint32_t bankSize) {
  const uint64_t base = static_cast<uint64_t>(bank) * bankSize;
  if (base > 0xFFFF) return RESULT_NOT_DONE;
  return ChunkedRead(t, CMD_READ_COLOR_TABLE, buffer, length, static_cast<uint32_t>(base));
}

int WriteColorTable(CCommandTransport& t, const uint8_t* buffer, uint32_t length, uint32_t bank,
                    uint32_t bankSize) {
  const uint64_t base = static_cast<uint64_t>(bank) * bankSize;
  if (base > 0xFFFF) return RESULT_NOT_DONE;
  return ChunkedWrite(t, {CMD_WRITE_COLOR_TABLE, LockKind::Light}, buffer, length, static_cast<uint32_t>(base));
}

int StreamLight(CCommandTransport& t, const uint8_t* buffer, uint32_t length) {
  Transfer x{CMD_LIGHT_STREAM, LockKind::Light};
  x.quiet = true;
  x.dropWhileBusy = true;
  return ChunkedWrite(t, x, buffer, length, 0);
}

int WriteMacros(CCommandTransport& t, const uint8_t* buffer, uint32_t length) {
  return ChunkedWrite(t, {CMD_WRITE_MACROS, LockKind::Command}, buffer, length, 0);
}

int WriteShootData(CCommandTransport& t, const uint8_t* buffer, uint32_t length) {
  Transfer x{CMD_WRITE_SHOOT_DATA, LockKind::None};
  x.fixedChunk = kShootChunkSize;
  return ChunkedWrite(t, x, buffer, length, 0);
}

int ReadPower(CCommandTransport& t, uint8_t* buffer, uint32_t length, uint32_t offset) {
  if (!buffer || length > kMaxPayload || offset > 0xFFFF) return RESULT_NOT_DONE;
  uint8_t reply[kFrameSize];
  uint32_t got = 0;
  const int r = SingleFrame(t, CMD_READ_POWER, static_cast<uint8_t>(length), static_cast<uint16_t>(offset), true,
                            reply, &got);
  if (r != RESULT_OK) return r;
  if (got < kFramePayload + length || reply[kFrameCommand] != CMD_READ_POWER) {
    sys::DebugDeviceFault("power reply does not match its request");
    return RESULT_NOT_DONE;
  }
  std::memcpy(buffer, reply + kFramePayload, length);
  return RESULT_OK;
}

bool LinkStatus(CCommandTransport& t) {
  if (!t.IsWireless()) return true;
  uint8_t reply[kFrameSize];
  uint32_t got = 0;
  const int r = SingleFrame(t, CMD_LINK_STATUS, 0, 0, true, reply, &got);
  return r == RESULT_OK && got > kFramePayload && reply[kFrameCommand] == CMD_LINK_STATUS &&
         reply[kFramePayload] == 0xFF;
}

}  // namespace devlink
