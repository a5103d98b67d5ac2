#pragma once
// The device side of the 64-byte command frame (device_link/command_frame.h
// describes the layout): the statuses the emulated firmware answers with and
// names for listings. Field positions, command codes and the checksum are
// the program's own, brought into this namespace.

#include <cstddef>
#include <cstdint>
#include <string>

#include "device_link/command_frame.h"
#include "device_link/command_set.h"

namespace devsim {

using devlink::FrameChecksum;
using devlink::FrameOffset;
using devlink::kCommandReportId;
using devlink::kFramePayload;
using devlink::kFrameChecksumHi;
using devlink::kFrameChecksumLo;
using devlink::kFrameCommand;
using devlink::kFrameLength;
using devlink::kFrameOffsetHi;
using devlink::kFrameOffsetLo;
using devlink::kFrameReportId;
using devlink::kFrameSize;
using devlink::kFrameStatus;
using devlink::kMaxPayload;
using devlink::kReplyUnreachable;
using devlink::SetFrameChecksum;

// What the emulated firmware puts in reply byte 7. The host treats 0xFE and
// 0xFF as failures and anything else as success.
inline constexpr uint8_t kStatusOk = 0x00;
inline constexpr uint8_t kStatusBadChecksum = devlink::kStatusFE;  // frame damaged: nothing was done
inline constexpr uint8_t kStatusRefused = devlink::kStatusFF;      // address, length or command not accepted: nothing was done

// Reply byte 8 of CMD_LINK_STATUS while the device is reachable.
inline constexpr uint8_t kLinkAwake = 0xFF;

// Short name of a command code for listings ("READ_MEMORY"); "0x4F" for unknown ones.
std::string CommandName(uint8_t command);

}  // namespace devsim
