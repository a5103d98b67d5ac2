/*
 * Converts between a macro file's JSON and a list of MacroEvent values. ReadMacroEvents checks
 * each element of "Events" in a fixed order (object, kind, button, the 4000-event limit) and drops
 * or keeps it; a kept event then has its delay read by ReadDelay, whose outcome is tallied in the
 * report. MacroEventToJson and BuildMacroDocument write the form the reader takes back, with the
 * delay as decimal text.
 */
#include "config_store/macro_file.h"

#include <climits>

#include "config_store/json_value_access.h"

namespace config_store {
namespace {

// Each outcome matches one delay counter of MacroReadReport.
enum class DelayRead { kOk, kMissing, kNegative, kHuge };

// "Delay" as text (the form every save writes) or as a number.
DelayRead ReadDelay(const Json::Value& v, uint16_t& out) {
  // out stays 0 on every early return; only kHuge and kOk set it later.
  out = 0;
  int64_t value = 0;
  if (v.isString()) {
    const std::string text = v.asString();
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // Leading spaces and tabs and one sign are consumed before the digits are counted, so "-"
    // alone or "" reads as kMissing and "-0" reads as 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const size_t digits = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      // Characters after the digits are ignored: "12ms" reads as 12; once past 65535 the value is
      // pinned at 65536, so a 30-digit text gives kHuge.
      value = value * 10 + (text[i] - '0');
      if (value > kMacroMaxDelay) value = int64_t{kMacroMaxDelay} + 1;  // stays beyond, never overflows
    }
    if (i == digits) return DelayRead::kMissing;
    if (negative && value != 0) return DelayRead::kNegative;
  } else if (v.isNumeric() && !v.isBool()) {
    // A real with a fraction is truncated, 12.7 giving 12; a whole real such as 12.0 takes the
    // integer branch below.
    if (v.isDouble() && !v.isIntegral()) {
      const double d = v.asDouble();
      if (d < 0) return DelayRead::kNegative;
      value = d > kMacroMaxDelay ? int64_t{kMacroMaxDelay} + 1 : static_cast<int64_t>(d);
    } else if (v.isUInt64() && !v.isInt64()) {
      value = int64_t{kMacroMaxDelay} + 1;
    } else {
      value = v.asInt64();
      if (value < 0) return DelayRead::kNegative;
    }
  } else {
    return DelayRead::kMissing;
  }
  // Too large is clamped: 70000 reads as 65535 with kHuge.
  if (value > kMacroMaxDelay) {
    out = static_cast<uint16_t>(kMacroMaxDelay);
    return DelayRead::kHuge;
  }
  out = static_cast<uint16_t>(value);
  return DelayRead::kOk;
}

// An integral number in [lo, hi] (a whole real number counts), else nothing.
bool SmallInt(const Json::Value& v, int lo, int hi, int& out) {
  if (!v.isNumeric() || v.isBool() || !v.isIntegral()) return false;
  // Values beyond int64 are refused before asInt64; a whole real such as 7.0 passes as 7.
  if (v.isUInt64() && !v.isInt64()) return false;
  const int64_t n = v.asInt64();
  if (n < lo || n > hi) return false;
  out = static_cast<int>(n);
  return true;
}

}  // namespace

bool IsMacroEventType(int type) {
  // Kinds 2 and 3 are accepted as bare numbers.
  return type == kMacroMouseButton || type == 2 || type == 3 || type == kMacroHorizontalMove ||
         type == kMacroVerticalMove || type == kMacroModifierKey || type == kMacroKey;
}

std::vector<MacroEvent> ReadMacroEvents(const Json::Value& document, MacroReadReport* report) {
  MacroReadReport local;
  MacroReadReport& r = report ? *report : local;
  // The report is reset, so its counts describe this call only; with no report the local one
  // absorbs them.
  r = MacroReadReport{};
  std::vector<MacroEvent> events;
  const Json::Value& list = JsonMember(document, "Events");
  const Json::ArrayIndex n = JsonArraySize(list);
  for (Json::ArrayIndex i = 0; i < n; ++i) {
    const Json::Value& e = list[i];
    if (!e.isObject()) {
      ++r.badEvents;
      continue;
    }
    int type = 0;
    // The kind is checked before the button, so an event wrong in both counts only as an unknown
    // kind.
    if (!SmallInt(JsonMember(e, "Type"), 0, 255, type) || !IsMacroEventType(type)) {
      ++r.unknownKinds;
      continue;
    }
    int button = 0;
    if (!SmallInt(JsonMember(e, "Button"), 0, 255, button)) {
      ++r.badEvents;
      continue;
    }
    // The limit is checked after validity, so invalid events past the 4000th are still counted as
    // bad or unknown, not beyond the limit.
    if (events.size() >= static_cast<size_t>(kMacroMaxEvents)) {
      ++r.beyondLimit;
      continue;
    }
    MacroEvent event;
    event.type = static_cast<uint8_t>(type);
    event.button = static_cast<uint8_t>(button);
    // Only exact "down" is down; a missing or mistyped "Action" reads as up.
    event.down = JsonText(JsonMember(e, "Action")) == "down";
    switch (ReadDelay(JsonMember(e, "Delay"), event.delay)) {
      case DelayRead::kOk:
        break;
      case DelayRead::kMissing:
        ++r.missingDelays;
        break;
      case DelayRead::kNegative:
        ++r.negativeDelays;
        break;
      case DelayRead::kHuge:
        ++r.hugeDelays;
        break;
    }
    events.push_back(event);
  }
  return events;
}

Json::Value MacroEventToJson(const MacroEvent& event) {
  Json::Value e(Json::objectValue);
  e["Action"] = event.down ? "down" : "up";
  e["Button"] = event.button;
  e["Type"] = event.type;
  e["Delay"] = std::to_string(event.delay);
  return e;
}

Json::Value BuildMacroDocument(const std::string& nameUtf8, const std::string& guid,
                               const std::vector<MacroEvent>& events) {
  Json::Value doc(Json::objectValue);
  doc["MacroName"] = nameUtf8;
  doc["Guid"] = guid;
  Json::Value& list = doc["Events"] = Json::Value(Json::arrayValue);
  for (const MacroEvent& e : events) list.append(MacroEventToJson(e));
  doc["Version"] = kMacroFileVersion;
  return doc;
}

bool IsMacroDocument(const Json::Value& document) { return JsonMember(document, "Events").isArray(); }

}  // namespace config_store
