#pragma once
// The profile list of one device and the operations on its profiles: add,
// copy, rename, delete, reset, import, export and select. The profile bar
// (CDeviceProfileUI) owns one and mirrors its names in a drop-down; the
// drop-down owns the selection and hands the selected index to every
// operation that works on the selected profile.
//
// "ProfileList.ini" in the device's user data folder is, despite its name, a
// JSON document:
//
//   "profilelist"   array, one object per profile in list order:
//       "profilename"      display name
//       "profileUUID"      identifier; the document is "<profileUUID>.Json"
//                          in the same folder
//       "profileislink"    always 0
//       "profilelinkmame"  always ""
//   "profileselect" index of the selected profile
//
// A profile identifier is a MakeTimestampName() made when the profile is
// created; it never changes, also not on rename. Profile documents carry the
// same "profilename" and "profileUUID" at their top level and every
// operation keeps the two in step with the list.
//
// The list file is read immediately before each change and written back
// whole. A profile added, removed or moved in the file while the program
// runs (by hand, or by another program) is kept: the names follow the file
// before the change is made (the owner of the drop-down brings it into step
// with GetNames() after every operation), and an index given to an
// operation, which means a profile as the names showed it, moves with that
// profile; the operation fails when the profile is no longer listed. Only
// when the file is missing or damaged does the list as last read or written
// stand in for it.
//
// Every operation that reports failure leaves the files as they were.
//
// Identifiers come from a file a user can edit, so one that is not a plain
// file name is never joined to the folder: such entries are dropped from the
// list when it is loaded and no operation reads, writes or deletes through
// one.
//
// Not thread-safe: one object belongs to the UI thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "config_store/json_file_util.h"
#include "platform/sys/device_type.h"

namespace config_store {

inline constexpr std::string_view kProfileListFileName = "ProfileList.ini";

// AddProfile stops at this many profiles; copy and import do not.
inline constexpr int kMaxAddedProfiles = 50;

// Device type whose reset keeps the custom equalisers (the headset).
inline constexpr int kHeadsetDeviceType = sys::DEVICE_HEADSET;

// Results of ProfileList::Rename, as the main window reads them.
enum RenameResult : int {
  kRenameFailed = -1,    // nothing selected, or the list could not be saved
  kRenameNameTaken = 0,  // another profile has that name (any letter case)
  kRenameDone = 1,
  kRenameBlankName = 2,
};

// True when the two names are the same apart from letter case.
bool SameProfileName(std::wstring_view a, std::wstring_view b);

// The naming rules. names: the profile names shown, in list order.
// Add: "profile1", "profile2", ... the first that no profile has.
std::wstring MakeAddedProfileName(const std::vector<std::wstring>& names);
// Copy: base + " copy", with " copy" appended again while taken.
std::wstring MakeCopiedProfileName(std::wstring_view base, const std::vector<std::wstring>& names);
// Import: title, with "(1)", "(2)", ... appended to the current name while
// taken ("x" -> "x(1)" -> "x(1)(2)").
std::wstring MakeImportedProfileName(std::wstring_view title, const std::vector<std::wstring>& names);

class ProfileList {
 public:
  ProfileList() = default;
  ProfileList(const ProfileList&) = delete;
  ProfileList& operator=(const ProfileList&) = delete;

  // folder: the device's user data folder. defaultProfilePath: the device's
  // default profile document, the start of every new or reset profile.
  void SetFolders(const std::filesystem::path& folder, const std::filesystem::path& defaultProfilePath);
  const std::filesystem::path& GetFolder() const { return folder_; }
  const std::filesystem::path& GetDefaultProfilePath() const { return defaultProfilePath_; }
  std::filesystem::path GetListPath() const;

  // Device type code (1 keyboard, 2 mouse, 3 mouse pad, 6 mouse receiver,
  // 7 headset, 9 keyboard receiver).
  void SetDeviceType(int type) { deviceType_ = type; }
  int GetDeviceType() const { return deviceType_; }

