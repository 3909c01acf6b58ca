// Colours, drawing objects and regions; also the Qt application the pixel tests need.
#include <QGuiApplication>

#include "platform/gfx/Color.h"
#include "platform/gfx/Objects.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/tests/GfxTestSupport.h"

namespace gfxtest {

// Both ends are inclusive, so x0 = 5 and x1 = 14 give ten characters, one for each pixel from left
// to right. A pixel counts as ink only when its colour equals `ink` exactly, so a blended edge
// pixel would read as a dot.
std::string Row(const gfx::Bitmap& b, int y, int x0, int x1, gfx::COLORREF ink) {
  std::string s;
  for (int x = x0; x <= x1; ++x) s += b.GetPixel(x, y) == ink ? '#' : '.';
  return s;
}

std::string Column(const gfx::Bitmap& b, int x, int y0, int y1, gfx::COLORREF ink) {
  std::string s;
  for (int y = y0; y <= y1; ++y) s += b.GetPixel(x, y) == ink ? '#' : '.';
  return s;
}

// Unlike Row and Column, the right and bottom limits are exclusive here, and each pixel that is
// not pure white counts, whatever its colour.
int InkCount(const gfx::Bitmap& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += b.GetPixel(x, y) != kWhite;
  return n;
}

}  // namespace gfxtest

namespace {

using base::Point;
using base::Rect;
using namespace gfx;

TEST(SysColor, FixedTableWithHolesReadingBlack) {
  int known = 0;
  // The loop probes 35 indices and 30 must be known, so five are refused. That fits a table
  // running from 0 to 30 with a hole at 25.
  for (int i = -2; i <= 32; ++i) known += IsSysColorIndex(i);
  EXPECT_EQ(known, 30);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0xFFFFFFu);
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), 0u);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(51, 153, 255)) << "COLORREF keeps red in the low byte";
  // An unknown index gives the same 0 as the black window text, so the colour alone cannot tell
  // the two apart; IsSysColorIndex can.
  for (int unknown : {25, 31, -1, 1000}) EXPECT_EQ(GetSysColor(unknown), 0u) << unknown;
}

TEST(Pen, CreateTurnsWideDashesSolidButExtKeepsThem) {
  EXPECT_EQ(Pen::Create(PS_DASH, 1, 0).Kind(), PS_DASH);
  EXPECT_EQ(Pen::Create(PS_DASH, 3, 0).Kind(), PS_SOLID);
  EXPECT_FALSE(Pen::Create(PS_SOLID, 1, 0).IsGeometric());
  EXPECT_TRUE(Pen::Create(PS_SOLID, 7, 0).IsGeometric());
  const Pen dotted = Pen::Ext(PS_GEOMETRIC | PS_DOT, 1, 0);
  EXPECT_TRUE(dotted.IsGeometric());
  EXPECT_EQ(dotted.Kind(), PS_DOT);
  const std::uint32_t dashes[] = {4, 2};
  EXPECT_EQ(Pen::Ext(PS_USERSTYLE, 1, 0, dashes).dashes.size(), 2u);
  EXPECT_TRUE(StockPen(NULL_PEN).IsNull());
  EXPECT_TRUE(StockBrush(NULL_BRUSH).IsNull());
  EXPECT_EQ(StockBrush(LTGRAY_BRUSH).color, RGB(192, 192, 192));
}

TEST(Region, CombinationTable) {
  const Region a = Region::FromRect({0, 0, 20, 20});
  const Region b = Region::FromRect({10, 10, 30, 30});
  // Each flag is the expected answer at one sample point: (5, 5) lies only in a, (25, 25) only in
  // b, (15, 15) in both and (35, 35) in neither. The kind is complex when the result is no longer
  // one rectangle, as when RGN_DIFF leaves an L shape.
  struct Case {
    int mode;
    bool onlyA, onlyB, both, none;
    int kind;
  };
  const Case cases[] = {
      {RGN_AND, false, false, true, false, SIMPLEREGION},
      {RGN_OR, true, true, true, false, COMPLEXREGION},
      {RGN_XOR, true, true, false, false, COMPLEXREGION},
      {RGN_DIFF, true, false, false, false, COMPLEXREGION},
      {RGN_COPY, true, false, true, false, SIMPLEREGION},
  };
  for (const Case& c : cases) {
    Region r;
    EXPECT_EQ(r.Combine(a, b, c.mode), c.kind) << c.mode;
    EXPECT_EQ(r.Contains({5, 5}), c.onlyA) << c.mode;
    EXPECT_EQ(r.Contains({25, 25}), c.onlyB) << c.mode;
    EXPECT_EQ(r.Contains({15, 15}), c.both) << c.mode;
    EXPECT_EQ(r.Contains({35, 35}), c.none) << c.mode;
  }
  Region r = a;
  EXPECT_EQ(r.Combine(a, b, 99), RGN_ERROR);
  EXPECT_EQ(r, a) << "a refused combination leaves the region";

  // An empty region starts a union, as the dissolve effect grows one frame by frame.
  Region grown;
  EXPECT_EQ(grown.Kind(), NULLREGION);
  // The region is target and operand at once, so Combine has to finish reading its operands before
  // it replaces the result. The two rectangles meet at x = 2 without a gap and must merge into
  // one, which keeps the kind simple.
  grown.Combine(grown, Region::FromRect({0, 0, 2, 2}), RGN_OR);
  grown.Combine(grown, Region::FromRect({2, 0, 4, 2}), RGN_OR);
  EXPECT_EQ(grown.Box(), (Rect{0, 0, 4, 2}));
  EXPECT_EQ(grown.Kind(), SIMPLEREGION);
}

TEST(Region, EdgesAndFillModes) {
  const Region rect = Region::FromRect({2, 2, 6, 6});
  EXPECT_TRUE(rect.Contains({2, 2}));
  EXPECT_FALSE(rect.Contains({6, 3})) << "right edge exclusive";
  const Point square[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
  EXPECT_EQ(Region::Polygon(square, ALTERNATE).Box(), (Rect{2, 2, 6, 6}));

  // A pentagram: its centre is covered twice, so alternate filling leaves it out and winding keeps it.
  const Point star[] = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}};
  EXPECT_FALSE(Region::Polygon(star, ALTERNATE).Contains({50, 45}));
  EXPECT_TRUE(Region::Polygon(star, WINDING).Contains({50, 45}));
  // This point is in the top spike, which is covered once, so the alternate rule keeps it.
  EXPECT_TRUE(Region::Polygon(star, ALTERNATE).Contains({50, 10}));

  const Region ellipse = Region::Ellipse({0, 0, 40, 40});
  EXPECT_TRUE(ellipse.Contains({20, 20}));
  // The point is inside the bounding box but about 27 from the centre, beyond the radius of 20.
  EXPECT_FALSE(ellipse.Contains({1, 1}));
  EXPECT_FALSE(ellipse.Contains({38, 38}));

  // The counts ask for 13 points and the array has four. The first polygon alone would be
  // complete, yet the whole region must come out empty.
  const int counts[] = {4, 9};
  EXPECT_TRUE(Region::PolyPolygon(square, counts, ALTERNATE).IsEmpty()) << "counts beyond the points";
  EXPECT_TRUE(Region::Polygon(std::span<const Point>(square, 2), ALTERNATE).IsEmpty());
}

}  // namespace
