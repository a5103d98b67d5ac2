/*
 * Keeps the date of the last update check in a small JSON file. TodayText formats the local date,
 * and ReadLastCheckDate and WriteLastCheckDate read and replace the "updatelasttime" member.
 * LastCheckDateForOpening combines them, so a missing date is seeded with today's.
 */
#include "shell/set_wnd/update_time_file.h"

#include <json/value.h>

#include <cstdio>
#include <ctime>

#include "config_store/json_file_util.h"
#include "platform/sys/paths.h"

namespace shell {

std::filesystem::path UpdateTimeFilePath() { return sys::UserDataDir() / kUpdateTimeFile; }

std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // The year is tm_year plus 1900 and the month is the zero-based tm_mon plus one, so 7 May 2026
  // yields "2026-5-7". snprintf truncates to the 32-byte buffer rather than overflowing it.
  std::snprintf(text, sizeof text, "%d-%d-%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

std::string ReadLastCheckDate(const std::filesystem::path& file) {
  const Json::Value root = config_store::JsonFileUtil().ParseJsonFile(file);
  if (!root.isObject()) return {};
  const Json::Value& last = root["updatelasttime"];
  if (!last.isObject() || !last["value"].isString()) return {};
  return last["value"].asString();
}

bool WriteLastCheckDate(const std::filesystem::path& file, const std::string& date) {
  config_store::JsonFileUtil util;
  Json::Value root = util.ParseJsonFile(file);
  // A root that is not an object is replaced by an empty object, so the file's other members
  // survive only when it parsed as an object.
  if (!root.isObject()) root = Json::Value(Json::objectValue);
  root["updatelasttime"] = Json::Value(Json::objectValue);
  root["updatelasttime"]["value"] = date;
  return util.WriteJsonFile(root, file);
}

std::string LastCheckDateForOpening(const std::filesystem::path& file) {
  std::string date = ReadLastCheckDate(file);
  if (!date.empty()) return date;
  date = TodayText();
  // The write result is ignored: today's date is returned even when it could not be stored, and
  // the next opening seeds it again.
  WriteLastCheckDate(file, date);
  return date;
}

}  // namespace shell
