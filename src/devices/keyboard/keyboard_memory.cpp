/*
 * Runs each keyboard exchange over the shared transport. Every write goes through Bracket, which
 * wraps one command between CMD_CONFIG_BEGIN and CMD_CONFIG_END, while AttachRead opens its own
 * bracket around the information, key table and key index reads. AttachRead stores the slot count,
 * the table copies and the found slot map; the key-table and colour-table calls check attached_
 * and slotCount_, so they do nothing until an attach has succeeded. Each method has its own return
 * convention: bool, 1/0, 0/-1, or the transport's result code passed through.
 */
#include "devices/keyboard/keyboard_memory.h"

#include <algorithm>

namespace keyboard {

using namespace devlink;

// Nothing is sent when the transport is closed, and false is returned when the begin command
// fails. Once begin succeeded the end command is always sent, and the result is true only when
// both the write and the end succeeded.
template <typename Write>
bool KeyboardMemory::Bracket(Write write) {
  if (!t_.IsOpen()) return false;
  if (ConfigBegin(t_) != RESULT_OK) return false;
  const bool ok = write() == RESULT_OK;
  // The keyboard leaves its configuration state even after a failed write.
  const bool ended = ConfigEnd(t_) == RESULT_OK;
  return ok && ended;
}

KeyboardMemory::AttachResult KeyboardMemory::AttachRead(std::span<const KeyCode, kLayoutSize> codes) {
  if (!t_.IsOpen()) return AttachResult::kClosed;
  if (ConfigBegin(t_) != RESULT_OK) return AttachResult::kFailed;
  uint8_t info[kInfoBlockSize] = {};
  if (ReadInfo(t_, info) != RESULT_OK) {
    ConfigEnd(t_);
    return AttachResult::kFailed;
  }
  // S, the key slot count, is one byte of the information block. A value of 171 or more makes 3 x
  // S exceed 512 and is refused.
  const int slots = info[kInfoKeySlots];
  if (3 * slots > static_cast<int>(kMaxKeyTableBytes)) {
    // The bracket is closed before returning. The information block and slot count are still kept,
    // so MacroCapacity and SlotCount describe this keyboard. attached_ is false, so no key or
    // colour table is written.
    ConfigEnd(t_);
    std::copy_n(info, kInfoBlockSize, info_.begin());
    slotCount_ = slots;
    attached_ = false;
    return AttachResult::kTableTooLarge;
  }
  std::vector<uint8_t> table(static_cast<size_t>(3 * slots), 0);
  std::vector<uint8_t> index(static_cast<size_t>(slots), 0);
  // The transport's block size is set to 3 x S before the reads. With S = 0 both reads are skipped
  // and empty copies are kept.
  bool ok = t_.SetBlockSize(static_cast<uint32_t>(3 * slots));
  ok = ok && (slots == 0 || ReadKeyTable(t_, table.data()) == RESULT_OK);
  ok = ok && (slots == 0 || ReadKeyIndex(t_, index.data()) == RESULT_OK);
  // The end command is sent even when a read failed. The member copies are replaced only after
  // everything succeeded, so a failed attach keeps the previous copies and the previous attached_
  // value.
  const bool ended = ConfigEnd(t_) == RESULT_OK;
  if (!ok || !ended) return AttachResult::kFailed;
  std::copy_n(info, kInfoBlockSize, info_.begin());
  slotCount_ = slots;
  keyTable_ = std::move(table);
  keyIndex_ = std::move(index);
  foundSlots_ = FindSlots(keyTable_, slotCount_, codes);
  attached_ = true;
  return AttachResult::kDone;
}

bool KeyboardMemory::ReadActiveBlock(SettingsBlock* block, int* profile) {
  if (!t_.IsOpen()) return false;
  uint8_t p = 0;
  // Byte 0 of the memory holds the active profile number P, and its block is read from 28 x P; for
  // example, P = 2 reads bytes 56..83. Neither read is wrapped in a configuration bracket.
  if (ReadMemory(t_, &p, 1, 0) != RESULT_OK) return false;
  SettingsBlock b{};
  if (ReadMemory(t_, b.data(), static_cast<uint32_t>(b.size()), static_cast<uint32_t>(p) * kBlockSize) != RESULT_OK)
    return false;
  *block = b;
  if (profile) *profile = p;
  return true;
}

int KeyboardMemory::WriteSettings(const SettingsBlock& block, int profile) {
  // A negative profile sends nothing and reports 0.
  if (profile < 0) return 0;
  const bool ok = Bracket([&] {
    return WriteMemory(t_, block.data(), static_cast<uint32_t>(block.size()),
                       static_cast<uint32_t>(profile) * kBlockSize);
  });
  return ok ? 1 : 0;
}

int KeyboardMemory::WriteKeyTable(std::span<const uint8_t> table) {
  if (!t_.IsOpen() || !attached_) return 0;
  uint8_t info[kInfoBlockSize] = {};
  // The information block is read again. If the keyboard now reports a different slot count than
  // at attach, nothing is written. The table must be exactly 3 x S bytes.
  if (ReadInfo(t_, info) != RESULT_OK) return 0;
  const int slots = info[kInfoKeySlots];
  if (slots != slotCount_ || table.size() != static_cast<size_t>(3 * slots)) return 0;
  if (!t_.SetBlockSize(static_cast<uint32_t>(3 * slots))) return 0;
  const bool ok = Bracket([&] { return devlink::WriteKeyTable(t_, table.data(), 0); });
  // The kept copy follows a successful write, so the next BuildKeyTable starts from what the
  // keyboard now holds.
  if (ok) keyTable_.assign(table.begin(), table.end());
  return ok ? 1 : 0;
}

int KeyboardMemory::WriteMacroImage(std::span<const uint8_t> image) {
  if (!t_.IsOpen()) return -1;
  const bool ok = Bracket([&] { return WriteMacros(t_, image.data(), static_cast<uint32_t>(image.size())); });
  return ok ? 0 : -1;
}

bool KeyboardMemory::ReadColourTable(int group, std::vector<uint8_t>* out) {
  // The group must lie in 0..127 (GroupWritable with kMaxCustomGroup + 1 groups offered), the
  // range whose bank address fits 16 bits.
  if (!t_.IsOpen() || !attached_ || !GroupWritable(group, kMaxCustomGroup + 1)) return false;
  std::vector<uint8_t> table(static_cast<size_t>(3 * slotCount_), 0);
  // With S = 0 the table is empty. Nothing is read, and the empty table is returned as success.
  if (!table.empty() && ReadColorTable(t_, table.data(), static_cast<uint32_t>(table.size()),
                                       static_cast<uint32_t>(group), kColorBankSize) != RESULT_OK)
    return false;
  *out = std::move(table);
  return true;
}

int KeyboardMemory::WriteColourTable(int group, std::span<const uint8_t> table) {
  if (!t_.IsOpen() || !attached_ || !GroupWritable(group, kMaxCustomGroup + 1)) return RESULT_NOT_DONE;
  if (table.size() != static_cast<size_t>(3 * slotCount_)) return RESULT_NOT_DONE;
  return WriteColorTable(t_, table.data(), static_cast<uint32_t>(table.size()), static_cast<uint32_t>(group),
                         kColorBankSize);
}

int KeyboardMemory::Stream(std::span<const uint8_t> frame) {
  if (!t_.IsOpen()) return RESULT_NOT_DONE;
  return StreamLight(t_, frame.data(), static_cast<uint32_t>(frame.size()));
}

bool KeyboardMemory::ReadPower(uint8_t out[kPowerReadSize]) {
  // The read runs only when CheckLink holds: the transport is open and wireless, and the link
  // status answers.
  if (!CheckLink()) return false;
  uint8_t bytes[kPowerReadSize] = {};
  if (devlink::ReadPower(t_, bytes, kPowerReadSize, 0) != RESULT_OK) return false;
  // Byte 3 of the reply is overwritten with the transport's wireless flag before the bytes are
  // copied out.
  bytes[3] = t_.IsWireless() ? 1 : 0;
  std::copy_n(bytes, kPowerReadSize, out);
  return true;
}

bool KeyboardMemory::CheckLink() { return t_.IsOpen() && t_.IsWireless() && LinkStatus(t_); }

}  // namespace keyboard
