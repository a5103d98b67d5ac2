#pragma once
// How the text of a number edit becomes a number, and the ranges the routed
// edits are held to. Plain functions: the text is whatever the user typed.

#include <QStringView>

namespace shell::routing {

// The DPI edits that are paired with a slider ("vorne_DPI_edit_" + n).
inline constexpr int kVorneDpiMin = 200;
inline constexpr int kVorneDpiMax = 6500;

// Reads a decimal number the way a C run-time text-to-integer conversion does:
// white space, an optional sign and the digits that follow; anything after
// the digits is ignored, and text without digits reads as 0. Values beyond
// the int range saturate at its ends instead of overflowing.
int ParseEditNumber(QStringView text);

// The number in text held to min ... max.
int ClampEditNumber(QStringView text, int min, int max);

// "vorne_DPI_edit_": 200 ... 6500.
inline int ClampVorneDpi(QStringView text) { return ClampEditNumber(text, kVorneDpiMin, kVorneDpiMax); }

}  // namespace shell::routing
