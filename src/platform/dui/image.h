#pragma once
// Image descriptions and their drawing.
//
// A description is either a plain file name ("common/close.svg") or a list
// of key='value' pairs: file (or res), dest and source (left,top,right,bottom;
// dest relative to the control, in layout units), corner (the nine-slice
// borders), fade (0-255), xtiled, ytiled, hole (skip the centre of a
// nine-slice). restype, mask and hsl are accepted and have no effect. Files
// are looked up under the resource path (or through an <Image> id of
// "res.xml"); absolute paths are used as they are. SVG is drawn crisp at any
// scale; for PNG a "name@2x.png" beside the file is used on 2x screens.

#include <QMargins>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace dui {

struct ImageDescription {
  QString file;
  std::optional<QRect> dest;
  std::optional<QRect> source;
  QMargins corner;
  int fade = 255;
  bool xtiled = false;
  bool ytiled = false;
  bool hole = false;
};

// Null with *error set when a key is unknown or a value malformed.
std::optional<ImageDescription> ParseImageDescription(const QString& text, QString* error = nullptr);

// Absolute path of a description's file (empty when the description is bad).
QString ImageFilePath(const QString& description);

// Natural size in layout units (SVG: its default size; PNG: pixels), or an
// empty size when the file cannot be loaded.
QSize GetImageSize(const QString& fileOrDescription);

// Draws into rc (the control's rectangle in the painter's coordinates);
// scale converts dest and corner from layout units. False when nothing could
// be drawn (bad description, missing file).
bool DrawImage(QPainter& painter, const QString& description, const QRect& rc, double scale = 1.0);

// Forgets cached images (after the skin files changed).
void ClearImageCache();

}  // namespace dui
