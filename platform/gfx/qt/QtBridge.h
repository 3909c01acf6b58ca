#pragma once
// For other platform components only (their .cpp files): the Qt objects behind the graphics layer.
// Never include this from the model layer.
#include <memory>

#include <QImage>
#include <QPainter>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"

namespace gfx::qt {

/// A context over a painter the caller owns (a widget in paintEvent, a printer, a PDF writer); the
/// painter must outlive it. dpi is the device's resolution.
std::unique_ptr<Dc> DcOnPainter(QPainter* painter, int dpiX, int dpiY, int width, int height);
/// The painter a context draws with, ready for device-unit drawing (the device turn, normally the
/// identity; the context's clip). Call Resync(dc) after changing the painter's state directly, and
/// compose transforms with the painter's own rather than replacing it.
QPainter* BeginNative(Dc& dc);
void Resync(Dc& dc);
/// Turns what is painted natively from now on (BeginNative's transform) by `turn`, device units to
/// device units, within the context's clip as it is; the identity ends it. The context's mapping
/// (LPtoDP) and its own drawing stay as they are.
void SetDeviceTurn(Dc& dc, const QTransform& turn);
/// Tells a recording context that native painting covered `deviceRect` (device units), so that the
/// picture's bounds include it; other contexts ignore it.
void AddDrawnBounds(Dc& dc, const QRectF& deviceRect);

QImage& ImageOf(Bitmap& bitmap);
const QImage& ImageOf(const Bitmap& bitmap);
Bitmap FromImage(QImage image);

}  // namespace gfx::qt
