/*
 * Provides null-tolerant readers and creating writers over jsoncpp values. The const readers never
 * modify anything; they return the shared null singleton when a type or index does not fit, so
 * calls can be chained through missing members. The Ensure writers instead replace a value of the
 * wrong type with an empty container and return a reference into it.
 */
#include "config_store/json_value_access.h"

#include <cmath>

namespace config_store {

const Json::Value& JsonMember(const Json::Value& v, const char* key) {
  if (!v.isObject()) return Json::Value::nullSingleton();
  // find looks the key up by explicit length and, unlike operator[], never inserts.
  const Json::Value* found = v.find(key, key + std::char_traits<char>::length(key));
  return found ? *found : Json::Value::nullSingleton();
}

const Json::Value& JsonElement(const Json::Value& v, Json::ArrayIndex index) {
  if (!v.isArray() || index >= v.size()) return Json::Value::nullSingleton();
  return v[index];
}

Json::ArrayIndex JsonArraySize(const Json::Value& v) { return v.isArray() ? v.size() : 0; }

int64_t JsonInt(const Json::Value& v) {
  switch (v.type()) {
    case Json::intValue:
      return v.asInt64();
    case Json::uintValue:
      return static_cast<int64_t>(v.asUInt64());
    case Json::booleanValue:
      return v.asBool() ? 1 : 0;
    case Json::realValue: {
      const double d = v.asDouble();
      // 2^63 is exactly representable; anything at or beyond it does not fit.
      if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return 0;
      return static_cast<int64_t>(d);
    }
    default:
      return 0;
  }
}

std::string JsonText(const Json::Value& v) { return v.isString() ? v.asString() : std::string(); }

Json::Value& EnsureMember(Json::Value& v, const char* key) {
  // Any non-object, null included, is replaced, so a scalar or array already stored here is lost.
  if (!v.isObject()) v = Json::Value(Json::objectValue);
  return v[key];
}

Json::Value& EnsureElement(Json::Value& v, Json::ArrayIndex index) {
  if (!v.isArray()) v = Json::Value(Json::arrayValue);
  // operator[] grows the array with nulls up to index.
  return v[index];
}

}  // namespace config_store
