/*
 * Implements the update check without any window. FillUpdateVersions copies the target table and
 * writes current versions into it from the device list, and BuildTargetKey turns each row into the
 * key sent to the service. CheckTarget posts key and version through CheckForUpdate, folds
 * failures and unusable replies back into InitialRecord, and attaches a local download path from
 * UpdateDataDir and LocalFileName. StatusAfterCheck then sums the records into the window's
 * status. The service URL comes from the settings or the build, and is used only when
 * IsUsableServiceBaseUrl accepts it.
 */
#include "shell/update/update_service.h"

#include <json/json.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/sys/paths.h"
#include "platform/sys/settings_store.h"

#ifndef TALVO_VERSION
// Without a build version, the program version reads as 0.
#define TALVO_VERSION "0"
#endif
#ifndef TALVO_UPDATE_SERVICE_URL
// An empty default leaves no service unless the settings file names one.
#define TALVO_UPDATE_SERVICE_URL ""
#endif

namespace update {

namespace {

// Compares ASCII letters case-insensitively; the cast to unsigned char keeps bytes above 127
// within tolower's defined range.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// -1 marks a non-hex character; it ends parsing in ParseUnsigned and fails IsSha256Hex.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The version the service offers, read as an unsigned number in the given
// base from the leading digits (after blanks and, in hex, an optional "0x");
// values past 32 bits stay at 0xFFFFFFFF. Compared as a signed 32-bit number
// afterwards, as the versions always were.
uint32_t ParseUnsigned(std::string_view text, int base) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // Example: " 0x1A2" in base 16 skips the blank and the prefix and gives 0x1A2 = 418.
  if (base == 16 && text.size() >= i + 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int d = base == 16 ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (d < 0) break;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    // Stops at the first value past 32 bits, so "FFFFFFFF1" gives 0xFFFFFFFF, which becomes -1
    // once cast to int32_t in CheckForUpdate.
    if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  }
  return static_cast<uint32_t>(value);
}

std::string StringMember(const Json::Value& object, const char* name) {
  const Json::Value& v = object[name];
  // Missing members and members of any other JSON type both read as empty.
  return v.isString() ? v.asString() : std::string();
}

bool IsSha256Hex(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) { return HexDigit(c) >= 0; });
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Format(const char* fmt, long long value) {
  char buffer[32];
  // Each caller formats one integer; 32 bytes hold any 64-bit value in decimal or hex plus a "V"
  // prefix.
  std::snprintf(buffer, sizeof buffer, fmt, value);
  return buffer;
}

}  // namespace

int32_t ReadProgramVersion() { return ReadProgramVersion(TALVO_VERSION); }

// Example: "1.2.3" loses its dots to "123" and gives 123; "1.2a" reads the leading "12"; no
// leading digit, or a value past int32_t, gives 0.
int32_t ReadProgramVersion(std::string_view dottedVersion) {
  std::string digits;
  for (char c : dottedVersion) {
    if (c != '.') digits.push_back(c);
  }
  size_t end = 0;
  while (end < digits.size() && digits[end] >= '0' && digits[end] <= '9') ++end;
  int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + end, value);
  (void)ptr;
  return ec == std::errc() ? value : 0;
}

UpdateTargetList FillUpdateVersions(std::span<const DeviceVersionSource> entries, int32_t programVersion) {
  UpdateTargetList rows = UpdateTargetTable();
  // Extra device entries are ignored; rows with no entry keep the table's version 0.
  const size_t count = std::min(entries.size(), rows.size());
  for (size_t k = 0; k < count; ++k) {
    const DeviceVersionSource& e = entries[k];
    // A missing device or closed link gives version 0, which BuildTargetKey turns into "NULL". A
    // receiver link that is not connected matches no branch and keeps the table's values.
    if (!e.hasDevice || !e.linkOpen) {
      rows[k].version = 0;
    } else if (!e.usingReceiver) {
      rows[k].version = e.cableVersion;
    } else if (e.connected) {
      rows[k].version = e.receiverVersion;
      // Only receiver rows change link to -1, which the key then ends with as "_-1".
      rows[k].link = -1;
    }
  }
  // The last row is the program row, whatever the device list holds.
  rows.back().version = programVersion;
  return rows;
}

