// Pixel tests of the device context. Expected pixels are worked out by hand from the classic
// rasterisation rules (fills exclude right and bottom edges, one-pixel lines their last pixel).
#include <cmath>
#include <vector>

#include "platform/gfx/Dc.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/tests/GfxTestSupport.h"

namespace {

using base::Point;
using base::Rect;
using namespace gfx;
using namespace gfxtest;

TEST(DcShapes, RectangleCoversLeftTopToRightBottomExclusive) {
  Canvas c(40, 30);
  c.dc->SelectPen(StockPen(BLACK_PEN));
  c.dc->SelectBrush(Brush::Solid(kRed));
  ASSERT_TRUE(c.dc->Rectangle(10, 10, 30, 20));
  EXPECT_EQ(Row(c.bitmap, 10, 9, 30), ".####################.");
  EXPECT_EQ(Row(c.bitmap, 15, 9, 30), ".#..................#.") << "outline on columns 10 and 29";
  EXPECT_EQ(Row(c.bitmap, 15, 11, 28, kRed), "##################");
  EXPECT_EQ(Column(c.bitmap, 20, 9, 20), ".#........#.") << "outline on rows 10 and 19";

  // Without a pen the filled area is one pixel smaller on the right and bottom.
  Canvas n(20, 20);
  n.dc->SelectPen(StockPen(NULL_PEN));
  n.dc->SelectBrush(Brush::Solid(kBlack));
  n.dc->Rectangle(2, 2, 8, 8);
  EXPECT_EQ(Row(n.bitmap, 4, 1, 8), ".#####..");
  EXPECT_EQ(Column(n.bitmap, 4, 1, 8), ".#####..");

  // FillRect fills exactly left .. right - 1.
  Canvas f(20, 20);
  f.dc->FillRect({3, 3, 7, 5}, StockBrush(BLACK_BRUSH));
  EXPECT_EQ(Row(f.bitmap, 3, 2, 7), ".####.");
  EXPECT_EQ(Column(f.bitmap, 3, 2, 5), ".##.");
  f.dc->FillSysColorRect({0, 10, 4, 12}, COLOR_HIGHLIGHT);
  EXPECT_EQ(f.At(0, 10), GetSysColor(COLOR_HIGHLIGHT));
}

TEST(DcShapes, FourPointPolylineLeavesOutOnlyItsLastPixel) {
  Canvas c(40, 30);
  const Point pts[] = {{5, 5}, {25, 5}, {25, 15}, {10, 15}};
  ASSERT_TRUE(c.dc->Polyline(pts));
  EXPECT_EQ(Row(c.bitmap, 5, 4, 26), ".#####################.");
  EXPECT_EQ(Column(c.bitmap, 25, 4, 16), ".###########.");
  EXPECT_EQ(Row(c.bitmap, 15, 9, 26), "..###############.") << "(10, 15) is the last point and stays white";
  EXPECT_EQ(InkCount(c.bitmap, 0, 0, 40, 30), 20 + 10 + 15);

  // MoveTo / LineTo draw the same and move the current position.
  Canvas m(40, 30);
  m.dc->MoveTo(5, 5);
  for (int i = 1; i < 4; ++i) m.dc->LineTo(pts[i].x, pts[i].y);
  EXPECT_EQ(m.dc->GetCurrentPosition(), (Point{10, 15}));
  for (int y = 0; y < 30; ++y) ASSERT_EQ(Row(m.bitmap, y, 0, 39), Row(c.bitmap, y, 0, 39)) << y;
}

TEST(DcShapes, GeometricPenIsCentredOnTheLine) {
  Canvas c(40, 30);
  c.dc->SelectPen(Pen::Ext(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 5, kBlack));
  c.dc->MoveTo(10, 10);
  c.dc->LineTo(30, 10);
  EXPECT_EQ(Column(c.bitmap, 20, 6, 14), "..#####..") << "rows 8 to 12";
  EXPECT_EQ(Row(c.bitmap, 10, 8, 31), "..####################..") << "flat caps end at the points";

  // A grey 7-pixel frame, as the selection frames are drawn.
  Canvas g(40, 40);
  g.dc->SelectPen(Pen::Create(PS_SOLID, 7, RGB(128, 128, 128)));
  g.dc->SelectBrush(Brush::Null());
  g.dc->Rectangle(10, 10, 31, 31);
  EXPECT_EQ(Row(g.bitmap, 20, 5, 15, RGB(128, 128, 128)), "..#######..") << "columns 7 to 13 around 10";
  EXPECT_EQ(g.At(20, 20), kWhite) << "null brush leaves the inside";
}

struct DashCase {
  Pen pen;
  const char* expected;  // pixels 0 .. 39 of the line
};

TEST(DcShapes, DashedLinesHaveGapsAtTheDashLengths) {
  const DashCase cases[] = {
      {Pen::Create(PS_DASH, 1, kBlack), "##################......################"},
      {Pen::Create(PS_DOT, 1, kBlack), "###...###...###...###...###...###...###."},
      {Pen::Create(PS_DASHDOT, 1, kBlack), "#########......###......#########......#"},
      {Pen::Ext(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT, 3, kBlack), "#########...#########...#########...####"},
      {Pen::Ext(PS_GEOMETRIC | PS_DOT | PS_ENDCAP_FLAT, 1, kBlack), "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#."},
  };
  for (const DashCase& dc : cases) {
    Canvas c(50, 10);
    c.dc->SelectPen(dc.pen);
    c.dc->MoveTo(0, 5);
    c.dc->LineTo(45, 5);
    EXPECT_EQ(Row(c.bitmap, 5, 0, 39), dc.expected) << "style " << dc.pen.style << " width " << dc.pen.width;
  }
  // Lines reaching far outside the surface are stepped only where visible, and keep their dash phase
  // (6000 is a whole number of 24-pixel periods).
  Canvas far(50, 10);
  far.dc->SelectPen(Pen::Create(PS_DASH, 1, kBlack));
  far.dc->MoveTo(-6000, 5);
  far.dc->LineTo(2000000000, 5);
  EXPECT_EQ(Row(far.bitmap, 5, 0, 39), cases[0].expected);
  far.dc->MoveTo(-2000000000, -2000000000);
  EXPECT_TRUE(far.dc->LineTo(2000000000, 2000000000));

  const std::uint32_t user[] = {2, 1};
  Canvas u(20, 10);
  u.dc->SelectPen(Pen::Ext(PS_USERSTYLE, 1, kBlack, user));
  u.dc->MoveTo(0, 5);
  u.dc->LineTo(12, 5);
  EXPECT_EQ(Row(u.bitmap, 5, 0, 11), "##.##.##.##.");
}

TEST(DcShapes, EllipsePieAndBeziers) {
  Canvas c(40, 40);
  c.dc->SelectPen(StockPen(NULL_PEN));
  c.dc->SelectBrush(Brush::Solid(kBlack));
  c.dc->Ellipse(0, 0, 40, 40);
  EXPECT_EQ(c.At(20, 20), kBlack);
  for (Point corner : {Point{0, 0}, Point{38, 0}, Point{0, 38}, Point{38, 38}}) EXPECT_EQ(c.At(corner.x, corner.y), kWhite);

  // A counter-clockwise pie from 3 o'clock to 12 o'clock covers the top-right quarter only.
  Canvas p(40, 40);
  p.dc->SelectPen(StockPen(NULL_PEN));
  p.dc->SelectBrush(Brush::Solid(kBlack));
  p.dc->Pie(0, 0, 40, 40, 40, 20, 20, 0);
  EXPECT_EQ(p.At(28, 12), kBlack);
  EXPECT_EQ(p.At(12, 12), kWhite);
  EXPECT_EQ(p.At(28, 28), kWhite);
  EXPECT_EQ(p.At(12, 28), kWhite);
  p.dc->SetArcDirection(AD_CLOCKWISE);
  p.dc->SelectBrush(Brush::Solid(kRed));
  p.dc->Pie(0, 0, 40, 40, 40, 20, 20, 0);
  EXPECT_EQ(p.At(12, 28), kRed) << "clockwise takes the other three quarters";
  EXPECT_EQ(p.At(28, 12), kBlack);

  // A Bezier whose controls lie on the chord is the straight line.
  Canvas b(40, 10);
  const Point bez[] = {{0, 5}, {10, 5}, {20, 5}, {30, 5}};
  EXPECT_TRUE(b.dc->PolyBezier(bez));
  EXPECT_EQ(Row(b.bitmap, 5, 0, 30), std::string(30, '#') + ".");
  EXPECT_FALSE(b.dc->PolyBezier(std::span<const Point>(bez, 3))) << "1 + 3n points";
  const int beyond[] = {2, 5};
  const int tooFew[] = {1, 3};
  EXPECT_FALSE(b.dc->PolyPolygon(bez, beyond)) << "counts that run past the points";
  EXPECT_FALSE(b.dc->PolyPolyline(bez, tooFew));
  const int two[] = {2, 2};
  EXPECT_TRUE(b.dc->PolyPolyline(bez, two));
}

TEST(DcClip, EllipseRegionLeavesTheCornersUntouched) {
  Canvas c(40, 40);
  const Region ellipse = Region::Ellipse({0, 0, 40, 40});
  EXPECT_EQ(c.dc->SelectClipRgn(&ellipse), COMPLEXREGION);
  c.dc->FillSolidRect({0, 0, 40, 40}, kBlue);
  for (Point corner : {Point{0, 0}, Point{39, 0}, Point{0, 39}, Point{39, 39}, Point{3, 3}, Point{36, 36}})
    EXPECT_EQ(c.At(corner.x, corner.y), kWhite) << corner.x << "," << corner.y;
  for (Point inside : {Point{20, 20}, Point{20, 1}, Point{1, 20}, Point{38, 20}, Point{20, 38}})
    EXPECT_EQ(c.At(inside.x, inside.y), kBlue) << inside.x << "," << inside.y;

  // Removing the clip lets everything through again; ExcludeClipRect and GetClipBox work in logical units.
  EXPECT_EQ(c.dc->SelectClipRgn(nullptr), SIMPLEREGION);
  c.dc->ExcludeClipRect(10, 10, 20, 20);
  c.dc->FillSolidRect({0, 0, 40, 40}, kRed);
  EXPECT_EQ(c.At(15, 15), kBlue) << "the excluded square keeps the earlier fill";
  EXPECT_EQ(c.At(0, 0), kRed);
  Rect box;
  EXPECT_EQ(c.dc->GetClipBox(box), COMPLEXREGION);
  EXPECT_EQ(box, (Rect{0, 0, 40, 40}));
  c.dc->SelectClipRgn(nullptr);
  c.dc->IntersectClipRect(5, 6, 7, 8);
  EXPECT_EQ(c.dc->GetClipBox(box), SIMPLEREGION);
  EXPECT_EQ(box, (Rect{5, 6, 7, 8}));
  EXPECT_TRUE(c.dc->PtVisible(5, 6));
  EXPECT_FALSE(c.dc->PtVisible(7, 6));
  EXPECT_EQ(c.dc->SetPixel(0, 0, kBlack), CLR_INVALID) << "outside the clip";
  EXPECT_EQ(c.dc->SetPixel(6, 7, kBlack), kBlack);
  EXPECT_EQ(c.At(6, 7), kBlack);
}

TEST(DcClip, ClipSurvivesSaveAndIsRestored) {
  Canvas c(20, 20);
  const int level = c.dc->SaveDC();
  EXPECT_EQ(level, 1);
  c.dc->IntersectClipRect(0, 0, 10, 10);
  c.dc->SetViewportOrg(5, 5);
  c.dc->SelectBrush(Brush::Solid(kRed));
  ASSERT_TRUE(c.dc->RestoreDC(-1));
  EXPECT_EQ(c.dc->GetViewportOrg(), (Point{0, 0}));
  EXPECT_EQ(c.dc->GetBrush().color, 0xFFFFFFu);
  c.dc->FillSolidRect({0, 0, 20, 20}, kBlue);
  EXPECT_EQ(c.At(15, 15), kBlue) << "the clip went with the restore";
  EXPECT_FALSE(c.dc->RestoreDC(-1)) << "nothing saved any more";
  EXPECT_FALSE(c.dc->RestoreDC(0));
}

TEST(DcMapping, ViewportAndWindowPutALogicalRectangleWhereTheMappingSays) {
  Canvas c(100, 100);
  c.dc->SetMapMode(MM_ANISOTROPIC);
  c.dc->SetWindowExt(1000, 1000);
  c.dc->SetViewportExt(100, -100);  // y up
  c.dc->SetViewportOrg(0, 100);
  c.dc->FillSolidRect({100, 100, 500, 600}, kBlack);
  // x: 100 .. 500 -> 10 .. 50; y: 100 .. 600 -> 90 .. 40.
  EXPECT_EQ(Row(c.bitmap, 60, 8, 51), "..########################################..");
  EXPECT_EQ(Column(c.bitmap, 30, 38, 91), "..##################################################..");
  Point p[] = {{500, 600}};
  c.dc->LPtoDP(p);
  EXPECT_EQ(p[0], (Point{50, 40}));
  c.dc->DPtoLP(p);
  EXPECT_EQ(p[0], (Point{500, 600}));

  // Window origin shifts logical space; isotropic mapping takes the smaller scale on both axes.
  Canvas w(100, 100);
  w.dc->SetMapMode(MM_ISOTROPIC);
  w.dc->SetWindowExt(100, 100);
  w.dc->SetViewportExt(50, 100);
  w.dc->SetWindowOrg(20, 20);
  Point q[] = {{40, 60}};
  w.dc->LPtoDP(q);
  EXPECT_EQ(q[0], (Point{10, 20}));

  // Fixed modes follow the device resolution (96 pixels per inch) with y up.
  Canvas h(100, 100);
  EXPECT_EQ(h.dc->SetMapMode(MM_HIMETRIC), MM_TEXT);
  Point r[] = {{2540, -2540}, {254, 0}};
  h.dc->LPtoDP(r);
  EXPECT_EQ(r[0], (Point{96, 96}));
  EXPECT_EQ(r[1], (Point{10, 0}));
  EXPECT_EQ(h.dc->SetViewportExt(1, 1), (base::Size{96, -96})) << "extents are fixed in this mode";
  EXPECT_EQ(h.dc->GetViewportExt(), (base::Size{96, -96}));

  // A world transform applies before the page mapping.
  Canvas t(100, 100);
  ASSERT_TRUE(t.dc->SetWorldTransform(Xform{2, 0, 0, 2, 10, 0}));
  t.dc->SetViewportOrg(0, 5);
  t.dc->FillSolidRect({0, 0, 5, 5}, kBlack);
  EXPECT_EQ(Row(t.bitmap, 10, 8, 21), "..##########..");
  EXPECT_EQ(Column(t.bitmap, 12, 3, 16), "..##########..");
  EXPECT_FALSE(t.dc->SetWorldTransform(Xform{0, 0, 0, 0, 0, 0})) << "a singular transform is refused";
}

TEST(DcRaster, NotXorPenDrawnTwiceRestoresThePicture) {
  Canvas c(30, 10);
  c.dc->FillSolidRect({0, 0, 15, 10}, kRed);
  const Bitmap before = c.bitmap;
  c.dc->SetROP2(R2_NOTXORPEN);
  c.dc->SelectPen(StockPen(BLACK_PEN));
  c.dc->MoveTo(0, 5);
  c.dc->LineTo(30, 5);
  EXPECT_EQ(c.At(20, 5), kBlack) << "a black not-xor pen inverts white";
  EXPECT_EQ(c.At(5, 5), RGB(0, 255, 255)) << "and red";
  c.dc->MoveTo(0, 5);
  c.dc->LineTo(30, 5);
  for (int x = 0; x < 30; ++x) ASSERT_EQ(c.At(x, 5), before.GetPixel(x, 5)) << x;
}

TEST(DcRaster, BlitsCopyStretchMirrorAndCombine) {
  Bitmap src(4, 2);
  auto s = Dc::ForBitmap(src);
  s->FillSolidRect({0, 0, 2, 2}, kRed);
  s->FillSolidRect({2, 0, 4, 2}, kBlue);
  s.reset();

  Canvas c(20, 10);
  ASSERT_TRUE(c.dc->BitBlt(1, 1, 4, 2, src, 0, 0, SRCCOPY));
  EXPECT_EQ(Row(c.bitmap, 1, 0, 5, kRed), ".##...");
  EXPECT_EQ(Row(c.bitmap, 1, 0, 5, kBlue), "...##.");
  ASSERT_TRUE(c.dc->StretchBlt(10, 0, 8, 4, src, 0, 0, 4, 2, SRCCOPY));
  EXPECT_EQ(Row(c.bitmap, 3, 9, 18, kRed), ".####.....");
  ASSERT_TRUE(c.dc->StretchBlt(10, 5, 4, 2, src, 4, 0, -4, 2, SRCCOPY)) << "a negative source width mirrors";
  EXPECT_EQ(Row(c.bitmap, 5, 10, 13, kBlue), "##..");
  EXPECT_EQ(Row(c.bitmap, 5, 10, 13, kRed), "..##");

  // SRCINVERT twice gives the original back; unsupported codes are refused.
  const Bitmap before = c.bitmap;
  c.dc->BitBlt(0, 0, 4, 2, src, 0, 0, SRCINVERT);
  EXPECT_NE(c.At(0, 0), before.GetPixel(0, 0));
  c.dc->BitBlt(0, 0, 4, 2, src, 0, 0, SRCINVERT);
  EXPECT_EQ(c.At(0, 0), before.GetPixel(0, 0));
  EXPECT_FALSE(c.dc->BitBlt(0, 0, 4, 2, src, 0, 0, 0x00123456));

  // Copying within one image reads the pixels as they were before the copy.
  c.dc->BitBlt(2, 1, 4, 2, *c.dc, 1, 1, SRCCOPY);
  EXPECT_EQ(Row(c.bitmap, 1, 0, 6, kRed), ".###...");
  EXPECT_EQ(Row(c.bitmap, 1, 0, 6, kBlue), "....##.");
}

// Unscaled copies through a clip of many rectangles, the case the show's effects draw every frame:
// exactly the pixels inside the clip change, with the source offset kept, whatever path the copy takes.
TEST(DcRaster, CopiesThroughComplexClipsKeepExactlyTheClippedPixels) {
  Bitmap src(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) src.SetPixel(x, y, RGB(x * 6, y * 8, 100));
  const Region clips[] = {
      Region::FromRects(std::vector<Rect>{{2, 1, 6, 20}, {10, 1, 14, 20}, {20, 5, 39, 8}}),  // bands
      Region::Ellipse({3, 2, 33, 27}),
      Region::FromRect({0, 0, 50, 50}),  // past the surface
  };
  for (const Region& clip : clips) {
    Canvas c(50, 40);
    c.dc->SelectClipRgn(&clip);
    ASSERT_TRUE(c.dc->BitBlt(5, 4, 30, 20, src, 3, 2, SRCCOPY));
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 50; ++x) {
        const bool inside = clip.Contains({x, y}) && x >= 5 && x < 35 && y >= 4 && y < 24;
        ASSERT_EQ(c.At(x, y), inside ? src.GetPixel(x - 5 + 3, y - 4 + 2) : kWhite) << x << "," << y;
      }
  }
  // A mapped origin moves the copy like any drawing; a source rectangle past the picture still draws.
  Canvas m(50, 40);
  m.dc->SetViewportOrg(7, 3);
  const Region band = Region::FromRects(std::vector<Rect>{{0, 0, 50, 10}, {0, 20, 50, 30}});
  m.dc->SelectClipRgn(&band);
  ASSERT_TRUE(m.dc->BitBlt(0, 0, 40, 30, src, 0, 0, SRCCOPY));
  EXPECT_EQ(m.At(7, 3), src.GetPixel(0, 0));
  EXPECT_EQ(m.At(7, 12), kWhite);
  EXPECT_EQ(m.At(20, 25), src.GetPixel(13, 22));
  ASSERT_TRUE(m.dc->BitBlt(0, 0, 40, 30, src, 20, 0, SRCCOPY));
  EXPECT_EQ(m.At(7, 3), src.GetPixel(20, 0));
}

