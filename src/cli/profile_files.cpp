/*
 * Helpers for a device kind's profile files: loading or probing its profile list, finding a
 * profile by name, listing the names in UTF-8, vetting a profile document and telling a file
 * argument from a profile name. The functions share no state. Names cross between UTF-8 and the
 * list's wide strings only at this edge.
 */
#include "cli/profile_files.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "config_store/device_folders.h"
#include "config_store/json_file_util.h"
#include "config_store/text_util.h"
#include "platform/sys/paths.h"

namespace cli {

bool LoadProfileList(Kind kind, config_store::ProfileList& list) {
  const std::string_view folder = KindFolder(kind);
  list.SetFolders(sys::DeviceDataDir(folder), config_store::DefaultProfilePath(folder));
  list.SetDeviceType(KindFamily(kind));
  // Only a negative result from Load counts as failure, so zero and positive results both succeed.
  return list.Load() >= 0;
}

bool HasProfileList(Kind kind) {
  // The error_code overload turns a permission or path error into false instead of an exception.
  std::error_code ec;
  return std::filesystem::is_regular_file(
      sys::UserDataDir() / std::string(KindFolder(kind)) / std::string(config_store::kProfileListFileName), ec);
}

int FindProfile(const config_store::ProfileList& list, const std::string& name) {
  // The name is widened once and compared in the list's own wide form; the first match wins, so
  // with duplicate names the lower index is returned.
  const std::wstring wanted = config_store::Utf8ToWide(name);
  const auto& names = list.GetNames();
  for (size_t i = 0; i < names.size(); ++i) {
    if (config_store::SameProfileName(names[i], wanted)) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::string> ProfileNames(const config_store::ProfileList& list) {
  std::vector<std::string> out;
  for (const std::wstring& n : list.GetNames()) out.push_back(config_store::WideToUtf8(n));
  return out;
}

std::string CheckProfileDocument(const std::filesystem::path& file) {
  std::error_code ec;
  // Checks run in order and the first failing one gives the reason; an empty string means all of
  // them passed.
  if (!std::filesystem::is_regular_file(file, ec)) return "no such file";
  const Json::Value doc = config_store::JsonFileUtil().ParseJsonFile(file);
  if (!doc.isObject()) return "not a JSON document";
  // A member that is present but JSON null counts as missing.
  if (!doc.isMember("profilename") || doc["profilename"].isNull() || !doc.isMember("profileUUID") ||
      doc["profileUUID"].isNull())
    return "no \"profilename\" and \"profileUUID\"";
  const Json::Value& device = doc["Device"];
  if (!device.isArray() || device.empty() || !device[0].isObject()) return "no \"Device\" settings";
  return {};
}

bool LooksLikeFile(const std::string& nameOrFile) {
  if (nameOrFile.find('/') != std::string::npos) return true;
  // Without a slash, anything shorter than ".json" cannot end in it; "a.JSON" gives the tail
  // ".JSON", lowered to ".json", so it is a file, while "json" is a profile name.
  if (nameOrFile.size() < 5) return false;
  std::string tail = nameOrFile.substr(nameOrFile.size() - 5);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".json";
}

}  // namespace cli
