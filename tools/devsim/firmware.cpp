/*
 * Emulates a device's firmware as a set of byte buffers, one per region, which FactoryReset
 * rebuilds from the configuration both on construction and on a reset command. HandleCommand
 * copies a request into a fixed-size frame and checks its checksum. It then passes the command,
 * length, offset and payload to Handle, which maps them to a region and copies bytes in or out.
 * The reply echoes the request header with a status and a fresh checksum. Button presses and
 * headset light reports change the same state, and Dump and Poke give tooling direct access to the
 * regions without frames or checksums.
 */
#include "firmware.h"

#include <algorithm>
#include <cstring>

#include "device_link/device_descriptors.h"

namespace devsim {
namespace {

// Row order of the headset register storage: row i of headsetRegisters_ belongs to entry i, and
// RowOf maps a target and register back to that row.
constexpr HeadsetRegister kHeadsetOrder[kHeadsetRegisterCount] = {
    {0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD}, {0x22, 0xAB}, {0x22, 0xAE},
    {0x44, 0xAB}, {0x44, 0xAE}, {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF},
};

// A colour table offset encodes the bank as offset / stride and the position inside that bank as
// the remainder.
constexpr size_t kColorBankStride = devlink::kColorBankSize;  // bank × 512 + position in the frame offset
// Pad and headset settings writes address profile p at p × 64, even though each block holds only
// 28 bytes.
constexpr size_t kPadWriteWindow = 64;     // pad and headset: block p written at p × 64
constexpr size_t kMacroUnitBytes = 128;

// Event usages of the on-board buttons.
constexpr uint16_t kEventSync = 0x401;            // settings changed on the device: read them again
constexpr uint16_t kEventProfileChanged = 0x402;  // another on-board profile is active
constexpr uint16_t kEventProfileReport = 0x1000;  // | profile
constexpr uint16_t kEventProfileDpiReport = 0x1100;  // | stage << 4 | profile

// Linear search; -1 means the pair is not one of the headset's registers.
int RowOf(uint8_t target, uint8_t reg) {
  for (int i = 0; i < kHeadsetRegisterCount; ++i) {
    if (kHeadsetOrder[i].target == target && kHeadsetOrder[i].reg == reg) return i;
  }
  return -1;
}

// Tests the offset first and subtracts rather than adds, so a huge offset or length cannot wrap
// around. With size 10, offset 8 and length 2 pass, length 3 fails, and offset 10 with length 0
// passes.
bool InRange(size_t offset, size_t length, size_t size) { return offset <= size && length <= size - offset; }

}  // namespace

std::span<const HeadsetRegister, kHeadsetRegisterCount> HeadsetRegisterOrder() { return kHeadsetOrder; }

Firmware::Firmware(const FirmwareConfig& config) : config_(config) { FactoryReset(); }

void Firmware::FactoryReset() {
  const auto info = BuildInfoBlock(config_);
  info_.assign(info.begin(), info.end());
  memory_ = FactoryMemory(config_);
  // key slots × 3 bytes sets the size of the key table, of each colour bank and of the keyboard
  // light stream.
  const size_t keyBytes = static_cast<size_t>(config_.keySlots) * 3;
  keyTable_.clear();
  keyIndex_.clear();
  if (config_.keySlots > 0) {
    keyTable_ = BuildKeyTable(FactoryKeyFunctions(config_.kind), config_.keySlots, config_.seed);
    keyIndex_ = BuildKeyIndex(config_.keySlots, config_.seed);
  }
  // With no key slots there are no colour banks, whatever colorBanks says.
  colorBanks_.assign(keyBytes ? static_cast<size_t>(config_.colorBanks) : 0, std::vector<uint8_t>(keyBytes, 0));
  for (size_t b = 0; b < colorBanks_.size(); ++b) {
    // Recognisable factory colours: bank in red, colour slot in green and blue.
    for (size_t c = 0; c < static_cast<size_t>(config_.keySlots); ++c) {
      // Red is bank × 32, green is the slot and blue is 255 minus the slot, each narrowed to a
      // byte; bank 1, slot 2 reads 32, 2, 253.
      colorBanks_[b][3 * c] = static_cast<uint8_t>(b * 32);
      colorBanks_[b][3 * c + 1] = static_cast<uint8_t>(c);
      colorBanks_[b][3 * c + 2] = static_cast<uint8_t>(255 - c);
    }
  }
  macros_.assign(static_cast<size_t>(config_.macroUnits) * kMacroUnitBytes, 0);
  shoot_.assign(config_.shootCapacity, 0);
  // Only keyboards with key slots get light stream buffers. Elsewhere the buffers are empty, so
  // CMD_LIGHT_STREAM is refused.
  const bool streams = config_.kind == DeviceKind::Keyboard && keyBytes > 0;
  streamInProgress_.assign(streams ? keyBytes : 0, 0);
  streamLast_.assign(streams ? keyBytes : 0, 0);
  // Each headset row starts with its target and register, followed by value bytes that start at
  // zero.
  headsetRegisters_.assign(config_.kind == DeviceKind::Headset ? kHeadsetRegisterCount * kHeadsetRowSize : 0, 0);
  for (size_t i = 0; i * kHeadsetRowSize < headsetRegisters_.size(); ++i) {
    headsetRegisters_[i * kHeadsetRowSize] = kHeadsetOrder[i].target;
    headsetRegisters_[i * kHeadsetRowSize + 1] = kHeadsetOrder[i].reg;
  }
  // The counters configBrackets_, lightFrames_ and headsetReports_ are left untouched, so they
  // keep counting across a reset.
  configOpen_ = false;
  hostLighting_ = false;
}

std::array<uint8_t, kFrameSize> Firmware::HandleCommand(std::span<const uint8_t> request, Link link) {
  std::array<uint8_t, kFrameSize> req{};
  // Short requests are zero-padded and long ones are cut to one frame; the checksum is checked
  // over this padded copy.
  std::memcpy(req.data(), request.data(), std::min(request.size(), kFrameSize));
  std::array<uint8_t, kFrameSize> reply{};
  reply[kFrameReportId] = devlink::kCommandReportId;
  // The reply echoes the request's bytes from the command up to the status field.
  std::memcpy(reply.data() + kFrameCommand, req.data() + kFrameCommand, kFrameStatus - kFrameCommand);
  const uint8_t command = req[kFrameCommand];
  const uint16_t sent = static_cast<uint16_t>(req[kFrameChecksumLo] | (req[kFrameChecksumHi] << 8));
  uint8_t status;
  // CMD_RESET_DEFAULTS is accepted whatever its checksum field holds.
  if (command != devlink::CMD_RESET_DEFAULTS && sent != FrameChecksum(req.data())) {
    status = kStatusBadChecksum;
  } else {
    status = Handle(command, req[kFrameLength], FrameOffset(req.data()), req.data() + kFramePayload, link,
                    reply.data() + kFramePayload);
  }
  reply[kFrameStatus] = status;
  SetFrameChecksum(reply.data());
  return reply;
}

uint8_t Firmware::Handle(uint8_t command, size_t length, size_t offset, const uint8_t* payload, Link link,
                         uint8_t* data) {
  // A length over kMaxPayload makes every transfer command refused. The read and write helpers
  // assume the caller has already checked the range.
  const bool chunkOk = length <= kMaxPayload;
  auto read = [&](const std::vector<uint8_t>& from, size_t at) {
    std::memcpy(data, from.data() + at, length);
    return kStatusOk;
  };
  auto write = [&](std::vector<uint8_t>& to, size_t at) {
    std::memcpy(to.data() + at, payload, length);
    return kStatusOk;
  };
  // Chunked transfers into a plain buffer: refused when the device has none
  // or the range leaves it.
  auto plain = [&](std::vector<uint8_t>& buffer, bool isWrite) {
    if (buffer.empty() || !chunkOk || !InRange(offset, length, buffer.size())) return kStatusRefused;
    return isWrite ? write(buffer, offset) : read(buffer, offset);
  };
  size_t at = 0;
  switch (command) {
    case devlink::CMD_CONFIG_BEGIN:
      configOpen_ = true;
      // Counts every begin, even when a bracket is already open; CMD_CONFIG_END does not check
      // that one was open.
      ++configBrackets_;
      return kStatusOk;
    case devlink::CMD_CONFIG_END:
      configOpen_ = false;
      return kStatusOk;
    case devlink::CMD_READ_INFO:
      return plain(info_, false);
    case devlink::CMD_READ_MEMORY:
      if (!chunkOk || !MemoryReadAddress(offset, length, &at)) return kStatusRefused;
      return read(memory_, at);
    case devlink::CMD_WRITE_MEMORY:
      if (!chunkOk || !MemoryWriteAddress(offset, length, &at)) return kStatusRefused;
      return write(memory_, at);
    case devlink::CMD_READ_KEY_TABLE:
      return plain(keyTable_, false);
    case devlink::CMD_WRITE_KEY_TABLE:
      // Only bank 0 exists; any other bank's offset (512 and up) lies beyond the table.
      return plain(keyTable_, true);
    case devlink::CMD_READ_KEY_INDEX:
      return plain(keyIndex_, false);
    case devlink::CMD_READ_COLOR_TABLE:
    case devlink::CMD_WRITE_COLOR_TABLE: {
      std::vector<uint8_t>* bank = chunkOk ? ColorBank(offset, length, &at) : nullptr;
      if (!bank) return kStatusRefused;
      return command == devlink::CMD_WRITE_COLOR_TABLE ? write(*bank, at) : read(*bank, at);
    }
    case devlink::CMD_RESET_DEFAULTS:
      FactoryReset();
      return kStatusOk;
    case devlink::CMD_LIGHT_STREAM: {
      // A chunk shows up in streamLast_, and counts as a frame, only when it ends exactly at the
      // buffer's end, so the final chunk must come last. Earlier chunks update only the buffer in
      // progress.
      const uint8_t status = plain(streamInProgress_, true);
      if (status == kStatusOk && offset + length == streamInProgress_.size()) {
        streamLast_ = streamInProgress_;
        ++lightFrames_;
      }
      return status;
    }
    case devlink::CMD_WRITE_MACROS:
      return plain(macros_, true);
    case devlink::CMD_WRITE_SHOOT_DATA:
      return plain(shoot_, true);
    case devlink::CMD_READ_POWER: {
      // The range is measured against kMaxPayload, not against the report, so positions past the
      // report read as zero.
      if (!chunkOk || !InRange(offset, length, kMaxPayload)) return kStatusRefused;
      const auto power = PowerReport(link);
      for (size_t i = 0; i < length; ++i) data[i] = offset + i < power.size() ? power[offset + i] : 0;
      return kStatusOk;
    }
    case devlink::CMD_HOST_LIGHTING:
      // Only keyboards accept host lighting, and the flag stays set until FactoryReset.
      if (config_.kind != DeviceKind::Keyboard) return kStatusRefused;
      hostLighting_ = true;
      return kStatusOk;
    case devlink::CMD_LINK_STATUS:
      // Reaching the firmware means the link works; a sleeping device's
      // receiver answers before this (SimDevice).
      data[0] = kLinkAwake;
      return kStatusOk;
  }
  // Commands not handled above are refused.
  return kStatusRefused;
}

bool Firmware::MemoryReadAddress(size_t offset, size_t length, size_t* flat) const {
  if (!InRange(offset, length, memory_.size())) return false;
  *flat = offset;
  return true;
}

bool Firmware::MemoryWriteAddress(size_t offset, size_t length, size_t* flat) const {
  // Mouse and keyboard address memory directly by offset.
  if (config_.kind == DeviceKind::Mouse || config_.kind == DeviceKind::Keyboard)
    return MemoryReadAddress(offset, length, flat);
  // Pad and headset take block p at p × 64; only its 28 bytes exist.
  const size_t profile = offset / kPadWriteWindow;
  const size_t within = offset % kPadWriteWindow;
  const size_t block = SettingsBlockSize(config_.kind);
  if (profile >= static_cast<size_t>(config_.profiles) || !InRange(within, length, block)) return false;
  *flat = profile * block + within;
  return true;
}

std::vector<uint8_t>* Firmware::ColorBank(size_t offset, size_t length, size_t* position) {
  // The whole range must lie inside the one bank that the offset selects.
  const size_t bank = offset / kColorBankStride;
  if (bank >= colorBanks_.size()) return nullptr;
  const size_t pos = offset % kColorBankStride;
  if (!InRange(pos, length, colorBanks_[bank].size())) return nullptr;
  *position = pos;
  return &colorBanks_[bank];
}

bool Firmware::HandleLightReport(std::span<const uint8_t> report) {
  // Accepts only a headset report of the exact size, with the light report id and byte 3 zero,
  // addressed to a known target and register. Anything else returns false and changes nothing.
  if (config_.kind != DeviceKind::Headset || report.size() != kHeadsetLightReportSize) return false;
  if (report[0] != devlink::kHeadsetLightReportId || report[3] != 0) return false;
  const int row = RowOf(report[1], report[2]);
  if (row < 0) return false;
  // Seven bytes from report position 4 replace the row's values after its two header bytes.
  std::memcpy(headsetRegisters_.data() + static_cast<size_t>(row) * kHeadsetRowSize + 2, report.data() + 4, 7);
  ++headsetReports_;
  return true;
}

std::array<uint8_t, 7> Firmware::HeadsetRegisterValues(uint8_t target, uint8_t reg) const {
  // Unknown pairs and devices without registers give seven zeros.
  std::array<uint8_t, 7> v{};
  const int row = RowOf(target, reg);
  if (row >= 0 && !headsetRegisters_.empty())
    std::memcpy(v.data(), headsetRegisters_.data() + static_cast<size_t>(row) * kHeadsetRowSize + 2, v.size());
  return v;
}

std::array<uint8_t, kPowerReportSize> Firmware::PowerReport(Link link) const {
  std::array<uint8_t, kPowerReportSize> p{};
  // The battery value goes into both the battery and level fields. The link byte is 1 only over
  // the receiver, and the phone byte is filled only for pads.
  p[kPowerBattery] = config_.battery;
  p[kPowerState] = static_cast<uint8_t>(config_.powerState);
  p[kPowerLink] = link == Link::Receiver ? 1 : 0;
  p[kPowerLevel] = config_.battery;
  if (config_.kind == DeviceKind::Pad) p[kPowerPhone] = config_.phoneKind;
  return p;
}

int Firmware::ActiveProfile() const {
  // Byte 0 of memory names the active profile, and an out-of-range value reads as profile 0.
  const int p = memory_.empty() ? 0 : memory_[0];
  return p < config_.profiles ? p : 0;
}

std::vector<uint16_t> Firmware::PressProfileButton() {
  if (config_.kind == DeviceKind::Headset) return {};
  // Cycles through the profiles with wrap-around: with 3 profiles, active profile 2 moves to 0.
  const int next = (ActiveProfile() + 1) % config_.profiles;
  memory_[0] = static_cast<uint8_t>(next);
  // A pad only asks the host to read its settings again.
  if (config_.kind == DeviceKind::Pad) return {kEventSync};
  // The profile report serves a host on the cable, the change notice one
  // behind the receiver (which ignores profile reports).
  return {static_cast<uint16_t>(kEventProfileReport | next), kEventProfileChanged};
}

std::vector<uint16_t> Firmware::PressDpiButton() {
  if (config_.kind != DeviceKind::Mouse) return {};
  const int profile = ActiveProfile();
  const size_t base = SettingsBlockStride(config_.kind) * static_cast<size_t>(profile);
  // Searches the stages after the current one, wrapping around, for the first whose enabled byte
  // is nonzero. The fifth step is the current stage itself, so if no stage is enabled the stage
  // stays. Example: current 1, stages 2 and 3 disabled and 4 enabled gives stage 4 and the event
  // 0x1100 | 4 << 4 | 0 = 0x1140 for profile 0.
  const int current = memory_[base + kMouseActiveDpiStage] % kMouseDpiStageCount;
  int next = current;
  for (int step = 1; step <= kMouseDpiStageCount; ++step) {
    const int stage = (current + step) % kMouseDpiStageCount;
    if (memory_[base + kMouseDpiStages + kMouseDpiStageSize * static_cast<size_t>(stage)] != 0) {
      next = stage;
      break;
    }
  }
  memory_[base + kMouseActiveDpiStage] = static_cast<uint8_t>(next);
  return {static_cast<uint16_t>(kEventProfileDpiReport | (next << 4) | profile), kEventSync};
}

const std::vector<uint8_t>* Firmware::RegionBytes(Region region, int bank) const {
  // Reuses MutableRegion's switch and hands the pointer back as const.
  return const_cast<Firmware*>(this)->MutableRegion(region, bank);
}

std::vector<uint8_t>* Firmware::MutableRegion(Region region, int bank) {
  switch (region) {
    case Region::Memory: return &memory_;
    case Region::Info: return &info_;
    case Region::KeyTable: return &keyTable_;
    case Region::KeyIndex: return &keyIndex_;
    case Region::ColorTable:
      return bank >= 0 && static_cast<size_t>(bank) < colorBanks_.size() ? &colorBanks_[static_cast<size_t>(bank)]
                                                                         : nullptr;
    case Region::Macros: return &macros_;
    case Region::ShootData: return &shoot_;
    case Region::LightStream: return &streamLast_;
    case Region::HeadsetLight: return &headsetRegisters_;
    case Region::Power: return nullptr;
  }
  return nullptr;
}

size_t Firmware::RegionSize(Region region) const {
  if (region == Region::Power) return kPowerReportSize;
  // The colour table reports bank 0's size, or 0 when there are no banks. Other regions report
  // their buffer size, which is zero when the device has none.
  const std::vector<uint8_t>* bytes = RegionBytes(region, 0);
  return bytes ? bytes->size() : 0;
}

std::vector<uint8_t> Firmware::Dump(Region region, size_t offset, size_t length, int bank) const {
  std::vector<uint8_t> all;
  if (region == Region::Power) {
    // The power report is built fresh, as it would be seen over the cable.
    const auto p = PowerReport(Link::Cable);
    all.assign(p.begin(), p.end());
  } else if (const std::vector<uint8_t>* bytes = RegionBytes(region, bank)) {
    all = *bytes;
  }
  // An offset at or past the end gives an empty result; otherwise the length is clipped to what
  // remains.
  if (offset >= all.size()) return {};
  const size_t n = std::min(length, all.size() - offset);
  return std::vector<uint8_t>(all.begin() + static_cast<std::ptrdiff_t>(offset),
                              all.begin() + static_cast<std::ptrdiff_t>(offset + n));
}

bool Firmware::Poke(Region region, size_t offset, std::span<const uint8_t> bytes, int bank) {
  // Power, the finished light stream and the headset registers are read-only here. Other regions
  // take the bytes only if all of them fit; otherwise nothing changes.
  if (region == Region::Power || region == Region::LightStream || region == Region::HeadsetLight) return false;
  std::vector<uint8_t>* target = MutableRegion(region, bank);
  if (!target || !InRange(offset, bytes.size(), target->size())) return false;
  std::copy(bytes.begin(), bytes.end(), target->begin() + static_cast<std::ptrdiff_t>(offset));
  return true;
}

}  // namespace devsim
