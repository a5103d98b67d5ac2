#pragma once
// The program's one diagnostic channel. Lines go to standard error when the
// environment variable TALVO_DEBUG is set (to anything but "0"), and nowhere
// otherwise; there is no log file. Tests can install a sink to capture lines.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sys {

bool DebugEnabled();

// Writes one piece of text as given (texts that end in "\n" keep it; a
// newline is added when missing so lines never run together on stderr).
void DebugOut(std::string_view text);

// printf-style variant.
void DebugOutF(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Whose fault a problem is: the device answered badly, or our own invariant
// broke. Both are prefixed so that a reader of the output can tell them apart.
void DebugDeviceFault(std::string_view text);
void DebugInternalBug(std::string_view text);

// 32 bytes as one dump line: groups of four bytes, three spaces between the
// first four groups and two between the later ones, lower-case hex.
std::string FormatHexLine32(const uint8_t* bytes32);

// A 64-byte frame as two dump lines.
void DebugHexDump64(const uint8_t* frame64);

// Replaces where lines go (nullptr restores standard error). While a sink is
// installed, lines are delivered even when TALVO_DEBUG is not set.
using DebugSink = std::function<void(std::string_view line)>;
void SetDebugSink(DebugSink sink);

// Lets a message that could repeat for every report through at most once per
// interval.
class RateLimiter {
 public:
  explicit RateLimiter(uint32_t intervalMs) : intervalMs_(intervalMs) {}
  bool Allow();
  uint32_t Suppressed() const { return suppressed_; }

 private:
  uint32_t intervalMs_;
  uint64_t last_ = 0;
  bool any_ = false;
  uint32_t suppressed_ = 0;
};

}  // namespace sys
