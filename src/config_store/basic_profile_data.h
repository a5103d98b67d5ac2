#pragma once
// The profile data object of a device: it keeps the device section of the
// current profile document in memory, hands sections out as plain records and
// writes them back. The mouse pad uses this class itself; the mouse, keyboard
// and headset use the subclasses that add their own sections.
//
// A profile document "<profileUUID>.Json" is an object with "Device" (array;
// element [device index] is the device section), "profilename" and
// "profileUUID". Default profile documents have the same layout and are only
// read.
//
// Calling order of the device objects: construct; SetDefaultProfilePath;
// SetDeviceIndex(0); whenever the current profile changes SetProfilePath,
// SetLightConfigPath, LoadProfile(profile path), the getters,
// LoadLightConfig(light configuration path) and GetLightEffectSteps; after
// edits the setters, then SaveProfile.
//
// Setters change only the in-memory section; nothing reaches the disk until a
// save. Getters fall back to zeros or empty lists when a section is missing
// (or has the wrong JSON type). Every getter and setter keeps a copy of what
// it returned or was given (the caches). Not thread-safe: one object belongs
// to one thread at a time.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "config_store/json_file_util.h"
#include "config_store/profile_records.h"

namespace config_store {

class CBasicProfiledata {
 public:
  // deviceFolder: the device's user data folder name (device_folders.h), in
  // which "<Guid>.light" files are looked up. lightRow: the device's
  // default-light row, the element of the light configuration's "LightInfo"
  // whose custom effects the device lists and plays.
  explicit CBasicProfiledata(std::string_view deviceFolder = {}, int lightRow = 0);
  virtual ~CBasicProfiledata() = default;

  CBasicProfiledata(const CBasicProfiledata&) = delete;
  CBasicProfiledata& operator=(const CBasicProfiledata&) = delete;

  // ---- Paths ----
  // An empty path is ignored.
  void SetProfilePath(const std::filesystem::path& path);
  const std::filesystem::path& GetProfilePath() const { return profilePath_; }
  void SetDefaultProfilePath(const std::filesystem::path& path);
  const std::filesystem::path& GetDefaultProfilePath() const { return defaultProfilePath_; }
  // Any value is accepted.
  void SetLightConfigPath(const std::filesystem::path& path) { lightConfigPath_ = path; }
  const std::filesystem::path& GetLightConfigPath() const { return lightConfigPath_; }

  void SetDeviceFolder(std::string_view folder) { deviceFolder_ = folder; }
  const std::string& GetDeviceFolder() const { return deviceFolder_; }
  void SetLightConfigRow(int row) { lightRow_ = row; }
  int GetLightConfigRow() const { return lightRow_; }

  // Element of "Device" that holds the section; 0 for every device. A
  // negative index is ignored.
  void SetDeviceIndex(int index);
  int GetDeviceIndex() const { return deviceIndex_; }

  // ---- Documents ----
  // Loads the device section of the document at path as the current section
  // and returns it (copy it to keep it). When the document has none (no
  // file, a malformed file, no "Device", no such element), the section is
  // taken from the default profile document, stored into the document and
  // the document is written back: the first load of a new profile creates
  // its file.
  const Json::Value& LoadProfile(const std::filesystem::path& path);
  // The same for the side section: another profile's section, loaded to edit
  // its key list without making it current.
  const Json::Value& LoadOtherProfile(const std::filesystem::path& path);

  // The in-memory sections (null until loaded).
  const Json::Value& GetDeviceSection() const { return section_; }
  const Json::Value& GetOtherSection() const { return otherSection_; }

  // Saves return false when the file could not be written; the file on disk
  // then keeps its previous contents.
  // SaveDeviceSection(current section, profile path); false without a path.
  virtual bool SaveProfile();
  // Reads the document at path, replaces its "Device" element [device index]
  // by section (creating the document when missing) and writes it back, so
  // "profilename", "profileUUID" and anything else in the file survive.
  virtual bool SaveDeviceSection(const Json::Value& section, const std::filesystem::path& path);
  // SaveDeviceSection(side section, path).
  virtual bool SaveOtherProfile(const std::filesystem::path& path);
  // Writes a whole document without merging.
  virtual bool WriteDocument(const Json::Value& document, const std::filesystem::path& path);

