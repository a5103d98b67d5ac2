#pragma once
// Access to JSON values read from files that a user or another program may
// have edited. JsonCpp throws when a value is used as the wrong type (a
// member of a number, an element of an object, asInt() of a string); these
// helpers never do: reading a value of the wrong type reads as missing, and
// writing turns it into the type needed first.

#include <cstdint>
#include <string>

#include <json/value.h>

namespace config_store {

// ---- Reading (never throws, never changes the value) ----

// The member, or a null value when v is not an object or has no such member.
const Json::Value& JsonMember(const Json::Value& v, const char* key);

// The element, or a null value when v is not an array or is too short.
const Json::Value& JsonElement(const Json::Value& v, Json::ArrayIndex index);

// The number of elements of an array; 0 for anything else.
Json::ArrayIndex JsonArraySize(const Json::Value& v);

// A number (or a boolean as 0/1) as a 64-bit integer; 0 for anything else,
// also for a real number outside the 64-bit range.
int64_t JsonInt(const Json::Value& v);

// An integer stored as a flag: non-zero is true.
inline bool JsonFlag(const Json::Value& v) { return JsonInt(v) != 0; }

// Integers narrowed to a record field by keeping the low bits.
inline uint8_t JsonU8(const Json::Value& v) { return static_cast<uint8_t>(JsonInt(v)); }
inline uint16_t JsonU16(const Json::Value& v) { return static_cast<uint16_t>(JsonInt(v)); }
inline int32_t JsonI32(const Json::Value& v) { return static_cast<int32_t>(static_cast<uint32_t>(JsonInt(v))); }
inline uint32_t JsonU32(const Json::Value& v) { return static_cast<uint32_t>(JsonInt(v)); }

// The UTF-8 text of a string; empty for anything else.
std::string JsonText(const Json::Value& v);

// ---- Writing (creates what is missing on the way) ----

// The member key of v; v becomes an object first when it is not one.
Json::Value& EnsureMember(Json::Value& v, const char* key);

// Element index of v; v becomes an array first when it is not one, and grows
// with null elements up to index.
Json::Value& EnsureElement(Json::Value& v, Json::ArrayIndex index);

}  // namespace config_store
