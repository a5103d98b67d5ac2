/*
 * Turns attribute text into typed values, each parser answering nullopt on malformed input instead
 * of a partial result. Colours are packed as ARGB integers, and the Format functions write them
 * back as hex or as a style-sheet rgba(). Integer lists go through ParseInts, which demands an
 * exact count of comma-separated numbers; ParseAttributeList decodes entities once and then scans
 * name=quoted-value pairs by hand.
 */
#include "platform/dui/attributes.h"

#include <QStringList>

namespace dui {

std::optional<ARGB> ParseColor(const QString& text) {
  QString s = text.trimmed();
  int digitsStart = 0;
  if (s.startsWith('#')) {
    digitsStart = 1;
  } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    digitsStart = 2;
  } else {
    return std::nullopt;
  }
  const QString digits = s.mid(digitsStart);
  // Only 6 or 8 hex digits are accepted, so 3-digit shorthand is refused.
  if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
  bool ok = false;
  const uint value = digits.toUInt(&ok, 16);
  if (!ok) return std::nullopt;
  // Six digits get full alpha: "#336699" gives 0xFF336699.
  return digits.size() == 6 ? (0xFF000000u | value) : value;
}

QString FormatColor(ARGB color) {
  // Padded to eight digits so alpha always shows: 0x00FF0000 gives "#00FF0000".
  return QStringLiteral("#%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

QString FormatCssColor(ARGB c) {
  // Alpha is scaled to 0..1 with three decimals: 0x80 gives 128/255 = 0.502.
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg((c >> 16) & 0xFF)
      .arg((c >> 8) & 0xFF)
      .arg(c & 0xFF)
      .arg(((c >> 24) & 0xFF) / 255.0, 0, 'f', 3);
}

namespace {
std::optional<std::vector<int>> ParseInts(const QString& text, int count) {
  const QStringList parts = text.split(',');
  // The count must match exactly, so three numbers for four values fail, and an empty part fails
  // toInt.
  if (parts.size() != count) return std::nullopt;
  std::vector<int> out;
  for (const QString& p : parts) {
    bool ok = false;
    const int v = p.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    out.push_back(v);
  }
  return out;
}
}  // namespace

std::optional<QMargins> ParseMargins(const QString& text) {
  auto v = ParseInts(text, 4);
  if (!v) return std::nullopt;
  return QMargins((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
}

std::optional<QRect> ParseRect(const QString& text) {
  auto v = ParseInts(text, 4);
  if (!v) return std::nullopt;
  // Right and bottom become width and height: "10,20,30,50" gives a 20x30 rect at (10,20).
  return RectFromLTRB((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
}

std::optional<QSize> ParseSize(const QString& text) {
  // A single number means a square: "16" gives 16x16.
  if (!text.contains(',')) {
    auto n = ParseInt(text);
    if (!n) return std::nullopt;
    return QSize(*n, *n);
  }
  auto v = ParseInts(text, 2);
  if (!v) return std::nullopt;
  return QSize((*v)[0], (*v)[1]);
}

std::optional<int> ParseInt(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}

std::optional<bool> ParseBool(const QString& text) {
  const QString s = text.trimmed().toLower();
  if (s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("yes")) return true;
  if (s == QLatin1String("false") || s == QLatin1String("0") || s == QLatin1String("no")) return false;
  return std::nullopt;
}

std::optional<Align> ParseAlign(const QString& text, bool vertical) {
  const QString s = text.trimmed().toLower();
  // center and vcenter are accepted on either axis.
  if (s == QLatin1String("center") || s == QLatin1String("vcenter")) return Align::Center;
  if (!vertical) {
    if (s == QLatin1String("left")) return Align::Start;
    if (s == QLatin1String("right")) return Align::End;
  } else {
    if (s == QLatin1String("top")) return Align::Start;
    if (s == QLatin1String("bottom")) return Align::End;
  }
  return std::nullopt;
}

std::optional<AttributeList> ParseAttributeList(const QString& text) {
  AttributeList out;
  QString s = text;
  // &amp; is decoded last, so "&amp;lt;" ends as "&lt;" and not "<".
  s.replace(QLatin1String("&quot;"), QLatin1String("\""))
      .replace(QLatin1String("&apos;"), QLatin1String("'"))
      .replace(QLatin1String("&lt;"), QLatin1String("<"))
      .replace(QLatin1String("&gt;"), QLatin1String(">"))
      .replace(QLatin1String("&amp;"), QLatin1String("&"));
  int i = 0;
  const int n = s.size();
  while (true) {
    while (i < n && s[i].isSpace()) ++i;
    if (i >= n) break;
    const int nameStart = i;
    while (i < n && s[i] != '=' && !s[i].isSpace()) ++i;
    const QString name = s.mid(nameStart, i - nameStart);
    while (i < n && s[i].isSpace()) ++i;
    // A name must be followed by "=", with spaces allowed around it; a name missing or not
    // followed by "=" fails the whole list.
    if (name.isEmpty() || i >= n || s[i] != '=') return std::nullopt;
    ++i;
    while (i < n && s[i].isSpace()) ++i;
    if (i >= n || (s[i] != '"' && s[i] != '\'')) return std::nullopt;
    // The value ends only at the same kind of quote that opened it, so the other kind may appear
    // inside.
    const QChar quote = s[i++];
    const int valueStart = i;
    while (i < n && s[i] != quote) ++i;
    // An unterminated value rejects the whole list.
    if (i >= n) return std::nullopt;
    out.emplace_back(name, s.mid(valueStart, i - valueStart));
    ++i;
  }
  return out;
}

}  // namespace dui
