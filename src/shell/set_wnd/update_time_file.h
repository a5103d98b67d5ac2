#pragma once
// "updatetime.config" in the user data folder: the date of the last update
// check, {"updatelasttime": {"value": "2026-5-7"}} (year, month, day of local
// time, no zero padding).

#include <filesystem>
#include <string>

namespace shell {

inline constexpr const char* kUpdateTimeFile = "updatetime.config";

// UserDataDir()/updatetime.config.
std::filesystem::path UpdateTimeFilePath();

// "%d-%d-%d" of the local date.
std::string TodayText();

// The stored date; empty when the file, the member or a text value is missing.
std::string ReadLastCheckDate(const std::filesystem::path& file);

// Replaces the file's "updatelasttime" with the date, keeping its other
// members. False when it could not be written.
bool WriteLastCheckDate(const std::filesystem::path& file, const std::string& date);

// At window initialisation: the stored date, or, when there is none, today's
// date written to the file.
std::string LastCheckDateForOpening(const std::filesystem::path& file);

}  // namespace shell
