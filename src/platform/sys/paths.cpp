/*
 * Resolves the program's folders from environment variables, the executable's location and fixed
 * fallbacks. The user-side folders pass through Ensure, which creates them and ignores any error,
 * so a returned path may still not exist.
 */
#include "paths.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

#ifndef TALVO_INSTALLED_DATA_DIR
#define TALVO_INSTALLED_DATA_DIR "/usr/local/share/talvo-qm640"
#endif

namespace fs = std::filesystem;

namespace sys {
namespace {

fs::path EnvDir(const char* var, const char* homeRelative) {
  const char* v = std::getenv(var);
  // An empty variable counts as unset; without HOME the folder goes under /tmp.
  if (v && *v) return fs::path(v);
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/tmp") / homeRelative;
}

fs::path Ensure(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  return p;
}

}  // namespace

fs::path ProgramDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Without /proc/self/exe the current folder is used, or an empty path if that fails too.
  if (ec) return fs::current_path(ec);
  return exe.parent_path();
}

fs::path DataDir() {
  if (const char* v = std::getenv("TALVO_DATA_DIR"); v && *v) return fs::path(v);
  std::error_code ec;
  const fs::path beside = ProgramDir();
  if (fs::exists(beside / "skin", ec)) return beside;
  // For an executable in /usr/bin this is /usr/share/talvo-qm640.
  const fs::path installed = beside.parent_path() / "share" / "talvo-qm640";
  if (fs::exists(installed / "skin", ec)) return installed;
  return fs::path(TALVO_INSTALLED_DATA_DIR);
}

fs::path UserDataDir() { return Ensure(EnvDir("XDG_DATA_HOME", ".local/share") / std::string(kProductName)); }

fs::path DeviceDataDir(std::string_view deviceFolder) {
  // A name such as ".." or "a/b" falls back to the user data folder itself instead of leaving it.
  if (!IsPlainFileName(deviceFolder)) return UserDataDir();
  return Ensure(UserDataDir() / std::string(deviceFolder));
}

fs::path ConfigDir() { return Ensure(EnvDir("XDG_CONFIG_HOME", ".config") / "talvo-qm640"); }

fs::path TempDir() {
  const char* v = std::getenv("TMPDIR");
  return fs::path(v && *v ? v : "/tmp");
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

}  // namespace sys