  // Reads the list and fills the names. On the first start (no list, or no
  // usable entry) writes a list with the one profile "profile1" and its
  // document, a copy of the default. Entries whose identifier is not a plain
  // file name are dropped, and a "profileselect" that is not the index of a
  // listed profile becomes 0; either repair is written back. Returns the
  // index to select (the list's "profileselect"), or -1 when no folder is
  // set or the first profile could not be written (nothing is listed then).
  int Load();

  // The profile names, in list order: what the drop-down shows.
  const std::vector<std::wstring>& GetNames() const { return names_; }
  int GetCount() const { return static_cast<int>(names_.size()); }

  // Makes profile index current and writes "profileselect". False (nothing
  // changed) for an index outside the names.
  bool Select(int index);
  // Identifier of the current profile; empty until Select.
  const std::string& GetCurrentProfileId() const { return currentId_; }
  // Its index in GetNames(), or -1 (none selected, or no longer listed).
  int GetCurrentIndex() const;
  // The current profile's document path; empty until Select.
  std::filesystem::path GetCurrentProfilePath() const;

  // Adds "profileN" (see MakeAddedProfileName) with a copy of the default
  // document and marks it selected in the file, so the next start selects it;
  // the current profile does not change. Returns the new index, or nothing
  // when kMaxAddedProfiles profiles exist or the list could not be saved.
  std::optional<int> Add();

  // Adds a copy of profile `selected` named "<name> copy". Returns the new
  // index, or nothing when `selected` is not a profile or nothing could be
  // saved.
  std::optional<int> Copy(int selected);

  // Adds the profile document at path under its file title (made unique),
  // always with a fresh identifier. Only a document that parses and carries
  // "profilename" and "profileUUID" is accepted. Returns the new index, or
  // nothing when the file is not a profile document or nothing could be
  // saved.
  std::optional<int> Import(const std::filesystem::path& path);

  // Writes the document of profile `selected` unchanged to path. False when
  // `selected` is not a profile, its document cannot be read (path is then
  // left alone) or path cannot be written.
  bool Export(int selected, const std::filesystem::path& path);

  // Removes profile `selected` from the list and deletes its document; the
  // last profile cannot be deleted. "profileselect" becomes selected - 1 (0
  // when the first was deleted). Returns that index, which the caller
  // selects, or nothing when nothing was deleted.
  std::optional<int> Delete(int selected);

  // Renames profile `selected`; see RenameResult. Its own name in another
  // letter case is allowed.
  RenameResult Rename(int selected, std::wstring_view name);

  // Overwrites the document of profile `selected` with the default, keeping
  // its name and identifier; a headset keeps its custom equaliser names and
  // values. The list does not change. False when `selected` is not a
  // profile, the default document cannot be read (the profile is then kept)
  // or the document could not be written.
  bool Reset(int selected);

  // Enumeration for callers that visit every profile document: reads the
  // list file and returns its number of profiles; GetProfilePathAt(i) is then
  // the document path of element i (empty for an index outside the list or
  // an identifier that is not a plain file name).
  int GetProfileCount();
  std::filesystem::path GetProfilePathAt(int index) const;

 private:
  // Document path of an identifier; nothing when it is not a plain file name.
  std::optional<std::filesystem::path> DocumentPath(std::string_view id) const;
  // The list to change, read from the file (see the top of this file); the
  // names follow it. index (may be null) is moved to its profile's place in
  // the list; false when that profile is no longer listed.
  bool ReadListForChange(Json::Value* list, int* index);
  bool WriteList(const Json::Value& list);
  // The identifier of element index of the list, checked.
  std::optional<std::string> IdAt(const Json::Value& list, int index) const;
  // Appends name with a new identifier whose document is `document`
  // (its "profilename" and "profileUUID" are set here). markSelected sets
  // "profileselect" to the new index.
  std::optional<int> Append(std::wstring name, Json::Value document, bool markSelected);
  bool IsIndex(int index) const { return index >= 0 && index < GetCount(); }

  std::filesystem::path folder_;
  std::filesystem::path defaultProfilePath_;
  int deviceType_ = 0;
  std::string currentId_;
  std::vector<std::wstring> names_;
  std::vector<std::string> ids_;  // beside names_
  // The list as last read or written for editing, and as last read for
  // enumeration.
  Json::Value editList_;
  Json::Value enumList_;
  JsonFileUtil json_;
};

}  // namespace config_store
