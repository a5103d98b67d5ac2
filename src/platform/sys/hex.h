#pragma once
// The program's one parser of hexadecimal text (device paths, sysfs values,
// virtual-device descriptions, descriptor dumps, escapes, the emulator's
// numbers).

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace sys {

// The whole of text as hexadecimal digits (either letter case; no sign, no
// "0x", no spaces), or nothing when text is empty, holds anything else or
// the value does not fit in T.
template <typename T>
std::optional<T> ParseHex(std::string_view text) {
  static_assert(std::is_unsigned_v<T>, "hexadecimal text is parsed into unsigned types");
  if (text.empty()) return std::nullopt;
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The number of hexadecimal digits at the start of text.
inline size_t HexDigitRun(std::string_view text) {
  size_t n = 0;
  while (n < text.size()) {
    const char c = text[n];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) break;
    ++n;
  }
  return n;
}

}  // namespace sys
