/*
 * Edits INI text line by line without a parser. SplitLines breaks up the text, SectionOf and
 * SameName find the section and key without regard to case, and SetIniValue rewrites one entry and
 * joins the lines with '\n'. WriteSkinChoice applies it twice, for FLAGS and then IMAGE, to the
 * file's current text and writes the result atomically.
 */
#include "shell/skin/skin_ini.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/sys/atomic_file.h"
#include "platform/sys/paths.h"

namespace shell::skin {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The loop stops at the end of the text, so a trailing newline yields no empty last line.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    // Strips the CR of CRLF line ends; the output always uses a bare '\n'.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The section a line opens ("[name]"), if it opens one.
bool SectionOf(std::string_view line, std::string_view* name) {
  const std::string_view t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  *name = Trim(t.substr(1, t.size() - 2));
  return true;
}

}  // namespace

std::filesystem::path SkinIniPath() { return sys::UserDataDir() / kSkinIniFile; }

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
  std::vector<std::string> lines = SplitLines(text);
  const std::string entry = std::string(key) + "=" + std::string(value);
  bool inSection = false;
  // -1 means the section was not found and -2 that the key was replaced in place; values of 0 and
  // up give the line after which a missing key goes.
  long lastOfSection = -1;  // last non-blank line of the section (or its header)
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    if (SectionOf(lines[i], &name)) {
      // The next header ends the search, so only the first matching section is edited and later
      // duplicates stay as they are.
      if (inSection) break;
      inSection = SameName(name, section);
      if (inSection) lastOfSection = static_cast<long>(i);
      continue;
    }
    if (!inSection) continue;
    const std::string_view line = lines[i];
    // Blank lines do not move the insertion point, so a new key lands right after the section's
    // last entry: for "[S]\na=1\n\n[T]" it goes after a=1.
    if (!Trim(line).empty()) lastOfSection = static_cast<long>(i);
    const size_t eq = line.find('=');
    // The key is the trimmed text before the first '='; lines without '=' never match.
    if (eq != std::string_view::npos && SameName(Trim(line.substr(0, eq)), key)) {
      lines[i] = entry;
      lastOfSection = -2;  // replaced
      break;
    }
  }
  if (lastOfSection >= 0) {
    lines.insert(lines.begin() + lastOfSection + 1, entry);
  } else if (lastOfSection == -1) {
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(entry);
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

bool WriteSkinChoice(const std::filesystem::path& file, std::string_view flags, std::string_view image) {
  // A missing or unreadable file counts as empty text, so the section is created from scratch.
  std::string text = sys::ReadWholeFile(file).value_or(std::string());
  text = SetIniValue(text, kSkinSection, kSkinFlagsKey, flags);
  text = SetIniValue(text, kSkinSection, kSkinImageKey, image);
  return sys::WriteFileAtomic(file, text);
}

}  // namespace shell::skin
