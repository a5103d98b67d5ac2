/*
 * Keeps the levels given to SetLevels, limited in count and clamped in value, and on each paint
 * draws them as one-pixel black bars at even x offsets from the left. SetLevels invalidates the
 * control so the next paint shows the new values.
 */
#include "controls/audio_record_ui.h"

#include <QPainter>

#include <algorithm>

namespace controls {

QString CAudioRecordUI::GetClass() const { return QString::fromLatin1(kClassName); }

void CAudioRecordUI::SetLevels(std::span<const int> levels) {
  const size_t n = std::min<size_t>(levels.size(), kMaxLevels);
  levels_.resize(n);
  for (size_t i = 0; i < n; ++i) levels_[i] = std::clamp(levels[i], 0, kMaxLevel);
  Invalidate();
}

void CAudioRecordUI::PaintStatusImage(QPainter& painter, const QRect& rc) {
  const int h = rc.height();
  if (h <= 0) return;
  // The x offset 2*i must stay inside the width, so a width of 7 draws bars 0 to 3.
  for (size_t i = 0; i < levels_.size() && 2 * static_cast<int>(i) < rc.width(); ++i) {
    // A level of 4096 in a 40-pixel-high rectangle gives 20 pixels. Levels too small to reach one
    // pixel round down to 0 and are skipped.
    const int bar = levels_[i] * h / kMaxLevel;
    if (bar <= 0) continue;
    // Filled rectangles, not antialiased lines: each bar covers exactly its pixel column.
    painter.fillRect(QRect(rc.left() + 2 * static_cast<int>(i), rc.top() + h - bar, 1, bar), Qt::black);
  }
}

}  // namespace controls
