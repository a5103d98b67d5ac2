#pragma once
// What a key does, in words: the name a device page shows next to a key
// whose function is no longer its factory one ("Play/Pause", "Left Ctrl + A",
// a macro's own name). The names are the language ids of the panel's
// catalogue rows, so they follow the language; a macro is named by the
// user's own text.

#include <QString>

#include <string>
#include <vector>

#include "config_store/profile_records.h"

namespace panels {

struct KeyFunctionText {
  // Language ids, shown translated and joined with " + " (modifiers first,
  // then the key); empty when `literal` names the function.
  std::vector<std::string> ids;
  // The user's own text (a macro's name), or the bytes of a code no
  // catalogue knows ("0x55 01 02").
  std::wstring literal;

  bool operator==(const KeyFunctionText&) const = default;
};

// `macroNames` are the device's macros in macro-number order.
KeyFunctionText DescribeKeyFunction(const config_store::KeyAssignment& a,
                                    const std::vector<std::wstring>& macroNames);

// The text as shown: ids translated in the current language and joined.
QString KeyFunctionDisplay(const KeyFunctionText& text);

}  // namespace panels
