#pragma once
// The result of building a shape's geometry, shared by both geometry engines (the VML formula
// engine of the editor's shape types and the DrawingML guide engine) and by everything that hit-tests
// or paints an outline. Coordinates are floats in the drawing's own space (points, or whatever unit
// the frame rectangle handed to the engine was in); arcs and quadratic curves are already cubics.
#include <cstdint>
#include <optional>
#include <vector>

namespace drawing::geom {

struct PointF {
  double x = 0;
  double y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
};

struct RectF {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
  friend bool operator==(const RectF&, const RectF&) = default;
};

enum class SegmentKind : std::uint8_t { MoveTo, LineTo, CubicTo, Close };

/// One path command. MoveTo and LineTo use p[0]; CubicTo uses p[0], p[1] (controls) and p[2] (end).
struct Segment {
  SegmentKind kind = SegmentKind::MoveTo;
  PointF p[3];
};

/// How a sub-path is filled: DrawingML's path fill modes (VML's "nf" is None).
enum class PathFill : std::uint8_t { Normal, None, Lighten, LightenLess, Darken, DarkenLess };

struct SubPath {
  std::vector<Segment> segments;
  PathFill fill = PathFill::Normal;
  bool stroked = true;
  bool extrusionOk = true;
};

struct Outline {
  std::vector<SubPath> paths;

  bool Empty() const {
    for (const auto& p : paths)
      if (!p.segments.empty()) return false;
    return true;
  }
};

/// A connection site of a shape: its position and the direction (degrees) a connector leaves it.
struct ConnectionSite {
  PointF at;
  double angle = 0;
};

/// An adjust handle: where it is drawn, which adjust values it moves and their limits.
struct Handle {
  PointF at;
  int xAdjust = -1;  // index of the adjust value moved horizontally (or the radius, polar), -1 none
  int yAdjust = -1;  // index moved vertically (or the angle, polar), -1 none
  bool polar = false;
  PointF center;     // polar handles turn about this point
  std::optional<double> xMin, xMax, yMin, yMax;  // limits in adjust units
};

/// Everything a geometry engine builds for one shape in one frame.
struct Geometry {
  Outline outline;
  std::vector<RectF> textRects;  // the first is the text box; empty means the whole frame
  std::vector<ConnectionSite> sites;
  std::vector<Handle> handles;
};

/// Flattens an outline into points, cubic curves subdivided until no chord deviates more than
/// `tolerance` from the curve. Sub-paths are separated by a break (returned as separate lists).
std::vector<std::vector<PointF>> Flatten(const Outline& outline, double tolerance);

}  // namespace drawing::geom
