#pragma once
// "Start with the desktop": an XDG autostart entry in the user's
// $XDG_CONFIG_HOME/autostart/ that starts the program hidden in the tray
// (--minimized) when the user logs in. Enabling writes the entry, disabling
// removes it; nothing here needs Qt or a window.

#include <filesystem>
#include <string>

namespace shell {

// File name of the entry; the same as the program's desktop entry, so the
// desktop shows it with the program's name and icon.
inline constexpr const char* kAutostartFileName = "talvo-qm640.desktop";

// $XDG_CONFIG_HOME/autostart/talvo-qm640.desktop (default ~/.config/...).
std::filesystem::path AutostartEntryPath();

// The running executable (/proc/self/exe).
std::filesystem::path RunningProgramPath();

// The entry's text for the program at `program` (an absolute path). Empty
// when the path cannot be written into an entry (relative, or holding a
// control character).
std::string AutostartEntryText(const std::filesystem::path& program);

// Whether the user's session starts the program: the entry exists and
// neither hides itself nor is switched off by the desktop's own settings
// ("Hidden=true", "X-GNOME-Autostart-enabled=false").
bool IsAutostartEnabled();

// Writes the entry for `program` (enable) or removes it (disable). False with
// a one-line reason for the user when the folder or the file cannot be
// written or removed; the previous state is then unchanged.
bool SetAutostart(bool enable, std::string* error = nullptr,
                  const std::filesystem::path& program = RunningProgramPath());

}  // namespace shell
