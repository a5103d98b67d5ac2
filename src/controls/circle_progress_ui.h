#pragma once
// CCircleProgressUI ("CircleProgress"): a progress shown as a ring in the
// control's rectangle. The background colour fills the whole circle; the fore
// colour fills a pie that starts at the bottom and runs clockwise over the
// share of the range the value covers; a white disc inset by 10 units leaves
// only the ring. Range, value and colours are those of the progress bar.

#include "platform/dui/slider.h"

namespace controls {

class CCircleProgressUI : public dui::CProgressUI {
 public:
  static constexpr const char* kClassName = "CircleProgress";
  // Width of the ring, in layout units.
  static constexpr int kRingWidth = 10;

  QString GetClass() const override;
  void PaintBkColor(QPainter& painter, const QRect& rc) override;
  void PaintStatusImage(QPainter& painter, const QRect& rc) override;
};

}  // namespace controls
