#pragma once
// The last complete key-slot map of a device, kept per device identity in the
// device's profile folder. A device finds which of its memory's key slots
// holds which key by looking for each key's factory function in its key
// table; once the user has remapped keys the table no longer shows every
// factory function, so the map found at the next attach would be incomplete
// and a key-table write would land on the wrong slots. The store keeps the
// map from the last attach at which it was complete and gives it back when
// the table alone cannot tell.
//
// File: <profile folder>/keyslots_<identity>.json, {"KeySlots":[s0, s1, ...]},
// the identity reduced to letters, digits, '-' and '_'. No Qt; the mouse and
// the keyboard use it (their maps differ in length and in the "no slot"
// marker, so both are parameters).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace devices {

using KeySlotMap = std::vector<uint8_t>;
// Whether a map holds every key the device must have.
using SlotMapCompleteFn = std::function<bool(std::span<const uint8_t>)>;

class SlotMapStore {
 public:
  SlotMapStore(std::filesystem::path profileFolder, std::string_view identity);

  // Where the map of this identity is kept.
  const std::filesystem::path& Path() const { return path_; }
  static std::filesystem::path PathFor(const std::filesystem::path& profileFolder, std::string_view identity);

  // The kept map when it has `keyCount` entries, each either below
  // `slotCount` or the `noSlot` marker; nothing when the file is missing,
  // unreadable or does not fit.
  std::optional<KeySlotMap> Load(size_t keyCount, int slotCount, uint8_t noSlot) const;
  // Writes the map (creating the folder). False when it could not.
  bool Save(std::span<const uint8_t> map) const;

  // The map to use after an attach read. A complete `found` map is used and
  // kept (written only when it differs from the kept one). Otherwise the kept
  // map is used when it fits and is itself complete; failing that, `found`.
  KeySlotMap Resolve(std::span<const uint8_t> found, int slotCount, uint8_t noSlot,
                     const SlotMapCompleteFn& complete) const;

 private:
  std::filesystem::path path_;
};

// Complete when no entry is the `noSlot` marker.
bool EveryKeyHasSlot(std::span<const uint8_t> map, uint8_t noSlot);

}  // namespace devices
