#include "config_store/profile_list.h"

#include <locale.h>
#include <wctype.h>

#include <system_error>
#include <utility>

#include "config_store/device_folders.h"
#include "config_store/json_value_access.h"
#include "config_store/text_util.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/paths.h"

namespace fs = std::filesystem;

namespace config_store {
namespace {

constexpr const char* kListKey = "profilelist";
constexpr const char* kSelectKey = "profileselect";
constexpr const char* kNameKey = "profilename";
constexpr const char* kIdKey = "profileUUID";
constexpr const char* kIsLinkKey = "profileislink";
constexpr const char* kLinkNameKey = "profilelinkmame";

// Profile names are compared without regard to letter case in any script, not
// only ASCII, so the folding uses a UTF-8 character table of its own instead
// of the process locale.
wchar_t FoldCase(wchar_t c) {
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (utf8) return static_cast<wchar_t>(::towlower_l(static_cast<wint_t>(c), utf8));
  return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool IsTaken(std::wstring_view name, const std::vector<std::wstring>& names) {
  for (const std::wstring& other : names) {
    if (SameProfileName(name, other)) return true;
  }
  return false;
}

Json::Value MakeEntry(std::wstring_view name, const std::string& id) {
  Json::Value entry(Json::objectValue);
  entry[kNameKey] = WideToUtf8(name);
  entry[kIdKey] = id;
  entry[kIsLinkKey] = 0;
  entry[kLinkNameKey] = "";
  return entry;
}

// The document of a new or reset profile carries its name and identifier.
void StampDocument(Json::Value& document, const std::string& utf8Name, const std::string& id) {
  EnsureMember(document, kNameKey) = utf8Name;
  EnsureMember(document, kIdKey) = id;
}

}  // namespace

bool SameProfileName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

std::wstring MakeAddedProfileName(const std::vector<std::wstring>& names) {
  for (unsigned n = 1;; ++n) {
    std::wstring name = L"profile" + std::to_wstring(n);
    if (!IsTaken(name, names)) return name;
  }
}

std::wstring MakeCopiedProfileName(std::wstring_view base, const std::vector<std::wstring>& names) {
  std::wstring name = std::wstring(base) + L" copy";
  while (IsTaken(name, names)) name += L" copy";
  return name;
}

std::wstring MakeImportedProfileName(std::wstring_view title, const std::vector<std::wstring>& names) {
  std::wstring name(title);
  for (unsigned counter = 1; IsTaken(name, names); ++counter) {
    name += L"(" + std::to_wstring(counter) + L")";
  }
  return name;
}

void ProfileList::SetFolders(const fs::path& folder, const fs::path& defaultProfilePath) {
  folder_ = folder;
  defaultProfilePath_ = defaultProfilePath;
}

fs::path ProfileList::GetListPath() const {
  if (folder_.empty()) return {};
  return folder_ / std::string(kProfileListFileName);
}

std::optional<fs::path> ProfileList::DocumentPath(std::string_view id) const {
  if (folder_.empty() || !sys::IsPlainFileName(id)) return std::nullopt;
  return folder_ / (std::string(id) + std::string(kProfileExtension));
}

int ProfileList::GetCurrentIndex() const {
  for (size_t i = 0; i < ids_.size(); ++i) {
    if (!currentId_.empty() && ids_[i] == currentId_) return static_cast<int>(i);
  }
  return -1;
}

fs::path ProfileList::GetCurrentProfilePath() const {
  if (currentId_.empty()) return {};
  return DocumentPath(currentId_).value_or(fs::path());
}

std::optional<std::string> ProfileList::IdAt(const Json::Value& list, int index) const {
  if (index < 0) return std::nullopt;
  const Json::Value& entry = JsonElement(JsonMember(list, kListKey), static_cast<Json::ArrayIndex>(index));
  std::string id = JsonText(JsonMember(entry, kIdKey));
  if (!sys::IsPlainFileName(id)) {
    if (!entry.isNull()) sys::DebugOutF("ProfileList: profile %d has an identifier that is not a file name; ignored", index);
    return std::nullopt;
  }
  return id;
}

int ProfileList::Load() {
  names_.clear();
  ids_.clear();
  currentId_.clear();
  editList_ = Json::Value();
  if (folder_.empty()) return -1;
  std::error_code ec;
  fs::create_directories(folder_, ec);

  Json::Value list = json_.ParseJsonFile(GetListPath());
  // A list that does not parse is about to be replaced: keep it for the user.
  if (list.isNull()) json_.SetAsideDamagedFile(GetListPath());
  if (!list.isObject()) list = Json::Value(Json::objectValue);

  // Keep the usable entries; remember where the selected one ends up.
  const Json::Value& entries = JsonMember(list, kListKey);
  const Json::Value& storedSelect = JsonMember(list, kSelectKey);
  const bool selectIsIndex = storedSelect.isIntegral();
  const int64_t oldSelect = selectIsIndex ? JsonInt(storedSelect) : -1;
  Json::Value kept(Json::arrayValue);
  int select = -1;
  bool repaired = false;
  for (Json::ArrayIndex i = 0; i < JsonArraySize(entries); ++i) {
    const Json::Value& entry = entries[i];
    const std::string id = JsonText(JsonMember(entry, kIdKey));
    if (!sys::IsPlainFileName(id)) {
      sys::DebugOutF("ProfileList: entry %u dropped, its profileUUID is not a file name", i);
      repaired = true;
      continue;
    }
    if (oldSelect == static_cast<int64_t>(i)) select = static_cast<int>(kept.size());
    kept.append(entry);
    names_.push_back(Utf8ToWide(JsonText(JsonMember(entry, kNameKey))));
    ids_.push_back(id);
  }

  if (kept.empty()) {
    // First start of the device: one profile, a copy of the default. The
    // document first, so that a list never names a document that is not
    // there; when either cannot be written nothing is listed and the
    // folder is left as it was.
    names_.clear();
    ids_.clear();
    const std::string id = json_.MakeTimestampName();
    const std::wstring name = L"profile1";
    const fs::path documentPath = *DocumentPath(id);
    Json::Value document = json_.ParseJsonFile(defaultProfilePath_);
    StampDocument(document, WideToUtf8(name), id);
    if (!json_.WriteJsonFile(document, documentPath)) {
      sys::DebugOutF("ProfileList: the first profile cannot be written to %s", documentPath.c_str());
      return -1;
    }
    kept.append(MakeEntry(name, id));
    list[kListKey] = kept;
    list[kSelectKey] = 0;
    if (!WriteList(list)) {
      sys::DebugOutF("ProfileList: the profile list cannot be written to %s", GetListPath().c_str());
      std::error_code removeError;
      fs::remove(documentPath, removeError);
      return -1;
    }
    names_.push_back(name);
    ids_.push_back(id);
    return 0;
  }

  if (select < 0) {
    sys::DebugOutF("ProfileList: profileselect does not name a listed profile; profile 0 selected");
    select = 0;
  }
  if (select != oldSelect) repaired = true;
  list[kListKey] = kept;
  list[kSelectKey] = select;
  editList_ = list;
  // The repaired list serves this run either way; unwritten, the file keeps
  // its old contents and is repaired again at the next start.
  if (repaired && !WriteList(list)) sys::DebugOut("ProfileList: the repaired list cannot be written; the file is left as it was");
  return select;
}

bool ProfileList::ReadListForChange(Json::Value* out, int* index) {
  Json::Value list = json_.ParseJsonFile(GetListPath());
  if (list.isObject() && JsonMember(list, kListKey).isArray()) {
    // The file as it is now, also when a profile was added or removed in it
    // (by hand, or by another program) since it was last read: the names
    // follow it, and the index moves with its profile.
    const Json::Value& entries = JsonMember(list, kListKey);
    std::vector<std::wstring> names;
    std::vector<std::string> ids;
    Json::Value kept(Json::arrayValue);
    for (Json::ArrayIndex i = 0; i < JsonArraySize(entries); ++i) {
      const std::string id = JsonText(JsonMember(entries[i], kIdKey));
      if (!sys::IsPlainFileName(id)) {
        sys::DebugOutF("ProfileList: entry %u dropped, its profileUUID is not a file name", i);
        continue;
      }
      kept.append(entries[i]);
      names.push_back(Utf8ToWide(JsonText(JsonMember(entries[i], kNameKey))));
      ids.push_back(id);
    }
    if (ids != ids_) sys::DebugOut("ProfileList: the list file changed since it was last read; following it");
    int moved = -1;
    if (index && IsIndex(*index)) {
      for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == ids_[static_cast<size_t>(*index)]) moved = static_cast<int>(i);
      }
    }
    list[kListKey] = kept;
    names_ = std::move(names);
    ids_ = std::move(ids);
    editList_ = list;
    *out = std::move(list);
    if (!index) return true;
    *index = moved;
    return moved >= 0;
  }
  // Missing or damaged: the list as last read or written stands in for it.
  sys::DebugOut("ProfileList: the list file cannot be read; using the list as last saved");
  if (list.isNull()) json_.SetAsideDamagedFile(GetListPath());
  Json::Value fallback = editList_;
  if (!fallback.isObject()) fallback = Json::Value(Json::objectValue);
  // Never longer or shorter than the names, so that indexes keep their meaning.
  Json::Value& entries = EnsureMember(fallback, kListKey);
  if (!entries.isArray()) entries = Json::Value(Json::arrayValue);
  entries.resize(static_cast<Json::ArrayIndex>(names_.size()));
  *out = std::move(fallback);
  return !index || IsIndex(*index);
}

