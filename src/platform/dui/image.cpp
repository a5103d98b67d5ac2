/*
 * Draws images from description strings (a bare file name or a key=value list with dest, source,
 * corner, fade and tiling) out of raster or SVG files. Three process-wide caches work together.
 * Parsed maps a description to its parsed form and resolved path, Sources maps a path to the
 * loaded file with an optional @2x raster, and Rendered holds rasterized SVGs and pre-scaled whole
 * rasters. DrawImage parses, loads, works out the target and source rects, applies fade as
 * opacity, then draws a cached scaled pixmap or goes through DrawPixmap for plain, tiled or
 * nine-sliced output. ClearImageCache empties all three.
 */
#include "platform/dui/image.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPixmap>
#include <QSvgRenderer>

#include <memory>

#include "platform/dui/attributes.h"
#include "platform/dui/resource_manager.h"
#include "platform/sys/debug_output.h"

namespace dui {
namespace {

// Entries that failed to load are cached too, with ok false, so a missing file is tried once per
// path until the cache is cleared. size is the SVG's default size or the 1x raster's size.
struct SourceImage {
  bool ok = false;
  bool svg = false;
  std::unique_ptr<QSvgRenderer> renderer;
  QPixmap pixmap;    // raster at 1x
  QPixmap pixmap2x;  // optional "@2x" variant
  QSize size;        // layout units
};

// Unlike Parsed and Rendered, this cache has no size bound.
QHash<QString, std::shared_ptr<SourceImage>>& Sources() {
  static QHash<QString, std::shared_ptr<SourceImage>> cache;
  return cache;
}

// Descriptions as read, with their file's path: controls draw the same few
// descriptions on every paint.
struct ParsedImage {
  std::optional<ImageDescription> d;
  QString path;
};

QHash<QString, ParsedImage>& Parsed() {
  static QHash<QString, ParsedImage> cache;
  return cache;
}

// Failed parses are cached too, with d empty. Past 2048 entries the whole cache is dropped rather
// than trimmed. The path is resolved once here and stays cached until ClearImageCache.
const ParsedImage& Parse(const QString& description) {
  auto& cache = Parsed();
  if (auto it = cache.constFind(description); it != cache.constEnd()) return *it;
  if (cache.size() > 2048) cache.clear();
  ParsedImage p;
  p.d = ParseImageDescription(description);
  if (p.d) p.path = CResourceManager::GetInstance()->GetImagePath(p.d->file);
  return *cache.insert(description, p);
}

// Rendered SVGs by path, pixel size and device pixel ratio.
QHash<QString, QPixmap>& Rendered() {
  static QHash<QString, QPixmap> cache;
  return cache;
}

std::shared_ptr<SourceImage> LoadSource(const QString& path) {
  auto& cache = Sources();
  if (auto it = cache.constFind(path); it != cache.constEnd()) return *it;
  auto img = std::make_shared<SourceImage>();
  if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
    img->renderer = std::make_unique<QSvgRenderer>(path);
    if (img->renderer->isValid()) {
      img->ok = true;
      img->svg = true;
      img->size = img->renderer->defaultSize();
    }
  } else if (img->pixmap.load(path)) {
    img->ok = true;
    img->size = img->pixmap.size();
    const QFileInfo fi(path);
    const QString hi = fi.path() + '/' + fi.completeBaseName() + QStringLiteral("@2x.") + fi.suffix();
    if (QFileInfo::exists(hi) && img->pixmap2x.load(hi)) img->pixmap2x.setDevicePixelRatio(2.0);
  }
  if (!img->ok) {
    // Failed loads are reported through a rate limiter, so a broken path that is drawn often does
    // not flood the debug output.
    static sys::RateLimiter limiter(2000, "\"image: cannot load\"");
    if (limiter.Allow()) sys::DebugOut(("image: cannot load " + path).toStdString());
  }
  cache.insert(path, img);
  return img;
}

QPixmap RenderSvg(const QString& path, SourceImage& img, QSize size, qreal dpr) {
  const QString key = QStringLiteral("%1|%2x%3|%4").arg(path).arg(size.width()).arg(size.height()).arg(dpr);
  auto& cache = Rendered();
  if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
  // The image is size * dpr pixels: 20x10 at ratio 1.5 gives 30x15. The pixmap's ratio of 1.5
  // keeps its logical size at 20x10.
  QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    img.renderer->render(&p, QRectF(QPointF(0, 0), QSizeF(size * dpr)));
  }
  QPixmap pm = QPixmap::fromImage(image);
  pm.setDevicePixelRatio(dpr);
  // Past 512 entries the cache is emptied wholesale before the insert.
  if (cache.size() > 512) cache.clear();
  cache.insert(key, pm);
  return pm;
}

QRect ScaleRect(const QRect& r, double s) {
  if (s == 1.0) return r;
  // The left/top edges and the exclusive right/bottom edges are scaled separately, so rects that
  // touch still touch after rounding.
  return RectFromLTRB(qRound(r.left() * s), qRound(r.top() * s), qRound((r.left() + r.width()) * s),
                      qRound((r.top() + r.height()) * s));
}

