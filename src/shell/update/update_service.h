#pragma once
// The update service's side of the settings window without any window: the
// table of update targets, the keys and versions sent to the service, one
// check per target and the folder downloads go to. No Qt; the settings
// window's threads call these.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/net/http_client.h"

namespace update {

// One row of the update target table.
struct UpdateTarget {
  int32_t kind = 0;     // 0 the program, 1 a mouse, 2 a keyboard; non-zero: versions in hex
  int32_t link = 1;     // 1; -1 when the device is reached through its receiver
  int32_t version = 0;  // current version; 0: the target is not offered
  std::string_view vendor;
  std::string_view model;  // "ALL" marks the program row
  std::string_view typeName;
  std::string_view displayName;
  std::string_view versionText;  // shown for a kind-0 target until a check succeeds
};

inline constexpr size_t kUpdateTargetCount = 4;
using UpdateTargetList = std::array<UpdateTarget, kUpdateTargetCount>;

inline constexpr UpdateTargetList kUpdateTargetTable = {{
    {1, 1, 0, "VORNE", "RT40P31C", "MS", "MS", ""},
    {1, 1, 0, "VORNE", "RT40P30C", "TALVO QM640", "TALVO QM640", ""},
    {2, 1, 0, "VORNE", "RT40P44C_1", "K27", "K27", ""},
    {0, 1, 0, "VORNE", "ALL", "TALVO-QM640", "AP", "V1000"},
}};

// The fresh copy the main window fills before it opens the settings window.
inline UpdateTargetList UpdateTargetTable() { return kUpdateTargetTable; }

// What FillUpdateVersions needs to know of one entry of the device list.
struct DeviceVersionSource {
  bool hasDevice = false;      // the entry has a device object
  bool linkOpen = false;       // its command link is open
  bool usingReceiver = false;  // the device is reached through its receiver
  bool connected = false;      // the entry shows the device as connected
  uint16_t cableVersion = 0;     // release number of the cable link (HID attributes)
  uint16_t receiverVersion = 0;  // release number of the receiver link
};

// Program version as a number: the build's version with every "." removed,
// read as decimal ("0.1.0" -> 10); 0 when that is not a number.
int32_t ReadProgramVersion();
int32_t ReadProgramVersion(std::string_view dottedVersion);

// The table with current versions: entry k of the device list updates row k
// (entries past the table are ignored), the last row gets programVersion.
UpdateTargetList FillUpdateVersions(std::span<const DeviceVersionSource> entries,
                                    int32_t programVersion = ReadProgramVersion());

// "NULL" for version 0, else Vendor_Kind_Model_TypeName_Link
// ("VORNE_1_RT40P31C_MS_1", through the receiver "VORNE_1_RT40P31C_MS_-1").
std::string BuildTargetKey(const UpdateTarget& target);

// The service's base URL: the settings file's [Update] ServiceUrl when set,
// else the build option TALVO_UPDATE_SERVICE_URL. Only an https URL whose
// path ends in "api/" is used; otherwise (or when none is set) empty, and
// every check then fails as "NO_LINK_SERVER".
std::string UpdateServiceBaseUrl();
bool IsUsableServiceBaseUrl(std::string_view url);

// One update record per list item.
struct UpdateRecord {
  int state = 7;      // item state 0-8
  int deviceId = 0;   // 1: the installer is handed to the desktop, not waited for
  std::string name;   // reply's "name"; "NO_LINK_SERVER" when the service was not reached
  std::string currentText;  // "OldRev"
  std::string versionName;
  std::string newText;      // "updateRev"
  std::string path;         // download URL
  std::filesystem::path localFile;
  // Lower-case hex SHA-256 of the installer, from the reply's "sha256"
  // member; kept only when the reply came over verified https and the value
  // is 64 hex digits, else empty.
  std::string sha256;
};

inline constexpr std::string_view kNoLinkServer = "NO_LINK_SERVER";

struct UpdateServiceConfig {
  std::string baseUrl = UpdateServiceBaseUrl();  // empty: no service
  net::HttpOptions http;
};

// POSTs "app_key=<key>&version=<%x or %d>" plus a terminating zero byte to
// baseUrl + "updates" and reads the reply. The request failing, a non-2xx
// status or no service configured give name "NO_LINK_SERVER"; a reply longer
// than the reply limit, not JSON or not an object gives an empty name (no
// usable reply, not a failure). Members of the wrong JSON type count as
// missing.
UpdateRecord CheckForUpdate(std::string_view key, int32_t version, bool hexadecimal,
                            const UpdateServiceConfig& config = {}, net::AbortHandle* abort = nullptr);

// "V%04x" of the version for a non-zero kind, else the target's VersionText.
std::string CurrentVersionText(const UpdateTarget& target);

// The record a list item starts with before its check: the target's display
// name ("AP" for the program row), current text, state 7, no path.
UpdateRecord InitialRecord(const UpdateTarget& target);

struct TargetCheck {
  UpdateRecord record;
  bool failed = false;  // counts towards "service unreachable"
};

// One target's check as the check thread does it: CheckForUpdate with the
// target's key; a failure is counted and its name cleared; no usable reply
// falls back to the initial texts in state 7; the name becomes the target's
// DisplayName; localFile is set from the path (empty when the update data
// folder is refused).
TargetCheck CheckTarget(const UpdateTarget& target, const UpdateServiceConfig& config = {},
                        net::AbortHandle* abort = nullptr);

// Window status after the check: 1 when any record is offered (state other
// than 0 and 7), else 2 when every target failed (also with no targets),
// else 4.
int StatusAfterCheck(std::span<const UpdateRecord> records, size_t failures);

// The folder downloads go to: "UpdateData" in the system temporary folder,
// created 0700 when missing. A symlink, a non-folder or a folder of another
// user is refused (nullopt, reason in *why); the user's own folder is set
// back to 0700.
std::optional<std::filesystem::path> UpdateDataDir(std::string* why = nullptr);

// DisplayName + the extension of the URL's last path segment (letters,
// digits, '-', '_' only, up to 16 characters), ".exe" when there is none.
std::string LocalFileName(std::string_view displayName, std::string_view url);

}  // namespace update
