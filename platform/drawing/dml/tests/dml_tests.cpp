#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Resources.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/Drawing.h"
#include "platform/drawing/dml/CGBuilder12.h"
#include "platform/drawing/dml/CGBuilderFace.h"
#include "platform/drawing/dml/PresetShapes.h"

namespace {

using drawing::dml::BuildPreset;
using drawing::dml::CGBuilder12;
using drawing::dml::DrawCode;
using drawing::dml::PresetLibrary;
namespace geom = drawing::geom;

constexpr double kEmu = CGBuilder12::kEmuPerPoint;

std::int32_t Guide(CGBuilder12& b, const char16_t* name, const char16_t* formula) {
  std::int32_t at = -1;
  EXPECT_EQ(b.AddGuide(name, formula, &at), S_OK) << b.LastError();
  return at;
}

// Adds one unnamed guide per value and the command over them, as the importer does.
void Command(CGBuilder12& b, DrawCode code, std::initializer_list<const char16_t*> values) {
  std::vector<std::int32_t> ids;
  for (auto v : values) ids.push_back(Guide(b, u"", v));
  EXPECT_EQ(b.AddCommand(static_cast<std::int32_t>(code), ids.data(), static_cast<std::int32_t>(ids.size())), S_OK);
}

geom::Geometry Build(CGBuilder12& b, double x1, double y1, double x2, double y2) {
  geom::Geometry g;
  EXPECT_EQ(b.Build(x1, y1, x2, y2, &g), S_OK) << b.LastError();
  return g;
}

void ExpectPoint(geom::PointF p, double x, double y, double tol = 1e-6) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
}

TEST(DmlGuides, EveryOperatorEvaluates) {
  struct Case {
    const char16_t* formula;
    double expected;
  } cases[] = {
      {u"val 5", 5},           {u"*/ 6 4 3", 8},        {u"+- 10 5 3", 12},       {u"+/ 10 5 3", 5},
      {u"?: 1 7 9", 7},        {u"?: 0 7 9", 9},        {u"?: -1 7 9", 9},        {u"abs -4", 4},
      {u"at2 1 1", 2700000},   {u"at2 -1 0", 10800000}, {u"at2 0 -1", -5400000},  {u"cat2 10 3 4", 6},
      {u"sat2 10 3 4", 8},     {u"cos 10 0", 10},       {u"cos 10 10800000", -10}, {u"sin 10 1800000", 5},
      {u"sin 10 16200000", -10}, {u"tan 10 2700000", 10}, {u"max 3 -2", 3},        {u"min 3 -2", -2},
      {u"mod 3 4 12", 13},     {u"pin 0 5 10", 5},      {u"pin 0 -5 10", 0},      {u"pin 0 15 10", 10},
      {u"sqrt 16", 4},         {u"-7", -7},             {u"2.5", 2.5},            {u"1in", 914400},
  };
  CGBuilder12 b;
  std::vector<std::int32_t> ids;
  for (const auto& c : cases) ids.push_back(Guide(b, u"", c.formula));
  Build(b, 0, 0, 10, 10);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_NEAR(b.Values()[ids[i]], cases[i].expected, 1e-6) << std::string(cases[i].formula, cases[i].formula + 3);
}

