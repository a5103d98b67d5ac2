#pragma once
// The 64-byte command frame, request and reply:
//   byte 0     report ID, always 4
//   bytes 1-2  request: checksum, little-endian (16-bit sum of bytes 3-63); reply: ignored
//   byte 3     command code; a reply carries the same code (0xAA: receiver cannot reach its device)
//   byte 4     payload length of this frame, or a command argument (echoed)
//   bytes 5-6  offset, little-endian (echoed)
//   byte 7     request: 0; reply: status, 0xFF and 0xFE are errors
//   bytes 8-63 payload or reply data, up to 56 bytes

#include <cstddef>
#include <cstdint>

namespace devlink {

inline constexpr uint8_t kCommandReportId = 4;
inline constexpr size_t kFrameSize = 64;

inline constexpr size_t kFrameReportId = 0;
inline constexpr size_t kFrameChecksumLo = 1;
inline constexpr size_t kFrameChecksumHi = 2;
inline constexpr size_t kFrameCommand = 3;
inline constexpr size_t kFrameLength = 4;
inline constexpr size_t kFrameOffsetLo = 5;
inline constexpr size_t kFrameOffsetHi = 6;
inline constexpr size_t kFrameStatus = 7;
inline constexpr size_t kFramePayload = 8;
inline constexpr size_t kMaxPayload = kFrameSize - kFramePayload;  // 56

inline constexpr uint8_t kStatusFF = 0xFF;
inline constexpr uint8_t kStatusFE = 0xFE;
inline constexpr uint8_t kReplyUnreachable = 0xAA;

// Sum of the unsigned bytes 3-63.
inline uint16_t FrameChecksum(const uint8_t* frame) {
  uint32_t sum = 0;
  for (size_t i = kFrameCommand; i < kFrameSize; ++i) sum += frame[i];
  return static_cast<uint16_t>(sum);
}

inline void SetFrameChecksum(uint8_t* frame) {
  const uint16_t sum = FrameChecksum(frame);
  frame[kFrameChecksumLo] = static_cast<uint8_t>(sum & 0xFF);
  frame[kFrameChecksumHi] = static_cast<uint8_t>(sum >> 8);
}

// Bytes 0 and 3-6 of a request: report ID, command, length (or argument)
// and offset. The checksum is set once the payload is in place.
inline void SetFrameHeader(uint8_t* frame, uint8_t command, uint8_t length, uint16_t offset) {
  frame[kFrameReportId] = kCommandReportId;
  frame[kFrameCommand] = command;
  frame[kFrameLength] = length;
  frame[kFrameOffsetLo] = static_cast<uint8_t>(offset & 0xFF);
  frame[kFrameOffsetHi] = static_cast<uint8_t>(offset >> 8);
}

inline uint16_t FrameOffset(const uint8_t* frame) {
  return static_cast<uint16_t>(frame[kFrameOffsetLo] | frame[kFrameOffsetHi] << 8);
}

}  // namespace devlink
