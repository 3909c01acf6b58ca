#pragma once
// Private: the outline of a text-art shape: its text set on lines in its font, then bent into the
// shape's frame by the warp its shape type names (arches, circles, waves, envelopes ...).
#include <cstdint>
#include <string>

#include <QRectF>
#include <QString>

#include "platform/drawing/outline/Outline.h"

namespace drawing::paint {

/// True for the shape types that are text-art warps (24-31 and 136-175).
bool IsTextArtShapeType(std::int32_t shapeType);

/// The text's glyph outlines warped into `frame` (slide points), as one sub-path filled even-odd, so
/// that the holes of letters stay holes. Empty for empty text.
geom::Outline TextArtOutline(std::int32_t shapeType, const std::u16string& text, const QString& family,
                             const QRectF& frame);

}  // namespace drawing::paint
