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
/// The painter a context draws with, ready for device-unit drawing (identity transform, the
/// context's clip). Call Resync(dc) after changing the painter's state directly.
QPainter* BeginNative(Dc& dc);
void Resync(Dc& dc);

QImage& ImageOf(Bitmap& bitmap);
const QImage& ImageOf(const Bitmap& bitmap);
Bitmap FromImage(QImage image);

}  // namespace gfx::qt
