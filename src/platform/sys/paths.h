#pragma once
// Where the program finds its own data and keeps the user's.

#include <filesystem>
#include <string_view>

namespace sys {

inline constexpr std::string_view kProductName = "TALVO QM640";

// Folder of the running executable.
std::filesystem::path ProgramDir();

// Folder holding skin/, DefaultData/ and Font/: TALVO_DATA_DIR when set,
// else beside the executable (build tree), else the installed data folder.
std::filesystem::path DataDir();

// XDG_DATA_HOME (default ~/.local/share) / "TALVO QM640"; created when missing.
std::filesystem::path UserDataDir();

// A folder of one device's data inside the user data folder; created when
// missing. The name must be a plain folder name (no separator, not "..").
std::filesystem::path DeviceDataDir(std::string_view deviceFolder);

// XDG_CONFIG_HOME (default ~/.config) / "talvo-qm640"; created when missing.
std::filesystem::path ConfigDir();

// The system temporary folder (TMPDIR, else /tmp).
std::filesystem::path TempDir();

// True for a name that stays inside its folder when joined to it: not empty,
// no '/' or '\\', not "." or "..", no NUL.
bool IsPlainFileName(std::string_view name);

}  // namespace sys
