/*
 * Gives the configuration tests byte-exact file reads and writes and JSON parsing through
 * JsonFileUtil, with Parse failing loudly on fixture text that does not parse.
 */
#pragma once
// Small file helpers for the configuration store tests.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <json/value.h>

#include "config_store/json_file_util.h"

namespace config_store::test {

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline Json::Value Parse(const std::string& text) {
  Json::Value v = JsonFileUtil::ParseJsonText(text);
  // A null result from any text but the literal null means the fixture did not parse, so it throws
  // instead of letting a test compare against null.
  if (v.isNull() && text != "null") throw std::runtime_error("test fixture is not valid JSON: " + text);
  return v;
}

inline Json::Value ReadJson(const std::filesystem::path& path) { return JsonFileUtil().ParseJsonFile(path); }

}  // namespace config_store::test
