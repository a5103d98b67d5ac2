#pragma once
// CHandImgButtonUI ("HandImgButton"): a picture button ("handimage" over the
// button's own looks) that can carry a delete badge. While the badge is
// allowed and the pointer is over the button, the badge is drawn near the
// bottom right corner ("deletehotimage" while the pointer is on it,
// "deletenormalimage" otherwise); a release on it raises "click_handdelete"
// instead of "click". The pointer entering and leaving the enabled button
// raise "msenter" and "msleave".

#include <QRect>

#include "platform/dui/button.h"

namespace controls {

class CHandImgButtonUI : public dui::CButtonUI {
 public:
  static constexpr const char* kClassName = "HandImgButton";
  static constexpr const char* kDeleteClick = "click_handdelete";
  static constexpr const char* kMouseEnter = "msenter";
  static constexpr const char* kMouseLeave = "msleave";

  QString GetClass() const override;

  // The picture: a file (under the skin folder, or absolute) or an image
  // description.
  QString GetHandImage() const { return handImage_; }
  void SetHandImage(const QString& image);
  QString GetDeleteNormalImage() const { return deleteNormalImage_; }
  void SetDeleteNormalImage(const QString& image);
  QString GetDeleteHotImage() const { return deleteHotImage_; }
  void SetDeleteHotImage(const QString& image);

  // The badge is off until allowed.
  void AllowDeleteBadge(bool allow);
  bool IsDeleteBadgeAllowed() const { return !noDelete_; }
  // The badge picture shown now (normal or hot).
  QString GetCurrentBadgeImage() const { return badgeImage_; }
  // Where the badge sits, in the control's coordinates: 20 x 20 units, its
  // right edge 10 units and its bottom edge 9 units inside the button's.
  QRect GetBadgeRect() const;

  bool SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(dui::TEventUI& event) override;
  void PaintStatusImage(QPainter& painter, const QRect& rc) override;

 private:
  bool OverBadge(QPoint pt) const;

  QString handImage_, deleteNormalImage_, deleteHotImage_;
  QString handDescription_;  // handImage_ as drawn (see HandImageDescription)
  QString badgeImage_;
  bool noDelete_ = true;
};

// The image description that draws a picture given as a file name (under the
// skin folder, or absolute) or, when no such file exists, as a description.
// Looks at the file system: call it when the picture is set, not per paint.
QString HandImageDescription(const QString& image);
// Draws an image description into rc from a prepared picture. Shared by the
// picture buttons.
bool DrawPrepared(const dui::CControlUI& control, QPainter& painter, const QString& description, const QRect& rc);

}  // namespace controls
