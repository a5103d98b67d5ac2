/*
 * Writes, reads and removes the desktop autostart entry that starts the program minimized at
 * login. AutostartEntryPath builds the location from XDG_CONFIG_HOME or HOME. AutostartEntryText
 * escapes the executable path into the TryExec and Exec keys. IsAutostartEnabled scans an existing
 * entry line by line for the keys that switch it off. SetAutostart either removes the file or
 * creates the folder and hands the text to sys::WriteFileAtomic.
 */
#include "shell/autostart.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/sys/atomic_file.h"

namespace fs = std::filesystem;

namespace shell {
namespace {

// An unset, empty or relative XDG_CONFIG_HOME falls back to HOME/.config, and to /tmp/.config when
// HOME is unset or empty too.
fs::path ConfigHome() {
  const char* v = std::getenv("XDG_CONFIG_HOME");
  // The base directory specification ignores a relative value.
  if (v && *v == '/') return fs::path(v);
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/tmp") / ".config";
}

bool HasControlCharacter(std::string_view s) {
  for (unsigned char c : s) {
    // Rejects C0 controls and DEL, so a newline in a path cannot split the entry into extra key
    // lines; bytes of 0x80 and up pass, so UTF-8 paths are accepted.
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// One argument of an Exec line: quoted when it holds a reserved character,
// with '"', '`', '$' and '\' escaped inside the quotes; '%' doubled since it
// starts a field code.
std::string ExecArgument(std::string_view arg) {
  // A path like "/opt/my app/run" holds a space and is quoted; "/usr/bin/a%b" holds no reserved
  // character and is written unquoted as "/usr/bin/a%%b".
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  const bool quote = arg.find_first_of(kReserved) != std::string_view::npos;
  std::string out;
  if (quote) out += '"';
  for (char c : arg) {
    // Example: the path /home/a b$ becomes "/home/a b\$" inside quotes.
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

// A value of type string: a backslash is written as "\\".
std::string StringValue(std::string_view v) {
  std::string out;
  for (char c : v) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

fs::path AutostartEntryPath() { return ConfigHome() / "autostart" / kAutostartFileName; }

fs::path RunningProgramPath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path("talvo-qm640") : exe;
}

std::string AutostartEntryText(const fs::path& program) {
  const std::string p = program.string();
  // Exec gets two layers: ExecArgument's quoting, then StringValue doubles each backslash, so a
  // '$' in the path is stored as \\$ in the file; TryExec only gets the second layer. An empty
  // result is how SetAutostart learns the path is unusable.
  if (!program.is_absolute() || HasControlCharacter(p)) return {};
  // TryExec: an entry left behind by a removed program is skipped quietly.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=TALVO QM640\n"
         "Comment=Starts the TALVO QM640 configuration program in the tray\n"
         "Icon=talvo-qm640\n"
         "TryExec=" + StringValue(p) + "\n"
         "Exec=" + StringValue(ExecArgument(p)) + " --minimized\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool IsAutostartEnabled() {
  const std::optional<std::string> text = sys::ReadWholeFile(AutostartEntryPath());
  // A missing or unreadable file counts as disabled.
  if (!text) return false;
  bool inEntry = false;
  bool sawEntry = false;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    // Trim also drops a trailing '\r', so an entry saved with CRLF line ends compares the same.
    std::string_view line = Trim(rest.substr(0, nl));
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Only keys inside the [Desktop Entry] group count; any later group header switches inEntry
      // off until that header appears again.
      inEntry = line == "[Desktop Entry]";
      sawEntry = sawEntry || inEntry;
      continue;
    }
    if (!inEntry) continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string_view value = Trim(line.substr(eq + 1));
    // Values are compared exactly, so "Hidden=True" or "Hidden=1" does not disable the entry.
    if (key == "Hidden" && value == "true") return false;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
  }
  // A file without a [Desktop Entry] header counts as disabled even when it has content.
  return sawEntry;
}

bool SetAutostart(bool enable, std::string* error, const fs::path& program) {
  const fs::path entry = AutostartEntryPath();
  std::error_code ec;
  if (!enable) {
    // std::filesystem::remove reports no error for a file that does not exist, so disabling an
    // entry that is already gone succeeds.
    fs::remove(entry, ec);
    if (ec) {
      if (error) *error = "cannot remove " + entry.string() + ": " + ec.message();
      return false;
    }
    return true;
  }
  const std::string text = AutostartEntryText(program);
  if (text.empty()) {
    if (error) *error = "the program's path cannot be started from an autostart entry: " + program.string();
    return false;
  }
  // Creates every missing level, for example both ~/.config and ~/.config/autostart on a fresh
  // account.
  fs::create_directories(entry.parent_path(), ec);
  if (ec) {
    if (error) *error = "cannot create " + entry.parent_path().string() + ": " + ec.message();
    return false;
  }
  // WriteFileAtomic only reports success, so this reason carries no system message.
  if (!sys::WriteFileAtomic(entry, text)) {
    if (error) *error = "cannot write " + entry.string();
    return false;
  }
  return true;
}

}  // namespace shell
