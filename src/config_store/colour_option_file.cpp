/*
 * Reads and writes the colour picker's settings file, a JSON document whose one root object holds
 * preset colours, a palette index, collected colour slots and a collected slot index.
 * ReadForWindow loads the user copy. When that fails it falls back to the default copy and writes
 * the default over the user copy. Each Save method re-reads the user copy, changes only its own
 * members and writes the whole document back, so the other part survives. The static readers take
 * a document from ReadForWindow and go through JsonMember and JsonElement, which give null for
 * missing members and create nothing.
 */
#include "config_store/colour_option_file.h"

#include "config_store/device_folders.h"
#include "config_store/json_file_util.h"
#include "config_store/json_value_access.h"
#include "config_store/text_util.h"
#include "platform/sys/paths.h"

namespace config_store {
namespace {

constexpr const char* kRoot = "coloroptioninfo";
constexpr const char* kPresets = "palletDialogcoloroption";
constexpr const char* kPaletteIndex = "palletDialogcoloroption_selectitem";
constexpr const char* kCollected = "palletDialogcollectcoloroption";
constexpr const char* kCollectedSlot = "palletDialogcollectcoloroption_selectitem";
constexpr const char* kColour = "color";
constexpr const char* kUserData = "UserData";

// Gives the value of one hexadecimal digit of either case, or -1 for any other character; -1 ends
// ParseColourText's digit loop.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

ColourOptionFile::ColourOptionFile(std::filesystem::path userPath, std::filesystem::path defaultPath)
    : userPath_(std::move(userPath)), defaultPath_(std::move(defaultPath)) {}

ColourOptionFile ColourOptionFile::Standard() {
  const std::string name(kColourOptionFileName);
  return ColourOptionFile(sys::UserDataDir() / name, DefaultDataFolder() / name);
}

Json::Value ColourOptionFile::ReadForWindow() const {
  JsonFileUtil json;
  Json::Value doc = json.ParseJsonFile(userPath_);
  // A null result covers a user copy that is missing, empty or malformed, and also one whose whole
  // JSON text is null.
  if (!doc.isNull()) return doc;
  Json::Value defaults = json.ParseJsonFile(defaultPath_);
  // Without a default copy there is nothing better to write: the user copy
  // (perhaps only unreadable to this version) stays as it is.
  if (defaults.isNull()) return defaults;
  // The damaged copy is moved before the write so that the write cannot destroy it; a missing or
  // empty user copy is not moved and is simply created or overwritten.
  json.SetAsideDamagedFile(userPath_);
  json.WriteJsonFile(defaults, userPath_);
  return defaults;
}

bool ColourOptionFile::SavePresets(const PresetColours& colours, int paletteIndex) const {
  JsonFileUtil json;
  // Starting from the current user copy keeps the collected slots; a missing or unreadable copy
  // gives null, which EnsureMember turns into a fresh object.
  Json::Value doc = json.ParseJsonFile(userPath_);
  Json::Value& root = EnsureMember(doc, kRoot);
  Json::Value& presets = EnsureMember(root, kPresets);
  for (int i = 0; i < kColourOptionCount; ++i) {
    // An empty entry leaves the stored element as it is; writing element i first pads a shorter
    // array with nulls up to i.
    if (!colours[i]) continue;
    // Stored as text, which ParseColourText reads back as a number.
    EnsureMember(EnsureElement(presets, i), kColour) = FormatHex8(*colours[i]);
  }
  EnsureMember(root, kPaletteIndex) = paletteIndex;
  return json.WriteJsonFile(doc, userPath_);
}

bool ColourOptionFile::SaveCollected(const CollectedColours& collected, int collectedSlot) const {
  JsonFileUtil json;
  Json::Value doc = json.ParseJsonFile(userPath_);
  Json::Value& root = EnsureMember(doc, kRoot);
  Json::Value& slots = EnsureMember(root, kCollected);
  for (int i = 0; i < kColourOptionCount; ++i) {
    if (!collected[i]) continue;
    Json::Value& slot = EnsureElement(slots, i);
    // Both members are overwritten, so the slot's UserData follows the window's value rather than
    // the file's.
    EnsureMember(slot, kColour) = FormatHex8(collected[i]->colour);
    EnsureMember(slot, kUserData) = collected[i]->userData;
  }
  EnsureMember(root, kCollectedSlot) = collectedSlot;
  return json.WriteJsonFile(doc, userPath_);
}

std::optional<int> ColourOptionFile::StoredPaletteIndex(const Json::Value& doc) {
  const Json::Value& v = JsonMember(JsonMember(doc, kRoot), kPaletteIndex);
  // A missing root, a missing member or a non-object along the path gives null; a non-numeric
  // value such as a string reads as 0 through JsonInt.
  if (v.isNull()) return std::nullopt;
  return static_cast<int>(JsonInt(v));
}

bool ColourOptionFile::HasStoredCollectedSlot(const Json::Value& doc) {
  // Only presence is checked; the stored value itself is not examined.
  return !JsonMember(JsonMember(doc, kRoot), kCollectedSlot).isNull();
}

std::optional<CollectedColour> ColourOptionFile::StoredCollected(const Json::Value& doc, int i) {
  // A negative index would wrap to a huge ArrayIndex in the cast, so it is refused first.
  if (i < 0) return std::nullopt;
  const Json::Value& slot = JsonElement(JsonMember(JsonMember(doc, kRoot), kCollected), static_cast<Json::ArrayIndex>(i));
  const Json::Value& colour = JsonMember(slot, kColour);
  // A slot without "color" counts as empty even if it has UserData; colour text that does not
  // parse still gives a value, 0.
  if (colour.isNull()) return std::nullopt;
  return CollectedColour{ParseColourText(JsonText(colour)), JsonText(JsonMember(slot, kUserData))};
}

uint32_t ColourOptionFile::ParseColourText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // "0x" is skipped only when a hex digit follows it, so "0x" alone reads the leading 0, stops at
  // x and gives 0.
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && i + 2 < text.size() &&
      HexDigit(text[i + 2]) >= 0) {
    i += 2;
  }
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int d = HexDigit(text[i]);
    if (d < 0) break;
    value = value * 16 + static_cast<uint64_t>(d);
    // The cap is checked after every digit, so the 64-bit accumulator cannot overflow; for
    // example, the nine digits "1FFFFFFFF" go past 0xFFFFFFFF and return the cap at once.
    if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace config_store
