/*
 * Carries out each memory operation as a short run of transport commands: a reachability check
 * (transport open and, on the receiver, LinkStatus), then ConfigBegin, the reads or the write,
 * then ConfigEnd. Bracket holds that run for every write and checks the link again before the
 * write and before ConfigEnd. AttachRead fills info_, keyTable_ and both slot maps. ReadSettings
 * fills settings_. The settings and key-table writes update their copies only after the mouse took
 * them, so the copies follow what the mouse holds.
 */
#include "devices/mouse/mouse_memory.h"

#include <algorithm>

#include "device_link/command_set.h"

namespace mouse {

using namespace devlink;

bool MouseMemory::Reachable() {
  if (!t_.IsOpen()) return false;
  // A cable mouse counts as reachable as soon as the transport is open; only the receiver asks the
  // mouse behind it.
  return !t_.IsWireless() || LinkStatus(t_);
}

template <typename Write>
bool MouseMemory::Bracket(Write write) {
  if (!Reachable()) return false;
  if (ConfigBegin(t_) != RESULT_OK) return false;
  bool ok = false;
  // If the link dropped after ConfigBegin, the write is skipped and ok stays false.
  if (!t_.IsWireless() || LinkStatus(t_)) ok = write() == RESULT_OK;
  // ConfigEnd goes out only while the link still answers. A link lost by now makes the result
  // false without sending it.
  if (!t_.IsWireless() || LinkStatus(t_)) {
    if (ConfigEnd(t_) != RESULT_OK) ok = false;
  } else {
    ok = false;
  }
  return ok;
}

bool MouseMemory::RefreshInfo() {
  if (!Reachable()) return false;
  uint8_t block[kInfoBlockSize] = {};
  if (ReadInfo(t_, block) != RESULT_OK) return false;
  // info_ changes only after a full block was read, so a failed read keeps the previous copy.
  info_ = DeviceInfo(block);
  return true;
}

bool MouseMemory::AttachRead(const devices::SlotMapStore* store) {
  attached_ = false;
  if (!Reachable()) return false;
  if (ConfigBegin(t_) != RESULT_OK) return false;
  bool ok = false;
  uint8_t block[kInfoBlockSize] = {};
  if (ReadInfo(t_, block) == RESULT_OK) {
    const DeviceInfo info(block);
    const int slots = info.KeySlots();
    // The transport's block size is three bytes per key slot; for example, 20 slots give 60. A
    // count above kMaxKeySlots, or a size the transport refuses, leaves ok false.
    if (slots <= kMaxKeySlots && t_.SetBlockSize(static_cast<uint32_t>(3 * slots))) {
      std::vector<uint8_t> table(kKeyTableCopySize, 0);
      if (ReadKeyTable(t_, table.data()) == RESULT_OK) {
        info_ = info;
        keyTable_ = std::move(table);
        ok = true;
      }
    }
  }
  // ConfigEnd follows every successful ConfigBegin, whatever the reads gave; its result does not
  // change ok.
  ConfigEnd(t_);
  if (!ok) return false;
  // The maps are rebuilt only after a successful read. On failure, attached_ stays false and the
  // earlier copies stay as they were.
  foundSlots_ = FindKeySlots(keyTable_, info_.KeySlots());
  slots_ = foundSlots_;
  if (store) {
    const devices::KeySlotMap chosen = store->Resolve(
        foundSlots_, info_.KeySlots(), kNoSlot, [](std::span<const uint8_t> m) { return devices::EveryKeyHasSlot(m, kNoSlot); });
    // The store's map replaces the found one only when its length matches slots_; otherwise the
    // map found in the table stays in use.
    if (chosen.size() == slots_.size()) std::copy(chosen.begin(), chosen.end(), slots_.begin());
  }
  attached_ = true;
  return true;
}

bool MouseMemory::ReadSettings(int* profileNumber) {
  t_.SetEffectHold(false);
  if (!Reachable()) return false;
  uint8_t profile = 0;
  if (ReadMemory(t_, &profile, 1, 0) != RESULT_OK) return false;
  SettingsBlock block{};
  // The profile byte read at address 0 picks the block; for example, profile 2 is read at 2 *
  // kProfileStride.
  if (ReadMemory(t_, block.data(), static_cast<uint32_t>(block.size()), profile * kProfileStride) != RESULT_OK)
    return false;
  settings_ = block;
  haveSettings_ = true;
  if (profileNumber) *profileNumber = profile;
  return true;
}

int MouseMemory::WriteSettings(const SettingsBlock& block, int profile) {
  // A negative profile is refused before any command is sent.
  if (profile < 0) return 0;
  const bool ok = Bracket([&] {
    return WriteMemory(t_, block.data(), static_cast<uint32_t>(block.size()),
                       static_cast<uint32_t>(profile) * kProfileStride);
  });
  if (ok) {
    settings_ = block;
    haveSettings_ = true;
  }
  return ok ? 1 : 0;
}

int MouseMemory::WriteKeyTable(std::span<const uint8_t> table) {
  if (!RefreshInfo()) return 0;
  const int slots = info_.KeySlots();
  // The table must hold at least three bytes per slot, as reported by the block just read again.
  if (slots > kMaxKeySlots || table.size() < static_cast<size_t>(3 * slots)) return 0;
  if (!t_.SetBlockSize(static_cast<uint32_t>(3 * slots))) return 0;
  const bool ok = Bracket([&] { return devlink::WriteKeyTable(t_, table.data(), 0); });
  if (ok) {
    // The copy is grown to kKeyTableCopySize if it is shorter, for example before the first
    // attach. Only the first 3 * slots bytes are replaced.
    if (keyTable_.size() < kKeyTableCopySize) keyTable_.resize(kKeyTableCopySize, 0);
    std::copy_n(table.begin(), 3 * slots, keyTable_.begin());
  }
  return ok ? 1 : 0;
}

int MouseMemory::WriteMacroImage(std::span<const uint8_t> image) {
  if (!RefreshInfo()) return -1;
  // An empty image returns 0 (success) without a command, but only after the information block was
  // read.
  if (image.empty()) return 0;
  if (image.size() > static_cast<size_t>(info_.MacroCapacity())) return -1;
  const bool ok =
      Bracket([&] { return devlink::WriteMacros(t_, image.data(), static_cast<uint32_t>(image.size())); });
  return ok ? 0 : -1;
}

int MouseMemory::WriteShootImage(std::span<const uint8_t> image) {
  // An empty image, or one with any events past the shooting memory, returns 0 before the mouse is
  // reached.
  if (image.empty() || ShootOverflowEvents(image.size()) > 0) return 0;
  const bool ok =
      Bracket([&] { return devlink::WriteShootData(t_, image.data(), static_cast<uint32_t>(image.size())); });
  return ok ? 1 : 0;
}

bool MouseMemory::ReadPower(uint8_t out[kPowerReadSize]) {
  if (!t_.IsOpen()) return false;
  uint8_t bytes[kPowerReadSize] = {};
  if (devlink::ReadPower(t_, bytes, kPowerReadSize, 0) != RESULT_OK) return false;
  // Byte 3 reports the link instead of the mouse's value: 1 on the receiver, 0 on the cable.
  bytes[3] = t_.IsWireless() ? 1 : 0;
  std::copy_n(bytes, kPowerReadSize, out);
  return true;
}

}  // namespace mouse
