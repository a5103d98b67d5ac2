#pragma once
// Pictures of the custom controls, prepared once and reused on every paint:
// an image description drawn at a control's size, and the same picture tinted
// with a light colour. The keyboard page repaints 170 key buttons every 10 ms,
// so a paint only copies prepared pixmaps; nothing is loaded, parsed or
// scaled while painting once a picture is in the cache.
//
// Tinted pictures are kept per colour only: the light's brightness is the
// opacity the picture is drawn with, which costs nothing extra, so a
// breathing effect never misses the cache.
//
// UI thread only.

#include <QCache>
#include <QPainter>
#include <QPixmap>
#include <QRgb>
#include <QSize>
#include <QString>

namespace controls {

class ControlImageCache {
 public:
  static ControlImageCache& Instance();

  // The description drawn into a transparent pixmap of size (device-
  // independent pixels) for a device pixel ratio; scale converts the
  // description's layout units (dest, corner). A null pixmap when nothing
  // could be drawn (bad description, missing file); that answer is kept too.
  QPixmap Rendered(const QString& description, QSize size, qreal dpr, double scale);
  // Rendered(), every pixel's colour multiplied by rgb (alpha kept): a white
  // picture takes the light's colour, a coloured one is tinted by it.
  QPixmap Tinted(const QString& description, QSize size, qreal dpr, double scale, QRgb rgb);

  // Forgets every picture (after the skin files changed). A change of the
  // resource path empties the cache by itself.
  void Clear();
  int Count() const { return cache_.count(); }

 private:
  ControlImageCache();
  struct Key {
    QString description;
    int width = 0;
    int height = 0;
    int dprMilli = 0;
    int scaleMilli = 0;
    quint32 rgb = 0;
    bool tinted = false;
    bool operator==(const Key& o) const = default;
  };
  friend size_t qHash(const Key& k, size_t seed);

  void CheckResourcePath();
  QPixmap Lookup(const Key& key, bool* found);
  void Insert(const Key& key, const QPixmap& pm);

  QCache<Key, QPixmap> cache_;  // cost: kilobytes
  QString resourcePath_;
};

// The device pixels per unit a painter draws with: the scale of its
// transform when that is a plain scale (a high-DPI screen, or a widget
// rendered into a larger image), else its device's pixel ratio. Pictures are
// prepared at this ratio.
qreal PaintPixelRatio(const QPainter& painter);

// Draws a prepared pixmap with its top left corner at topLeft (painter
// coordinates), pixel for pixel where the painter's transform allows: on a
// scaled (high-DPI) painter Qt would otherwise resample it on every paint.
void DrawPrepared(QPainter& painter, QPoint topLeft, const QPixmap& pm);

}  // namespace controls
