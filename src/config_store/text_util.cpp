/*
 * Converts text between wide strings and UTF-8 one code point at a time: DecodeUtf8 reads a code
 * point from UTF-8 and AppendUtf8 writes one back. Utf8ToWide, WideToUtf8 and the UTF-8 blank test
 * are loops over these two. Invalid input in either direction becomes U+FFFD instead of failing.
 * One template, SplitIndexed, serves both SplitIndexedName overloads.
 */
#include "config_store/text_util.h"

#include <algorithm>
#include <climits>

namespace config_store {
namespace {

constexpr char32_t kReplacement = 0xFFFD;


// Decodes one code point at text[i], advancing i. A malformed sequence yields
// U+FFFD; a sequence cut short consumes only its valid bytes, so that the
// character after it is not swallowed.
char32_t DecodeUtf8(std::string_view text, size_t& i) {
  // The cast to unsigned char makes bytes of 0x80 and above compare as 128-255 rather than as
  // negative values.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // C0 and C1 could only start overlong two-byte forms, and F5-FF would encode values above
  // U+10FFFF. Those bytes, and stray continuation bytes 80-BF, fall to the else branch and take
  // one byte each.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  size_t k = i + 1;
  for (int n = 1; n < len; ++n, ++k) {
    // Leaving i at the offending byte lets it be read again as the start of the next character:
    // "E2 82 41" yields U+FFFD and then 'A'.
    if (k >= text.size() || (byte(k) & 0xC0) != 0x80) {
      i = k;
      return kReplacement;
    }
    cp = (cp << 6) | (byte(k) & 0x3F);
  }
  i = k;
  // The min check rejects overlong forms. For example, E0 80 80 decodes to 0, which is below
  // 0x800, so it gives U+FFFD and consumes all three bytes.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

bool IsBlankChar(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0xA0 ||
         c == 0x3000;
}

template <typename Char>
bool SplitIndexed(std::basic_string_view<Char> name, std::basic_string<Char>& prefix, int& number) {
  const size_t pos = name.rfind(Char('_'));
  if (pos == std::basic_string_view<Char>::npos) return false;
  long long value = 0;
  for (size_t k = pos + 1; k < name.size() && name[k] >= Char('0') && name[k] <= Char('9'); ++k) {
    // Clamping at every digit keeps the long long from overflowing on long digit runs:
    // "x_99999999999" gives INT_MAX.
    value = std::min<long long>(value * 10 + (name[k] - Char('0')), INT_MAX);
  }
  // The prefix keeps the underscore. "a_b_12" gives "a_b_" and 12, "light_" gives "light_" and 0,
  // and "x_3a" gives 3 because the first non-digit ends the run.
  prefix.assign(name.substr(0, pos + 1));
  number = static_cast<int>(value);
  return true;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  // Encodable code points take 1-4 bytes by range. For example, U+00E9 becomes 0xC0|3 = C3
  // followed by 0x80|0x29 = A9.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  // The input length is a lower bound on the output and is exact for pure ASCII.
  out.reserve(text.size());
  // Each wchar_t element is taken as a whole code point, so a surrogate half on its own becomes
  // U+FFFD.
  for (wchar_t c : text) AppendUtf8(out, static_cast<char32_t>(c));
  return out;
}

std::wstring Utf8ToWide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  // DecodeUtf8 advances i by at least one byte on every path, so the loop always ends.
  for (size_t i = 0; i < text.size();) out += static_cast<wchar_t>(DecodeUtf8(text, i));
  return out;
}

std::string WideToAnsi(std::wstring_view text) { return WideToUtf8(text); }
std::string WideToOem(std::wstring_view text) { return WideToUtf8(text); }

void RemoveChar(std::string& text, char c) { std::erase(text, c); }

std::string FormatHex8(uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(8, '0');
  // Digits are filled from the right, shifting four bits per step: 0x12AB writes B, A, 2, 1 and
  // then four zeros.
  for (int k = 7; k >= 0; --k, value >>= 4) out[k] = kDigits[value & 0xF];
  return out;
}

bool IsBlankText(std::wstring_view text) {
  // Empty text counts as blank.
  return std::all_of(text.begin(), text.end(), [](wchar_t c) { return IsBlankChar(static_cast<char32_t>(c)); });
}

bool IsBlankText(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    // Decoding first lets multi-byte blanks such as U+3000 count as blank. Malformed bytes decode
    // to U+FFFD, which is not blank.
    if (!IsBlankChar(DecodeUtf8(utf8, i))) return false;
  }
  return true;
}

bool SplitIndexedName(std::string_view name, std::string& prefix, int& number) {
  return SplitIndexed(name, prefix, number);
}

bool SplitIndexedName(std::wstring_view name, std::wstring& prefix, int& number) {
  return SplitIndexed(name, prefix, number);
}

}  // namespace config_store
