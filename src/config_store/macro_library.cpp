/*
 * Keeps the macro list of a library document's "MacroInfo" array as entries (a name and a guid
 * naming "<guid>.mac" in folder_); key assignments refer to a macro by its position in this list.
 * Load fills entries_ and document_; each change builds a new entry list and passes it to
 * WriteLibrary, which adopts it only when the document was written. Import writes the macro file
 * before the library. DeleteEverywhere renumbers macro assignments in profile files, replaces
 * those files and the library together through ReplaceTogether, and removes the macro file last.
 */
#include "config_store/macro_library.h"

#include <unistd.h>

#include <cwchar>
#include <system_error>

#include "config_store/basic_profile_data.h"
#include "config_store/json_value_access.h"
#include "config_store/profile_list.h"
#include "config_store/text_util.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/paths.h"

namespace fs = std::filesystem;

namespace config_store {
namespace {

constexpr const char* kInfoKey = "MacroInfo";
constexpr const char* kNameKey = "MacroName";
constexpr const char* kGuidKey = "Guid";

// A macro file of 4000 events is some 400 KB; a file far beyond that is no
// macro and is not read into memory.
constexpr std::uintmax_t kMaxMacroFileSize = 16 * 1024 * 1024;

bool IsMacroAssignment(const KeyAssignment& a) {
  return a.type == kMacroAssignmentType || a.type == kMacroAssignmentTypeAlt;
}

// One file of a group replaced together: the new bytes, and the old ones to
// put back should a later step fail.
struct PendingFile {
  // Target file to replace.
  fs::path path;
  // Complete new content of the target.
  std::string text;
  // Staging path, set by ReplaceTogether.
  fs::path staged;
  std::optional<std::string> old;  // nothing: the file did not exist
  // Set once the rename onto the target succeeded; only such files are put back.
  bool committed = false;
};

// Writes every file beside its target first; only when all are written do
// they replace their targets. A failure in the first step removes the staged
// files and changes nothing; a failure in the second (a rename refused in a
// folder that was writable a moment ago) puts back what was already
// replaced. Returns the path that failed, or empty.
fs::path ReplaceTogether(std::vector<PendingFile>& files) {
  // The process id keeps the staging files of two running processes apart:
  // "<target>.pending-<pid>".
  const std::string tag = ".pending-" + std::to_string(::getpid());
  fs::path failed;
  for (PendingFile& f : files) {
    f.staged = f.path;
    f.staged += tag;
    // The old content is taken before anything is written, so it can be restored after a later
    // rename fails.
    f.old = sys::ReadWholeFile(f.path);
    if (!sys::WriteFileAtomic(f.staged, f.text)) {
      failed = f.path;
      break;
    }
  }
  if (failed.empty()) {
    for (PendingFile& f : files) {
      std::error_code ec;
      // Renames run only after every staging write succeeded; the first refusal stops the loop.
      fs::rename(f.staged, f.path, ec);
      if (ec) {
        failed = f.path;
        break;
      }
      f.committed = true;
    }
  }
  if (!failed.empty()) {
    for (PendingFile& f : files) {
      std::error_code ec;
      // Every staging file is removed, also ones never written; the error code swallows a missing
      // file.
      fs::remove(f.staged, ec);
      if (!f.committed) continue;
      // A replaced file gets its old bytes back, and a file that did not exist before is removed
      // again.
      if (f.old) sys::WriteFileAtomic(f.path, *f.old);
      else fs::remove(f.path, ec);
    }
  }
  return failed;
}

std::optional<std::string> ReadSmallFile(const fs::path& path) {
  std::error_code ec;
  // Directories and missing paths give nothing, as do files above 16 MiB.
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > kMaxMacroFileSize) return std::nullopt;
  return sys::ReadWholeFile(path);
}

}  // namespace

bool UsesMacro(const std::vector<KeyAssignmentEntry>& keys, int k) {
  for (const KeyAssignmentEntry& e : keys) {
    // Only the current assignment is checked, not the default.
    if (IsMacroAssignment(e.current) && e.current.param1 == k) return true;
  }
  return false;
}

