/*
 * Turns outlines into polylines. Flatten walks each sub-path, tracking the figure's start and the
 * current point, and hands curves to FlattenCubic, which halves them recursively and appends to
 * the same list. Lists of fewer than two points are dropped, so a lone MoveTo yields nothing.
 */
#include "platform/drawing/outline/Outline.h"

#include <cmath>

namespace drawing::geom {
namespace {

void FlattenCubic(std::vector<PointF>& out, PointF p0, PointF p1, PointF p2, PointF p3, double tol, int depth) {
  // Distance of the control points from the chord bounds the deviation of the curve.
  double dx = p3.x - p0.x, dy = p3.y - p0.y;
  double len = std::hypot(dx, dy);
  auto dist = [&](PointF p) {
    // A curve ending where it starts has no chord direction; distance from p0 avoids dividing by
    // zero.
    if (len < 1e-12) return std::hypot(p.x - p0.x, p.y - p0.y);
    return std::fabs((p.x - p0.x) * dy - (p.y - p0.y) * dx) / len;
  };
  // Depth 16 caps one curve at 2^16 = 65536 points, however small the tolerance.
  if (depth >= 16 || std::max(dist(p1), dist(p2)) <= tol) {
    // Only the end is added, since p0 is already in the list.
    out.push_back(p3);
    return;
  }
  auto mid = [](PointF a, PointF b) { return PointF{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  PointF a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
  PointF d = mid(a, b), e = mid(b, c), m = mid(d, e);
  FlattenCubic(out, p0, a, d, m, tol, depth + 1);
  FlattenCubic(out, m, e, c, p3, tol, depth + 1);
}

}  // namespace

std::vector<std::vector<PointF>> Flatten(const Outline& outline, double tolerance) {
  std::vector<std::vector<PointF>> result;
  // The negated test also catches NaN.
  if (!(tolerance > 0)) tolerance = 0.1;
  for (const auto& path : outline.paths) {
    std::vector<PointF> current;
    PointF start{}, last{};
    for (const auto& s : path.segments) {
      switch (s.kind) {
        case SegmentKind::MoveTo:
          if (current.size() > 1) result.push_back(std::move(current));
          current.clear();
          start = last = s.p[0];
          current.push_back(last);
          break;
        case SegmentKind::LineTo:
          if (current.empty()) current.push_back(last);
          last = s.p[0];
          current.push_back(last);
          break;
        case SegmentKind::CubicTo:
          if (current.empty()) current.push_back(last);
          FlattenCubic(current, last, s.p[0], s.p[1], s.p[2], tolerance, 0);
          last = s.p[2];
          break;
        case SegmentKind::Close:
          // The list stays open here, so a LineTo after Close continues it from start.
          if (!current.empty() && !(current.back() == start)) current.push_back(start);
          last = start;
          break;
      }
    }
    if (current.size() > 1) result.push_back(std::move(current));
  }
  return result;
}

}  // namespace drawing::geom
