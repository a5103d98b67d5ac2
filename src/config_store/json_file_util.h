#pragma once
// Reading and writing of the program's JSON files. Every configuration file
// (profiles, profile lists, macro files, light files, ...) goes through here,
// whatever its extension.
//
// Reading: the whole file as bytes, parsed with comments collected. A file
// that is missing, empty or not valid JSON reads as a null value.
//
// Writing: the styled writer's text (three-space indentation, right margin
// 74) followed by one line end, every line end written as CR LF so that files
// stay exchangeable with the Windows program's. The file is replaced
// atomically: a crash, a full disk or a kill in the middle of a save leaves
// either the old file or the new one, never a truncated one.

#include <filesystem>
#include <string>
#include <string_view>

#include <json/value.h>

namespace config_store {

class JsonFileUtil {
 public:
  // The whole file, or empty text when it cannot be opened or is read short.
  // Emits the debug line "readjsonFile 错误吗：：<errno>" on every call.
  std::string readjsonFile(const std::filesystem::path& path) const;

  // The parsed root, or null. Empty text emits the path as a debug line.
  Json::Value ParseJsonFile(const std::filesystem::path& path) const;

  // Parses text the way ParseJsonFile does (null on any error, never throws).
  static Json::Value ParseJsonText(std::string_view text);

  // Replaces the file with StyledText(value). False when the file could not
  // be written; the previous file is then unchanged.
  bool WriteJsonFile(const Json::Value& value, const std::filesystem::path& path) const;

  // A file that holds text but does not parse would be replaced by defaults
  // on the next load or save. Before that happens it is moved aside as
  // "<name>.damaged-<timestamp>" so the user's data can still be recovered.
  // True when a damaged file was moved; false when the file is missing,
  // empty, parses, or could not be moved.
  bool SetAsideDamagedFile(const std::filesystem::path& path) const;

  // The exact bytes WriteJsonFile puts in a file.
  static std::string StyledText(const Json::Value& value);

  // Local time as "%d_%02d_%02d_%02d_%02d_%02d_%03d" (year, month, day, hour,
  // minute, second, millisecond), e.g. "2024_05_06_13_45_10_123". Used as a
  // file identifier, so two calls in one process never return the same name:
  // a call within the millisecond of the previous one takes the next
  // millisecond.
  std::string MakeTimestampName() const;

  // The file name of path without folder and extension ("/a/x.json" -> "x").
  std::wstring GetFileTitle(const std::filesystem::path& path) const;
};

}  // namespace config_store
