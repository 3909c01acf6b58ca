// The VML geometry engine on hand-computed cases.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/drawing/vml/VmlGeometry.h"

namespace drawing::vml {
namespace {

using geom::PointF;
using geom::RectF;
using geom::SegmentKind;

constexpr double kFd = 65536;

std::optional<CompiledShapeType> FromTexts(std::string_view path, std::vector<std::string_view> formulas = {},
                                           std::string_view adj = "") {
  ShapeTypeTexts t;
  t.path = path;
  t.formulas = std::move(formulas);
  t.adj = adj;
  return CompiledShapeType::Compile(t);
}

// The end points of every segment of an outline, in order (close segments omitted).
std::vector<PointF> Points(const geom::Outline& o) {
  std::vector<PointF> pts;
  for (const auto& sp : o.paths)
    for (const auto& s : sp.segments) {
      if (s.kind == SegmentKind::MoveTo || s.kind == SegmentKind::LineTo) pts.push_back(s.p[0]);
      if (s.kind == SegmentKind::CubicTo) pts.push_back(s.p[2]);
    }
  return pts;
}

void ExpectPoints(const std::vector<PointF>& got, const std::vector<PointF>& want, double tol = 1e-6) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
  }
}

struct FormulaCase {
  const char* eqn;
  double want;
};

TEST(VmlGeometry, EvaluatesEveryOperation) {
  // Adjust values #0 = 5, #1 = -3; the frame is 300 x 200 (the pixel size when none is given).
  const FormulaCase cases[] = {
      {"val #0", 5},
      {"val #1", -3},
      {"sum 1 2 3", 0},
      {"sum #0 10 #1", 18},
      {"prod 6 4 3", 8},
      {"prod 5 1 0", 0},  // a zero divisor gives 0, not infinity
      {"prod 7 1 2", 3.5},
      {"mid 3 8", 5.5},
      {"abs -7", 7},
      {"min 3 -2", -2},
      {"max 3 -2", 3},
      {"if 1 10 20", 10},
      {"if 0 10 20", 20},
      {"if -1 10 20", 20},
      {"mod 3 4 12", 13},
      {"atan2 1 1", 45 * kFd},
      {"atan2 -1 0", 180 * kFd},
      {"atan2 0 -2", -90 * kFd},
      {"sin 100 1966080", 50},   // 30 degrees
      {"cos 100 3932160", 50},   // 60 degrees
      {"cosatan2 10 3 4", 6},
      {"sinatan2 10 3 4", 8},
      {"sqrt 144", 12},
      {"sqrt -4", 0},
      {"sumangle 0 30 10", 20 * kFd},
      {"sumangle 65536 1 0", 2 * kFd},
      {"ellipse 3 5 10", 8},
      {"ellipse 6 5 10", 0},     // beyond the ellipse
      {"ellipse 1 0 10", 0},
      {"tan 10 2949120", 10},    // 45 degrees
      {"val width", 21600},
      {"val height", 21600},
      {"val xcenter", 10800},
      {"val pixelWidth", 300},
      {"val pixelHeight", 200},
      {"val pixelLineWidth", 1},
      {"if lineDrawn 7 9", 7},
      {"prod 2 3", 0},           // a missing operand counts as 0
      {"val 4 5 6 7", 4},        // spare operands are ignored
  };
  for (const auto& c : cases) {
    auto shape = FromTexts("m,l1,1e", {c.eqn}, "5,-3");
    ASSERT_TRUE(shape) << c.eqn;
    auto vals = shape->EvaluateFormulas({0, 0, 300, 200}, {});
    ASSERT_TRUE(vals) << c.eqn;
    EXPECT_NEAR((*vals)[0], c.want, 1e-6 * std::max(1.0, std::fabs(c.want))) << c.eqn;
  }
  // References chain through earlier results; the caller's values replace the defaults.
  auto chain = FromTexts("m,l1,1e", {"val #0", "prod @0 2 1", "sum @1 @0 0"}, "5");
  ASSERT_TRUE(chain);
  const std::int32_t adj[] = {7};
  EXPECT_EQ((*chain->EvaluateFormulas({0, 0, 1, 1}, adj))[2], 21);
}

