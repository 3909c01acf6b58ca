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
