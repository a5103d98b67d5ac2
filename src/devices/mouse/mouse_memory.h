#pragma once
// The mouse's memory over a command transport: the attach read (information
// block, key table, key slot map), the settings read-back and write, and the
// writes of the key table, the macro image and the shooting-pattern image,
// each inside a configuration bracket. On the receiver every step is
// preceded by a link-status check, and a mouse that does not answer (asleep,
// out of range) ends the operation before anything more is sent. No Qt: the
// device object, the command-line tool, the tests and the bench share it.
//
// Not thread-safe by itself: the owner calls it from one thread (the UI
// thread of the device object).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "device_link/command_transport.h"
#include "devices/base/slot_map_store.h"
#include "devices/mouse/mouse_images.h"

namespace mouse {

inline constexpr size_t kPowerReadSize = 6;

class MouseMemory {
 public:
  explicit MouseMemory(devlink::CCommandTransport& transport) : t_(transport) {}

  // The link the commands go over.
  Link LinkInUse() const { return t_.IsWireless() ? Link::kReceiver : Link::kCable; }
  // Open, and on the receiver the mouse behind it answers.
  bool Reachable();

  // Reads the information block and the key table and builds the slot map.
  // With a store: a complete map is kept there, and when the table does not
  // show every key's factory function the map kept for this mouse is used if
  // it fits. False when the transport is closed, the mouse does not answer,
  // the block or the table cannot be read, or the block names more than 170
  // key slots.
  bool AttachRead(const devices::SlotMapStore* store = nullptr);
  bool Attached() const { return attached_; }
  const DeviceInfo& Info() const { return info_; }
  std::span<const uint8_t> KeyTableCopy() const { return keyTable_; }
  // The map found in the table itself, and the one in use.
  const SlotMap& FoundSlots() const { return foundSlots_; }
  const SlotMap& Slots() const { return slots_; }

  // Reads the active profile number (1 byte at address 0) and that
  // profile's 78-byte block; keeps the block as the settings copy. Clears
  // the transport's effect-hold flag first. False on any failure.
  bool ReadSettings(int* profileNumber = nullptr);
  const SettingsBlock& SettingsCopy() const { return settings_; }
  bool HasSettingsCopy() const { return haveSettings_; }

  // Writes a block at profile * 128. 1 when written, 0 otherwise.
  int WriteSettings(const SettingsBlock& block, int profile = 0);
  // Reads the information block again, then writes the table (bank 0).
  int WriteKeyTable(std::span<const uint8_t> table);
  // Reads the information block again, then writes the image. 0 when
  // written (or nothing to write), -1 when the mouse could not be reached
  // or a frame failed.
  int WriteMacroImage(std::span<const uint8_t> image);
  // 1 when written, 0 otherwise; an image larger than the shooting memory
  // (kShootMemoryBytes) is refused with 0 before anything is sent.
  int WriteShootImage(std::span<const uint8_t> image);
  // CMD_READ_POWER: 6 bytes from offset 0, byte 3 replaced by the link in
  // use (1 receiver, 0 cable). False when the read failed.
  bool ReadPower(uint8_t out[kPowerReadSize]);

 private:
  // Runs `write` inside ConfigBegin/ConfigEnd with the receiver checks.
  // ConfigEnd is also sent after a failed write so that the mouse leaves
  // its configuration state. True when every step succeeded.
  template <typename Write>
  bool Bracket(Write write);
  bool RefreshInfo();

  devlink::CCommandTransport& t_;
  DeviceInfo info_;
  std::vector<uint8_t> keyTable_;
  SlotMap foundSlots_{};
  SlotMap slots_{};
  SettingsBlock settings_{};
  bool attached_ = false;
  bool haveSettings_ = false;
};

}  // namespace mouse