TEST(VmlGeometry, RefusesMalformedDefinitions) {
  struct Case {
    std::string_view path;
    std::vector<std::string_view> formulas;
    std::string_view adj;
  };
  const Case compileErrors[] = {
      {"m,l1,1e", {"foo 1 2"}, ""},            // unknown operation
      {"m,l1,1e", {""}, ""},                   // empty formula
      {"m,l1,1e", {"val @0"}, ""},             // refers to itself
      {"m,l1,1e", {"val @1", "val 2"}, ""},    // refers forward
      {"m,l1,1e", {"val bogus"}, ""},          // unknown value name
      {"m,l1,1e", {"val 1x"}, ""},             // not a number
      {"m,l@0,1e", {}, ""},                    // path refers to a missing formula
      {"m,z1,1e", {}, ""},                     // unknown path command
      {"m1l1,1e", {}, ""},                     // odd number of coordinates
      {"c1,1,2,2e", {}, ""},                   // a curve needs six
      {"x1e", {}, ""},                         // close takes none
      {"1,1l2,2e", {}, ""},                    // values before any command
      {"m,l1,1e", {}, "5,x"},                  // bad default
  };
  for (const auto& c : compileErrors) {
    EXPECT_FALSE(FromTexts(c.path, c.formulas, c.adj)) << c.path << " " << (c.formulas.empty() ? "" : c.formulas[0]);
  }
  // An adjust value that neither the defaults nor the caller give.
  auto shape = FromTexts("m#1,l1,1e", {}, "5");
  ASSERT_TRUE(shape);
  EXPECT_FALSE(shape->Build({0, 0, 10, 10}, {}));
  const std::int32_t two[] = {1, 2};
  EXPECT_TRUE(shape->Build({0, 0, 10, 10}, two));
  // A zero coordinate space.
  ShapeTypeTexts t;
  t.path = "m,l1,1e";
  t.coordsize = "0,21600";
  EXPECT_FALSE(CompiledShapeType::Compile(t));
}

TEST(VmlGeometry, ReadsEmptyOperandsAsZero) {
  auto shape = FromTexts("m@0,l,,,21600@0,21600,21600,10800xe", {"val 16200"});
  ASSERT_TRUE(shape);
  auto g = shape->Build({0, 0, 21600, 21600}, {});
  ASSERT_TRUE(g);
  ExpectPoints(Points(g->outline), {{16200, 0}, {0, 0}, {0, 21600}, {16200, 21600}, {21600, 10800}});
  ASSERT_EQ(g->outline.paths.size(), 1u);
  EXPECT_EQ(g->outline.paths[0].segments.back().kind, SegmentKind::Close);
}

TEST(VmlGeometry, RightArrowFitsItsFrame) {
  const CompiledShapeType* arrow = CompiledShapeTypeFor(13);
  ASSERT_NE(arrow, nullptr);
  // 2160 x 1080 at (100, 50): x scales by 0.1, y by 0.05.
  const RectF frame{100, 50, 2260, 1130};
  auto g = arrow->Build(frame, {});  // defaults 16200, 5400
  ASSERT_TRUE(g);
  ExpectPoints(Points(g->outline), {{1720, 50}, {1720, 320}, {100, 320}, {100, 860}, {1720, 860}, {1720, 1130}, {2260, 590}});
  ASSERT_EQ(g->textRects.size(), 1u);  // 0,@1,@6,@2 = 0, 5400, 18900, 16200
  EXPECT_EQ(g->textRects[0], (RectF{100, 320, 1990, 860}));
  ASSERT_EQ(g->sites.size(), 4u);
  const PointF sites[] = {{1720, 50}, {100, 590}, {1720, 1130}, {2260, 590}};
  const double angles[] = {270, 180, 90, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g->sites[i].at, sites[i]);
    EXPECT_EQ(g->sites[i].angle, angles[i]);
  }
  // Other adjust values: head base at 10800, shaft edge at 2700.
  const std::int32_t adj[] = {10800, 2700};
  auto g2 = arrow->Build({0, 0, 21600, 21600}, adj);
  ASSERT_TRUE(g2);
  ExpectPoints(Points(g2->outline), {{10800, 0}, {10800, 2700}, {0, 2700}, {0, 18900}, {10800, 18900}, {10800, 21600}, {21600, 10800}});
}