TEST(DmlGuides, BuiltInNamesFollowTheFrame) {
  // A frame of 100 x 50 points: w = 1270000 and h = 635000 EMU.
  const double w = 100 * kEmu, h = 50 * kEmu, ss = h;
  struct Case {
    const char16_t* name;
    double expected;
  } cases[] = {
      {u"w", w},           {u"h", h},           {u"ss", ss},          {u"ls", w},          {u"l", 0},
      {u"t", 0},           {u"r", w},           {u"b", h},            {u"hc", w / 2},      {u"vc", h / 2},
      {u"cd2", 10800000},  {u"cd3", 7200000},   {u"cd4", 5400000},    {u"cd8", 2700000},   {u"3cd4", 16200000},
      {u"3cd8", 8100000},  {u"5cd8", 13500000}, {u"7cd8", 18900000},  {u"wd2", w / 2},     {u"wd3", w / 3},
      {u"wd4", w / 4},     {u"wd5", w / 5},     {u"wd6", w / 6},      {u"wd8", w / 8},     {u"wd10", w / 10},
      {u"wd12", w / 12},   {u"wd32", w / 32},   {u"hd2", h / 2},      {u"hd3", h / 3},     {u"hd4", h / 4},
      {u"hd5", h / 5},     {u"hd6", h / 6},     {u"hd8", h / 8},      {u"hd10", h / 10},   {u"ssd2", ss / 2},
      {u"ssd4", ss / 4},   {u"ssd6", ss / 6},   {u"ssd8", ss / 8},    {u"ssd16", ss / 16}, {u"ssd32", ss / 32},
  };
  CGBuilder12 b;
  std::vector<std::int32_t> ids;
  for (const auto& c : cases) ids.push_back(Guide(b, u"", c.name));
  Build(b, 20, 30, 120, 80);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_NEAR(b.Values()[ids[i]], cases[i].expected, 1e-6) << i;
  // A guide of a built-in's name shadows it for later guides.
  CGBuilder12 s;
  Guide(s, u"w", u"val 7");
  std::int32_t after = Guide(s, u"", u"*/ w 2 1");
  Build(s, 0, 0, 100, 100);
  EXPECT_EQ(s.Values()[after], 14);
}

TEST(DmlGuides, SpareOperandIsIgnored) {
  // The four formulas of the circular-arrow presets that carry one operand too many.
  CGBuilder12 b;
  for (auto n : {u"xH", u"yH", u"xI", u"yI"}) Guide(b, n, u"val 1000");
  for (auto n : {u"dxB", u"dyB", u"dxJ", u"dyJ"}) Guide(b, n, u"val 300");
  std::int32_t ids[] = {Guide(b, u"xB", u"+- xH 0 dxB 0"), Guide(b, u"yB", u"+- yH 0 dyB 0"),
                        Guide(b, u"xJ", u"+- xI 0 dxJ 0"), Guide(b, u"yJ", u"+- yI 0 dyJ 0")};
  Build(b, 0, 0, 10, 10);
  for (auto i : ids) EXPECT_EQ(b.Values()[i], 700);
}

TEST(DmlGuides, BadFormulasAreRefused) {
  const char16_t* bad[] = {
      u"",             // empty
      u"foo 1 2",      // unknown operator
      u"*/ 1 2",       // missing operand
      u"val later",    // a name not defined yet: guides refer only to earlier ones
      u"+- self 1 0",  // its own name (a cycle) is not defined yet either
      u"wd2 5",        // a bare value with something after it
      u"val 1in",      // units only in bare coordinates
      u"val W",        // names are case-sensitive
  };
  for (auto f : bad) {
    CGBuilder12 b;
    std::int32_t at = -1;
    EXPECT_EQ(b.AddGuide(u"self", f, &at), E_INVALIDARG) << std::string(f, f + std::char_traits<char16_t>::length(f));
    EXPECT_EQ(at, -1);
    EXPECT_FALSE(b.LastError().empty());
    EXPECT_EQ(b.FindGuide(u"self"), -1);
  }
  // A refused guide leaves the builder usable.
  CGBuilder12 b;
  std::int32_t at = -1;
  EXPECT_TRUE(FAILED(b.AddGuide(u"x", u"?:", &at)));
  EXPECT_EQ(Guide(b, u"x", u"val 3"), 0);
}

TEST(DmlGuides, DivisionByZeroGivesZero) {
  // Files of other programs rely on it: presets divide by the frame's width or height.
  struct Case {
    const char16_t* formula;
    double x2, y2;
  } cases[] = {
      {u"*/ 1 1 0", 10, 10},
      {u"+/ 1 1 h", 10, 0},  // a frame of no height
  };
  for (const auto& c : cases) {
    CGBuilder12 b;
    Guide(b, u"g", c.formula);
    std::int32_t at = -1;
    ASSERT_EQ(b.AddGuide(u"after", u"+- g 5 0", &at), S_OK);
    geom::Geometry g;
    ASSERT_EQ(b.Build(0, 0, c.x2, c.y2, &g), S_OK) << b.LastError();
    EXPECT_EQ(b.Values()[0], 0.0);
    EXPECT_EQ(b.Values()[1], 5.0);
  }
}

