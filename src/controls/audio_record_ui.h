#pragma once
// CAudioRecordUI ("AudioRecord"): a level graph of the audio-recorder
// companion's samples. Over its background colour it draws one black bar,
// one pixel wide, every second pixel from the left: bar i rises from the
// bottom edge by level[i] / 8192 of the height. At most 500 levels are kept;
// bars that would lie past the right edge are left out.

#include <span>
#include <vector>

#include "platform/dui/label.h"

namespace controls {

class CAudioRecordUI : public dui::CLabelUI {
 public:
  static constexpr const char* kClassName = "AudioRecord";
  static constexpr int kMaxLevels = 500;
  static constexpr int kMaxLevel = 8192;

  QString GetClass() const override;

  // Replaces the levels. Values come from another program: only the first
  // 500 are kept and each is clamped to 0-8192.
  void SetLevels(std::span<const int> levels);
  const std::vector<int>& GetLevels() const { return levels_; }

  void PaintStatusImage(QPainter& painter, const QRect& rc) override;

 private:
  std::vector<int> levels_;
};

}  // namespace controls
