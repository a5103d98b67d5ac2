#pragma once
// Report I/O on a file descriptor, shared by the hidraw node and the virtual
// device's socket: both keep report boundaries (one read = one report). Every
// wait is a poll() on the descriptor and an abort eventfd, so another thread
// can release a blocked read or write at once. A hang-up (POLLHUP, ENODEV,
// a closed peer) ends the call with Gone instead of waking it again and again.

#include <cstddef>
#include <cstdint>

namespace hid {

enum class IoResult { Ok, Timeout, Aborted, Gone, Failed };

const char* IoResultName(IoResult result);

// Abort flag that poll() can wait on (an eventfd). It stays set until Clear(),
// so every waiter sees it.
class AbortSignal {
 public:
  AbortSignal();
  ~AbortSignal();
  AbortSignal(const AbortSignal&) = delete;
  AbortSignal& operator=(const AbortSignal&) = delete;

  void Signal();
  void Clear();
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// Timeouts in milliseconds; sys::kInfinite waits without limit. `fd` must be
// non-blocking. With fd < 0 only the abort and the time-out can end the wait.
IoResult ReadReportFd(int fd, int abortFd, uint8_t* buffer, size_t capacity, size_t* received, uint32_t timeoutMs);

// Sockets are written with send(MSG_NOSIGNAL) so a vanished peer is an error, not SIGPIPE.
IoResult WriteReportFd(int fd, int abortFd, const uint8_t* buffer, size_t length, size_t* written,
                       uint32_t timeoutMs, bool isSocket);

// An output report over the control pipe (HIDIOCSOUTPUT) where the node
// supports it, else an ordinary write.
IoResult SendOutputReportFd(int fd, int abortFd, const uint8_t* buffer, size_t length, uint32_t timeoutMs,
                            bool isSocket);

}  // namespace hid
