#pragma once
// The memory images shared by macros and shooting patterns: the 4-byte event
// record and the event-list image (magic 0x55AA) written with
// CMD_WRITE_MACROS and CMD_WRITE_SHOOT_DATA.
//
// Event record:  bytes 0-1 delay in ms (LE), byte 2 type with bit 7 set for
//                "down", byte 3 button.
// Event-list image for n lists with e events in total:
//   0   2   magic 0x55AA (AA 55)
//   2   2   total length = 16 + 6n + 4e
//   4   2   n
//   6   10  reserved, zero
//   16  2n  offset of each list's block from the start of the image
//   then the blocks: event count (2), two zero bytes, the event records.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace devlink {

using EventRecord = std::array<uint8_t, 4>;

inline constexpr uint16_t kEventListMagic = 0x55AA;
inline constexpr size_t kEventListHeaderSize = 16;
inline constexpr size_t kEventListMaxSize = 0xFFFF;  // the length field and the offsets are 16-bit

// From one event of a macro or shooting-pattern file: the "Delay" text read
// as a decimal number (clamped to 0..65535; text that is no number reads as
// 0), the "Type" value, whether "Action" is "down", the "Button" value.
EventRecord MakeEventRecord(std::string_view delayText, uint8_t type, bool down, uint8_t button);
EventRecord MakeEventRecord(uint16_t delayMs, uint8_t type, bool down, uint8_t button);

// The image of the lists in order; nothing when it would not fit 16-bit lengths.
std::optional<std::vector<uint8_t>> BuildEventListImage(std::span<const std::vector<EventRecord>> lists);

// The lists of an image, for checking what a device holds; nothing when the
// image is malformed (bad magic, lengths or offsets outside it).
std::optional<std::vector<std::vector<EventRecord>>> ParseEventListImage(std::span<const uint8_t> image);

}  // namespace devlink