  // ---- "LightInfo", "AudioLightInfo", "LightList" ----
  LightSetting GetLightSection();
  // Replaces "LightInfo" as a whole.
  void SetLightSection(const LightSetting& light);
  AudioLightSetting GetAudioLightSection();
  // Replaces "AudioLightInfo" as a whole.
  void SetAudioLightSection(const AudioLightSetting& audio);
  // One record per element of "LightList" (read only; it comes from the
  // default profile).
  std::vector<LightSetting> GetLightList();

  // ---- Light configuration and custom effects ----
  // Reads the light configuration document ("vorne_light.config"), keeps it
  // and returns it (null when missing or malformed).
  const Json::Value& LoadLightConfig(const std::filesystem::path& path);
  const Json::Value& GetLightConfig() const { return lightConfig_; }
  // The steps of the selected custom effect: light configuration
  // "LightInfo"[light row][selectItem of the last LightSetting]."Guid" names
  // the file "<Guid>.light" in the device's user data folder, whose
  // "LEDEffectList" gives the steps. Empty when the configuration is not
  // loaded, the entry or file is missing, or the Guid is not a plain file
  // name (a Guid like "../x" could reach outside the folder, and is refused).
  std::vector<LightEffectStep> GetLightEffectSteps();

  // ---- "KeyList" ----
  // Entry i: key index i with the bytes of "Assignment" and of
  // "DefaultAssignment".
  std::vector<KeyAssignmentEntry> GetKeyList();
  // Writes "Assignment" of element i from the current half of entry i;
  // "DefaultAssignment" and key indexes are left alone.
  void SetKeyList(const std::vector<KeyAssignmentEntry>& keys);
  // The same on the side section.
  std::vector<KeyAssignmentEntry> GetOtherKeyList();
  void SetOtherKeyList(const std::vector<KeyAssignmentEntry>& keys);

  // ---- Caches (the last values returned or given) ----
  const LightSetting& CachedLightSetting() const { return cachedLight_; }
  const AudioLightSetting& CachedAudioLightSetting() const { return cachedAudioLight_; }
  const std::vector<LightSetting>& CachedLightList() const { return cachedLightList_; }
  const std::vector<LightEffectStep>& CachedLightEffectSteps() const { return cachedSteps_; }
  const std::vector<KeyAssignmentEntry>& CachedKeyList() const { return cachedKeys_; }
  const std::vector<KeyAssignmentEntry>& CachedOtherKeyList() const { return cachedOtherKeys_; }

 protected:
  // The current section, turned into an object when it is not one (setters
  // write through this).
  Json::Value& WritableSection();

  JsonFileUtil json_;
  Json::Value section_;

 private:
  Json::Value LoadSectionWithDefault(const std::filesystem::path& path);
  static std::vector<KeyAssignmentEntry> ReadKeyList(const Json::Value& section);
  static void WriteKeyList(Json::Value& section, const std::vector<KeyAssignmentEntry>& keys);

  std::filesystem::path profilePath_;
  std::filesystem::path defaultProfilePath_;
  std::filesystem::path lightConfigPath_;
  std::string deviceFolder_;
  int lightRow_ = 0;
  int deviceIndex_ = 0;

  Json::Value otherSection_;
  Json::Value lightConfig_;

  LightSetting cachedLight_;
  AudioLightSetting cachedAudioLight_;
  std::vector<LightSetting> cachedLightList_;
  std::vector<LightEffectStep> cachedSteps_;
  std::vector<KeyAssignmentEntry> cachedKeys_;
  std::vector<KeyAssignmentEntry> cachedOtherKeys_;
};

}  // namespace config_store
