#pragma once
// The device side of the 64-byte command frame: field positions, command
// codes, the statuses the emulated firmware answers with, and the checksum.
//
// Request:  [0] report ID 4, [1..2] checksum (16-bit sum of bytes 3..63, LE),
//           [3] command, [4] length or argument, [5..6] offset (LE), [7] 0,
//           [8..63] payload.
// Reply:    [0] report ID 4, [1..2] checksum of the reply (hosts ignore it),
//           [3] the request's command (0xAA from a receiver whose device is
//           asleep), [4..6] as sent, [7] status, [8..63] data.

#include <cstddef>
#include <cstdint>
#include <string>

namespace devsim {

inline constexpr size_t kFrameBytes = 64;
inline constexpr size_t kFrameHeaderBytes = 8;
inline constexpr size_t kMaxChunk = kFrameBytes - kFrameHeaderBytes;  // 56

inline constexpr size_t kPosReportId = 0;
inline constexpr size_t kPosChecksumLow = 1;
inline constexpr size_t kPosChecksumHigh = 2;
inline constexpr size_t kPosCommand = 3;
inline constexpr size_t kPosLength = 4;
inline constexpr size_t kPosOffsetLow = 5;
inline constexpr size_t kPosOffsetHigh = 6;
inline constexpr size_t kPosStatus = 7;
inline constexpr size_t kPosData = 8;

enum Command : uint8_t {
  kCmdConfigBegin = 0x01,
  kCmdConfigEnd = 0x02,
  kCmdReadInfo = 0x03,
  kCmdReadMemory = 0x05,
  kCmdWriteMemory = 0x06,
  kCmdReadKeyTable = 0x07,
  kCmdWriteKeyTable = 0x09,
  kCmdReadColorTable = 0x0A,
  kCmdWriteColorTable = 0x0B,
  kCmdResetDefaults = 0x0D,
  kCmdLightStream = 0x12,
  kCmdWriteMacros = 0x15,
  kCmdWriteShootData = 0x17,
  kCmdReadPower = 0x1A,
  kCmdReadKeyIndex = 0x1B,
  kCmdHostLighting = 0x1C,
  kCmdLinkStatus = 0xAA,
};

// Command byte of a receiver's answer while the device behind it cannot be
// reached (asleep, off, out of range). Equal to kCmdLinkStatus by design.
inline constexpr uint8_t kReceiverUnreachable = 0xAA;
// Reply byte 8 of kCmdLinkStatus while the device is reachable.
inline constexpr uint8_t kLinkAwake = 0xFF;

// What the emulated firmware puts in reply byte 7. The host treats 0xFE and
// 0xFF as failures and anything else as success.
inline constexpr uint8_t kStatusOk = 0x00;
inline constexpr uint8_t kStatusBadChecksum = 0xFE;  // frame damaged: nothing was done
inline constexpr uint8_t kStatusRefused = 0xFF;      // address, length or command not accepted: nothing was done

// 16-bit sum of bytes 3..63 of a 64-byte frame.
uint16_t FrameChecksum(const uint8_t* frame64);
// Stores FrameChecksum little-endian in bytes 1..2.
void StampChecksum(uint8_t* frame64);

uint16_t FrameOffset(const uint8_t* frame64);

// Short name of a command code for listings ("READ_MEMORY"); "0x4F" for unknown ones.
std::string CommandName(uint8_t command);

// Lower-case hex bytes separated by spaces.
std::string HexBytes(const uint8_t* bytes, size_t length);

}  // namespace devsim