TEST(DmlGuides, ValuesThatAreNotFiniteFailTheBuild) {
  CGBuilder12 b;
  Guide(b, u"g", u"*/ 1000000000 1000000000 1");
  Guide(b, u"h2", u"*/ g g 1");
  Guide(b, u"h3", u"*/ h2 h2 1");
  Guide(b, u"h4", u"*/ h3 h3 1");
  Guide(b, u"h5", u"*/ h4 h4 1");
  Guide(b, u"h6", u"*/ h5 h5 1");
  geom::Geometry g;
  g.sites.push_back({});
  EXPECT_EQ(b.Build(0, 0, 10, 10, &g), E_FAIL);
  EXPECT_NE(b.LastError().find("no finite value"), std::string::npos) << b.LastError();
  EXPECT_EQ(g.sites.size(), 1u);  // untouched
}

TEST(DmlPaths, BadCommandsFailTheBuild) {
  auto one = [](auto&& setup) {
    CGBuilder12 b;
    setup(b);
    geom::Geometry g;
    return b.Build(0, 0, 10, 10, &g);
  };
  std::int32_t zero[2] = {0, 0};
  EXPECT_EQ(one([&](CGBuilder12& b) {
              Guide(b, u"", u"0");
              EXPECT_EQ(b.AddCommand(3, zero, 2), E_INVALIDARG);  // before any path
            }),
            E_FAIL);
  EXPECT_EQ(one([&](CGBuilder12& b) {
              Guide(b, u"", u"0");
              b.BeginPath(nullptr, nullptr, 3, true, true);
              EXPECT_EQ(b.AddCommand(3, zero, 1), E_INVALIDARG);  // lnTo takes two values
            }),
            E_FAIL);
  EXPECT_EQ(one([&](CGBuilder12& b) {
              std::int32_t far[2] = {0, 5};
              Guide(b, u"", u"0");
              b.BeginPath(nullptr, nullptr, 3, true, true);
              EXPECT_EQ(b.AddCommand(4, far, 2), E_INVALIDARG);  // no guide 5
            }),
            E_FAIL);
  EXPECT_EQ(one([&](CGBuilder12& b) {
              b.BeginPath(nullptr, nullptr, 3, true, true);
              EXPECT_EQ(b.AddCommand(9, nullptr, 0), E_INVALIDARG);
            }),
            E_FAIL);
  // No paths at all is a valid, empty geometry.
  EXPECT_EQ(one([](CGBuilder12&) {}), S_OK);
}

