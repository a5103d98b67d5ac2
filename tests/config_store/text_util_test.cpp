/*
 * Checks the text helpers against tables of expected results. The helpers covered are wide and
 * UTF-8 conversion both ways (including how malformed input turns into replacement characters),
 * the ANSI and OEM conversions, character removal, fixed-width hex, blank detection for wide and
 * narrow text, and splitting a name at its last underscore into a prefix and a number. Each test
 * loops over its cases and compares the output directly.
 */
#include "config_store/text_util.h"

#include <gtest/gtest.h>

using namespace config_store;

// Every case is checked in both directions, so each conversion must exactly undo the other for
// valid text, the empty string included.
TEST(TextUtil, Utf8RoundTrips) {
  struct Case {
    std::wstring wide;
    std::string utf8;
  };
  // The last row puts the lowest and highest code point of each of the one-, two- and three-byte
  // lengths side by side, so an off-by-one in a length threshold breaks it.
  const Case cases[] = {
      {L"", ""},
      {L"profile1", "profile1"},
      {L"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},                    // two-byte sequences
      {L"\u914d\u7f6e", "\xe9\x85\x8d\xe7\xbd\xae"},              // three-byte sequences
      {std::wstring(1, wchar_t(0x1F3A7)), "\xf0\x9f\x8e\xa7"},    // four-byte sequence
      {std::wstring(1, wchar_t(0x7F)) + L"\u0080\u07FF\u0800\uFFFF", "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
    EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
  }
}

TEST(TextUtil, MalformedTextBecomesReplacementCharacters) {
  struct Case {
    std::string utf8;
    std::wstring wide;
  };
  const Case cases[] = {
      {"a\xff" "b", L"a\uFFFDb"},                 // byte that never starts a sequence
      {"a\xc3", L"a\uFFFD"},                      // cut short at the end
      {"\xe9\x85" "b", L"\uFFFDb"},               // cut short before an ASCII byte, which survives
      {"\xc0\xaf", L"\uFFFD\uFFFD"},              // overlong encodings are refused
      {"\xed\xa0\x80", L"\uFFFD"},                // encoded surrogate
      {"\xf4\x90\x80\x80", L"\uFFFD"},            // above U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8;

  // In the other direction, a lone surrogate value and a value past U+10FFFF are not encoded; each
  // becomes the UTF-8 form of the replacement character.
  EXPECT_EQ(WideToUtf8(std::wstring(1, wchar_t(0xD800))), "\xef\xbf\xbd");
  EXPECT_EQ(WideToUtf8(std::wstring(1, wchar_t(0x110000))), "\xef\xbf\xbd");
}

// The ANSI and OEM conversions are expected to yield the same bytes as UTF-8, not a legacy code
// page.
TEST(TextUtil, CodePageConversionsAreUtf8) {
  EXPECT_EQ(WideToAnsi(L"\u914d"), "\xe9\x85\x8d");
  EXPECT_EQ(WideToOem(L"x\u00e9"), "x\xc3\xa9");
}

TEST(TextUtil, RemoveCharRemovesEveryOccurrence) {
  std::string s = "a-b--c-";
  RemoveChar(s, '-');
  EXPECT_EQ(s, "abc");
  std::string none = "abc";
  RemoveChar(none, 'x');
  EXPECT_EQ(none, "abc");
}

TEST(TextUtil, FormatHex8) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "00000000"}, {0x12AB, "000012AB"}, {0xFF00FF00u, "FF00FF00"}, {0xFFFFFFFFu, "FFFFFFFF"}, {0x0123ABCD, "0123ABCD"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatHex8(value), text);
}

// Each case is also checked after conversion to UTF-8, so the narrow overload must recognise
// U+3000 and U+00A0 in their multi-byte forms.
TEST(TextUtil, IsBlankText) {
  const std::pair<std::wstring, bool> cases[] = {
      {L"", true},       {L"   ", true},   {L" \t\r\n", true}, {L"\u3000\u00a0", true},
      {L" a ", false},   {L"x", false},    {L"\u914d", false},
  };
  for (const auto& [text, blank] : cases) {
    EXPECT_EQ(IsBlankText(text), blank) << WideToUtf8(text);
    EXPECT_EQ(IsBlankText(WideToUtf8(text)), blank) << WideToUtf8(text);
  }
}

TEST(TextUtil, SplitIndexedName) {
  struct Case {
    std::string name;
    bool ok;
    std::string prefix;
    int number;
  };
  const Case cases[] = {
      {"light_3", true, "light_", 3},
      {"DPI_slider_4", true, "DPI_slider_", 4},     // the last underscore counts
      {"key_169", true, "key_", 169},
      {"key_", true, "key_", 0},                     // nothing after the underscore
      {"deng_edit_R", true, "deng_edit_", 0},        // no digits
      {"key_-1", true, "key_", 0},                   // never negative
      {"key_99999999999", true, "key_", 2147483647}, // saturates
      {"lighteffect", false, "untouched", -7},
  };
  for (const Case& c : cases) {
    // The sentinel values show that the one failing case, a name with no underscore, leaves both
    // outputs untouched.
    std::string prefix = "untouched";
    int number = -7;
    EXPECT_EQ(SplitIndexedName(c.name, prefix, number), c.ok) << c.name;
    EXPECT_EQ(prefix, c.prefix) << c.name;
    EXPECT_EQ(number, c.number) << c.name;
  }
  std::wstring wprefix;
  int n = 0;
  ASSERT_TRUE(SplitIndexedName(std::wstring(L"6533_eq_option_13"), wprefix, n));
  EXPECT_EQ(wprefix, L"6533_eq_option_");
  EXPECT_EQ(n, 13);
}
