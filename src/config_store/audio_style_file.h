#pragma once
// The audio-light styles handed to the audio-recorder companion, and the
// file "AudioFile.json" that keeps them:
//
//   { "Device": { "AudioLightInfo": {
//       "nAudioStyle": 0,                          the style in use
//       "nStyleName1": "...", ... "nStyleName4",    names (UTF-8)
//       "nStyleR0", "nStyleG0", "nStyleB0", ... "nStyleB3" } } }   levels of style digit + 1
//
// (Not the profile section of the same name.) A user copy lives in the user
// data folder, a default copy in the default data folder. The keeper holds the
// "Device" object of the user copy in memory (the style document) and the set
// last read or stored; the user copy is written only when asked.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <json/value.h>

namespace config_store {

inline constexpr int kAudioStyleCount = 4;
inline constexpr std::string_view kAudioStyleFileName = "AudioFile.json";

struct AudioStyleSet {
  // The style in use, 0-3. A file may hold another value; it is kept as read
  // (so the file keeps it) and CurrentLevels() then gives style 0's levels.
  uint8_t current = 0;
  std::array<std::string, kAudioStyleCount> names;                     // UTF-8
  std::array<std::array<uint8_t, 3>, kAudioStyleCount> levels{};       // red, green, blue per style

  // Levels of the style in use; style 0's when `current` is out of range.
  const std::array<uint8_t, 3>& CurrentLevels() const { return levels[current < kAudioStyleCount ? current : 0]; }
  bool operator==(const AudioStyleSet&) const = default;
};

// The set held by a style document ("Device"): style 0, empty names and all
// levels 0 when the document or its "AudioLightInfo" is null; otherwise each
// field from its member, integers narrowed to 8 bits, a missing member 0 or
// empty text.
AudioStyleSet AudioStylesFromDocument(const Json::Value& device);
// The "AudioLightInfo" object holding all seventeen members (style in use, four names, twelve levels).
Json::Value AudioStylesToInfo(const AudioStyleSet& set);

class AudioStyleKeeper {
 public:
  AudioStyleKeeper(std::filesystem::path userPath, std::filesystem::path defaultPath);
  // The user data folder's copy and the default data folder's copy.
  static AudioStyleKeeper Standard();

  // Start-up: the style document is the user copy's "Device"; when that is
  // null, the default copy's (the default copy is then written unchanged over
  // the user copy, unless it is missing too: then the user copy is left as
  // it is). Then Load().
  const AudioStyleSet& Start();
  // The set held by the style document; it also becomes Current().
  const AudioStyleSet& Load();
  // The set becomes Current() and replaces the document's "AudioLightInfo".
  void Store(const AudioStyleSet& set);
  // The user copy with its "Device" replaced by the style document (the
  // rest of the copy is kept). False when it could not be written.
  bool SaveFile() const;
  // The default copy replaces the user copy and becomes the style document;
  // then Load(). A missing default copy changes nothing (false).
  bool RestoreDefault();

  const AudioStyleSet& Current() const { return current_; }
  const Json::Value& Document() const { return document_; }
  const std::filesystem::path& UserPath() const { return userPath_; }
  const std::filesystem::path& DefaultPath() const { return defaultPath_; }

 private:
  std::filesystem::path userPath_;
  std::filesystem::path defaultPath_;
  Json::Value document_;
  AudioStyleSet current_;
};

}  // namespace config_store
