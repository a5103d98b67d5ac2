#pragma once
// What a backend reads, before translation: one key, button or wheel event
// with Linux codes. Both backends produce these on their reader thread.

#include <cstdint>
#include <functional>

namespace input {

struct RawInput {
  enum class Kind : uint8_t { Key, Button, Wheel, HWheel };
  Kind kind = Kind::Key;
  uint16_t code = 0;      // KEY_* or BTN_* (Linux codes)
  int32_t value = 0;      // key, button: 0 up, 1 down, 2 auto-repeat; wheels: notches (up/right positive)
  uint32_t timeMs = 0;
  bool numLock = false;   // Num Lock state when the event was read (keys)
  bool hasPosition = false;
  int32_t x = 0;          // pointer position on the screen, when hasPosition
  int32_t y = 0;
};

using RawSink = std::function<void(const RawInput&)>;

}  // namespace input
