/*
 * Keeps the INI file in memory as a map of sections to sorted keys, loaded once by the
 * constructor. Every Set and Remove changes the map and rewrites the whole file through
 * WriteFileAtomic while holding mutex_, so concurrent changes are saved one at a time. Comments
 * and the key order of the original file are not kept: the file is written back sorted.
 */
#include "settings_store.h"

#include <charconv>
#include <sstream>

#include "atomic_file.h"
#include "paths.h"

namespace sys {
namespace {
std::string Trim(std::string s) {
  const char* ws = " \t\r\n";
  // For an all-blank string find_first_not_of gives npos, so everything is erased;
  // find_last_not_of then gives npos, and +1 wraps to 0, leaving it empty.
  s.erase(0, s.find_first_not_of(ws));
  s.erase(s.find_last_not_of(ws) + 1);
  return s;
}
}  // namespace

SettingsStore& SettingsStore::Default() {
  static SettingsStore store(ConfigDir() / "settings.ini");
  return store;
}

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) { Load(); }

void SettingsStore::Load() {
  auto text = ReadWholeFile(file_);
  if (!text) return;
  std::istringstream in(*text);
  std::string line, section;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      // The name between the brackets is not trimmed; keys that come before any header go into
      // section "".
      section = line.substr(1, line.size() - 2);
      continue;
    }
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    // A repeated key keeps its last value, and text after the first '=' stays in the value, so
    // "a=b=c" sets a to "b=c".
    sections_[section][Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
  }
}

bool SettingsStore::SaveLocked() const {
  std::string out;
  for (const auto& [name, keys] : sections_) {
    // Sections emptied by Remove are left out of the file.
    if (keys.empty()) continue;
    out += "[" + name + "]\n";
    for (const auto& [k, v] : keys) out += k + "=" + v + "\n";
    out += "\n";
  }
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  return WriteFileAtomic(file_, out);
}

std::optional<std::string> SettingsStore::Get(const std::string& section, const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto s = sections_.find(section);
  if (s == sections_.end()) return std::nullopt;
  auto k = s->second.find(key);
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

std::string SettingsStore::GetString(const std::string& section, const std::string& key,
                                     const std::string& fallback) const {
  return Get(section, key).value_or(fallback);
}

long long SettingsStore::GetInt(const std::string& section, const std::string& key, long long fallback) const {
  auto v = Get(section, key);
  if (!v) return fallback;
  long long out = 0;
  auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
  // Trailing text gives the fallback: "12x" and "+5" fall back, while "-5" parses.
  return (ec == std::errc() && p == v->data() + v->size()) ? out : fallback;
}

bool SettingsStore::SetString(const std::string& section, const std::string& key, const std::string& value) {
  std::string clean;
  // Without this, a value holding a newline would become extra lines, and so extra keys or
  // headers, on the next Load.
  for (char c : value) clean += (c == '\n' || c == '\r') ? ' ' : c;  // one line per value
  std::lock_guard lock(mutex_);
  sections_[section][key] = clean;
  return SaveLocked();
}

bool SettingsStore::SetInt(const std::string& section, const std::string& key, long long value) {
  return SetString(section, key, std::to_string(value));
}

bool SettingsStore::Remove(const std::string& section, const std::string& key) {
  std::lock_guard lock(mutex_);
  auto s = sections_.find(section);
  // Removing a key that is not there counts as success and does not rewrite the file.
  if (s == sections_.end() || !s->second.erase(key)) return true;
  return SaveLocked();
}

}  // namespace sys
