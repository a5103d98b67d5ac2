#pragma once
// The macro library of a device: "macro.config" in the device's user data
// folder lists the macros by name and identifier,
//
//   { "MacroInfo": [ { "MacroName": "macro_1", "Guid": "2024_05_06_13_45_10_123" }, ... ] }
//
// and each macro's events are in "<Guid>.mac" beside it (macro_file.h). The
// position in "MacroInfo" is the macro number that key assignments of type
// 0x70 and 0x71 carry in param1, so deleting a macro renumbers those
// assignments in every profile of the device.
//
// Names are compared without regard to case over the whole text. An entry
// whose "Guid" is not a plain file name (a separator, "..", empty) keeps its
// place in the list, so the numbering stays right, but its file is never
// read, written, copied or deleted. Every file is replaced atomically.
// No Qt here; the macro editor builds on it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config_store/json_file_util.h"
#include "config_store/macro_file.h"
#include "config_store/profile_records.h"

namespace config_store {

class ProfileList;

inline constexpr int kMaxMacros = 50;
inline constexpr std::string_view kMacroLibraryFileName = "macro.config";
// Key assignment types that play a macro (param1 = macro number).
inline constexpr uint8_t kMacroAssignmentType = 0x70;
inline constexpr uint8_t kMacroAssignmentTypeAlt = 0x71;

struct MacroEntry {
  std::wstring name;
  std::string guid;

  bool operator==(const MacroEntry&) const = default;
};

// ---- Key assignments that refer to macros ----

// True when an entry of the list plays macro k.
bool UsesMacro(const std::vector<KeyAssignmentEntry>& keys, int k);
// After macro k is deleted: entries that played k return to their default
// function, entries that played a later macro move down by one. True when
// anything changed.
bool RenumberMacroAssignments(std::vector<KeyAssignmentEntry>& keys, int k);

class MacroLibrary {
 public:
  void SetFolder(const std::filesystem::path& folder) { folder_ = folder; }
  const std::filesystem::path& GetFolder() const { return folder_; }
  std::filesystem::path ConfigPath() const { return folder_ / std::string(kMacroLibraryFileName); }

  // Reads "macro.config"; a missing or damaged file is an empty library.
  // Entries with a name that is not text read with an empty name.
  void Load();
  const std::vector<MacroEntry>& Entries() const { return entries_; }
  int Count() const { return static_cast<int>(entries_.size()); }
  std::vector<std::wstring> Names() const;
  // Index of the entry with that name (any case), or -1.
  int Find(std::wstring_view name) const;

  // "<Guid>.mac" of entry index; nothing when there is no such entry or its
  // identifier is not a plain file name.
  std::optional<std::filesystem::path> MacroFilePath(int index) const;

  // Adds "macro_<n>" with the lowest n no entry uses and a new identifier;
  // no macro file yet. Index of the new entry, or -1 when the library holds
  // 50 macros or could not be written.
  int NewMacro();

  enum class RenameResult { kDone, kTaken, kBlank, kNoSuchMacro, kWriteFailed };
  // The name of every entry counts as taken, the renamed one's too.
  RenameResult Rename(int index, std::wstring_view name);

  struct ImportResult {
    enum Error { kOk, kEmptyPath, kFull, kUnreadable, kNotMacro, kWriteFailed } error = kOk;
    int index = -1;     // the new entry
    std::wstring name;  // its name
    bool ok() const { return error == kOk; }
  };
  // Adds the macro file at source as a new entry named after the file
  // ("m.mac" gives m, then m_1, m_1_2, ...) with a new identifier, and copies
  // the file byte for byte to "<Guid>.mac". Only a macro document (an object
  // with an "Events" array) is taken; otherwise nothing changes.
  ImportResult Import(const std::filesystem::path& source);

  // Copies entry index's macro file to target. False (target untouched) when
  // there is no such file or it could not be written.
  bool Export(int index, const std::filesystem::path& target) const;

  // The events of entry index, at most 4000; report says what was left out.
  std::vector<MacroEvent> LoadEvents(int index, MacroReadReport* report = nullptr) const;
  // Writes entry index's macro file: its current name and identifier, the
  // events (at most the first 4000) with delays as text, "Version" 64.
  bool SaveEvents(int index, const std::vector<MacroEvent>& events) const;

  struct DeleteResult {
    enum Error { kOk, kNoSuchMacro, kWriteFailed } error = kOk;
    std::vector<std::filesystem::path> changedProfiles;  // whose key assignments changed
    std::filesystem::path failedPath;                     // the file that could not be written
    bool ok() const { return error == kOk; }
  };
  // Deletes macro k as a whole: in every profile document of profilePaths
  // (element deviceIndex of "Device") the assignments are renumbered, the
  // entry leaves "macro.config", and its macro file is removed. All or
  // nothing: every changed document and the new library are first written
  // beside their files, and only when all of them were written do they
  // replace the old ones; a failure leaves every file as it was. Profile
  // documents that are missing or damaged are left alone.
  DeleteResult DeleteEverywhere(int k, const std::vector<std::filesystem::path>& profilePaths, int deviceIndex = 0);
  // The same over every profile of the device's profile list, the current
  // one included (the caller then reloads the current profile).
  DeleteResult DeleteEverywhere(int k, ProfileList& profiles, int deviceIndex = 0);

 private:
  Json::Value LibraryDocument() const;
  bool WriteLibrary(const std::vector<MacroEntry>& entries);
  std::string NewGuid() const;

  std::filesystem::path folder_;
  std::vector<MacroEntry> entries_;
  // The document as read, so that keys this program does not know survive
  // a rewrite.
  Json::Value document_;
  JsonFileUtil json_;
};

}  // namespace config_store