bool ProfileList::WriteList(const Json::Value& list) {
  if (!json_.WriteJsonFile(list, GetListPath())) return false;
  editList_ = list;
  return true;
}

bool ProfileList::Select(int index) {
  if (!IsIndex(index)) return false;
  Json::Value list;
  if (!ReadListForChange(&list, &index)) return false;
  const std::optional<std::string> id = IdAt(list, index);
  if (!id) return false;
  list[kSelectKey] = index;
  // A failed write only loses the selection for the next start.
  WriteList(list);
  currentId_ = *id;
  return true;
}

std::optional<int> ProfileList::Append(std::wstring name, Json::Value document, bool markSelected) {
  if (folder_.empty()) return std::nullopt;
  const std::string id = json_.MakeTimestampName();
  const fs::path documentPath = *DocumentPath(id);
  StampDocument(document, WideToUtf8(name), id);
  // The document first: a list entry never points to a document that failed
  // to be written, and a list that failed leaves no stray document.
  if (!json_.WriteJsonFile(document, documentPath)) return std::nullopt;

  Json::Value list;
  ReadListForChange(&list, nullptr);
  // The name was made against the names shown; the file may hold it by now.
  if (IsTaken(name, names_)) {
    std::error_code ec;
    fs::remove(documentPath, ec);
    return std::nullopt;
  }
  const int index = GetCount();
  EnsureElement(EnsureMember(list, kListKey), static_cast<Json::ArrayIndex>(index)) = MakeEntry(name, id);
  if (markSelected) list[kSelectKey] = index;
  if (!WriteList(list)) {
    std::error_code ec;
    fs::remove(documentPath, ec);
    return std::nullopt;
  }
  names_.push_back(std::move(name));
  ids_.push_back(id);
  return index;
}

