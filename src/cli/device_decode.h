#pragma once
// What the tool shows of the bytes a device answers, decoded with the
// device pages' own functions: the information block and the mouse's DPI
// stages. Both routes use it, so the answer is the same whichever way the
// bytes came.

#include <cstdint>
#include <span>
#include <string>

#include "cli/ctl_records.h"

namespace cli {

// Information-block bytes the tool shows beside those the device pages use:
// the firmware release (16-bit little-endian at 0) and the number of
// on-board profiles (byte 16).
int FirmwareOf(std::span<const uint8_t> infoBlock);

// Fills the block-derived fields of info (not info->device).
void DecodeInfo(Kind kind, std::span<const uint8_t> infoBlock, InfoRecord* info);

// The mouse's five DPI stages from its information block and a settings
// block read from on-board profile `profile`. False when either block is too
// short.
bool DecodeMouseDpi(std::span<const uint8_t> infoBlock, std::span<const uint8_t> settings, int profile,
                    DpiRecord* out);

// Whether the mouse with this information block can set a stage to dpi
// exactly (inside its range and on its step). On success *index is the DPI
// index to write; otherwise *message says which values it can take.
bool CheckMouseDpi(std::span<const uint8_t> infoBlock, int dpi, int* index, std::string* message);

}  // namespace cli
