/*
 * Implements the pannable picture button. SetHandImage finds the picture's file and size. ViewSize
 * and Pannable decide whether the picture is larger than the button. UpdateForeImage keeps the pan
 * offset inside the picture and writes the fore image with a source window. DoEvent turns a press
 * inside the button, the moves that follow and the release into offset changes. A resize rebuilds
 * the fore image so that the window and its limits follow the new size.
 */
#include "controls/hand_img_select_button_ui.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

#include "controls/hand_img_button_ui.h"
#include "platform/dui/image.h"
#include "platform/dui/paint_manager.h"

namespace controls {

QString CHandImgSelectButtonUI::GetClass() const { return QString::fromLatin1(kClassName); }

std::optional<Qt::CursorShape> CHandImgSelectButtonUI::CursorFromName(const QString& name) {
  static const std::pair<const char*, Qt::CursorShape> shapes[] = {
      {"arrow", Qt::ArrowCursor},         {"ibeam", Qt::IBeamCursor},
      {"wait", Qt::WaitCursor},           {"cross", Qt::CrossCursor},
      {"uparrow", Qt::UpArrowCursor},     {"size", Qt::SizeAllCursor},
      {"icon", Qt::ArrowCursor},          {"sizenwse", Qt::SizeFDiagCursor},
      {"sizenesw", Qt::SizeBDiagCursor},  {"sizewe", Qt::SizeHorCursor},
      {"sizens", Qt::SizeVerCursor},      {"sizeall", Qt::SizeAllCursor},
      {"no", Qt::ForbiddenCursor},        {"hand", Qt::PointingHandCursor},
  };
  // The name is trimmed and lowercased, so " Hand " gives the pointing hand; "size" and "sizeall"
  // give the same shape.
  const QString n = name.trimmed().toLower();
  for (const auto& [text, shape] : shapes) {
    if (n == QLatin1String(text)) return shape;
  }
  return std::nullopt;
}

void CHandImgSelectButtonUI::SetHandImage(const QString& image) {
  handImage_ = image;
  // Every derived value is reset, so a new picture starts at its top left and a drag in progress
  // ends.
  imageFile_.clear();
  imageSize_ = QSize();
  offset_ = QPointF();
  dragging_ = false;
  if (!image.isEmpty()) {
    // A description names its file; a plain name is the file.
    auto d = dui::ParseImageDescription(image);
    // A value that does not parse as a description is taken whole as the file name.
    imageFile_ = d ? d->file : image;
    imageSize_ = dui::GetImageSize(imageFile_);
  }
  UpdateForeImage();
}

QSize CHandImgSelectButtonUI::ViewSize() const {
  const double scale = GetManager() ? GetManager()->GetDPIScale() : 1.0;
  // Pixels are converted to layout units: 150 px at scale 1.5 gives 100. Before the widget has a
  // size, the fixed size is used.
  const int w = width() > 0 ? static_cast<int>(std::lround(width() / scale)) : GetFixedWidth();
  const int h = height() > 0 ? static_cast<int>(std::lround(height() / scale)) : GetFixedHeight();
  return QSize(w, h);
}

bool CHandImgSelectButtonUI::Pannable() const {
  const QSize view = ViewSize();
  // Panning needs a known picture size, a non-empty view, and a picture larger than the view in at
  // least one direction.
  return imageSize_.isValid() && !view.isEmpty() &&
         (imageSize_.width() > view.width() || imageSize_.height() > view.height());
}

QRect CHandImgSelectButtonUI::GetSourceRect() const {
  // A picture that fits is shown from (0,0) at its full size; with no known size the rectangle is
  // empty.
  if (!Pannable()) return imageSize_.isValid() ? QRect(QPoint(0, 0), imageSize_) : QRect();
  const QSize view = ViewSize();
  const QPoint at(static_cast<int>(std::lround(offset_.x())), static_cast<int>(std::lround(offset_.y())));
  return QRect(at, view);
}

void CHandImgSelectButtonUI::UpdateForeImage() {
  if (imageFile_.isEmpty()) {
    SetForeImage(QString());
    return;
  }
  const QString file = QStringLiteral("file='%1'").arg(imageFile_);
  if (!Pannable()) {
    offset_ = QPointF();
    SetForeImage(file);
    return;
  }
  const QSize view = ViewSize();
  // A 300 x 200 picture in a 100 x 100 view keeps x in 0..200 and y in 0..100. A direction that
  // fits gets an upper limit of 0 through std::max.
  offset_.setX(std::clamp(offset_.x(), 0.0, double(std::max(0, imageSize_.width() - view.width()))));
  offset_.setY(std::clamp(offset_.y(), 0.0, double(std::max(0, imageSize_.height() - view.height()))));
  const QRect src = GetSourceRect();
  // Right and bottom are exclusive: offset (50,20) with a 100 x 100 view gives
  // source='50,20,150,120'.
  SetForeImage(file + QStringLiteral(" source='%1,%2,%3,%4'")
                          .arg(src.left())
                          .arg(src.top())
                          .arg(src.left() + src.width())
                          .arg(src.top() + src.height()));
}

void CHandImgSelectButtonUI::resizeEvent(QResizeEvent* e) {
  CButtonUI::resizeEvent(e);
  // The base runs first so that ViewSize sees the new size.
  UpdateForeImage();
}

bool CHandImgSelectButtonUI::SetAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("handimage")) {
    SetHandImage(value);
    return true;
  }
  if (name == QLatin1String("cursor")) {
    auto shape = CursorFromName(value);
    // An unknown cursor name is refused and the current cursor stays.
    if (!shape) return false;
    setCursor(*shape);
    return true;
  }
  return CButtonUI::SetAttribute(name, value);
}

