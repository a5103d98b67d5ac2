#pragma once
// The emulated firmware of one device: its memories and how it answers each
// command frame. Pure logic without threads or sockets; SimDevice serves it
// and guards it with its lock.
//
// Memory maps:
// - mouse:    settings memory of profiles × 128 bytes, read and written flat;
//             the 78-byte block of profile p at p × 128; byte 0 is the
//             active profile (and byte 0 of profile 0's block).
// - keyboard: profiles × 28 bytes, flat; the block of profile n at 28 × n.
// - pad and headset: profiles blocks of 28 bytes, read at p × 28 and written
//             at p × 64 (the first 28 bytes of each 64-byte window).
// Answers: a wrong checksum gets status 0xFE and changes nothing; an address
// or length outside the addressed memory, a chunk above 56 bytes, a command
// the device does not have and an unknown command get status 0xFF and
// change nothing. CMD_RESET_DEFAULTS (0x0D) is sent with a zero checksum by
// every host, so its checksum is not checked.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "factory_tables.h"
#include "firmware_config.h"
#include "sim_protocol.h"

namespace devsim {

// The memories a test or a terminal can look at.
enum class Region {
  Memory,        // settings memory (pad and headset: as read, 28 bytes per profile)
  Info,          // 34-byte information block
  KeyTable,      // 3 × key slots
  KeyIndex,      // one byte per key slot
  ColorTable,    // 3 × key slots per bank
  Macros,        // macro units × 128
  ShootData,     // shooting-pattern memory
  LightStream,   // the last complete light-stream frame (3 × key slots)
  HeadsetLight,  // 12 rows of 9 bytes in HeadsetRegisterOrder: target, register, 7 values (6 used by 0xAD..0xAF)
  Power,         // the power report as the cable would answer it (8 bytes)
};

inline constexpr size_t kPowerReportSize = 8;
inline constexpr size_t kPowerBattery = 0;
inline constexpr size_t kPowerState = 1;
inline constexpr size_t kPowerLink = 3;      // 1 over the receiver, 0 on the cable
inline constexpr size_t kPowerLevel = 4;     // battery level again: the host reports this one
inline constexpr size_t kPowerPhone = 5;     // pad only

// Headset light-stream output report: [0] 0xFF, [1] target 0x22 or 0x44,
// [2] register, [3] 0, [4..10] channel values.
inline constexpr size_t kHeadsetLightReportSize = 17;
inline constexpr int kHeadsetLedCount = 13;
inline constexpr int kHeadsetRegisterCount = 12;
inline constexpr size_t kHeadsetRowSize = 9;
struct HeadsetRegister {
  uint8_t target;
  uint8_t reg;
};
// The order the host sends them in.
std::span<const HeadsetRegister, kHeadsetRegisterCount> HeadsetRegisterOrder();

class Firmware {
 public:
  explicit Firmware(const FirmwareConfig& config);

  const FirmwareConfig& Config() const { return config_; }
  DeviceKind Kind() const { return config_.kind; }

  // Answers one command frame. Requests shorter than 64 bytes count as
  // zero-padded. `link` is the way the frame came (the power report says so).
  std::array<uint8_t, kFrameSize> HandleCommand(std::span<const uint8_t> request, Link link);

  // A headset light-stream report (report ID 0xFF); false when the device
  // does not take it (not a headset, wrong length, unknown target or register).
  bool HandleLightReport(std::span<const uint8_t> report);

  // Back to factory contents (memories, tables, macros); the power state stays.
  void FactoryReset();

  // Bytes of a region, clipped to its size. `bank` selects the colour table.
  std::vector<uint8_t> Dump(Region region, size_t offset = 0, size_t length = SIZE_MAX, int bank = 0) const;
  // Overwrites bytes of a region as if the device had changed them itself;
  // false when the range lies outside it (nothing is written then).
  bool Poke(Region region, size_t offset, std::span<const uint8_t> bytes, int bank = 0);
  size_t RegionSize(Region region) const;

  // On-board buttons; the event usages the device sends, in order (empty
  // when the device has no such button).
  std::vector<uint16_t> PressProfileButton();
  std::vector<uint16_t> PressDpiButton();
  int ActiveProfile() const;

  void SetBattery(uint8_t percent) { config_.battery = percent > 100 ? 100 : percent; }
  void SetPowerState(PowerState state) { config_.powerState = state; }
  void SetPhoneKind(uint8_t kind) { config_.phoneKind = kind; }
  std::array<uint8_t, kPowerReportSize> PowerReport(Link link) const;

  bool ConfigOpen() const { return configOpen_; }
  uint32_t ConfigBrackets() const { return configBrackets_; }
  bool HostLighting() const { return hostLighting_; }
  uint32_t LightFrames() const { return lightFrames_; }        // complete light-stream frames
  uint32_t HeadsetLightReports() const { return headsetReports_; }
  // Values of one headset register as last received (7 bytes; registers
  // 0xAD..0xAF use 6); all zero before the first report.
  std::array<uint8_t, 7> HeadsetRegisterValues(uint8_t target, uint8_t reg) const;

 private:
  uint8_t Handle(uint8_t command, size_t length, size_t offset, const uint8_t* payload, Link link, uint8_t* data);
  bool MemoryReadAddress(size_t offset, size_t length, size_t* flat) const;
  bool MemoryWriteAddress(size_t offset, size_t length, size_t* flat) const;
  std::vector<uint8_t>* ColorBank(size_t offset, size_t length, size_t* position);
  std::vector<uint8_t>* MutableRegion(Region region, int bank);
  const std::vector<uint8_t>* RegionBytes(Region region, int bank) const;

  FirmwareConfig config_;
  std::vector<uint8_t> info_;
  std::vector<uint8_t> memory_;
  std::vector<uint8_t> keyTable_;
  std::vector<uint8_t> keyIndex_;
  std::vector<std::vector<uint8_t>> colorBanks_;
  std::vector<uint8_t> macros_;
  std::vector<uint8_t> shoot_;
  std::vector<uint8_t> streamInProgress_;
  std::vector<uint8_t> streamLast_;
  std::vector<uint8_t> headsetRegisters_;  // kHeadsetRegisterCount rows of kHeadsetRowSize, in HeadsetRegisterOrder
  bool configOpen_ = false;
  uint32_t configBrackets_ = 0;
  bool hostLighting_ = false;
  uint32_t lightFrames_ = 0;
  uint32_t headsetReports_ = 0;
};

}  // namespace devsim
