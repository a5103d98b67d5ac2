/*
 * Routes debug text to an installed sink or, when TALVO_DEBUG is set, to stderr, all under one
 * mutex so that lines from different threads never interleave. The formatting helpers check
 * DebugEnabled first, so disabled output costs no formatting, and then pass their text to
 * DebugOut. CheckInvariant aborts in checked builds and otherwise logs through the same channel.
 * RateLimiter throttles a repeated message by the steady clock and announces the first line it
 * holds back.
 */
#include "debug_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "tick.h"

namespace sys {
namespace {

std::mutex& SinkLock() {
  static std::mutex m;
  return m;
}

DebugSink& Sink() {
  static DebugSink sink;
  return sink;
}

bool EnvEnabled() {
  // Read once per process: changing the variable later has no effect.
  static const bool enabled = [] {
    const char* v = std::getenv("TALVO_DEBUG");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return enabled;
}

}  // namespace

bool DebugEnabled() {
  std::lock_guard lock(SinkLock());
  return EnvEnabled() || static_cast<bool>(Sink());
}

void SetDebugSink(DebugSink sink) {
  std::lock_guard lock(SinkLock());
  Sink() = std::move(sink);
}

void DebugOut(std::string_view text) {
  std::lock_guard lock(SinkLock());
  if (Sink()) {
    // The sink runs with the lock held, so it must not call DebugOut, DebugEnabled or SetDebugSink
    // on the same thread; std::mutex is not recursive.
    Sink()(text);
    return;
  }
  if (!EnvEnabled()) return;
  std::string line(text);
  if (line.empty() || line.back() != '\n') line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void DebugOutF(const char* fmt, ...) {
  if (!DebugEnabled()) return;
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  // Text longer than 1023 characters is cut off; vsnprintf always ends buf with a NUL.
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  DebugOut(buf);
}

void DebugDeviceFault(std::string_view text) {
  if (!DebugEnabled()) return;
  DebugOut(std::string("device fault: ").append(text));
}

void DebugInternalBug(std::string_view text) {
  if (!DebugEnabled()) return;
  DebugOut(std::string("internal bug: ").append(text));
}

// Reads exactly 32 bytes from b; the caller must supply that many.
std::string FormatHexLine32(const uint8_t* b) {
  char out[128];
  std::snprintf(out, sizeof out,
                "%02x %02x %02x %02x   %02x %02x %02x %02x   %02x %02x %02x %02x   %02x %02x %02x %02x  "
                "%02x %02x %02x %02x  %02x %02x %02x %02x  %02x %02x %02x %02x  %02x %02x %02x %02x",
                b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15], b[16], b[17], b[18], b[19], b[20], b[21], b[22], b[23], b[24], b[25], b[26], b[27],
                b[28], b[29], b[30], b[31]);
  return out;
}

void DebugHexDump64(const uint8_t* frame64) {
  if (!DebugEnabled()) return;
  DebugOut(FormatHexLine32(frame64));
  DebugOut(FormatHexLine32(frame64 + 32));
}

void CheckInvariant(bool holds, std::string_view text) {
  if (holds) return;
  if constexpr (kCheckedBuild) {
    std::fprintf(stderr, "internal bug: %.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
    std::abort();
  } else {
    DebugInternalBug(text);
  }
}

bool RateLimiter::Allow() {
  bool announce = false;
  {
    std::lock_guard lock(mutex_);
    const uint64_t now = TickMs();
    // The first call always passes because any_ is false. With an interval of 1000, calls at 0,
    // 400 and 1000 ms give true, false, true.
    if (!any_ || now - last_ >= intervalMs_) {
      any_ = true;
      holding_ = false;
      last_ = now;
      return true;
    }
    ++suppressed_;
    // Only the first hold after a pass announces itself; later holds stay silent until a line is
    // let through again.
    announce = !holding_;
    holding_ = true;
  }
  // Outside the limiter's lock: the sink may log through another limiter.
  if (announce) DebugOutF("debug output: further %s lines held back for up to %u ms", what_.c_str(), intervalMs_);
  return false;
}

// Counts every held-back line over the limiter's whole life; it is never reset.
uint32_t RateLimiter::Suppressed() const {
  std::lock_guard lock(mutex_);
  return suppressed_;
}

}  // namespace sys