void CHandImgSelectButtonUI::DoEvent(dui::TEventUI& event) {
  switch (event.Type) {
    // Qt may repeat an enter; the notifications follow the hot state.
    case dui::UIEVENT_MOUSEENTER:
      if (isEnabled() && !(state_ & dui::UISTATE_HOT)) {
        // A notification handler may delete the button, so the guard returns before any member is
        // touched. Otherwise the break lets the base button turn hot.
        QPointer<CHandImgSelectButtonUI> self(this);
        SendNotify(QString::fromLatin1(CHandImgButtonUI::kMouseEnter));
        if (!self) return;
        break;  // the button turns hot
      }
      // An enter while disabled or already hot stops here and never reaches the base button.
      return;
    case dui::UIEVENT_MOUSELEAVE:
      if (state_ & dui::UISTATE_HOT) {
        if (isEnabled()) {
          QPointer<CHandImgSelectButtonUI> self(this);
          SendNotify(QString::fromLatin1(CHandImgButtonUI::kMouseLeave));
          if (!self) return;
        }
        break;
      }
      return;
    case dui::UIEVENT_BUTTONDOWN:
      // Only an enabled press inside the button starts a drag; the press still goes on to the base
      // button.
      if (isEnabled() && rect().contains(event.ptMouse)) {
        dragging_ = true;
        lastPoint_ = event.ptMouse;
      }
      break;
    case dui::UIEVENT_MOUSEMOVE:
      if (dragging_) {
        const double scale = GetManager() ? GetManager()->GetDPIScale() : 1.0;
        const QPoint delta = event.ptMouse - lastPoint_;
        lastPoint_ = event.ptMouse;
        if (!delta.isNull() && Pannable()) {
          // The offset moves against the pointer: dragging 30 px right at scale 1.5 moves the
          // window 20 picture pixels left. UpdateForeImage then clamps the result.
          offset_ -= QPointF(delta) / scale;
          UpdateForeImage();
        }
      }
      break;
    case dui::UIEVENT_BUTTONUP:
      // Any release ends the drag, wherever it happens.
      dragging_ = false;
      break;
    default:
      break;
  }
  CButtonUI::DoEvent(event);
}

}  // namespace controls
