/*
 * Implements the picture button with a delete badge. SetHandImage turns the picture into a
 * drawable description once, so painting never touches the file system. DoEvent keeps the hot,
 * pushed and captured state and picks the badge picture from the pointer position.
 * PaintStatusImage draws the button's own looks, then the picture, then the badge while hot. The
 * badge's hit test and its paint position both come from GetBadgeRect, so the badge is clickable
 * exactly where it is drawn.
 */
#include "controls/hand_img_button_ui.h"

#include <QFileInfo>
#include <QPainter>
#include <QPointer>

#include "controls/control_image_cache.h"
#include "platform/dui/paint_manager.h"
#include "platform/dui/resource_manager.h"

namespace controls {
namespace {
// Badge geometry, in layout units, measured from the button's bottom right corner.
constexpr int kBadgeFromRight = 30;
constexpr int kBadgeFromBottom = 29;
// With a 100 x 60 button at scale 1, GetBadgeRect gives QRect(70, 31, 20, 20).
constexpr int kBadgeSize = 20;

}  // namespace

// A picture named by a file that exists is drawn as that file, even when its
// name would read as a description (a user's picture may contain '=').
QString HandImageDescription(const QString& image) {
  if (image.isEmpty()) return {};
  const QString path = dui::ResolveResourceFile(image);
  if (QFileInfo(path).isFile()) {
    // Single quotes are used unless the path holds one, then double quotes; a path holding both
    // falls through and is used as written.
    if (!path.contains('\'')) return QStringLiteral("file='%1'").arg(path);
    if (!path.contains('"')) return QStringLiteral("file=\"%1\"").arg(path);
  }
  // An empty resolved path or a name that is not a file is passed on unchanged as an image
  // description.
  return image;
}

bool DrawPrepared(const dui::CControlUI& control, QPainter& painter, const QString& description, const QRect& rc) {
  // Nothing is drawn, and false is returned, for an empty description, a zero-size rectangle or a
  // picture the cache cannot render.
  if (description.isEmpty() || rc.isEmpty()) return false;
  const qreal dpr = PaintPixelRatio(painter);
  const double scale = control.GetManager() ? control.GetManager()->GetDPIScale() : 1.0;
  // The picture is rendered at the target size for both the painter's pixel ratio and the
  // manager's DPI scale; without a manager the scale is 1.
  const QPixmap pm = ControlImageCache::Instance().Rendered(description, rc.size(), dpr, scale);
  if (pm.isNull()) return false;
  DrawPrepared(painter, rc.topLeft(), pm);
  return true;
}

QString CHandImgButtonUI::GetClass() const { return QString::fromLatin1(kClassName); }

void CHandImgButtonUI::SetHandImage(const QString& image) {
  handImage_ = image;
  handDescription_ = HandImageDescription(image);
  Invalidate();
}

void CHandImgButtonUI::SetDeleteNormalImage(const QString& image) {
  // A badge showing the old normal picture follows the new one at once. At the start both are
  // empty, so the first normal picture becomes the badge.
  if (badgeImage_ == deleteNormalImage_) badgeImage_ = image;
  deleteNormalImage_ = image;
  Invalidate();
}

void CHandImgButtonUI::SetDeleteHotImage(const QString& image) {
  // The empty check stops an empty badge, as at the start, from taking the hot picture while the
  // pointer is not on the badge.
  if (!badgeImage_.isEmpty() && badgeImage_ == deleteHotImage_) badgeImage_ = image;
  deleteHotImage_ = image;
  Invalidate();
}

void CHandImgButtonUI::AllowDeleteBadge(bool allow) {
  // Setting the state the badge already has returns without a repaint.
  if (allow == !noDelete_) return;
  noDelete_ = !allow;
  Invalidate();
}

QRect CHandImgButtonUI::GetBadgeRect() const {
  const int right = width();
  const int bottom = height();
  return QRect(right - Scale(kBadgeFromRight), bottom - Scale(kBadgeFromBottom), Scale(kBadgeSize), Scale(kBadgeSize));
}

bool CHandImgButtonUI::OverBadge(QPoint pt) const { return !noDelete_ && GetBadgeRect().contains(pt); }

bool CHandImgButtonUI::SetAttribute(const QString& name, const QString& value) {
  if (name == QLatin1String("handimage")) {
    SetHandImage(value);
    return true;
  }
  if (name == QLatin1String("deletenormalimage")) {
    SetDeleteNormalImage(value);
    return true;
  }
  if (name == QLatin1String("deletehotimage")) {
    SetDeleteHotImage(value);
    return true;
  }
  return CButtonUI::SetAttribute(name, value);
}

void CHandImgButtonUI::DoEvent(dui::TEventUI& event) {
  switch (event.Type) {
    // Qt may repeat an enter; the notifications follow the hot state.
    case dui::UIEVENT_MOUSEENTER:
      // The badge picture is chosen from the entry point, so it is right before the first move.
      if (isEnabled() && !(state_ & dui::UISTATE_HOT)) {
        state_ |= dui::UISTATE_HOT;
        badgeImage_ = OverBadge(event.ptMouse) ? deleteHotImage_ : deleteNormalImage_;
        Invalidate();
        SendNotify(QString::fromLatin1(kMouseEnter));
      }
      return;
    case dui::UIEVENT_MOUSELEAVE:
      if (state_ & dui::UISTATE_HOT) {
        state_ &= ~dui::UISTATE_HOT;
        Invalidate();
        // The hot state is cleared even on a disabled button, but "msleave" is raised only when it
        // is enabled.
        if (isEnabled()) SendNotify(QString::fromLatin1(kMouseLeave));
      }
      return;
    case dui::UIEVENT_MOUSEMOVE: {
      const QString badge = OverBadge(event.ptMouse) ? deleteHotImage_ : deleteNormalImage_;
      if (badge != badgeImage_) {
        badgeImage_ = badge;
        Invalidate();
      }
      break;  // the button keeps its pushed state in step
    }
    case dui::UIEVENT_BUTTONUP:
      // Only a release after a captured press counts. The flags are cleared here and the base
      // button never sees this release. A release on the badge raises the delete notification; a
      // release elsewhere inside the button calls Activate; a release outside does nothing.
      if (state_ & dui::UISTATE_CAPTURED) {
        state_ &= ~(dui::UISTATE_PUSHED | dui::UISTATE_CAPTURED);
        Invalidate();
        if (OverBadge(event.ptMouse)) {
          if (isEnabled()) SendNotify(QString::fromLatin1(kDeleteClick));
        } else if (rect().contains(event.ptMouse)) {
          Activate();
        }
      }
      return;
    default:
      break;
  }
  CButtonUI::DoEvent(event);
}

void CHandImgButtonUI::PaintStatusImage(QPainter& painter, const QRect& rc) {
  CButtonUI::PaintStatusImage(painter, rc);
  DrawPrepared(*this, painter, handDescription_, rc);
  if ((state_ & dui::UISTATE_HOT) && !noDelete_ && !badgeImage_.isEmpty()) {
    // GetBadgeRect is in the control's coordinates, so it is moved by rc's top left to land inside
    // the painted rectangle.
    DrawPrepared(*this, painter, badgeImage_, GetBadgeRect().translated(rc.topLeft()));
  }
}

}  // namespace controls