TEST(DmlPaths, ArcToQuarterAndHalfCircles) {
  struct Case {
    const char16_t *startX, *startY, *stAng, *swAng;
    double endX, endY;
    double extremeY;  // the y the arc reaches beyond its ends (top or bottom of the circle)
  } cases[] = {
      {u"r", u"vc", u"0", u"cd4", 50, 100, 100},           // right to bottom, clockwise
      {u"r", u"vc", u"0", u"-5400000", 50, 0, 0},          // right to top, counter-clockwise
      {u"l", u"vc", u"cd2", u"cd2", 100, 50, 0},           // half circle over the top
      {u"l", u"vc", u"cd2", u"-10800000", 100, 50, 100},   // half circle under the bottom
      {u"hc", u"t", u"3cd4", u"cd2", 50, 100, 50},         // top to bottom through the right
  };
  for (const auto& c : cases) {
    CGBuilder12 b;
    b.BeginPath(nullptr, nullptr, 3, true, true);
    Command(b, DrawCode::MoveTo, {c.startX, c.startY});
    Command(b, DrawCode::ArcTo, {u"wd2", u"hd2", c.stAng, c.swAng});
    auto g = Build(b, 0, 0, 100, 100);
    auto pts = geom::Flatten(g.outline, 0.01);
    ASSERT_EQ(pts.size(), 1u);
    ExpectPoint(pts[0].back(), c.endX, c.endY, 1e-6);
    double minY = 1e9, maxY = -1e9;
    for (auto p : pts[0]) {
      EXPECT_NEAR(std::hypot(p.x - 50, p.y - 50), 50, 0.05);  // on the circle
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    if (c.extremeY == 0) {
      EXPECT_NEAR(minY, 0, 0.05);
    } else if (c.extremeY == 100) {
      EXPECT_NEAR(maxY, 100, 0.05);
    } else {
      auto right = std::max_element(pts[0].begin(), pts[0].end(), [](auto a, auto b) { return a.x < b.x; });
      EXPECT_GT(right->x, 99.9);
    }
  }
}

TEST(DmlPaths, ArcAnglesAreRayAnglesOnAnEllipse) {
  // On an ellipse the end of a 45 degree sweep lies on the 45 degree ray from the centre, which is
  // where the presets' own guides put their arc ends.
  CGBuilder12 b;
  b.BeginPath(nullptr, nullptr, 3, true, true);
  Command(b, DrawCode::MoveTo, {u"r", u"vc"});
  Command(b, DrawCode::ArcTo, {u"wd2", u"hd2", u"0", u"cd8"});
  auto g = Build(b, 0, 0, 200, 100);
  geom::PointF end = g.outline.paths[0].segments.back().p[2];
  double dx = end.x - 100, dy = end.y - 50;
  EXPECT_NEAR(dx, dy, 1e-6);
  EXPECT_NEAR(dx * dx / (100.0 * 100) + dy * dy / (50.0 * 50), 1, 1e-9);
}

TEST(DmlPaths, PathBoxIsFittedToTheFrame) {
  auto build = [](double x1, double y1, double x2, double y2) {
    CGBuilder12 b;
    double w = 100, h = 100;
    b.BeginPath(&w, &h, 3, true, true);
    Command(b, DrawCode::MoveTo, {u"0", u"0"});
    Command(b, DrawCode::LnTo, {u"100", u"0"});
    Command(b, DrawCode::LnTo, {u"100", u"100"});
    Command(b, DrawCode::QuadBezTo, {u"50", u"100", u"50", u"50"});
    Command(b, DrawCode::Close, {});
    return Build(b, x1, y1, x2, y2);
  };
  auto g = build(10, 20, 210, 70);  // 200 x 50
  const auto& s = g.outline.paths.at(0).segments;
  ASSERT_EQ(s.size(), 5u);
  ExpectPoint(s[0].p[0], 10, 20);
  ExpectPoint(s[1].p[0], 210, 20);
  ExpectPoint(s[2].p[0], 210, 70);
  // The quadratic curve becomes a cubic with its controls two thirds towards the control point.
  EXPECT_EQ(s[3].kind, geom::SegmentKind::CubicTo);
  ExpectPoint(s[3].p[0], 210 - 2.0 / 3 * 100, 70);
  ExpectPoint(s[3].p[1], 110, 45 + 2.0 / 3 * 25);
  ExpectPoint(s[3].p[2], 110, 45);
  EXPECT_EQ(s[4].kind, geom::SegmentKind::Close);
  // Reversed corners mirror the outline.
  auto m = build(210, 70, 10, 20);
  ExpectPoint(m.outline.paths[0].segments[0].p[0], 210, 70);
  ExpectPoint(m.outline.paths[0].segments[2].p[0], 10, 20);
}

TEST(DmlPaths, CoordinatesWithoutABoxAreEmuOfTheShape) {
  CGBuilder12 b;
  double zero = 0;  // a zero box counts as none
  b.BeginPath(&zero, nullptr, 3, true, true);
  Command(b, DrawCode::LnTo, {u"1270000", u"635000"});  // no moveTo: starts at the origin
  Command(b, DrawCode::Close, {});
  Command(b, DrawCode::LnTo, {u"0", u"1in"});  // after a close, from the figure's start again
  auto g = Build(b, 5, 5, 500, 500);
  const auto& s = g.outline.paths.at(0).segments;
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0].kind, geom::SegmentKind::MoveTo);
  ExpectPoint(s[0].p[0], 5, 5);
  ExpectPoint(s[1].p[0], 105, 55);
  EXPECT_EQ(s[2].kind, geom::SegmentKind::Close);
  EXPECT_EQ(s[3].kind, geom::SegmentKind::MoveTo);
  ExpectPoint(s[3].p[0], 5, 5);
  ExpectPoint(s[4].p[0], 5, 77);
}

