#pragma once
// Parsing of layout attribute values: colours, rectangles, sizes, flags and
// attribute lists ( name="value" name='value' ... ).

#include <QColor>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "platform/dui/types.h"

namespace dui {

using AttributeList = std::vector<std::pair<QString, QString>>;

// "#AARRGGBB", "#RRGGBB" (opaque) or "0xAARRGGBB".
std::optional<ARGB> ParseColor(const QString& text);
QString FormatColor(ARGB color);  // "#AARRGGBB"
// A colour for Qt style sheets: "rgba(r,g,b,a)" with alpha from 0 to 1.
QString FormatCssColor(ARGB color);
inline QColor ToQColor(ARGB argb) { return QColor::fromRgba(argb); }

// "a,b,c,d" with integers.
std::optional<QMargins> ParseMargins(const QString& text);  // left,top,right,bottom
std::optional<QRect> ParseRect(const QString& text);        // left,top,right,bottom (right/bottom exclusive)
// "w,h"; a single number n gives n,n.
std::optional<QSize> ParseSize(const QString& text);
std::optional<int> ParseInt(const QString& text);
// "true"/"false", "1"/"0", "yes"/"no".
std::optional<bool> ParseBool(const QString& text);

// Text alignment words: "left", "center", "right", "top", "vcenter", "bottom".
enum class Align { Start, Center, End };
std::optional<Align> ParseAlign(const QString& text, bool vertical);

// name="value" pairs; &quot; &amp; &lt; &gt; &apos; are decoded.
std::optional<AttributeList> ParseAttributeList(const QString& text);

inline QRect RectFromLTRB(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

}  // namespace dui
