#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/drawing/dml/PresetShapes.h"
#include "platform/drawing/presets/ShapeGeometry.h"

namespace {

namespace geom = drawing::geom;
namespace vml = drawing::vml;
using drawing::presets::BuildShape;
using drawing::presets::DefinitionOf;
using drawing::presets::GeometryOrigin;
using drawing::presets::MoveShapeHandle;

constexpr geom::RectF kFrame{10, 20, 210, 120};
using AdjustArray = std::array<std::optional<std::int32_t>, 10>;
const AdjustArray kNoAdjust{};

// The editor shape types the package importer produces: the export map's editor types (each of
// them is also the import map's value for its preset) and the targets of the import adjust table.
constexpr int kImportedTypes[] = {
    1,   2,   3,   4,   5,   6,   7,   9,   10,  11,  12,  13,  15,  16,  17,  20,  21,  22,  32,  33,  34,  35,
    36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  58,
    59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  77,  78,  79,  80,  81,
    82,  84,  85,  86,  87,  88,  92,  94,  96,  97,  98,  102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112,
    113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134,
    135, 176, 177, 178, 179, 180, 181, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197,
    198, 199, 200};

std::vector<int> EveryListedType() {
  std::vector<int> types(std::begin(kImportedTypes), std::end(kImportedTypes));
  for (const auto& r : vml::ShapeTypeRecords()) types.push_back(r.number);
  for (int t : {1, 2, 3, 19, 20, 75, 202}) types.push_back(t);
  for (int t = 32; t <= 40; ++t) types.push_back(t);
  for (int t = 24; t <= 31; ++t) types.push_back(t);
  for (int t = 136; t <= 175; ++t) types.push_back(t);
  std::sort(types.begin(), types.end());
  types.erase(std::unique(types.begin(), types.end()), types.end());
  return types;
}

std::vector<geom::PointF> Points(const geom::Geometry& g) {
  std::vector<geom::PointF> all;
  for (const auto& sub : geom::Flatten(g.outline, 0.05)) all.insert(all.end(), sub.begin(), sub.end());
  return all;
}

// Hausdorff distance of two sampled outlines.
double Distance(const std::vector<geom::PointF>& a, const std::vector<geom::PointF>& b) {
  auto toPolyline = [](geom::PointF p, const std::vector<geom::PointF>& line) {
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      geom::PointF u = line[i], v = line[i + 1];
      double dx = v.x - u.x, dy = v.y - u.y, len = dx * dx + dy * dy;
      double t = len > 0 ? std::clamp(((p.x - u.x) * dx + (p.y - u.y) * dy) / len, 0.0, 1.0) : 0;
      best = std::min(best, std::hypot(p.x - u.x - t * dx, p.y - u.y - t * dy));
    }
    return best;
  };
  double worst = 0;
  for (auto p : a) worst = std::max(worst, toPolyline(p, b));
  for (auto p : b) worst = std::max(worst, toPolyline(p, a));
  return worst;
}

std::vector<geom::PointF> Sampled(const geom::Outline& o) {
  std::vector<geom::PointF> all;
  for (const auto& sub : geom::Flatten(o, 0.01)) {
    // Densify the lines so that the distance compares the curves, not just their corners.
    for (std::size_t i = 0; i + 1 < sub.size(); ++i)
      for (int k = 0; k < 20; ++k)
        all.push_back({sub[i].x + (sub[i + 1].x - sub[i].x) * k / 20, sub[i].y + (sub[i + 1].y - sub[i].y) * k / 20});
    if (!sub.empty()) all.push_back(sub.back());
  }
  return all;
}

bool IsFrameRectangle(const geom::Geometry& g, const geom::RectF& f) {
  geom::Outline frame;
  frame.paths.push_back({{{geom::SegmentKind::MoveTo, {{f.left, f.top}}},
                          {geom::SegmentKind::LineTo, {{f.right, f.top}}},
                          {geom::SegmentKind::LineTo, {{f.right, f.bottom}}},
                          {geom::SegmentKind::LineTo, {{f.left, f.bottom}}},
                          {geom::SegmentKind::Close, {}}}});
  return Distance(Sampled(g.outline), Sampled(frame)) < 1e-6;
}

// Captures the fallback messages for one test.
struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    drawing::presets::SetGeometryLog([this](std::string_view s) { lines.emplace_back(s); });
  }
  ~LogCapture() { drawing::presets::SetGeometryLog(nullptr); }
};

