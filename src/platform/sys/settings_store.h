#pragma once
// Small persistent settings (what a Windows program keeps in the registry),
// stored as an INI file: "[Section]" headers and "key=value" lines. Every
// change is written through at once, atomically.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace sys {

class SettingsStore {
 public:
  // The program's store: ConfigDir()/settings.ini.
  static SettingsStore& Default();

  explicit SettingsStore(std::filesystem::path file);

  std::optional<std::string> Get(const std::string& section, const std::string& key) const;
  std::string GetString(const std::string& section, const std::string& key, const std::string& fallback = {}) const;
  long long GetInt(const std::string& section, const std::string& key, long long fallback = 0) const;

  // False when the file could not be written (the value stays set in memory).
  bool SetString(const std::string& section, const std::string& key, const std::string& value);
  bool SetInt(const std::string& section, const std::string& key, long long value);
  bool Remove(const std::string& section, const std::string& key);

  const std::filesystem::path& File() const { return file_; }

 private:
  void Load();
  bool SaveLocked() const;
  std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::map<std::string, std::map<std::string, std::string>> sections_;
};

}  // namespace sys
