#pragma once
// Text helpers shared by the whole program.
//
// "Wide text" is std::wstring (UTF-32 on Linux); every string stored in a JSON
// file is UTF-8 and passes through WideToUtf8 / Utf8ToWide. There are no code
// pages on Linux: the ANSI and OEM conversions produce UTF-8 as well.

#include <cstdint>
#include <string>
#include <string_view>

namespace config_store {

// Invalid input never fails: a code point that cannot be encoded (a lone
// surrogate, a value above U+10FFFF) and every malformed UTF-8 sequence become
// U+FFFD.
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

// Appends one code point as UTF-8; one that cannot be encoded becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

// What a Windows build would convert to its ANSI or OEM code page; UTF-8 here.
std::string WideToAnsi(std::wstring_view text);
std::string WideToOem(std::wstring_view text);

// Removes every occurrence of c from text, in place.
void RemoveChar(std::string& text, char c);

// Exactly eight upper-case hexadecimal digits, most significant first
// (0x12AB -> "000012AB").
std::string FormatHex8(uint32_t value);

// True when nothing but white space is left after trimming both ends
// (ASCII white space, no-break space and ideographic space count as blank).
bool IsBlankText(std::wstring_view text);
bool IsBlankText(std::string_view utf8);

// Splits a control name at its last underscore: "light_3" gives "light_" and
// 3. The number is the run of decimal digits after the underscore (0 when
// there is none; never negative). Returns false and leaves both outputs
// untouched when the name has no underscore.
bool SplitIndexedName(std::string_view name, std::string& prefix, int& number);
bool SplitIndexedName(std::wstring_view name, std::wstring& prefix, int& number);

}  // namespace config_store
