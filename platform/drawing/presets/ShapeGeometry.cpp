#include "platform/drawing/presets/ShapeGeometry.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <mutex>
#include <set>
#include <string>

#include "platform/drawing/presets/Primitives.h"

namespace drawing::presets {
namespace {

// The highest shape-type number MS-ODRAW gives a shape of its own (202, the text box).
constexpr int kLastType = 202;

struct Catalogue {
  std::vector<ShapeDefinition> byType;  // index = type, 0 ... kLastType
  std::vector<vml::CompiledShapeType> compiled;
  std::vector<int> defined;
  ShapeDefinition fallback;
  const vml::CompiledShapeType* roundRectDrag = nullptr;

  Catalogue() {
    // Every definition is compiled before any pointer to one is taken.
    compiled.reserve(kLastType + 3);
    std::vector<std::pair<int, std::size_t>> slots;
    auto add = [&](const vml::ShapeTypeTexts& texts) -> std::optional<std::size_t> {
      auto c = vml::CompiledShapeType::Compile(texts);
      if (!c) return std::nullopt;
      compiled.push_back(std::move(*c));
      return compiled.size() - 1;
    };
    byType.resize(kLastType + 1);
    std::vector<std::optional<std::size_t>> index(kLastType + 1);
    for (int t = 0; t <= kLastType; ++t) {
      ShapeDefinition& d = byType[t];
      d.type = t;
      if (auto texts = detail::PrimitiveTexts(t)) {
        index[t] = add(*texts);
        d.origin = GeometryOrigin::Primitive;
      } else if (const auto* r = vml::FindShapeTypeRecord(t)) {
        index[t] = add(vml::TextsOf(*r));
        d.origin = GeometryOrigin::Record;
        d.record = r;
      } else if (const auto* own = FindOwnShapeTypeRecord(t)) {
        index[t] = add(vml::TextsOf(*own));
        d.origin = GeometryOrigin::OwnRecord;
        d.record = own;
      }
      if (!index[t]) {
        d.origin = GeometryOrigin::Fallback;
        d.record = nullptr;
      }
    }
    auto rect = add(detail::RectangleTexts());
    auto drag = add(detail::RoundRectangleDragTexts());
    for (int t = 0; t <= kLastType; ++t) {
      if (index[t]) {
        byType[t].compiled = &compiled[*index[t]];
        defined.push_back(t);
      } else {
        byType[t].compiled = &compiled[*rect];
      }
    }
    fallback.compiled = &compiled[*rect];
    roundRectDrag = &compiled[*drag];
  }
};

const Catalogue& Shapes() {
  static const Catalogue catalogue;
  return catalogue;
}

std::mutex g_logLock;
std::function<void(std::string_view)> g_log;
std::set<int> g_logged;

void LogFallback(int type, std::string_view why) {
  std::lock_guard lock(g_logLock);
  if (!g_logged.insert(type).second) return;
  std::string text = "shape type " + std::to_string(type) + " " + std::string(why) + "; drawn as a rectangle";
  if (g_log) g_log(text);
  else std::cerr << "vlpresent: " << text << '\n';
}

const ShapeDefinition& Lookup(int type) {
  const Catalogue& c = Shapes();
  if (type >= 0 && type <= kLastType) return c.byType[static_cast<std::size_t>(type)];
  return c.fallback;
}

// The adjust values in the engine's form: absent ones take the definition's defaults (0 past them).
std::vector<std::int32_t> Resolve(const vml::CompiledShapeType& shape, Adjust adjust) {
  const auto& defaults = shape.DefaultAdjust();
  std::size_t n = defaults.size();
  for (std::size_t i = 0; i < adjust.size(); ++i)
    if (adjust[i]) n = std::max(n, i + 1);
  std::vector<std::int32_t> values(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (i < adjust.size() && adjust[i]) values[i] = *adjust[i];
    else if (i < defaults.size()) values[i] = defaults[i];
  }
  return values;
}

}  // namespace

const ShapeDefinition& DefinitionOf(int type) {
  const ShapeDefinition& d = Lookup(type);
  if (d.origin == GeometryOrigin::Fallback) LogFallback(type, "has no geometry");
  return d;
}

namespace {

// The points a sub-path passes through (ends of its segments), in order.
std::vector<geom::PointF> Corners(const geom::SubPath& sub) {
  std::vector<geom::PointF> out;
  for (const auto& s : sub.segments) {
    if (s.kind == geom::SegmentKind::MoveTo || s.kind == geom::SegmentKind::LineTo) out.push_back(s.p[0]);
    if (s.kind == geom::SegmentKind::CubicTo) out.push_back(s.p[2]);
  }
  return out;
}

geom::SubPath Face(std::initializer_list<geom::PointF> points, geom::PathFill fill) {
  geom::SubPath f;
  f.fill = fill;
  f.stroked = false;
  bool first = true;
  for (const auto& p : points) {
    f.segments.push_back({first ? geom::SegmentKind::MoveTo : geom::SegmentKind::LineTo, {p}});
    first = false;
  }
  f.segments.push_back({geom::SegmentKind::Close, {}});
  return f;
}

// The shaded faces of the shapes that draw in relief (as their DrawingML presets shade them): filled
// without a line, lighter or darker than the shape's fill, put right after the shape's body so that
// the lines of the record stay on top.
void AddShading(int type, geom::Geometry& g) {
  auto& paths = g.outline.paths;
  auto insert = [&](std::vector<geom::SubPath> faces) {
    paths.insert(paths.begin() + 1, faces.begin(), faces.end());
  };
  const bool bevelled = type == 84 || (type >= 189 && type <= 200);
  if (bevelled && paths.size() >= 2) {
    const auto outer = Corners(paths[0]), inner = Corners(paths[1]);
    if (outer.size() < 4 || inner.size() < 4) return;
    // The frame runs from the top left down, across and up; the inner box likewise.
    const geom::PointF tl = outer[0], bl = outer[1], br = outer[2], tr = outer[3];
    const geom::PointF itl = inner[0], ibl = inner[1], ibr = inner[2], itr = inner[3];
    insert({Face({tl, tr, itr, itl}, geom::PathFill::LightenLess), Face({bl, ibl, ibr, br}, geom::PathFill::DarkenLess),
            Face({tl, itl, ibl, bl}, geom::PathFill::Lighten), Face({tr, br, ibr, itr}, geom::PathFill::Darken)});
  } else if (type == 16 && paths.size() >= 2) {
    const auto hex = Corners(paths[0]), inner = Corners(paths[1]);
    if (hex.size() < 6 || inner.size() < 2) return;
    // The outline runs (front left of the top) (left, top of the front) (bottom left) (bottom of the
    // side) (right, bottom of the side) (top right); the inner corner is the second point of the lines.
    const geom::PointF corner = inner[1];
    insert({Face({hex[5], corner, hex[3], hex[4]}, geom::PathFill::DarkenLess),
            Face({hex[1], hex[0], hex[5], corner}, geom::PathFill::LightenLess)});
  } else if (type == 22 && paths.size() >= 2) {
    // The lid: the ellipse whose lower half the record strokes; its upper half is the mirror of the
    // lower one about the line through the ends.
    const geom::SubPath& lower = paths[1];
    const auto ends = Corners(lower);
    if (ends.size() < 2 || lower.segments.front().kind != geom::SegmentKind::MoveTo) return;
    const double axis = ends.front().y;
    geom::SubPath upper;
    upper.fill = geom::PathFill::Lighten;
    upper.stroked = false;
    // Rebuild: lower half forwards, then the mirrored half backwards.
    std::vector<geom::Segment> forward = lower.segments;
    upper.segments = forward;
    geom::PointF cur = forward.front().p[0];
    std::vector<std::pair<geom::PointF, geom::Segment>> steps;
    for (std::size_t i = 1; i < forward.size(); ++i) {
      steps.push_back({cur, forward[i]});
      if (forward[i].kind == geom::SegmentKind::CubicTo) cur = forward[i].p[2];
      if (forward[i].kind == geom::SegmentKind::LineTo) cur = forward[i].p[0];
    }
    auto mirror = [axis](geom::PointF p) { return geom::PointF{p.x, 2 * axis - p.y}; };
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
      const auto& [from, seg] = *it;
      if (seg.kind == geom::SegmentKind::CubicTo)
        upper.segments.push_back({geom::SegmentKind::CubicTo, {mirror(seg.p[1]), mirror(seg.p[0]), mirror(from)}});
      else if (seg.kind == geom::SegmentKind::LineTo)
        upper.segments.push_back({geom::SegmentKind::LineTo, {mirror(from)}});
    }
    upper.segments.push_back({geom::SegmentKind::Close, {}});
    insert({upper});
  } else if (type == 96) {
    // The eyes are filled a little darker.
    for (std::size_t i = 1; i < paths.size() && i <= 2; ++i) paths[i].fill = geom::PathFill::DarkenLess;
  }
}

}  // namespace