std::optional<int> ProfileList::Add() {
  Json::Value list;
  ReadListForChange(&list, nullptr);
  if (GetCount() >= kMaxAddedProfiles) return std::nullopt;
  return Append(MakeAddedProfileName(names_), json_.ParseJsonFile(defaultProfilePath_), /*markSelected=*/true);
}

std::optional<int> ProfileList::Copy(int selected) {
  if (!IsIndex(selected)) return std::nullopt;
  Json::Value list;
  if (!ReadListForChange(&list, &selected)) return std::nullopt;
  const std::optional<std::string> id = IdAt(list, selected);
  if (!id) return std::nullopt;
  Json::Value document = json_.ParseJsonFile(*DocumentPath(*id));
  return Append(MakeCopiedProfileName(names_[selected], names_), std::move(document), /*markSelected=*/false);
}

std::optional<int> ProfileList::Import(const fs::path& path) {
  Json::Value document = json_.ParseJsonFile(path);
  if (!document.isObject() || JsonMember(document, kNameKey).isNull() || JsonMember(document, kIdKey).isNull()) {
    sys::DebugOutF("ProfileList: %s is not a profile document; not imported", path.c_str());
    return std::nullopt;
  }
  Json::Value list;
  ReadListForChange(&list, nullptr);
  return Append(MakeImportedProfileName(json_.GetFileTitle(path), names_), std::move(document),
                /*markSelected=*/false);
}

bool ProfileList::Export(int selected, const fs::path& path) {
  if (!IsIndex(selected) || path.empty()) return false;
  Json::Value list;
  if (!ReadListForChange(&list, &selected)) return false;
  const std::optional<std::string> id = IdAt(list, selected);
  if (!id) return false;
  const Json::Value document = json_.ParseJsonFile(*DocumentPath(*id));
  // Never replace the user's file with an empty document.
  if (document.isNull()) return false;
  return json_.WriteJsonFile(document, path);
}

