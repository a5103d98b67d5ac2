/*
 * Holds named values in items_ and paints them, on each status paint, as a pie with an optional
 * legend or as bars with optional labels. Every setter invalidates the control so the next paint
 * uses the new state. Both views lay out from ContentRect, and when text is shown they also use
 * TextHeight. Values pass through Clean first, so non-finite or non-positive values count as zero
 * for totals, slice angles and bar heights. PaintLabel draws each label either as plain
 * single-line text or as HTML through QTextDocument.
 */
#include "controls/chart_view_ui.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace controls {
namespace {
// Colours of items without their own, in the theme's calm tones.
constexpr dui::ARGB kPalette[] = {0xFF46B3A6u, 0xFFF2A541u, 0xFF5B8DEFu, 0xFFE4572Eu,
                                  0xFFA77BDBu, 0xFF76C893u, 0xFFF06C9Bu, 0xFF9AA5B1u};
// Fills the whole pie when the total of all values is zero.
constexpr dui::ARGB kEmptyColor = 0xFF3A404Bu;
constexpr int kMargin = 6;       // layout units around the chart
constexpr int kGap = 8;          // between the pie and its legend, and around bar labels
constexpr int kSwatch = 10;      // legend colour square
constexpr double kBarShare = 0.6;  // bar width as a share of its slot, without pillarimagewidth

// NaN, infinities and values of zero or below all become 0.
double Clean(double v) { return std::isfinite(v) && v > 0 ? v : 0.0; }

QString FormatValue(double v) {
  // Values within 1e-9 of a whole number print without decimals (3.0 gives "3"); any other value
  // prints with one decimal (2.5 gives "2.5").
  return (std::fabs(v - std::round(v)) < 1e-9) ? QString::number(static_cast<qlonglong>(std::llround(v)))
                                               : QString::number(v, 'f', 1);
}
}  // namespace

QString CChartViewUI::GetClass() const { return QString::fromLatin1(kClassName); }

void CChartViewUI::AddItem(const QString& name, double value, dui::ARGB color) {
  items_.push_back(Item{name, value, color});
  Invalidate();
}

bool CChartViewUI::SetItemValue(int index, double value) {
  // An out-of-range index changes nothing and causes no repaint.
  if (index < 0 || index >= GetItemCount()) return false;
  items_[index].value = value;
  Invalidate();
  return true;
}

void CChartViewUI::RemoveAllItems() {
  items_.clear();
  Invalidate();
}

const CChartViewUI::Item* CChartViewUI::GetItem(int index) const {
  return (index >= 0 && index < GetItemCount()) ? &items_[index] : nullptr;
}

dui::ARGB CChartViewUI::GetItemColor(int index) const {
  const Item* item = GetItem(index);
  if (!item) return 0;
  // A colour of 0 means the item has none of its own. The palette is then picked by index modulo
  // 8, so index 8 gets the first palette colour again.
  return item->color ? item->color : kPalette[index % std::size(kPalette)];
}

void CChartViewUI::SetView(View view) {
  view_ = view;
  Invalidate();
}

void CChartViewUI::SetShadowImage(const QString& image) {
  shadowImage_ = image;
  Invalidate();
}

void CChartViewUI::SetShadowImageHeight(int height) {
  shadowHeight_ = std::max(0, height);
  Invalidate();
}

void CChartViewUI::SetPillarImage(const QString& image) {
  pillarImage_ = image;
  Invalidate();
}

void CChartViewUI::SetPillarImageWidth(int width) {
  pillarWidth_ = std::max(0, width);
  Invalidate();
}

void CChartViewUI::SetShowText(bool show) {
  showText_ = show;
  Invalidate();
}

void CChartViewUI::SetShowHtml(bool html) {
  showHtml_ = html;
  Invalidate();
}

bool CChartViewUI::SetAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("view")) {
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("pie")) SetView(View::Pie);
    else if (v == QLatin1String("histpgram") || v == QLatin1String("histogram")) SetView(View::Histogram);
    else return false;
    return true;
  }
  if (name == QLatin1String("shadowimage")) {
    SetShadowImage(value);
    return true;
  }
  if (name == QLatin1String("pillarimage")) {
    SetPillarImage(value);
    return true;
  }
  if (name == QLatin1String("shadowimageheight") || name == QLatin1String("pillarimagewidth")) {
    auto v = dui::ParseInt(value);
    // A value that is not an integer, or is negative, is rejected and the property keeps its old
    // value.
    if (!v || *v < 0) return false;
    if (name == QLatin1String("shadowimageheight")) SetShadowImageHeight(*v);
    else SetPillarImageWidth(*v);
    return true;
  }
  if (name == QLatin1String("showtext") || name == QLatin1String("showhtml")) {
    auto b = dui::ParseBool(value);
    if (!b) return false;
    if (name == QLatin1String("showtext")) SetShowText(*b);
    else SetShowHtml(*b);
    return true;
  }
  // Every other attribute goes to the base control.
  return CControlUI::SetAttribute(name, value);
}

