/*
 * Turns the text of a number edit into an int; ClampEditNumber parses first and then clamps, so
 * out-of-range text lands on the nearer bound.
 */
#include "shell/routing/edit_rules.h"

#include <algorithm>
#include <climits>

namespace shell::routing {

int ParseEditNumber(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // Capping at INT_MAX + 1 stops overflow on long digit runs yet lets "-2147483648" read
    // exactly.
    value = std::min<long long>(value * 10 + (text[i].unicode() - u'0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (negative) return static_cast<int>(std::max<long long>(-value, INT_MIN));
  return static_cast<int>(std::min<long long>(value, INT_MAX));
}

int ClampEditNumber(QStringView text, int min, int max) { return std::clamp(ParseEditNumber(text), min, max); }

}  // namespace shell::routing
