/*
 * Gives other platform code access to the Qt painters and images behind contexts and bitmaps.
 * BeginNative lends out the painter with clip and turn applied; Resync follows direct changes to
 * its state.
 */
#include "platform/gfx/qt/QtBridge.h"

#include "platform/gfx/qt/Internal.h"

namespace gfx::qt {

std::unique_ptr<Dc> DcOnPainter(QPainter* painter, int dpiX, int dpiY, int width, int height) {
  // Null for a missing or inactive painter, so callers must check the result.
  if (!painter || !painter->isActive()) return nullptr;
  return MakeDc(painter, nullptr, nullptr, dpiX, dpiY, width, height, false);
}

QPainter* BeginNative(Dc& dc) {
  Dc::Impl& d = dc.impl();
  d.ApplyClip();
  d.p->setTransform(d.deviceTurn);
  return d.p;
}

void Resync(Dc& dc) {
  Dc::Impl& d = dc.impl();
  // Native code may have changed the painter's clip.
  d.clipDirty = true;
  d.p->setTransform(d.deviceTurn);
  d.p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void SetDeviceTurn(Dc& dc, const QTransform& turn) {
  dc.impl().deviceTurn = turn;
  Resync(dc);
}

void AddDrawnBounds(Dc& dc, const QRectF& deviceRect) { dc.impl().AddBounds(deviceRect); }

QImage& ImageOf(Bitmap& bitmap) { return bitmap.impl().image; }
const QImage& ImageOf(const Bitmap& bitmap) { return bitmap.impl().image; }

Bitmap FromImage(QImage image) {
  Bitmap out;
  if (image.format() != QImage::Format_Indexed8 && image.format() != QImage::Format_RGB32 &&
      image.format() != QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  // One zero per palette entry, none without a palette; must precede the move.
  out.impl().reserved.assign(static_cast<std::size_t>(image.colorCount()), 0);
  out.impl().image = std::move(image);
  return out;
}

}  // namespace gfx::qt
