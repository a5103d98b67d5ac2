/*
 * Reads and writes the mouse's shooting-pattern JSON files. Bullet editing maps a BulletSetting
 * onto six consecutive entries of "Events". An imported document is validated before its exact
 * bytes replace a gun's file. The four guns' files are also read as macro event lists for the
 * device. Each ShootPatternFiles method parses its file afresh and writes back atomically, so no
 * state is kept between calls. The helpers read missing or mistyped values as 0 instead of
 * throwing.
 */
#include "config_store/shoot_patterns.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "config_store/json_file_util.h"
#include "config_store/json_value_access.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/debug_output.h"

namespace config_store {
namespace {

// A pattern document of 180 events is some 25 KB; anything far beyond that is
// not one, and is not read into memory whole.
constexpr std::uintmax_t kMaxPatternFileSize = 1024 * 1024;

// Lengths must match first; only ASCII A-Z is folded, by adding 32, so "DOWN" equals "down" while
// every other byte must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

// Saturates rather than truncates, so a 64-bit 5000000000 becomes INT_MAX instead of wrapping.
int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// A number of an event: an integer, or decimal text as the macro files write
// "Delay". Anything else reads as 0.
int EventNumber(const Json::Value& v) {
  // Text goes through LeadingNumber, so "80" reads 80, "12ms" reads 12 and "abc" reads 0.
  if (v.isString()) return LeadingNumber(v.asString());
  return ClampToInt(JsonInt(v));
}

// Anything other than the text "down" in any case, including a number or null, reads as false, so
// the direction shows unselected.
bool IsDownAction(const Json::Value& v) { return v.isString() && EqualsNoCase(v.asString(), "down"); }

void SetEvent(Json::Value& event, const char* action, int button, int delay, int type) {
  // Only the four keys of an event change; anything else an event holds stays.
  if (!event.isObject()) event = Json::Value(Json::objectValue);
  // Plain assignment replaces whatever type the key held before.
  event["Action"] = action;
  event["Button"] = button;
  event["Delay"] = delay;
  event["Type"] = type;
}

// Whole number in [lo, hi]: an integral JSON number, or (allowText) text that
// is nothing but decimal digits.
bool NumberIn(const Json::Value& v, int64_t lo, int64_t hi, bool allowText) {
  if (v.isString()) {
    if (!allowText) return false;
    const std::string text = v.asString();
    // At most nine digits, so the value fits int64 before strtoll runs and no overflow check is
    // needed; leading zeros pass, so "0080" is 80.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
      if (c < '0' || c > '9') return false;
    }
    const int64_t n = std::strtoll(text.c_str(), nullptr, 10);
    return n >= lo && n <= hi;
  }
  // true and false are refused even though they could convert to 0 and 1.
  if (!v.isIntegral() || v.isBool()) return false;
  // A value above INT64_MAX is mapped to INT64_MAX instead of calling asInt64, which would throw;
  // it then fails any smaller hi.
  const int64_t n = v.isUInt64() && !v.isInt64() ? INT64_MAX : v.asInt64();
  return n >= lo && n <= hi;
}

const Json::Value* Find(const Json::Value& object, std::string_view key) {
  // Callers pass only objects; the result is null when the key is absent.
  return object.find(key.data(), key.data() + key.size());
}

bool IsPatternEvent(const Json::Value& event) {
  // Null entries are accepted because WriteBullet leaves nulls in the positions before a later
  // bullet.
  if (event.isNull()) return true;
  if (!event.isObject()) return false;
  // A key that is absent is allowed; only keys that are present are checked.
  if (const Json::Value* a = Find(event, "Action")) {
    if (!a->isString() || !(EqualsNoCase(a->asString(), "down") || EqualsNoCase(a->asString(), "up"))) return false;
  }
  if (const Json::Value* t = Find(event, "Type")) {
    if (!NumberIn(*t, 0, 255, false)) return false;
    // Reading it as an int64 is safe here, because NumberIn with text refused has just confirmed
    // an integral number in 0..255.
    const int64_t type = t->asInt64();
    if (type != kShootMouseButtonType && type != kShootHorizontalMoveType && type != kShootVerticalMoveType) return false;
  }
  if (const Json::Value* b = Find(event, "Button")) {
    if (!NumberIn(*b, 0, 255, false)) return false;
  }
  if (const Json::Value* d = Find(event, "Delay")) {
    // Only "Delay" may be text, matching how the macro files write it.
    if (!NumberIn(*d, 0, kShootMaxDelay, true)) return false;
  }
  return true;
}

}  // namespace

