#include "test_env.h"

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace talvo::test {
namespace {
fs::path g_home;
std::atomic<int> g_counter{0};
}  // namespace

void InstallTestHome() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/talvo-test-XXXXXX";
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  g_home = tmpl;
  const std::pair<const char*, const char*> dirs[] = {
      {"HOME", "home"},          {"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "config"},
      {"XDG_RUNTIME_DIR", "run"}, {"XDG_CACHE_HOME", "cache"}, {"TMPDIR", "tmp"}};
  for (const auto& [var, sub] : dirs) {
    fs::path p = g_home / sub;
    fs::create_directories(p);
    ::chmod(p.c_str(), 0700);  // Qt insists on a private runtime folder
    ::setenv(var, p.c_str(), 1);
  }
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // No test reads (or grabs) the machine's real keyboard: the input hook
  // reads nothing unless a test points it at its own Xvfb.
  ::setenv("TALVO_INPUT_BACKEND", "none", 1);
}

void RemoveTestHome() {
  if (g_home.empty()) return;
  std::error_code ec;
  fs::remove_all(g_home, ec);
  g_home.clear();
}

const fs::path& TestHome() { return g_home; }

fs::path MakeTempDir(const std::string& tag) {
  fs::path p = g_home / "tmp" / (tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(g_counter++));
  fs::create_directories(p);
  return p;
}

fs::path TestSourceDir() {
  if (const char* s = std::getenv("TALVO_TEST_SOURCE_DIR")) return s;
  return fs::current_path();
}

}  // namespace talvo::test