double CChartViewUI::Total() const {
  double t = 0;
  for (const Item& i : items_) t += Clean(i.value);
  return t;
}

double CChartViewUI::MaxValue() const {
  double m = 0;
  for (const Item& i : items_) m = std::max(m, Clean(i.value));
  return m;
}

int CChartViewUI::TextHeight() const { return QFontMetrics(GetQFont(GetFont())).height(); }

QRect CChartViewUI::ContentRect() const { return rect().marginsRemoved(QMargins(Scale(kMargin), Scale(kMargin), Scale(kMargin), Scale(kMargin))); }

QRectF CChartViewUI::PieRect() const {
  const QRect area = ContentRect();
  // A shadow reserves half its scaled height below the pie, and only when a shadow image is set.
  const int shadow = shadowImage_.isEmpty() ? 0 : Scale(shadowHeight_) / 2;
  const bool legend = showText_ && !items_.empty();
  // With a legend the pie keeps to the left half and the legend takes the rest.
  const int d = std::min(legend ? area.width() / 2 : area.width(), area.height() - shadow);
  if (d <= 0) return {};
  const double left = legend ? area.left() : area.left() + (area.width() - d) / 2.0;
  return QRectF(left, area.top() + (area.height() - shadow - d) / 2.0, d, d);
}

QRect CChartViewUI::BarRect(int index) const {
  const int n = GetItemCount();
  if (index < 0 || index >= n) return {};
  QRect area = ContentRect();
  // One text line plus half a gap is kept free at the top for value labels and at the bottom for
  // names.
  if (showText_) area.adjust(0, TextHeight() + Scale(kGap) / 2, 0, -(TextHeight() + Scale(kGap) / 2));
  if (area.isEmpty()) return {};
  const double slot = area.width() / double(n);
  // For a width of 300 and 3 items, the slot is 100 and the bar 60 wide. A pillar width is scaled
  // and limited to the slot.
  const int w = pillarWidth_ > 0 ? std::min(Scale(pillarWidth_), static_cast<int>(slot)) : static_cast<int>(slot * kBarShare);
  const double maxValue = MaxValue();
  // Heights are proportional to the largest cleaned value, so the tallest bar fills the area. When
  // all values are zero every bar has height 0 and BarRect comes out empty.
  const int h = maxValue > 0 ? static_cast<int>(std::lround(area.height() * Clean(items_[index].value) / maxValue)) : 0;
  const int x = area.left() + static_cast<int>(std::lround(slot * index + (slot - w) / 2.0));
  // The top is placed at bottom()+1-h so the bar ends on the area's last pixel row.
  return QRect(x, area.bottom() + 1 - h, w, h);
}

void CChartViewUI::PaintLabel(QPainter& painter, const QRect& r, const QString& text, dui::UINT style) {
  if (!showHtml_) {
    // Plain text is kept to one line and shortened with an ellipsis.
    DrawText(painter, r, text, CurrentTextColor(), style | dui::DT_SINGLELINE | dui::DT_END_ELLIPSIS);
    return;
  }
  QTextDocument doc;
  doc.setDefaultFont(GetQFont(GetFont()));
  doc.setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(dui::ToQColor(CurrentTextColor()).name()));
  // The label text is parsed as HTML markup inside a body styled with the current text colour.
  doc.setHtml(QStringLiteral("<body>%1</body>").arg(text));
  doc.setTextWidth(r.width());
  const QSizeF size = doc.size();
  double x = r.left();
  // Horizontal centring uses the text's ideal width and applies only with DT_CENTER. Vertical
  // centring always applies.
  if (style & dui::DT_CENTER) x += (r.width() - doc.idealWidth()) / 2.0;
  painter.save();
  painter.translate(x, r.top() + (r.height() - size.height()) / 2.0);
  // The clip is r moved into the document's translated coordinates, so text outside r is cut off.
  painter.setClipRect(QRectF(r).translated(-x, -(r.top() + (r.height() - size.height()) / 2.0)));
  doc.drawContents(&painter);
  painter.restore();
}