std::filesystem::path ShootPatternPath(const std::filesystem::path& folder, int gun) {
  // The gun number is not range-checked; gun 2 gives folder/"ShootData_2.Shoot".
  return folder / (std::string(kShootFilePrefix) + std::to_string(gun) + std::string(kShootFileExtension));
}

int LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping at INT_MAX + 1 lets "-2147483648" give INT_MIN exactly. "99999999999" stays at
    // 2147483648 and then clamps to INT_MAX.
    if (value > int64_t{INT_MAX} + 1) value = int64_t{INT_MAX} + 1;  // stays beyond the range, never overflows
  }
  return ClampToInt(negative ? -value : value);
}

BulletSetting LimitToDevice(BulletSetting s) {
  s.xDistance = std::clamp(s.xDistance, 0, kShootMaxDistance);
  s.yDistance = std::clamp(s.yDistance, 0, kShootMaxDistance);
  s.delay = std::clamp(s.delay, 0, kShootMaxDelay);
  return s;
}

BulletSetting ReadBullet(const Json::Value& document, int bullet) {
  BulletSetting s;
  if (bullet < 0 || bullet >= kShootBulletCount) return s;
  const Json::Value& events = JsonMember(document, "Events");
  // Only the horizontal and vertical moves carry edited values: bullet 3 reads events 20 and 21.
  const Json::Value& x = JsonElement(events, static_cast<Json::ArrayIndex>(bullet * kShootEventsPerBullet + 2));
  const Json::Value& y = JsonElement(events, static_cast<Json::ArrayIndex>(bullet * kShootEventsPerBullet + 3));
  s.xDistance = EventNumber(JsonMember(x, "Button"));
  s.yDistance = EventNumber(JsonMember(y, "Button"));
  // The bullet's delay is the pause after the vertical move, not after the button events.
  s.delay = EventNumber(JsonMember(y, "Delay"));
  s.xLeft = IsDownAction(JsonMember(x, "Action"));
  s.yUp = IsDownAction(JsonMember(y, "Action"));
  return s;
}

void WriteBullet(Json::Value& document, int bullet, const BulletSetting& s) {
  if (bullet < 0 || bullet >= kShootBulletCount) return;
  Json::Value& events = EnsureMember(document, "Events");
  // EnsureElement grows the array as needed, so writing bullet 5 into an empty list fills
  // positions 0..29 with null.
  const auto at = [&](int k) -> Json::Value& {
    return EnsureElement(events, static_cast<Json::ArrayIndex>(bullet * kShootEventsPerBullet + k));
  };
  const char* xDir = s.xLeft ? "down" : "up";
  const char* yDir = s.yUp ? "down" : "up";
  SetEvent(at(0), "down", kShootLeftButton, 10, kShootMouseButtonType);
  SetEvent(at(1), "up", kShootLeftButton, 0, kShootMouseButtonType);
  SetEvent(at(2), xDir, s.xDistance, 5, kShootHorizontalMoveType);
  SetEvent(at(3), yDir, s.yDistance, s.delay, kShootVerticalMoveType);
  SetEvent(at(4), xDir, 0, 0, kShootHorizontalMoveType);
  SetEvent(at(5), yDir, 0, 0, kShootVerticalMoveType);
}

ShootDocumentProblem CheckShootDocument(const Json::Value& document, int* badIndex) {
  // The index is reset first, so it stays -1 for every outcome except kBadEvent.
  if (badIndex) *badIndex = -1;
  if (document.isNull()) return ShootDocumentProblem::kNotJson;
  const Json::Value& events = JsonMember(document, "Events");
  if (!events.isArray()) return ShootDocumentProblem::kNoEventList;
  // The size check runs before the loop, so an oversized list is refused without being scanned.
  if (events.size() > static_cast<Json::ArrayIndex>(kShootEventCount)) return ShootDocumentProblem::kTooManyEvents;
  for (Json::ArrayIndex i = 0; i < events.size(); ++i) {
    if (!IsPatternEvent(events[i])) {
      if (badIndex) *badIndex = static_cast<int>(i);
      return ShootDocumentProblem::kBadEvent;
    }
  }
  return ShootDocumentProblem::kNone;
}