TEST(DmlPaths, FillModesStrokeAndExtrusionAreKeptPerPath) {
  struct Case {
    std::int32_t code;
    geom::PathFill fill;
    bool stroke, extrusionOk;
  } cases[] = {
      {2, geom::PathFill::None, true, false},      {3, geom::PathFill::Normal, false, true},
      {4, geom::PathFill::Lighten, true, true},    {5, geom::PathFill::LightenLess, false, false},
      {6, geom::PathFill::Darken, true, true},     {7, geom::PathFill::DarkenLess, true, true},
      {0, geom::PathFill::Normal, true, true},  // unknown codes fill normally
  };
  CGBuilder12 b;
  for (const auto& c : cases) b.BeginPath(nullptr, nullptr, c.code, c.stroke, c.extrusionOk);
  auto g = Build(b, 0, 0, 10, 10);
  ASSERT_EQ(g.outline.paths.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(g.outline.paths[i].fill, cases[i].fill) << i;
    EXPECT_EQ(g.outline.paths[i].stroked, cases[i].stroke) << i;
    EXPECT_EQ(g.outline.paths[i].extrusionOk, cases[i].extrusionOk) << i;
  }
}

TEST(DmlPresets, ResourceHoldsEveryPresetOnce) {
  const auto& all = PresetLibrary::Embedded().All();
  EXPECT_EQ(all.size(), 187u);
  for (auto name : {u"upArrow", u"upDownArrow", u"downArrow", u"line", u"chartPlus", u"circularArrow"})
    EXPECT_NE(PresetLibrary::Embedded().Find(name), nullptr);
  std::vector<std::u16string> names;
  for (const auto& d : all) names.push_back(d.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());

  drawing::dml::RegisterShapesResource();
  auto registered = base::FindNamedResource("SCRIPTS", "SHAPES");
  ASSERT_TRUE(registered);
  EXPECT_EQ(registered->data(), drawing::dml::ShapesResource().data());
  EXPECT_GT(registered->size(), 100000u);
}