QMargins ScaleMargins(const QMargins& m, double s) {
  if (s == 1.0) return m;
  return QMargins(qRound(m.left() * s), qRound(m.top() * s), qRound(m.right() * s), qRound(m.bottom() * s));
}

// Draws pm's part src (in pm's device-independent units) into target,
// nine-sliced when corner is set.
void DrawPixmap(QPainter& painter, const QRect& target, const QPixmap& pm, const QRectF& src,
                const ImageDescription& d, double scale) {
  if (d.corner.isNull()) {
    if (d.xtiled || d.ytiled) {
      // Tiling copies the source part in device pixels, stretches it to src size along tiled axes
      // and to the target along the others, then repeats it. Example: xtiled only, src 8x20 and
      // target 100x30 gives an 8x30 tile repeated across.
      const QPixmap part = pm.copy(QRectF(src.topLeft() * pm.devicePixelRatio(), src.size() * pm.devicePixelRatio()).toRect());
      QPixmap tile = part;
      tile.setDevicePixelRatio(pm.devicePixelRatio());
      const QSize tileSize(d.xtiled ? qRound(src.width()) : target.width(), d.ytiled ? qRound(src.height()) : target.height());
      QPixmap scaled = tile.scaled(tileSize * pm.devicePixelRatio(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      scaled.setDevicePixelRatio(pm.devicePixelRatio());
      painter.drawTiledPixmap(target, scaled);
    } else {
      painter.drawPixmap(QRectF(target), pm, QRectF(src.topLeft() * pm.devicePixelRatio(), src.size() * pm.devicePixelRatio()));
    }
    return;
  }
  const qreal r = pm.devicePixelRatio();
  const QMargins c = d.corner;
  const QMargins tc = ScaleMargins(c, scale);
  const QRectF s(src.topLeft() * r, src.size() * r);
  const qreal sl = c.left() * r, st = c.top() * r, sr = c.right() * r, sb = c.bottom() * r;
  const QRect t = target;
  const int tl = tc.left(), tt = tc.top(), trr = tc.right(), tb = tc.bottom();
  auto part = [&](QRectF from, QRect to) {
    // Cells with no area on either side are skipped, such as zero corners or a target smaller than
    // its corners.
    if (from.width() > 0 && from.height() > 0 && to.width() > 0 && to.height() > 0) painter.drawPixmap(QRectF(to), pm, from);
  };
  const qreal sx[4] = {s.left(), s.left() + sl, s.right() - sr, s.right()};
  const qreal sy[4] = {s.top(), s.top() + st, s.bottom() - sb, s.bottom()};
  const int tx[4] = {t.left(), t.left() + tl, t.left() + t.width() - trr, t.left() + t.width()};
  const int ty[4] = {t.top(), t.top() + tt, t.top() + t.height() - tb, t.top() + t.height()};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      if (d.hole && row == 1 && col == 1) continue;
      part(QRectF(QPointF(sx[col], sy[row]), QPointF(sx[col + 1], sy[row + 1])),
           QRect(QPoint(tx[col], ty[row]), QPoint(tx[col + 1] - 1, ty[row + 1] - 1)));
    }
  }
}

}  // namespace

// Text without '=' is taken whole as a file name. Otherwise later keys override earlier ones
// ("file" and "res" both set the file). Any unknown key or bad value rejects the whole
// description, and error is only written when a pointer is given.
std::optional<ImageDescription> ParseImageDescription(const QString& text, QString* error) {
  ImageDescription d;
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    if (error) *error = QStringLiteral("empty image description");
    return std::nullopt;
  }
  if (!t.contains('=')) {
    d.file = t;
    return d;
  }
  auto list = ParseAttributeList(t);
  if (!list) {
    if (error) *error = QStringLiteral("malformed image description \"%1\"").arg(t);
    return std::nullopt;
  }
  auto fail = [&](const QString& key, const QString& value) {
    if (error) *error = QStringLiteral("bad value \"%1\" for %2 in image description").arg(value, key);
    return std::nullopt;
  };
  for (const auto& [key, value] : *list) {
    if (key == QLatin1String("file") || key == QLatin1String("res")) {
      d.file = value;
    } else if (key == QLatin1String("dest")) {
      auto r = ParseRect(value);
      if (!r) return fail(key, value);
      d.dest = *r;
    } else if (key == QLatin1String("source")) {
      auto r = ParseRect(value);
      if (!r) return fail(key, value);
      d.source = *r;
    } else if (key == QLatin1String("corner")) {
      auto m = ParseMargins(value);
      if (!m) return fail(key, value);
      d.corner = *m;
    } else if (key == QLatin1String("fade")) {
      auto v = ParseInt(value);
      // fade outside 0..255 is rejected, because DrawImage uses it as a share of 255.
      if (!v || *v < 0 || *v > 255) return fail(key, value);
      d.fade = *v;
    } else if (key == QLatin1String("xtiled") || key == QLatin1String("ytiled") || key == QLatin1String("hole")) {
      auto b = ParseBool(value);
      if (!b) return fail(key, value);
      (key == QLatin1String("xtiled") ? d.xtiled : key == QLatin1String("ytiled") ? d.ytiled : d.hole) = *b;
    } else if (key == QLatin1String("restype") || key == QLatin1String("mask") || key == QLatin1String("hsl")) {
      // accepted for compatibility of layouts; no effect
    } else {
      if (error) *error = QStringLiteral("unknown key \"%1\" in image description").arg(key);
      return std::nullopt;
    }
  }
  if (d.file.isEmpty()) {
    if (error) *error = QStringLiteral("image description without file");
    return std::nullopt;
  }
  return d;
}

