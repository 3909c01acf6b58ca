/*
 * Keeps a process-wide list of geometry sources and turns a shape type and frame into an outline
 * with connection sites. One mutex guards the list; a separate atomic counter lets callers detect
 * list changes without taking that lock. Building works on a snapshot of the list and falls back
 * to fixed primitives, so a request still gets an outline when no source is registered.
 */
#include "platform/drawing/GeometrySource.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace drawing {
namespace {

std::mutex g_lock;
std::vector<std::shared_ptr<IGeometrySource>> g_sources;
std::atomic<std::uint64_t> g_generation{1};

using geom::PointF;
using geom::Segment;
using geom::SegmentKind;

Segment Move(PointF p) { return {SegmentKind::MoveTo, {p, {}, {}}}; }
Segment Line(PointF p) { return {SegmentKind::LineTo, {p, {}, {}}}; }
Segment Cubic(PointF c1, PointF c2, PointF end) { return {SegmentKind::CubicTo, {c1, c2, end}}; }
Segment Close() { return {SegmentKind::Close, {}}; }

void AddRectangleSites(geom::Geometry& g, const geom::RectF& f) {
  double cx = (f.left + f.right) / 2, cy = (f.top + f.bottom) / 2;
  // The order is a contract: callers address sites by index, 0 left, 1 right, 2 top, 3 bottom. The
  // angles point out of the frame, with y growing downwards, so the bottom is 90.
  g.sites = {{{f.left, cy}, 180}, {{f.right, cy}, 0}, {{cx, f.top}, 270}, {{cx, f.bottom}, 90}};
}

bool IsConnectorType(std::int32_t t) { return t >= 32 && t <= 40; }

}  // namespace

void RegisterGeometrySource(std::shared_ptr<IGeometrySource> source) {
  if (!source) return;
  std::lock_guard lock(g_lock);
  g_sources.insert(g_sources.begin(), std::move(source));
  // Raised after the list has changed, so whoever reads the new number and then builds gets the
  // new list.
  g_generation.fetch_add(1, std::memory_order_release);
}

void UnregisterGeometrySource(const IGeometrySource* source) {
  std::lock_guard lock(g_lock);
  // Drops every entry for this source, including repeated registrations.
  std::erase_if(g_sources, [source](const auto& s) { return s.get() == source; });
  g_generation.fetch_add(1, std::memory_order_release);
}

std::uint64_t GeometryGeneration() { return g_generation.load(std::memory_order_acquire); }

geom::Geometry BuiltInGeometry(std::int32_t shapeType, const geom::RectF& f) {
  geom::Geometry g;
  geom::SubPath path;
  if (shapeType == 20 || IsConnectorType(shapeType)) {
    // The frame's diagonal; the drawing's flips give the direction of the line.
    path.fill = geom::PathFill::None;
    path.segments = {Move({f.left, f.top}), Line({f.right, f.bottom})};
    g.sites = {{{f.left, f.top}, 0}, {{f.right, f.bottom}, 0}};
  } else if (shapeType == 3) {
    // Four cubic quarters; k places the controls so that the curve stays within 0.03 % of a circle.
    constexpr double k = 0.5522847498;
    double cx = (f.left + f.right) / 2, cy = (f.top + f.bottom) / 2;
    double rx = f.Width() / 2, ry = f.Height() / 2;
    // Runs from the right middle through bottom, left and top. In a frame 0, 0, 100, 100 the first
    // control is (100, 77.6), as 50 + 0.5523 * 50.
    path.segments = {
        Move({f.right, cy}),
        Cubic({f.right, cy + k * ry}, {cx + k * rx, f.bottom}, {cx, f.bottom}),
        Cubic({cx - k * rx, f.bottom}, {f.left, cy + k * ry}, {f.left, cy}),
        Cubic({f.left, cy - k * ry}, {cx - k * rx, f.top}, {cx, f.top}),
        Cubic({cx + k * rx, f.top}, {f.right, cy - k * ry}, {f.right, cy}),
        Close(),
    };
    AddRectangleSites(g, f);
  } else {
    path.segments = {Move({f.left, f.top}), Line({f.right, f.top}), Line({f.right, f.bottom}),
                     Line({f.left, f.bottom}), Close()};
    AddRectangleSites(g, f);
  }
  g.outline.paths.push_back(std::move(path));
  return g;
}

geom::Geometry BuildGeometry(std::int32_t shapeType, const AdjustValues& adjust, const geom::RectF& frame,
                             std::uint32_t flags) {
  std::vector<std::shared_ptr<IGeometrySource>> sources;
  {
    std::lock_guard lock(g_lock);
    // The copied pointers keep each source alive while Build runs outside the lock, even if it is
    // unregistered meanwhile; a source may therefore register or unregister from within Build
    // without deadlock.
    sources = g_sources;
  }
  for (const auto& s : sources)
    if (auto g = s->Build(shapeType, adjust, frame, flags)) return std::move(*g);
  return BuiltInGeometry(shapeType, frame);
}

}  // namespace drawing
