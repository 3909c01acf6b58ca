#pragma once
// A convex polygon as a region of whole rows: a pixel is inside when its centre is. Built top to
// bottom within a bounding rectangle, so the region grows by appending rows; a general polygon
// region costs several times the copy of a full-screen picture.
#include <span>

#include "platform/base/Geometry.h"
#include "platform/gfx/Region.h"

namespace show_effects {

/// The convex polygon through `points` (in any winding order), limited to `within`.
gfx::Region ConvexRegion(std::span<const base::Point> points, const base::Rect& within);

}  // namespace show_effects