TEST(DcPaths, FiguresFillStrokeAndClip) {
  Canvas c(40, 40);
  c.dc->SelectPen(StockPen(NULL_PEN));
  c.dc->SelectBrush(Brush::Solid(kBlack));
  ASSERT_TRUE(c.dc->BeginPath());
  c.dc->MoveTo(10, 10);
  c.dc->LineTo(30, 10);
  c.dc->LineTo(30, 30);
  c.dc->CloseFigure();
  EXPECT_EQ(InkCount(c.bitmap, 0, 0, 40, 40), 0) << "nothing is drawn while the path is open";
  ASSERT_TRUE(c.dc->EndPath());
  ASSERT_TRUE(c.dc->FillPath());
  EXPECT_EQ(c.At(28, 12), kBlack);
  EXPECT_EQ(c.At(12, 28), kWhite);
  EXPECT_FALSE(c.dc->FillPath()) << "a path is used once";

  Canvas k(40, 40);
  k.dc->BeginPath();
  k.dc->Rectangle(10, 10, 21, 21);
  k.dc->EndPath();
  ASSERT_TRUE(k.dc->SelectClipPath(RGN_COPY));
  k.dc->FillSolidRect({0, 0, 40, 40}, kBlack);
  EXPECT_EQ(k.At(15, 15), kBlack);
  EXPECT_EQ(k.At(5, 5), kWhite);
  EXPECT_EQ(k.At(25, 15), kWhite);
  Rect box;
  k.dc->GetClipBox(box);
  EXPECT_EQ(box, (Rect{10, 10, 20, 20}));
}