TEST(VmlGeometry, FlipsAndRotates) {
  const CompiledShapeType* arrow = CompiledShapeTypeFor(13);
  const RectF frame{0, 0, 2160, 1080};
  BuildOptions flip;
  flip.flipH = true;
  auto g = arrow->Build(frame, {}, flip);
  ASSERT_TRUE(g);
  EXPECT_EQ(Points(g->outline).back(), (PointF{0, 540}));  // the tip now points left
  EXPECT_EQ(g->sites[3].angle, 180);
  EXPECT_EQ(g->textRects[0], (RectF{270, 270, 2160, 810}));
  BuildOptions turn;
  turn.rotation = 90;
  g = arrow->Build(frame, {}, turn);
  ASSERT_TRUE(g);
  PointF tip = Points(g->outline).back();  // (2160, 540) turned about (1080, 540)
  EXPECT_NEAR(tip.x, 1080, 1e-9);
  EXPECT_NEAR(tip.y, 1620, 1e-9);
  EXPECT_EQ(g->sites[3].angle, 90);
}

TEST(VmlGeometry, StarPointsLieOnBothCircles) {
  const CompiledShapeType* star = CompiledShapeTypeFor(187);  // four points, inner radius 10800 - #0
  ASSERT_NE(star, nullptr);
  auto g = star->Build({0, 0, 216, 216}, {});  // #0 = 8100
  ASSERT_TRUE(g);
  const double d = 2700.0 * 23170 / 32768 / 100;  // the inner vertices' offset from the centre
  const double hi = 108 + d, lo = 108 - d;
  ExpectPoints(Points(g->outline), {{216, 108}, {hi, lo}, {108, 0}, {lo, lo}, {0, 108}, {lo, hi}, {108, 216}, {hi, hi}});
  EXPECT_EQ(g->textRects[0], (RectF{lo, lo, hi, hi}));
  ASSERT_EQ(g->sites.size(), 4u);  // "rect": the middles of the sides
  EXPECT_EQ(g->sites[0].at, (PointF{108, 0}));
  EXPECT_EQ(g->sites[3].at, (PointF{216, 108}));
}

TEST(VmlGeometry, RoundRectangleCornersAreQuarterEllipses) {
  const CompiledShapeType* rr = CompiledShapeTypeFor(176);
  ASSERT_NE(rr, nullptr);
  auto g = rr->Build({0, 0, 21600, 21600}, {});  // corner 2700
  ASSERT_TRUE(g);
  ExpectPoints(Points(g->outline), {{2700, 0}, {0, 2700}, {0, 18900}, {2700, 21600}, {18900, 21600}, {21600, 18900},
                                    {21600, 2700}, {18900, 0}});
  const auto& segs = g->outline.paths.at(0).segments;
  ASSERT_EQ(segs[1].kind, SegmentKind::CubicTo);
  // The first corner leaves the top edge horizontally and meets the left edge vertically.
  const double k = 0.5522847498307936 * 2700;
  EXPECT_NEAR(segs[1].p[0].x, 2700 - k, 1e-6);
  EXPECT_NEAR(segs[1].p[0].y, 0, 1e-9);
  EXPECT_NEAR(segs[1].p[1].x, 0, 1e-9);
  EXPECT_NEAR(segs[1].p[1].y, 2700 - k, 1e-6);
  // Its middle lies on the circle of radius 2700 about (2700, 2700).
  auto at = [&](double t, int c) {
    const PointF p0 = segs[0].p[0], p1 = segs[1].p[0], p2 = segs[1].p[1], p3 = segs[1].p[2];
    auto v = [&](PointF q) { return c == 0 ? q.x : q.y; };
    double u = 1 - t;
    return u * u * u * v(p0) + 3 * u * u * t * v(p1) + 3 * u * t * t * v(p2) + t * t * t * v(p3);
  };
  EXPECT_NEAR(std::hypot(at(0.5, 0) - 2700, at(0.5, 1) - 2700), 2700, 1.0);
  EXPECT_EQ(g->textRects[0].left, 2700 * 2929 / 10000.0);
  ASSERT_EQ(g->sites.size(), 4u);
  EXPECT_EQ(g->sites[1].at, (PointF{0, 10800}));
  EXPECT_TRUE(g->handles.empty());
}

TEST(VmlGeometry, WedgeCalloutPutsTheWedgeOnTheTipsSide) {
  const CompiledShapeType* callout = CompiledShapeTypeFor(61);
  ASSERT_NE(callout, nullptr);
  auto g = callout->Build({0, 0, 21600, 21600}, {});  // tip (1350, 25920): below the bottom side
  ASSERT_TRUE(g);
  ExpectPoints(Points(g->outline), {{0, 0}, {0, 12600}, {0, 12600}, {0, 18000}, {0, 21600}, {3600, 21600},
                                    {1350, 25920}, {9000, 21600}, {21600, 21600}, {21600, 18000}, {21600, 12600},
                                    {21600, 12600}, {21600, 0}, {9000, 0}, {3600, 0}, {3600, 0}});
  EXPECT_EQ(g->sites.at(4).at, (PointF{1350, 25920}));
  // A tip inside the box gives a plain rectangle.
  const std::int32_t inside[] = {5000, 6000};
  auto plain = callout->Build({0, 0, 21600, 21600}, inside);
  for (const PointF& p : Points(plain->outline)) {
    EXPECT_TRUE(p.x == 0 || p.x == 21600 || p.y == 0 || p.y == 21600) << p.x << "," << p.y;
  }
}