bool RenumberMacroAssignments(std::vector<KeyAssignmentEntry>& keys, int k) {
  bool changed = false;
  for (KeyAssignmentEntry& e : keys) {
    if (!IsMacroAssignment(e.current)) continue;
    // The deleted macro's keys fall back to their default assignment, keeping their key index;
    // later macros move down one: with k 2, param1 3 becomes 2 and 1 stays.
    if (e.current.param1 == k) {
      const uint16_t keyIndex = e.current.keyIndex;
      e.current = e.byDefault;
      e.current.keyIndex = keyIndex;
      changed = true;
    } else if (e.current.param1 > k) {
      --e.current.param1;
      changed = true;
    }
  }
  // False means nothing refers to k or later, so the caller can leave the profile unwritten.
  return changed;
}

void MacroLibrary::Load() {
  entries_.clear();
  document_ = json_.ParseJsonFile(ConfigPath());
  // A document that did not parse leaves entries_ empty.
  if (document_.isNull()) json_.SetAsideDamagedFile(ConfigPath());
  const Json::Value& info = JsonMember(document_, kInfoKey);
  for (Json::ArrayIndex i = 0; i < JsonArraySize(info); ++i) {
    MacroEntry e;
    e.name = Utf8ToWide(JsonText(JsonMember(info[i], kNameKey)));
    e.guid = JsonText(JsonMember(info[i], kGuidKey));
    // Such an entry is still kept so that positions keep matching the assignments; MacroFilePath
    // refuses it.
    if (!e.guid.empty() && !sys::IsPlainFileName(e.guid)) {
      sys::DebugOutF("macro library: entry %u names the file \"%s\", which is not a plain file name; it is not used",
                     i, e.guid.c_str());
    }
    entries_.push_back(std::move(e));
  }
}

std::vector<std::wstring> MacroLibrary::Names() const {
  std::vector<std::wstring> names;
  for (const MacroEntry& e : entries_) names.push_back(e.name);
  return names;
}

