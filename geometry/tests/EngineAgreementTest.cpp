// An independent check of the two geometry engines, the VML shape-type records and the adjust table:
// for every editor shape type that has a DrawingML preset, the VML record's outline at its default
// adjust values and the preset's outline at the guides the editor-to-DrawingML table gives for those
// values lie within 2 % of the frame diagonal of each other, sampled along both outlines. The frame
// is square: the presets scale many adjust values by the shorter side, the records by their own
// side, and the tables convert between the two for a square.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "geometry/PresetDefinitions.h"
#include "geometry/PresetGeometry.h"
#include "geometry/PresetMaps.h"
#include "geometry/tests/GeometryTestSupport.h"
#include "platform/base/Utf.h"
#include "platform/drawing/dml/PresetShapes.h"
#include "platform/drawing/vml/VmlGeometry.h"

using namespace dgxio;
using drawing::geom::PointF;

namespace {

using Polylines = std::vector<std::vector<PointF>>;

double SegmentDistance(const PointF& p, const PointF& a, const PointF& b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double DistanceTo(const PointF& p, const Polylines& lines) {
  double best = INFINITY;
  for (const auto& line : lines) {
    if (line.size() == 1) best = std::min(best, std::hypot(p.x - line[0].x, p.y - line[0].y));
    for (std::size_t i = 1; i < line.size(); ++i) best = std::min(best, SegmentDistance(p, line[i - 1], line[i]));
  }
  return best;
}

// The largest distance from points sampled every `step` along `from` to the outline `to`.
double OneWay(const Polylines& from, const Polylines& to, double step) {
  double worst = 0;
  for (const auto& line : from)
    for (std::size_t i = 0; i < line.size(); ++i) {
      worst = std::max(worst, DistanceTo(line[i], to));
      if (i + 1 == line.size()) break;
      double len = std::hypot(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y);
      for (double s = step; s < len; s += step) {
        double t = s / len;
        PointF p{line[i].x + t * (line[i + 1].x - line[i].x), line[i].y + t * (line[i + 1].y - line[i].y)};
        worst = std::max(worst, DistanceTo(p, to));
      }
    }
  return worst;
}

// The sub-paths that are drawn as outline (fill-only parts, such as the filled side of a bracket, are
// left out), flattened.
Polylines Stroked(const drawing::geom::Outline& outline) {
  drawing::geom::Outline stroked;
  for (const auto& sub : outline.paths)
    if (sub.stroked) stroked.paths.push_back(sub);
  return drawing::geom::Flatten(stroked, 0.05);
}

// Pairs whose outlines differ by design, with the reason.
const char* const kPrimitive = "drawn by a built-in primitive of the drawing library, not by a VML record";
const char* const kConnector = "the connector record holds a straight line; the route comes from the connector";
const char* const kCurvedArrow = "no adjust converters: the preset's own defaults apply, not the record's";
const char* const kActionButton = "the editor's button has a bevelled frame; the preset strokes only its box";
const std::map<int, const char*> kDifferByDesign = {
    {1, kPrimitive}, {2, kPrimitive}, {3, kPrimitive}, {12, kPrimitive}, {17, kPrimitive}, {20, kPrimitive},
    {74, kPrimitive}, {178, kPrimitive}, {179, kPrimitive}, {180, kPrimitive}, {181, kPrimitive},
    {33, kConnector}, {34, kConnector}, {35, kConnector}, {36, kConnector},
    {37, kConnector}, {38, kConnector}, {39, kConnector}, {40, kConnector},
    {102, kCurvedArrow}, {103, kCurvedArrow}, {104, kCurvedArrow}, {105, kCurvedArrow},
    {113, "the inner lines stand at 4236/21600 of the side in the record, at 1/8 in the preset"},
    {189, kActionButton}, {190, kActionButton}, {191, kActionButton}, {192, kActionButton},
    {193, kActionButton}, {194, kActionButton}, {195, kActionButton}, {196, kActionButton},
    {197, kActionButton}, {198, kActionButton}, {199, kActionButton}, {200, kActionButton},
};

}  // namespace

TEST(EngineAgreement, VmlRecordsAndPresetsDrawTheSameOutlines) {
  const drawing::geom::RectF frame{0, 0, 200, 200};
  const double limit = 0.02 * std::hypot(frame.Width(), frame.Height());
  int compared = 0;
  std::string report;
  for (const auto& [type, ordinal] : cnv::p2x::thePresets()) {
    const std::string name = base::Utf16ToUtf8(PresetNameOf(ordinal));
    const drawing::vml::CompiledShapeType* vml = drawing::vml::CompiledShapeTypeFor(type);
    const drawing::dml::PresetDefinition* dml = drawing::dml::PresetLibrary::Embedded().Find(PresetNameOf(ordinal));
    ASSERT_TRUE(dml) << name;
    auto reason = kDifferByDesign.find(type);
    if (!vml) {
      EXPECT_NE(reason, kDifferByDesign.end()) << "type " << type << " has no VML record";
      continue;
    }
    auto vmlGeometry = vml->Build(frame, vml->DefaultAdjust());
    ASSERT_TRUE(vmlGeometry) << type;

    CGScope scope;
    auto* item = scope.New<PresetGeometry>();
    auto set = geotest::Set();
    for (std::size_t i = 0; i < vml->DefaultAdjust().size(); ++i)
      set->SetValue(327 + static_cast<int>(i), vml->DefaultAdjust()[i]);
    ASSERT_EQ(item->ExtractFrom(type, set.get()), PresetGeometry::kPresetFound);
    std::vector<drawing::dml::AdjustOverride> overrides;
    for (const AdjustGuide& g : item->Guides()) overrides.emplace_back(g.GetName(), g.GetFormula());
    drawing::geom::Geometry dmlGeometry;
    ASSERT_TRUE(SUCCEEDED(drawing::dml::BuildPreset(*dml, frame, overrides, &dmlGeometry))) << name;

    Polylines a = Stroked(vmlGeometry->outline);
    Polylines b = Stroked(dmlGeometry.outline);
    double d = std::max(OneWay(a, b, 1.0), OneWay(b, a, 1.0));
    ++compared;
    const bool differs = d > limit;
    if (reason != kDifferByDesign.end()) {
      EXPECT_TRUE(differs) << "type " << type << " (" << name << ") agrees now (" << d << "); drop it from the list";
    } else if (differs) {
      report += "type " + std::to_string(type) + " " + name + ": " + std::to_string(d) + "\n";
    }
  }
  EXPECT_TRUE(report.empty()) << "outlines more than " << limit << " points apart:\n" << report;
  EXPECT_GT(compared, 100);
}