TEST(ShapeGeometry, EveryListedTypeBuildsItsOwnOutline) {
  LogCapture log;
  const auto types = EveryListedType();
  for (int t : types) {
    SCOPED_TRACE("shape type " + std::to_string(t));
    const auto built = BuildShape(t, kFrame, kNoAdjust);
    EXPECT_NE(built.origin, GeometryOrigin::Fallback);
    ASSERT_FALSE(built.geometry.outline.Empty());
    for (auto p : Points(built.geometry)) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    // Only the rectangle, the picture frame, the text box, the text-art frames and the flowchart
    // process box (a rectangle by its own definition) draw the frame rectangle.
    const bool rectangle = t == 1 || t == 75 || t == 202 || t == 109 || drawing::presets::IsTextArtType(t);
    EXPECT_EQ(IsFrameRectangle(built.geometry, kFrame), rectangle);
  }
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  // Every one of them is listed as defined.
  const auto defined = drawing::presets::DefinedShapeTypes();
  for (int t : types) EXPECT_TRUE(std::binary_search(defined.begin(), defined.end(), t)) << t;
}

TEST(ShapeGeometry, StarBalloonAndHeartHaveTheirShapes) {
  // 12: five outer points, the top one at the middle of the top edge, the lower two on the bottom.
  auto star = BuildShape(12, kFrame, kNoAdjust).geometry;
  ASSERT_EQ(star.outline.paths.size(), 1u);
  auto sp = Points(star);
  EXPECT_EQ(sp.size(), 11u);  // ten corners and the closing point
  EXPECT_NEAR(sp[0].x, 110, 1e-6);
  EXPECT_NEAR(sp[0].y, 20, 1e-6);
  EXPECT_NEAR(std::count_if(sp.begin(), sp.end(), [](auto p) { return std::fabs(p.y - 120) < 1e-6; }), 2, 0);
  EXPECT_EQ(star.sites.size(), 5u);

  // 17: the rounded callout with its wedge; the default tip lies below the frame, as for 62.
  auto balloon = BuildShape(17, kFrame, kNoAdjust);
  EXPECT_EQ(balloon.origin, GeometryOrigin::OwnRecord);
  auto wedge = BuildShape(62, kFrame, kNoAdjust).geometry;
  EXPECT_EQ(Points(balloon.geometry), Points(wedge));
  auto bp = Points(balloon.geometry);
  double lowest = 0;
  for (auto p : bp) lowest = std::max(lowest, p.y);
  EXPECT_NEAR(lowest, 20 + 25920.0 / 21600 * 100, 1e-6);
  // Its adjust values move the tip: to the right of the frame at (25000, 10800).
  AdjustArray tipRight{25000, 10800};
  double rightmost = 0;
  for (auto p : Points(BuildShape(17, kFrame, tipRight).geometry)) rightmost = std::max(rightmost, p.x);
  EXPECT_NEAR(rightmost, 10 + 25000.0 / 21600 * 200, 1e-6);

  // 74: curved lobes meeting at the notch (middle, a quarter down) and at the bottom point.
  auto heart = BuildShape(74, kFrame, kNoAdjust).geometry;
  int cubics = 0;
  for (const auto& s : heart.outline.paths.at(0).segments) cubics += s.kind == geom::SegmentKind::CubicTo;
  EXPECT_EQ(cubics, 2);
  EXPECT_EQ(heart.outline.paths[0].segments.front().p[0], (geom::PointF{110, 45}));
  EXPECT_EQ(heart.outline.paths[0].segments[1].p[2], (geom::PointF{110, 120}));
}

// The primitives and our own definitions draw what the published presets of the same shapes draw.
TEST(ShapeGeometry, DefinitionsMatchThePublishedPresets) {
  struct Case {
    int type;
    const char16_t* preset;
  } cases[] = {{1, u"rect"},
               {2, u"roundRect"},
               {3, u"ellipse"},
               {12, u"star5"},
               {19, u"arc"},
               {20, u"line"},
               {32, u"straightConnector1"},
               {33, u"bentConnector2"},
               {34, u"bentConnector3"},
               {35, u"bentConnector4"},
               {36, u"bentConnector5"},
               {37, u"curvedConnector2"},
               {38, u"curvedConnector3"},
               {39, u"curvedConnector4"},
               {40, u"curvedConnector5"},
               {74, u"heart"}};
  const auto& presets = drawing::dml::PresetLibrary::Embedded();
  // Off-centre bends show a route whose adjust values are read on the wrong axis.
  const AdjustArray bends{6000, 15000, 18000};
  for (const auto& c : cases) {
    SCOPED_TRACE("shape type " + std::to_string(c.type));
    const auto* preset = presets.Find(c.preset);
    ASSERT_NE(preset, nullptr);
    const bool route = c.type >= 34 && c.type <= 40 && c.type != 37;
    std::vector<drawing::dml::AdjustOverride> overrides;
    if (route) {
      const int count = c.type == 34 || c.type == 38 ? 1 : c.type == 35 || c.type == 39 ? 2 : 3;
      for (int k = 0; k < count; ++k)
        overrides.push_back({u"adj" + std::u16string(1, char16_t(u'1' + k)),
                             u"val " + [](int v) { auto s = std::to_string(v); return std::u16string(s.begin(), s.end()); }(
                                           static_cast<int>(std::lround(*bends[k] * 100000.0 / 21600)))});
    }
    geom::Geometry dml;
    ASSERT_EQ(drawing::dml::BuildPreset(*preset, kFrame, overrides, &dml), S_OK);
    auto ours = BuildShape(c.type, kFrame, route ? bends : kNoAdjust).geometry;
    EXPECT_LT(Distance(Sampled(ours.outline), Sampled(dml.outline)), 0.05);
  }
}

