#pragma once
// The keyboard's memory over a command transport: the attach read
// (information block, key table, key index), the active settings block, the
// settings block, key table and macro image writes, the per-key colour tables
// of the custom groups, the live light stream, the power read and the link
// check. Nothing here changes the profile; every read leaves the previous
// copies untouched unless it succeeded as a whole. No Qt.
//
// Not thread-safe by itself: the device object calls it from its UI thread;
// only Stream() is also called from the stream worker (it touches nothing
// but the transport, whose light lock serialises it).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "device_link/command_set.h"
#include "device_link/command_transport.h"
#include "devices/keyboard/keyboard_images.h"

namespace keyboard {

inline constexpr size_t kPowerReadSize = 6;

class KeyboardMemory {
 public:
  explicit KeyboardMemory(devlink::CCommandTransport& transport) : t_(transport) {}

  enum class AttachResult { kDone, kClosed, kFailed, kTableTooLarge };
  // CMD_CONFIG_BEGIN, information block; when 3 x S fits 512 bytes the key
  // table and the key index; CMD_CONFIG_END. The found slot maps are
  // computed from the layout codes. On kTableTooLarge only the information
  // block is kept and no key table is ever written.
  AttachResult AttachRead(std::span<const KeyCode, kLayoutSize> codes);
  bool Attached() const { return attached_; }
  int SlotCount() const { return slotCount_; }
  int MacroCapacity() const { return info_[devlink::kInfoMacroUnits] * 128; }
  const std::array<uint8_t, devlink::kInfoBlockSize>& Info() const { return info_; }
  std::span<const uint8_t> KeyTableCopy() const { return keyTable_; }
  std::span<const uint8_t> KeyIndex() const { return keyIndex_; }
  const SlotMap& FoundSlots() const { return foundSlots_; }

  // Active profile number (1 byte at 0) and its 28-byte block at 28 x P.
  bool ReadActiveBlock(SettingsBlock* block, int* profile);
  // CMD_WRITE_MEMORY of the block at 28 x profile inside a bracket; 1 or 0.
  int WriteSettings(const SettingsBlock& block, int profile);
  // Refreshes the information block; a slot count unlike the attach read's
  // (the table was built for other slots) writes nothing. 1 or 0.
  int WriteKeyTable(std::span<const uint8_t> table);
  // 0 when written, -1 when it could not be.
  int WriteMacroImage(std::span<const uint8_t> image);
  // The colour table of a group (3 x S bytes, bank = group); false on failure
  // (out unchanged).
  bool ReadColourTable(int group, std::vector<uint8_t>* out);
  int WriteColourTable(int group, std::span<const uint8_t> table);
  // One live frame (3 x S bytes) under the light lock; dropped (counted as
  // done) while another exchange runs.
  int Stream(std::span<const uint8_t> frame);
  // 6 bytes from offset 0; byte 3 = 1 on the receiver, 0 on the cable.
  bool ReadPower(uint8_t out[kPowerReadSize]);
  // Open, on the receiver, and the keyboard behind it answers.
  bool CheckLink();

 private:
  template <typename Write>
  bool Bracket(Write write);

  devlink::CCommandTransport& t_;
  std::array<uint8_t, devlink::kInfoBlockSize> info_{};
  int slotCount_ = 0;
  std::vector<uint8_t> keyTable_;
  std::vector<uint8_t> keyIndex_;
  SlotMap foundSlots_{};
  bool attached_ = false;
};

}  // namespace keyboard