std::vector<std::vector<MacroEvent>> ReadShootEventLists(const std::filesystem::path& folder,
                                                         std::vector<MacroReadReport>* report) {
  std::vector<std::vector<MacroEvent>> lists(kShootGunCount);
  // The report holds one entry per gun even when a file is missing.
  if (report) report->assign(kShootGunCount, MacroReadReport{});
  JsonFileUtil json;
  for (int g = 0; g < kShootGunCount; ++g) {
    lists[static_cast<size_t>(g)] =
        ReadMacroEvents(json.ParseJsonFile(ShootPatternPath(folder, g)), report ? &(*report)[static_cast<size_t>(g)] : nullptr);
  }
  return lists;
}

BulletSetting ShootPatternFiles::LoadBullet(const std::filesystem::path& file, int bullet) const {
  return ReadBullet(JsonFileUtil().ParseJsonFile(file), bullet);
}

bool ShootPatternFiles::SaveBullet(const std::filesystem::path& file, int bullet, const BulletSetting& setting) const {
  // The range check comes before the file is touched, so an invalid bullet neither sets a file
  // aside nor rewrites it.
  if (bullet < 0 || bullet >= kShootBulletCount) return false;
  JsonFileUtil json;
  Json::Value document = json.ParseJsonFile(file);
  // The null document is kept; WriteBullet turns it into an object holding only "Events".
  if (document.isNull()) json.SetAsideDamagedFile(file);
  WriteBullet(document, bullet, setting);
  return json.WriteJsonFile(document, file);
}

bool ShootPatternFiles::IsReadable(const std::filesystem::path& file) const {
  return !JsonFileUtil().ParseJsonFile(file).isNull();
}

bool ShootPatternFiles::Reset(const std::filesystem::path& defaultFile, const std::filesystem::path& target) const {
  // The damaged target is set aside before it is overwritten, so its content is not lost.
  JsonFileUtil().SetAsideDamagedFile(target);
  std::optional<std::string> data = sys::ReadWholeFile(defaultFile);
  if (!data) sys::DebugOutF("shooting pattern: default copy %s cannot be read", defaultFile.c_str());
  // An unreadable default still writes an empty file, giving the state the header describes.
  return sys::WriteFileAtomic(target, data ? *data : std::string());
}

ShootImportResult ShootPatternFiles::Import(const std::filesystem::path& source,
                                            const std::filesystem::path& target) const {
  ShootImportResult result;
  if (source.empty()) {
    result.error = ShootImportResult::kEmptyPath;
    return result;
  }
  std::error_code ec;
  // The error_code overloads never throw, so a missing source or a directory becomes kUnreadable.
  const std::uintmax_t size = std::filesystem::file_size(source, ec);
  if (ec || !std::filesystem::is_regular_file(source, ec)) {
    result.error = ShootImportResult::kUnreadable;
    return result;
  }
  // Size is checked before reading, so a large file is never loaded whole; it reports kNotPattern
  // with kTooLarge.
  if (size > kMaxPatternFileSize) {
    result.error = ShootImportResult::kNotPattern;
    result.problem = ShootDocumentProblem::kTooLarge;
    return result;
  }
  const std::optional<std::string> data = sys::ReadWholeFile(source);
  if (!data) {
    result.error = ShootImportResult::kUnreadable;
    return result;
  }
  // The bytes validated here are the same bytes written, so the target receives exactly what was
  // checked.
  result.problem = CheckShootDocument(JsonFileUtil::ParseJsonText(*data), &result.badEvent);
  if (result.problem != ShootDocumentProblem::kNone) {
    result.error = ShootImportResult::kNotPattern;
    return result;
  }
  // On a write failure, problem stays kNone and error alone tells why.
  if (!sys::WriteFileAtomic(target, *data)) result.error = ShootImportResult::kWriteFailed;
  return result;
}

bool ShootPatternFiles::Export(const std::filesystem::path& source, const std::filesystem::path& target) const {
  // An empty target is refused before the source is read.
  if (target.empty()) return false;
  const std::optional<std::string> data = sys::ReadWholeFile(source);
  if (!data) {
    sys::DebugOutF("shooting pattern: %s cannot be read for export", source.c_str());
    return false;
  }
  return sys::WriteFileAtomic(target, *data);
}

}  // namespace config_store
