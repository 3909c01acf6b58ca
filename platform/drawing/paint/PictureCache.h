#pragma once
// Private: decoded pictures of the picture store, shared by every paint context. Entries are keyed by
// the store's byte buffer, so a picture is decoded once however many shapes and contexts show it, and a
// buffer the store dropped is never mistaken for a new one.
#include <cstdint>
#include <memory>
#include <mutex>

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include "platform/drawing/DrawingInterfaces.h"

class QPainter;
class QSvgRenderer;

namespace drawing::paint {

struct DecodedPicture {
  QImage image;                          // raster pictures, colour map applied
  std::shared_ptr<QSvgRenderer> svg;     // vector pictures Qt can draw
  mutable std::mutex svgLock;            // a renderer is not safe to use from two threads at once
  QSizeF natural;                        // points
  bool boundsOnly = false;               // metafiles and undecodable bytes: drawn as their frame

  bool IsEmpty() const { return image.isNull() && !svg; }
  /// Size of the source in its own units (pixels, or the drawing's view box).
  QSizeF SourceSize() const;
  /// Draws the part `source` (in SourceSize units) into `target` (painter units).
  void Draw(QPainter& painter, const QRectF& target, const QRectF& source) const;
};

/// The decoded picture with that id, or null when the store does not know the id.
std::shared_ptr<const DecodedPicture> FindPicture(IImageSource* store, std::int32_t id);
/// Drops every decoded picture (tests and benchmarks measure cold paints with it).
void ClearPictureCache();

}  // namespace drawing::paint
