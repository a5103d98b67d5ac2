#pragma once
// "main.ini" in the user data folder: the last picture chosen in the skin
// window, in section "SKINIMAGE". The program writes it and never reads it
// back (the background at start comes from the layout); other tools may.
// The file is INI text and is replaced atomically, so a failed write leaves
// the old file as it was.

#include <filesystem>
#include <string>
#include <string_view>

namespace shell::skin {

inline constexpr const char* kSkinIniFile = "main.ini";
inline constexpr const char* kSkinSection = "SKINIMAGE";
inline constexpr const char* kSkinFlagsKey = "FLAGS";
inline constexpr const char* kSkinImageKey = "IMAGE";
// What "skin_reset" puts back: the layout's own background.
inline constexpr const char* kDefaultBackground = "common/background.png";

// UserDataDir()/main.ini.
std::filesystem::path SkinIniPath();

// INI text with key=value set in [section]: an existing key (names compared
// without regard to case) is replaced in place, a missing key is added at
// the end of its section, a missing section at the end of the text. Every
// other line stays as it was.
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

// Sets FLAGS and IMAGE of [SKINIMAGE] in the file, keeping what else it
// holds. False (the file untouched) when it cannot be written.
bool WriteSkinChoice(const std::filesystem::path& file, std::string_view flags, std::string_view image);

}  // namespace shell::skin