TEST(VmlGeometry, EllipseCalloutArcLeavesAGapTowardsTheTip) {
  const CompiledShapeType* callout = CompiledShapeTypeFor(63);
  auto g = callout->Build({0, 0, 21600, 21600}, {});
  ASSERT_TRUE(g);
  auto pts = Points(g->outline);
  ASSERT_GE(pts.size(), 4u);
  // Every arc point lies on the circle; the last point is the tip, outside it.
  for (std::size_t i = 0; i + 1 < pts.size(); ++i)
    EXPECT_NEAR(std::hypot(pts[i].x - 10800, pts[i].y - 10800), 10800, 1e-6) << i;
  EXPECT_NEAR(pts.back().x, 1350, 1e-9);
  EXPECT_NEAR(pts.back().y, 25920, 1e-9);
  // The arc starts and ends 11 degrees either side of the direction of the tip: a 22 degree gap.
  double a0 = std::atan2(pts.front().y - 10800, pts.front().x - 10800);
  double a1 = std::atan2(pts[pts.size() - 2].y - 10800, pts[pts.size() - 2].x - 10800);
  double tip = std::atan2(25920 - 10800.0, 1350 - 10800.0);
  double gap = std::remainder(a0 - a1, 2 * M_PI);
  EXPECT_NEAR(std::fabs(gap) * 180 / M_PI, 22, 1e-6);
  EXPECT_NEAR(std::remainder((a0 + a1) / 2 - tip, M_PI), 0, 1e-6);
}

TEST(VmlGeometry, HandlesSitOnTheirValuesAndClampToTheirRanges) {
  const CompiledShapeType* arrow = CompiledShapeTypeFor(13);  // "#0,#1", x 0..21600, y 0..10800
  const RectF frame{0, 0, 2160, 1080};
  auto g = arrow->Build(frame, {});
  ASSERT_TRUE(g);
  ASSERT_EQ(g->handles.size(), 1u);
  const auto& h = g->handles[0];
  EXPECT_EQ(h.at, (PointF{1620, 270}));
  EXPECT_EQ(h.xAdjust, 0);
  EXPECT_EQ(h.yAdjust, 1);
  EXPECT_EQ(h.xMin, 0);
  EXPECT_EQ(h.xMax, 21600);
  EXPECT_EQ(h.yMax, 10800);
  struct Move {
    PointF to;
    std::vector<std::int32_t> want;
  };
  const Move moves[] = {
      {{1000, 100}, {10000, 2000}},
      {{3000, 800}, {21600, 10800}},  // beyond both upper ends
      {{-5, -5}, {0, 0}},             // below both lower ends
      {{2160, 540}, {21600, 10800}},  // exactly on them
  };
  for (const auto& m : moves) {
    auto adj = arrow->MoveHandle(frame, {}, 0, m.to);
    ASSERT_TRUE(adj);
    EXPECT_EQ(*adj, m.want) << m.to.x << "," << m.to.y;
  }
  EXPECT_FALSE(arrow->MoveHandle(frame, {}, 1, {0, 0}));

  // Ranges given by formulas follow the other adjust values: up-down arrow callout, handle 0
  // ("topLeft,#0", y from @2 = #2 to 10800).
  const CompiledShapeType* ud = CompiledShapeTypeFor(82);
  const std::int32_t adj[] = {5400, 5400, 4000, 8100};
  auto moved = ud->MoveHandle({0, 0, 21600, 21600}, adj, 0, {0, 100});
  ASSERT_TRUE(moved);
  EXPECT_EQ((*moved)[0], 4000);
  EXPECT_EQ((*moved)[2], 4000);
  auto gud = ud->Build({0, 0, 21600, 21600}, adj);
  EXPECT_EQ(gud->handles[0].at, (PointF{0, 5400}));
  EXPECT_EQ(gud->handles[0].xAdjust, -1);
}

