/*
 * Turns a convex polygon into a region by intersecting each pixel row's centre line with the edges
 * and keeping one span between the outermost crossings.
 */
#include "show/effects/ConvexRegion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace show_effects {

gfx::Region ConvexRegion(std::span<const base::Point> points, const base::Rect& within) {
  if (points.size() < 3) return gfx::Region();
  int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
  for (const base::Point& p : points) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const int y0 = std::max(within.top, top), y1 = std::min(within.bottom, bottom);
  std::vector<base::Rect> rows;
  if (y1 > y0) rows.reserve(static_cast<std::size_t>(y1 - y0));
  for (int y = y0; y < y1; ++y) {
    const double yc = y + 0.5;
    double xl = std::numeric_limits<double>::max(), xr = std::numeric_limits<double>::lowest();
    for (std::size_t i = 0; i < points.size(); ++i) {
      const base::Point& a = points[i];
      const base::Point& b = points[(i + 1) % points.size()];
      if (a.y == b.y) continue;
      // Vertices have whole coordinates and centre lines lie at y + 0.5, so no vertex is ever hit.
      // Accepting both edge directions makes the winding irrelevant.
      const bool crosses = (a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y);
      if (!crosses) continue;
      const double x = a.x + (yc - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y);
      xl = std::min(xl, x);
      xr = std::max(xr, x);
    }
    if (xr < xl) continue;
    // The first column whose centre is not left of the crossing: 2.5 gives 2, 2.6 gives 3. The
    // right end rounds alike but is exclusive, so polygons sharing an edge neither overlap nor
    // leave a gap.
    const double from = std::max<double>(within.left, std::ceil(xl - 0.5));
    const double to = std::min<double>(within.right, std::ceil(xr - 0.5));
    if (to > from) rows.push_back({static_cast<int>(from), y, static_cast<int>(to), y + 1});
  }
  return gfx::Region::FromRects(rows);
}

}  // namespace show_effects
