#pragma once
// What the tool shows of the bytes a device answers, decoded with the
// device pages' own functions: the information block and the mouse's DPI
// stages. Both routes use it, so the answer is the same whichever way the
// bytes came.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cli/ctl_records.h"
#include "config_store/profile_records.h"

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

// The kind's row of "default_light.json".
int LightRow(Kind kind);

// The device effect code of each light mode of a kind, from the default
// data folder's "default_light.json".
std::vector<int> LightModeCodes(Kind kind);

// How many light modes a kind takes (0: the list could not be read): the
// mouse 0-11 and the pad 0-8 at most, the keyboard and the headset every
// mode of their row.
int LightModeCount(Kind kind, const std::vector<int>& codes);

// Whether a lighting request fits the kind: its mode in range, levels 0-4,
// direction 0-1 (not for the pad, which keeps its own), not one of the
// keyboard's modes that the program draws itself (unless byProgram: the
// running program carries the request out). Refusals are usage errors whose
// message gives the valid range.
Status CheckLight(Kind kind, const LightRequest& request, const std::vector<int>& codes, bool byProgram = false);

// The request over the lighting a device has: the mode, and whichever of
// colour (which also turns the colourful flag off), brightness, speed and
// direction were given.
void ApplyRequest(const LightRequest& request, config_store::LightSetting* light);

}  // namespace cli
