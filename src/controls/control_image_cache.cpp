/*
 * Keeps one process-wide cache of prepared pixmaps, keyed by description, size, device pixel
 * ratio, scale and, for tinted pictures, colour. Rendered draws a description once through
 * dui::DrawImage into a transparent image at device resolution. Tinted starts from Rendered's
 * pixmap and multiplies its channels by a colour, so a tinted miss also fills the plain entry.
 * Both call CheckResourcePath first, which empties the cache when the paint manager's resource
 * path changed, then Lookup, and store every result, a null one included, through Insert.
 * PaintPixelRatio gives the ratio pictures are prepared at, and DrawPrepared draws them
 * untransformed where the painter allows.
 */
#include "controls/control_image_cache.h"

#include <QCoreApplication>
#include <QHashFunctions>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/dui/image.h"
#include "platform/dui/paint_manager.h"

namespace controls {
namespace {
// About 40 MB of prepared pictures: every colour of the colour wheel for
// several key sizes, with room to spare.
constexpr int kMaxCostKb = 40 * 1024;

// Rounds to thousandths so floating ratios give exact integer keys: 1.25 and 1.2504 both become
// 1250 and share an entry.
int Milli(double v) { return static_cast<int>(std::lround(v * 1000.0)); }
}  // namespace

// Hashes all seven fields compared by the defaulted operator==, so equal keys always hash alike.
size_t qHash(const ControlImageCache::Key& k, size_t seed) {
  return qHashMulti(seed, k.description, k.width, k.height, k.dprMilli, k.scaleMilli, k.rgb, k.tinted);
}

ControlImageCache& ControlImageCache::Instance() {
  static ControlImageCache cache;
  return cache;
}

// The maximum cost is counted in kilobytes, like every insert's cost; past it QCache drops the
// least recently used entries.
ControlImageCache::ControlImageCache() : cache_(kMaxCostKb) {
  // Pixmaps must not outlive the application object.
  qAddPostRoutine([] { Instance().Clear(); });
}

void ControlImageCache::Clear() { cache_.clear(); }

void ControlImageCache::CheckResourcePath() {
  const QString path = dui::CPaintManagerUI::GetResourcePath();
  if (path != resourcePath_) {
    cache_.clear();
    resourcePath_ = path;
  }
}

// found tells a cached null pixmap (a description that could not be drawn) from a miss, since both
// return a null QPixmap.
QPixmap ControlImageCache::Lookup(const Key& key, bool* found) {
  if (const QPixmap* pm = cache_.object(key)) {
    *found = true;
    return *pm;
  }
  *found = false;
  return {};
}

void ControlImageCache::Insert(const Key& key, const QPixmap& pm) {
  // Four bytes per device pixel: a 60x60 control at dpr 1.5 gives a 90x90 pixmap, 32400 bytes,
  // cost 31. A null pixmap would cost 0, so the cost is raised to 1.
  const qint64 bytes = qint64(pm.width()) * pm.height() * 4;
  cache_.insert(key, new QPixmap(pm), static_cast<int>(std::max<qint64>(1, bytes / 1024)));
}

QPixmap ControlImageCache::Rendered(const QString& description, QSize size, qreal dpr, double scale) {
  if (description.isEmpty() || size.isEmpty()) return {};
  CheckResourcePath();
  // rgb 0 with tinted false marks the plain picture, so it never collides with a tint of black.
  const Key key{description, size.width(), size.height(), Milli(dpr), Milli(scale), 0, false};
  bool found = false;
  QPixmap pm = Lookup(key, &found);
  if (found) return pm;

  // The image is in device pixels: 40x20 at dpr 1.5 becomes 60x30; the ratio set next lets
  // DrawImage work in device-independent coordinates.
  QImage image(QSize(std::lround(size.width() * dpr), std::lround(size.height() * dpr)),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  // A new QImage's pixels are uninitialised, so it is cleared before drawing.
  image.fill(Qt::transparent);
  bool drawn = false;
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    drawn = dui::DrawImage(p, description, QRect(QPoint(0, 0), size), scale);
  }
  // When drawing fails pm stays the null pixmap from Lookup, and that null is cached so a bad
  // description is not redrawn on every paint.
  if (drawn) {
    pm = QPixmap::fromImage(image);
    pm.setDevicePixelRatio(dpr);
  }
  Insert(key, pm);
  return pm;
}

QPixmap ControlImageCache::Tinted(const QString& description, QSize size, qreal dpr, double scale, QRgb rgb) {
  // Alpha is dropped before the key is built, so colours differing only in alpha share one entry.
  rgb &= 0x00FFFFFFu;
  if (description.isEmpty() || size.isEmpty()) return {};
  CheckResourcePath();
  const Key key{description, size.width(), size.height(), Milli(dpr), Milli(scale), rgb, true};
  bool found = false;
  QPixmap pm = Lookup(key, &found);
  if (found) return pm;

  const QPixmap base = Rendered(description, size, dpr, scale);
  if (!base.isNull()) {
    QImage image = base.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const uint r = qRed(rgb), g = qGreen(rgb), b = qBlue(rgb);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = line[x];
        // Premultiplied channels stay premultiplied when scaled by <= 1.
        line[x] = qRgba(qRed(p) * r / 255, qGreen(p) * g / 255, qBlue(p) * b / 255, qAlpha(p));
      }
    }
    pm = QPixmap::fromImage(image);
    pm.setDevicePixelRatio(dpr);
  }
  Insert(key, pm);
  return pm;
}

// A widget rendered into an image with a 2x scale gives 2; a rotated, mirrored or unevenly scaled
// painter falls back to its device's ratio, and 1 without a device.
qreal PaintPixelRatio(const QPainter& painter) {
  const QTransform t = painter.combinedTransform();
  if (t.type() <= QTransform::TxScale && t.m11() > 0 && qFuzzyCompare(t.m11(), t.m22())) return t.m11();
  return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

void DrawPrepared(QPainter& painter, QPoint topLeft, const QPixmap& pm) {
  if (pm.isNull()) return;
  const qreal dpr = pm.devicePixelRatio();
  const QTransform combined = painter.combinedTransform();
  // Only a translation and the pixmap's own scale: map the corner to device
  // pixels and draw the pixmap there without any transform.
  if (dpr != 1.0 && combined.type() <= QTransform::TxScale && qFuzzyCompare(combined.m11(), dpr) &&
      qFuzzyCompare(combined.m22(), dpr)) {
    const QPointF at = combined.map(QPointF(topLeft));
    const QPointF rounded(std::round(at.x()), std::round(at.y()));
    // Fuzzy comparison is unreliable near zero, hence the added 1.0; a corner between device
    // pixels falls through to the ordinary draw.
    if (qFuzzyCompare(at.x() + 1.0, rounded.x() + 1.0) && qFuzzyCompare(at.y() + 1.0, rounded.y() + 1.0)) {
      // A world transform that cancels everything after it: the combined
      // transform becomes the identity, whatever part holds the scale.
      const QTransform world = painter.worldTransform();
      // New world = combined⁻¹ × world makes the combined transform the identity, so the pixmap
      // lands on device pixels 1:1 without resampling.
      painter.setWorldTransform(combined.inverted() * world);
      painter.drawPixmap(QRectF(rounded, QSizeF(pm.size())), pm, QRectF(pm.rect()));
      // Restores the caller's world transform before returning.
      painter.setWorldTransform(world);
      return;
    }
  }
  // Any other transform lets Qt scale the pixmap as usual.
  painter.drawPixmap(topLeft, pm);
}

}  // namespace controls
