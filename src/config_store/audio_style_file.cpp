/*
 * Converts the audio-light styles between an AudioStyleSet and the "AudioLightInfo" object of a
 * style document, and implements the keeper around that document. Start reads the user copy and
 * falls back to the default copy. Load turns the in-memory document into the current set, and
 * Store writes a set back into memory only. SaveFile merges the document into the user copy on
 * disk, and RestoreDefault overwrites the user copy with the default one.
 */
#include "config_store/audio_style_file.h"

#include "config_store/device_folders.h"
#include "config_store/json_file_util.h"
#include "config_store/json_value_access.h"
#include "platform/sys/paths.h"

namespace config_store {
namespace {

constexpr const char* kDevice = "Device";
constexpr const char* kInfo = "AudioLightInfo";
constexpr const char* kCurrent = "nAudioStyle";
// Channel letters in level order, so levels[k][0], [1] and [2] map to R, G and B.
constexpr const char kChannels[3] = {'R', 'G', 'B'};

// Names are numbered from 1 and levels from 0: style 0 uses "nStyleName1" but "nStyleR0",
// "nStyleG0" and "nStyleB0".
std::string NameKey(int style) { return "nStyleName" + std::to_string(style + 1); }
std::string LevelKey(char channel, int style) { return std::string("nStyle") + channel + std::to_string(style); }

}  // namespace

AudioStyleSet AudioStylesFromDocument(const Json::Value& device) {
  AudioStyleSet set;
  const Json::Value& info = JsonMember(device, kInfo);
  if (info.isNull()) return set;
  set.current = JsonU8(JsonMember(info, kCurrent));
  for (int k = 0; k < kAudioStyleCount; ++k) {
    set.names[k] = JsonText(JsonMember(info, NameKey(k).c_str()));
    for (int c = 0; c < 3; ++c) set.levels[k][c] = JsonU8(JsonMember(info, LevelKey(kChannels[c], k).c_str()));
  }
  return set;
}

Json::Value AudioStylesToInfo(const AudioStyleSet& set) {
  Json::Value info(Json::objectValue);
  // The stored value is written back as it is, even when it is out of range, so a file's value
  // survives a load and save.
  info[kCurrent] = set.current;
  for (int k = 0; k < kAudioStyleCount; ++k) info[NameKey(k)] = set.names[k];
  for (int k = 0; k < kAudioStyleCount; ++k) {
    for (int c = 0; c < 3; ++c) info[LevelKey(kChannels[c], k)] = set.levels[k][c];
  }
  return info;
}

AudioStyleKeeper::AudioStyleKeeper(std::filesystem::path userPath, std::filesystem::path defaultPath)
    : userPath_(std::move(userPath)), defaultPath_(std::move(defaultPath)) {}

AudioStyleKeeper AudioStyleKeeper::Standard() {
  const std::string name(kAudioStyleFileName);
  return AudioStyleKeeper(sys::UserDataDir() / name, DefaultDataFolder() / name);
}

const AudioStyleSet& AudioStyleKeeper::Start() {
  JsonFileUtil json;
  // Only the "Device" object of the user copy is kept in memory; the rest of the file is read
  // again when it is saved.
  document_ = JsonMember(json.ParseJsonFile(userPath_), kDevice);
  if (document_.isNull()) {
    const Json::Value defaults = json.ParseJsonFile(defaultPath_);
    if (!defaults.isNull()) {
      // The unreadable user copy is set aside before the default copy is written to its path.
      json.SetAsideDamagedFile(userPath_);
      json.WriteJsonFile(defaults, userPath_);
    }
    document_ = JsonMember(defaults, kDevice);
  }
  return Load();
}

const AudioStyleSet& AudioStyleKeeper::Load() {
  current_ = AudioStylesFromDocument(document_);
  return current_;
}

void AudioStyleKeeper::Store(const AudioStyleSet& set) {
  current_ = set;
  // Only "AudioLightInfo" is replaced and other members of the document stay; nothing reaches the
  // disk until SaveFile.
  EnsureMember(document_, kInfo) = AudioStylesToInfo(set);
}

bool AudioStyleKeeper::SaveFile() const {
  JsonFileUtil json;
  // The user copy is read again so that its members outside "Device" are kept in the written file.
  Json::Value file = json.ParseJsonFile(userPath_);
  EnsureMember(file, kDevice) = document_;
  return json.WriteJsonFile(file, userPath_);
}

bool AudioStyleKeeper::RestoreDefault() {
  JsonFileUtil json;
  const Json::Value defaults = json.ParseJsonFile(defaultPath_);
  if (defaults.isNull()) return false;
  // The default copy is written whole, so any other members the user copy held are dropped.
  json.WriteJsonFile(defaults, userPath_);
  document_ = JsonMember(defaults, kDevice);
  Load();
  return true;
}

}  // namespace config_store
