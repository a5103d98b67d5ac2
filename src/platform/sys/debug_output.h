#pragma once
// The program's one diagnostic channel. Lines go to standard error when the
// environment variable TALVO_DEBUG is set (to anything but "0"), and nowhere
// otherwise; there is no log file. Tests can install a sink to capture lines.

#include <cstdint>
#include <functional>
#include <mutex>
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

// Debug and sanitizer builds: a broken rule of the program's own (say a
// transport destroyed while a thread still uses it) ends the program at
// once with the text on standard error, where the fault is, instead of
// letting it corrupt memory later. Other builds write an internal-bug line.
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kCheckedBuild = true;
#else
inline constexpr bool kCheckedBuild = false;
#endif
void CheckInvariant(bool holds, std::string_view text);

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
// interval; safe to share between threads. The first line it holds back
// after letting one through is announced once on the debug output
// ("debug output: further <what> lines held back for up to N ms"), so a
// reader knows lines are missing.
class RateLimiter {
 public:
  explicit RateLimiter(uint32_t intervalMs, std::string what = "such")
      : intervalMs_(intervalMs), what_(std::move(what)) {}
  bool Allow();
  uint32_t Suppressed() const;

 private:
  const uint32_t intervalMs_;
  const std::string what_;
  mutable std::mutex mutex_;
  uint64_t last_ = 0;
  bool any_ = false;
  bool holding_ = false;  // a line was held back since the last one let through
  uint32_t suppressed_ = 0;
};

}  // namespace sys