TEST(DmlPresets, EveryPresetBuildsAnOutlineAtSeveralSizes) {
  const geom::RectF frames[] = {{0, 0, 100, 100}, {10, 20, 310, 70}, {0, 0, 20, 400}, {50, 50, 51, 51},
                                {300, 200, 100, 100}};
  for (const auto& preset : PresetLibrary::Embedded().All()) {
    for (const auto& f : frames) {
      geom::Geometry g;
      std::string error;
      ASSERT_EQ(BuildPreset(preset, f, {}, &g, &error), S_OK) << error;
      auto pts = geom::Flatten(g.outline, 0.05);
      EXPECT_FALSE(pts.empty()) << std::string(preset.name.begin(), preset.name.end());
      // Presets reach outside their frame (callout pointers, slanted strokes), but never by more than
      // twice its larger side: a slip between EMU and points would be thousands of times off.
      const double mx = 2 * std::max(std::fabs(f.Width()), std::fabs(f.Height())) + 1, my = mx;
      for (const auto& line : pts)
        for (auto p : line) {
          ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
          EXPECT_TRUE(p.x > std::min(f.left, f.right) - mx && p.x < std::max(f.left, f.right) + mx &&
                      p.y > std::min(f.top, f.bottom) - my && p.y < std::max(f.top, f.bottom) + my)
              << std::string(preset.name.begin(), preset.name.end()) << " " << p.x << "," << p.y;
        }
    }
    // Frames without width or height build too (a division by zero gives 0), with finite points.
    for (const geom::RectF& f : {geom::RectF{0, 0, 100, 0}, geom::RectF{0, 0, 0, 0}, geom::RectF{0, 0, 0, 80}}) {
      geom::Geometry g;
      std::string error;
      ASSERT_EQ(BuildPreset(preset, f, {}, &g, &error), S_OK)
          << std::string(preset.name.begin(), preset.name.end()) << ": " << error;
      for (const auto& line : geom::Flatten(g.outline, 0.05))
        for (auto p : line) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
  }
}

TEST(DmlPresets, AdjustValuesOverrideTheDefaults) {
  const auto* roundRect = PresetLibrary::Embedded().Find(u"roundRect");
  ASSERT_NE(roundRect, nullptr);
  auto curves = [&](std::vector<drawing::dml::AdjustOverride> adjust) {
    geom::Geometry g;
    EXPECT_EQ(BuildPreset(*roundRect, {0, 0, 200, 100}, adjust, &g), S_OK);
    int n = 0;
    for (const auto& s : g.outline.paths[0].segments) n += s.kind == geom::SegmentKind::CubicTo;
    return n;
  };
  EXPECT_EQ(curves({}), 4);  // four corner arcs
  geom::Geometry sharp, round;
  BuildPreset(*roundRect, {0, 0, 200, 100}, std::vector<drawing::dml::AdjustOverride>{{u"adj", u"val 50000"}}, &round);
  BuildPreset(*roundRect, {0, 0, 200, 100}, std::vector<drawing::dml::AdjustOverride>{{u"adj", u"val 0"}}, &sharp);
  // adj 50000 is a corner radius of half the short side: the first point sits 50 points in.
  ExpectPoint(round.outline.paths[0].segments[0].p[0], 0, 50);
  ExpectPoint(sharp.outline.paths[0].segments[0].p[0], 0, 0);
  // A name that is no adjust value of the preset changes nothing.
  geom::Geometry other;
  BuildPreset(*roundRect, {0, 0, 200, 100}, std::vector<drawing::dml::AdjustOverride>{{u"adj9", u"val 0"}}, &other);
  ExpectPoint(other.outline.paths[0].segments[0].p[0], 0, 100.0 * 16667 / 100000);
}

TEST(DmlPresets, TextRectSitesAndHandles) {
  const auto* down = PresetLibrary::Embedded().Find(u"downArrow");
  ASSERT_NE(down, nullptr);
  geom::Geometry g;
  ASSERT_EQ(BuildPreset(*down, {0, 0, 100, 200}, {}, &g), S_OK);
  // adj1 50000: a shaft half the width; adj2 50000: a head half the short side (50) high.
  ASSERT_EQ(g.textRects.size(), 1u);
  EXPECT_NEAR(g.textRects[0].left, 25, 1e-9);
  EXPECT_NEAR(g.textRects[0].right, 75, 1e-9);
  EXPECT_NEAR(g.textRects[0].top, 0, 1e-9);
  EXPECT_NEAR(g.textRects[0].bottom, 150 + 25.0 * 50 / 50, 1e-9);
  ASSERT_EQ(g.sites.size(), 4u);
  ExpectPoint(g.sites[0].at, 50, 0);
  EXPECT_NEAR(g.sites[0].angle, 270, 1e-9);
  ExpectPoint(g.sites[2].at, 50, 200);
  EXPECT_NEAR(g.sites[2].angle, 90, 1e-9);
  ASSERT_EQ(g.handles.size(), 2u);
  EXPECT_EQ(g.handles[0].xAdjust, 0);  // adj1
  EXPECT_EQ(g.handles[0].yAdjust, -1);
  EXPECT_EQ(*g.handles[0].xMin, 0);
  EXPECT_EQ(*g.handles[0].xMax, 100000);
  ExpectPoint(g.handles[0].at, 25, 0);
  EXPECT_EQ(g.handles[1].yAdjust, 1);  // adj2, up to 100000 * h / ss
  EXPECT_NEAR(*g.handles[1].yMax, 200000, 1e-6);
  EXPECT_FALSE(g.handles[1].xMin);

  // A polar handle turns about the centre of the frame.
  const auto* blockArc = PresetLibrary::Embedded().Find(u"blockArc");
  ASSERT_NE(blockArc, nullptr);
  ASSERT_EQ(BuildPreset(*blockArc, {10, 10, 110, 60}, {}, &g), S_OK);
  auto polar = std::find_if(g.handles.begin(), g.handles.end(), [](auto& h) { return h.polar; });
  ASSERT_NE(polar, g.handles.end());
  ExpectPoint(polar->center, 60, 35);
  EXPECT_GE(polar->yAdjust, 0);
  EXPECT_TRUE(polar->yMin && polar->yMax);
}

TEST(DmlPresets, UpArrowMirrorsDownArrow) {
  const auto& lib = PresetLibrary::Embedded();
  const geom::RectF frame{10, 20, 90, 220};
  std::vector<drawing::dml::AdjustOverride> adjust{{u"adj1", u"val 30000"}, {u"adj2", u"val 70000"}};
  geom::Geometry up, down;
  ASSERT_EQ(BuildPreset(*lib.Find(u"upArrow"), frame, adjust, &up), S_OK);
  ASSERT_EQ(BuildPreset(*lib.Find(u"downArrow"), frame, adjust, &down), S_OK);
  auto mirror = [&](geom::PointF p) { return geom::PointF{p.x, frame.top + frame.bottom - p.y}; };
  const auto& u = up.outline.paths.at(0).segments;
  const auto& d = down.outline.paths.at(0).segments;
  ASSERT_EQ(u.size(), d.size());
  for (std::size_t i = 0; i < u.size(); ++i) {
    EXPECT_EQ(u[i].kind, d[i].kind);
    if (u[i].kind != geom::SegmentKind::Close) ExpectPoint(u[i].p[0], mirror(d[i].p[0]).x, mirror(d[i].p[0]).y);
  }
  ASSERT_EQ(up.textRects.size(), 1u);
  EXPECT_NEAR(up.textRects[0].top, frame.top + frame.bottom - down.textRects[0].bottom, 1e-9);
  EXPECT_NEAR(up.textRects[0].bottom, frame.top + frame.bottom - down.textRects[0].top, 1e-9);
  ASSERT_EQ(up.handles.size(), down.handles.size());
  for (std::size_t i = 0; i < up.handles.size(); ++i) {
    ExpectPoint(up.handles[i].at, mirror(down.handles[i].at).x, mirror(down.handles[i].at).y);
    EXPECT_EQ(up.handles[i].xAdjust, down.handles[i].xAdjust);
    EXPECT_EQ(up.handles[i].yMax, down.handles[i].yMax);
  }
  // Sites: the same set, mirrored, in the usual top, left, bottom, right order.
  ASSERT_EQ(up.sites.size(), 4u);
  ExpectPoint(up.sites[0].at, mirror(down.sites[2].at).x, mirror(down.sites[2].at).y);
  ExpectPoint(up.sites[1].at, mirror(down.sites[1].at).x, mirror(down.sites[1].at).y);
  ExpectPoint(up.sites[2].at, mirror(down.sites[0].at).x, mirror(down.sites[0].at).y);
  EXPECT_NEAR(up.sites[0].angle, 270, 1e-9);
}

TEST(DmlPresets, DefinitionsDocumentIsReadSafely) {
  auto parse = [](const char* xml, std::string* errors) {
    return PresetLibrary::Parse(std::as_bytes(std::span(xml, std::strlen(xml))), errors);
  };
  std::string errors;
  EXPECT_TRUE(parse("<not xml", &errors).All().empty());
  EXPECT_NE(errors.find("not an XML document"), std::string::npos);

  // A later definition of a name replaces the earlier one; unknown parts and commands are skipped.
  errors.clear();
  auto lib = parse(R"(<d xmlns:a="x">
      <rect><a:pathLst><a:path><a:moveTo><a:pt x="0" y="0"/></a:moveTo></a:path></a:pathLst></rect>
      <rect><a:pathLst><a:path><a:moveTo><a:pt x="l" y="t"/></a:moveTo><a:spin/>
        <a:lnTo><a:pt x="r" y="b"/></a:lnTo><a:lnTo/></a:path></a:pathLst><a:extra/></rect>
    </d>)",
                   &errors);
  ASSERT_EQ(lib.All().size(), 1u);
  ASSERT_EQ(lib.All()[0].paths.at(0).commands.size(), 2u);
  EXPECT_NE(errors.find("'spin' skipped"), std::string::npos);
  EXPECT_NE(errors.find("'lnTo' skipped"), std::string::npos);
  EXPECT_NE(errors.find("'extra' skipped"), std::string::npos);
  geom::Geometry g;
  ASSERT_EQ(BuildPreset(lib.All()[0], {0, 0, 10, 10}, {}, &g), S_OK);
  ExpectPoint(g.outline.paths[0].segments[1].p[0], 10, 10);

  // A definition whose guide is refused fails with the preset's name and the reason.
  auto broken = parse(R"(<d><bad><gdLst><gd name="x" fmla="*/ y 1 2"/></gdLst></bad></d>)", nullptr);
  std::string error;
  EXPECT_EQ(BuildPreset(broken.All().at(0), {0, 0, 10, 10}, {}, &g, &error), E_INVALIDARG);
  EXPECT_NE(error.find("bad: guide 'x'"), std::string::npos) << error;
}

}  // namespace