TEST(ShapeGeometry, RoundRectangleCornerIsAShareOfTheShorterSide) {
  // 200 x 100: the default radius is 100 / 6 in both directions, so the corners are circular.
  auto g = BuildShape(2, kFrame, kNoAdjust).geometry;
  const auto& segs = g.outline.paths.at(0).segments;
  EXPECT_NEAR(segs[0].p[0].x, 10 + 100.0 / 6, 1e-9);
  EXPECT_NEAR(segs[2].p[2].y, 20 + 100.0 / 6, 1e-9);  // the first corner ends a radius down the right edge
  ASSERT_EQ(g.handles.size(), 1u);
  EXPECT_NEAR(g.handles[0].at.x, 10 + 100.0 / 6, 1e-9);
  EXPECT_EQ(g.handles[0].xAdjust, 0);

  struct Drag {
    double x;
    std::int32_t expected;
  } drags[] = {{10 + 30, 6480}, {10 + 80, 10800}, {0, 0}};
  for (const auto& d : drags) {
    auto moved = MoveShapeHandle(2, kFrame, kNoAdjust, 0, {d.x, 20});
    ASSERT_TRUE(moved);
    EXPECT_EQ((*moved)[0], d.expected) << d.x;
  }
  // The text box keeps clear of the corners.
  ASSERT_FALSE(g.textRects.empty());
  EXPECT_NEAR(g.textRects[0].left, 10 + 100.0 / 6 * 0.29289, 1e-9);
}

TEST(ShapeGeometry, ArcHandlesTurnItsEnds) {
  auto g = BuildShape(19, kFrame, kNoAdjust).geometry;
  ASSERT_EQ(g.handles.size(), 2u);
  EXPECT_NEAR(g.handles[0].at.x, 110, 1e-9);  // start at the top
  EXPECT_NEAR(g.handles[0].at.y, 20, 1e-9);
  EXPECT_NEAR(g.handles[1].at.x, 210, 1e-9);  // end at the right
  EXPECT_NEAR(g.handles[1].at.y, 70, 1e-9);
  // Dragging the end to the bottom makes a half circle on the right.
  auto moved = MoveShapeHandle(19, kFrame, kNoAdjust, 1, {110, 140});
  ASSERT_TRUE(moved);
  EXPECT_EQ((*moved)[0], -90 * 65536);
  EXPECT_EQ((*moved)[1], 90 * 65536);
  // The wedge is filled, not stroked; the arc is stroked, not filled.
  ASSERT_EQ(g.outline.paths.size(), 2u);
  EXPECT_FALSE(g.outline.paths[0].stroked);
  EXPECT_EQ(g.outline.paths[1].fill, geom::PathFill::None);
}

TEST(ShapeGeometry, AbsentAdjustValuesTakeTheDefaults) {
  AdjustArray gap{};
  gap[1] = 5400;
  AdjustArray full{10800, 5400};
  EXPECT_EQ(Points(BuildShape(35, kFrame, gap).geometry), Points(BuildShape(35, kFrame, full).geometry));
}

TEST(ShapeGeometry, TypesWithoutGeometryAreLoggedRectangles) {
  LogCapture log;
  for (int t : {0, 8, 201, 203, -7, INT_MAX, INT_MIN}) {
    auto built = BuildShape(t, kFrame, kNoAdjust);
    EXPECT_EQ(built.origin, GeometryOrigin::Fallback) << t;
    EXPECT_TRUE(IsFrameRectangle(built.geometry, kFrame)) << t;
    EXPECT_EQ(built.geometry.sites.size(), 4u);
  }
  BuildShape(8, kFrame, kNoAdjust);  // the second time is not logged again
  ASSERT_EQ(log.lines.size(), 7u);
  EXPECT_NE(log.lines[1].find("shape type 8"), std::string::npos);
}

