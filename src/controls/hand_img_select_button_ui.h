#pragma once
// CHandImgSelectButtonUI ("HandImgSelectButton"): shows a picture that may be
// larger than the button; the user pans it by dragging. The visible part is
// the button's fore image, "file='…' source='l,t,r,b'": a window of the
// button's size (layout units) into the picture, moved against the pointer
// while the button is held, never to a negative offset and never past the
// picture's right or bottom edge. A picture that fits is shown whole.
//
// "cursor" chooses the pointer shown over the button: arrow, ibeam, wait,
// cross, uparrow, size, icon, sizenwse, sizenesw, sizewe, sizens, sizeall, no
// or hand. The pointer entering and leaving the enabled button raise
// "msenter" and "msleave".

#include <QPointF>
#include <QRect>
#include <QSize>

#include <optional>

#include "platform/dui/button.h"

namespace controls {

class CHandImgSelectButtonUI : public dui::CButtonUI {
 public:
  static constexpr const char* kClassName = "HandImgSelectButton";

  QString GetClass() const override;

  // The picture: a file under the skin folder, or absolute. Its size is read
  // once here.
  void SetHandImage(const QString& image);
  QString GetHandImage() const { return handImage_; }
  QSize GetHandImageSize() const { return imageSize_; }
  // The part of the picture shown, in picture pixels (right and bottom
  // exclusive); the whole picture when it fits.
  QRect GetSourceRect() const;
  bool IsDragging() const { return dragging_; }

  // The pointer shape for a "cursor" name, or none for an unknown name.
  static std::optional<Qt::CursorShape> CursorFromName(const QString& name);

  bool SetAttribute(const QString& name, const QString& value) override;
  void DoEvent(dui::TEventUI& event) override;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  // The button's size in layout units.
  QSize ViewSize() const;
  bool Pannable() const;
  // Keeps the offset inside the picture and rebuilds the fore image.
  void UpdateForeImage();

  QString handImage_;
  QString imageFile_;  // the file of handImage_
  QSize imageSize_;
  QPointF offset_;  // top left of the visible part, picture pixels
  QPoint lastPoint_;
  bool dragging_ = false;
};

}  // namespace controls