int MacroLibrary::Find(std::wstring_view name) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    // First match by SameProfileName, so the result is the lowest index.
    if (SameProfileName(entries_[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

std::optional<fs::path> MacroLibrary::MacroFilePath(int index) const {
  if (folder_.empty() || index < 0 || index >= Count()) return std::nullopt;
  const std::string& guid = entries_[static_cast<size_t>(index)].guid;
  // A guid that is not a plain file name gives no path, so no entry can reach outside folder_.
  if (!sys::IsPlainFileName(guid)) return std::nullopt;
  return folder_ / (guid + std::string(kMacroFileExtension));
}

Json::Value MacroLibrary::LibraryDocument() const {
  // Keys of the document and of each entry that this program does not know
  // are kept; entries are rewritten from the list.
  Json::Value doc = document_.isObject() ? document_ : Json::Value(Json::objectValue);
  const Json::Value oldInfo = JsonMember(document_, kInfoKey);
  Json::Value info(Json::arrayValue);
  for (size_t i = 0; i < entries_.size(); ++i) {
    // Unknown keys are matched by position: entry i keeps the extra keys of the old element i.
    Json::Value e = JsonElement(oldInfo, static_cast<Json::ArrayIndex>(i));
    if (!e.isObject()) e = Json::Value(Json::objectValue);
    e[kNameKey] = WideToUtf8(entries_[i].name);
    e[kGuidKey] = entries_[i].guid;
    info.append(std::move(e));
  }
  doc[kInfoKey] = std::move(info);
  return doc;
}

// entries_ is swapped in because LibraryDocument reads it, and swapped back when the write fails,
// so entries_ and document_ always match the file last written.
bool MacroLibrary::WriteLibrary(const std::vector<MacroEntry>& entries) {
  if (folder_.empty()) return false;
  std::error_code ec;
  // A failure here is left to WriteJsonFile to report.
  fs::create_directories(folder_, ec);
  const std::vector<MacroEntry> before = entries_;
  entries_ = entries;
  const Json::Value doc = LibraryDocument();
  if (!json_.WriteJsonFile(doc, ConfigPath())) {
    entries_ = before;
    return false;
  }
  document_ = doc;
  return true;
}

std::string MacroLibrary::NewGuid() const { return json_.MakeTimestampName(); }

int MacroLibrary::NewMacro() {
  if (Count() >= kMaxMacros) return -1;
  std::wstring name;
  // The first free number is taken: with macro_1 and macro_2 present the new one is macro_3.
  for (int n = 1;; ++n) {
    name = L"macro_" + std::to_wstring(n);
    if (Find(name) < 0) break;
  }
  std::vector<MacroEntry> entries = entries_;
  entries.push_back({name, NewGuid()});
  if (!WriteLibrary(entries)) return -1;
  // The new entry is last, so its index is Count() - 1.
  return Count() - 1;
}

MacroLibrary::RenameResult MacroLibrary::Rename(int index, std::wstring_view name) {
  if (index < 0 || index >= Count()) return RenameResult::kNoSuchMacro;
  if (IsBlankText(name)) return RenameResult::kBlank;
  // Any matching entry counts, the renamed one included.
  if (Find(name) >= 0) return RenameResult::kTaken;
  std::vector<MacroEntry> entries = entries_;
  entries[static_cast<size_t>(index)].name = std::wstring(name);
  return WriteLibrary(entries) ? RenameResult::kDone : RenameResult::kWriteFailed;
}

MacroLibrary::ImportResult MacroLibrary::Import(const fs::path& source) {
  ImportResult r;
  if (source.empty() || folder_.empty()) {
    r.error = ImportResult::kEmptyPath;
    return r;
  }
  if (Count() >= kMaxMacros) {
    r.error = ImportResult::kFull;
    return r;
  }
  const std::optional<std::string> data = ReadSmallFile(source);
  if (!data) {
    std::error_code ec;
    // An oversized regular file is reported as no macro; anything else not read is unreadable.
    r.error = fs::is_regular_file(source, ec) && fs::file_size(source, ec) > kMaxMacroFileSize ? ImportResult::kNotMacro
                                                                                                 : ImportResult::kUnreadable;
    return r;
  }
  // Only the shape is checked here; the events are checked when loaded, and the bytes are stored
  // as they are.
  if (!IsMacroDocument(JsonFileUtil::ParseJsonText(*data))) {
    r.error = ImportResult::kNotMacro;
    return r;
  }
  std::wstring name = json_.GetFileTitle(source);
  if (IsBlankText(name)) name = L"macro";
  // Suffixes accumulate: "m" taken gives "m_1", and "m_1" taken too gives "m_1_2".
  for (int n = 1; Find(name) >= 0; ++n) name += L"_" + std::to_wstring(n);

  const std::string guid = NewGuid();
  const fs::path macroFile = folder_ / (guid + std::string(kMacroFileExtension));
  std::error_code ec;
  fs::create_directories(folder_, ec);
  // The macro file first: a library entry never points to a file that is not there.
  if (!sys::WriteFileAtomic(macroFile, *data)) {
    r.error = ImportResult::kWriteFailed;
    return r;
  }
  std::vector<MacroEntry> entries = entries_;
  entries.push_back({name, guid});
  if (!WriteLibrary(entries)) {
    // The library write failed, so the fresh macro file is removed and nothing points to it.
    fs::remove(macroFile, ec);
    r.error = ImportResult::kWriteFailed;
    return r;
  }
  r.index = Count() - 1;
  r.name = name;
  return r;
}

bool MacroLibrary::Export(int index, const fs::path& target) const {
  const std::optional<fs::path> file = MacroFilePath(index);
  if (!file || target.empty()) return false;
  // Exported bytes are copied as stored, without the size limit that loading applies.
  const std::optional<std::string> data = sys::ReadWholeFile(*file);
  if (!data) return false;
  return sys::WriteFileAtomic(target, *data);
}

std::vector<MacroEvent> MacroLibrary::LoadEvents(int index, MacroReadReport* report) const {
  // The report is reset first, so an unreadable file gives an empty list with a clean report.
  if (report) *report = MacroReadReport{};
  const std::optional<fs::path> file = MacroFilePath(index);
  if (!file) return {};
  const std::optional<std::string> data = ReadSmallFile(*file);
  if (!data) return {};
  return ReadMacroEvents(JsonFileUtil::ParseJsonText(*data), report);
}

bool MacroLibrary::SaveEvents(int index, const std::vector<MacroEvent>& events) const {
  const std::optional<fs::path> file = MacroFilePath(index);
  if (!file) return false;
  const MacroEntry& e = entries_[static_cast<size_t>(index)];
  // At most 4000 events are written; the rest are dropped without notice.
  const size_t n = std::min(events.size(), static_cast<size_t>(kMacroMaxEvents));
  const std::vector<MacroEvent> kept(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(n));
  // The file gets the entry's current name and guid.
  return json_.WriteJsonFile(BuildMacroDocument(WideToUtf8(e.name), e.guid, kept), *file);
}

MacroLibrary::DeleteResult MacroLibrary::DeleteEverywhere(int k, const std::vector<fs::path>& profilePaths,
                                                          int deviceIndex) {
  DeleteResult r;
  if (k < 0 || k >= Count() || folder_.empty()) {
    r.error = DeleteResult::kNoSuchMacro;
    return r;
  }
  std::vector<PendingFile> pending;
  for (const fs::path& path : profilePaths) {
    Json::Value document = json_.ParseJsonFile(path);
    const auto index = static_cast<Json::ArrayIndex>(deviceIndex < 0 ? 0 : deviceIndex);
    if (JsonElement(JsonMember(document, "Device"), index).isNull()) continue;  // missing or damaged: nothing to fix
    CBasicProfiledata data;
    data.SetDeviceIndex(deviceIndex);
    data.LoadOtherProfile(path);  // the section exists, so this only reads
    std::vector<KeyAssignmentEntry> keys = data.GetOtherKeyList();
    if (!RenumberMacroAssignments(keys, k)) continue;
    data.SetOtherKeyList(keys);
    // Only this device's section is replaced; the rest of the profile document is kept.
    document["Device"][index] = data.GetOtherSection();
    pending.push_back({path, JsonFileUtil::StyledText(document), {}, {}, false});
    r.changedProfiles.push_back(path);
  }
  std::vector<MacroEntry> entries = entries_;
  entries.erase(entries.begin() + k);
  const std::vector<MacroEntry> before = entries_;
  // LibraryDocument reads entries_, so the reduced list is swapped in only to build the document
  // and swapped back at once.
  entries_ = entries;
  const Json::Value libraryDoc = LibraryDocument();
  entries_ = before;
  pending.push_back({ConfigPath(), JsonFileUtil::StyledText(libraryDoc), {}, {}, false});

  // Profiles and library are replaced together or not at all.
  const fs::path failed = ReplaceTogether(pending);
  if (!failed.empty()) {
    sys::DebugOutF("macro delete: %s could not be written; nothing was changed", failed.c_str());
    r.error = DeleteResult::kWriteFailed;
    r.failedPath = failed;
    // Nothing was changed, so no profile is reported as changed.
    r.changedProfiles.clear();
    return r;
  }
  // The path is taken before entries_ shrinks; afterwards index k would name the next macro.
  const std::optional<fs::path> file = MacroFilePath(k);
  entries_ = std::move(entries);
  document_ = libraryDoc;
  if (file) {
    std::error_code ec;
    fs::remove(*file, ec);  // a file left behind is only unused
  }
  return r;
}

MacroLibrary::DeleteResult MacroLibrary::DeleteEverywhere(int k, ProfileList& profiles, int deviceIndex) {
  std::vector<fs::path> paths;
  const int n = profiles.GetProfileCount();
  // Profiles without a path are skipped.
  for (int i = 0; i < n; ++i) {
    fs::path path = profiles.GetProfilePathAt(i);
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return DeleteEverywhere(k, paths, deviceIndex);
}

}  // namespace config_store
