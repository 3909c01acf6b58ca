#pragma once
// Private: the coverage of antialiased solid fills and strokes, kept between paints. Rasterising
// curved outlines is most of the cost of a repaint; the pixels a fill or stroke covers, and by how
// much, depend only on the outline, the pen and the transform, so a repaint of an unchanged shape
// blends the kept coverage instead. The blend uses the raster engine's own arithmetic for an opaque
// colour, so the pixels are the ones the painter would have produced.
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace drawing::paint {

/// Fills `path` (or strokes it with `pen` when given) in the opaque `color` through the painter's
/// transform from kept coverage. False when the painter's state needs the painter itself (another
/// device than a 32-bit image, a clip, a composition mode, a translucent colour, no antialiasing);
/// the caller then paints as usual.
bool PaintSolidFromCache(QPainter& painter, const QPainterPath& path, const QPen* pen, const QColor& color);

/// Forgets all kept coverage.
void ClearCoverageCache();

}  // namespace drawing::paint