BuiltGeometry BuildShape(int type, const geom::RectF& frame, Adjust adjust, const vml::BuildOptions& options) {
  const ShapeDefinition& d = DefinitionOf(type);
  const auto values = Resolve(*d.compiled, adjust);
  if (auto g = d.compiled->Build(frame, values, options)) {
    if (type == 2 && !g->handles.empty()) {
      // The corner handle is drawn where the corner starts and moves adjust value 0.
      auto& h = g->handles.front();
      h.xAdjust = 0;
      h.xMin = 0;
      h.xMax = 10800;
    }
    AddShading(type, *g);
    return {std::move(*g), d.origin};
  }
  LogFallback(type, "cannot be built with these adjust values");
  auto g = Shapes().fallback.compiled->Build(frame, {}, options);
  return {g ? std::move(*g) : geom::Geometry{}, GeometryOrigin::Fallback};
}

std::optional<std::vector<std::int32_t>> MoveShapeHandle(int type, const geom::RectF& frame, Adjust adjust,
                                                         std::size_t index, geom::PointF to,
                                                         const vml::BuildOptions& options) {
  const ShapeDefinition& d = DefinitionOf(type);
  const auto values = Resolve(*d.compiled, adjust);
  if (type != 2) return d.compiled->MoveHandle(frame, values, index, to, options);

  // The drag gives the corner's start in x units; the radius is a share of the shorter side.
  auto moved = Shapes().roundRectDrag->MoveHandle(frame, values, index, to, options);
  if (!moved || moved->empty()) return moved;
  const double w = std::fabs(frame.Width()), h = std::fabs(frame.Height()), side = std::min(w, h);
  if (side <= 0) return std::nullopt;
  const double radius = std::clamp(static_cast<double>((*moved)[0]) * w / side, 0.0, 10800.0);
  (*moved)[0] = static_cast<std::int32_t>(std::lround(radius));
  return moved;
}

std::span<const int> DefinedShapeTypes() { return Shapes().defined; }

void SetGeometryLog(std::function<void(std::string_view)> log) {
  std::lock_guard lock(g_logLock);
  g_log = std::move(log);
}

}  // namespace drawing::presets
