#pragma once
// One device's request/reply channel: its cable link and its receiver link
// (each a CHidInterface on the command collection), which of them is in use,
// the per-link constants, and the locks that serialise traffic.
//
// Lock order: a command takes the command lock (or the light lock, for the
// colour-table write and the light stream; none for the shooting-pattern
// write) first, then the exchange takes the I/O lock. The I/O lock is never
// held while waiting for a command-level lock. The device layer also takes
// the I/O lock while it opens, closes or switches a link.
//
// Ownership: whoever owns a transport (a device object) ends every use of it
// before destroying it:
//   1. Shutdown(): clears the open flag and closes both links; an exchange
//      waiting on a link wakes at once and returns RESULT_NOT_DONE, and later
//      exchanges return it without touching a link;
//   2. stop and join every thread that may call into the transport (its
//      workers, the light stream, timers), so that no command still holds the
//      command or light lock or reads the transport after its exchange;
//   3. only then destroy the transport.
// Objects that only borrow a transport (references, pointers) must not
// outlive that sequence. The destructor checks the rule in debug and
// sanitizer builds: it ends the program when an exchange is in progress or
// any of the three locks is held. It does not wait for users to leave; a
// lock released after its transport was destroyed would be a use after free.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "device_link/command_frame.h"
#include "platform/hid/hid_interface.h"

namespace devlink {

enum TransportResult : int {
  RESULT_OK = 1,
  RESULT_NOT_DONE = 0,         // not open, or no reply (time-out, abort, device gone, reply unusable)
  RESULT_WRITE_FAILED = -1,    // the request was not written within the time-out
  RESULT_UNREACHABLE = -101,   // receiver mode: the receiver answered 0xAA
  RESULT_STATUS_FF = -102,
  RESULT_STATUS_FE = -103,
  RESULT_BAD_BANK = -201,      // key-table write to a bank other than 0; nothing sent
};

const char* TransportResultName(int result);

enum LinkMode : int { LINK_CABLE = 1, LINK_RECEIVER = 2 };

inline constexpr uint16_t kMaxBlockSize = 512;
inline constexpr uint8_t kCableChunkSize = 56;
inline constexpr uint8_t kReceiverChunkSize = 24;

// Time-outs in milliseconds, per link and exchange variant.
struct LinkTimeouts {
  uint32_t cableLogged = 1000;
  uint32_t receiverLogged = 5000;
  uint32_t cableQuiet = 1000;
  uint32_t receiverQuiet = 500;  // a lost light frame delays the stream at most this long
};

class CCommandTransport {
 public:
  explicit CCommandTransport(const LinkTimeouts& timeouts = LinkTimeouts{});
  ~CCommandTransport();
  CCommandTransport(const CCommandTransport&) = delete;
  CCommandTransport& operator=(const CCommandTransport&) = delete;

  // Sends one request (padded with zeros to 64 bytes, or cut to 64) on the
  // link in use and reads up to two times for the reply that carries the
  // same command byte: a report that does not carry it, or a read that timed
  // out, is followed by one more read (a slow device, such as a flash write
  // through the receiver, answers in the second wait); an abort or a gone
  // link ends the exchange at once. `reply` receives up to replyLength bytes
  // of the last report read; `transferred` its length. The logged variant
  // writes both frames to the debug output.
  int Exchange(const uint8_t* request, uint32_t requestLength, uint8_t* reply, uint32_t replyLength,
               uint32_t* transferred);
  int ExchangeQuiet(const uint8_t* request, uint32_t requestLength, uint8_t* reply, uint32_t replyLength,
                    uint32_t* transferred);

  // LINK_RECEIVER selects the receiver link and 24-byte chunks; anything else the cable and 56.
  void SetLinkMode(int mode);

  // First step of the ownership sequence above; the owner may also use it to
  // wake its workers before joining them.
  void Shutdown();
  // At most 512; false (and unchanged) above.
  bool SetBlockSize(uint32_t size);

  bool IsOpen() const { return open_.load() != 0; }
  // Set by the device layer after it opened the link in use, cleared before it closes it.
  void SetOpen(bool open) { open_.store(open ? 1 : 0); }
  // True while any exchange is in progress (read by the light stream to drop a frame).
  bool IsBusy() const { return busy_.load() != 0; }
  bool EffectHold() const { return effectHold_.load() != 0; }
  void SetEffectHold(bool hold) { effectHold_.store(hold ? 1 : 0); }

  uint16_t BlockSize() const { return blockSize_.load(); }
  // The link in use and its chunk size, always a pair that belongs together
  // (one value underneath). A caller that needs both reads them at once.
  struct LinkState {
    bool wireless = false;
    uint8_t chunkSize = kReceiverChunkSize;
  };
  LinkState CurrentLink() const { return Unpack(link_.load()); }
  uint8_t ChunkSize() const { return CurrentLink().chunkSize; }
  bool IsWireless() const { return CurrentLink().wireless; }

  hid::CHidInterface& CableLink() { return cableLink_; }
  hid::CHidInterface& ReceiverLink() { return receiverLink_; }
  std::mutex& IoLock() { return ioLock_; }
  std::mutex& CommandLock() { return commandLock_; }
  std::mutex& LightLock() { return lightLock_; }

 private:
  int DoExchange(const uint8_t* request, uint32_t requestLength, uint8_t* reply, uint32_t replyLength,
                 uint32_t* transferred, bool logged);
  static constexpr uint16_t Pack(bool wireless, uint8_t chunkSize) {
    return static_cast<uint16_t>((wireless ? 0x100 : 0) | chunkSize);
  }
  static constexpr LinkState Unpack(uint16_t v) {
    return LinkState{(v & 0x100) != 0, static_cast<uint8_t>(v & 0xFF)};
  }

  const LinkTimeouts timeouts_;
  std::atomic<uint16_t> blockSize_{kMaxBlockSize};
  // A count rather than a flag, so that one exchange ending does not clear
  // the mark of another still running on a second thread.
  std::atomic<uint32_t> busy_{0};
  std::atomic<uint32_t> open_{0};
  std::atomic<uint32_t> effectHold_{0};
  hid::CHidInterface cableLink_;
  hid::CHidInterface receiverLink_;
  std::mutex ioLock_;       // taken second: around one request and its read sequence
  std::mutex commandLock_;  // taken first by every command but 0x0B, 0x12 and 0x17
  std::mutex lightLock_;    // taken first by 0x0B and 0x12
  // Wireless flag and chunk size in one value: cable and 24 at construction.
  std::atomic<uint16_t> link_{Pack(false, kReceiverChunkSize)};
};

}  // namespace devlink
