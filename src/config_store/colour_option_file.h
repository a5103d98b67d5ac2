#pragma once
// The colour picker's file "color_option_info.config": the twenty preset
// colours it last showed, the preset chosen last, and twenty slots of
// colours the user collected. A user copy lives in the user data folder; a
// default copy ships in the default data folder and replaces a user copy
// that is missing or unreadable.
//
//   "coloroptioninfo": {
//     "palletDialogcoloroption": [ {"color": "FFFF0000"}, ... ],            20 presets
//     "palletDialogcoloroption_selectitem": 4,
//     "palletDialogcollectcoloroption": [ {"color": "FF00FF00", "UserData": "1"}, ... ],
//     "palletDialogcollectcoloroption_selectitem": 0 }
//
// Colours are eight upper-case hexadecimal digits (ARGB) and are read back as
// a base-16 number. A slot whose "UserData" is "1" holds a collected colour.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <json/value.h>

namespace config_store {

inline constexpr int kColourOptionCount = 20;
inline constexpr std::string_view kColourOptionFileName = "color_option_info.config";
// "UserData" of a slot that holds a collected colour.
inline constexpr std::string_view kCollectedMark = "1";

struct CollectedColour {
  uint32_t colour = 0;
  std::string userData;
};

// One entry per option; empty where the window has no such option (that
// element of the file is then left as it was).
using PresetColours = std::array<std::optional<uint32_t>, kColourOptionCount>;
using CollectedColours = std::array<std::optional<CollectedColour>, kColourOptionCount>;

class ColourOptionFile {
 public:
  ColourOptionFile(std::filesystem::path userPath, std::filesystem::path defaultPath);
  // The user data folder's copy and the default data folder's copy.
  static ColourOptionFile Standard();

  const std::filesystem::path& UserPath() const { return userPath_; }
  const std::filesystem::path& DefaultPath() const { return defaultPath_; }

  // What the window reads when it opens: the user copy; when that reads as
  // null, the default copy, which is also written unchanged over the user
  // copy. A user copy that holds unreadable text is set aside first. When the
  // default copy is missing as well the user copy is not touched and the
  // result is null.
  Json::Value ReadForWindow() const;

  // Read, change one part, write back. False when the file could not be written.
  bool SavePresets(const PresetColours& colours, int paletteIndex) const;
  bool SaveCollected(const CollectedColours& collected, int collectedSlot) const;

  // Readers of a document ReadForWindow returned.
  static std::optional<int> StoredPaletteIndex(const Json::Value& doc);
  static bool HasStoredCollectedSlot(const Json::Value& doc);
  // Slot i when it has a stored "color".
  static std::optional<CollectedColour> StoredCollected(const Json::Value& doc, int i);

  // A stored colour text read as a base-16 number: leading blanks and an
  // optional "0x" are accepted, reading stops at the first other character,
  // text without a hexadecimal digit reads as 0 and a value too large for 32
  // bits reads as 0xFFFFFFFF.
  static uint32_t ParseColourText(std::string_view text);

 private:
  std::filesystem::path userPath_;
  std::filesystem::path defaultPath_;
};

}  // namespace config_store
