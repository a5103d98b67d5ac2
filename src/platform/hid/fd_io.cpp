/*
 * Reads and writes reports on a non-blocking descriptor, with a time-out and an abort eventfd.
 * Each call fixes one deadline on entry. WaitReady polls the descriptor and the abort together,
 * recomputing the time left on every pass, so EINTR and spurious wake-ups never stretch the wait
 * past the deadline. Reads wait first and then read, while writes try first and wait only on
 * EAGAIN. Error codes are sorted into Gone for a vanished device or peer, and Failed for the rest.
 */
#include "platform/hid/fd_io.h"

#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/sys/event.h"

namespace hid {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left for poll(): -1 for no limit, 0 once the deadline passed.
int Remaining(uint32_t timeoutMs, Clock::time_point deadline) {
  if (timeoutMs == sys::kInfinite) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  // Rounds up: with 1500 microseconds left, poll gets 2 ms rather than 1, while rounding 400
  // microseconds down to 0 would time out before the deadline.
  return static_cast<int>((left + 999) / 1000);
}

bool IsGoneErrno(int e) {
  return e == ENODEV || e == EIO || e == EPIPE || e == ECONNRESET || e == ENOTCONN || e == ESHUTDOWN ||
         e == ENXIO;
}

// Waits for `events` on fd or the abort. Ok when fd is ready.
IoResult WaitReady(int fd, short events, int abortFd, uint32_t timeoutMs, Clock::time_point deadline) {
  for (;;) {
    pollfd p[2] = {{fd, events, 0}, {abortFd, POLLIN, 0}};
    // With abortFd < 0 only the descriptor's entry is passed to poll.
    const int n = ::poll(p, abortFd >= 0 ? 2 : 1, Remaining(timeoutMs, deadline));
    if (n < 0) {
      if (errno == EINTR) continue;
      return IoResult::Failed;
    }
    if (n == 0) return IoResult::Timeout;
    // The abort stays set so that a reader and a writer waiting at once both
    // see it; its owner clears it once both have left.
    if (abortFd >= 0 && (p[1].revents & POLLIN)) return IoResult::Aborted;
    // Readiness is tested before hang-up, so data still queued when the peer hangs up is read
    // first, and the following read of 0 bytes then gives Gone.
    if (p[0].revents & events) return IoResult::Ok;
    // When none of these bits is set, the loop polls again with the time that is left.
    if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return IoResult::Gone;
  }
}

}  // namespace

const char* IoResultName(IoResult result) {
  switch (result) {
    case IoResult::Ok: return "ok";
    case IoResult::Timeout: return "time-out";
    case IoResult::Aborted: return "aborted";
    case IoResult::Gone: return "device gone";
    case IoResult::Failed: return "failed";
  }
  return "?";
}

// Non-blocking, so Clear on an unset signal returns at once instead of blocking.
AbortSignal::AbortSignal() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

AbortSignal::~AbortSignal() {
  if (fd_ >= 0) ::close(fd_);
}

// Adds to the eventfd counter, so several Signal calls before a Clear still leave it readable, and
// the single read in Clear resets the whole count to zero.
void AbortSignal::Signal() {
  const uint64_t one = 1;
  (void)!::write(fd_, &one, sizeof one);
}

void AbortSignal::Clear() {
  uint64_t v;
  (void)!::read(fd_, &v, sizeof v);
}

IoResult ReadReportFd(int fd, int abortFd, uint8_t* buffer, size_t capacity, size_t* received, uint32_t timeoutMs) {
  *received = 0;
  // The maximum time point is never subtracted from, because Remaining returns -1 for kInfinite
  // before using the deadline.
  const Clock::time_point deadline =
      timeoutMs == sys::kInfinite ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const IoResult ready = WaitReady(fd, POLLIN, abortFd, timeoutMs, deadline);
    if (ready != IoResult::Ok) return ready;
    const ssize_t n = ::read(fd, buffer, capacity);
    if (n > 0) {
      *received = static_cast<size_t>(n);
      return IoResult::Ok;
    }
    if (n == 0) return IoResult::Gone;  // end of stream: the socket's peer closed
    // poll reported data, but the read found none, so the loop waits again within the same
    // deadline.
    if (errno == EAGAIN || errno == EINTR) continue;  // another reader took it
    return IsGoneErrno(errno) ? IoResult::Gone : IoResult::Failed;
  }
}

IoResult WriteReportFd(int fd, int abortFd, const uint8_t* buffer, size_t length, size_t* written,
                       uint32_t timeoutMs, bool isSocket) {
  *written = 0;
  const Clock::time_point deadline =
      timeoutMs == sys::kInfinite ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const ssize_t n = isSocket ? ::send(fd, buffer, length, MSG_NOSIGNAL | MSG_DONTWAIT) : ::write(fd, buffer, length);
    // A short write still returns Ok, and the count actually written is left in *written.
    if (n >= 0) {
      *written = static_cast<size_t>(n);
      return IoResult::Ok;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return IsGoneErrno(errno) ? IoResult::Gone : IoResult::Failed;
    const IoResult ready = WaitReady(fd, POLLOUT, abortFd, timeoutMs, deadline);
    if (ready != IoResult::Ok) return ready;
  }
}

IoResult SendOutputReportFd(int fd, int abortFd, const uint8_t* buffer, size_t length, uint32_t timeoutMs,
                            bool isSocket) {
  // The request number carries the length in the ioctl's 14-bit size field, so only lengths from 1
  // to 16383 can use it.
  if (!isSocket && length > 0 && length < (1u << 14)) {
    const int r = ::ioctl(fd, HIDIOCSOUTPUT(length), buffer);
    if (r >= 0) return IoResult::Ok;
    // These codes mean the node lacks the request, so the code falls through to a plain write. Any
    // other error ends the call.
    if (errno != ENOTTY && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
      return IsGoneErrno(errno) ? IoResult::Gone : IoResult::Failed;
    // Older kernels and drivers without an output-report request: plain write.
  }
  size_t written = 0;
  return WriteReportFd(fd, abortFd, buffer, length, &written, timeoutMs, isSocket);
}

}  // namespace hid
