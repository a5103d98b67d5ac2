/*
 * Provides headset profile accessors over the JSON section held by the base class: system stage
 * settings, ten-band equaliser presets, custom curve names and custom curve values. Reads go
 * through section_ with helpers that give null for missing values. Writes go through
 * WritableSection() with EnsureMember and EnsureElement, which create missing objects and arrays.
 * Preset numbers are mapped to array elements by EqPresetElement before any band access. The
 * system stages last read or written are kept in cachedStages_.
 */
#include "config_store/headset_profile_data.h"

#include "config_store/json_value_access.h"
#include "config_store/text_util.h"

namespace config_store {

// For example, 5 maps to element 5, 0 or 40 maps to element 1, and 13 maps to -1 so callers skip
// it; this mapping never yields element 0.
int CHs6533Profiledata::EqPresetElement(int eqType) {
  if (eqType == kCustomEqType) return -1;
  if (eqType >= 1 && eqType <= 12) return eqType;
  return 1;
}

HeadsetSystemSetStages CHs6533Profiledata::GetSystemSetStages() {
  // These key spellings must match the ones SetSystemSetStages writes, or values would not
  // round-trip.
  const Json::Value& s = JsonMember(section_, "SystemSetStages");
  HeadsetSystemSetStages out;
  out.magicEnable = JsonI32(JsonMember(s, "MagicEnable"));
  out.magicType = JsonI32(JsonMember(s, "MagicType"));
  out.eqType = JsonI32(JsonMember(s, "EqType"));
  out.customEqSelectIndex = JsonI32(JsonMember(s, "CustomEqSeletIndex"));
  out.micInSelect = JsonI32(JsonMember(s, "MicInSelect"));
  out.micInValue = JsonI32(JsonMember(s, "MicInValue"));
  out.micMonitorSelect = JsonI32(JsonMember(s, "MicMoniterSelect"));
  out.micMonitorValue = JsonI32(JsonMember(s, "MicMoniterValue"));
  // The cache is refreshed on every read as well as every write, so CachedSystemSetStages holds
  // whichever happened last.
  cachedStages_ = out;
  return out;
}

void CHs6533Profiledata::SetSystemSetStages(const HeadsetSystemSetStages& in) {
  Json::Value& s = EnsureMember(WritableSection(), "SystemSetStages");
  EnsureMember(s, "MagicEnable") = Json::Value(in.magicEnable);
  EnsureMember(s, "MagicType") = Json::Value(in.magicType);
  EnsureMember(s, "EqType") = Json::Value(in.eqType);
  EnsureMember(s, "CustomEqSeletIndex") = Json::Value(in.customEqSelectIndex);
  EnsureMember(s, "MicInSelect") = Json::Value(in.micInSelect);
  EnsureMember(s, "MicInValue") = Json::Value(in.micInValue);
  EnsureMember(s, "MicMoniterSelect") = Json::Value(in.micMonitorSelect);
  EnsureMember(s, "MicMoniterValue") = Json::Value(in.micMonitorValue);
  cachedStages_ = in;
}

std::vector<int> CHs6533Profiledata::ReadBands(const char* key, Json::ArrayIndex element) {
  // Starts as ten zeros, which is also the result for a missing element.
  std::vector<int> out(kEqBandCount, 0);
  const Json::Value& bands = JsonElement(JsonMember(section_, key), element);
  // A missing element is written back as ten zeros, so even a read changes the in-memory section
  // and pads a shorter array up to element.
  if (bands.isNull()) {
    WriteBands(key, element, EqBands{});
    return out;
  }
  for (int b = 0; b < kEqBandCount; ++b) {
    // Bands are read by position; a shorter stored array gives null for the missing positions and
    // is not extended here.
    out[b] = JsonI32(JsonMember(JsonElement(bands, static_cast<Json::ArrayIndex>(b)), "value"));
  }
  return out;
}

void CHs6533Profiledata::WriteBands(const char* key, Json::ArrayIndex element, const EqBands& values) {
  // A section or key of the wrong type is replaced by an empty container, which discards what was
  // stored there.
  Json::Value& bands = EnsureElement(EnsureMember(WritableSection(), key), element);
  for (int b = 0; b < kEqBandCount; ++b) {
    EnsureMember(EnsureElement(bands, static_cast<Json::ArrayIndex>(b)), "value") = Json::Value(values[b]);
  }
}

void CHs6533Profiledata::SetEqValues(int eqType, const EqBands& values) {
  const int element = EqPresetElement(eqType);
  // Type 13 stores nothing here; custom curves go through SetCustomEqValues.
  if (element < 0) return;
  WriteBands("EQHzValueInfo", static_cast<Json::ArrayIndex>(element), values);
}

std::vector<int> CHs6533Profiledata::GetEqValues(int eqType) {
  const int element = EqPresetElement(eqType);
  if (element < 0) return {};
  return ReadBands("EQHzValueInfo", static_cast<Json::ArrayIndex>(element));
}

void CHs6533Profiledata::SetCustomEqNames(const std::vector<std::wstring>& names) {
  // The list is built fresh and assigned whole, so stored names beyond the new list's length are
  // dropped.
  Json::Value list(Json::arrayValue);
  for (const std::wstring& name : names) {
    Json::Value e(Json::objectValue);
    e["Name"] = WideToUtf8(name);
    list.append(std::move(e));
  }
  WritableSection()["CustomEQNameInfo"] = std::move(list);
}

std::vector<std::wstring> CHs6533Profiledata::GetCustomEqNames() {
  const Json::Value& list = JsonMember(section_, "CustomEQNameInfo");
  std::vector<std::wstring> out;
  // JsonArraySize gives 0 for a missing or non-array member, so both the reservation and the loop
  // are empty then.
  out.reserve(JsonArraySize(list));
  for (Json::ArrayIndex i = 0; i < JsonArraySize(list); ++i) {
    // An entry without a string "Name" becomes an empty name, so there is still exactly one name
    // per stored entry.
    out.push_back(Utf8ToWide(JsonText(JsonMember(list[i], "Name"))));
  }
  return out;
}

void CHs6533Profiledata::SetCustomEqValues(int index, const EqBands& values) {
  // The index is bounded because WriteBands would otherwise pad the array up to any index
  // requested.
  if (index < 0 || index >= kMaxCustomCurves) return;
  WriteBands("CustomEQHzValueInfo", static_cast<Json::ArrayIndex>(index), values);
}

std::vector<int> CHs6533Profiledata::GetCustomEqValues(int index) {
  // An out-of-range index returns zeros without touching the section, unlike ReadBands on a
  // missing in-range element.
  if (index < 0 || index >= kMaxCustomCurves) return std::vector<int>(kEqBandCount, 0);
  return ReadBands("CustomEQHzValueInfo", static_cast<Json::ArrayIndex>(index));
}

void CHs6533Profiledata::RemoveCustomEqValues(int index) {
  // Uses section_ directly and returns early when there is nothing to remove, so no empty member
  // is created.
  if (index < 0 || !section_.isObject() || !section_.isMember("CustomEQHzValueInfo")) return;
  Json::Value& curves = section_["CustomEQHzValueInfo"];
  if (!curves.isArray() || static_cast<Json::ArrayIndex>(index) >= curves.size()) return;
  Json::Value removed;
  // removeIndex shifts the later elements down one place; the removed value is discarded.
  curves.removeIndex(static_cast<Json::ArrayIndex>(index), &removed);
}

}  // namespace config_store
