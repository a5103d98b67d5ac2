/*
 * Supports the settings-window tests with four kinds of helper. An owner window logs the custom
 * messages it gets and counts them by id. Update targets are copied from the shared table with a
 * chosen version. Executable shell scripts are written to temporary directories and read back line
 * by line.
 */
#include "set_wnd_test_util.h"

#include <sys/stat.h>

#include <fstream>

#include "test_env.h"

namespace talvo::test {

int OwnerWnd::Count(dui::UINT message) const {
  int n = 0;
  // Counts every recorded entry with this id, whatever its wParam; zero when none came.
  for (const auto& [m, w] : received) n += m == message ? 1 : 0;
  return n;
}

dui::LRESULT OwnerWnd::HandleCustomMessage(dui::UINT message, dui::WPARAM wParam, dui::LPARAM, bool& handled) {
  // Leaves handled false so the base window still handles every message; only ids of 0x400 and
  // above are recorded, with their wParam.
  handled = false;
  if (message >= 0x400) received.emplace_back(message, wParam);
  return 0;
}

update::UpdateTarget MouseTarget(int32_t version) {
  update::UpdateTarget t = update::kUpdateTargetTable[0];
  t.version = version;
  return t;
}

update::UpdateTarget ProgramTarget(int32_t version) {
  update::UpdateTarget t = update::kUpdateTargetTable[3];
  t.version = version;
  return t;
}

std::filesystem::path WriteScript(const std::string& name, const std::string& body) {
  const std::filesystem::path file = MakeTempDir("script") / name;
  std::ofstream(file) << body;
  ::chmod(file.c_str(), 0700);
  return file;
}

std::filesystem::path FakeOpener(const std::filesystem::path& log) {
  // The script appends its first argument and a newline to log on each run, so ReadLines(log)
  // lists the opened files in call order.
  return WriteScript("opener", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.string() + "'\n");
}

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace talvo::test
