/*
 * Turns the bytes a device answers into the tool's records: the firmware and limits from the
 * information block, and the mouse's five DPI stages from a settings block. Every DPI value goes
 * through mouse::DpiFromIndex over the information block, with index 0 as the minimum and
 * kDpiSliderMax as the maximum. A requested DPI is accepted only when it maps to an index and back
 * unchanged. Lighting requests are validated by CheckLight against mode codes read from
 * default_light.json; the direct route calls CheckLight before ApplyRequest merges a request into
 * a LightSetting.
 */
#include "cli/device_decode.h"

#include <algorithm>
#include <cstdio>

#include "device_link/command_set.h"
#include "config_store/device_folders.h"
#include "config_store/json_file_util.h"
#include "config_store/light_name_lists.h"
#include "devices/keyboard/keyboard_images.h"
#include "devices/mouse/mouse_images.h"
#include "devices/pad/pad_settings.h"

namespace cli {

namespace {
// These are byte offsets into the information block. The firmware field is two bytes, so the block
// must hold at least 2 bytes.
constexpr size_t kInfoFirmware = 0;
constexpr size_t kInfoProfiles = 16;
}  // namespace

int FirmwareOf(std::span<const uint8_t> block) {
  // With fewer than two bytes the firmware is unknown (-1). Otherwise the value is read low byte
  // first: bytes 0x34, 0x12 give 0x1234, which is 4660.
  if (block.size() < kInfoFirmware + 2) return -1;
  return block[kInfoFirmware] | (block[kInfoFirmware + 1] << 8);
}

void DecodeInfo(Kind kind, std::span<const uint8_t> block, InfoRecord* info) {
  // The copy is resized to exactly kInfoBlockSize, so the fixed-offset reads below stay inside the
  // vector. A short answer is padded with zeros, which then read as zero fields, and a longer
  // answer is cut.
  info->block.assign(block.begin(), block.end());
  info->block.resize(devlink::kInfoBlockSize, 0);
  const auto& b = info->block;
  info->keySlots = b[devlink::kInfoKeySlots];
  // Macro memory is counted in 128-byte units: 12 units give 1536 bytes.
  info->macroBytes = b[devlink::kInfoMacroUnits] * 128;
  info->onboardProfiles = b[kInfoProfiles];
  // The DPI fields are set only for the mouse; for any other kind they are left as the caller had
  // them.
  if (kind == Kind::kMouse) {
    const mouse::DeviceInfo mi(b);
    info->sensor = mi.Sensor();
    info->dpiStep = mi.DpiStep();
    info->dpiMin = mouse::DpiFromIndex(mi, 0);
    info->dpiMax = mouse::DpiFromIndex(mi, mouse::kDpiSliderMax);
    info->dpiStages = mouse::kDpiStageCount;
  }
}

bool DecodeMouseDpi(std::span<const uint8_t> infoBlock, std::span<const uint8_t> settings, int profile,
                    DpiRecord* r) {
  // Both blocks must be full length; nothing is decoded from a partial answer, and *r is left
  // untouched.
  if (infoBlock.size() < devlink::kInfoBlockSize || settings.size() < mouse::kSettingsBlockSize) return false;
  const mouse::DeviceInfo info(infoBlock);
  mouse::SettingsBlock block{};
  std::copy_n(settings.begin(), mouse::kSettingsBlockSize, block.begin());
  *r = DpiRecord{};
  r->onboardProfile = profile;
  // ReadSettingsBlock reports the active stage 0-based; adding 1 makes it match the 1-based stage
  // numbers of the rows.
  r->activeStage = mouse::ReadSettingsBlock(block, {}).activeStage + 1;
  r->dpiMin = mouse::DpiFromIndex(info, 0);
  r->dpiMax = mouse::DpiFromIndex(info, mouse::kDpiSliderMax);
  r->dpiStep = info.DpiStep();
  for (int i = 0; i < mouse::kDpiStageCount; ++i) {
    const config_store::DpiStage s = mouse::StageInBlock(block, i);
    DpiStageRow row;
    row.stage = i + 1;
    row.enabled = s.enabled != 0;
    row.active = i + 1 == r->activeStage;
    row.dpiX = mouse::DpiFromIndex(info, s.dpiX);
    // When X and Y are not set separately, Y is reported from the X index, so both columns show
    // the same DPI.
    row.dpiY = mouse::DpiFromIndex(info, s.separateXY ? s.dpiY : s.dpiX);
    // The colour is packed as 0xRRGGBB: red 0x12, green 0x34 and blue 0x56 give 0x123456.
    row.colour = (uint32_t{s.red} << 16) | (uint32_t{s.green} << 8) | s.blue;
    r->stages.push_back(row);
  }
  return true;
}

bool CheckMouseDpi(std::span<const uint8_t> infoBlock, int dpi, int* index, std::string* message) {
  const mouse::DeviceInfo info(infoBlock);
  const int lo = mouse::DpiFromIndex(info, 0);
  const int hi = mouse::DpiFromIndex(info, mouse::kDpiSliderMax);
  // The round trip below accepts a DPI only if DpiFromIndex of the computed index gives the same
  // number. A value between two steps comes back different and is refused, as is any value when
  // the step is zero or the index exceeds kDpiSliderMax.
  const int i = mouse::IndexFromDpi(info, dpi);
  if (info.DpiStep() > 0 && dpi >= lo && dpi <= hi && i <= mouse::kDpiSliderMax &&
      mouse::DpiFromIndex(info, i) == dpi) {
    *index = i;
    return true;
  }
  // snprintf cuts a message longer than the 200-byte buffer rather than overflowing it.
  char text[200];
  // For the wide-step sensor, when the range reaches past the DPI at index 48, the message names
  // that DPI as the point above which steps are 200.
  if (info.Sensor() == mouse::kWideStepSensor && hi > mouse::DpiFromIndex(info, 48)) {
    std::snprintf(text, sizeof text, "DPI %d is not one the mouse can set: %d-%d in steps of %d, above %d in steps of 200",
                  dpi, lo, hi, info.DpiStep(), mouse::DpiFromIndex(info, 48));
  } else {
    std::snprintf(text, sizeof text, "DPI %d is not one the mouse can set: %d-%d in steps of %d", dpi, lo, hi,
                  info.DpiStep());
  }
  *message = text;
  return false;
}

int LightRow(Kind kind) {
  switch (kind) {
    case Kind::kMouse: return config_store::kMouseLightRow;
    case Kind::kKeyboard: return config_store::kKeyboardLightRow;
    case Kind::kPad: return config_store::kMousePadLightRow;
    case Kind::kHeadset: return config_store::kHeadsetLightRow;
  }
  return 0;
}

// The file is parsed again on every call. If no codes come back, LightModeCount is 0 and
// CheckLight refuses with a device error.
std::vector<int> LightModeCodes(Kind kind) {
  const Json::Value defaults = config_store::JsonFileUtil().ParseJsonFile(config_store::DefaultLightNamesPath());
  return config_store::ReadDefaultLightModes(defaults, LightRow(kind)).codes;
}

// The mouse and the pad are capped at what their write code handles: a pad row of 12 codes counts
// as min(12, kMaxMode + 1) modes.
int LightModeCount(Kind kind, const std::vector<int>& codes) {
  const int count = static_cast<int>(codes.size());
  switch (kind) {
    case Kind::kMouse: return std::min(count, mouse::kLightModesWritten);
    case Kind::kPad: return std::min<int>(count, pad::kMaxMode + 1);
    case Kind::kKeyboard:
    case Kind::kHeadset: return count;
  }
  return count;
}

Status CheckLight(Kind kind, const LightRequest& request, const std::vector<int>& codes, bool byProgram) {
  const std::string name(KindName(kind));
  const int modes = LightModeCount(kind, codes);
  // An unreadable mode list is a data-folder problem, not bad usage, so it exits with the
  // device-error code.
  if (modes == 0)
    return Status::Fail(kExitDeviceError, "the " + name + "'s light modes could not be read from the data folder");
  if (request.mode < 0 || request.mode >= modes)
    return Status::Fail(kExitUsage, "light mode " + std::to_string(request.mode) + " is outside 0-" +
                                        std::to_string(modes - 1));
  // An option that was not given always passes; only a given value outside 0 to max is refused.
  auto outside = [](const std::optional<int>& v, int max) { return v && (*v < 0 || *v > max); };
  if (outside(request.brightness, 4)) return Status::Fail(kExitUsage, "--brightness " + std::to_string(*request.brightness) + " is outside 0-4");
  if (outside(request.speed, 4)) return Status::Fail(kExitUsage, "--speed " + std::to_string(*request.speed) + " is outside 0-4");
  if (outside(request.direction, 1)) return Status::Fail(kExitUsage, "--direction " + std::to_string(*request.direction) + " is outside 0-1");
  // The colour must fit in 24 bits, since ApplyRequest splits it into three bytes.
  if (request.colour && *request.colour > 0xFFFFFFu) return Status::Fail(kExitUsage, "--color must be RRGGBB");
  if (kind == Kind::kPad && request.direction)
    return Status::Fail(kExitUsage, "the pad keeps its own effect direction; --direction is not offered for it");
  // Only the direct route refuses the keyboard's streamed mode. When byProgram is true, the
  // running program carries the request out and can draw that mode.
  if (!byProgram && kind == Kind::kKeyboard && keyboard::EffectCodeForMode(codes, request.mode) == keyboard::kStreamedCode)
    return Status::Fail(kExitUsage, "light mode " + std::to_string(request.mode) +
                                        " is drawn by the program itself; start the program to use it");
  return Status::Ok();
}

void ApplyRequest(const LightRequest& request, config_store::LightSetting* light) {
  // The mode is always written; every other field changes only when the request gives it.
  light->selectItem = static_cast<uint8_t>(request.mode);
  if (request.brightness) light->light = static_cast<uint8_t>(*request.brightness);
  if (request.speed) light->speed = static_cast<uint8_t>(*request.speed);
  if (request.direction) light->fx = static_cast<uint8_t>(*request.direction);
  if (request.colour) {
    // Giving a colour clears the multicolour flag, so the single colour takes effect.
    light->multiColor = 0;
    // Each shift followed by the uint8_t cast keeps one byte: 0x123456 gives red 0x12, green 0x34,
    // blue 0x56.
    light->red = static_cast<uint8_t>(*request.colour >> 16);
    light->green = static_cast<uint8_t>(*request.colour >> 8);
    light->blue = static_cast<uint8_t>(*request.colour);
  }
}

}  // namespace cli
