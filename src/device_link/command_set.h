#pragma once
// The device command set: every command the program sends over a
// CCommandTransport, how it fills the frame, how a long transfer is cut into
// frames, and which lock it holds. Each returns a TransportResult; the first
// failing frame ends a transfer (frames already sent stay written).
//
// Reads also check that the reply belongs to the request (same command byte,
// length and offset echoed) and is long enough for its data; a reply that is
// not is a failed frame (RESULT_NOT_DONE) and nothing of it is copied.

#include <cstdint>

#include "device_link/command_transport.h"

namespace devlink {

enum CommandCode : uint8_t {
  CMD_CONFIG_BEGIN = 0x01,
  CMD_CONFIG_END = 0x02,
  CMD_READ_INFO = 0x03,
  CMD_READ_MEMORY = 0x05,
  CMD_WRITE_MEMORY = 0x06,
  CMD_READ_KEY_TABLE = 0x07,
  CMD_WRITE_KEY_TABLE = 0x09,
  CMD_READ_COLOR_TABLE = 0x0A,
  CMD_WRITE_COLOR_TABLE = 0x0B,
  CMD_RESET_DEFAULTS = 0x0D,
  CMD_LIGHT_STREAM = 0x12,
  CMD_WRITE_MACROS = 0x15,
  CMD_WRITE_SHOOT_DATA = 0x17,
  CMD_READ_POWER = 0x1A,
  CMD_READ_KEY_INDEX = 0x1B,
  CMD_HOST_LIGHTING = 0x1C,
  CMD_LINK_STATUS = 0xAA,
};

inline constexpr size_t kInfoBlockSize = 34;
inline constexpr uint32_t kColorBankSize = 512;
inline constexpr uint8_t kShootChunkSize = 56;  // command 0x17 uses 56-byte frames on either link

// Fields of the device information block that the program uses.
inline constexpr size_t kInfoKeySlots = 5;        // key slots; 3 key-table bytes each
inline constexpr size_t kInfoMacroUnits = 6;      // macro memory in units of 128 bytes
inline constexpr size_t kInfoSensorCode = 9;      // 16-bit little-endian
inline constexpr size_t kInfoDpiStep = 11;
inline constexpr size_t kInfoLowestDpi = 14;      // 16-bit little-endian

int ConfigBegin(CCommandTransport& t);
int ConfigEnd(CCommandTransport& t);       // sleeps 10 ms first
int ResetDefaults(CCommandTransport& t);   // sent without checksum
int HostLighting(CCommandTransport& t);

// The caller's block is written only when every frame succeeded.
int ReadInfo(CCommandTransport& t, uint8_t block[kInfoBlockSize]);

int ReadMemory(CCommandTransport& t, uint8_t* buffer, uint32_t length, uint32_t startAddress);
int WriteMemory(CCommandTransport& t, const uint8_t* buffer, uint32_t length, uint32_t startAddress);

// Exactly BlockSize() bytes.
int ReadKeyTable(CCommandTransport& t, uint8_t* buffer);
int WriteKeyTable(CCommandTransport& t, const uint8_t* buffer, uint32_t bank);
// BlockSize() / 3 bytes.
int ReadKeyIndex(CCommandTransport& t, uint8_t* buffer);

int ReadColorTable(CCommandTransport& t, uint8_t* buffer, uint32_t length, uint32_t bank, uint32_t bankSize);
int WriteColorTable(CCommandTransport& t, const uint8_t* buffer, uint32_t length, uint32_t bank,
                    uint32_t bankSize);

// Quiet exchanges under the light lock. A frame that finds another exchange
// in progress at its first chunk is dropped whole (and counts as done); once
// its first chunk went out, the rest follow, each letting an exchange begun
// meanwhile go first, so a frame arrives whole or not at all and a command
// waits for one light chunk at most.
int StreamLight(CCommandTransport& t, const uint8_t* buffer, uint32_t length);

int WriteMacros(CCommandTransport& t, const uint8_t* buffer, uint32_t length);
// No command-level lock: it is sent inside a configuration bracket.
int WriteShootData(CCommandTransport& t, const uint8_t* buffer, uint32_t length);

// One frame; copies `length` (at most 56) bytes of reply data.
int ReadPower(CCommandTransport& t, uint8_t* buffer, uint32_t length, uint32_t offset);

// True without traffic in cable mode; over the receiver true only when the
// device behind it answers as reachable.
bool LinkStatus(CCommandTransport& t);

}  // namespace devlink
