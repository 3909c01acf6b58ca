#pragma once
// The built-in primitives as definitions for the VML geometry engine (private to this component).
#include <optional>

#include "platform/drawing/vml/VmlGeometry.h"

namespace drawing::presets::detail {

/// The definition of a primitive type (1, 2, 3, 19, 20, 32-40, 75, 202), or nothing for others.
std::optional<vml::ShapeTypeTexts> PrimitiveTexts(int type);
/// The frame rectangle, also the fallback.
vml::ShapeTypeTexts RectangleTexts();
/// The round rectangle with its handle moving the adjust value in the x units of the frame, used
/// to follow a drag (the drawn handle keeps the corner's true position).
vml::ShapeTypeTexts RoundRectangleDragTexts();

}  // namespace drawing::presets::detail
