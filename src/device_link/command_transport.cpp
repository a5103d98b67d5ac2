#include "device_link/command_transport.h"

#include <algorithm>
#include <cstring>

#include "platform/sys/debug_output.h"

namespace devlink {

const char* TransportResultName(int result) {
  switch (result) {
    case RESULT_OK: return "ok";
    case RESULT_NOT_DONE: return "not done";
    case RESULT_WRITE_FAILED: return "write failed";
    case RESULT_UNREACHABLE: return "device unreachable";
    case RESULT_STATUS_FF: return "status FF";
    case RESULT_STATUS_FE: return "status FE";
    case RESULT_BAD_BANK: return "bad bank";
  }
  return "unknown";
}

CCommandTransport::CCommandTransport(const LinkTimeouts& timeouts) : timeouts_(timeouts) {}

namespace {

// True when nobody holds the lock. Only for the destructor's check: a lock
// held by the destroying thread itself is a broken rule as well.
bool IsFree(std::mutex& m) {
  if (!m.try_lock()) return false;
  m.unlock();
  return true;
}

}  // namespace

CCommandTransport::~CCommandTransport() {
  if constexpr (sys::kCheckedBuild) {
    sys::CheckInvariant(busy_.load() == 0, "command transport destroyed during an exchange");
    sys::CheckInvariant(IsFree(commandLock_) && IsFree(lightLock_) && IsFree(ioLock_),
                        "command transport destroyed while one of its locks is held");
  }
  open_.store(0);
  // The links close themselves (and wake nobody: nobody may be waiting).
}

void CCommandTransport::Shutdown() {
  open_.store(0);
  cableLink_.Close();
  receiverLink_.Close();
}

void CCommandTransport::SetLinkMode(int mode) {
  const bool receiver = mode == LINK_RECEIVER;
  link_.store(Pack(receiver, receiver ? kReceiverChunkSize : kCableChunkSize));
}

bool CCommandTransport::SetBlockSize(uint32_t size) {
  if (size > kMaxBlockSize) return false;
  blockSize_.store(static_cast<uint16_t>(size));
  return true;
}

int CCommandTransport::Exchange(const uint8_t* request, uint32_t requestLength, uint8_t* reply,
                                uint32_t replyLength, uint32_t* transferred) {
  return DoExchange(request, requestLength, reply, replyLength, transferred, true);
}

int CCommandTransport::ExchangeQuiet(const uint8_t* request, uint32_t requestLength, uint8_t* reply,
                                     uint32_t replyLength, uint32_t* transferred) {
  return DoExchange(request, requestLength, reply, replyLength, transferred, false);
}

int CCommandTransport::DoExchange(const uint8_t* request, uint32_t requestLength, uint8_t* reply,
                                  uint32_t replyLength, uint32_t* transferred, bool logged) {
  busy_.fetch_add(1);
  if (transferred) *transferred = 0;
  int result = RESULT_NOT_DONE;
  uint8_t frame[kFrameSize] = {};
  uint8_t in[kFrameSize] = {};
  uint32_t got = 0;
  const bool debug = logged && sys::DebugEnabled();

  if (!open_.load() || !request) {
    busy_.fetch_sub(1);
    return RESULT_NOT_DONE;
  }
  std::memcpy(frame, request, std::min<uint32_t>(requestLength, kFrameSize));
  if (debug) {
    sys::DebugOut("命令");
    sys::DebugHexDump64(frame);
  }

  const bool receiver = CurrentLink().wireless;
  const uint32_t timeout = receiver ? (logged ? timeouts_.receiverLogged : timeouts_.receiverQuiet)
                                    : (logged ? timeouts_.cableLogged : timeouts_.cableQuiet);
  {
    // One lock over the request and its read sequence: were it released in
    // between, another thread's read sequence could take this reply for an
    // unasked report and skip it, failing an exchange the device answered.
    std::lock_guard io(ioLock_);
    hid::CHidInterface& link = receiver ? receiverLink_ : cableLink_;
    uint32_t written = 0;
    if (!link.Write(frame, kFrameSize, &written, timeout)) {
      result = RESULT_WRITE_FAILED;
    } else {
      for (int attempt = 0; attempt < 2; ++attempt) {
        if (!link.Read(in, kFrameSize, &got, timeout)) {
          got = 0;
          result = RESULT_NOT_DONE;
          // A slow device may still answer within a second wait; after an
          // abort, a close or a hang-up nothing will come.
          if (link.LastResult() == hid::IoResult::Timeout && !link.IsGone() && open_.load() != 0) continue;
          break;
        }
        result = RESULT_OK;
        if (got > kFrameCommand && in[kFrameCommand] == frame[kFrameCommand]) break;
        if (receiver && got > kFrameCommand && in[kFrameCommand] == kReplyUnreachable) {
          result = RESULT_UNREACHABLE;
          break;
        }
        // An unasked report (say a late reply to an earlier request): read once more.
      }
    }
  }

  if (result != RESULT_WRITE_FAILED) {
    std::memset(in + got, 0, kFrameSize - got);  // what a shorter report left from the first read
    if (reply && replyLength) {
      const uint32_t n = std::min(got, replyLength);
      std::memcpy(reply, in, n);
      if (n < replyLength) std::memset(reply + n, 0, replyLength - n);
    }
    if (transferred) *transferred = got;
    if (debug) {
      sys::DebugOut("返回");
      sys::DebugHexDump64(in);  // zero-filled beyond what arrived
    }
  }
  busy_.fetch_sub(1);
  return result;
}

}  // namespace devlink
