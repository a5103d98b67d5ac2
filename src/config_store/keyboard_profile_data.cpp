/*
 * Reads and writes the keyboard's "SystemStages" and "CustomLightMode" members of the profile
 * section held by the CBasicProfiledata base. Reads go through section_ with the non-throwing
 * helpers, so missing or mistyped parts read as 0. Writes go through WritableSection() with
 * EnsureMember/EnsureElement, which create or retype whatever lies on the path. Each getter and
 * setter also stores what it read or wrote in a cached field, so CachedSystemStages,
 * CachedKeyColors and customGroup_ hold the result of the last such call.
 */
#include "config_store/keyboard_profile_data.h"

#include <algorithm>

#include "config_store/json_value_access.h"

namespace config_store {
namespace {

// EnsureMember turns e into an object first, so a null element freshly made by EnsureElement
// becomes a four-member colour object; other members of an existing object are kept.
void WriteColor(Json::Value& e, const KeyColor& c) {
  EnsureMember(e, "Red") = Json::Value(int{c.red});
  EnsureMember(e, "Green") = Json::Value(int{c.green});
  EnsureMember(e, "Blue") = Json::Value(int{c.blue});
  EnsureMember(e, "Alpha") = Json::Value(int{c.alpha});
}

}  // namespace

// Only reads: a missing section or member gives 0, and JsonU16 keeps the low 16 bits, so a stored
// 65537 reads as 1.
KeyboardSystemStages CKeyboardProfiledata::GetSystemStages() {
  const Json::Value& system = JsonMember(section_, "SystemStages");
  KeyboardSystemStages s;
  s.repeat = JsonU16(JsonMember(system, "Repeat"));
  s.repeatDelay = JsonU16(JsonMember(system, "RepeatDelay"));
  s.key6Flag = JsonU16(JsonMember(system, "Key6Flag"));
  s.pollingRate = JsonU16(JsonMember(system, "PollingRate"));
  s.wFlag = JsonU16(JsonMember(system, "WFlag"));
  s.winFlag = JsonU16(JsonMember(system, "WinFlag"));
  cachedSystemStages_ = s;
  return s;
}

// Overwrites all six members; a "SystemStages" that is not an object is replaced by one, and
// unknown members of an existing one stay.
void CKeyboardProfiledata::SetSystemStages(const KeyboardSystemStages& s) {
  Json::Value& system = EnsureMember(WritableSection(), "SystemStages");
  EnsureMember(system, "Repeat") = Json::Value(int{s.repeat});
  EnsureMember(system, "RepeatDelay") = Json::Value(int{s.repeatDelay});
  EnsureMember(system, "Key6Flag") = Json::Value(int{s.key6Flag});
  EnsureMember(system, "PollingRate") = Json::Value(int{s.pollingRate});
  EnsureMember(system, "WFlag") = Json::Value(int{s.wFlag});
  EnsureMember(system, "WinFlag") = Json::Value(int{s.winFlag});
  cachedSystemStages_ = s;
}

// Only keys 0..colors.size()-1 are written: saving 3 colours into a group holding 5 leaves keys 3
// and 4 as they were. Writing group 2 into an empty list makes [null, null, group 2].
void CKeyboardProfiledata::SetCustomLightColors(const std::vector<KeyColor>& colors, int group) {
  if (group < 0 || group >= kMaxCustomGroups) return;
  Json::Value& groups = EnsureMember(EnsureMember(WritableSection(), "CustomLightMode"), "LightColorInfo");
  Json::Value& keys = EnsureElement(groups, static_cast<Json::ArrayIndex>(group));
  for (Json::ArrayIndex k = 0; k < colors.size(); ++k) WriteColor(EnsureElement(keys, k), colors[k]);
  cachedKeyColors_ = colors;
}

// A negative count gives an empty vector, and an out-of-range count gives that many zeros, e.g.
// 300 gives 300 zero colours, cached as well.
std::vector<KeyColor> CKeyboardProfiledata::GetCustomLightColors(int group, int count) {
  std::vector<KeyColor> out(static_cast<size_t>(std::max(count, 0)));
  if (group < 0 || group >= kMaxCustomGroups || count <= 0 || count > kMaxKeyCount) {
    cachedKeyColors_ = out;
    return out;
  }
  // Reading uses the writable section because missing groups and keys are filled in with zero
  // colours on the way.
  Json::Value& groups = EnsureMember(EnsureMember(WritableSection(), "CustomLightMode"), "LightColorInfo");
  Json::Value& keys = EnsureElement(groups, static_cast<Json::ArrayIndex>(group));
  for (Json::ArrayIndex k = 0; k < out.size(); ++k) {
    const Json::Value& existing = JsonElement(keys, k);
    if (existing.isNull()) {
      WriteColor(EnsureElement(keys, k), KeyColor{});
      continue;
    }
    // An element that is not an object reads as all zero through JsonMember; a channel above 255
    // keeps its low 8 bits.
    out[k].red = JsonU8(JsonMember(existing, "Red"));
    out[k].green = JsonU8(JsonMember(existing, "Green"));
    out[k].blue = JsonU8(JsonMember(existing, "Blue"));
    out[k].alpha = JsonU8(JsonMember(existing, "Alpha"));
  }
  cachedKeyColors_ = out;
  return out;
}

void CKeyboardProfiledata::SetCustomLightGroup(int index) {
  customGroup_ = index;
  // No range check here; any int is stored as given.
  EnsureMember(EnsureMember(WritableSection(), "CustomLightMode"), "CustomLightModeGroupIndex") = Json::Value(index);
}

int CKeyboardProfiledata::GetCustomLightGroup() {
  // JsonI32 keeps the low 32 bits of the stored integer; missing or non-numeric reads as 0.
  customGroup_ = JsonI32(JsonMember(JsonMember(section_, "CustomLightMode"), "CustomLightModeGroupIndex"));
  return customGroup_;
}

}  // namespace config_store