TEST(DmlFace, FlagsAndFrameReachTheFreeForm) {
  // A geometry of a filled-only body, a darker face and a stroked-only open line, built into a free
  // form: each figure keeps its fill and stroke, and the bounds are the frame, not the points' extent.
  drawing::RegisterClasses();
  geom::Outline outline;
  auto figure = [](std::initializer_list<geom::PointF> pts, geom::PathFill fill, bool stroked, bool close) {
    geom::SubPath p;
    p.fill = fill;
    p.stroked = stroked;
    bool first = true;
    for (auto q : pts) {
      p.segments.push_back({first ? geom::SegmentKind::MoveTo : geom::SegmentKind::LineTo, {q}});
      first = false;
    }
    if (close) p.segments.push_back({geom::SegmentKind::Close, {}});
    return p;
  };
  outline.paths.push_back(figure({{20, 20}, {80, 20}, {80, 50}}, geom::PathFill::Normal, false, true));
  outline.paths.push_back(figure({{20, 20}, {50, 40}, {20, 50}}, geom::PathFill::Darken, false, true));
  outline.paths.push_back(figure({{30, 30}, {60, 45}}, geom::PathFill::None, true, false));
  IDrawing* d = nullptr;
  ASSERT_EQ(com::CreateInstance(drawing::CLSID_LineDrawing, &d), S_OK);
  ICurve* curve = nullptr;
  ASSERT_EQ(d->QueryInterface(ICurve::kIID, reinterpret_cast<void**>(&curve)), S_OK);
  const geom::RectF frame{10, 10, 110, 70};
  ASSERT_EQ(drawing::dml::WriteOutlineToCurve(curve, outline, &frame), S_OK);
  float l, t, r, b;
  d->GetBounds(&l, &t, &r, &b);
  EXPECT_EQ((std::array<float, 4>{l, t, r, b}), (std::array<float, 4>{10, 10, 110, 70}));
  const geom::Geometry g = drawing::AsDrawing(d)->GeometryInSlideSpace();
  ASSERT_EQ(g.outline.paths.size(), 3u);
  EXPECT_EQ(g.outline.paths[0].fill, geom::PathFill::Normal);
  EXPECT_FALSE(g.outline.paths[0].stroked);
  EXPECT_EQ(g.outline.paths[1].fill, geom::PathFill::Darken);
  EXPECT_EQ(g.outline.paths[2].fill, geom::PathFill::None);
  EXPECT_TRUE(g.outline.paths[2].stroked);
  EXPECT_EQ(g.outline.paths[0].segments[1].p[0], (geom::PointF{80, 20}));  // points stay where they were
  // Moving the frame maps the outline along.
  d->SetBounds(110, 10, 210, 70);
  EXPECT_EQ(drawing::AsDrawing(d)->GeometryInSlideSpace().outline.paths[0].segments[1].p[0], (geom::PointF{180, 20}));
  // Without a frame the bounds follow the points.
  ASSERT_EQ(drawing::dml::WriteOutlineToCurve(curve, outline), S_OK);
  d->GetBounds(&l, &t, &r, &b);
  EXPECT_EQ((std::array<float, 4>{l, t, r, b}), (std::array<float, 4>{20, 20, 80, 50}));
  curve->Release();
  d->Release();
}
