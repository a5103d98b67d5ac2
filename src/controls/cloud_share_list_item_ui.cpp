/*
 * Adds a hover frame to a list row: after the base border, a row that is hot, unselected and
 * enabled gets a one-pixel rectangle in a colour taken from its owning list's info.
 */
#include "controls/cloud_share_list_item_ui.h"

#include <QPainter>

namespace controls {

QString CCloudShareListItemUI::GetClass() const { return QString::fromLatin1(kClassName); }

dui::ARGB CCloudShareListItemUI::GetHotFrameColor() const {
  const dui::TListInfoUI* info = GetOwner() ? GetOwner()->GetListInfo() : nullptr;
  if (!info) return 0;
  // The selected-row background colour is preferred over the line colour. With no owner or no info
  // the result is 0, which suppresses the frame.
  return info->dwSelectedBkColor ? info->dwSelectedBkColor : info->dwLineColor;
}

void CCloudShareListItemUI::PaintBorder(QPainter& painter, const QRect& rc) {
  CListContainerElementUI::PaintBorder(painter, rc);
  if (!IsHot() || IsSelected() || !isEnabled()) return;
  const dui::ARGB color = GetHotFrameColor();
  if (!color) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(dui::ToQColor(color), 1));
  painter.setBrush(Qt::NoBrush);
  // Shrinking by one pixel keeps the unantialiased one-pixel pen inside rc.
  painter.drawRect(rc.adjusted(0, 0, -1, -1));
  painter.restore();
}

}  // namespace controls
