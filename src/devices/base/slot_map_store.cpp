/*
 * Persists a device's key-slot map as a JSON file named after its identity, and after each attach
 * chooses between the freshly found map and the stored one. Load checks the file strictly: its
 * length and every entry. Save rewrites it. Resolve combines both with a caller-supplied
 * completeness test and writes only a found map that passes that test.
 */
#include "devices/base/slot_map_store.h"

#include <json/json.h>

#include <algorithm>
#include <system_error>

#include "config_store/json_file_util.h"

namespace devices {

namespace {
constexpr const char* kSlotsKey = "KeySlots";
}

SlotMapStore::SlotMapStore(std::filesystem::path profileFolder, std::string_view identity)
    : path_(PathFor(profileFolder, identity)) {}

std::filesystem::path SlotMapStore::PathFor(const std::filesystem::path& profileFolder, std::string_view identity) {
  std::string name = "keyslots_";
  for (char c : identity) {
    // Any other character, such as '.', ':', a path separator or a non-ASCII byte, becomes '_', so
    // identity "1:2/a" gives "keyslots_1_2_a.json".
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_';
    name += plain ? c : '_';
  }
  return profileFolder / (name + ".json");
}

std::optional<KeySlotMap> SlotMapStore::Load(size_t keyCount, int slotCount, uint8_t noSlot) const {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path_, ec)) return std::nullopt;
  const Json::Value doc = config_store::JsonFileUtil().ParseJsonFile(path_);
  const Json::Value& slots = doc.isObject() ? doc[kSlotsKey] : Json::Value::nullSingleton();
  // The stored length must equal the current key count; a map saved for another number of keys is
  // rejected whole.
  if (!slots.isArray() || slots.size() != keyCount) return std::nullopt;
  KeySlotMap map(keyCount, noSlot);
  for (Json::ArrayIndex k = 0; k < slots.size(); ++k) {
    const Json::Value& v = slots[k];
    if (!v.isInt()) return std::nullopt;
    const int s = v.asInt();
    // The noSlot marker is accepted even when it is at or above slotCount; any other value must be
    // a valid slot index that fits in a byte.
    if (s != noSlot && (s < 0 || s >= slotCount || s > 255)) return std::nullopt;
    map[k] = static_cast<uint8_t>(s);
  }
  return map;
}

bool SlotMapStore::Save(std::span<const uint8_t> map) const {
  Json::Value doc(Json::objectValue);
  Json::Value slots(Json::arrayValue);
  for (uint8_t s : map) slots.append(Json::Value(static_cast<int>(s)));
  doc[kSlotsKey] = slots;
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  return config_store::JsonFileUtil().WriteJsonFile(doc, path_);
}

KeySlotMap SlotMapStore::Resolve(std::span<const uint8_t> found, int slotCount, uint8_t noSlot,
                                 const SlotMapCompleteFn& complete) const {
  const KeySlotMap foundMap(found.begin(), found.end());
  const std::optional<KeySlotMap> kept = Load(found.size(), slotCount, noSlot);
  // A complete found map always wins; comparing it with the kept one avoids a rewrite on every
  // attach when nothing changed.
  if (complete(found)) {
    if (kept != foundMap) Save(found);
    return foundMap;
  }
  // The kept map is used only if it also passes the completeness test; otherwise the incomplete
  // found map is returned without being stored.
  if (kept && complete(*kept)) return *kept;
  return foundMap;
}

bool EveryKeyHasSlot(std::span<const uint8_t> map, uint8_t noSlot) {
  return std::none_of(map.begin(), map.end(), [noSlot](uint8_t s) { return s == noSlot; });
}

}  // namespace devices
