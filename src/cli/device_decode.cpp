#include "cli/device_decode.h"

#include <algorithm>
#include <cstdio>

#include "device_link/command_set.h"
#include "devices/mouse/mouse_images.h"

namespace cli {

namespace {
constexpr size_t kInfoFirmware = 0;
constexpr size_t kInfoProfiles = 16;
}  // namespace

int FirmwareOf(std::span<const uint8_t> block) {
  if (block.size() < kInfoFirmware + 2) return -1;
  return block[kInfoFirmware] | (block[kInfoFirmware + 1] << 8);
}

void DecodeInfo(Kind kind, std::span<const uint8_t> block, InfoRecord* info) {
  info->block.assign(block.begin(), block.end());
  info->block.resize(devlink::kInfoBlockSize, 0);
  const auto& b = info->block;
  info->keySlots = b[devlink::kInfoKeySlots];
  info->macroBytes = b[devlink::kInfoMacroUnits] * 128;
  info->onboardProfiles = b[kInfoProfiles];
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
  if (infoBlock.size() < devlink::kInfoBlockSize || settings.size() < mouse::kSettingsBlockSize) return false;
  const mouse::DeviceInfo info(infoBlock);
  mouse::SettingsBlock block{};
  std::copy_n(settings.begin(), mouse::kSettingsBlockSize, block.begin());
  *r = DpiRecord{};
  r->onboardProfile = profile;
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
    row.dpiY = mouse::DpiFromIndex(info, s.separateXY ? s.dpiY : s.dpiX);
    row.colour = (uint32_t{s.red} << 16) | (uint32_t{s.green} << 8) | s.blue;
    r->stages.push_back(row);
  }
  return true;
}

bool CheckMouseDpi(std::span<const uint8_t> infoBlock, int dpi, int* index, std::string* message) {
  const mouse::DeviceInfo info(infoBlock);
  const int lo = mouse::DpiFromIndex(info, 0);
  const int hi = mouse::DpiFromIndex(info, mouse::kDpiSliderMax);
  const int i = mouse::IndexFromDpi(info, dpi);
  if (info.DpiStep() > 0 && dpi >= lo && dpi <= hi && i <= mouse::kDpiSliderMax &&
      mouse::DpiFromIndex(info, i) == dpi) {
    *index = i;
    return true;
  }
  char text[200];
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

}  // namespace cli