void CChartViewUI::PaintPie(QPainter& painter) {
  const QRectF pie = PieRect();
  if (pie.isEmpty()) return;
  if (!shadowImage_.isEmpty() && shadowHeight_ > 0) {
    const int sh = Scale(shadowHeight_);
    // The shadow picture is centred on the pie's bottom edge.
    DrawImage(painter, shadowImage_, QRect(qRound(pie.left()), qRound(pie.bottom() - sh / 2.0), qRound(pie.width()), sh));
  }
  painter.save();
  const double total = Total();
  if (total <= 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(dui::ToQColor(kEmptyColor));
    painter.drawEllipse(pie);
  } else {
    // Slices from twelve o'clock, clockwise, parted by thin lines of the background.
    painter.setPen(QPen(GetBkColor() ? dui::ToQColor(GetBkColor()) : QColor(Qt::transparent), 1));
    // Qt counts angles counter-clockwise from three o'clock in 1/16 degree, so 90 is twelve
    // o'clock and a negative span runs clockwise. Values 1 and 3 give spans of 90 and 270: the
    // first runs from 90 to 0, the second from 0 to -270.
    double start = 90.0;
    for (int i = 0; i < GetItemCount(); ++i) {
      const double span = Clean(items_[i].value) / total * 360.0;
      if (span <= 0) continue;
      painter.setBrush(dui::ToQColor(GetItemColor(i)));
      // An item holding the whole total is drawn as a full ellipse rather than a pie slice.
      if (span >= 360.0) painter.drawEllipse(pie);
      else painter.drawPie(pie, qRound(start * 16), -qRound(span * 16));
      start -= span;
    }
  }
  painter.restore();

  if (!showText_ || items_.empty()) return;
  const QRect area = ContentRect();
  // Each legend line is as tall as the larger of the text and the swatch, plus 4 units.
  const int lineH = std::max(TextHeight(), Scale(kSwatch)) + Scale(4);
  const int left = qRound(pie.right()) + Scale(kGap) * 2;
  // The legend is centred vertically when it fits and starts at the top otherwise. The loop
  // condition drops lines that would pass the bottom.
  int y = area.top() + std::max(0, (area.height() - lineH * GetItemCount()) / 2);
  for (int i = 0; i < GetItemCount() && y + lineH <= area.bottom() + 1; ++i, y += lineH) {
    const QRect swatch(left, y + (lineH - Scale(kSwatch)) / 2, Scale(kSwatch), Scale(kSwatch));
    painter.fillRect(swatch, dui::ToQColor(GetItemColor(i)));
    const double share = total > 0 ? Clean(items_[i].value) / total * 100.0 : 0.0;
    // The raw value is printed but the percentage uses the cleaned value, as in "A  3 (25%)".
    const QString text = QStringLiteral("%1  %2 (%3%)").arg(items_[i].name, FormatValue(items_[i].value)).arg(qRound(share));
    PaintLabel(painter, QRect(swatch.right() + Scale(6), y, area.right() - swatch.right() - Scale(6), lineH), text,
               dui::DT_LEFT | dui::DT_VCENTER);
  }
}

void CChartViewUI::PaintBars(QPainter& painter) {
  const QRect area = ContentRect();
  const int textH = showText_ ? TextHeight() + Scale(kGap) / 2 : 0;
  // The baseline lies above the row kept for names.
  const int baseline = area.bottom() - textH;
  if (!shadowImage_.isEmpty() && shadowHeight_ > 0) {
    const int sh = Scale(shadowHeight_);
    DrawImage(painter, shadowImage_, QRect(area.left(), baseline + 1 - sh / 2, area.width(), sh));
  }
  QColor axis = dui::ToQColor(CurrentTextColor());
  // The axis line uses the text colour at alpha 90.
  axis.setAlpha(90);
  painter.fillRect(QRect(area.left(), baseline, area.width(), 1), axis);
  const int n = GetItemCount();
  for (int i = 0; i < n; ++i) {
    const QRect bar = BarRect(i);
    if (!bar.isEmpty()) {
      if (!pillarImage_.isEmpty()) DrawImage(painter, pillarImage_, bar);
      else painter.fillRect(bar, dui::ToQColor(GetItemColor(i)));
    }
    if (!showText_) continue;
    // Label columns split the full content width just as BarRect does, so each label stays centred
    // over its bar.
    const double slot = area.width() / double(n);
    const QRect column(area.left() + static_cast<int>(slot * i), area.top(), static_cast<int>(slot), area.height());
    PaintLabel(painter, QRect(column.left(), baseline + Scale(kGap) / 2, column.width(), TextHeight()), items_[i].name,
               dui::DT_CENTER | dui::DT_VCENTER);
    // The value label sits above its bar, or just above the baseline when the bar is empty.
    const int top = bar.isEmpty() ? baseline : bar.top();
    PaintLabel(painter, QRect(column.left(), top - TextHeight() - Scale(2), column.width(), TextHeight()),
               FormatValue(Clean(items_[i].value)), dui::DT_CENTER | dui::DT_VCENTER);
  }
}

// The rectangle argument is unused; both views lay out from rect().
void CChartViewUI::PaintStatusImage(QPainter& painter, const QRect&) {
  if (view_ == View::Pie) PaintPie(painter);
  else PaintBars(painter);
}

}  // namespace controls