TEST(ShapeGeometry, HostileAdjustValuesNeverBreakABuild) {
  LogCapture log;
  const std::int32_t extremes[] = {INT_MIN, -1, 0, INT_MAX};
  for (int t : drawing::presets::DefinedShapeTypes()) {
    for (auto v : extremes) {
      AdjustArray adjust;
      adjust.fill(v);
      auto built = BuildShape(t, kFrame, adjust);
      for (auto p : Points(built.geometry))
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << t << " " << v;
    }
    // A degenerate frame and an out-of-range handle index.
    BuildShape(t, {5, 5, 5, 5}, kNoAdjust);
    EXPECT_FALSE(MoveShapeHandle(t, kFrame, kNoAdjust, 99, {0, 0}));
  }
}

TEST(ShapeGeometry, OwnRecordsAreWritableRecords) {
  int previous = 0;
  for (const auto& r : drawing::presets::OwnShapeTypeRecords()) {
    SCOPED_TRACE(r.number);
    EXPECT_GT(r.number, previous);
    previous = r.number;
    EXPECT_EQ(vml::FindShapeTypeRecord(r.number), nullptr);
    EXPECT_EQ(vml::FindAttribute(r.attributes, "id"), "_x0000_t" + std::to_string(r.number));
    EXPECT_EQ(vml::FindAttribute(r.attributes, "o:spt"), std::to_string(r.number));
    EXPECT_TRUE(vml::CompiledShapeType::Compile(vml::TextsOf(r)));
  }
  // The balloon shares the catalogued wedge callout's data rather than a copy of it.
  EXPECT_EQ(drawing::presets::FindOwnShapeTypeRecord(17)->children.data(), vml::FindShapeTypeRecord(62)->children.data());
  EXPECT_EQ(DefinitionOf(24).origin, GeometryOrigin::OwnRecord);
  EXPECT_EQ(DefinitionOf(4).record, vml::FindShapeTypeRecord(4));
}

TEST(ShapeGeometry, ShapesInReliefHaveShadedFaces) {
  using geom::PathFill;
  auto fills = [](int type) {
    std::vector<std::pair<PathFill, bool>> out;
    for (const auto& p : BuildShape(type, kFrame, kNoAdjust).geometry.outline.paths) out.push_back({p.fill, p.stroked});
    return out;
  };
  // The bevel's frame: top and left lighter, bottom and right darker, painted right after the body
  // and without a line, so that the record's lines stay on top.
  for (int type : {84, 189, 194}) {
    const auto f = fills(type);
    ASSERT_GE(f.size(), 6u) << type;
    EXPECT_EQ(f[1], std::make_pair(PathFill::LightenLess, false)) << type;
    EXPECT_EQ(f[2], std::make_pair(PathFill::DarkenLess, false)) << type;
    EXPECT_EQ(f[3], std::make_pair(PathFill::Lighten, false)) << type;
    EXPECT_EQ(f[4], std::make_pair(PathFill::Darken, false)) << type;
  }
  // The bevel's top face spans the frame's top edge down to the inner box (adjust 2700 of 21600).
  const auto bevel = BuildShape(84, kFrame, kNoAdjust).geometry.outline.paths[1];
  double lowest = 0;
  for (const auto& s : bevel.segments)
    if (s.kind != geom::SegmentKind::Close) lowest = std::max(lowest, s.p[0].y);
  EXPECT_NEAR(lowest, 20 + 100 * 2700.0 / 21600, 1e-6);
  // The cube's side darker and its top lighter; the can's lid lighter, reaching the top of the frame.
  const auto cube = fills(16);
  ASSERT_GE(cube.size(), 3u);
  EXPECT_EQ(cube[1].first, PathFill::DarkenLess);
  EXPECT_EQ(cube[2].first, PathFill::LightenLess);
  const auto can = BuildShape(22, kFrame, kNoAdjust).geometry.outline.paths;
  ASSERT_GE(can.size(), 2u);
  EXPECT_EQ(can[1].fill, PathFill::Lighten);
  EXPECT_FALSE(can[1].stroked);
  double top = 1e9;
  for (const auto& s : can[1].segments)
    for (const auto& p : s.p)
      if (s.kind == geom::SegmentKind::CubicTo) top = std::min(top, p.y);
  EXPECT_LT(top, kFrame.top + 1);
  // The smiley's eyes are filled a little darker.
  const auto smiley = fills(96);
  EXPECT_EQ(smiley[1].first, PathFill::DarkenLess);
  EXPECT_EQ(smiley[2].first, PathFill::DarkenLess);
}

}  // namespace
