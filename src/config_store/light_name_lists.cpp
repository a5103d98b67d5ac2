/*
 * Turns the per-row lists of the default-light document and of the light configuration into
 * vectors of wide strings and values. Row picks element row of the array under a key, and Names
 * maps each element of that list to its "LightName" text. An element without usable text still
 * yields an empty name, so list positions keep matching panel mode numbers.
 */
#include "config_store/light_name_lists.h"

#include "config_store/json_value_access.h"
#include "config_store/text_util.h"

namespace config_store {
namespace {

const Json::Value& Row(const Json::Value& doc, const char* key, int row) {
  // A negative row would wrap to a huge unsigned index, so it is answered with null here.
  if (row < 0) return Json::Value::nullSingleton();
  return JsonElement(JsonMember(doc, key), static_cast<Json::ArrayIndex>(row));
}

std::vector<std::wstring> Names(const Json::Value& list) {
  std::vector<std::wstring> out;
  for (Json::ArrayIndex i = 0; i < JsonArraySize(list); ++i) {
    // i stays below the array size, so list is an array here; a non-object element gives an empty
    // name rather than being skipped.
    out.push_back(Utf8ToWide(JsonText(JsonMember(list[i], "LightName"))));
  }
  return out;
}

}  // namespace

int DefaultLightModes::CodeForMode(int mode) const {
  if (mode < 0 || static_cast<size_t>(mode) >= codes.size()) return -1;
  return codes[static_cast<size_t>(mode)];
}

int DefaultLightModes::ModeForCode(int code) const {
  // Linear search: when two modes share a code, the lower mode number wins.
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == code) return static_cast<int>(i);
  }
  return -1;
}

DefaultLightModes ReadDefaultLightModes(const Json::Value& defaultLight, int row) {
  DefaultLightModes out;
  const Json::Value& modes = Row(defaultLight, "DefaultLightName", row);
  out.names = Names(modes);
  // names, visible and codes each get one entry per element, so all three have the same length.
  for (Json::ArrayIndex i = 0; i < JsonArraySize(modes); ++i) {
    out.visible.push_back(JsonFlag(JsonMember(modes[i], "visible")));
    out.codes.push_back(JsonI32(JsonMember(modes[i], "value")));
  }
  out.areaNames = Names(Row(defaultLight, "AreaLightName", row));
  return out;
}

std::vector<std::wstring> ReadCustomLightNames(const Json::Value& lightConfig, int row) {
  return Names(Row(lightConfig, "LightInfo", row));
}

}  // namespace config_store