std::optional<int> ProfileList::Delete(int selected) {
  if (!IsIndex(selected) || GetCount() < 2) return std::nullopt;
  Json::Value list;
  if (!ReadListForChange(&list, &selected) || GetCount() < 2) return std::nullopt;
  const std::optional<std::string> id = IdAt(list, selected);
  Json::Value removed;
  EnsureMember(list, kListKey).removeIndex(static_cast<Json::ArrayIndex>(selected), &removed);
  const int next = selected == 0 ? 0 : selected - 1;
  list[kSelectKey] = next;
  // The document goes only once the list no longer names it.
  if (!WriteList(list)) return std::nullopt;
  if (id) {
    std::error_code ec;
    fs::remove(*DocumentPath(*id), ec);
  }
  names_.erase(names_.begin() + selected);
  ids_.erase(ids_.begin() + selected);
  return next;
}

RenameResult ProfileList::Rename(int selected, std::wstring_view name) {
  if (IsBlankText(name)) return kRenameBlankName;
  if (!IsIndex(selected)) return kRenameFailed;
  Json::Value list;
  if (!ReadListForChange(&list, &selected)) return kRenameFailed;
  for (int i = 0; i < GetCount(); ++i) {
    if (i != selected && SameProfileName(name, names_[i])) return kRenameNameTaken;
  }
  const std::optional<std::string> id = IdAt(list, selected);
  if (!id) return kRenameFailed;
  const std::string utf8Name = WideToUtf8(name);

  // The document first, then the list; when the list cannot be written the
  // document gets its old bytes back, so a failure leaves both as they were.
  const fs::path documentPath = *DocumentPath(*id);
  const std::optional<std::string> oldBytes = sys::ReadWholeFile(documentPath);
  Json::Value document = json_.ParseJsonFile(documentPath);
  if (document.isNull()) json_.SetAsideDamagedFile(documentPath);
  StampDocument(document, utf8Name, *id);
  if (!json_.WriteJsonFile(document, documentPath)) return kRenameFailed;

  EnsureMember(EnsureElement(EnsureMember(list, kListKey), static_cast<Json::ArrayIndex>(selected)), kNameKey) =
      utf8Name;
  if (!WriteList(list)) {
    std::error_code ec;
    if (oldBytes ? !sys::WriteFileAtomic(documentPath, *oldBytes) : !fs::remove(documentPath, ec))
      sys::DebugOutF("ProfileList: %s could not be given back its old contents", documentPath.c_str());
    return kRenameFailed;
  }
  names_[selected] = std::wstring(name);
  return kRenameDone;
}

bool ProfileList::Reset(int selected) {
  if (!IsIndex(selected)) return false;
  Json::Value list;
  if (!ReadListForChange(&list, &selected)) return false;
  const std::optional<std::string> id = IdAt(list, selected);
  if (!id) return false;
  Json::Value document = json_.ParseJsonFile(defaultProfilePath_);
  // Without a default there is nothing to reset to; keep the user's profile.
  if (!document.isObject()) {
    sys::DebugOutF("ProfileList: default profile %s unreadable; profile not reset", defaultProfilePath_.c_str());
    return false;
  }
  const std::string name =
      JsonText(JsonMember(JsonElement(JsonMember(list, kListKey), static_cast<Json::ArrayIndex>(selected)), kNameKey));
  StampDocument(document, name, *id);
  const fs::path documentPath = *DocumentPath(*id);

  if (deviceType_ == kHeadsetDeviceType) {
    // Custom equalisers are the user's own curves, not settings: they survive.
    const Json::Value current = json_.ParseJsonFile(documentPath);
    const Json::Value& currentSection = JsonElement(JsonMember(current, "Device"), 0);
    for (const char* key : {"CustomEQNameInfo", "CustomEQHzValueInfo"}) {
      const Json::Value& kept = JsonMember(currentSection, key);
      if (kept.isNull()) continue;
      EnsureMember(EnsureElement(EnsureMember(document, "Device"), 0), key) = kept;
    }
  }
  return json_.WriteJsonFile(document, documentPath);
}

int ProfileList::GetProfileCount() {
  enumList_ = json_.ParseJsonFile(GetListPath());
  return static_cast<int>(JsonArraySize(JsonMember(enumList_, kListKey)));
}

fs::path ProfileList::GetProfilePathAt(int index) const {
  if (index < 0) return {};
  const std::optional<std::string> id = IdAt(enumList_, index);
  if (!id) return {};
  return DocumentPath(*id).value_or(fs::path());
}

}  // namespace config_store