std::string BuildTargetKey(const UpdateTarget& target) {
  // The version only decides whether a key exists; it is not part of the key.
  if (target.version == 0) return "NULL";
  std::string key;
  key.append(target.vendor);
  key += "_" + std::to_string(target.kind);
  key += "_";
  key.append(target.model);
  key += "_";
  key.append(target.typeName);
  key += "_" + std::to_string(target.link);
  return key;
}

bool IsUsableServiceBaseUrl(std::string_view url) {
  if (!StartsWithNoCase(url, "https://") || url.size() <= 8) return false;
  if (url.find_first_of(" \t\r\n?#") != std::string_view::npos) return false;
  const std::string_view rest = url.substr(8);
  const size_t slash = rest.find('/');
  if (slash == 0 || slash == std::string_view::npos) return false;  // no host, or no path
  return url.ends_with("/api/");
}

std::string UpdateServiceBaseUrl() {
  std::string url = sys::SettingsStore::Default().GetString("Update", "ServiceUrl");
  // A set but unusable settings URL gives empty rather than falling back to the build default.
  if (url.empty()) url = TALVO_UPDATE_SERVICE_URL;
  return IsUsableServiceBaseUrl(url) ? url : std::string();
}

UpdateRecord CheckForUpdate(std::string_view key, int32_t version, bool hexadecimal,
                            const UpdateServiceConfig& config, net::AbortHandle* abort) {
  UpdateRecord record;
  if (config.baseUrl.empty()) {
    record.name = kNoLinkServer;
    return record;
  }
  // baseUrl ends in "/api/", so this posts to ".../api/updates".
  const std::string url = config.baseUrl + "updates";
  std::string body = "app_key=";
  body.append(key);
  // Hex targets send the version as unsigned lower-case hex without a prefix (0x0102 as "102");
  // other targets send signed decimal.
  body += hexadecimal ? Format("&version=%llx", static_cast<uint32_t>(version)) : Format("&version=%lld", version);
  // The service has always received the terminating zero byte too.
  body.push_back('\0');

  const net::HttpResult reply = net::HttpRequest("POST", url, body, config.http, abort);
  // An oversize reply returns before the byte count is checked, leaving an empty name: no usable
  // reply, but not counted as a failure.
  if (reply.failure == net::Failure::TooLarge) return record;  // reached, but nothing usable
  // A negative byte count marks a failed request; an empty body below is again no usable reply.
  if (reply.bytes < 0) {
    record.name = kNoLinkServer;
    return record;
  }
  if (reply.bytes == 0) return record;

  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  if (!reader->parse(reply.body.data(), reply.body.data() + reply.body.size(), &root, &errors) || !root.isObject()) {
    return record;
  }
  record.path = StringMember(root, "path");
  record.name = StringMember(root, "name");
  record.versionName = StringMember(root, "version_name");
  const std::string versionString = StringMember(root, "version");
  // For hex targets newText stays "V" plus the reply's version; decimal targets replace it with
  // version_name below.
  record.newText = "V" + versionString;
  const Json::Value& deviceId = root["device_id"];
  record.deviceId = deviceId.isInt() ? deviceId.asInt() : 0;
  const std::string sha = StringMember(root, "sha256");
  // The checksum is kept only when the reply is marked secure and holds exactly 64 hex digits, and
  // it is stored in lower case.
  if (reply.secure && IsSha256Hex(sha)) record.sha256 = Lower(sha);

  int32_t offered = 0;
  if (hexadecimal) {
    offered = static_cast<int32_t>(ParseUnsigned(versionString, 16));
    record.currentText = Format("V%04llx", static_cast<uint32_t>(version));
  } else {
    offered = static_cast<int32_t>(ParseUnsigned(versionString, 10));
    record.currentText = Format("V%lld", version);
    record.newText = record.versionName;
  }
  // State 1 offers the update only for a strictly newer version; an equal or older one, or an
  // unparsable one read as 0, gives state 7.
  record.state = version < offered ? 1 : 7;
  return record;
}