QString ImageFilePath(const QString& description) {
  auto d = ParseImageDescription(description);
  // Returns an empty string when the description does not parse.
  if (!d) return {};
  return CResourceManager::GetInstance()->GetImagePath(d->file);
}

QSize GetImageSize(const QString& fileOrDescription) {
  const QString path = ImageFilePath(fileOrDescription);
  // The size is in layout units, and empty when the description is bad or the file does not load.
  if (path.isEmpty()) return {};
  auto img = LoadSource(path);
  return img->ok ? img->size : QSize();
}

bool DrawImage(QPainter& painter, const QString& description, const QRect& rc, double scale) {
  // Returns false without drawing for an empty or bad description, an unloadable file, or an empty
  // target or source.
  if (description.isEmpty()) return false;
  const ParsedImage& parsed = Parse(description);
  if (!parsed.d) return false;
  const std::optional<ImageDescription>& d = parsed.d;
  const QString path = parsed.path;
  auto img = LoadSource(path);
  if (!img->ok) return false;

  QRect target = rc;
  // dest is given in layout units relative to rc's top-left, so it is scaled and then moved by rc.
  if (d->dest) target = ScaleRect(*d->dest, scale).translated(rc.topLeft());
  if (target.isEmpty()) return false;
  const QRectF src = d->source ? QRectF(*d->source) : QRectF(QPointF(0, 0), QSizeF(img->size));
  if (src.isEmpty()) return false;

  const qreal oldOpacity = painter.opacity();
  // Fade multiplies the existing opacity and is undone below: fade 128 at opacity 1 gives about
  // 0.5.
  if (d->fade < 255) painter.setOpacity(oldOpacity * d->fade / 255.0);
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  if (img->svg) {
    // Render the whole picture at the scale that maps src onto target.
    const double sx = target.width() / src.width();
    const double sy = target.height() / src.height();
    QSize full(qRound(img->size.width() * sx), qRound(img->size.height() * sy));
    // Corners and tile sizes are in the image's own units, so sliced or tiled SVGs are rendered at
    // natural size and stretched by DrawPixmap.
    if (!d->corner.isNull() || d->xtiled || d->ytiled) full = img->size;  // slices come from the natural size
    const QPixmap pm = RenderSvg(path, *img, full, dpr);
    const double kx = full.width() / double(img->size.width());
    const double ky = full.height() / double(img->size.height());
    const QRectF s(src.left() * kx, src.top() * ky, src.width() * kx, src.height() * ky);
    DrawPixmap(painter, target, pm, s, *d, scale);
  } else {
    // The @2x raster is chosen only on devices with a ratio above 1.
    const QPixmap& pm = (dpr > 1.0 && !img->pixmap2x.isNull()) ? img->pixmap2x : img->pixmap;
    const bool whole = !d->source && d->corner.isNull() && !d->xtiled && !d->ytiled;
    const QSize pixels = target.size() * dpr;
    // A whole image already at the target's pixel size is drawn directly. Example: a 100x50 target
    // at ratio 2 needs 200x100 pixels; the pixmap is scaled once, given ratio 2 so it draws at
    // 100x50, and reused from the cache.
    if (whole && pm.size() != pixels) {
      // Scaled once for this size, not on every paint (backgrounds).
      const QString key = QStringLiteral("%1|%2x%3|%4|raster").arg(path).arg(pixels.width()).arg(pixels.height()).arg(pm.devicePixelRatio());
      auto& cache = Rendered();
      auto it = cache.constFind(key);
      if (it == cache.constEnd()) {
        if (cache.size() > 512) cache.clear();
        QPixmap scaled = pm.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(dpr);
        it = cache.insert(key, scaled);
      }
      painter.drawPixmap(target, *it);
    } else {
      DrawPixmap(painter, target, pm, src, *d, scale);
    }
  }
  painter.setOpacity(oldOpacity);
  return true;
}

void ClearImageCache() {
  // After this, the next draw parses again, resolves paths again and reloads files from disk.
  Parsed().clear();
  Sources().clear();
  Rendered().clear();
}

}  // namespace dui
