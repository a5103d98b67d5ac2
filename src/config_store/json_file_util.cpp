#include "config_store/json_file_util.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <sys/stat.h>

#include <json/reader.h>
#include <json/writer.h>

#include "config_store/text_util.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/hex.h"

namespace config_store {

std::string JsonFileUtil::readjsonFile(const std::filesystem::path& path) const {
  // errno is cleared first so the debug line shows this open's error, or 0 when the open succeeds.
  errno = 0;
  // "e" is the glibc close-on-exec flag, so child processes do not inherit the descriptor.
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  sys::DebugOutF("readjsonFile 错误吗：：%d\n", errno);
  if (!file) return {};
  std::string data;
  struct stat st {};
  // Only regular files are read; a directory, a device or a failed fstat gives empty text.
  bool ok = ::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    // The buffer is sized from st_size, so a file that shrinks between fstat and fread reads short
    // and is rejected as a whole.
    data.resize(static_cast<size_t>(st.st_size));
    ok = std::fread(data.data(), 1, data.size(), file) == data.size();
  }
  std::fclose(file);
  // A zero-length file also returns empty text, which callers cannot tell apart from a missing
  // one.
  if (!ok) return {};
  return data;
}

Json::Value JsonFileUtil::ParseJsonText(std::string_view text) {
  Json::Value root;
  // The reader throws on pathological input (nesting deeper than its stack
  // limit); such a file reads as null like any other malformed file.
  try {
    Json::Reader reader;
    // Comments are collected and attached to the parsed values.
    if (!reader.parse(text.data(), text.data() + text.size(), root, /*collectComments=*/true)) {
      return Json::Value();
    }
  } catch (const std::exception&) {
    return Json::Value();
  }
  return root;
}

Json::Value JsonFileUtil::ParseJsonFile(const std::filesystem::path& path) const {
  const std::string text = readjsonFile(path);
  // Missing, unreadable and zero-length files all end here and read as null.
  if (text.empty()) {
    sys::DebugOut(path.string());
    return Json::Value();
  }
  return ParseJsonText(text);
}

bool JsonFileUtil::SetAsideDamagedFile(const std::filesystem::path& path) const {
  const std::string text = readjsonFile(path);
  // The file is read and parsed again here rather than relying on the caller, so a call on a good
  // file leaves that file in place.
  if (text.empty() || !ParseJsonText(text).isNull()) return false;
  std::filesystem::path aside = path;
  // The suffix is appended to the whole file name, extension included.
  aside += ".damaged-" + MakeTimestampName();
  std::error_code ec;
  // This error_code overload reports failure through ec instead of throwing.
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    sys::DebugOutF("could not set aside damaged file %s: %s", path.c_str(), ec.message().c_str());
    return false;
  }
  sys::DebugOutF("damaged file kept as %s", aside.c_str());
  return true;
}

namespace {

// The four hex digits of a \uXXXX escape that starts at text[i], or -1.
long EscapeAt(std::string_view text, size_t i) {
  if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
  const auto v = sys::ParseHex<uint16_t>(text.substr(i + 2, 4));
  return v ? static_cast<long>(*v) : -1;
}

// The writer escapes every character outside ASCII as \uXXXX; profile
// documents keep text as UTF-8 (a Chinese profile name stays readable in
// the file). Inside string literals, escapes of characters from U+0080 on
// (surrogate pairs joined) become UTF-8; control characters, quotes and
// backslashes stay escaped, and comments are copied as they are.
std::string Utf8Strings(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The state machine keeps quotes and slashes inside comments, and comment markers inside
  // strings, from being misread.
  enum class State { Normal, String, LineComment, BlockComment } state = State::Normal;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (state) {
      case State::Normal:
        // The opening quote or slash is itself copied by the shared append below.
        if (c == '"') state = State::String;
        else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') state = State::LineComment;
        else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') state = State::BlockComment;
        out += c;
        break;
      case State::LineComment:
        if (c == '\n') state = State::Normal;
        out += c;
        break;
      case State::BlockComment:
        if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
          out += "*/";
          // The loop skips the slash already appended, so it cannot start another comment check.
          ++i;
          state = State::Normal;
          break;
        }
        out += c;
        break;
      case State::String: {
        if (c == '"') {
          state = State::Normal;
          out += c;
          break;
        }
        if (c != '\\') {
          out += c;
          break;
        }
        const long first = EscapeAt(text, i);
        if (first >= 0x80 && (first < 0xD800 || first > 0xDFFF)) {
          AppendUtf8(out, static_cast<char32_t>(first));
          i += 5;
          break;
        }
        if (first >= 0xD800 && first <= 0xDBFF) {
          const long second = EscapeAt(text, i + 6);
          if (second >= 0xDC00 && second <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((static_cast<uint32_t>(first) - 0xD800) << 10) +
                                (static_cast<uint32_t>(second) - 0xDC00));
            i += 11;
            break;
          }
        }
        // Any other escape (\", \\, \n, \u001f, a lone surrogate) as it is.
        out += c;
        // The character after the backslash is copied too, so an escaped quote does not end the
        // string.
        if (i + 1 < text.size()) out += text[++i];
        break;
      }
    }
  }
  return out;
}

}  // namespace

std::string JsonFileUtil::StyledText(const Json::Value& value) {
  Json::StyledWriter writer;
  // The added newline comes after the writer's output and is converted to CR LF along with the
  // rest.
  const std::string styled = Utf8Strings(writer.write(value)) + "\n";
  // A Windows text-mode stream writes every line end as CR LF.
  std::string out;
  // Reserves an extra eighth for the inserted CRs as an estimate; the string still grows if lines
  // are shorter than that.
  out.reserve(styled.size() + styled.size() / 8);
  for (char c : styled) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

bool JsonFileUtil::WriteJsonFile(const Json::Value& value, const std::filesystem::path& path) const {
  // An empty path is refused before any write is attempted.
  if (path.empty()) return false;
  if (!sys::WriteFileAtomic(path, StyledText(value))) {
    sys::DebugOutF("WriteJsonFile failed: %s (errno %d)", path.c_str(), errno);
    return false;
  }
  return true;
}

std::string JsonFileUtil::MakeTimestampName() const {
  // This value is shared by every instance and thread; the compare-exchange loop makes each issued
  // value strictly greater than the one before.
  static std::atomic<long long> lastIssuedMs{0};
  const long long nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  long long previous = lastIssuedMs.load();
  long long ms = 0;
  do {
    // For example, if the last name used ms 1000 and now is also 1000, this call takes 1001; a
    // clock that moved backwards still gets previous + 1.
    ms = std::max(nowMs, previous + 1);
  } while (!lastIssuedMs.compare_exchange_weak(previous, ms));

  // The text is built from ms, not nowMs, so a bumped millisecond can also carry into the seconds
  // field.
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local {};
  ::localtime_r(&seconds, &local);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d_%02d_%02d_%02d_%02d_%02d_%03d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms % 1000));
  return buf;
}

std::wstring JsonFileUtil::GetFileTitle(const std::filesystem::path& path) const {
  // stem drops only the last extension, so "a.b.json" gives "a.b".
  return Utf8ToWide(path.stem().string());
}

}  // namespace config_store