std::string CurrentVersionText(const UpdateTarget& target) {
  // Example: kind 1 with version 0x0102 gives "V0102".
  if (target.kind != 0) return Format("V%04llx", static_cast<uint32_t>(target.version));
  return std::string(target.versionText);
}

UpdateRecord InitialRecord(const UpdateTarget& target) {
  UpdateRecord record;
  // The program row is recognised by model "ALL".
  record.name = target.model == "ALL" ? std::string("AP") : std::string(target.displayName);
  record.currentText = CurrentVersionText(target);
  record.state = 7;
  return record;
}

TargetCheck CheckTarget(const UpdateTarget& target, const UpdateServiceConfig& config, net::AbortHandle* abort) {
  TargetCheck check;
  check.record = CheckForUpdate(BuildTargetKey(target), target.version, target.kind != 0, config, abort);
  // The unreachable-service marker is counted as a failure and then cleared, so the fallback below
  // replaces the record.
  if (check.record.name == kNoLinkServer) {
    check.failed = true;
    check.record.name.clear();
  }
  // An empty name covers both a failure and a reply with nothing usable; the record then returns
  // to the target's initial texts in state 7.
  if (check.record.name.empty()) check.record = InitialRecord(target);
  // The shown name is always the table's display name, never the reply's.
  check.record.name = std::string(target.displayName);
  // localFile stays empty when the folder is refused; an empty path gives "<DisplayName>.exe".
  if (const auto dir = UpdateDataDir()) {
    check.record.localFile = *dir / LocalFileName(target.displayName, check.record.path);
  }
  return check;
}

int StatusAfterCheck(std::span<const UpdateRecord> records, size_t failures) {
  const bool offered = std::any_of(records.begin(), records.end(),
                                   [](const UpdateRecord& r) { return r.state != 7 && r.state != 0; });
  if (offered) return 1;
  // Zero records with zero failures also gives 2.
  if (failures == records.size()) return 2;
  return 4;
}

std::optional<std::filesystem::path> UpdateDataDir(std::string* why) {
  const std::filesystem::path dir = sys::TempDir() / "UpdateData";
  auto refuse = [&](std::string reason) -> std::optional<std::filesystem::path> {
    if (why != nullptr) *why = dir.string() + ": " + reason;
    return std::nullopt;
  };
  struct stat st {};
  // lstat rather than stat, so a symbolic link is seen as the link itself and refused below.
  if (::lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT) return refuse(std::strerror(errno));
    // EEXIST covers the folder appearing in between; the second lstat then checks whatever is
    // there.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return refuse(std::strerror(errno));
    if (::lstat(dir.c_str(), &st) != 0) return refuse(std::strerror(errno));
  }
  if (S_ISLNK(st.st_mode)) return refuse("a symbolic link, not used");
  if (!S_ISDIR(st.st_mode)) return refuse("not a folder");
  // A folder owned by another user in the shared temporary folder is refused rather than written
  // into.
  if (st.st_uid != ::geteuid()) return refuse("belongs to another user, not used");
  // Permissions are reset to 0700 only when they differ from it.
  if ((st.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0) return refuse(std::strerror(errno));
  return dir;
}

std::string LocalFileName(std::string_view displayName, std::string_view url) {
  std::string name(displayName);
  std::string_view rest = url;
  // Query and fragment are cut first, so "?v=2" cannot change the extension.
  rest = rest.substr(0, rest.find_first_of("?#"));
  const size_t scheme = rest.find("://");
  if (scheme != std::string_view::npos) {
    rest = rest.substr(scheme + 3);
    const size_t slash = rest.find('/');
    // With a scheme, the host is dropped; a URL with no path has no segment left and gets ".exe".
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  const std::string_view segment = rest.substr(rest.find_last_of('/') == std::string_view::npos ? 0 : rest.find_last_of('/') + 1);
  const size_t dot = segment.find_last_of('.');
  // dot > 0 means a name with only a leading dot, such as ".hidden", has no extension.
  if (dot != std::string_view::npos && dot > 0) {
    const std::string_view ext = segment.substr(dot + 1);
    const bool plain = !ext.empty() && ext.size() <= 16 && std::all_of(ext.begin(), ext.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
    if (plain) return name + "." + std::string(ext);
  }
  return name + ".exe";
}

}  // namespace update