TEST(DcText, DrawsMeasuresAndAlignsWithPinnedFonts) {
  // Liberation Sans, 20 pixels: deterministic with fonts-liberation installed.
  Canvas c(200, 60);
  c.dc->SelectFont(MakeFont(-20, FW_NORMAL, false, false, false, u"Liberation Sans"));
  c.dc->SetBkMode(TRANSPARENT);
  const base::Size ext = c.dc->GetTextExtent(u"Hello");
  EXPECT_GT(ext.cx, 30);
  EXPECT_LT(ext.cx, 70);
  const TextMetrics tm = c.dc->GetTextMetrics();
  EXPECT_EQ(ext.cy, tm.height);
  EXPECT_EQ(tm.height, tm.ascent + tm.descent);
  EXPECT_GE(tm.height, 20);

  ASSERT_TRUE(c.dc->TextOut(10, 10, u"Hello"));
  EXPECT_GT(InkCount(c.bitmap, 10, 10, 10 + ext.cx, 10 + ext.cy), 40);
  EXPECT_EQ(InkCount(c.bitmap, 0, 0, 200, 60) - InkCount(c.bitmap, 10, 10, 10 + ext.cx, 10 + ext.cy), 0)
      << "top-left alignment keeps the ink inside the text cell";

  // Right alignment puts the text to the left of the point; an opaque background fills the cell.
  Canvas r(200, 60);
  r.dc->SelectFont(c.dc->GetFont());
  r.dc->SetTextAlign(TA_RIGHT | TA_TOP);
  r.dc->SetBkColor(kRed);
  r.dc->TextOut(150, 10, u"Hello");
  EXPECT_EQ(InkCount(r.bitmap, 150, 0, 200, 60), 0);
  EXPECT_EQ(r.At(150 - ext.cx + 1, 11), kRed);

  // Measuring with DT_CALCRECT sets right and bottom; 0x25 centres one line in the rectangle.
  Rect calc{0, 0, 0, 0};
  EXPECT_EQ(c.dc->DrawText(u"Hello", calc, DT_CALCRECT | DT_SINGLELINE), tm.height);
  EXPECT_EQ(calc, (Rect{0, 0, ext.cx, tm.height}));
  Canvas m(200, 60);
  m.dc->SelectFont(c.dc->GetFont());
  m.dc->SetBkMode(TRANSPARENT);
  Rect box{0, 0, 200, 60};
  m.dc->DrawText(u"Hello", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EXPECT_EQ(InkCount(m.bitmap, 0, 0, 100 - ext.cx / 2 - 1, 60), 0);
  EXPECT_EQ(InkCount(m.bitmap, 100 + ext.cx / 2 + 1, 0, 200, 60), 0);
  EXPECT_GT(InkCount(m.bitmap, 0, 0, 100, 60), 20);
  EXPECT_GT(InkCount(m.bitmap, 100, 0, 200, 60), 20);
  Rect wrap{0, 0, ext.cx + 2, 0};
  EXPECT_EQ(c.dc->DrawText(u"Hello Hello", wrap, DT_CALCRECT | DT_WORDBREAK), 2 * tm.height);
}

TEST(DcText, StaysUprightWhenTheMappingTurnsYUp) {
  // "T": its bar is at the top of the glyph. Under a y-up mapping the glyph must not be flipped.
  Canvas c(100, 100);
  c.dc->SetMapMode(MM_ANISOTROPIC);
  c.dc->SetWindowExt(100, -100);
  c.dc->SetViewportExt(100, 100);
  c.dc->SetViewportOrg(0, 100);
  c.dc->SelectFont(MakeFont(-40, FW_BOLD, false, false, false, u"Liberation Sans"));
  c.dc->SetBkMode(TRANSPARENT);
  c.dc->SetTextAlign(TA_LEFT | TA_BASELINE);
  c.dc->TextOut(20, 30, u"T");  // baseline at device row 70
  int top = 0, bottom = 0;
  for (int x = 0; x < 100; ++x) {
    top += c.At(x, 45) != kWhite;
    bottom += c.At(x, 66) != kWhite;
  }
  EXPECT_GT(top, 2 * bottom) << "the wide bar is above the narrow stem";
  EXPECT_EQ(InkCount(c.bitmap, 0, 71, 100, 100), 0) << "nothing below the baseline";
}

}  // namespace