TEST(VmlGeometry, SwitchedHandleTurnsInATallFrame) {
  const CompiledShapeType* octagon = CompiledShapeTypeFor(10);  // "#0,topLeft", switch, x 0..10800
  auto wide = octagon->Build({0, 0, 216, 108}, {});
  EXPECT_NEAR(wide->handles[0].at.x, 63.26, 1e-9);
  EXPECT_EQ(wide->handles[0].at.y, 0);
  EXPECT_EQ(wide->handles[0].xAdjust, 0);
  auto tall = octagon->Build({0, 0, 108, 216}, {});
  EXPECT_EQ(tall->handles[0].at.x, 0);
  EXPECT_NEAR(tall->handles[0].at.y, 63.26, 1e-9);
  EXPECT_EQ(tall->handles[0].yAdjust, 0);
  EXPECT_EQ(tall->handles[0].yMax, 10800);
  auto moved = octagon->MoveHandle({0, 0, 108, 216}, {}, 0, {50, 200});
  EXPECT_EQ((*moved)[0], 10800);
}

TEST(VmlGeometry, PolarHandleMovesRadiusAndAngle) {
  ShapeTypeTexts t;
  t.path = "m,l21600,21600e";
  t.adj = "5000,0";
  t.handles.push_back({"#0,#1", "", "", "10800,10800", "0,10800", std::nullopt});
  auto shape = CompiledShapeType::Compile(t);
  ASSERT_TRUE(shape);
  auto g = shape->Build({0, 0, 21600, 21600}, {});
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->handles[0].polar);
  EXPECT_EQ(g->handles[0].center, (PointF{10800, 10800}));
  EXPECT_NEAR(g->handles[0].at.x, 15800, 1e-9);
  EXPECT_NEAR(g->handles[0].at.y, 10800, 1e-9);
  auto moved = shape->MoveHandle({0, 0, 21600, 21600}, {}, 0, {10800, 40000});  // straight down, far out
  ASSERT_TRUE(moved);
  EXPECT_EQ((*moved)[0], 10800);
  EXPECT_EQ((*moved)[1], 90 * 65536);
}

TEST(VmlGeometry, ArcsAndFlagsOfThePathLanguage) {
  // A clockwise full circle as a "wr" from and to the same point, then an unfilled, unstroked line.
  auto shape = FromTexts("wr,,21600,21600,21600,10800,21600,10800xem,10800nsnfl21600,10800e");
  ASSERT_TRUE(shape);
  auto g = shape->Build({0, 0, 21600, 21600}, {});
  ASSERT_TRUE(g);
  ASSERT_EQ(g->outline.paths.size(), 2u);
  auto circle = Points({{g->outline.paths[0]}});
  ExpectPoints(circle, {{21600, 10800}, {10800, 21600}, {0, 10800}, {10800, 0}, {21600, 10800}}, 1e-6);
  EXPECT_EQ(g->outline.paths[1].fill, geom::PathFill::None);
  EXPECT_FALSE(g->outline.paths[1].stroked);
  // "ar" runs the other way; relative moves and lines; a quadratic curve.
  auto ccw = FromTexts("ar,,21600,21600,21600,10800,10800,21600e");
  auto pts = Points(ccw->Build({0, 0, 21600, 21600}, {})->outline);
  ExpectPoints(pts, {{21600, 10800}, {10800, 0}, {0, 10800}, {10800, 21600}}, 1e-6);
  auto rel = FromTexts("t10,10r5,0,0,5qb20,0,30,30e");
  ExpectPoints(Points(rel->Build({0, 0, 21600, 21600}, {})->outline), {{10, 10}, {15, 10}, {15, 15}, {30, 30}});
}

TEST(VmlGeometry, EveryCatalogueRecordBuilds) {
  for (const auto& r : ShapeTypeRecords()) {
    SCOPED_TRACE(r.number);
    const CompiledShapeType* shape = CompiledShapeTypeFor(r.number);
    ASSERT_NE(shape, nullptr);
    auto g = shape->Build({0, 0, 1000, 500}, {});
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->outline.Empty());
    for (const auto& p : Points(g->outline)) {
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    for (const auto& h : g->handles) EXPECT_TRUE(h.xAdjust >= 0 || h.yAdjust >= 0);
  }
  EXPECT_EQ(CompiledShapeTypeFor(1), nullptr);
  EXPECT_EQ(CompiledShapeTypeFor(203), nullptr);
}

}  // namespace
}  // namespace drawing::vml
