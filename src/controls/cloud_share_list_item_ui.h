#pragma once
// CCloudShareListItemUI ("CloudShareListItemUI"): a list row of other
// controls that, while the pointer is over it and it is not selected, draws
// a one-pixel frame in its list's item colours (the selected-row colour,
// else the line colour). Like every row it raises "itemactivate" on a double
// click or Enter and "menu" on a right click when its context menu is used.

#include "platform/dui/list.h"

namespace controls {

class CCloudShareListItemUI : public dui::CListContainerElementUI {
 public:
  static constexpr const char* kClassName = "CloudShareListItemUI";

  QString GetClass() const override;
  // The hover frame's colour (0: no frame), from the owning list.
  dui::ARGB GetHotFrameColor() const;
  void PaintBorder(QPainter& painter, const QRect& rc) override;
};

}  // namespace controls
