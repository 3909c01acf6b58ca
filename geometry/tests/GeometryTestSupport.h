#pragma once
// Fakes of an editor drawing and an attribute set for the geometry tests.
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "geometry/DrawingFaces.h"
#include "platform/drawing/outline/Outline.h"

namespace geotest {

/// Records the outline written into it and hands out a path-data block.
class FakeDrawing : public dgxio::IGeometryDrawing {
public:
  bool curve = true;
  float bounds[4] = {0, 0, 0, 0};
  std::optional<std::vector<std::uint8_t>> pathData;
  drawing::geom::Outline outline;

  bool GetBounds(float* l, float* t, float* r, float* b) override {
    *l = bounds[0], *t = bounds[1], *r = bounds[2], *b = bounds[3];
    return true;
  }
  bool HasCurve() override { return curve; }
  void NewOutline() override { outline.paths.clear(); }
  void BeginSubpath(dgxio::CurvePoint p) override {
    outline.paths.emplace_back();
    Add(drawing::geom::SegmentKind::MoveTo, p);
  }
  void AddLine(dgxio::CurvePoint p) override { Add(drawing::geom::SegmentKind::LineTo, p); }
  void AddBezier(dgxio::CurvePoint c1, dgxio::CurvePoint c2, dgxio::CurvePoint e) override {
    drawing::geom::Segment s{drawing::geom::SegmentKind::CubicTo, {{c1.x, c1.y}, {c2.x, c2.y}, {e.x, e.y}}};
    outline.paths.back().segments.push_back(s);
  }
  void CloseSubpath() override { Add(drawing::geom::SegmentKind::Close, {}); }
  bool GetPathData(std::vector<std::uint8_t>* block) override {
    if (!pathData) return false;
    *block = *pathData;
    return true;
  }

private:
  void Add(drawing::geom::SegmentKind k, dgxio::CurvePoint p) {
    drawing::geom::Segment s{k, {{p.x, p.y}}};
    outline.paths.back().segments.push_back(s);
  }
};

struct PathRecord {
  double x, y;
  std::uint32_t flags;
};

/// A path-data block with the given bounds and records.
inline std::vector<std::uint8_t> Block(const double (&bounds)[4], const std::vector<PathRecord>& records,
                                       std::optional<std::int32_t> count = std::nullopt) {
  std::vector<std::uint8_t> b(40 + 24 * records.size(), 0);
  std::int32_t n = count.value_or(static_cast<std::int32_t>(records.size()));
  std::memcpy(b.data(), &n, 4);
  std::memcpy(b.data() + 8, bounds, 32);
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::memcpy(b.data() + 40 + 24 * i, &records[i].x, 8);
    std::memcpy(b.data() + 48 + 24 * i, &records[i].y, 8);
    std::memcpy(b.data() + 56 + 24 * i, &records[i].flags, 4);
  }
  return b;
}

class FakeSet : public dgxio::IPropertySet {
public:
  std::map<std::int32_t, std::int32_t> values;
  bool Lookup(std::int32_t id, bool, std::int32_t* v) override {
    auto it = values.find(id);
    if (it == values.end()) return false;
    *v = it->second;
    return true;
  }
  void SetValue(std::int32_t id, std::int32_t v) override { values[id] = v; }
};

/// The first element of a small document, kept alive with it.
struct Xml {
  explicit Xml(const char* text) { doc.load_string(text); }
  pugi::xml_node root() const { return doc.document_element(); }
  pugi::xml_document doc;
};

}  // namespace geotest
